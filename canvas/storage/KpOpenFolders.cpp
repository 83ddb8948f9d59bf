#include "canvas/storage/KpOpenFolders.h"

#include "helpers/KpHelperPath.h"
#include "platform/win/KpKnownFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOpenFolders, "kp.canvas.openfolders")

namespace kp::storage {

namespace {

QString noteOf(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    return OpenFolderNotes() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(clean.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool processRuns(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A folder the notes may name: an unpacked lesson or its staging folder.
bool isLessonFolderName(const QString& folder) {
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    return name.endsWith(QLatin1String(".Directory")) || name.contains(QLatin1String(".Directory.new-"));
}

} // namespace

QString OpenFolderNotes() { return kp::win::knownFolder(kp::win::KnownFolder::LocalAppData) + QStringLiteral("/OpenLessons"); }

bool MakePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    if (::mkdir(path.constData(), 0700) != 0) return false;
    ::chmod(path.constData(), 0700); // whatever the process's mask
    return true;
}

void NoteOpenFolder(const QString& folder) {
    if (!QDir().mkpath(OpenFolderNotes())) return;
    QFile::setPermissions(OpenFolderNotes(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile note(noteOf(folder));
    if (!note.open(QIODevice::WriteOnly)) {
        qCWarning(lcOpenFolders).noquote() << "no note for" << folder;
        return;
    }
    note.write(QByteArray::number(qint64(::getpid())) + '\n' + QDir::cleanPath(folder).toUtf8() + '\n');
    if (!note.commit()) qCWarning(lcOpenFolders).noquote() << "no note for" << folder;
}

void RemoveOpenFolder(const QString& folder) {
    if (folder.isEmpty()) return;
    KpHelperPath::DeleteFolderContents(folder, true);
    QFile::remove(noteOf(folder));
    QDir().rmdir(OpenFolderNotes()); // only when no other note is left
}

int RemoveLeftoverOpenFolders() {
    const QDir notes(OpenFolderNotes());
    if (!notes.exists()) return 0;
    int removed = 0;
    for (const QString& name : notes.entryList(QDir::Files)) {
        QFile note(notes.filePath(name));
        if (!note.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = note.readAll().split('\n');
        note.close();
        bool number = false;
        const qint64 pid = lines.value(0).toLongLong(&number);
        if (number && (pid == qint64(::getpid()) || processRuns(pid))) continue;
        const QString folder = QString::fromUtf8(lines.value(1));
        struct stat st{};
        const QByteArray encoded = QFile::encodeName(folder);
        if (!folder.isEmpty() && isLessonFolderName(folder) && ::lstat(encoded.constData(), &st) == 0 &&
            S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
            KpHelperPath::DeleteFolderContents(folder, true);
            qCInfo(lcOpenFolders).noquote() << "removed the unpacked lesson" << folder << "a program left behind";
            ++removed;
        }
        QFile::remove(note.fileName());
    }
    QDir().rmdir(OpenFolderNotes());
    return removed;
}

} // namespace kp::storage
