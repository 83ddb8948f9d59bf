// The first picture of a page background movie: any bytes (plain or
// zlib-compressed) give a frame rate of the header's 8.8 range and a
// picture no larger than its decoder allows, or nothing.
#include "FuzzCheck.h"
#include "canvas/paint/KpMoviePicture.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(1) << 20) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const kp::paint::KpMoviePicture movie = kp::paint::ParseMoviePicture(bytes);
    KP_FUZZ_CHECK(movie.framesPerSecond >= 0 && movie.framesPerSecond < 256);
    if (!movie.picture.isNull()) KP_FUZZ_CHECK(size >= 8 && movie.picture.width() > 0 && movie.picture.height() > 0);
    return 0;
}
