// Reading of the number and colour texts the item attributes hold: the
// leading decimal number of a text (locale-independent: a full stop is the
// decimal point whatever the process locale says) and the colour lists
// "alpha,red,green,blue," with their three-number form.
#pragma once

#include "platform/com/KpTypes.h"

#include <QString>
#include <QStringList>

#include <charconv>
#include <cstdint>
#include <limits>

namespace kp {

namespace detail {
inline QByteArray numberPrefix(const QString& text) {
    QByteArray bytes = text.trimmed().toLatin1();
    return bytes;
}
} // namespace detail

// The leading decimal number of the text, as a C-locale strtod reads it
// (white space skipped, optional sign); 0 when the text starts with none.
// "nan" and "inf" are read as such; callers that need a finite value check.
inline double leadingDouble(const QString& text) {
    const QByteArray bytes = detail::numberPrefix(text);
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    double value = 0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
    else if (result.ec != std::errc()) return 0;
    return negative ? -value : value;
}

// The leading decimal integer of the text, as atoi reads it, saturated to
// the 32-bit range; 0 when the text starts with none.
inline int32_t leadingInt32(const QString& text) {
    const QByteArray bytes = detail::numberPrefix(text);
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    int64_t value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<int64_t>::max();
    else if (result.ec != std::errc()) return 0;
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// "%d,%d,%d,%d," of alpha, red, green and blue.
inline QString formatArgbText(ULONG argb) {
    return QStringLiteral("%1,%2,%3,%4,")
        .arg((argb >> 24) & 0xFF)
        .arg((argb >> 16) & 0xFF)
        .arg((argb >> 8) & 0xFF)
        .arg(argb & 0xFF);
}

// A colour list: pieces between commas, empty ones skipped, each read as an
// integer of which the low byte counts. Four pieces are alpha, red, green,
// blue; three are red, green, blue with alpha 255; any other count gives
// opaque black.
inline ULONG parseArgbText(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto byte = [&](int i) { return ULONG(uint8_t(leadingInt32(pieces[i]))); };
    if (pieces.size() == 4) return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    if (pieces.size() == 3) return 0xFF000000u | (byte(0) << 16) | (byte(1) << 8) | byte(2);
    return 0xFF000000u;
}

} // namespace kp
