// The content of one folder's thumbnail cache file, a compound file
// (structured storage): streams of the root and storages of the root, each
// with its streams. The file is small (JPEG thumbnails of 75 pixels), so it
// is read whole, changed in memory and written whole.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace kp::frame {

// The largest cache file that is read; a larger one is treated as damaged
// and replaced.
constexpr qint64 kMaxCacheFileBytes = 256ll * 1024 * 1024;
// The largest stream that is kept from a cache file.
constexpr qint64 kMaxCacheStreamBytes = 16ll * 1024 * 1024 + 20;

struct ThumbnailCacheTree {
    std::map<QString, QByteArray> rootStreams;
    std::map<QString, std::map<QString, QByteArray>> storages;
    bool operator==(const ThumbnailCacheTree&) const = default;
};

// The tree of a compound file's bytes; nothing when they are no compound
// file. Streams longer than kMaxCacheStreamBytes and storages below the
// second level are left out (with a log line).
std::optional<ThumbnailCacheTree> ReadThumbnailCacheTree(const QByteArray& bytes);
// One stream of one storage of a compound file's bytes, read without the
// rest of the file: nothing when the bytes are no compound file, an empty
// optional inside when the storage or stream is missing (or too long).
std::optional<std::optional<QByteArray>> ReadThumbnailCacheStream(const QByteArray& bytes, const QString& storage,
                                                                  const QString& stream);
// The bytes of a compound file holding the tree; empty on failure.
QByteArray WriteThumbnailCacheTree(const ThumbnailCacheTree& tree);

} // namespace kp::frame
