/*
 * Keeps thumbnails in one cache file per folder and lets several processes share those files.
 * LoadThumbnail and SaveThumbnail derive the keys and the file name from the lower-case path, call
 * OpenDatabase to lock and map the file, work on the OpenFile in m_root and finish with Close. A
 * load picks one stream out of the mapped bytes, while a save builds the whole tree, changes it
 * and marks it dirty. Close writes a dirty tree to a temporary file and renames it over the old
 * one before the lock is released. Files found damaged are remembered for the whole process, under
 * a mutex.
 */
#include "frame/library/thumbnails/ResItemDataBase.h"

#include "frame/library/thumbnails/ThumbnailCacheFile.h"
#include "frame/library/thumbnails/ThumbnailLog.h"
#include "platform/win/KpKnownFolders.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <cerrno>
#include <map>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kp::frame {

Q_LOGGING_CATEGORY(thumbnailLog, "kp.frame.thumbnails")

namespace {

// Bytes before the picture length: four 32-bit numbers. The length is at offset 16 and the picture
// starts at offset 20.
constexpr int kEntryHeader = 16;
constexpr quint32 kEntryVersion = 1;

int lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Callers must pass the folder in lower case and without a trailing separator, because any other
// spelling gives another digest and so another file. An empty result means that the key, the data
// folder or the "temp" folder could not be had.
QString folderKeyFile(const QString& lowerFolder) {
    QString key;
    QString root;
    if (!GetStringMD5(lowerFolder.toUtf8(), key) || !GetAppDataFolder(root)) return {};
    const QString dir = root + QStringLiteral("/temp");
    if (!QDir().mkpath(dir)) {
        qCWarning(thumbnailLog) << "cache folder" << dir << "cannot be created";
        return {};
    }
    return dir + QLatin1Char('/') + key + QStringLiteral(".dat");
}

// The file's bytes, mapped (the file is held exclusively while they are used).
struct MappedBytes {
    void* data = MAP_FAILED;
    size_t size = 0;
    // MAP_FAILED, not null, marks the absence of a mapping, as mmap reports failure with it.
    ~MappedBytes() {
        if (data != MAP_FAILED) ::munmap(data, size);
    }
};

// What identifies one version of a file: a rewrite (a new file renamed into
// place) or a change gives another stamp.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

// The time is joined into nanoseconds, so that two writes within the same second can still differ:
// 2 s and 5 ns become 2000000005.
FileStamp stampOf(const struct stat& info) {
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// The cache files this process found damaged, as they were then: one that is
// still the same (its replacement could not be written) is not read again.
struct DamagedFiles {
    std::mutex lock;
    std::map<QString, FileStamp> files;
};
// One list for all CResItemDataBase objects of the process, built on first use. Hold its lock
// while touching the map.
DamagedFiles& damagedFiles() {
    static DamagedFiles known;
    return known;
}

// fromRawData does not copy, so bytes is valid only as long as the mapping in map exists.
bool mapAll(int fd, qint64 size, MappedBytes& map, QByteArray& bytes) {
    map.data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map.data == MAP_FAILED) return false;
    map.size = size_t(size);
    bytes = QByteArray::fromRawData(static_cast<const char*>(map.data), qsizetype(size));
    return true;
}

// write may take fewer bytes than asked for, so the loop goes on from done. An interrupted call is
// repeated; a result of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Little-endian on every host, so the stored bytes do not depend on the machine.
void putU32(QByteArray& out, quint32 value) {
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

} // namespace

bool GetStringMD5(const QByteArray& text, QString& hex) {
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Md5);
    // The case matters: the digits become file, storage and stream names, and entries already
    // stored would no longer be found under lower-case ones.
    hex = QString::fromLatin1(digest.toHex().toUpper());
    return hex.size() == 32;
}

bool GetAppDataFolder(QString& path) {
    path = win::knownFolder(win::KnownFolder::UserAppData);
    return !path.isEmpty();
}

bool GetProgramFolder(QString& path) {
    path = win::programFolder();
    return !path.isEmpty();
}

QByteArray ImageToJpegBuffer(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(image)) {
        qCWarning(thumbnailLog) << "thumbnail cannot be encoded:" << writer.errorString();
        return {};
    }
    return bytes;
}

QImage ImageFromBuffer(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

QByteArray MakeThumbnailEntry(int width, int height, const QByteArray& jpeg) {
    QByteArray entry;
    entry.reserve(kEntryHeader + 4 + jpeg.size());
    putU32(entry, kEntryVersion);
    putU32(entry, quint32(width));
    putU32(entry, quint32(height));
    putU32(entry, 0);
    putU32(entry, quint32(jpeg.size()));
    entry.append(jpeg);
    return entry;
}

bool ParseThumbnailEntry(const QByteArray& entry, int& width, int& height, QByteArray& jpeg) {
    if (entry.size() < kEntryHeader + 4) {
        qCInfo(thumbnailLog) << "cache entry of" << entry.size() << "bytes is short";
        return false;
    }
    const char* p = entry.constData();
    const quint32 length = qFromLittleEndian<quint32>(p + kEntryHeader);
    const qint64 held = entry.size() - kEntryHeader - 4;
    // Compared as 64-bit numbers, so a huge length cannot turn negative and pass. An entry of 120
    // bytes holds 100 picture bytes: a length of 100 is accepted, 101 is refused, and with 90 the
    // last 10 bytes are ignored.
    if (length > kMaxThumbnailJpegBytes || qint64(length) > held) {
        qCInfo(thumbnailLog) << "cache entry claims" << length << "picture bytes of" << held;
        return false;
    }
    width = qFromLittleEndian<qint32>(p + 4);
    height = qFromLittleEndian<qint32>(p + 8);
    jpeg = entry.mid(kEntryHeader + 4, qsizetype(length));
    return true;
}

// The open cache file: its bytes as read, and its tree once a change needs it
// (a lookup reads only the one stream it wants).
struct CResItemDataBase::OpenFile {
    QString path;
    QString folder;
    int fd = -1;
    // Declared before bytes and tree so that it is destroyed after them; bytes points into this
    // mapping.
    MappedBytes map;
    QByteArray bytes; // over the map
    std::optional<ThumbnailCacheTree> tree;
    bool dirty = false;

    FileStamp stamp;
    // Found damaged before in this process, unchanged since: not read again.
    bool knownDamaged = false;

    // A new, empty cache that replaces the file when it is closed. A damaged
    // file is noted (and logged) once.
    void replace() {
        // Without bytes there was no content to judge, as with a new or oversized file, so nothing
        // is noted. The stamp is noted even though Close may soon replace the file: if that
        // succeeds, the new file has another stamp and OpenDatabase drops the note.
        if (!bytes.isEmpty() && !knownDamaged) {
            qCInfo(thumbnailLog) << "cache file" << path << "is no compound file; replaced";
            DamagedFiles& known = damagedFiles();
            const std::lock_guard<std::mutex> hold(known.lock);
            known.files[path] = stamp;
        }
        ThumbnailCacheTree fresh;
        QByteArray version;
        putU32(version, kEntryVersion);
        fresh.rootStreams[QStringLiteral("Vertion")] = version;
        fresh.rootStreams[QStringLiteral("PathName")] = folder.toUtf8();
        tree = std::move(fresh);
        dirty = true;
    }
    // Parses the file at the first change and keeps the other entries. If the bytes do not parse,
    // or are already known to be damaged, the change starts from an empty cache. The tree is
    // present afterwards in either case.
    ThumbnailCacheTree& changeableTree() {
        if (!tree && !knownDamaged) tree = ReadThumbnailCacheTree(bytes);
        if (!tree) replace();
        return *tree;
    }
};

CResItemDataBase::CResItemDataBase() = default;

CResItemDataBase::~CResItemDataBase() { Close(); }

bool CResItemDataBase::GetItemKeys(const QString& path, QString& storageName, QString& streamName) {
    QString hex;
    if (!GetStringMD5(path.toLower().toUtf8(), hex)) return false;
    storageName = hex.left(16);
    streamName = hex.right(16);
    return true;
}

// "/A/B/c.png" is lowered and cut at its last separator, so the key is made of "/a/b".
// DeleteFolderCache must arrive at the same text for that folder.
bool CResItemDataBase::GetDatabasePath(const QString& path, QString& filePath) {
    const QString lower = path.toLower();
    const int cut = lastSeparator(lower);
    if (cut < 0) return false;
    filePath = folderKeyFile(lower.left(cut));
    return !filePath.isEmpty();
}

bool CResItemDataBase::OpenDatabase(const QString& filePath, const QString& folderPath) {
    // Writes a pending change and releases the previous file before another one is locked.
    Close();
    const QByteArray native = QFile::encodeName(filePath);
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    struct stat folderInfo {};
    // lstat does not follow links, so a cache folder that is itself a symbolic link is refused.
    if (::lstat(folder.constData(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
        qCWarning(thumbnailLog) << "cache folder" << QFileInfo(filePath).absolutePath() << "is no plain folder";
        return false;
    }
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(thumbnailLog) << "cache file" << filePath << "cannot be opened:" << std::strerror(errno);
        return false;
    }
    // Does not wait: a busy file is a miss for the caller. The lock belongs to this open call, so
    // a second object in the same process is turned away as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        qCInfo(thumbnailLog) << "cache file" << filePath << "is held by another user";
        ::close(fd);
        return false;
    }
    // A writer that held the file may have replaced it before it let go.
    struct stat held {}, named {};
    // The lock is on the opened file, not on its name. If this process opened inode 10 and the
    // holder then renamed inode 11 into place, the lock on 10 would succeed although the name now
    // leads to 11; a save from here would overwrite the newer cache with old content.
    if (::fstat(fd, &held) != 0 || ::lstat(native.constData(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev || !S_ISREG(held.st_mode)) {
        qCInfo(thumbnailLog) << "cache file" << filePath << "was replaced meanwhile";
        ::close(fd);
        return false;
    }
    auto open = std::make_unique<OpenFile>();
    open->path = filePath;
    open->folder = folderPath;
    open->fd = fd;
    open->stamp = stampOf(held);
    {
        DamagedFiles& known = damagedFiles();
        const std::lock_guard<std::mutex> hold(known.lock);
        const auto noted = known.files.find(filePath);
        if (noted != known.files.end()) {
            // The same stamp means the damaged file is still there; another stamp means it was
            // replaced or changed, so the note is dropped and the file is read again.
            if (noted->second == open->stamp) open->knownDamaged = true;
            else known.files.erase(noted);
        }
    }
    if (open->knownDamaged) {
        // Its bytes are not read again: a lookup misses, a save replaces it.
    } else if (held.st_size > kMaxCacheFileBytes) {
        qCWarning(thumbnailLog) << "cache file" << filePath << "of" << qint64(held.st_size) << "bytes is replaced";
        open->replace();
    } else if (held.st_size == 0 || !mapAll(fd, held.st_size, open->map, open->bytes)) {
        // A file just created by O_CREAT has size 0, which mmap refuses, so it starts as an empty
        // cache. Empty bytes also keep replace from noting the file as damaged.
        open->bytes.clear();
        open->replace();
    }
    m_root = std::move(open);
    return true;
}

// The output arguments are written only when the entry parses and its JPEG decodes; on a miss they
// keep the caller's values.
bool CResItemDataBase::LoadThumbnail(const QString& path, QImage& image, int& width, int& height) {
    QString storageName, streamName, filePath;
    if (!GetItemKeys(path, storageName, streamName) || !GetDatabasePath(path, filePath)) return false;
    const QString lower = path.toLower();
    if (!OpenDatabase(filePath, lower.left(lastSeparator(lower)))) return false;
    bool found = false;
    // Two levels of result: an empty outer value means the file cannot be read as a cache, an
    // empty inner one that it has no such entry. A fresh tree or a known damaged file counts as
    // the second, so the lookup misses without a further replacement.
    const auto entry = m_root->tree || m_root->knownDamaged
                           ? std::optional<std::optional<QByteArray>>(std::optional<QByteArray>())
                           : ReadThumbnailCacheStream(m_root->bytes, storageName, streamName);
    if (!entry) {
        // Only marks the file for replacement; the Close below writes the empty cache.
        m_root->replace();
    } else if (*entry) {
        int w = 0, h = 0;
        QByteArray jpeg;
        if (ParseThumbnailEntry(**entry, w, h, jpeg)) {
            QImage decoded = QImage::fromData(jpeg, "JPEG");
            if (!decoded.isNull()) {
                image = std::move(decoded);
                width = w;
                height = h;
                found = true;
            }
        }
    }
    Close();
    return found;
}

bool CResItemDataBase::SaveThumbnail(const QImage& image, const QString& path, int width, int height) {
    if (image.isNull()) return false;
    QString storageName, streamName, filePath;
    if (!GetItemKeys(path, storageName, streamName) || !GetDatabasePath(path, filePath)) return false;
    // Encoded before the file is opened, so the lock is not held meanwhile and a failed encoding
    // leaves the cache untouched.
    const QByteArray jpeg = ImageToJpegBuffer(image);
    if (jpeg.isEmpty() || quint32(jpeg.size()) > kMaxThumbnailJpegBytes) return false;
    const QString lower = path.toLower();
    if (!OpenDatabase(filePath, lower.left(lastSeparator(lower)))) return false;
    // An entry already stored under the same keys is overwritten; the others stay in the tree and
    // are written back with it.
    m_root->changeableTree().storages[storageName][streamName] = MakeThumbnailEntry(width, height, jpeg);
    m_root->dirty = true;
    return Close();
}

bool CResItemDataBase::Close() {
    if (!m_root) return true;
    // m_root is emptied first, so a second Close, such as the destructor's, finds nothing to do.
    std::unique_ptr<OpenFile> open = std::move(m_root);
    bool ok = true;
    if (open->dirty) {
        ok = false;
        const QByteArray bytes = WriteThumbnailCacheTree(*open->tree);
        const QByteArray target = QFile::encodeName(open->path);
        // In the same folder as the target, since rename replaces a file atomically only within
        // one file system. The process id keeps the temporary names of different processes apart.
        const QByteArray temp = target + ".tmp" + QByteArray::number(qint64(::getpid()));
        const int out = bytes.isEmpty() ? -1 : ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out >= 0) {
            // fsync comes before the rename, so that after a crash the name does not lead to a
            // file whose data never reached the disk.
            const bool written = writeAll(out, bytes) && ::fsync(out) == 0;
            ::close(out);
            // Done while the old file is still locked, so whoever gets that lock next sees a
            // changed inode in OpenDatabase. If writing or renaming fails, the old cache stays in
            // place and the temporary file is removed.
            ok = written && ::rename(temp.constData(), target.constData()) == 0;
            if (!ok) ::unlink(temp.constData());
        }
        if (!ok) qCWarning(thumbnailLog) << "cache file" << open->path << "cannot be written:" << std::strerror(errno);
    }
    ::close(open->fd);
    return ok;
}

bool CResItemDataBase::DeleteFolderCache(const QString& folderPath) {
    QString lower = folderPath.toLower();
    // One trailing separator is cut off, so "/A/B/" and "/A/B" both give "/a/b", the text
    // GetDatabasePath uses for the files of that folder.
    if (lower.endsWith(QLatin1Char('/')) || lower.endsWith(QLatin1Char('\\'))) lower.chop(1);
    const QString file = folderKeyFile(lower);
    if (file.isEmpty() || !QFileInfo::exists(file)) return false;
    return QFile::remove(file);
}

} // namespace kp::frame
