#include "platform/com/KpVariant.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using int128 = __int128;

const QString& emptyText() {
    static const QString text;
    return text;
}

bool isInterface(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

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
    bool exact = true;
    int128 whole = 0;
    double real = 0.0;
    double asReal() const { return exact ? double(whole) : real; }
};

// Round half to even, as automation converts reals to integers.
double roundHalfEven(double d) {
    double r = std::round(d);
    if (std::fabs(d - std::trunc(d)) == 0.5) r = 2.0 * std::round(d / 2.0);
    return r;
}

const int128 kDecimalLimit = (int128(1) << 96); // magnitudes below 2^96

int128 pow10(int n) {
    int128 v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

int128 decimalMagnitude(const DECIMAL& d) { return (int128(d.Hi32) << 64) | int128(d.Lo64); }

QString decimalText(const DECIMAL& d) {
    int128 m = decimalMagnitude(d);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    int scale = d.scale;
    if (scale > 0) {
        while (digits.size() <= scale) digits.prepend(u'0');
        digits.insert(digits.size() - scale, u'.');
        while (digits.endsWith(u'0')) digits.chop(1);
        if (digits.endsWith(u'.')) digits.chop(1);
    }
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
        if (!c.isDigit() || c.unicode() > u'9') break;
        ++digits;
        int digit = c.unicode() - u'0';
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
            if (exponent < 1000) exponent = exponent * 10 + (text[i].unicode() - u'0');
            ++expDigits;
        }
        if (expDigits == 0) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    scale -= exponent + dropped;
    while (scale < 0) {
        if (mantissa >= kDecimalLimit) return std::nullopt;
        mantissa *= 10;
        ++scale;
    }
    // Too many fractional digits or too large a mantissa: drop digits, rounding half to even.
    while (scale > 28 || (mantissa >= kDecimalLimit && scale > 0)) {
        int128 rest = mantissa % 10;
        mantissa /= 10;
        --scale;
        if (rest > 5 || (rest == 5 && (mantissa & 1))) ++mantissa;
    }
    if (mantissa >= kDecimalLimit) return std::nullopt;
    DECIMAL d;
    d.scale = uint8_t(scale);
    d.sign = negative && mantissa != 0 ? DECIMAL_NEG : 0;
    d.Hi32 = uint32_t(mantissa >> 64);
    d.Lo64 = uint64_t(mantissa);
    return d;
}

QString currencyText(CY cy) {
    int128 v = cy.int64;
    bool negative = v < 0;
    if (negative) v = -v;
    QString text = QString::number(qulonglong(v / 10000));
    int frac = int(v % 10000);
    if (frac) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        text += u'.' + f;
    }
    if (negative) text.prepend(u'-');
    return text;
}

const QDate kDateBase(1899, 12, 30);
// The range automation dates cover: years 100 to 9999.
constexpr double kDateMin = -657434.0;
constexpr double kDateMax = 2958465.99999999;

QString dateText(DATE d) {
    QDateTime dt = kp::dateTimeFromDate(d);
    if (!dt.isValid()) return QString();
    const bool noTime = dt.time() == QTime(0, 0);
    const bool noDate = std::trunc(d) == 0.0;
    if (noTime) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (noDate) return dt.time().toString(QStringLiteral("HH:mm:ss"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<DATE> dateFromText(const QString& textIn) {
    // Date and time are read apart, so no time zone rule can shift them.
    const QString text = textIn.trimmed();
    auto readTime = [](const QString& t) {
        QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        return time.isValid() ? time : QTime::fromString(t, QStringLiteral("HH:mm"));
    };
    const qsizetype split = text.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString datePart = split < 0 ? text : text.left(split);
    QDate date = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        QTime time(0, 0);
        if (split >= 0) {
            time = readTime(text.mid(split + 1).trimmed());
            if (!time.isValid()) return std::nullopt;
        }
        return kp::dateFromDateTime(QDateTime(date, time, Qt::UTC));
    }
    if (split >= 0) return std::nullopt;
    QTime time = readTime(text);
    if (time.isValid()) return time.msecsSinceStartOfDay() / 86400000.0;
    return std::nullopt;
}

// Number for the numeric conversions; false when the source is not numeric.
HRESULT numberOf(const KpVariant& v, Number* n) {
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
    case VT_BOOL: n->whole = v.boolVal() ? -1 : 0; return S_OK;
    case VT_R4: n->exact = false; n->real = v.r4(); return S_OK;
    case VT_R8: n->exact = false; n->real = v.r8(); return S_OK;
    case VT_DATE: n->exact = false; n->real = v.date(); return S_OK;
    case VT_CY:
        if (v.cy().int64 % 10000 == 0) n->whole = v.cy().int64 / 10000;
        else { n->exact = false; n->real = double(v.cy().int64) / 10000.0; }
        return S_OK;
    case VT_DECIMAL: {
        DECIMAL d = v.decimal();
        int128 m = decimalMagnitude(d);
        if (d.sign & DECIMAL_NEG) m = -m;
        int128 p = pow10(d.scale);
        if (m % p == 0) n->whole = m / p;
        else { n->exact = false; n->real = double(static_cast<long double>(m) / static_cast<long double>(p)); }
        return S_OK;
    }
    case VT_BSTR: {
        const QString text = v.bstr().trimmed();
        bool ok = false;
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
        if (!std::isfinite(n.real)) return DISP_E_OVERFLOW;
        double r = roundHalfEven(n.real);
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
    if (SUCCEEDED(hr)) *out = T(v);
    return hr;
}

} // namespace

// ---- construction, copy and destruction ----

KpVariant::KpVariant(const KpVariant& other) { copyFrom(other); }
KpVariant::KpVariant(KpVariant&& other) noexcept { moveFrom(other); }

KpVariant& KpVariant::operator=(const KpVariant& other) {
    if (this != &other) {
        KpVariant copy(other);
        clear();
        moveFrom(copy);
    }
    return *this;
}

KpVariant& KpVariant::operator=(KpVariant&& other) noexcept {
    if (this != &other) {
        clear();
        moveFrom(other);
    }
    return *this;
}

KpVariant::~KpVariant() { clear(); }

void KpVariant::copyFrom(const KpVariant& other) {
    vt_ = other.vt_;
    num_ = other.num_;
    dec_ = other.dec_;
    str_ = other.str_;
    bytes_ = other.bytes_;
    list_ = other.list_;
    if (isInterface(vt_) && num_.unk) num_.unk->AddRef();
}

void KpVariant::moveFrom(KpVariant& other) noexcept {
    vt_ = std::exchange(other.vt_, VT_EMPTY);
    num_ = std::exchange(other.num_, Num{.i8 = 0});
    dec_ = other.dec_;
    str_ = std::move(other.str_);
    bytes_ = std::move(other.bytes_);
    list_ = std::move(other.list_);
    other.str_.clear();
    other.bytes_.clear();
    other.list_.clear();
}

void KpVariant::clear() {
    if (isInterface(vt_) && num_.unk) {
        IUnknown* p = std::exchange(num_.unk, nullptr);
        vt_ = VT_EMPTY;
        p->Release();
    }
    vt_ = VT_EMPTY;
    num_.i8 = 0;
    dec_ = DECIMAL{};
    str_.clear();
    bytes_.clear();
    list_.clear();
}

KpVariant::KpVariant(bool value) : vt_(VT_BOOL) { num_.b = value ? VARIANT_TRUE : VARIANT_FALSE; }
KpVariant::KpVariant(int32_t value) : vt_(VT_I4) { num_.i4 = value; }
KpVariant::KpVariant(double value) : vt_(VT_R8) { num_.r8 = value; }
KpVariant::KpVariant(float value) : vt_(VT_R4) { num_.r4 = value; }
KpVariant::KpVariant(const QString& text) : vt_(VT_BSTR), str_(text) {}
KpVariant::KpVariant(const char16_t* text) : vt_(VT_BSTR), str_(text ? QString::fromUtf16(text) : QString()) {}
KpVariant::KpVariant(IUnknown* unknown) : vt_(VT_UNKNOWN) {
    num_.unk = unknown;
    if (unknown) unknown->AddRef();
}
KpVariant::KpVariant(IDispatch* dispatch) : vt_(VT_DISPATCH) {
    num_.unk = dispatch;
    if (dispatch) dispatch->AddRef();
}
KpVariant::KpVariant(const QByteArray& bytes) : vt_(VT_ARRAY | VT_UI1), bytes_(bytes) {}
KpVariant::KpVariant(const QList<KpVariant>& v) : vt_(VT_ARRAY | VT_VARIANT), list_(v) {}
KpVariant::KpVariant(const QStringList& texts) : vt_(VT_ARRAY | VT_BSTR) {
    list_.reserve(texts.size());
    for (const QString& t : texts) list_.append(KpVariant(t));
}

KpVariant KpVariant::null() { KpVariant v; v.vt_ = VT_NULL; return v; }
KpVariant KpVariant::fromI1(int8_t x) { KpVariant v; v.vt_ = VT_I1; v.num_.i1 = x; return v; }
KpVariant KpVariant::fromUI1(uint8_t x) { KpVariant v; v.vt_ = VT_UI1; v.num_.ui1 = x; return v; }
KpVariant KpVariant::fromI2(int16_t x) { KpVariant v; v.vt_ = VT_I2; v.num_.i2 = x; return v; }
KpVariant KpVariant::fromUI2(uint16_t x) { KpVariant v; v.vt_ = VT_UI2; v.num_.ui2 = x; return v; }
KpVariant KpVariant::fromI4(int32_t x) { return KpVariant(x); }
KpVariant KpVariant::fromUI4(uint32_t x) { KpVariant v; v.vt_ = VT_UI4; v.num_.ui4 = x; return v; }
KpVariant KpVariant::fromI8(int64_t x) { KpVariant v; v.vt_ = VT_I8; v.num_.i8 = x; return v; }
KpVariant KpVariant::fromUI8(uint64_t x) { KpVariant v; v.vt_ = VT_UI8; v.num_.ui8 = x; return v; }
KpVariant KpVariant::fromInt(int32_t x) { KpVariant v; v.vt_ = VT_INT; v.num_.i4 = x; return v; }
KpVariant KpVariant::fromUInt(uint32_t x) { KpVariant v; v.vt_ = VT_UINT; v.num_.ui4 = x; return v; }
KpVariant KpVariant::fromR4(float x) { return KpVariant(x); }
KpVariant KpVariant::fromR8(double x) { return KpVariant(x); }
KpVariant KpVariant::fromCurrency(CY x) { KpVariant v; v.vt_ = VT_CY; v.num_.i8 = x.int64; return v; }
KpVariant KpVariant::fromDate(DATE x) { KpVariant v; v.vt_ = VT_DATE; v.num_.r8 = x; return v; }
KpVariant KpVariant::fromDecimal(DECIMAL x) { KpVariant v; v.vt_ = VT_DECIMAL; v.dec_ = x; return v; }
KpVariant KpVariant::fromBool(VARIANT_BOOL x) { return KpVariant(x != VARIANT_FALSE); }
KpVariant KpVariant::fromError(HRESULT x) { KpVariant v; v.vt_ = VT_ERROR; v.num_.scode = x; return v; }
KpVariant KpVariant::missing() { return fromError(DISP_E_PARAMNOTFOUND); }

KpVariant KpVariant::fromArray(VARTYPE elementType, const QList<KpVariant>& elements, HRESULT* hr) {
    if (hr) *hr = S_OK;
    if (!isElementType(elementType)) {
        if (hr) *hr = DISP_E_BADVARTYPE;
        return KpVariant();
    }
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
        v.bytes_.reserve(converted.size());
        for (const KpVariant& c : converted) v.bytes_.append(char(c.ui1()));
    } else {
        v.list_ = std::move(converted);
    }
    v.vt_ = VARTYPE(VT_ARRAY | elementType);
    return v;
}

KpVariant KpVariant::byRef(VARTYPE vt, void* storage) {
    KpVariant v;
    if (!storage || (!isValueType(vt) && vt != VT_VARIANT)) return v;
    if (vt == VT_EMPTY || vt == VT_NULL) return v;
    v.vt_ = VARTYPE(vt | VT_BYREF);
    v.num_.ptr = storage;
    return v;
}

const QString& KpVariant::bstr() const { return vt_ == VT_BSTR ? str_ : emptyText(); }

const QByteArray& KpVariant::bytes() const {
    static const QByteArray none;
    return vt_ == (VT_ARRAY | VT_UI1) ? bytes_ : none;
}

const QList<KpVariant>& KpVariant::variants() const {
    static const QList<KpVariant> none;
    return vt_ == (VT_ARRAY | VT_VARIANT) ? list_ : none;
}

QList<KpVariant> KpVariant::arrayElements() const {
    if (!isArray() || isByRef()) return {};
    if (vt_ == (VT_ARRAY | VT_UI1)) {
        QList<KpVariant> out;
        out.reserve(bytes_.size());
        for (char c : bytes_) out.append(fromUI1(uint8_t(c)));
        return out;
    }
    return list_;
}

QStringList KpVariant::texts() const {
    QStringList out;
    if (vt_ != (VT_ARRAY | VT_BSTR)) return out;
    for (const KpVariant& v : list_) out.append(v.bstr());
    return out;
}

// ---- references ----

KpVariant KpVariant::dereferenced() const {
    if (!isByRef()) return *this;
    void* p = num_.ptr;
    switch (VARTYPE(vt_ & ~VT_BYREF)) {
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
    case VT_VARIANT: return static_cast<KpVariant*>(p)->dereferenced();
    case VT_ARRAY | VT_UI1: return KpVariant(*static_cast<QByteArray*>(p));
    case VT_ARRAY | VT_VARIANT: return KpVariant(*static_cast<QList<KpVariant>*>(p));
    case VT_ARRAY | VT_BSTR: return KpVariant(*static_cast<QStringList*>(p));
    default:
        if (vt_ & VT_ARRAY) return fromArray(VARTYPE(vt_ & VT_TYPEMASK), *static_cast<QList<KpVariant>*>(p));
        return KpVariant();
    }
}

HRESULT KpVariant::assignThroughRef(const KpVariant& value) const {
    if (!isByRef() || !num_.ptr) return E_INVALIDARG;
    const VARTYPE target = VARTYPE(vt_ & ~VT_BYREF);
    void* p = num_.ptr;
    if (target == VT_VARIANT) {
        *static_cast<KpVariant*>(p) = value.dereferenced();
        return S_OK;
    }
    KpVariant v;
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
    if (!out) return E_POINTER;
    if (!isValueType(vt)) return DISP_E_BADVARTYPE;
    if (isByRef()) return dereferenced().changeType(vt, out, flags);
    if (vt == vt_) {
        *out = *this;
        return S_OK;
    }
    const VARTYPE from = vt_;
    // An object converts through its value property.
    if (from == VT_DISPATCH && !isInterface(vt) && !(vt & VT_ARRAY)) {
        IDispatch* d = dispatch();
        if (!d) return DISP_E_TYPEMISMATCH;
        DISPPARAMS none;
        KpVariant value;
        HRESULT hr = d->Invoke(DISPID_VALUE, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                               nullptr, nullptr);
        if (FAILED(hr)) return hr;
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
        if (from != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        result = null();
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        if (!isInterface(from)) return DISP_E_TYPEMISMATCH;
        IUnknown* p = num_.unk;
        if (!p) {
            result.vt_ = vt;
            result.num_.unk = nullptr;
            break;
        }
        void* q = nullptr;
        HRESULT hr = p->QueryInterface(vt == VT_UNKNOWN ? kp::iidOf<IUnknown>() : kp::iidOf<IDispatch>(), &q);
        if (FAILED(hr) || !q) return FAILED(hr) ? hr : E_NOINTERFACE;
        result.vt_ = vt;
        result.num_.unk = vt == VT_UNKNOWN ? static_cast<IUnknown*>(q) : static_cast<IDispatch*>(q);
        break;
    }
    case VT_BSTR: {
        QString text;
        switch (from) {
        case VT_EMPTY: break;
        case VT_BOOL:
            text = (flags & VARIANT_ALPHABOOL) ? (num_.b ? QStringLiteral("True") : QStringLiteral("False"))
                                               : (num_.b ? QStringLiteral("-1") : QStringLiteral("0"));
            break;
        case VT_R4: text = kp::formatNumberText(num_.r4, 7); break;
        case VT_R8: text = kp::formatNumberText(num_.r8, 15); break;
        case VT_CY: text = currencyText(cy()); break;
        case VT_DATE:
            if (num_.r8 < kDateMin || num_.r8 > kDateMax) return DISP_E_OVERFLOW;
            text = dateText(num_.r8);
            break;
        case VT_DECIMAL: text = decimalText(dec_); break;
        case VT_UI8: text = QString::number(qulonglong(num_.ui8)); break;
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
        if (from == VT_BSTR) {
            const QString t = str_.trimmed();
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
        if (from == VT_BSTR) {
            auto d = dateFromText(str_);
            if (!d) return DISP_E_TYPEMISMATCH;
            result = fromDate(*d);
            break;
        }
        Number n;
        HRESULT hr = numberOf(*this, &n);
        if (FAILED(hr)) return hr;
        double d = n.asReal();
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
            d = decimalFromText(str_);
            if (!d) return kp::parseNumberText(str_) ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
        } else if (from == VT_CY) {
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
    if (vt_ != o.vt_) return false;
    if (isByRef()) return num_.ptr == o.num_.ptr;
    switch (vt_) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_I1: case VT_UI1: return num_.ui1 == o.num_.ui1;
    case VT_I2: case VT_UI2: return num_.ui2 == o.num_.ui2;
    case VT_BOOL: return num_.b == o.num_.b;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return num_.ui4 == o.num_.ui4;
    case VT_I8: case VT_UI8: case VT_CY: return num_.ui8 == o.num_.ui8;
    case VT_R4: return num_.r4 == o.num_.r4;
    case VT_R8: case VT_DATE: return num_.r8 == o.num_.r8;
    case VT_DECIMAL: return dec_ == o.dec_;
    case VT_BSTR: return str_ == o.str_;
    case VT_UNKNOWN: case VT_DISPATCH: return num_.unk == o.num_.unk;
    case VT_ARRAY | VT_UI1: return bytes_ == o.bytes_;
    default: return isArray() && list_ == o.list_;
    }
}

QString KpVariant::debugText() const {
    QString value;
    if (isByRef()) value = QStringLiteral("byref");
    else if (isInterface(vt_)) value = QStringLiteral("0x%1").arg(quintptr(num_.unk), 0, 16);
    else if (vt_ == VT_ERROR) value = QStringLiteral("0x%1").arg(quint32(num_.scode), 8, 16, QChar(u'0'));
    else if (vt_ == (VT_ARRAY | VT_UI1)) value = QString::fromLatin1(bytes_.toHex());
    else if (vt_ & VT_ARRAY) {
        QStringList parts;
        for (const KpVariant& v : list_) parts.append(v.debugText());
        value = u'[' + parts.join(QStringLiteral(", ")) + u']';
    } else value = toText(VARIANT_ALPHABOOL).value_or(QString());
    return QStringLiteral("vt=0x%1 %2").arg(vt_, 0, 16).arg(value);
}

// ---- number texts and dates ----

namespace kp {

std::optional<double> parseNumberText(const QString& textIn) {
    QString text = textIn.trimmed();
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
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QString formatNumberText(double value, int significantDigits) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0.0) return QStringLiteral("0");
    QString text = QString::number(value, 'g', significantDigits);
    return text.replace(u'e', u'E');
}

DATE dateFromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return 0.0;
    const qint64 days = kDateBase.daysTo(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the base day the fraction still counts forward from midnight,
    // so it is added to the magnitude.
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

QDateTime dateTimeFromDate(DATE date) {
    if (!std::isfinite(date) || date < kDateMin || date > kDateMax + 1) return QDateTime();
    const double whole = std::trunc(date);
    qint64 msecs = qint64(std::llround(std::fabs(date - whole) * 86400000.0));
    qint64 days = qint64(whole);
    if (msecs >= 86400000) {
        msecs -= 86400000;
        days += date < 0 ? -1 : 1;
    }
    return QDateTime(kDateBase.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
}

} // namespace kp
