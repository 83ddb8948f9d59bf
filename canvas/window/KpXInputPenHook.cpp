/*
 * Watches a whole X screen over a connection of its own, separate from Qt's. Install selects raw
 * events on the root window and a socket notifier calls readEvents when data arrives. Each event
 * is filtered by device and button, given the pointer's position and passed to the sink, which by
 * default is the process's hook. The connection and the notifier live from Install to Uninstall.
 */
#include "canvas/window/KpXInputPenHook.h"

#include "canvas/window/KpCanvasWidget.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

Q_DECLARE_LOGGING_CATEGORY(lcCanvas)

KpXInputPenHook::KpXInputPenHook(QString display, Sink sink) : m_name(std::move(display)), m_sink(std::move(sink)) {
    if (!m_sink) m_sink = [](CKpPenHook::Event e, QPoint p) { CKpPenHook::GetHook().Deliver(e, p); };
}

KpXInputPenHook::~KpXInputPenHook() { Uninstall(); }

std::unique_ptr<KpPenHookBackend> KpXInputPenHook::CreateForCurrentDisplay() {
    // Only Qt's platform is tested here; whether the extension exists comes out in Install.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    return std::make_unique<KpXInputPenHook>();
}

bool KpXInputPenHook::Install(bool withMouse) {
    // Installing again starts afresh, so an earlier connection and notifier are not leaked.
    Uninstall();
    m_withMouse = withMouse;
    const QByteArray name = m_name.toLocal8Bit();
    m_display = XOpenDisplay(m_name.isEmpty() ? nullptr : name.constData());
    if (!m_display) return false;
    // major and minor go in as the version this client speaks, 2.0, and come back as the server's.
    int event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error) ||
        XIQueryVersion(m_display, &major, &minor) != Success) {
        qCInfo(lcCanvas) << "the X display has no XInput 2: no global pen hook";
        XCloseDisplay(m_display);
        m_display = nullptr;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllDevices, int(sizeof bits), bits};
    // XInput 2 delivers raw events to root windows only, hence the root as the selected window.
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    // The request would otherwise sit in Xlib's output buffer, and no event would arrive to wake
    // the notifier.
    XFlush(m_display);
    // The notifier has no parent, so Uninstall has to delete it. It is also the connection's
    // context object, so the lambda goes with it.
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readEvents(); });
    m_down = false;
    return true;
}

void KpXInputPenHook::Uninstall() {
    // The notifier goes before the connection, since it watches a descriptor that XCloseDisplay
    // closes.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_display) XCloseDisplay(m_display);
    m_display = nullptr;
    m_down = false;
}

// Needs an open display unless the mouse flag is set. The name is lowercased and searched for
// parts, so "USB Pen" matches "pen"; a device that can't be queried, perhaps just unplugged, does
// not count.
bool KpXInputPenHook::countsAsPen(int deviceId) {
    if (m_withMouse) return true;
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(m_display, deviceId, &count);
    if (!info) return false;
    const QString name = QString::fromLocal8Bit(info->name).toLower();
    XIFreeDeviceInfo(info);
    return name.contains(QLatin1String("pen")) || name.contains(QLatin1String("stylus")) ||
           name.contains(QLatin1String("eraser")) || name.contains(QLatin1String("tablet"));
}

void KpXInputPenHook::readEvents() {
    // The queue is drained completely, because the notifier reports new socket data and not events
    // Xlib has already read into its own queue.
    while (m_display && XPending(m_display) > 0) {
        XEvent ev;
        XNextEvent(m_display, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const int type = cookie->evtype;
        // Each raw event comes once from the physical device and once more
        // through its master pointer: only the physical device's counts.
        const bool fromDevice = raw->deviceid == raw->sourceid;
        // The source test comes first and spares the master pointer's copies a device query.
        const bool pen = fromDevice && countsAsPen(raw->sourceid);
        const int button = raw->detail;
        // raw points into the cookie's data, so what is needed from it has been copied out before
        // this call.
        XFreeEventData(m_display, cookie);
        if (!pen) continue;
        CKpPenHook::Event event;
        // m_down lets motion through only between a press and a release of button 1; other buttons
        // and plain hovering are skipped.
        if (type == XI_RawButtonPress && button == 1) {
            m_down = true;
            event = CKpPenHook::PenDown;
        } else if (type == XI_RawButtonRelease && button == 1) {
            m_down = false;
            event = CKpPenHook::PenUp;
        } else if (type == XI_RawMotion && m_down) {
            event = CKpPenHook::PenMove;
        } else {
            continue;
        }
        // The pointer's place on the screen when the event is read.
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int state = 0;
        // Raw events carry device values rather than a screen position, so the server is asked for
        // it.
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &winX, &winY, &state);
        m_sink(event, QPoint(rootX, rootY));
    }
}
