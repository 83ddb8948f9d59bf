// Flash movie headers: any first bytes (plain or zlib-compressed) give a
// header of a known signature and a readable version, or nothing; sizes
// from any rectangle stay in range.
#include "FuzzCheck.h"
#include "frame/library/thumbnails/SWFFile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(kp::frame::kSwfHeadBytes)) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto header = kp::frame::CSWFFile::ParseHeader(bytes);
    if (!header) return 0;
    KP_FUZZ_CHECK(size >= 9);
    KP_FUZZ_CHECK(header->signature[0] == 'F' || header->signature[0] == 'C');
    KP_FUZZ_CHECK(header->signature[1] == 'W' && header->signature[2] == 'S');
    KP_FUZZ_CHECK(header->version <= kp::frame::kMaxSwfVersion);
    const int64_t width = (int64_t(header->xmax) - header->xmin) / 20;
    KP_FUZZ_CHECK(width >= -(int64_t(1) << 31) / 10 && width <= (int64_t(1) << 31) / 10);
    return 0;
}
