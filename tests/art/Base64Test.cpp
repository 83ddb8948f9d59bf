#include "art/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string encode(const std::string& src, uint32_t lineLength, uint32_t outSize = 256, uint32_t* result = nullptr) {
    std::vector<char> out(outSize + 1, '@');
    const uint32_t n = CBase64::Encode(reinterpret_cast<const uint8_t*>(src.data()), uint32_t(src.size()), out.data(),
                                       outSize, lineLength);
    if (result) *result = n;
    if (n == CBase64::BufferTooSmall) return "<too small>";
    EXPECT_EQ(out[n], '\0');
    return std::string(out.data(), n);
}

std::string decode(const std::string& text, uint32_t capacity = 0) {
    std::vector<uint8_t> out(std::max<size_t>(capacity, text.size()) + 8, 0xAA);
    uint32_t len = capacity;
    EXPECT_EQ(CBase64::Decode(text.data(), uint32_t(text.size()), out.data(), &len), 1);
    return std::string(reinterpret_cast<const char*>(out.data()), len);
}

TEST(Base64, EncodesGroupsWithPadding) {
    struct Case { std::string src; uint32_t line; std::string text; };
    const Case cases[] = {
        {"Man", 0, "TWFu"},
        {"Ma", 0, "TWE="},
        {"M", 0, "TQ=="},
        {"", 0, ""},
        {"ManMa", 0, "TWFuTWE="},
        {"ManMa", 4, "TWFu\r\nTWE=\r\n"},          // a break after every group, the last one too
        {"ManManMan", 8, "TWFuTWFu\r\nTWFu"},       // the count restarts after each break
        {"ManManM", 6, "TWFuTWFu\r\nTQ=="},         // the break comes once the count reaches or passes the length
        {std::string("\x00\xff\x10", 3), 0, "AP8Q"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.src, c.line), c.text) << c.src << " / " << c.line;
}

TEST(Base64, EncodeRefusesBuffersThatCannotTakeTheNextGroup) {
    // "Man" needs 4 characters and the closing zero.
    uint32_t r = 0;
    EXPECT_EQ(encode("Man", 0, 5, &r), "TWFu");
    EXPECT_EQ(encode("Man", 0, 4, &r), "<too small>");
    EXPECT_EQ(r, 0xFFFFFFFFu);
    // With a line break following the group, two more are needed.
    EXPECT_EQ(encode("Man", 4, 6, &r), "<too small>");
    EXPECT_EQ(encode("Man", 4, 7, &r), "TWFu\r\n");
    EXPECT_EQ(encode("", 0, 0, &r), "<too small>");
    char out[1];
    EXPECT_EQ(CBase64::Encode(nullptr, 3, out, 1, 0), CBase64::BufferTooSmall);
}

TEST(Base64, DecodesAndSkipsCharactersOutsideTheAlphabet) {
    struct Case { std::string text; std::string bytes; };
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFu\r\nTWE=\r\n", "ManMa"},
        {"T W\tF*u!", "Man"},       // foreign characters are skipped
        {"TWFu=TWFu", "Man"},       // padding first in a group ends the decoding
        {"TWFuT=Fu", "ManL"},       // padding second keeps one byte
        {"TWFuTWF=", "ManMa"},      // fourth keeps two
        {"TWFuTW", "Man"},          // an incomplete trailing group without padding is dropped
        {"", ""},
        {"!!!!", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.text), c.bytes) << c.text;
}

TEST(Base64, DecodeStopsBeforeAGroupThatWouldNotFit) {
    // Every group needs three bytes and the closing zero.
    EXPECT_EQ(decode("TWFuTWFu", 6), "Man");
    EXPECT_EQ(decode("TWFuTWFu", 7), "ManMan");
    EXPECT_EQ(decode("TWFu", 3), "");
    // The closing zero follows the bytes.
    std::vector<uint8_t> out(16, 0xAA);
    uint32_t len = 16;
    CBase64::Decode("TWFu", 4, out.data(), &len);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(out[3], 0);
    len = 5;
    EXPECT_EQ(CBase64::Decode(nullptr, 4, out.data(), &len), 1);
    EXPECT_EQ(len, 0u);
}

TEST(Base64, RoundTripsAllByteValuesWithAndWithoutLineBreaks) {
    std::string src;
    for (int i = 0; i < 256; ++i) src.push_back(char(i));
    for (uint32_t line : {0u, 4u, 76u, 77u}) {
        const std::string text = encode(src, line, 1024);
        EXPECT_EQ(decode(text), src) << line;
    }
}

} // namespace
