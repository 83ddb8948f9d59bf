/*
 * Holds a named mutex as an exclusive flock() on a file that stands for the name. The constructor
 * opens the file and tries for the lock; the descriptor stays open for the object's life, so
 * tryLock() can be repeated after a refusal or an unlock().
 */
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
        // The percent sign is not in the set, so "a/b" gives "a%2Fb" while a name that already
        // reads "a%2Fb" gives "a%252Fb".
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || (c == '.' && !file.isEmpty());
        if (safe) file += QLatin1Char(char(c));
        else file += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return knownFolder(KnownFolder::Runtime) + QStringLiteral("/mutex-") + file + QStringLiteral(".lock");
}

NamedMutex::NamedMutex(const QString& name) : m_path(lockFilePath(name)) {
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) qCWarning(lcMutex) << "cannot open lock file" << m_path;
    tryLock();
}

NamedMutex::~NamedMutex() {
    unlock();
    // The file itself stays: if it were removed, a newcomer could lock a new file while another
    // process still holds the old one.
    if (m_fd >= 0) ::close(m_fd);
}

bool NamedMutex::tryLock() {
    if (m_owned) return true;
    if (m_fd < 0) return false;
    // The lock belongs to this opening of the file, not to the process, so a second object of the
    // same name in one process is refused too.
    m_owned = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    return m_owned;
}

void NamedMutex::unlock() {
    if (m_owned && m_fd >= 0) ::flock(m_fd, LOCK_UN);
    m_owned = false;
}

} // namespace kp::win
