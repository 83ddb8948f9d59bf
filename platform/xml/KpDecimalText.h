// Decimal text of integers, written without a library call: eight digits at
// a time, two by two from a table. Shared by the XML layer's number
// attributes and the helpers' number texts, so both write the same digits.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kp::decimal {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Digits of n (below 10^8) as exactly eight characters, zeros in front.
// On little-endian machines the eight are made side by side in one word:
// the two halves of four digits, then their pairs, then the single digits,
// each step dividing in every lane at once (the lanes never carry).
inline void eightDigitsText(char* p, uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t halves = uint64_t(n / 10000) | (uint64_t(n % 10000) << 32);
        const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
        const uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
        const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
        const uint64_t digits = tens | ((pairs - tens * 10) << 8);
        const uint64_t text = digits + 0x3030303030303030ull;
        std::memcpy(p, &text, 8);
    } else {
        const uint32_t high = n / 10000, low = n % 10000;
        std::memcpy(p, kDigitPairs + 2 * (high / 100), 2);
        std::memcpy(p + 2, kDigitPairs + 2 * (high % 100), 2);
        std::memcpy(p + 4, kDigitPairs + 2 * (low / 100), 2);
        std::memcpy(p + 6, kDigitPairs + 2 * (low % 100), 2);
    }
}

// Decimal digits of n, without zeros in front, written to `out` (room for
// 24 bytes: the text is moved in one fixed-size piece). Answers the length.
inline size_t unsignedText(char* out, uint64_t n) {
    char digits[48];
    char* const end = digits + 24;
    char* p = end;
    while (n >= 100000000u) {
        p -= 8;
        eightDigitsText(p, uint32_t(n % 100000000u));
        n /= 100000000u;
    }
    uint32_t m = uint32_t(n);
    while (m >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (m % 100), 2);
        m /= 100;
    }
    if (m >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * m, 2);
    } else {
        *--p = char('0' + m);
    }
    std::memcpy(out, p, 20);  // at most 20 digits, and what follows them
    return size_t(end - p);
}

// Signed decimal text of v into `out` (room for 24 bytes).
template <typename T>
inline size_t integerText(char* out, T v) {
    if constexpr (std::is_signed_v<T>) {
        if (v < 0) {
            out[0] = '-';
            return 1 + unsignedText(out + 1, uint64_t(0) - uint64_t(int64_t(v)));
        }
    }
    return unsignedText(out, uint64_t(v));
}

} // namespace kp::decimal
