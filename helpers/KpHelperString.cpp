#include "helpers/KpHelperString.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace KpHelperString {

namespace {

inline bool isSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Leading decimal integer of the text, clamped to [lo, hi].
int64_t integerPrefix(QStringView t, int64_t lo, int64_t hi) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && isSpace(t[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < n && isDigit(t[i].unicode()); ++i) {
        const unsigned d = unsigned(t[i].unicode() - u'0');
        if (magnitude > (UINT64_MAX - d) / 10)
            overflow = true;
        else if (!overflow)
            magnitude = magnitude * 10 + d;
    }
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

locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Leading decimal real of the text: [sign] digits [. digits] [e [sign] digits].
double realPrefix(QStringView t) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && isSpace(t[i].unicode()))
        ++i;
    std::string buf;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            buf += '-';
        ++i;
    }
    bool digits = false;
    for (; i < n && isDigit(t[i].unicode()); ++i, digits = true)
        buf += char(t[i].unicode());
    if (i < n && t[i] == u'.') {
        buf += '.';
        for (++i; i < n && isDigit(t[i].unicode()); ++i, digits = true)
            buf += char(t[i].unicode());
    }
    if (!digits)
        return 0.0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exp = "e";
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            exp += char(t[j++].unicode());
        if (j < n && isDigit(t[j].unicode())) {
            for (; j < n && isDigit(t[j].unicode()); ++j)
                exp += char(t[j].unicode());
            buf += exp;
        }
    }
    double value = 0.0;
    const char* first = buf.data();
    const char* last = buf.data() + buf.size();
    auto r = std::from_chars(first, last, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: the C conversion (in the C locale) knows which.
        value = strtod_l(first, nullptr, cLocale());
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    if (std::isinf(value))
        value = std::signbit(value) ? -DBL_MAX : DBL_MAX;
    return value;
}

float narrow(double v) {
    if (v > double(FLT_MAX))
        return FLT_MAX;
    if (v < -double(FLT_MAX))
        return -FLT_MAX;
    return float(v);
}

// Calls f for every non-empty piece of the text between `delimiter`s.
template <typename F>
void forEachPiece(QStringView text, QChar delimiter, F&& f) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || text[i] == delimiter) {
            if (i > start)
                f(text.mid(start, i - start));
            start = i + 1;
        }
    }
}

void appendFixed6(QString& out, double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out += QLatin1String(buf, qsizetype(r.ptr - buf));
}

template <typename T>
void appendInteger(QString& out, T v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out += QLatin1String(buf, qsizetype(r.ptr - buf));
}

} // namespace

// --- numbers -----------------------------------------------------------------

int32_t StringToInt(QStringView text) { return int32_t(integerPrefix(text, INT32_MIN, INT32_MAX)); }
int32_t StringToIntSafe(QStringView text) { return text.isNull() ? 0 : StringToInt(text); }
int32_t StringToLong(QStringView text) { return int32_t(integerPrefix(text, INT32_MIN, INT32_MAX)); }
int64_t StringToInt64(QStringView text) { return integerPrefix(text, INT64_MIN, INT64_MAX); }
double StringToDouble(QStringView text) { return realPrefix(text); }
float StringToFloat(QStringView text) { return narrow(realPrefix(text)); }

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

QString FormatMatrix(const QTransform& m) {
    QString out;
    out.reserve(6 * 12);
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) {
        appendFixed6(out, double(narrow(v)));
        out += QLatin1Char(',');
    }
    return out;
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
    QString repaired = text;
    RepairDecimalCommas(repaired, 12);
    double v[6] = {matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()};
    int count = 0;
    forEachPiece(repaired, u',', [&](QStringView piece) {
        if (count < 6)
            v[count] = double(StringToFloat(piece));
        ++count;
    });
    if (count == 0)
        return;
    matrix.setMatrix(v[0], v[1], 0.0, v[2], v[3], 0.0, v[4], v[5], 1.0);
}

QString FormatColor(uint32_t argb) {
    QString out;
    for (int shift : {24, 16, 8, 0}) {
        appendInteger(out, int((argb >> shift) & 0xFF));
        out += QLatin1Char(',');
    }
    return out;
}

uint32_t ParseColor(const QString& text) {
    uint32_t v[4] = {0, 0, 0, 0};
    int count = 0;
    forEachPiece(text, u',', [&](QStringView piece) {
        if (count < 4)
            v[count] = uint32_t(StringToInt(piece)) & 0xFF;
        ++count;
    });
    if (count == 4)
        return (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
    if (count == 3)
        return 0xFF000000u | (v[0] << 16) | (v[1] << 8) | v[2];
    return 0xFF000000u;
}

QString FormatRectF(const QRectF& r) {
    QString out;
    for (double v : {r.x(), r.y(), r.width(), r.height()}) {
        appendFixed6(out, double(narrow(v)));
        out += QLatin1Char(',');
    }
    return out;
}

QRectF ParseRectF(const QString& text) {
    double v[4] = {0, 0, 0, 0};
    int count = 0;
    forEachPiece(text, u',', [&](QStringView piece) {
        if (count < 4)
            v[count] = double(StringToFloat(piece));
        ++count;
    });
    return QRectF(v[0], v[1], v[2], v[3]);
}

// --- lists ---------------------------------------------------------------------

QString FormatIntList(const QList<int32_t>& list) {
    QString out;
    for (int32_t v : list) {
        appendInteger(out, v);
        out += QLatin1Char(',');
    }
    return out;
}

void ParseIntList(const QString& text, QList<int32_t>& list) {
    list.clear();
    forEachPiece(text, u',', [&](QStringView piece) { list.append(StringToInt(piece)); });
}

void ParseInt64List(const QString& text, QList<int64_t>& list) {
    list.clear();
    forEachPiece(text, u',', [&](QStringView piece) { list.append(StringToInt64(piece)); });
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

QString JoinWithBar(const QStringList& list) {
    QString out;
    for (const QString& s : list)
        out += s + QLatin1Char('|');
    return out;
}

QString TransparentSlideType() { return QStringLiteral("Transparent"); }

} // namespace KpHelperString
