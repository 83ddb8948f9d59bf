// Packed bitmaps (the bytes of pictures the canvas paints and stores): any
// bytes give a picture or a null one, never a read beyond them; the colour
// table size is the one the header gives (or that of at most 256 entries,
// saturated, never wrapped); a picture read writes to a
// packed bitmap that reads back as a picture of the same size, and from then
// on to the same pixels; painting any rectangle of it stays on the target.
#include "canvas/SlatewellBitmap.h"
#include "FuzzCheck.h"

#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    const QByteArray dib(reinterpret_cast<const char*>(data), int(size));
    // The colour table: the used-colour count times 4 (saturated) when the
    // info header gives one, else at most 256 entries.
    kpfuzz::Input header(data, size);
    const uint32_t headerSize = header.u32();
    header.bytes(28);
    const uint32_t used = header.u32();
    const UINT table = DIBPaletteSize(data, size);
    if (headerSize >= 40 && size >= 40 && used != 0)
        KP_FUZZ_CHECK(table == (used > UINT(-1) / 4 ? UINT(-1) : used * 4));
    else
        KP_FUZZ_CHECK(table <= 1024);

    const QImage picture = DIBToImage(dib);
    QImage target(64, 48, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        kpfuzz::Input in(data, std::min<size_t>(size, 16));
        RECT dst{int8_t(in.u8()), int8_t(in.u8()), in.u8() % 96, in.u8() % 96};
        RECT src{int8_t(in.u8()), int8_t(in.u8()), in.u8() % 96, in.u8() % 96};
        PaintDIB(&painter, dst, dib, src);
    }
    if (picture.isNull() || qint64(picture.width()) * picture.height() > 1 << 20)
        return 0;
    KP_FUZZ_CHECK(picture.width() > 0 && picture.height() > 0);
    const QByteArray once = BitmapToDIB(picture);
    KP_FUZZ_CHECK(!once.isEmpty());
    const QImage back = DIBToImage(once);
    KP_FUZZ_CHECK(!back.isNull() && back.size() == picture.size());
    const QByteArray twice = BitmapToDIB(back);
    const QImage again = DIBToImage(twice);
    KP_FUZZ_CHECK(again.convertToFormat(QImage::Format_ARGB32) == back.convertToFormat(QImage::Format_ARGB32));
    return 0;
}
