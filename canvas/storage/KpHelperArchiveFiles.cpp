/*
 * Turns lists of files into zip archives and archives back into folders, through two private
 * routines behind the public methods. extract first walks the whole directory of entries into a
 * plan and writes files only once the plan has passed its checks. write copies the present archive
 * to a temporary file, changes that copy entry by entry, then hands it to kp::zip::commitReplace.
 * Both clear m_error at the start, read m_password for the entry data and poll the m_cancel flag
 * between entries, so one object carries the state of one operation at a time. Limits and the
 * cancel flag have to be set before the call they are meant for.
 */
#include "canvas/storage/KpHelperArchiveFiles.h"

#include "canvas/storage/KpStorageSettings.h"
#include "helpers/KpHelperPath.h"
#include "platform/zip/KpZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

Q_LOGGING_CATEGORY(lcArchive, "kp.canvas.archive")

namespace {

// The POSIX calls below take bytes in the file system's encoding, which QFile itself would
// otherwise apply to a QString.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// CRC-32 of a file's bytes; false when it cannot be read.
bool fileCrc(const QString& path, uint32_t* crc) {
    // Reads in blocks of 64 KiB, so a large attachment is not held in memory. The sum is the same
    // CRC-32 that zip stores for an entry, which lets write() compare a file with its entry
    // without unpacking it. `crc` is set only when the whole file was read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    uLong value = crc32(0L, Z_NULL, 0);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) break;
        value = crc32(value, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(n));
    }
    *crc = uint32_t(value);
    return true;
}

// Copies the file block by block into a new file (mode 0600).
bool copyFile(const QString& from, const QString& to, QString* error) {
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // O_EXCL makes the open fail when something already has that name, and O_NOFOLLOW refuses a
    // link there, so the copy lands in a file made by this call.
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(in);
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        const char* p = buffer.constData();
        ssize_t left = n;
        // write() may take fewer bytes than asked: if 1,000,000 of 1,048,576 are taken, p moves on
        // and the loop goes round again for the other 48,576. Without it the copy would have gaps.
        while (left > 0) {
            const ssize_t w = ::write(out, p, size_t(left));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                ok = false;
                break;
            }
            p += w;
            left -= w;
        }
        if (!ok) break;
        kp::zip::checkpoint("copied block");
    }
    // errno has to be read before close(in), which may overwrite it.
    if (!ok) *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(in);
    // Some file systems report a failed write only at close, so a copy counts as good only after
    // this succeeds. An earlier error keeps its own message.
    if (::close(out) != 0 && ok) {
        ok = false;
        *error = QString::fromLocal8Bit(std::strerror(errno));
    }
    return ok;
}

// A stored entry name split at both separators.
QStringList nameParts(const QString& name) {
    // Both separators count because archives made on Windows may hold backslashes: "a\b/c.png"
    // gives "a", "b", "c.png". Empty parts are kept, so a trailing slash leaves an empty last
    // part, and the list has at least one part even for an empty name; callers may use last()
    // freely.
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.split(QLatin1Char('/'));
}

} // namespace

KpHelperArchiveFiles::KpHelperArchiveFiles() : m_password(kp::storage::documentPassword()) {}
KpHelperArchiveFiles::KpHelperArchiveFiles(const QByteArray& password) : m_password(password) {}
KpHelperArchiveFiles::~KpHelperArchiveFiles() = default;

// Answers false so that callers can record the reason, log it and leave in one `return fail(...)`.
bool KpHelperArchiveFiles::fail(const QString& what) {
    m_error = what;
    qCWarning(lcArchive).noquote() << what;
    return false;
}

QString KpHelperArchiveFiles::EntryNameOf(const QString& file, const std::map<QString, QString>& entryNames) {
    // The lookup is by the exact path as listed, not by file name; a path without a mapping falls
    // back to its file name.
    const auto it = entryNames.find(file);
    return it != entryNames.end() ? it->second : KpHelperPath::GetFileName(file, true);
}

bool KpHelperArchiveFiles::EnsureArchive(const QString& archivePath) {
    m_error.clear();
    // exists() follows links and so answers false for a link whose target is gone; isSymLink()
    // catches that case. Whatever is found counts as present, and its content is not looked at.
    if (QFileInfo::exists(archivePath) || QFileInfo(archivePath).isSymLink()) return true;
    const QString temp = kp::zip::temporaryNameBeside(archivePath);
    QFile out(temp);
    // NewOnly refuses a name already in use, and a write of fewer than the 22 bytes counts as a
    // failure.
    if (!out.open(QIODevice::NewOnly | QIODevice::WriteOnly) || out.write(kp::zip::emptyArchiveBytes()) != 22) {
        out.remove();
        return fail(QStringLiteral("cannot create the archive %1: %2").arg(archivePath, out.errorString()));
    }
    // Closing flushes QFile's buffer, so the bytes have left it before the file is moved into
    // place.
    out.close();
    QString error;
    if (!kp::zip::commitReplace(temp, archivePath, &error)) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot create the archive %1: %2").arg(archivePath, error));
    }
    return true;
}

bool KpHelperArchiveFiles::ExtractAll(const QString& archivePath, const QString& folder,
                                      const std::function<bool(const QString& name)>& keep,
                                      std::map<QString, QByteArray>* kept, qsizetype room) {
    return extract(archivePath, folder, false, keep, kept, room);
}

bool KpHelperArchiveFiles::ExtractTree(const QString& archivePath, const QString& folder) {
    return extract(archivePath, folder, true, {}, nullptr, 0);
}

bool KpHelperArchiveFiles::extract(const QString& archivePath, const QString& folder, bool keepFolders,
                                   const std::function<bool(const QString& name)>& keep,
                                   std::map<QString, QByteArray>* kept, qsizetype room) {
    m_error.clear();
    // Reading never opens the archive for writing.
    kp::zip::Archive archive;
    if (!archive.open(archivePath, kp::zip::Archive::Mode::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(archivePath, archive.errorString()));
    const int64_t count = archive.count();
    if (count > m_limits.maxEntries)
        return fail(QStringLiteral("%1: %2 entries, more than %3 are refused").arg(archivePath).arg(count).arg(
            m_limits.maxEntries));
    // Every name and size is checked before the first byte is written.
    struct Planned {
        int64_t index;
        QString name;
        uint64_t size;
    };
    // Holds the entries that will be written, with their final names. Filling it completely first
    // is what lets a bad last entry stop the extraction before the first file exists.
    std::vector<Planned> plan;
    QSet<QString> seen;
    uint64_t total = 0;
    for (int64_t i = 0; i < count; ++i) {
        const kp::zip::EntryInfo info = archive.entry(i);
        if (info.name.isEmpty()) return fail(QStringLiteral("%1: entry %2 has no name").arg(archivePath).arg(i));
        const QStringList parts = nameParts(info.name);
        // A colon as second character stands for a drive, as in "C:\x.png". The ".." test looks at
        // whole parts, so "a/../b" is refused while "a..b" passes.
        const bool absolute = info.name.startsWith(QLatin1Char('/')) || info.name.startsWith(QLatin1Char('\\')) ||
                              (info.name.size() > 1 && info.name[1] == QLatin1Char(':'));
        if (absolute || parts.contains(QStringLiteral("..")))
            return fail(QStringLiteral("%1: entry name %2 points outside the folder").arg(archivePath, info.name));
        if (info.isDirectory || parts.last().isEmpty()) continue; // folders carry no data
        // For "./a//b.png" the parts ".", "a", "", "b.png" shrink to "a/b.png" when folders are
        // kept; otherwise the name is simply "b.png".
        QStringList keptParts = parts;
        keptParts.removeAll(QString());
        keptParts.removeAll(QStringLiteral("."));
        const QString name = keepFolders ? keptParts.join(QLatin1Char('/')) : parts.last();
        if (name.isEmpty() || name == QLatin1String(".") || name.contains(QChar(0)))
            return fail(QStringLiteral("%1: entry name %2 refused").arg(archivePath, info.name));
        // The comparison uses the name as it will be written: "a/Pic.png" and "b/pic.PNG" clash
        // when folders are dropped, but not when they are kept.
        if (seen.contains(name.toLower()))
            return fail(QStringLiteral("%1: the entry name %2 comes twice").arg(archivePath, name));
        seen.insert(name.toLower());
        total += info.size;
        if (total > m_limits.maxTotalBytes)
            return fail(QStringLiteral("%1: the entries expand past %2 bytes").arg(archivePath).arg(
                m_limits.maxTotalBytes));
        // With the default limits an entry of 1,048,576 bytes packed into 5,000 is refused, as
        // 5,000 * 200 is 1,000,000; packed into 5,243 it passes. Smaller entries skip the test,
        // since short repetitive files can reach high ratios harmlessly.
        if (info.size >= m_limits.ratioCheckFrom && info.size > info.compressedSize * m_limits.maxRatio)
            return fail(QStringLiteral("%1: entry %2 expands more than %3 times").arg(archivePath, name).arg(
                m_limits.maxRatio));
        plan.push_back({i, name, info.size});
    }
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    for (const Planned& p : plan) {
        if (cancelled()) return fail(QStringLiteral("%1: cancelled").arg(archivePath));
        if (keepFolders && p.name.contains(QLatin1Char('/')) &&
            !QDir().mkpath(QFileInfo(base + p.name).absolutePath()))
            return fail(QStringLiteral("%1: cannot make the folder of %2").arg(archivePath, p.name));
        // operator[] makes the map's slot before the data is read, and the pointer stays valid
        // because std::map does not move its elements. Without both `kept` and `keep` the entry
        // goes to disk only.
        QByteArray* bytes = kept && keep && keep(p.name) ? &(*kept)[p.name] : nullptr;
        if (!archive.extractTo(p.index, base + p.name, m_password, p.size, bytes, room))
            return fail(QStringLiteral("%1: %2").arg(archivePath, archive.errorString()));
    }
    return true;
}

bool KpHelperArchiveFiles::AddFiles(const QStringList& files, const QString& archivePath) {
    // The list goes in as core files, without pruning: each file is written anew whether or not it
    // changed, one that cannot be added fails the whole call, and other entries stay. Of two paths
    // with the same file name the later one wins.
    return write(files, {}, archivePath, {}, false);
}

bool KpHelperArchiveFiles::UpdateArchive(const QStringList& files, const QString& archivePath,
                                         const std::map<QString, QString>& entryNames) {
    return write({}, files, archivePath, entryNames, true);
}

bool KpHelperArchiveFiles::WriteContainer(const QStringList& coreFiles, const QStringList& files,
                                          const QString& archivePath, const std::map<QString, QString>& entryNames,
                                          const std::map<QString, kp::zip::DeflatedEntry>* deflated) {
    return write(coreFiles, files, archivePath, entryNames, true, deflated);
}

bool KpHelperArchiveFiles::write(const QStringList& coreFiles, const QStringList& files, const QString& archivePath,
                                 const std::map<QString, QString>& entryNames, bool prune,
                                 const std::map<QString, kp::zip::DeflatedEntry>* deflated) {
    m_error.clear();
    const QFileInfo target(archivePath);
    struct stat st{};
    // lstat looks at the path itself, so a symbolic link fails the regular-file test instead of
    // being followed.
    const bool exists = ::lstat(native(archivePath).constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return fail(QStringLiteral("%1 is not a regular file").arg(archivePath));
    // A file marked read-only is not replaced, whoever saves.
    if (exists && (::access(native(archivePath).constData(), W_OK) != 0 || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))))
        return fail(QStringLiteral("%1 is read-only").arg(archivePath));

    // What an interrupted save left (an hour ago or more) goes first.
    kp::zip::removeStaleTemporaries(archivePath, 3600);
    const QString temp = kp::zip::temporaryNameBeside(archivePath);
    kp::zip::Archive archive;
    // Each failure before the final replacement leaves through here: the archive object lets go
    // first, then the temporary file is deleted. The file at archivePath has not been touched by
    // then.
    auto abandon = [&](const QString& why) {
        archive.discard();
        QFile::remove(temp);
        return fail(QStringLiteral("cannot write %1: %2").arg(archivePath, why));
    };
    bool opened = false;
    if (exists) {
        QString error;
        if (!copyFile(archivePath, temp, &error)) return abandon(error);
        opened = archive.open(temp, kp::zip::Archive::Mode::Change);
        if (!opened) {
            // Not a zip archive: it is written anew.
            qCInfo(lcArchive).noquote() << archivePath << "is no archive; written anew";
            QFile::remove(temp);
        }
    }
    if (!opened && !archive.open(temp, kp::zip::Archive::Mode::Create)) return abandon(archive.errorString());

    QSet<QString> wanted; // entry names that stay, lower-cased
    for (const QString& file : coreFiles) {
        if (cancelled()) return abandon(QStringLiteral("cancelled"));
        const QString name = KpHelperPath::GetFileName(file, true);
        // Loops because an archive may hold several entries that match the name; all must go
        // before the new one is added.
        for (int64_t at; (at = archive.find(name, true)) >= 0;)
            if (!archive.remove(at)) return abandon(archive.errorString());
        // `deflated` is keyed by the full path used in coreFiles, not by the entry name. The
        // default iterator only fills the other branch and is not compared, since the test below
        // checks the pointer first.
        const auto ahead = deflated ? deflated->find(file) : std::map<QString, kp::zip::DeflatedEntry>::const_iterator();
        const bool added = deflated && ahead != deflated->end() ? archive.addDeflated(ahead->second, name, m_password)
                                                                : archive.addFile(file, name, m_password);
        if (!added) return abandon(archive.errorString());
        wanted.insert(name.toLower());
    }
    for (const QString& file : files) {
        if (cancelled()) return abandon(QStringLiteral("cancelled"));
        const QString name = EntryNameOf(file, entryNames);
        // The first claim on a name wins, so an attachment named like a core file, or like an
        // earlier attachment, is passed over. The name is claimed before the file is looked for,
        // which also protects the stored entry of a vanished file from the pruning below.
        if (wanted.contains(name.toLower())) continue;
        wanted.insert(name.toLower());
        const QFileInfo info(file);
        const int64_t at = archive.find(name, true);
        if (at >= 0) {
            // A file that is gone keeps its stored entry; an unchanged one
            // (same size and CRC) is not written again.
            if (!info.isFile()) continue;
            const kp::zip::EntryInfo stored = archive.entry(at);
            uint32_t crc = 0;
            // The sizes are compared first, so the file is read for its CRC only when they agree.
            if (stored.size == uint64_t(info.size()) && fileCrc(file, &crc) && crc == stored.crc) continue;
            if (!archive.remove(at)) return abandon(archive.errorString());
        } else if (!info.isFile()) {
            qCWarning(lcArchive).noquote() << "attached file missing, not stored:" << file;
            continue;
        }
        if (!archive.addFile(file, name, m_password)) {
            const QString ext = KpHelperPath::GetExtension(file).toLower();
            // Losing an XML or command file would spoil the document, so that stops the save; any
            // other attachment that cannot be added is logged and the save goes on.
            if (ext == QLatin1String("xml") || ext == QLatin1String("cnd")) return abandon(archive.errorString());
            qCWarning(lcArchive).noquote() << archive.errorString();
        }
    }
    if (prune) {
        // Removed entries keep their index and show up blank, hence the skip. Stored names are
        // compared by their last part, so "old/Pic.PNG" stays when "pic.png" is wanted.
        for (int64_t i = archive.count() - 1; i >= 0; --i) {
            const kp::zip::EntryInfo info = archive.entry(i);
            if (info.name.isEmpty() && info.size == 0 && info.crc == 0) continue; // removed already
            if (!wanted.contains(nameParts(info.name).last().toLower()) && !archive.remove(i))
                return abandon(archive.errorString());
        }
    }
    if (cancelled()) return abandon(QStringLiteral("cancelled"));
    if (m_cancel) archive.setCancel([this] { return cancelled(); });
    // Once the flag is set, a failed close is reported as "cancelled", whatever text the archive
    // gives.
    if (!archive.close()) return abandon(cancelled() ? QStringLiteral("cancelled") : archive.errorString());
    // Last chance to stop: from here on the flag is no longer looked at and the replacement goes
    // through.
    if (cancelled()) return abandon(QStringLiteral("cancelled"));
    // The new file keeps the old file's permissions (a new one: 0666 less umask).
    mode_t mode = 0;
    if (exists) {
        // Keeps the permission bits together with set-user, set-group and sticky, and drops the
        // file type that st_mode also carries.
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is put back at once. With a mask of 022
        // a new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(native(temp).constData(), mode);
    QString error;
    if (!kp::zip::commitReplace(temp, archivePath, &error)) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot write %1: %2").arg(archivePath, error));
    }
    return true;
}
