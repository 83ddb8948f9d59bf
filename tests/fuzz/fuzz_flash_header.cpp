// The Flash item's movie headers: any first bytes (plain, zlib or LZMA)
// give a header of a known signature with a stage inside the accepted
// range, or nothing.
#include "FuzzCheck.h"
#include "resources/media/KpSwfHeader.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto header = kp::stowery::ParseSwfHeader(bytes);
    if (!header) return 0;
    KP_FUZZ_CHECK(size >= 9);
    KP_FUZZ_CHECK(bytes[1] == 'W' && bytes[2] == 'S');
    const QSize stage = header->stageSize();
    KP_FUZZ_CHECK(stage.width() >= 1 && stage.width() <= kp::stowery::kMaxSwfStagePixels);
    KP_FUZZ_CHECK(stage.height() >= 1 && stage.height() <= kp::stowery::kMaxSwfStagePixels);
    KP_FUZZ_CHECK(header->frameRate >= 0.0 && header->frameRate < 256.0);
    return 0;
}
