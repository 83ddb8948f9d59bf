// The canvas server's only way into zip archives: extract a whole archive
// into a folder, make sure an archive exists, add files, bring an archive in
// line with a list of files. Every entry is written with the document
// password (classic zip encryption), deflated at level 5 and named by a
// file name without folders, in UTF-8.
//
// Writing never changes an archive in place: the new archive is built in a
// temporary file beside it, flushed and renamed over it, so a failure or a
// crash leaves the old file as it was. Every operation answers true on
// success and false with a reason in lastError() (also logged).
#pragma once

#include "platform/zip/KpZip.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

struct KpArchiveLimits {
    int64_t maxEntries = 65535;                   // more entries: refused
    uint64_t maxTotalBytes = 4ull << 30;          // sum of the entries' sizes
    uint64_t ratioCheckFrom = 1u << 20;           // entries at least this large ...
    uint64_t maxRatio = 200;                      // ... may expand at most this much
};

class KpHelperArchiveFiles {
public:
    // Large entries whose file did not change are left as they are stored.
    static constexpr uint32_t kLargeFileSize = 5242880;

    KpHelperArchiveFiles();  // with the installation's document password
    explicit KpHelperArchiveFiles(const QByteArray& password);
    virtual ~KpHelperArchiveFiles();

    // Writes an empty archive when nothing exists at the path.
    bool EnsureArchive(const QString& archivePath);
    // Extracts every entry into the folder under its file name (folder parts
    // of entry names dropped). Refused before anything is written: entry
    // names that are empty, absolute or hold "..", names that come twice
    // (letter case ignored), more entries or more bytes than the limits
    // allow. The folder must exist; files are created, never overwritten.
    // Entries whose file name `keep` answers true for are also left in
    // `kept` by file name (read once for both, with `room` bytes of capacity
    // past them), so a reader need not read the files back.
    bool ExtractAll(const QString& archivePath, const QString& folder,
                    const std::function<bool(const QString& name)>& keep = {},
                    std::map<QString, QByteArray>* kept = nullptr, qsizetype room = 0);
    // The same checks and limits, but entries keep their folder paths below
    // the folder (folders made as needed; names that come twice compared with
    // their paths); links are written as plain files, never followed or made.
    // For packages whose entries refer to each other by path.
    bool ExtractTree(const QString& archivePath, const QString& folder);
    // Adds every file under its own name, replacing entries of that name
    // (letter case ignored).
    bool AddFiles(const QStringList& files, const QString& archivePath);
    // Adds missing files (under the mapped name when `entryNames` has the
    // path), replaces entries whose file changed, keeps entries whose file is
    // gone, and removes entries that no file of the list stands for.
    bool UpdateArchive(const QStringList& files, const QString& archivePath,
                       const std::map<QString, QString>& entryNames);
    // The document writer's step: `coreFiles` always written anew, then
    // UpdateArchive with `files`, all in one atomic replacement. A core file
    // found in `deflated` is stored from its stream deflated ahead (under the
    // path's file name, at its place in the order); the file itself is not
    // read and need not exist.
    bool WriteContainer(const QStringList& coreFiles, const QStringList& files, const QString& archivePath,
                        const std::map<QString, QString>& entryNames,
                        const std::map<QString, kp::zip::DeflatedEntry>* deflated = nullptr);

    // The entry name of a file: the mapped name, else its file name.
    static QString EntryNameOf(const QString& file, const std::map<QString, QString>& entryNames);

    void SetLimits(const KpArchiveLimits& limits) { m_limits = limits; }
    // A flag that, once true, stops an extraction or a write between two
    // entries (the write before its file replaces the old one); the
    // operation then fails with "cancelled" and leaves nothing behind.
    void SetCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    const QString& lastError() const { return m_error; }

private:
    bool extract(const QString& archivePath, const QString& folder, bool keepFolders,
                 const std::function<bool(const QString& name)>& keep, std::map<QString, QByteArray>* kept,
                 qsizetype room);
    bool write(const QStringList& coreFiles, const QStringList& files, const QString& archivePath,
               const std::map<QString, QString>& entryNames, bool prune,
               const std::map<QString, kp::zip::DeflatedEntry>* deflated = nullptr);
    bool fail(const QString& what);
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    QByteArray m_password;
    KpArchiveLimits m_limits;
    QString m_error;
    const std::atomic<bool>* m_cancel = nullptr;
};
