/*
 * Takes path text apart and asks or changes the file system. The text functions accept both kinds
 * of separator and never touch the disk; the disk functions first turn backslashes into slashes.
 * Deletion calls itself for subfolders and reports no result, so a caller who must know has to
 * look again.
 */
#include "helpers/KpHelperPath.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace KpHelperPath {

namespace {
bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// With no separator this is -1, and fileNamePart's "+ 1" then keeps the whole text.
qsizetype lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

QString fileNamePart(const QString& path) { return path.mid(lastSeparator(path) + 1); }

bool hasWildcards(const QString& s) {
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}
} // namespace

QString ToNativeSeparators(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString WithTrailingSlash(const QString& folder) {
    QString p = ToNativeSeparators(folder);
    // An empty folder stays empty; a slash added to it would name the root.
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QString native = ToNativeSeparators(path);
    const QString name = fileNamePart(native);
    if (!hasWildcards(name)) {
        struct stat st{};
        // lstat does not follow links, so a link whose target is gone still counts as existing.
        return ::lstat(QFile::encodeName(native).constData(), &st) == 0;
    }
    const qsizetype sep = lastSeparator(native);
    const QString folder = sep < 0 ? QStringLiteral(".") : (sep == 0 ? QStringLiteral("/") : native.left(sep));
    QDir dir(folder);
    return !dir.entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

QString GetFileName(const QString& path, bool withExtension) {
    const QString name = fileNamePart(path);
    if (withExtension) return name;
    // Searched in the name alone, so the dot of "v1.2/readme" does not count. "a.tar.gz" becomes
    // "a.tar", and ".profile" becomes empty.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetExtension(const QString& path) {
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString GetFolder(const QString& path) {
    const qsizetype sep = lastSeparator(path);
    return sep < 0 ? QString() : path.left(sep + 1);
}

// A missing file answers 1, a folder 0. Only the low 32 bits are kept: 4294967301 bytes answer 5.
uint32_t GetFileSize(const QString& path) {
    if (path.isEmpty()) return 1;
    const QFileInfo info(ToNativeSeparators(path));
    if (!info.exists()) return 1;
    if (info.isDir()) return 0;
    return uint32_t(uint64_t(info.size()) & 0xFFFFFFFFu);
}

void DeleteFolderContents(const QString& folder, bool removeFolder) {
    if (folder.isEmpty()) return;
    QString native = ToNativeSeparators(folder);
    while (native.size() > 1 && native.endsWith(QLatin1Char('/'))) native.chop(1);
    const QByteArray encoded = QFile::encodeName(native);
    struct stat st{};
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // A folder without write permission is this system's read-only mark for
    // its entries: give the owner full access so they can be listed and go.
    constexpr mode_t owner = S_IRUSR | S_IWUSR | S_IXUSR;
    if ((st.st_mode & owner) != owner) ::chmod(encoded.constData(), (st.st_mode & 07777) | owner);

    const QDir dir(native);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        const QString p = e.absoluteFilePath();
        // A link to a folder is unlinked, not entered; otherwise the contents of its target would
        // be deleted.
        if (e.isDir() && !e.isSymLink()) {
            DeleteFolderContents(p + QLatin1Char('/'), true);
        } else {
            ::unlink(QFile::encodeName(p).constData());
        }
    }
    // rmdir removes only an empty folder, so it comes last, and the folder stays if an entry could
    // not be deleted.
    if (removeFolder) ::rmdir(encoded.constData());
}

void SortByBaseFolder(const QString& path, const QString& baseFolder, QStringList& insideList,
                      QStringList& outsideList) {
    if (path.isEmpty()) return;
    const QString folder = GetFolder(path);
    // With base "/data/", "/a.png" counts as relative to it and is stored as "/data//a.png";
    // "/data/a.png" is kept unchanged. The match is exact, so "/data/sub/a.png" goes outside, and
    // the base needs its trailing separator.
    if (folder.size() == 1 && isSeparator(folder[0])) {
        insideList.append(baseFolder + path);
    } else if (!folder.isEmpty() && ToNativeSeparators(folder) == ToNativeSeparators(baseFolder)) {
        insideList.append(path);
    } else {
        outsideList.append(path);
    }
}

} // namespace KpHelperPath
