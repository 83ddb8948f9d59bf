// Base64 codec with the standard alphabet and "=" padding; archived figures
// and formula trees travel as Base64 text inside item XML.
#pragma once

#include "platform/com/KpTypes.h"

#include <cstdint>

class KP_EXPORT CBase64 {
public:
    static constexpr uint32_t BufferTooSmall = 0xFFFFFFFFu;

    CBase64() = default;
    CBase64(const CBase64&) = default;
    CBase64& operator=(const CBase64&) = default;

    // Writes the text and a closing zero; with lineLength other than 0, CR LF
    // follows each group that brings the line to lineLength or beyond. Answers
    // the characters written (closing zero not counted), or BufferTooSmall.
    static uint32_t Encode(const uint8_t* src, uint32_t srcLength, char* out, uint32_t outSize,
                           uint32_t lineLength);
    // Skips characters outside the alphabet; stops at padding and before a
    // group that would not fit with a closing zero. *outLength holds the
    // buffer size on entry (0: as many bytes as the source has characters)
    // and the bytes decoded on return. Always answers 1.
    static int32_t Decode(const char* src, uint32_t srcLength, uint8_t* out, uint32_t* outLength);
};
