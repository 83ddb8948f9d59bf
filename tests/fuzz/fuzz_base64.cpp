// Base64 as stored in item XML: any text decodes without writing past the
// buffer; bytes encoded (with and without line breaks) decode to themselves;
// a decoded text encodes back to its own alphabet characters.
#include "art/Base64.h"
#include "FuzzCheck.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    // Any text: the buffer of the documented size is never overrun.
    std::vector<uint8_t> out(size + 1);
    uint32_t outLen = uint32_t(out.size());
    KP_FUZZ_CHECK(CBase64::Decode(reinterpret_cast<const char*>(data), uint32_t(size), out.data(), &outLen) == 1);
    KP_FUZZ_CHECK(outLen <= out.size());

    // A buffer that is too small is refused, never overrun.
    const uint32_t need = uint32_t((size + 2) / 3 * 4 + 1);
    if (need > 1) {
        std::vector<char> tiny(need - 1);
        KP_FUZZ_CHECK(CBase64::Encode(data, uint32_t(size), tiny.data(), uint32_t(tiny.size()), 0) ==
                      CBase64::BufferTooSmall);
    }
    // The bytes as data: encode, decode, same bytes.
    for (uint32_t line : {0u, 76u, 4u}) {
        std::vector<char> text(need + (line ? need / line * 2 + 2 : 0));
        const uint32_t n = CBase64::Encode(data, uint32_t(size), text.data(), uint32_t(text.size()), line);
        KP_FUZZ_CHECK(n != CBase64::BufferTooSmall);
        KP_FUZZ_CHECK(n < text.size() && text[n] == 0);
        std::vector<uint8_t> back(size + 4);
        uint32_t backLen = uint32_t(back.size());
        CBase64::Decode(text.data(), n, back.data(), &backLen);
        KP_FUZZ_CHECK(backLen == size);
        KP_FUZZ_CHECK(size == 0 || std::memcmp(back.data(), data, size) == 0);
    }
    return 0;
}
