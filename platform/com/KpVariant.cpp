/*
 * Stores one automation value together with its type tag, and converts, compares and prints it.
 * The tag decides which storage counts: a shared number slot, the decimal, the text, the byte
 * array or the element list; interface pointers sit in the number slot and carry one reference.
 * Conversions all run through changeType, which first follows references, then asks a dispatch
 * object for its default value, and then passes most numeric work through an intermediate Number
 * that stays exact for integers. The text forms of decimals, currency and dates are read and
 * written by the local helpers and the kp functions at the end, so numbers and dates do not depend
 * on the user's locale.
 */
#include "platform/com/KpVariant.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using int128 = __int128;

// bstr() returns a reference, so the empty result needs an object that outlives the call.
const QString& emptyText() {
    static const QString text;
    return text;
}

// For exactly these two tags the number slot holds a counted pointer. copyFrom and clear rely on
// this test, and a tag with VT_BYREF fails it, so references to pointers are never counted.
bool isInterface(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

// Differs from the plain value types: VT_VARIANT may be an element though it is refused as a
// conversion target, while VT_EMPTY and VT_NULL cannot be element types.
bool isElementType(VARTYPE vt) {
    switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR: case VT_DISPATCH:
    case VT_ERROR: case VT_BOOL: case VT_VARIANT: case VT_UNKNOWN: case VT_DECIMAL: case VT_I1: case VT_UI1:
    case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Value types a variant can hold or be converted to (without VT_BYREF).
bool isValueType(VARTYPE vt) {
    // The comparison rejects an array tag that carries further flags. VT_ARRAY | VT_BYREF | VT_I4
    // still has the reference bit after VT_ARRAY is removed, so it differs from the masked type.
    if (vt & VT_ARRAY) return (vt & ~VT_ARRAY) == (vt & VT_TYPEMASK) && isElementType(vt & VT_TYPEMASK);
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_DECIMAL: case VT_I1:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// A number taken from a source variant: exact for integers, else a double.
struct Number {
    // Selects the member that counts: whole when true, real when false. With these defaults an
    // integer source only has to set whole.
    bool exact = true;
    // 128 bits hold the full ranges of both int64_t and uint64_t, so range checks need no separate
    // signed and unsigned paths.
    int128 whole = 0;
    double real = 0.0;
    double asReal() const { return exact ? double(whole) : real; }
};

// Round half to even, as automation converts reals to integers.
double roundHalfEven(double d) {
    // std::round sends ties away from zero, so ties are redone on the half value. 2.5 first gives
    // 3, then 2 * round(1.25) = 2; 3.5 gives 2 * round(1.75) = 4.
    double r = std::round(d);
    if (std::fabs(d - std::trunc(d)) == 0.5) r = 2.0 * std::round(d / 2.0);
    return r;
}

// A decimal keeps its magnitude in Hi32 and Lo64, 96 bits together; a mantissa at or above this
// limit cannot be stored.
const int128 kDecimalLimit = (int128(1) << 96); // magnitudes below 2^96

// n may be at most 38; the next power of ten no longer fits a signed 128-bit integer.
int128 pow10(int n) {
    int128 v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

// Hi32 is widened before the shift, because shifting a 32-bit value by 64 is undefined. The result
// is never negative; the sign is kept apart and callers apply it themselves.
int128 decimalMagnitude(const DECIMAL& d) { return (int128(d.Hi32) << 64) | int128(d.Lo64); }

QString decimalText(const DECIMAL& d) {
    int128 m = decimalMagnitude(d);
    QString digits;
    // Digits come out lowest first and are therefore prepended. The test sits at the end so that
    // zero still yields one digit.
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    int scale = d.scale;
    // Padding to one digit more than the scale guarantees a digit before the point. Magnitude 50
    // with scale 3 becomes "0050", then "0.050", then "0.05". Zeros are trimmed only in this
    // branch; without a point they are part of the number, as in "100".
    if (scale > 0) {
        while (digits.size() <= scale) digits.prepend(u'0');
        digits.insert(digits.size() - scale, u'.');
        while (digits.endsWith(u'0')) digits.chop(1);
        if (digits.endsWith(u'.')) digits.chop(1);
    }
    // A zero that has the sign bit set is written as "0", without a minus.
    if ((d.sign & DECIMAL_NEG) && digits != QLatin1String("0")) digits.prepend(u'-');
    return digits;
}

// Parses "[-+]digits[.digits][e[-+]digits]" into a decimal; no value when the
// text is no number or does not fit (digits beyond scale 28 are rounded off).
std::optional<DECIMAL> decimalFromText(const QString& textIn) {
    const QString text = textIn.trimmed();
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int128 mantissa = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    int dropped = 0; // integer digits that did not fit the mantissa
    for (; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        // isDigit also accepts digits of other scripts, whose codes lie above '9'; the second test
        // stops at them, since the subtraction below only works for '0' to '9'.
        if (!c.isDigit() || c.unicode() > u'9') break;
        ++digits;
        int digit = c.unicode() - u'0';
        // Reading goes a little past 96 bits, so there are spare digits to round with, yet far
        // below the 128-bit limit when multiplied by ten. Later fraction digits are ignored; later
        // integer digits are counted, because each one still makes the number ten times larger.
        if (mantissa < kDecimalLimit * 1000) {
            mantissa = mantissa * 10 + digit;
            if (point) ++scale;
        } else if (!point) {
            ++dropped;
        }
    }
    if (digits == 0) return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) expNegative = text[i++] == u'-';
        int expDigits = 0;
        for (; i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
            // The cap stops growth at four digits, at most 9999, so a long run of exponent digits
            // cannot overflow the int.
            if (exponent < 1000) exponent = exponent * 10 + (text[i].unicode() - u'0');
            ++expDigits;
        }
        if (expDigits == 0) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    // The whole text must have been used: "12abc" stops at the letter and yields no value.
    if (i != text.size()) return std::nullopt;
    // Folds exponent and uncounted integer digits into the scale. "1.5e3" has mantissa 15 and
    // scale 1, which becomes -2; the loop below then raises it to mantissa 1500 with scale 0.
    scale -= exponent + dropped;
    while (scale < 0) {
        // Tested before the multiplication, so the product stays within 128 bits and a huge
        // exponent ends the loop early for any mantissa but zero.
        if (mantissa >= kDecimalLimit) return std::nullopt;
        mantissa *= 10;
        ++scale;
    }
    // Too many fractional digits or too large a mantissa: drop digits, rounding half to even.
    while (scale > 28 || (mantissa >= kDecimalLimit && scale > 0)) {
        int128 rest = mantissa % 10;
        mantissa /= 10;
        --scale;
        // A tie goes to the even neighbour: 25 loses its 5 and stays 2, 35 becomes 4. Adding one
        // may bring the mantissa back to the limit, which the loop condition tests again.
        if (rest > 5 || (rest == 5 && (mantissa & 1))) ++mantissa;
    }
    if (mantissa >= kDecimalLimit) return std::nullopt;
    DECIMAL d;
    d.scale = uint8_t(scale);
    // Zero never gets a sign, so "-0" and "0" give the same decimal.
    d.sign = negative && mantissa != 0 ? DECIMAL_NEG : 0;
    d.Hi32 = uint32_t(mantissa >> 64);
    d.Lo64 = uint64_t(mantissa);
    return d;
}

QString currencyText(CY cy) {
    // Widened first because the smallest int64_t has no positive counterpart in 64 bits and could
    // not be negated.
    int128 v = cy.int64;
    bool negative = v < 0;
    if (negative) v = -v;
    QString text = QString::number(qulonglong(v / 10000));
    int frac = int(v % 10000);
    if (frac) {
        // Currency counts ten-thousandths, so the fraction needs its leading zeros: 10005 has
        // remainder 5, padded to "0005", and gives "1.0005"; 12500 gives "1.25".
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        text += u'.' + f;
    }
    if (negative) text.prepend(u'-');
    return text;
}

// Day zero of automation dates: 1.0 is 1899-12-31, and earlier days are negative.
const QDate kDateBase(1899, 12, 30);
// The range automation dates cover: years 100 to 9999.
constexpr double kDateMin = -657434.0;
// The last day is 9999-12-31; the fraction lets in its time of day up to just before midnight.
constexpr double kDateMax = 2958465.99999999;

QString dateText(DATE d) {
    QDateTime dt = kp::dateTimeFromDate(d);
    if (!dt.isValid()) return QString();
    const bool noTime = dt.time() == QTime(0, 0);
    const bool noDate = std::trunc(d) == 0.0;
    // Tested before the time-only form, so 0.0 is written as the date "1899-12-30" and not as a
    // time. 0.5 gives "12:00:00" and 1.5 gives "1899-12-31 12:00:00".
    if (noTime) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (noDate) return dt.time().toString(QStringLiteral("HH:mm:ss"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<DATE> dateFromText(const QString& textIn) {
    // Date and time are read apart, so no time zone rule can shift them.
    const QString text = textIn.trimmed();
    // Seconds are optional: a text that fails the long form is tried as hours and minutes, and an
    // invalid time is returned when both fail.
    auto readTime = [](const QString& t) {
        QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        return time.isValid() ? time : QTime::fromString(t, QStringLiteral("HH:mm"));
    };
    // The first space or T parts date from time, so "2000-01-01 06:00" and "2000-01-01T06:00" read
    // alike.
    const qsizetype split = text.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString datePart = split < 0 ? text : text.left(split);
    QDate date = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        QTime time(0, 0);
        if (split >= 0) {
            time = readTime(text.mid(split + 1).trimmed());
            // A separator promises a time; a date followed by something unreadable is refused
            // rather than cut down to the date.
            if (!time.isValid()) return std::nullopt;
        }
        return kp::dateFromDateTime(QDateTime(date, time, Qt::UTC));
    }
    // Without a valid date only a bare time is accepted. "10:30" is 37800000 ms of 86400000, so
    // the result is 0.4375 on day zero.
    if (split >= 0) return std::nullopt;
    QTime time = readTime(text);
    if (time.isValid()) return time.msecsSinceStartOfDay() / 86400000.0;
    return std::nullopt;
}

// Number for the numeric conversions; false when the source is not numeric.
HRESULT numberOf(const KpVariant& v, Number* n) {
    // Expects a variant that is not a reference; changeType resolves those first. Null, error,
    // interface and array tags end in the default branch as a type mismatch.
    switch (v.vt()) {
    case VT_EMPTY: n->whole = 0; return S_OK;
    case VT_I1: n->whole = v.i1(); return S_OK;
    case VT_UI1: n->whole = v.ui1(); return S_OK;
    case VT_I2: n->whole = v.i2(); return S_OK;
    case VT_UI2: n->whole = v.ui2(); return S_OK;
    case VT_I4: n->whole = v.i4(); return S_OK;
    case VT_UI4: n->whole = v.ui4(); return S_OK;
    case VT_INT: n->whole = v.intVal(); return S_OK;
    case VT_UINT: n->whole = v.uintVal(); return S_OK;
    case VT_I8: n->whole = v.i8(); return S_OK;
    case VT_UI8: n->whole = v.ui8(); return S_OK;
    // True counts as -1, not 1. It becomes -1 in the signed integer types and overflows in the
    // unsigned ones.
    case VT_BOOL: n->whole = v.boolVal() ? -1 : 0; return S_OK;
    case VT_R4: n->exact = false; n->real = v.r4(); return S_OK;
    case VT_R8: n->exact = false; n->real = v.r8(); return S_OK;
    case VT_DATE: n->exact = false; n->real = v.date(); return S_OK;
    case VT_CY:
        // Whole amounts stay exact: 20000 gives the integer 2, while 15000 gives the real 1.5.
        if (v.cy().int64 % 10000 == 0) n->whole = v.cy().int64 / 10000;
        else { n->exact = false; n->real = double(v.cy().int64) / 10000.0; }
        return S_OK;
    case VT_DECIMAL: {
        DECIMAL d = v.decimal();
        int128 m = decimalMagnitude(d);
        if (d.sign & DECIMAL_NEG) m = -m;
        int128 p = pow10(d.scale);
        // When the scale divides out, the value stays an integer and does not pass through a
        // double, which would lose digits beyond 53 bits.
        if (m % p == 0) n->whole = m / p;
        else { n->exact = false; n->real = double(static_cast<long double>(m) / static_cast<long double>(p)); }
        return S_OK;
    }
    case VT_BSTR: {
        const QString text = v.bstr().trimmed();
        bool ok = false;
        // The order keeps precision: signed, then unsigned for values above the int64_t maximum,
        // and only then a double for fractions, exponents and still larger numbers.
        qlonglong whole = text.toLongLong(&ok);
        if (ok) { n->whole = whole; return S_OK; }
        qulonglong uwhole = text.toULongLong(&ok);
        if (ok) { n->whole = uwhole; return S_OK; }
        auto real = kp::parseNumberText(text);
        if (!real) return DISP_E_TYPEMISMATCH;
        n->exact = false;
        n->real = *real;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// An integer in [lo, hi] from a number, rounding reals half to even.
HRESULT integerOf(const Number& n, int128 lo, int128 hi, int128* out) {
    int128 value;
    if (n.exact) {
        value = n.whole;
    } else {
        // NaN and infinities have no integer value, and casting them would be undefined.
        if (!std::isfinite(n.real)) return DISP_E_OVERFLOW;
        double r = roundHalfEven(n.real);
        // Bounds the cast to the 128-bit integer; the exact range of the target type is checked
        // below. The check comes after rounding, so for an unsigned byte 254.5 gives 254, while
        // 255.5 rounds to 256 and overflows.
        if (std::fabs(r) >= 1e30) return DISP_E_OVERFLOW;
        value = int128(r);
    }
    if (value < lo || value > hi) return DISP_E_OVERFLOW;
    *out = value;
    return S_OK;
}

template <class T>
HRESULT toInteger(const Number& n, T* out) {
    int128 v;
    HRESULT hr = integerOf(n, int128(std::numeric_limits<T>::min()), int128(std::numeric_limits<T>::max()), &v);
    // On failure the caller's variable is left as it was.
    if (SUCCEEDED(hr)) *out = T(v);
    return hr;
}

} // namespace

// ---- construction, copy and destruction ----

KpVariant::KpVariant(const KpVariant& other) { copyFrom(other); }
// moveFrom does not release what the target holds, which is fine here because a new variant holds
// nothing.
KpVariant::KpVariant(KpVariant&& other) noexcept { moveFrom(other); }

KpVariant& KpVariant::operator=(const KpVariant& other) {
    if (this != &other) {
        // The copy is taken before clear, because other may be an element of this variant's own
        // list or be kept alive only by the object held here.
        KpVariant copy(other);
        clear();
        moveFrom(copy);
    }
    return *this;
}

KpVariant& KpVariant::operator=(KpVariant&& other) noexcept {
    if (this != &other) {
        // Must precede moveFrom, which overwrites the pointer slot without releasing it.
        clear();
        moveFrom(other);
    }
    return *this;
}

KpVariant::~KpVariant() { clear(); }

// Expects a target without an interface pointer, since the old slot is simply overwritten. A
// copied reference points to the same storage as the original; only a directly held interface gets
// an extra AddRef, which clear later balances.
void KpVariant::copyFrom(const KpVariant& other) {
    m_vt = other.m_vt;
    m_num = other.m_num;
    m_dec = other.m_dec;
    m_str = other.m_str;
    m_bytes = other.m_bytes;
    m_list = other.m_list;
    if (isInterface(m_vt) && m_num.unk) m_num.unk->AddRef();
}

// The reference moves over without AddRef or Release: the source becomes VT_EMPTY, so its
// destructor has nothing to release. Like copyFrom, it expects a target that holds no interface.
void KpVariant::moveFrom(KpVariant& other) noexcept {
    m_vt = std::exchange(other.m_vt, VT_EMPTY);
    m_num = std::exchange(other.m_num, Num{.i8 = 0});
    m_dec = other.m_dec;
    m_str = std::move(other.m_str);
    m_bytes = std::move(other.m_bytes);
    m_list = std::move(other.m_list);
    // A moved-from container is valid, but its content is not specified; clearing makes the source
    // truly empty.
    other.m_str.clear();
    other.m_bytes.clear();
    other.m_list.clear();
}

void KpVariant::clear() {
    if (isInterface(m_vt) && m_num.unk) {
        // The pointer and the tag are reset before Release, because Release may destroy the object
        // and run code that reaches this variant again. Such code then finds it empty and cannot
        // release the pointer twice.
        IUnknown* p = std::exchange(m_num.unk, nullptr);
        m_vt = VT_EMPTY;
        p->Release();
    }
    m_vt = VT_EMPTY;
    m_num.i8 = 0;
    m_dec = DECIMAL{};
    m_str.clear();
    m_bytes.clear();
    m_list.clear();
}

KpVariant::KpVariant(bool value) : m_vt(VT_BOOL) { m_num.b = value ? VARIANT_TRUE : VARIANT_FALSE; }
KpVariant::KpVariant(int32_t value) : m_vt(VT_I4) { m_num.i4 = value; }
KpVariant::KpVariant(double value) : m_vt(VT_R8) { m_num.r8 = value; }
KpVariant::KpVariant(float value) : m_vt(VT_R4) { m_num.r4 = value; }
KpVariant::KpVariant(const QString& text) : m_vt(VT_BSTR), m_str(text) {}
// A null pointer still makes a text variant, an empty one, and not VT_EMPTY.
KpVariant::KpVariant(const char16_t* text) : m_vt(VT_BSTR), m_str(text ? QString::fromUtf16(text) : QString()) {}
KpVariant::KpVariant(IUnknown* unknown) : m_vt(VT_UNKNOWN) {
    m_num.unk = unknown;
    if (unknown) unknown->AddRef();
}
// Kept in the same IUnknown slot as the other constructor's pointer, so copying and clearing treat
// both tags alike; the tag remembers that it is a dispatch interface.
KpVariant::KpVariant(IDispatch* dispatch) : m_vt(VT_DISPATCH) {
    m_num.unk = dispatch;
    if (dispatch) dispatch->AddRef();
}
// Byte arrays are the one array type held in m_bytes; other element types use m_list. Code that
// handles arrays has to treat the two apart.
KpVariant::KpVariant(const QByteArray& bytes) : m_vt(VT_ARRAY | VT_UI1), m_bytes(bytes) {}
KpVariant::KpVariant(const QList<KpVariant>& v) : m_vt(VT_ARRAY | VT_VARIANT), m_list(v) {}
KpVariant::KpVariant(const QStringList& texts) : m_vt(VT_ARRAY | VT_BSTR) {
    m_list.reserve(texts.size());
    for (const QString& t : texts) m_list.append(KpVariant(t));
}

KpVariant KpVariant::null() { KpVariant v; v.m_vt = VT_NULL; return v; }
KpVariant KpVariant::fromI1(int8_t x) { KpVariant v; v.m_vt = VT_I1; v.m_num.i1 = x; return v; }
KpVariant KpVariant::fromUI1(uint8_t x) { KpVariant v; v.m_vt = VT_UI1; v.m_num.ui1 = x; return v; }
KpVariant KpVariant::fromI2(int16_t x) { KpVariant v; v.m_vt = VT_I2; v.m_num.i2 = x; return v; }
KpVariant KpVariant::fromUI2(uint16_t x) { KpVariant v; v.m_vt = VT_UI2; v.m_num.ui2 = x; return v; }
KpVariant KpVariant::fromI4(int32_t x) { return KpVariant(x); }
KpVariant KpVariant::fromUI4(uint32_t x) { KpVariant v; v.m_vt = VT_UI4; v.m_num.ui4 = x; return v; }
KpVariant KpVariant::fromI8(int64_t x) { KpVariant v; v.m_vt = VT_I8; v.m_num.i8 = x; return v; }
KpVariant KpVariant::fromUI8(uint64_t x) { KpVariant v; v.m_vt = VT_UI8; v.m_num.ui8 = x; return v; }
KpVariant KpVariant::fromInt(int32_t x) { KpVariant v; v.m_vt = VT_INT; v.m_num.i4 = x; return v; }
KpVariant KpVariant::fromUInt(uint32_t x) { KpVariant v; v.m_vt = VT_UINT; v.m_num.ui4 = x; return v; }
KpVariant KpVariant::fromR4(float x) { return KpVariant(x); }
KpVariant KpVariant::fromR8(double x) { return KpVariant(x); }
KpVariant KpVariant::fromCurrency(CY x) { KpVariant v; v.m_vt = VT_CY; v.m_num.i8 = x.int64; return v; }
KpVariant KpVariant::fromDate(DATE x) { KpVariant v; v.m_vt = VT_DATE; v.m_num.r8 = x; return v; }
KpVariant KpVariant::fromDecimal(DECIMAL x) { KpVariant v; v.m_vt = VT_DECIMAL; v.m_dec = x; return v; }
// Any nonzero input becomes VARIANT_TRUE, so 1 is stored as -1 and two true values compare equal.
KpVariant KpVariant::fromBool(VARIANT_BOOL x) { return KpVariant(x != VARIANT_FALSE); }
KpVariant KpVariant::fromError(HRESULT x) { KpVariant v; v.m_vt = VT_ERROR; v.m_num.scode = x; return v; }
// Marks an omitted argument. changeType refuses to turn an error into another type, so it is not
// mistaken for zero or empty text.
KpVariant KpVariant::missing() { return fromError(DISP_E_PARAMNOTFOUND); }

// All or nothing: the first element that does not convert ends the work and an empty variant comes
// back. With hr null, the VT_EMPTY tag is the only sign of failure. For VT_UI1 an element of 300
// gives DISP_E_OVERFLOW.
KpVariant KpVariant::fromArray(VARTYPE elementType, const QList<KpVariant>& elements, HRESULT* hr) {
    if (hr) *hr = S_OK;
    if (!isElementType(elementType)) {
        if (hr) *hr = DISP_E_BADVARTYPE;
        return KpVariant();
    }
    // Variant elements keep their own types, so there is nothing to convert or to fail.
    if (elementType == VT_VARIANT) return KpVariant(elements);
    QList<KpVariant> converted;
    converted.reserve(elements.size());
    for (const KpVariant& e : elements) {
        KpVariant c;
        HRESULT r = e.changeType(elementType, &c);
        if (FAILED(r)) {
            if (hr) *hr = r;
            return KpVariant();
        }
        converted.append(std::move(c));
    }
    KpVariant v;
    if (elementType == VT_UI1) {
        v.m_bytes.reserve(converted.size());
        for (const KpVariant& c : converted) v.m_bytes.append(char(c.ui1()));
    } else {
        v.m_list = std::move(converted);
    }
    v.m_vt = VARTYPE(VT_ARRAY | elementType);
    return v;
}

KpVariant KpVariant::byRef(VARTYPE vt, void* storage) {
    KpVariant v;
    // Only the address is kept, so the storage must outlive the variant and have the C++ type that
    // dereferenced() reads for the tag, for example a QString for VT_BSTR. A tag that already has
    // VT_BYREF is refused; VT_VARIANT is let in separately because isValueType rejects it.
    if (!storage || (!isValueType(vt) && vt != VT_VARIANT)) return v;
    if (vt == VT_EMPTY || vt == VT_NULL) return v;
    v.m_vt = VARTYPE(vt | VT_BYREF);
    v.m_num.ptr = storage;
    return v;
}

// Does not convert: a number yields empty text here, and toText is the way to get its digits. The
// reference is good only while this variant lives unchanged.
const QString& KpVariant::bstr() const { return m_vt == VT_BSTR ? m_str : emptyText(); }

const QByteArray& KpVariant::bytes() const {
    static const QByteArray none;
    return m_vt == (VT_ARRAY | VT_UI1) ? m_bytes : none;
}

const QList<KpVariant>& KpVariant::variants() const {
    static const QList<KpVariant> none;
    return m_vt == (VT_ARRAY | VT_VARIANT) ? m_list : none;
}

// Gives a uniform view of any array: bytes are expanded into VT_UI1 variants, other arrays return
// their list. A reference to an array yields nothing until it is dereferenced.
QList<KpVariant> KpVariant::arrayElements() const {
    if (!isArray() || isByRef()) return {};
    if (m_vt == (VT_ARRAY | VT_UI1)) {
        QList<KpVariant> out;
        out.reserve(m_bytes.size());
        for (char c : m_bytes) out.append(fromUI1(uint8_t(c)));
        return out;
    }
    return m_list;
}

QStringList KpVariant::texts() const {
    QStringList out;
    if (m_vt != (VT_ARRAY | VT_BSTR)) return out;
    for (const KpVariant& v : m_list) out.append(v.bstr());
    return out;
}

// ---- references ----

KpVariant KpVariant::dereferenced() const {
    // The result is always detached from the storage: later changes there do not show in it, and
    // an interface read from it gets its own reference.
    if (!isByRef()) return *this;
    void* p = m_num.ptr;
    switch (VARTYPE(m_vt & ~VT_BYREF)) {
    case VT_I1: return fromI1(*static_cast<int8_t*>(p));
    case VT_UI1: return fromUI1(*static_cast<uint8_t*>(p));
    case VT_I2: return fromI2(*static_cast<int16_t*>(p));
    case VT_UI2: return fromUI2(*static_cast<uint16_t*>(p));
    case VT_I4: return fromI4(*static_cast<int32_t*>(p));
    case VT_UI4: return fromUI4(*static_cast<uint32_t*>(p));
    case VT_I8: return fromI8(*static_cast<int64_t*>(p));
    case VT_UI8: return fromUI8(*static_cast<uint64_t*>(p));
    case VT_INT: return fromInt(*static_cast<int32_t*>(p));
    case VT_UINT: return fromUInt(*static_cast<uint32_t*>(p));
    case VT_R4: return fromR4(*static_cast<float*>(p));
    case VT_R8: return fromR8(*static_cast<double*>(p));
    case VT_CY: return fromCurrency(*static_cast<CY*>(p));
    case VT_DATE: return fromDate(*static_cast<DATE*>(p));
    case VT_DECIMAL: return fromDecimal(*static_cast<DECIMAL*>(p));
    case VT_BOOL: return fromBool(*static_cast<VARIANT_BOOL*>(p));
    case VT_ERROR: return fromError(*static_cast<HRESULT*>(p));
    case VT_BSTR: return KpVariant(*static_cast<QString*>(p));
    case VT_UNKNOWN: return KpVariant(*static_cast<IUnknown**>(p));
    case VT_DISPATCH: return KpVariant(*static_cast<IDispatch**>(p));
    // A variant may itself be a reference, so the chain is followed to its end and the result is a
    // plain value.
    case VT_VARIANT: return static_cast<KpVariant*>(p)->dereferenced();
    case VT_ARRAY | VT_UI1: return KpVariant(*static_cast<QByteArray*>(p));
    case VT_ARRAY | VT_VARIANT: return KpVariant(*static_cast<QList<KpVariant>*>(p));
    case VT_ARRAY | VT_BSTR: return KpVariant(*static_cast<QStringList*>(p));
    default:
        // Arrays without a case above are stored as variant lists; fromArray converts each element
        // to the tagged type, and one that fails makes the whole result empty.
        if (m_vt & VT_ARRAY) return fromArray(VARTYPE(m_vt & VT_TYPEMASK), *static_cast<QList<KpVariant>*>(p));
        return KpVariant();
    }
}

// Const because the caller's storage changes, not this variant.
HRESULT KpVariant::assignThroughRef(const KpVariant& value) const {
    if (!isByRef() || !m_num.ptr) return E_INVALIDARG;
    const VARTYPE target = VARTYPE(m_vt & ~VT_BYREF);
    void* p = m_num.ptr;
    // A variant target takes any type without conversion. The value is dereferenced first, so the
    // target does not keep an address that may soon be invalid.
    if (target == VT_VARIANT) {
        *static_cast<KpVariant*>(p) = value.dereferenced();
        return S_OK;
    }
    KpVariant v;
    // Converted into a temporary first, so a failed conversion leaves the storage untouched.
    HRESULT hr = value.changeType(target, &v);
    if (FAILED(hr)) return hr;
    switch (target) {
    case VT_I1: *static_cast<int8_t*>(p) = v.i1(); break;
    case VT_UI1: *static_cast<uint8_t*>(p) = v.ui1(); break;
    case VT_I2: *static_cast<int16_t*>(p) = v.i2(); break;
    case VT_UI2: *static_cast<uint16_t*>(p) = v.ui2(); break;
    case VT_I4: *static_cast<int32_t*>(p) = v.i4(); break;
    case VT_UI4: *static_cast<uint32_t*>(p) = v.ui4(); break;
    case VT_I8: *static_cast<int64_t*>(p) = v.i8(); break;
    case VT_UI8: *static_cast<uint64_t*>(p) = v.ui8(); break;
    case VT_INT: *static_cast<int32_t*>(p) = v.intVal(); break;
    case VT_UINT: *static_cast<uint32_t*>(p) = v.uintVal(); break;
    case VT_R4: *static_cast<float*>(p) = v.r4(); break;
    case VT_R8: *static_cast<double*>(p) = v.r8(); break;
    case VT_CY: *static_cast<CY*>(p) = v.cy(); break;
    case VT_DATE: *static_cast<DATE*>(p) = v.date(); break;
    case VT_DECIMAL: *static_cast<DECIMAL*>(p) = v.decimal(); break;
    case VT_BOOL: *static_cast<VARIANT_BOOL*>(p) = v.boolVal(); break;
    case VT_ERROR: *static_cast<HRESULT*>(p) = v.scode(); break;
    case VT_BSTR: *static_cast<QString*>(p) = v.bstr(); break;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        // In-out reference: the new pointer's reference replaces the old one's.
        auto** slot = static_cast<IUnknown**>(p);
        IUnknown* incoming = target == VT_UNKNOWN ? v.unknown() : v.dispatch();
        // The storage needs a reference of its own, because v releases its one at the end of this
        // call. The old pointer is released too, so the slot must hold null or a pointer whose
        // reference it owns.
        if (incoming) incoming->AddRef();
        if (IUnknown* old = std::exchange(*slot, incoming)) old->Release();
        break;
    }
    case VT_ARRAY | VT_UI1: *static_cast<QByteArray*>(p) = v.bytes(); break;
    case VT_ARRAY | VT_VARIANT: *static_cast<QList<KpVariant>*>(p) = v.variants(); break;
    case VT_ARRAY | VT_BSTR: *static_cast<QStringList*>(p) = v.texts(); break;
    default:
        if (!(target & VT_ARRAY)) return DISP_E_BADVARTYPE;
        *static_cast<QList<KpVariant>*>(p) = v.arrayElements();
        break;
    }
    return S_OK;
}

// ---- conversion ----

HRESULT KpVariant::changeType(VARTYPE vt, KpVariant* out, uint16_t flags) const {
    // On any failure *out keeps its former value, here and in the nested calls, since it is
    // assigned only once a result is complete.
    if (!out) return E_POINTER;
    if (!isValueType(vt)) return DISP_E_BADVARTYPE;
    if (isByRef()) return dereferenced().changeType(vt, out, flags);
    // Comes before the refusals below, so null, error and array values can still be copied to
    // their own type.
    if (vt == m_vt) {
        *out = *this;
        return S_OK;
    }
    const VARTYPE from = m_vt;
    // An object converts through its value property.
    if (from == VT_DISPATCH && !isInterface(vt) && !(vt & VT_ARRAY)) {
        // The default property is read with no arguments, so a conversion can run the object's
        // code and return that code's error. This holds for plain targets only; a change between
        // interface types goes through QueryInterface below.
        IDispatch* d = dispatch();
        if (!d) return DISP_E_TYPEMISMATCH;
        DISPPARAMS none;
        KpVariant value;
        HRESULT hr = d->Invoke(DISPID_VALUE, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                               nullptr, nullptr);
        if (FAILED(hr)) return hr;
        // A default value that is again a dispatch object is refused, so the conversion does not
        // walk from object to object.
        if (value.vt() == VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        return value.changeType(vt, out, flags);
    }
    if ((vt & VT_ARRAY) || (from & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
    if (from == VT_NULL) return DISP_E_TYPEMISMATCH;
    if (from == VT_ERROR || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;

    KpVariant result;
    switch (vt) {
    case VT_EMPTY:
        return DISP_E_TYPEMISMATCH;
    case VT_NULL:
        // Only an empty value may become null; null itself was copied above.
        if (from != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        result = null();
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        if (!isInterface(from)) return DISP_E_TYPEMISMATCH;
        IUnknown* p = m_num.unk;
        // A null pointer has nothing to query; it stays null and only the tag changes.
        if (!p) {
            result.m_vt = vt;
            result.m_num.unk = nullptr;
            break;
        }
        void* q = nullptr;
        HRESULT hr = p->QueryInterface(vt == VT_UNKNOWN ? kp::iidOf<IUnknown>() : kp::iidOf<IDispatch>(), &q);
        if (FAILED(hr) || !q) return FAILED(hr) ? hr : E_NOINTERFACE;
        result.m_vt = vt;
        // QueryInterface already returned a reference, which result takes over without AddRef. The
        // void pointer is first cast to the interface that was asked for, since only that cast is
        // valid.
        result.m_num.unk = vt == VT_UNKNOWN ? static_cast<IUnknown*>(q) : static_cast<IDispatch*>(q);
        break;
    }
    case VT_BSTR: {
        QString text;
        switch (from) {
        case VT_EMPTY: break;
        case VT_BOOL:
            text = (flags & VARIANT_ALPHABOOL) ? (m_num.b ? QStringLiteral("True") : QStringLiteral("False"))
                                               : (m_num.b ? QStringLiteral("-1") : QStringLiteral("0"));
            break;
        // Digits are limited to what the type holds reliably, so 0.1 is written as "0.1" and not
        // with the noise of its binary form.
        case VT_R4: text = kp::formatNumberText(m_num.r4, 7); break;
        case VT_R8: text = kp::formatNumberText(m_num.r8, 15); break;
        case VT_CY: text = currencyText(cy()); break;
        case VT_DATE:
            if (m_num.r8 < kDateMin || m_num.r8 > kDateMax) return DISP_E_OVERFLOW;
            text = dateText(m_num.r8);
            break;
        case VT_DECIMAL: text = decimalText(m_dec); break;
        // Needs its own case because the default branch prints through a signed 64-bit integer,
        // which cannot hold the upper half of this range.
        case VT_UI8: text = QString::number(qulonglong(m_num.ui8)); break;
        default: {
            Number n;
            HRESULT hr = numberOf(*this, &n);
            if (FAILED(hr)) return hr;
            text = QString::number(qlonglong(n.whole));
            break;
        }
        }
        result = KpVariant(text);
        break;
    }
    case VT_BOOL: {
        // The two words are tried first, in any letter case. Other text must be a number, so "2"
        // gives true, while "yes" and empty text are type mismatches.
        if (from == VT_BSTR) {
            const QString t = m_str.trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) { result = KpVariant(true); break; }
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) { result = KpVariant(false); break; }
        }
        Number n;
        HRESULT hr = numberOf(*this, &n);
        if (FAILED(hr)) return hr;
        result = KpVariant(n.exact ? n.whole != 0 : n.real != 0.0);
        break;
    }
    case VT_DATE: {
        // Text must have one of the forms dateFromText reads. A day number as text, such as "2.5",
        // is a mismatch, although the number 2.5 converts.
        if (from == VT_BSTR) {
            auto d = dateFromText(m_str);
            if (!d) return DISP_E_TYPEMISMATCH;
            result = fromDate(*d);
            break;
        }
        Number n;
        HRESULT hr = numberOf(*this, &n);
        if (FAILED(hr)) return hr;
        double d = n.asReal();
        // Written as a negated range test so that NaN, which fails every comparison, is refused as
        // well.
        if (!(d >= kDateMin && d <= kDateMax)) return DISP_E_OVERFLOW;
        result = fromDate(d);
        break;
    }
    case VT_R4:
    case VT_R8: {
        Number n;
        HRESULT hr = numberOf(*this, &n);
        if (FAILED(hr)) return hr;
        double d = n.asReal();
        if (vt == VT_R4) {
            // Only a finite value beyond the float range overflows; infinities and NaN pass on as
            // they are.
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
            result = fromR4(float(d));
        } else {
            result = fromR8(d);
        }
        break;
    }
    case VT_CY: {
        Number n;
        HRESULT hr = numberOf(*this, &n);
        if (FAILED(hr)) return hr;
        int128 scaled;
        if (n.exact) {
            scaled = n.whole * 10000;
        } else {
            // A rough bound just above the largest currency amount, about 9.22e14, keeps the
            // scaled value within the cast. The exact limits are tested afterwards on the integer.
            if (!std::isfinite(n.real) || std::fabs(n.real) > 9.3e14) return DISP_E_OVERFLOW;
            scaled = int128(roundHalfEven(n.real * 10000.0));
        }
        if (scaled < int128(INT64_MIN) || scaled > int128(INT64_MAX)) return DISP_E_OVERFLOW;
        result = fromCurrency(CY{int64_t(scaled)});
        break;
    }
    case VT_DECIMAL: {
        std::optional<DECIMAL> d;
        if (from == VT_BSTR) {
            // Text is parsed directly and not through a double, so up to 28 decimal places
            // survive.
            d = decimalFromText(m_str);
            // Tells two failures apart: "1e40" is a number but too large and overflows, "abc" is a
            // type mismatch.
            if (!d) return kp::parseNumberText(m_str) ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
        } else if (from == VT_CY) {
            // The text form carries all four decimal places exactly, where a double might not.
            d = decimalFromText(currencyText(cy()));
        } else {
            Number n;
            HRESULT hr = numberOf(*this, &n);
            if (FAILED(hr)) return hr;
            if (!n.exact && !std::isfinite(n.real)) return DISP_E_OVERFLOW;
            d = decimalFromText(n.exact ? QString::number(qlonglong(n.whole)) : kp::formatNumberText(n.real, 15));
        }
        if (!d) return DISP_E_OVERFLOW;
        result = fromDecimal(*d);
        break;
    }
    default: {
        Number n;
        HRESULT hr = numberOf(*this, &n);
        if (FAILED(hr)) return hr;
        switch (vt) {
        case VT_I1: { int8_t x = 0; hr = toInteger(n, &x); result = fromI1(x); break; }
        case VT_UI1: { uint8_t x = 0; hr = toInteger(n, &x); result = fromUI1(x); break; }
        case VT_I2: { int16_t x = 0; hr = toInteger(n, &x); result = fromI2(x); break; }
        case VT_UI2: { uint16_t x = 0; hr = toInteger(n, &x); result = fromUI2(x); break; }
        case VT_I4: { int32_t x = 0; hr = toInteger(n, &x); result = fromI4(x); break; }
        case VT_UI4: { uint32_t x = 0; hr = toInteger(n, &x); result = fromUI4(x); break; }
        case VT_INT: { int32_t x = 0; hr = toInteger(n, &x); result = fromInt(x); break; }
        case VT_UINT: { uint32_t x = 0; hr = toInteger(n, &x); result = fromUInt(x); break; }
        case VT_I8: { int64_t x = 0; hr = toInteger(n, &x); result = fromI8(x); break; }
        case VT_UI8: { uint64_t x = 0; hr = toInteger(n, &x); result = fromUI8(x); break; }
        default: return DISP_E_BADVARTYPE;
        }
        // The cases above build a result even when toInteger fails, from the zero x started with;
        // this check discards it.
        if (FAILED(hr)) return hr;
        break;
    }
    }
    *out = std::move(result);
    return S_OK;
}

HRESULT KpVariant::changeTypeInPlace(VARTYPE vt, uint16_t flags) {
    KpVariant converted;
    HRESULT hr = changeType(vt, &converted, flags);
    // A value that does not convert stays as it was.
    if (SUCCEEDED(hr)) *this = std::move(converted);
    return hr;
}

std::optional<int32_t> KpVariant::toInt32() const {
    KpVariant v;
    if (FAILED(changeType(VT_I4, &v))) return std::nullopt;
    return v.i4();
}

std::optional<double> KpVariant::toDouble() const {
    KpVariant v;
    if (FAILED(changeType(VT_R8, &v))) return std::nullopt;
    return v.r8();
}

std::optional<bool> KpVariant::toBool() const {
    KpVariant v;
    if (FAILED(changeType(VT_BOOL, &v))) return std::nullopt;
    return v.boolVal() != VARIANT_FALSE;
}

std::optional<QString> KpVariant::toText(uint16_t flags) const {
    KpVariant v;
    if (FAILED(changeType(VT_BSTR, &v, flags))) return std::nullopt;
    return v.bstr();
}

bool KpVariant::operator==(const KpVariant& o) const {
    // Equality is strict about types: a VT_I4 of 1 and a VT_I8 of 1 differ, as nothing is
    // converted.
    if (m_vt != o.m_vt) return false;
    // References are equal when they point to the same storage, whatever it contains.
    if (isByRef()) return m_num.ptr == o.m_num.ptr;
    switch (m_vt) {
    case VT_EMPTY: case VT_NULL: return true;
    // Signed and unsigned types of one width share their bytes in the slot, so comparing the
    // unsigned view is enough for both.
    case VT_I1: case VT_UI1: return m_num.ui1 == o.m_num.ui1;
    case VT_I2: case VT_UI2: return m_num.ui2 == o.m_num.ui2;
    case VT_BOOL: return m_num.b == o.m_num.b;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return m_num.ui4 == o.m_num.ui4;
    case VT_I8: case VT_UI8: case VT_CY: return m_num.ui8 == o.m_num.ui8;
    case VT_R4: return m_num.r4 == o.m_num.r4;
    // Floating-point comparison applies, so a NaN is unequal even to its own copy.
    case VT_R8: case VT_DATE: return m_num.r8 == o.m_num.r8;
    case VT_DECIMAL: return m_dec == o.m_dec;
    case VT_BSTR: return m_str == o.m_str;
    // Compares pointers, not object identity: two different interface pointers of one object count
    // as unequal.
    case VT_UNKNOWN: case VT_DISPATCH: return m_num.unk == o.m_num.unk;
    case VT_ARRAY | VT_UI1: return m_bytes == o.m_bytes;
    default: return isArray() && m_list == o.m_list;
    }
}

QString KpVariant::debugText() const {
    QString value;
    // References and interfaces are handled before toText, so printing neither reads foreign
    // storage nor calls into an object for its default value.
    if (isByRef()) value = QStringLiteral("byref");
    else if (isInterface(m_vt)) value = QStringLiteral("0x%1").arg(quintptr(m_num.unk), 0, 16);
    else if (m_vt == VT_ERROR) value = QStringLiteral("0x%1").arg(quint32(m_num.scode), 8, 16, QChar(u'0'));
    else if (m_vt == (VT_ARRAY | VT_UI1)) value = QString::fromLatin1(m_bytes.toHex());
    else if (m_vt & VT_ARRAY) {
        QStringList parts;
        for (const KpVariant& v : m_list) parts.append(v.debugText());
        value = u'[' + parts.join(QStringLiteral(", ")) + u']';
    } else value = toText(VARIANT_ALPHABOOL).value_or(QString());
    // The value goes in last, so a percent sign followed by digits inside it is not taken for a
    // placeholder. A VT_I4 of 5 prints as "vt=0x3 5"; a value without text form leaves that part
    // empty.
    return QStringLiteral("vt=0x%1 %2").arg(m_vt, 0, 16).arg(value);
}

// ---- number texts and dates ----

namespace kp {

std::optional<double> parseNumberText(const QString& textIn) {
    QString text = textIn.trimmed();
    // A leading plus is dropped here, so "+5" reads as 5, and a lone "+" counts as empty.
    if (text.startsWith(u'+')) text.remove(0, 1);
    if (text.isEmpty()) return std::nullopt;
    // Only digits, one full stop, a sign and an exponent: no "inf", "nan" or hex.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    double d = text.toDouble(&ok); // QString::toDouble reads the C locale's form
    // A text beyond the double range, such as "1e999", gives no value rather than infinity.
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QString formatNumberText(double value, int significantDigits) {
    // These words are for display only; parseNumberText does not read them back.
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Also catches negative zero, which compares equal to zero and would otherwise print with a
    // minus.
    if (value == 0.0) return QStringLiteral("0");
    // The general format drops trailing zeros and turns to an exponent for large or tiny values;
    // 1e20 becomes "1E+20" after the replacement.
    QString text = QString::number(value, 'g', significantDigits);
    return text.replace(u'e', u'E');
}

DATE dateFromDateTime(const QDateTime& dateTime) {
    // An invalid input gives 0.0, the same result as midnight of the base day, so callers that
    // care must check validity first.
    if (!dateTime.isValid()) return 0.0;
    const qint64 days = kDateBase.daysTo(dateTime.date());
    // 06:00 is a fraction of 0.25. On 1899-12-31 that gives 1.25, and on 1899-12-29 it gives
    // -1.25, not -0.75.
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the base day the fraction still counts forward from midnight,
    // so it is added to the magnitude.
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

QDateTime dateTimeFromDate(DATE date) {
    if (!std::isfinite(date) || date < kDateMin || date > kDateMax + 1) return QDateTime();
    const double whole = std::trunc(date);
    // The fraction counts by its size whatever the sign, so -1.25 is day -1 at 06:00. Rounding to
    // milliseconds removes the small error of the binary fraction.
    qint64 msecs = qint64(std::llround(std::fabs(date - whole) * 86400000.0));
    qint64 days = qint64(whole);
    // Rounding can reach a full day, which QTime cannot represent. 1.9999999999 rounds to 86400000
    // ms and becomes midnight of day 2.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        days += date < 0 ? -1 : 1;
    }
    return QDateTime(kDateBase.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
}

} // namespace kp
