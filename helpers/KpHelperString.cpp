#include "helpers/KpHelperString.h"
#include "helpers/KpHelperPaddedFixed.h"
#include "platform/xml/KpDecimalText.h"

#include <bit>
#include <charconv>
#include <cfloat>
#include <climits>
#include <limits>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <iconv.h>
#include <type_traits>
#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KpHelperString {

namespace {

inline bool isSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Eight ASCII digits at once, as one 64-bit word (first character in the
// low byte): whether all eight are digits, and their value.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
inline uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline bool eightDigits(uint64_t v) {
    return (((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ==
            0x3333333333333333ull);
}
inline uint32_t eightDigitsValue(uint64_t v) {
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8);  // pairs of digits in every other byte
    v = (((v & 0x000000FF000000FFull) * 0x000F424000000064ull) +
         (((v >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >> 32;
    return uint32_t(v);
}

#if defined(__SSE2__)
// The sixteen bytes at p less '0', and a bit for each that was a digit
// (first byte in the low bit).
[[gnu::always_inline]] inline __m128i digitBytes(const char* p, unsigned& digitMask) {
    const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    // 0 to 9 after the subtraction (unsigned) is a digit: its minimum with 9 is itself.
    digitMask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits)));
    return digits;
}
// The value of sixteen digit values 0 to 9 in bytes (first most
// significant), made two, four, then eight digits at a time.
[[gnu::always_inline]] inline uint64_t sixteenDigitsValue(__m128i digits) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tens));  // 0..99
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));  // 0..9999
    const __m128i eights =
        _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
    const uint64_t both = uint64_t(_mm_cvtsi128_si64(eights));  // the first eight, then the last eight
    return uint64_t(uint32_t(both)) * 100000000u + (both >> 32);
}
// Sixteen ASCII digits at once (all sixteen bytes there to be read): whether
// all are digits, and their value.
[[gnu::always_inline]] inline bool sixteenDigits(const char* p, uint64_t& value) {
    unsigned digitMask;
    const __m128i digits = digitBytes(p, digitMask);
    if (digitMask != 0xFFFF)
        return false;
    value = sixteenDigitsValue(digits);
    return true;
}

// Bytes 0xFF then zeros: the sixteen bytes from kFirstOf + 16 - n keep the
// first n of sixteen.
alignas(16) constexpr unsigned char kFirstOf[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The inverse of 5^k modulo 2^64: a multiple of 10^k is divided exactly by
// shifting out 2^k and multiplying by it.
constexpr uint64_t inverseOfOdd(uint64_t a) {
    uint64_t x = a;  // right in the low 3 bits; each step doubles them
    for (int i = 0; i < 5; ++i)
        x *= 2 - a * x;
    return x;
}
constexpr auto kInverseFives = [] {
    struct {
        uint64_t v[17];
    } t{};
    uint64_t five = 1;
    for (int k = 0; k <= 16; ++k, five *= 5)
        t.v[k] = inverseOfOdd(five);
    return t;
}();
static_assert(kInverseFives.v[16] * 152587890625ull == 1);
#endif

// The readers work on UTF-16 (QStringView) and UTF-8 (std::string_view)
// text alike; numbers only use ASCII, so the code unit is compared as is.
template <typename Ch>
struct Chars {
    const Ch* p;
    qsizetype n;
    char16_t operator[](qsizetype i) const { return char16_t(std::make_unsigned_t<Ch>(p[i])); }
};
inline Chars<char16_t> chars(QStringView t) { return {reinterpret_cast<const char16_t*>(t.utf16()), t.size()}; }
inline Chars<char> chars(std::string_view t) { return {t.data(), qsizetype(t.size())}; }

// The sign and magnitude of a leading integer, clamped to [lo, hi].
inline int64_t clampInteger(bool negative, uint64_t magnitude, bool overflow, int64_t lo, int64_t hi) {
    if (negative) {
        const uint64_t limit = uint64_t(-(lo + 1)) + 1;  // |lo| without overflow
        if (overflow || magnitude >= limit)
            return lo;
        return -int64_t(magnitude);
    }
    if (overflow || magnitude > uint64_t(hi))
        return hi;
    return int64_t(magnitude);
}

// Skips the white space before a number and takes its sign: answers
// whether it is negative, with `i` at the first character after them.
template <typename Ch>
inline bool leadingSign(Chars<Ch> t, qsizetype& i) {
    while (i < t.n && isSpace(t[i]))
        ++i;
    if (i < t.n && (t[i] == u'+' || t[i] == u'-'))
        return t[i++] == u'-';
    return false;
}

// The general integer reader: white space, a sign, any number of digits.
template <typename Ch>
[[gnu::noinline]] int64_t generalInteger(Chars<Ch> t, int64_t lo, int64_t hi) {
    const qsizetype n = t.n;
    qsizetype i = 0;
    const bool negative = leadingSign(t, i);
    uint64_t magnitude = 0;
    bool overflow = false;
    // Nineteen digits always fit 64 bits: only those after them are checked.
    const qsizetype first = i;
    for (; i < n && i - first < 19 && isDigit(t[i]); ++i)
        magnitude = magnitude * 10 + unsigned(t[i] - u'0');
    for (; i < n && isDigit(t[i]); ++i) {
        const unsigned d = unsigned(t[i] - u'0');
        if (magnitude > (UINT64_MAX - d) / 10)
            overflow = true;
        else if (!overflow)
            magnitude = magnitude * 10 + d;
    }
    return clampInteger(negative, magnitude, overflow, lo, hi);
}

// The stored form's integer at p in UTF-8: [-] and up to nineteen digits,
// sixteen at once or up to two groups of eight digits at once, then single
// ones. Gives the end
// of the digits, with `first` where they begin.
[[gnu::always_inline]] inline const char* storedDigits(const char* p, const char* const end, bool& negative, const char*& first,
                                uint64_t& magnitude) {
    negative = p < end && *p == '-';
    p += negative;
    first = p;
    magnitude = 0;
    bool sixteen = false;
#if defined(__SSE2__)
    // A NetID (nineteen digits) takes sixteen of them in one step.
    if (end - p >= 16 && sixteenDigits(p, magnitude)) {
        p += 16;
        sixteen = true;
    }
#endif
    if (!sixteen && end - p >= 8) {
        uint64_t word = load8(p);
        if (eightDigits(word)) {
            magnitude = eightDigitsValue(word);
            p += 8;
            if (end - p >= 8 && eightDigits(word = load8(p))) {
                magnitude = magnitude * 100000000u + eightDigitsValue(word);
                p += 8;
            }
        }
    }
    const char* const limit = end - first > 19 ? first + 19 : end;
    unsigned d;
    while (p < limit && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
        magnitude = magnitude * 10 + d;
        ++p;
    }
    return p;
}

// Leading decimal integer of the text, clamped to [lo, hi].
template <typename Ch>
[[gnu::always_inline]] inline int64_t integerPrefix(Chars<Ch> t, int64_t lo, int64_t hi) {
    // The stored form in UTF-8 is read by storedDigits. Anything else (white
    // space, "+", no digit, more digits) goes to the general reader.
    if constexpr (std::is_same_v<Ch, char> && kLittleEndian) {
        const char* const end = t.p + t.n;
        bool negative;
        const char* first;
        uint64_t magnitude;
        const char* const p = storedDigits(t.p, end, negative, first, magnitude);
        if (p != first && !(p < end && unsigned(static_cast<unsigned char>(*p)) - '0' < 10))
            return clampInteger(negative, magnitude, false, lo, hi);
    }
    return generalInteger(t, lo, hi);
}

locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Powers of ten that are exact doubles.
constexpr double kTensExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The stored forms' numbers in UTF-8, [sign] digits [. digits] of at most
// 15 digits in all and no exponent: one division of exact doubles. Answers
// false for any other text, which the general reader takes.
inline bool plainReal(const char* p, const char* const end, double& value) {
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    const char* const digitsStart = p;
    uint64_t mantissa = 0;
    unsigned d;
    while (p < end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
        mantissa = mantissa * 10 + d;
        ++p;
    }
    size_t count = size_t(p - digitsStart);
    size_t decimals = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
            mantissa = mantissa * 10 + d;
            ++p;
        }
        decimals = size_t(p - fraction);
        count += decimals;
    }
    if (count - 1 < 15 && !(p < end && (*p | 0x20) == 'e')) {
        const double v = double(mantissa) / kTensExact[decimals];
        value = negative ? -v : v;
        return true;
    }
    return false;
}

// Leading decimal real of the text: [sign] digits [. digits] [e [sign] digits].
// The extent of the number is found first; its characters then go to
// from_chars in one piece (UTF-8 text is used in place).
template <typename Ch>
[[gnu::noinline]] double generalReal(Chars<Ch> t) {
    const qsizetype n = t.n;
    // The usual stored number, [sign] digits [. digits] of up to 15
    // significant digits and no exponent, in one pass: the same value the
    // shortcut below gives it.
    {
        qsizetype k = 0;
        bool negative = false;
        if (k < n && (t[k] == u'+' || t[k] == u'-')) {
            negative = t[k] == u'-';
            ++k;
        }
        uint64_t mantissa = 0;
        int significant = 0;
        int scale = 0;
        bool digits = false;
        for (; k < n && isDigit(t[k]); ++k) {
            digits = true;
            if (mantissa == 0 && t[k] == u'0') continue;
            mantissa = mantissa * 10 + unsigned(t[k] - u'0');
            ++significant;
        }
        if (k < n && t[k] == u'.') {
            for (++k; k < n && isDigit(t[k]); ++k) {
                digits = true;
                ++scale;
                if (mantissa == 0 && t[k] == u'0') continue;
                mantissa = mantissa * 10 + unsigned(t[k] - u'0');
                ++significant;
            }
        }
        if (digits && significant <= 15 && scale <= 22 && !(k < n && (t[k] == u'e' || t[k] == u'E'))) {
            double v = double(mantissa);
            v = v / kTensExact[scale];
            return negative ? -v : v;
        }
    }
    qsizetype i = 0;
    const bool negative = leadingSign(t, i);
    const qsizetype start = i;
    bool digits = false;
    for (; i < n && isDigit(t[i]); ++i)
        digits = true;
    if (i < n && t[i] == u'.')
        for (++i; i < n && isDigit(t[i]); ++i)
            digits = true;
    if (!digits)
        return 0.0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        if (j < n && isDigit(t[j])) {
            while (j < n && isDigit(t[j]))
                ++j;
            i = j;
        }
    }
    // Up to 15 significant digits and a power of ten up to 22 are exact
    // doubles, so one multiplication or division rounds correctly: the
    // same value from_chars gives, without its general path.
    {
        const auto& kTen = kTensExact;
        uint64_t mantissa = 0;
        int significant = 0;
        int scale = 0;  // decimal places taken
        bool fits = true;
        qsizetype k = start;
        for (; k < i && isDigit(t[k]); ++k) {
            if (mantissa == 0 && t[k] == u'0') continue;
            mantissa = mantissa * 10 + unsigned(t[k] - u'0');
            if (++significant > 15) fits = false;
        }
        if (k < i && t[k] == u'.') {
            for (++k; k < i && isDigit(t[k]); ++k) {
                ++scale;
                if (mantissa == 0 && t[k] == u'0') continue;
                mantissa = mantissa * 10 + unsigned(t[k] - u'0');
                if (++significant > 15) fits = false;
            }
        }
        int exponent = 0;
        if (k < i) {  // the exponent part: e, sign, digits
            ++k;
            bool negativeExponent = false;
            if (t[k] == u'+' || t[k] == u'-') negativeExponent = t[k++] == u'-';
            for (; k < i; ++k) {
                exponent = exponent * 10 + int(t[k] - u'0');
                if (exponent > 400) {
                    fits = false;
                    break;
                }
            }
            if (negativeExponent) exponent = -exponent;
        }
        const int power = exponent - scale;
        if (fits && power >= -22 && power <= 22) {
            double v = double(mantissa);
            v = power >= 0 ? v * kTen[power] : v / kTen[-power];
            return negative ? -v : v;
        }
    }
    // "-" and the number's characters, zero-terminated for the C fallback.
    const qsizetype length = i - start;
    char small[72];
    std::string large;
    char* buf = small;
    if (size_t(length) + 2 > sizeof small) {
        large.resize(size_t(length) + 2);
        buf = large.data();
    }
    size_t len = 0;
    if (negative)
        buf[len++] = '-';
    if constexpr (std::is_same_v<Ch, char>) {
        std::memcpy(buf + len, t.p + start, size_t(length));
        len += size_t(length);
    } else {
        for (qsizetype k = start; k < i; ++k)
            buf[len++] = char(t[k]);
    }
    buf[len] = '\0';
    double value = 0.0;
    auto r = std::from_chars(buf, buf + len, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: the C conversion (in the C locale) knows which.
        value = strtod_l(buf, nullptr, cLocale());
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    if (std::isinf(value))
        value = std::signbit(value) ? -DBL_MAX : DBL_MAX;
    return value;
}

template <typename Ch>
inline double realPrefix(Chars<Ch> t) {
    if constexpr (std::is_same_v<Ch, char>) {
        double value;
        if (plainReal(t.p, t.p + t.n, value))
            return value;
    }
    return generalReal(t);
}

float narrow(double v) {
    if (v > double(FLT_MAX))
        return FLT_MAX;
    if (v < -double(FLT_MAX))
        return -FLT_MAX;
    return float(v);
}

// Calls f for every non-empty piece (as Chars) of the text between
// `delimiter`s.
template <typename Ch, typename F>
void forEachPiece(Chars<Ch> text, char16_t delimiter, F&& f) {
    if constexpr (std::is_same_v<Ch, char>) {
        const char* p = text.p;
        const char* const end = p + text.n;
        while (p < end) {
            const char* stop = static_cast<const char*>(std::memchr(p, char(delimiter), size_t(end - p)));
            if (!stop)
                stop = end;
            if (stop > p)
                f(Chars<Ch>{p, stop - p});
            if (stop == end)
                break;
            p = stop + 1;
        }
        return;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.n; ++i) {
        if (i == text.n || text[i] == delimiter) {
            if (i > start)
                f(Chars<Ch>{text.p + start, i - start});
            start = i + 1;
        }
    }
}

// The list and value readers, shared by the UTF-16 and the UTF-8 forms.
template <typename Ch>
uint32_t parseColor(Chars<Ch> text) {
    uint32_t v[4] = {0, 0, 0, 0};
    int count = 0;
    forEachPiece(text, u',', [&](Chars<Ch> piece) {
        if (count < 4)
            v[count] = uint32_t(integerPrefix(piece, INT32_MIN, INT32_MAX)) & 0xFF;
        ++count;
    });
    if (count == 4)
        return (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
    if (count == 3)
        return 0xFF000000u | (v[0] << 16) | (v[1] << 8) | v[2];
    return 0xFF000000u;
}

// The matrix after the decimal-comma repair.
template <typename Ch>
void parseRepairedMatrix(Chars<Ch> text, QTransform& matrix) {
    double v[6] = {matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()};
    int count = 0;
    forEachPiece(text, u',', [&](Chars<Ch> piece) {
        if (count < 6)
            v[count] = double(narrow(realPrefix(piece)));
        ++count;
    });
    if (count == 0)
        return;
    matrix.setMatrix(v[0], v[1], 0.0, v[2], v[3], 0.0, v[4], v[5], 1.0);
}

template <typename Ch>
QRectF parseRectF(Chars<Ch> text) {
    double v[4] = {0, 0, 0, 0};
    int count = 0;
    forEachPiece(text, u',', [&](Chars<Ch> piece) {
        if (count < 4)
            v[count] = double(narrow(realPrefix(piece)));
        ++count;
    });
    return QRectF(v[0], v[1], v[2], v[3]);
}

// A list piece in the stored form at p: [-] and one to nineteen digits,
// ending at a comma or at the end of the text. Gives its value clamped to
// [lo, hi] (what integerPrefix gives the piece) and moves p to that comma
// or end; answers false, with p unchanged, for any other piece.
[[gnu::always_inline]] inline bool storedInteger(const char*& p, const char* const end, int64_t lo, int64_t hi,
                                                 int64_t& value) {
    bool negative;
    const char* first;
    uint64_t magnitude;
    const char* const q = storedDigits(p, end, negative, first, magnitude);
    if (q == first || (q < end && *q != ','))
        return false;
    value = clampInteger(negative, magnitude, false, lo, hi);
    p = q;
    return true;
}

// Each piece read as a number of type R (clamped to its range) and kept as
// T. The values are gathered in groups, so a usual list grows once.
template <typename T, typename R = T, typename Ch>
void parseIntegerList(Chars<Ch> text, QList<T>& list) {
    list.clear();
    constexpr qsizetype kGroup = 64;
    T values[kGroup];
    qsizetype count = 0;
    auto flush = [&] {
        const qsizetype old = list.size();
        if (old == 0 && list.capacity() < count) {
            list = QList<T>(values, values + count);  // one block of the size needed
        } else {
            list.resize(old + count);
            std::copy(values, values + count, list.data() + old);
        }
        count = 0;
    };
    constexpr int64_t lo = std::numeric_limits<R>::min();
    constexpr int64_t hi = std::numeric_limits<R>::max();
    if constexpr (std::is_same_v<Ch, char> && kLittleEndian) {
        // Pieces in the stored form are read in place, without finding their
        // end first; any other piece is read by integerPrefix as it stands.
        const char* p = text.p;
        const char* const end = p + text.n;
        while (p < end) {
            if (*p == ',') {
                ++p;  // an empty piece gives no value
                continue;
            }
            int64_t v;
            const char* const start = p;
            if (!storedInteger(p, end, lo, hi, v)) {
                const char* stop = static_cast<const char*>(std::memchr(start, ',', size_t(end - start)));
                if (!stop)
                    stop = end;
                v = integerPrefix(Chars<char>{start, stop - start}, lo, hi);
                p = stop;
            }
            values[count++] = T(v);
            if (count == kGroup)
                flush();
        }
    } else {
        forEachPiece(text, u',', [&](Chars<Ch> piece) {
            values[count++] = T(integerPrefix(piece, lo, hi));
            if (count == kGroup)
                flush();
        });
    }
    if (count)
        flush();
}

// Fixed-point text of v with `decimals` digits after the point, exactly
// rounded from v's binary value, for the usual magnitudes (the caller falls
// back to a general conversion when this answers 0). Halfway values go to
// even (as printf and to_chars do) or, with `awayFromZero`, away from zero
// (as QString::number does); `signOfZero` writes "-" for -0 and for
// negative values that round to zero.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
// The integer r of the fixed text of v at `decimals` places (the text is
// r / 10^decimals); false when v is not finite or too large for exact halves.
[[gnu::always_inline]] inline bool fixedInteger(double v, int decimals, bool awayFromZero, int64_t& result) {
    if (unsigned(decimals) > 6)
        return false;
    const double scale = kPowersOfTen[decimals];
    const double p = v * scale;
    // 2^52: halves still exact. Infinities and NaN fail the test too.
    if (!(std::fabs(p) < 4503599627370496.0))
        return false;
    // p is below 2^52 in magnitude, so its integer part and fraction are exact.
    const int64_t whole = int64_t(p);  // towards zero
    const double fraction = std::fabs(p - double(whole));
    const int64_t away = p < 0 ? whole - 1 : whole + 1;
    int64_t r = whole;
    if (fraction > 0.5) {
        r = away;
    } else if (fraction == 0.5) {
        // p is a half; v * scale == p + error exactly tells which side v is on.
        const double error = std::fma(v, scale, -p);
        if (error == 0.0)
            r = (awayFromZero || (whole % 2 != 0)) ? away : whole;  // an exact half
        else
            r = ((error > 0) == (p > 0)) ? away : whole;
    }
    result = r;
    return true;
}

using kp::decimal::eightDigitsText;
using kp::decimal::integerText;
using kp::decimal::kDigitPairs;
using kp::decimal::unsignedText;

// The fixed text of v, as r / 10^decimals from fixedInteger, written to
// `out` (room for 64 bytes). Answers 0 when v is out of reach.
size_t fastFixed(double v, int decimals, bool awayFromZero, char* out) {
    int64_t r = 0;
    if (!fixedInteger(v, decimals, awayFromZero, r))
        return 0;
    const uint64_t n = r < 0 ? uint64_t(-r) : uint64_t(r);
    size_t len = 0;
    if (std::signbit(v) && !(awayFromZero && v == 0.0))
        out[len++] = '-';
    if (decimals == 0)
        return len + unsignedText(out + len, n);
    static constexpr uint32_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const uint32_t scale = kScale[decimals];
    // The usual two places (point lists) with a constant divisor.
    const uint64_t whole = decimals == 2 ? n / 100 : n / scale;
    uint32_t fraction = decimals == 2 ? uint32_t(n % 100) : uint32_t(n % scale);
    len += unsignedText(out + len, whole);
    out[len++] = '.';
    if (decimals == 2) {
        std::memcpy(out + len, kDigitPairs + 2 * fraction, 2);
        return len + 2;
    }
    // Up to six places, written as eight digits of which the last count.
    char places[16];
    eightDigitsText(places, fraction);
    std::memcpy(out + len, places + 8 - decimals, 8);
    return len + size_t(decimals);
}

// The ASCII digits from p on in zero-terminated text, taken into `value`
// (value * 10 + digit each, wrapping past 64 bits); answers where they end.
[[gnu::always_inline]] inline const char* digitRun(const char* p, uint64_t& value) {
    uint64_t v = value;
    unsigned d;
    while ((d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
        v = v * 10 + d;
        ++p;
    }
    value = v;
    return p;
}

// Leading decimal integer of zero-terminated UTF-8 text, clamped to [lo, hi].
// The stored form, [-] and one to nineteen digits (which always fit 64
// bits), is read as its end is found; anything else (white space, "+", no
// digit, more digits) goes to the general reader with the text's length.
inline int64_t terminatedInteger(const char* text, int64_t lo, int64_t hi) {
    const char* p = text;
    const bool negative = *p == '-';
    p += negative;
    const char* const first = p;
    uint64_t magnitude = 0;
    p = digitRun(p, magnitude);
    if (size_t(p - first) - 1 < 19)
        return clampInteger(negative, magnitude, false, lo, hi);
    return generalInteger(Chars<char>{text, qsizetype(std::strlen(text))}, lo, hi);
}

// The stored form's integer of zero-terminated text, where sixteen bytes may
// be read from any byte up to and with the terminator: up to sixteen digits
// are taken at once. Gives terminatedInteger's value for every text.
inline int64_t aheadInteger(const char* text, int64_t lo, int64_t hi) {
#if defined(__SSE2__)
    const char* p = text;
    const bool negative = *p == '-';
    p += negative;
    unsigned digitMask;
    __m128i digits = digitBytes(p, digitMask);
    const unsigned count = unsigned(std::countr_zero(~digitMask));  // the digits before any other byte
    if (count - 1 < 15) {
        // n digits and 16 - n zeros: the value times 10^(16 - n), divided exactly.
        digits = _mm_and_si128(digits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstOf + 16 - count)));
        const unsigned k = 16 - count;
        return clampInteger(negative, (sixteenDigitsValue(digits) >> k) * kInverseFives.v[k], false, lo, hi);
    }
    if (count == 16) {
        uint64_t magnitude = sixteenDigitsValue(digits);
        p += 16;
        unsigned d;
        for (int i = 0; i < 3 && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10; ++i, ++p)
            magnitude = magnitude * 10 + d;
        if (unsigned(static_cast<unsigned char>(*p)) - '0' >= 10)
            return clampInteger(negative, magnitude, false, lo, hi);
    }
#endif
    return terminatedInteger(text, lo, hi);
}

// The digits of a real in zero-terminated UTF-8 text at p, [-] digits
// [. digits] ("+" too with `Plus`), with p moved past them. One to fifteen
// digits in all give, as plainReal, mantissa / 10^decimals exactly rounded.
struct RealDigits {
    uint64_t mantissa = 0;
    size_t count = 0;
    size_t decimals = 0;
    bool negative = false;
    bool exact() const { return count - 1 < 15; }
    double value() const {
        // Fifteen digits at most: the mantissa is below 2^63.
        const double v = double(int64_t(mantissa)) / kTensExact[decimals];
        return negative ? -v : v;
    }
};
template <bool Plus>
[[gnu::always_inline]] inline RealDigits realDigits(const char*& at) {
    // Worked on in locals, kept in registers through the digit loops.
    const char* p = at;
    bool negative = false;
    if (*p == '-' || (Plus && *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    const char* const digitsStart = p;
    uint64_t mantissa = 0;
    p = digitRun(p, mantissa);
    size_t count = size_t(p - digitsStart);
    size_t decimals = 0;
    if (*p == '.') {
        const char* const fraction = ++p;
        // Two decimals, as stored, are taken in one step; each byte is read
        // only after the one before it was a digit (so not past the end).
        const unsigned d1 = unsigned(static_cast<unsigned char>(p[0])) - '0';
        const unsigned d2 = d1 < 10 ? unsigned(static_cast<unsigned char>(p[1])) - '0' : 10;
        if (d2 < 10 && unsigned(static_cast<unsigned char>(p[2])) - '0' >= 10) {
            mantissa = mantissa * 100 + d1 * 10 + d2;
            p += 2;
        } else {
            p = digitRun(p, mantissa);
        }
        decimals = size_t(p - fraction);
        count += decimals;
    }
    at = p;
    return RealDigits{mantissa, count, decimals, negative};
}

// Leading decimal real of zero-terminated UTF-8 text: the stored form as
// plainReal takes it, read as its end is found; any other text goes to the
// general reader with the text's length.
inline double terminatedReal(const char* text) {
    // A few digits alone (a scale of "1", an angle of "0").
    uint32_t digits;
    if (Utf8::ShortDigits(text, digits))
        return double(digits);
    const char* p = text;
    const RealDigits n = realDigits<true>(p);
    if (n.exact() && (*p | 0x20) != 'e')
        return n.value();
    return generalReal(Chars<char>{text, qsizetype(std::strlen(text))});
}

template <typename T>
void appendInteger(QString& out, T v) {
    char buf[24];
    out += QLatin1String(buf, qsizetype(integerText(buf, v)));
}

} // namespace

// --- numbers -----------------------------------------------------------------

int32_t StringToInt(QStringView text) { return int32_t(integerPrefix(chars(text), INT32_MIN, INT32_MAX)); }
int32_t StringToIntSafe(QStringView text) { return text.isNull() ? 0 : StringToInt(text); }
int32_t StringToLong(QStringView text) { return int32_t(integerPrefix(chars(text), INT32_MIN, INT32_MAX)); }
int64_t StringToInt64(QStringView text) { return integerPrefix(chars(text), INT64_MIN, INT64_MAX); }
double StringToDouble(QStringView text) { return realPrefix(chars(text)); }
float StringToFloat(QStringView text) { return narrow(realPrefix(chars(text))); }

QString FormatInt(int32_t value) {
    QString out;
    appendInteger(out, value);
    return out;
}
QString IntToString(int32_t value) { return FormatInt(value); }
QString Int64ToString(int64_t value) {
    QString out;
    appendInteger(out, value);
    return out;
}

QString BoolToString(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
bool StringToBool(const QString& text) { return text != QLatin1String("0"); }

// --- matrices, colours, rectangles -------------------------------------------

QString EscapeXmlAttribute(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1StringView("&amp;"); break;
        case '<': out += QLatin1StringView("&lt;"); break;
        case '>': out += QLatin1StringView("&gt;"); break;
        case '"': out += QLatin1StringView("&quot;"); break;
        case '\'': out += QLatin1StringView("&apos;"); break;
        case '\t': out += QLatin1StringView("&#9;"); break;
        case '\n': out += QLatin1StringView("&#10;"); break;
        case '\r': out += QLatin1StringView("&#13;"); break;
        default: out += c;
        }
    }
    return out;
}

QString FormatMatrix(const QTransform& m) {
    // Made as ASCII first, then widened once.
    thread_local std::string text;
    Utf8::FormatMatrix(m, text);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

bool RepairDecimalCommas(QString& text, int commaCount) {
    const qsizetype count = (text.isEmpty() || text.front() == u',') ? 0 : text.count(u',');
    if (count != commaCount || commaCount <= 0)
        return false;
    int seen = 0;
    for (QChar& c : text) {
        if (c == u',' && (++seen % 2) == 1)
            c = u'.';
    }
    return true;
}

void ParseMatrix(const QString& text, QTransform& matrix) {
    // Text written by FormatMatrix is short ASCII: read it in place.
    char ascii[256];
    if (text.size() < qsizetype(sizeof ascii)) {
        const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
        qsizetype i = 0;
        while (i < text.size() && p[i] < 0x80) {
            ascii[i] = char(p[i]);
            ++i;
        }
        const std::string_view view(ascii, size_t(i));
        if (i == text.size() && (view.empty() || view.front() == ',' || std::count(view.begin(), view.end(), ',') != 12)) {
            parseRepairedMatrix(chars(view), matrix);  // nothing to repair
            return;
        }
    }
    QString repaired = text;
    RepairDecimalCommas(repaired, 12);
    parseRepairedMatrix(chars(repaired), matrix);
}

QString FormatColor(uint32_t argb) {
    QString out;
    for (int shift : {24, 16, 8, 0}) {
        appendInteger(out, int((argb >> shift) & 0xFF));
        out += QLatin1Char(',');
    }
    return out;
}

uint32_t ParseColor(const QString& text) { return parseColor(chars(text)); }

QString FormatRectF(const QRectF& r) {
    thread_local std::string text;
    Utf8::FormatRectF(r, text);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QRectF ParseRectF(const QString& text) { return parseRectF(chars(text)); }

// --- lists ---------------------------------------------------------------------

QString FormatIntList(const QList<int32_t>& list) {
    QString out;
    for (int32_t v : list) {
        appendInteger(out, v);
        out += QLatin1Char(',');
    }
    return out;
}

void ParseIntList(const QString& text, QList<int32_t>& list) { parseIntegerList(chars(text), list); }

void ParseInt64List(const QString& text, QList<int64_t>& list) { parseIntegerList(chars(text), list); }

void ParsePointList(const QString& text, QList<QPointF>& list) {
    list.clear();
    // The leading number of a piece, as the C conversion reads it (any
    // locale): blanks, then the longest number; none gives 0.
    auto number = [](QStringView piece) {
        const QByteArray bytes = piece.toLatin1();
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
        if (p < end && *p == '+') ++p;
        double v = 0;
        const auto [stop, error] = std::from_chars(p, end, v);
        return error == std::errc() || error == std::errc::result_out_of_range ? v : 0.0;
    };
    QList<double> values;
    for (QStringView piece : QStringView(text).split(u','))
        if (!piece.isEmpty()) values.append(number(piece));
    list.reserve((values.size() + 1) / 2);
    for (qsizetype i = 0; i < values.size(); i += 2)
        list.append(QPointF(float(values[i]), i + 1 < values.size() ? float(values[i + 1]) : 0.0f));
}

void Split(const QString& text, const QString& delimiters, QStringList& list) {
    QStringList pieces;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || delimiters.contains(text[i])) {
            if (i > start)
                pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (!pieces.isEmpty())
        list = std::move(pieces);
}

QString JoinWithBar(const QStringList& list) { return list.join(QLatin1Char('|')); }

QString TransparentSlideType() { return QStringLiteral("Transparent"); }

QString DecodeWithIconv(QByteArrayView bytes, const char* encoding, std::optional<QChar> unconvertible) {
    if (bytes.isEmpty()) return {};
    iconv_t cd = iconv_open("UTF-16LE", encoding);
    if (cd == iconv_t(-1)) return QString::fromLatin1(bytes.data(), bytes.size());
    QString out;
    out.reserve(bytes.size());
    char16_t buffer[256];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof(buffer) - outLeft) / 2));
        if (r == size_t(-1) && errno != E2BIG && inLeft > 0) {
            out.append(unconvertible ? *unconvertible : QChar(uchar(*in)));
            ++in;
            --inLeft;
        }
    }
    // Stateful code pages (Vietnamese 1258, the ISO-2022 family) hold the
    // last character back until they know no combining mark follows: the
    // final call without input hands it over.
    for (;;) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        const size_t r = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof(buffer) - outLeft) / 2));
        if (r != size_t(-1) || errno != E2BIG) break;
    }
    iconv_close(cd);
    return out;
}

// --- UTF-8 forms ----------------------------------------------------------------

namespace Utf8 {

namespace {
void appendFixed6(std::string& out, double v) {
    char buf[400];
    size_t n = fastFixed(v, 6, false, buf);
    if (!n)
        n = size_t(std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6).ptr - buf);
    out.append(buf, n);
}
template <typename T>
void appendInteger(std::string& out, T v) {
    char buf[24];
    out.append(buf, integerText(buf, v));
}
} // namespace

size_t FixedTwoText(char* out, double value) {
    // Below 2^31 hundredths (the point lists), in 32-bit steps, with
    // fixedInteger's rounding; exact halves take the general way.
    const double p = value * 100.0;
    if (!(std::fabs(p) < 2147483647.0)) return 0;
    const int32_t whole = int32_t(p);
    const double fraction = std::fabs(p - double(whole));
    if (fraction == 0.5) return 0;
    const uint32_t r = (whole < 0 ? uint32_t(0) - uint32_t(whole) : uint32_t(whole)) + (fraction > 0.5);
    char* q = out;
    *q = '-';
    q += std::signbit(value) && value != 0.0;
    // The whole part's digits are written in place, last first, so the
    // text is never read back from a scratch copy.
    uint32_t units = r / 100;
    size_t digits = 1;
    for (uint32_t rest = units; rest >= 10; rest /= 10) ++digits;
    char* d = q + digits;
    while (units >= 100) {
        d -= 2;
        std::memcpy(d, kDigitPairs + 2 * (units % 100), 2);
        units /= 100;
    }
    if (units >= 10) std::memcpy(d - 2, kDigitPairs + 2 * units, 2);
    else d[-1] = char('0' + units);
    q += digits;
    *q++ = '.';
    std::memcpy(q, kDigitPairs + 2 * (r % 100), 2);
    return size_t(q + 2 - out);
}

// Qt's fixed form: a value exactly halfway between two texts is rounded
// away from zero, and negative zero is written without its sign.
void AppendFixed(std::string& out, double value, int decimals) {
    char buf[64];
    if (decimals == 2) {
        if (const size_t n = FixedTwoText(buf, value)) {
            out.append(buf, n);
            return;
        }
    }
    if (const size_t n = fastFixed(value, decimals, true, buf)) {
        out.append(buf, n);
        return;
    }
    const QByteArray text = QString::number(value, 'f', decimals).toLatin1();
    out.append(text.constData(), size_t(text.size()));
}

void AppendCFixed(std::string& out, double value, int decimals) {
    char buf[400];
    size_t n = fastFixed(value, decimals, false, buf);
    if (!n) {
        const auto made = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
        n = made.ec == std::errc() ? size_t(made.ptr - buf) : 0;
    }
    out.append(buf, n);
}

double AppendPaddedFixed(std::string& out, double value, int decimals, int width) {
    char buf[64];
    int64_t r = 0;
    size_t n = 0;
    if (decimals >= 1 && fixedInteger(value, decimals, true, r)) n = fastFixed(value, decimals, true, buf);
    if (!n) {
        // Not finite, or too large for the exact halves: Qt's own writer.
        const QByteArray text = QString::asprintf("%*.*f", width, decimals, value).toLatin1();
        out.append(text.constData(), size_t(text.size()));
        return QString::fromLatin1(text).trimmed().toDouble();
    }
    for (int i = int(n); i < width; ++i) out.push_back(' ');
    out.append(buf, n);
    const double written = double(r) / kPowersOfTen[decimals];
    return buf[0] == '-' ? -std::fabs(written) : written;
}

size_t IntegerText(char* out, int64_t value) { return integerText(out, value); }
size_t IntegerText(char* out, uint32_t value) { return integerText(out, value); }

int32_t StringToInt(std::string_view text) { return int32_t(integerPrefix(chars(text), INT32_MIN, INT32_MAX)); }
int64_t StringToInt64(std::string_view text) { return integerPrefix(chars(text), INT64_MIN, INT64_MAX); }
double StringToDouble(std::string_view text) { return realPrefix(chars(text)); }
float StringToFloat(std::string_view text) { return narrow(realPrefix(chars(text))); }

uint32_t ParseColor(std::string_view text) { return parseColor(chars(text)); }

int32_t StringToInt(const char* text) { return int32_t(terminatedInteger(text, INT32_MIN, INT32_MAX)); }
int64_t StringToInt64(const char* text) { return terminatedInteger(text, INT64_MIN, INT64_MAX); }
int64_t StringToInt64(const char* text, bool readsAhead) {
    return readsAhead ? aheadInteger(text, INT64_MIN, INT64_MAX) : terminatedInteger(text, INT64_MIN, INT64_MAX);
}
double StringToDouble(const char* text) { return terminatedReal(text); }
float StringToFloat(const char* text) { return narrow(terminatedReal(text)); }

namespace {

// Pieces read by the stored-form path of readRealList, each with its comma
// (8 bytes at most) kept as the little-endian word of its first 8 bytes: a
// piece of the same bytes has the same value. The corners of a box share
// their coordinates, so each coordinate keeps the first two texts it had.
// Only the first box of a list (8 numbers) is looked at: a longer list (a
// path's points) seldom repeats its numbers.
struct SeenPieces {
    static constexpr size_t kBox = 8;
    // Slots 0 and 1: the first x and y; 2 and 3: the latest other x and y.
    // At first none: a word that matches only a terminator, which is never
    // looked up.
    uint64_t word[4] = {0, 0, 0, 0};
    uint64_t shift[4] = {56, 56, 56, 56};  // 64 - 8 * length: only the piece's bytes count
    uint64_t length[4] = {0, 0, 0, 0};     // with the comma
    double value[4] = {0, 0, 0, 0};
    // The value of the piece at p (the 8 bytes there are `w`) for the n-th
    // number when it is one of its coordinate's pieces; p is moved past the
    // comma.
    [[gnu::always_inline]] bool find(uint64_t w, size_t n, const char*& p, double& out) const {
        size_t i = n & 1;
        if (((w ^ word[i]) << shift[i]) != 0) {
            i += 2;
            if (((w ^ word[i]) << shift[i]) != 0)
                return false;
        }
        out = value[i];
        p += length[i];
        return true;
    }
    // The n-th number's piece from `start` to its comma, which gave `v`.
    [[gnu::always_inline]] void add(uint64_t w, size_t n, const char* start, const char* comma, double v) {
        const size_t bytes = size_t(comma - start) + 1;
        if (bytes > 8)
            return;
        const size_t i = n < 2 ? n : (n & 1) + 2;
        word[i] = w;
        shift[i] = 64 - 8 * bytes;
        length[i] = bytes;
        value[i] = v;
    }
};

template <bool Ahead>
size_t readRealList(const char*& text, double* out, size_t room, int& commas) {
    const char* p = text;
    int passed = 0;
    size_t n = 0;
    SeenPieces seen;
    uint64_t w = 0;
    while (n < room) {
        if (*p == '\0')
            break;
        if constexpr (Ahead) {
            w = load8(p);
            // The first x and y have none to compare with.
            if (n - 2 < SeenPieces::kBox - 2 && seen.find(w, n, p, out[n])) {
                ++n;
                ++passed;
                continue;
            }
        }
        // The stored form, [-] digits [. digits] of 1 to 15 digits in all up
        // to a comma or the end, in the same scan that finds the piece's end:
        // the value plainReal gives it.
        const char* const start = p;
        const RealDigits number = realDigits<false>(p);
        if ((*p == ',' || *p == '\0') && number.exact()) {
            out[n] = number.value();
            if constexpr (Ahead) {
                if (*p == ',' && n < SeenPieces::kBox)
                    seen.add(w, n, start, p, out[n]);
            }
            ++n;
        } else {
            // Any other piece (empty, white space, "+", an exponent, more
            // digits, other characters): found to its end, read alone.
            p = start;
            while (*p != ',' && *p != '\0')
                ++p;
            if (p > start)
                out[n++] = realPrefix(Chars<char>{start, p - start});
        }
        if (*p == '\0')
            break;
        ++passed;
        ++p;
    }
    text = p;
    commas += passed;
    return n;
}

} // namespace

size_t ReadRealList(const char*& text, double* out, size_t room, int& commas) {
    return readRealList<false>(text, out, room, commas);
}
size_t ReadRealList(const char*& text, double* out, size_t room, int& commas, bool readsAhead) {
    if (kLittleEndian && readsAhead)
        return readRealList<true>(text, out, room, commas);
    return readRealList<false>(text, out, room, commas);
}

void ParseMatrix(std::string_view text, QTransform& matrix) {
    // The decimal-comma repair works on the UTF-16 text; a text that needs
    // it (exactly 12 commas) takes that path.
    const size_t commas = (text.empty() || text.front() == ',') ? 0 : size_t(std::count(text.begin(), text.end(), ','));
    if (commas == 12) {
        KpHelperString::ParseMatrix(QString::fromUtf8(text.data(), qsizetype(text.size())), matrix);
        return;
    }
    parseRepairedMatrix(chars(text), matrix);
}

QRectF ParseRectF(std::string_view text) { return parseRectF(chars(text)); }

void ParseIntList(std::string_view text, QList<int32_t>& list) { parseIntegerList(chars(text), list); }

void ParseInt64List(std::string_view text, QList<int64_t>& list) { parseIntegerList(chars(text), list); }
void ParseInt64List(std::string_view text, QList<uint64_t>& list) {
    parseIntegerList<uint64_t, int64_t>(chars(text), list);
}

void FormatColor(uint32_t argb, char (&out)[kColorSize]) {
    char* p = out;
    for (int shift : {24, 16, 8, 0}) {
        p = std::to_chars(p, out + kColorSize - 1, int((argb >> shift) & 0xFF)).ptr;
        *p++ = ',';
    }
    *p = '\0';
}

void FormatMatrix(const QTransform& m, std::string& out) {
    out.clear();
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) {
        appendFixed6(out, double(narrow(v)));
        out += ',';
    }
}

void StoredMatrix(const QTransform& matrix, QTransform& out) {
    // Each value is written as the float's six-decimal text, r / 10^6 with
    // r below 2^52. Read back, that text is the double nearest r / 10^6,
    // which is what one division gives (r and 10^6 are exact doubles), with
    // the sign the text carries; then it is kept as a float again.
    // The identity (most items), to the bit: its text reads back as itself.
    static constexpr double kIdentity[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    const double in[6] = {matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()};
    if (std::memcmp(in, kIdentity, sizeof in) == 0) {
        out = QTransform();
        out.setMatrix(1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);
        return;
    }
    double v[6];
    int i = 0;
    for (double value : in) {
        const double f = double(narrow(value));
        int64_t r = 0;
        if (!fixedInteger(f, 6, false, r))
            break;
        const double magnitude = double(r < 0 ? -r : r) / 1e6;
        v[i++] = double(narrow(std::signbit(f) ? -magnitude : magnitude));
    }
    if (i == 6) {
        out = QTransform();
        out.setMatrix(v[0], v[1], 0.0, v[2], v[3], 0.0, v[4], v[5], 1.0);
        return;
    }
    thread_local std::string text;
    FormatMatrix(matrix, text);
    // FormatMatrix writes six pieces, never the twelve commas of the
    // decimal-comma form, so the text is read as it stands.
    out = QTransform();
    parseRepairedMatrix(chars(std::string_view(text)), out);
}

void FormatRectF(const QRectF& r, std::string& out) {
    out.clear();
    for (double v : {r.x(), r.y(), r.width(), r.height()}) {
        appendFixed6(out, double(narrow(v)));
        out += ',';
    }
}

void FormatIntList(const QList<int32_t>& list, std::string& out) {
    out.clear();
    for (int32_t v : list) {
        appendInteger(out, v);
        out += ',';
    }
}

void FormatInt64List(const QList<int64_t>& list, std::string& out) {
    out.clear();
    for (int64_t v : list) {
        appendInteger(out, v);
        out += ',';
    }
}

} // namespace Utf8

} // namespace KpHelperString
