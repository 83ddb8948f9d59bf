// Zip containers with classic (PKWARE) encryption, read and written over
// libzip, and the atomic replacement of a file by a finished temporary one.
//
// An `Archive` is one open zip file. Changes (added and removed entries) are
// kept in memory and written by `close()`; libzip writes the result to a
// temporary file beside the archive and renames it over the archive. Source
// files of added entries are read only at `close()`, so they must exist
// until then. Every failure answers false with a reason in errorString();
// nothing is thrown.
#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

struct zip;
struct zip_source;

namespace kp::zip {

struct EntryInfo {
    QString name;              // as stored (UTF-8 or the legacy code page, decoded)
    uint64_t size = 0;         // uncompressed size the directory declares
    uint64_t compressedSize = 0;
    uint32_t crc = 0;
    bool encrypted = false;
    bool isDirectory = false;  // name ends in "/"
};

// An entry's bytes deflated ahead of the archive's writing, in the stream
// the archive itself would make of them (raw deflate at the archive's
// level), with the size and CRC-32 of the bytes.
struct DeflatedEntry {
    QByteArray deflated;
    uint64_t size = 0;
    uint32_t crc = 0;
    // The permission bits the entry is stored with, as a file written by
    // this process would get them (0666 less the file-creation mask).
    uint32_t mode = 0644;
    bool done = false;
};

// Deflates bytes on a thread of its own while the caller is still making
// them: the caller (one thread) hands the bytes over in pieces as they are
// made and calls finish() after the last. The thread touches nothing but the pieces
// and its own state. Pieces wait in a queue of bounded size: a caller far
// ahead of the compression waits for room.
// Up to kSerialUpTo bytes give the stream the archive itself makes of them.
// A larger entry is one stream up to that size, ended at a sync-flush
// point, and then pieces of kParallelPiece bytes deflated side by side on
// up to kParallelHelpers threads, each primed with the 32 KiB before it and
// ended at a sync-flush point (the last with the stream's end), joined in
// order: one valid deflate stream that every reader inflates to the same
// bytes, a few bytes per piece longer than the serial one.
class DeflatingWriter {
public:
    explicit DeflatingWriter(int level = 5);
    ~DeflatingWriter();  // an unfinished writer stops its thread; its result is lost
    DeflatingWriter(const DeflatingWriter&) = delete;
    DeflatingWriter& operator=(const DeflatingWriter&) = delete;

    void write(std::string&& piece);  // taken over, not copied
    void write(const char* data, size_t size);
    // Waits for the thread; false when the compression failed (no memory).
    bool finish(DeflatedEntry* out);

    static constexpr size_t kQueueLimit = size_t(64) << 20;
    static constexpr size_t kSerialUpTo = size_t(1) << 20;
    static constexpr size_t kParallelPiece = size_t(1) << 20;
    static constexpr unsigned kParallelHelpers = 4;

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::string> m_queue;
    size_t m_queued = 0;
    uint32_t m_crc = 0;  // of the bytes handed over
    bool m_closed = false;
    bool m_stop = false;
    bool m_failed = false;
    int m_level;
    DeflatedEntry m_result;
    std::thread m_thread;
};

class Archive {
public:
    enum class Mode {
        ReadOnly, // an existing archive, never written
        Change,   // an existing archive, changes written at close()
        Create,   // a new archive at a path where nothing exists yet
    };

    Archive() = default;
    ~Archive();  // an archive still open is discarded (no change written)
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool open(const QString& path, Mode mode);
    bool isOpen() const { return m_zip != nullptr; }
    const QString& path() const { return m_path; }
    QString errorString() const { return m_error; }

    // Entry indexes run from 0 to count() - 1; an entry removed since open
    // keeps its index and answers an empty EntryInfo.
    int64_t count() const;
    // The entries that are there (removed ones not counted).
    int64_t liveCount() const;
    EntryInfo entry(int64_t index) const;
    // Index of the entry of that name, or -1.
    int64_t find(const QString& name, bool ignoreCase) const;

    // Writes the entry's bytes to `targetFile`, which must not exist yet
    // (created exclusively, symbolic links never followed, mode 0600).
    // Stops with an error when the entry yields more than `maxBytes` or
    // more than it declares, or when the password or the data is wrong; a
    // partly written target is removed.
    // With `keep`, the bytes are also left there (with `room` bytes of
    // capacity past them), read once for both.
    bool extractTo(int64_t index, const QString& targetFile, const QByteArray& password, uint64_t maxBytes,
                   QByteArray* keep = nullptr, qsizetype room = 0);
    // The entry's bytes in memory (for small entries and for checks).
    bool read(int64_t index, const QByteArray& password, QByteArray* out, uint64_t maxBytes);

    // Adds the file as a new entry (or in place of an entry of the same
    // exact name): deflate at `level`, classic encryption with `password`
    // when it is not empty, the name stored as UTF-8.
    bool addFile(const QString& file, const QString& entryName, const QByteArray& password, int level = 5);
    // Adds bytes held in memory as a new entry (deflate at `level`, no
    // encryption); the archive keeps a copy until close().
    bool addBytes(const QByteArray& data, const QString& entryName, int level = 5);
    // Adds an entry whose bytes were deflated ahead (DeflatingWriter at the
    // same level): the archive stores the stream as it is, encrypted with
    // `password` when it is not empty, with the same headers as addFile
    // gives. The archive keeps a copy of the handle until close().
    bool addDeflated(const DeflatedEntry& entry, const QString& entryName, const QByteArray& password);
    bool remove(int64_t index);

    // Writes the changes and closes. An archive left without any entry is
    // written as an empty zip file (libzip alone would delete the file).
    bool close();
    // Closes without writing anything.
    void discard();

    // Called while close() writes, with the share done (0..1).
    void setProgress(std::function<void(double)> progress);
    // Asked while close() writes; true stops the writing, and close() fails
    // with nothing written.
    void setCancel(std::function<bool()> cancel);

private:
    bool fail(const QString& what);
    // Reads a stored or deflated entry, plain or with classic encryption, in
    // pieces of its raw bytes that are decrypted in place and inflated here
    // (libzip decrypts a byte at a time). The bytes go into `into` (room for
    // the declared size and one byte more) or, without it, to `write` piece
    // by piece. 1: read; 0: an entry of another kind, left to libzip; -1:
    // failed, with the reason in `why`.
    int readDirect(int64_t index, const QByteArray& password, uint64_t maxBytes, char* into,
                   const std::function<bool(const char*, size_t)>& write, uint64_t* total, QString* why);
    bool addSource(zip_source* source, const QString& entryName, const QByteArray& password, int level);

    ::zip* m_zip = nullptr;
    QString m_path;
    QString m_error;
    std::function<void(double)> m_progress;
    std::function<bool()> m_cancel;
    std::list<QByteArray> m_buffers; // sources of addBytes, read at close()
};

// The bytes of a zip archive without entries.
QByteArray emptyArchiveBytes();

// Flushes `temp` to the disk, renames it over `target` and flushes the
// folder, so that after a crash `target` is either its old or its new
// content. `temp` must lie in the target's folder.
bool commitReplace(const QString& temp, const QString& target, QString* error);

// A fresh name for a temporary file in the folder of `target`
// (".<name>.saving-XXXXXX"); nothing is created.
QString temporaryNameBeside(const QString& target);

// Removes temporary files that an interrupted save of `target` left beside
// it (those of temporaryNameBeside and libzip's own below them) when they
// are older than `ageSeconds`; answers how many went.
int removeStaleTemporaries(const QString& target, int ageSeconds);

// Test seam: called with a short label after every step that writes (each
// copied block, each entry queued, each share of the archive written, the
// flush and the rename). Null by default.
using CheckpointHook = void (*)(const char* label);
void setCheckpointHook(CheckpointHook hook);
void checkpoint(const char* label);

} // namespace kp::zip
