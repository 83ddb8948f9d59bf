#include "platform/win/KpNamedMutex.h"

#include "platform/win/KpKnownFolders.h"

#include <QFile>
#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcMutex, "kp.win.mutex")

namespace kp::win {

QString NamedMutex::lockFilePath(const QString& name) {
    // Every character outside a safe set is written as %XX of its UTF-8 bytes,
    // so different names never share a file and no name leaves the folder.
    QString file;
    const QByteArray utf8 = name.toUtf8();
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || (c == '.' && !file.isEmpty());
        if (safe) file += QLatin1Char(char(c));
        else file += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return knownFolder(KnownFolder::Runtime) + QStringLiteral("/mutex-") + file + QStringLiteral(".lock");
}

NamedMutex::NamedMutex(const QString& name) : path_(lockFilePath(name)) {
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) qCWarning(lcMutex) << "cannot open lock file" << path_;
    tryLock();
}

NamedMutex::~NamedMutex() {
    unlock();
    if (fd_ >= 0) ::close(fd_);
}

bool NamedMutex::tryLock() {
    if (owned_) return true;
    if (fd_ < 0) return false;
    owned_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    return owned_;
}

void NamedMutex::unlock() {
    if (owned_ && fd_ >= 0) ::flock(fd_, LOCK_UN);
    owned_ = false;
}

} // namespace kp::win
