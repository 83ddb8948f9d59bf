// Windows metafiles: bytes whose header does not agree with them (a largest
// record beyond the file, records that leave it, no end record) never reach
// the library and convert to nothing; the others convert to an SVG document
// or to nothing, within the metafile path's allocation limit.
#include "FuzzCheck.h"
#include "helpers/metafile/KpMetafile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool sound = kp::IsSoundWmf(bytes);
    if (sound) KP_FUZZ_CHECK(size >= 18 + 6);
    const std::optional<QByteArray> svg = kp::WmfToSvg(bytes);
    if (!sound) KP_FUZZ_CHECK(!svg);
    if (svg) KP_FUZZ_CHECK(svg->contains("<svg"));
    return 0;
}
