/*
 * Works out from the environment, the arguments and a trial connection why no window system would
 * answer, and returns an empty text where it cannot tell. displayProblem() first settles which
 * platform is wanted, then what DISPLAY names, and hands only a local, numeric display to
 * localXServerListens().
 */
#include "platform/win/KpDisplayCheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kp::win {

namespace {

// Whether a local X server listens for display number `display`.
bool localXServerListens(const QByteArray& display) {
    const QByteArray path = "/tmp/.X11-unix/X" + display;
    for (bool abstract : {true, false}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true; // cannot tell: leave it to the toolkit
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(addr.sun_path + offset, path.constData(), size_t(path.size()));
        // An abstract name starts with a zero byte and ends where the length says, while a file
        // path counts its closing zero. For display 0 the path has 17 bytes, so both lengths come
        // to the offset of sun_path plus 18.
        const socklen_t len =
            socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()) + (abstract ? 0 : 1));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
        ::close(fd);
        if (ok)
            return true;
    }
    return false;
}

} // namespace

QString displayProblem(int argc, char** argv) {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The last matching argument wins and overrides the variable.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const bool wantsXcb = platform.startsWith("xcb");
    if (!platform.isEmpty() && !wantsXcb && !platform.startsWith("wayland"))
        return {};
    if (platform.startsWith("wayland"))
        return wayland.isEmpty() ? QStringLiteral("WAYLAND_DISPLAY is not set") : QString();
    if (!wantsXcb && !wayland.isEmpty())
        return {};
    if (display.isEmpty())
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    // ":N", ":N.S" and "unix:N" are local servers; a remote one is left to
    // the toolkit.
    const int colon = display.lastIndexOf(':');
    const QByteArray host = colon >= 0 ? display.left(colon) : display;
    if (colon < 0 || !(host.isEmpty() || host == "unix"))
        return {};
    QByteArray number = display.mid(colon + 1);
    if (const int dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot);
    // For "unix:1.0" the host is "unix" and the number is cut to "1". Text that is no number is
    // left to the toolkit.
    bool numeric = false;
    number.toInt(&numeric);
    if (!numeric || localXServerListens(number))
        return {};
    return QStringLiteral("no X server answers on DISPLAY=%1").arg(QString::fromLocal8Bit(display));
}

} // namespace kp::win
