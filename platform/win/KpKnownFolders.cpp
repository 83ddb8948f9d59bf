/*
 * Maps each kind of folder to a path below one data root or to the desktop's own location, and has
 * it created on the way out. knownFolder() takes the root from dataRoot() and passes its choice
 * through ensure(); the program's own location is found separately, from the running process.
 */
#include "platform/win/KpKnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace kp::win {

QString dataRoot() {
    const QByteArray env = qgetenv("KP_DATA_ROOT");
    if (!env.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(env));
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/WhiteboardSuite"));
}

static QString ensure(const QString& path, bool ownerOnly) {
    QDir().mkpath(path);
    // The mode is set on each call, not only at creation, so a folder that already exists with
    // wider access is narrowed too. Only the last folder of the path is changed, not its parents.
    if (ownerOnly) ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

QString knownFolder(KnownFolder which) {
    const QString root = dataRoot();
    switch (which) {
    case KnownFolder::CommonAppData: return ensure(root + QStringLiteral("/ProgramData"), false);
    case KnownFolder::UserAppData: return ensure(root + QStringLiteral("/AppData"), true);
    case KnownFolder::LocalAppData: return ensure(root + QStringLiteral("/LocalAppData"), true);
    case KnownFolder::Documents:
        if (qEnvironmentVariableIsSet("KP_DATA_ROOT")) return ensure(root + QStringLiteral("/Documents"), false);
        // This is the user's own folder, so its permissions are left as they are.
        return ensure(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), false);
    case KnownFolder::Desktop:
        if (qEnvironmentVariableIsSet("KP_DATA_ROOT")) return ensure(root + QStringLiteral("/Desktop"), false);
        return ensure(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), false);
    case KnownFolder::Temp: return ensure(root + QStringLiteral("/Temp"), true);
    case KnownFolder::Runtime: {
        if (!qEnvironmentVariableIsSet("KP_DATA_ROOT")) {
            const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
            // Other programs use the session's runtime folder too, so a subfolder is made and only
            // that one gets the owner-only mode.
            if (!xdg.isEmpty()) return ensure(xdg + QStringLiteral("/WhiteboardSuite"), true);
        }
        return ensure(root + QStringLiteral("/Runtime"), true);
    }
    case KnownFolder::Registry: return ensure(root + QStringLiteral("/Registry"), true);
    case KnownFolder::UserConfig:
        if (qEnvironmentVariableIsSet("KP_DATA_ROOT")) return ensure(root + QStringLiteral("/Config"), true);
        return ensure(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), false);
    }
    return root;
}

QString programPath() {
    char buf[4096];
    // readlink() writes no closing zero and returns the number of bytes. The buffer is offered one
    // byte short so that buf[n] stays inside it even when it is filled.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return QString::fromLocal8Bit(buf, int(n));
}

QString programFolder() {
    // Without the executable's path there is no program folder; falling back
    // to the working folder would load modules from wherever the user stands.
    const QString exe = programPath();
    if (exe.isEmpty()) return {};
    return QFileInfo(exe).absolutePath();
}

} // namespace kp::win
