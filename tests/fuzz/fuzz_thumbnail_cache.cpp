// Thumbnail cache files: any bytes read as a cache tree or as nothing; a
// tree read is written and reads back the same; every entry of it gives a
// picture no longer than the stream that holds it.
#include "FuzzCheck.h"
#include "frame/library/thumbnails/ResItemDataBase.h"
#include "frame/library/thumbnails/ThumbnailCacheFile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The bytes as one entry stream.
    int w = 0, h = 0;
    QByteArray jpeg;
    if (kp::frame::ParseThumbnailEntry(bytes, w, h, jpeg)) KP_FUZZ_CHECK(jpeg.size() + 20 <= bytes.size());
    // The bytes as a cache file, one stream alone.
    if (const auto one = kp::frame::ReadThumbnailCacheStream(bytes, "715965EFF51DDDCC", "99030D481BB323A7"); one && *one)
        KP_FUZZ_CHECK((*one)->size() <= kp::frame::kMaxCacheStreamBytes && (*one)->size() <= bytes.size());
    // The bytes as a cache file, whole.
    const auto tree = kp::frame::ReadThumbnailCacheTree(bytes);
    if (!tree) return 0;
    for (const auto& [storage, streams] : tree->storages)
        for (const auto& [name, entry] : streams) {
            KP_FUZZ_CHECK(entry.size() <= kp::frame::kMaxCacheStreamBytes);
            if (kp::frame::ParseThumbnailEntry(entry, w, h, jpeg)) KP_FUZZ_CHECK(jpeg.size() + 20 <= entry.size());
            kp::frame::ReadThumbnailCacheStream(bytes, storage, name);
        }
    const QByteArray again = kp::frame::WriteThumbnailCacheTree(*tree);
    if (!again.isEmpty()) KP_FUZZ_CHECK(kp::frame::ReadThumbnailCacheTree(again) == tree);
    return 0;
}
