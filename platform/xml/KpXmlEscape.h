// Attribute text as the saved form prints it: the escapes, and the pieces
// ` name="value"` written straight into room made for them. Shared by the
// printing of ordinary elements and the kept attributes of write-only ones.
// Private to platform/xml.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace kp::xml {

// How many bytes longer than itself a byte is when printed in an attribute
// value: the characters pugixml escapes in attributes ("&", "<", the quote,
// control characters as two-digit references); every other byte is printed
// as it is.
inline constexpr auto kEscapeGrowth = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 1; c < 32; ++c)
        t[size_t(c)] = 4;  // &#NN;
    t['"'] = 5;            // &quot;
    t['&'] = 4;            // &amp;
    t['<'] = 3;            // &lt;
    return t;
}();

// Length and escape growth of a zero-terminated value, in one pass.
struct ValueScan {
    size_t length;
    size_t growth;
};
inline size_t escapeGrowth(const char* s, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    size_t a = 0, b = 0, i = 0;
    for (; i + 4 <= n; i += 4) {
        a += kEscapeGrowth[p[i]] + kEscapeGrowth[p[i + 1]];
        b += kEscapeGrowth[p[i + 2]] + kEscapeGrowth[p[i + 3]];
    }
    for (; i < n; ++i)
        a += kEscapeGrowth[p[i]];
    return a + b;
}
inline ValueScan scanValue(const char* s) {
    const size_t length = std::strlen(s);
    return {length, escapeGrowth(s, length)};
}

// Copies of a few bytes without a call: most pieces of the saved form are
// shorter than 16 bytes.
inline void copyBytes(char* d, const char* s, size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(d, s, n);
            return;
        }
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

// The value escaped at `p` (room for n + escapeGrowth bytes); answers the end.
inline char* writeEscaped(char* p, const char* s, size_t n) {
    // Byte by byte: values that need escapes (stored XML, mostly) have
    // them every few bytes.
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!kEscapeGrowth[c]) {
            *p++ = char(c);
            continue;
        }
        switch (c) {
        case '"': std::memcpy(p, "&quot;", 6); p += 6; break;
        case '&': std::memcpy(p, "&amp;", 5); p += 5; break;
        case '<': std::memcpy(p, "&lt;", 4); p += 4; break;
        default: {
            const char ref[5] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
            std::memcpy(p, ref, sizeof ref);
            p += sizeof ref;
        }
        }
    }
    return p;
}

// ` name="value"` at `p`, the value escaped (`growth` from escapeGrowth);
// room for nameLength + valueLength + growth + 4 bytes. Answers the end.
inline char* writeAttribute(char* p, const char* name, size_t nameLength, const char* value, size_t valueLength,
                     size_t growth) {
    *p++ = ' ';
    copyBytes(p, name, nameLength);
    p += nameLength;
    *p++ = '=';
    *p++ = '"';
    if (!growth) {
        copyBytes(p, value, valueLength);
        p += valueLength;
    } else {
        p = writeEscaped(p, value, valueLength);
    }
    *p++ = '"';
    return p;
}


} // namespace kp::xml
