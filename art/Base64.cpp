/*
 * Turns bytes into Base64 text and back with two calls that keep no state and share one alphabet.
 * Encoding checks the room for each group before writing it and reports a short buffer instead of
 * running past it. Decoding gathers four alphabet characters at a time and ends early, without an
 * error, when the output is full, so *outLength is the caller's measure of what arrived.
 */
#include "art/Base64.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet: letters give 0 to 51, digits 52 to 61. '=' also gives -1, so Decode has to
// test for padding before it calls this.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

uint32_t CBase64::Encode(const uint8_t* src, uint32_t srcLength, char* out, uint32_t outSize, uint32_t lineLength) {
    if (!out || (!src && srcLength > 0)) return BufferTooSmall;
    uint64_t written = 0;
    uint64_t lineCount = 0;
    for (uint32_t i = 0; i < srcLength; i += 3) {
        // Groups are not split across lines: a lineLength of 10 breaks after 12 characters, when 8
        // + 4 >= 10.
        const bool breakAfter = lineLength != 0 && lineCount + 4 >= lineLength;
        if (written + 4 + (breakAfter ? 2 : 0) + 1 > outSize) return BufferTooSmall;
        const uint32_t left = srcLength - i;
        const uint32_t b0 = src[i];
        const uint32_t b1 = left > 1 ? src[i + 1] : 0;
        const uint32_t b2 = left > 2 ? src[i + 2] : 0;
        // The bytes of "Man" give 0x4D616E, whose six-bit pieces 19, 22, 5 and 46 are "TWFu".
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out[written++] = kAlphabet[(v >> 18) & 63];
        out[written++] = kAlphabet[(v >> 12) & 63];
        out[written++] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out[written++] = left > 2 ? kAlphabet[v & 63] : '=';
        lineCount += 4;
        if (breakAfter) {
            out[written++] = '\r';
            out[written++] = '\n';
            lineCount = 0;
        }
    }
    if (written + 1 > outSize) return BufferTooSmall;
    out[written] = '\0';
    return uint32_t(written);
}

int32_t CBase64::Decode(const char* src, uint32_t srcLength, uint8_t* out, uint32_t* outLength) {
    if (!outLength) return 1;
    const uint64_t capacity = *outLength == 0 ? srcLength : *outLength;
    uint64_t written = 0;
    if (!src || !out) {
        *outLength = 0;
        return 1;
    }
    int values[4] = {0, 0, 0, 0};
    int have = 0;
    bool done = false;
    auto emit = [&](int bytes) -> bool {
        // Asks for three bytes and the closing zero even when only one or two bytes follow.
        if (written + 3 + 1 > capacity) return false;
        const uint32_t v = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) | (uint32_t(values[2]) << 6) |
                           uint32_t(values[3]);
        const uint8_t b[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        for (int k = 0; k < bytes; ++k) out[written++] = b[k];
        return true;
    };
    for (uint32_t i = 0; i < srcLength && !done; ++i) {
        const char c = src[i];
        if (c == '=') {
            // Zeroes the slots left over from the previous group: "TWE=" has three values, and
            // emit(2) gives "Ma".
            for (int k = have; k < 4; ++k) values[k] = 0;
            if (have == 1 || have == 2) emit(1);
            else if (have == 3) emit(2);
            done = true;
            break;
        }
        const int v = valueOf(c);
        if (v < 0) continue;
        values[have++] = v;
        if (have == 4) {
            if (!emit(3)) break;
            have = 0;
        }
    }
    if (written < capacity) out[written] = 0;
    *outLength = uint32_t(written);
    return 1;
}
