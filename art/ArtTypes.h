// Small integer geometry records shared by the art library and its users.
#pragma once

#include <cstdint>

struct KpArtPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct KpArtRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A logical font record with the fields and defaults of a Windows LOGFONT.
struct KpLogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};
};

namespace kp::art {
// Truncation toward zero that stays defined for values outside the integer
// range (clamped) and for NaN (0).
int32_t truncToInt(double v);
} // namespace kp::art
