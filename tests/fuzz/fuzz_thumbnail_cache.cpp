// Thumbnail cache files: any bytes read as a cache tree or as nothing; a
// tree read is written and reads back the same; every entry of it gives a
// picture no longer than the stream that holds it. A lookup of one stream
// and the whole reading agree on which bytes are a cache file, and on the
// bytes of every stream the tree holds; no name read holds a zero character,
// and a name that cannot be written as it was read is left out, never written
// as another.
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
    KP_FUZZ_CHECK(tree.has_value() == kp::frame::ReadThumbnailCacheStream(bytes, "A", "B").has_value());
    if (!tree) return 0;
    for (const auto& [storage, streams] : tree->storages)
        for (const auto& [name, entry] : streams) {
            KP_FUZZ_CHECK(entry.size() <= kp::frame::kMaxCacheStreamBytes);
            if (kp::frame::ParseThumbnailEntry(entry, w, h, jpeg)) KP_FUZZ_CHECK(jpeg.size() + 20 <= entry.size());
            const auto one = kp::frame::ReadThumbnailCacheStream(bytes, storage, name);
            KP_FUZZ_CHECK(one && *one && **one == entry);
        }
    // Written again, the tree reads back the same where its names are ones
    // a compound file holds as they are (short, no control characters),
    // less the names without a UTF-8 form (a surrogate without its partner).
    const auto plain = [](const QString& name) {
        if (name.size() > 31) return false;
        for (QChar c : name)
            if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                c == QLatin1Char(':') || c == QLatin1Char('!'))
                return false;
        return true;
    };
    // A name read ends at its first zero character, as it is written.
    for (const auto& [name, bytes] : tree->rootStreams) KP_FUZZ_CHECK(!name.contains(QChar(u'\0')));
    for (const auto& [storage, streams] : tree->storages) {
        KP_FUZZ_CHECK(!storage.contains(QChar(u'\0')));
        for (const auto& [name, entry] : streams) KP_FUZZ_CHECK(!name.contains(QChar(u'\0')));
    }
    bool plainNames = true;
    for (const auto& [name, bytes] : tree->rootStreams) plainNames = plainNames && plain(name);
    for (const auto& [storage, streams] : tree->storages) {
        plainNames = plainNames && plain(storage);
        for (const auto& [name, entry] : streams) plainNames = plainNames && plain(name);
    }
    const auto writable = [](const QString& name) { return QStringView(name).isValidUtf16(); };
    kp::frame::ThumbnailCacheTree kept;
    for (const auto& [name, bytes] : tree->rootStreams)
        if (writable(name)) kept.rootStreams[name] = bytes;
    for (const auto& [storage, streams] : tree->storages) {
        if (!writable(storage)) continue;
        auto& keptStreams = kept.storages[storage];
        for (const auto& [name, entry] : streams)
            if (writable(name)) keptStreams[name] = entry;
    }
    const QByteArray again = kp::frame::WriteThumbnailCacheTree(*tree);
    if (!again.isEmpty() && plainNames) KP_FUZZ_CHECK(kp::frame::ReadThumbnailCacheTree(again) == kept);
    return 0;
}
