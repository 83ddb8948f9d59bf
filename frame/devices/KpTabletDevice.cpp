/*
 * Turns Qt tablet events into queued packets and uses them to refine the pen calls that come from
 * the canvas. KpTabletCtrl filters application events into a bounded queue; each pen call of
 * KpStandardDevice drains that queue through newest and takes time and pressure from the last
 * packet. The last routed position and pressure are kept, because later moves and the lift fall
 * back on them. An eraser contact switches the tool in PenDown and switches it back in PenUp.
 */
#include "frame/devices/KpTabletDevice.h"

#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpModules.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QLoggingCategory>
#include <QTabletEvent>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTablet, "kp.frame.devices.tablet")

namespace {
bool g_assumeTablet = false;

bool tabletKnown() {
    if (g_assumeTablet) return true;
    for (const QInputDevice* d : QInputDevice::devices()) {
        const auto t = d->type();
        if (t == QInputDevice::DeviceType::Stylus || t == QInputDevice::DeviceType::Airbrush ||
            t == QInputDevice::DeviceType::Puck)
            return true;
    }
    return false;
}
} // namespace

void KpTabletCtrl::setAssumeTablet(bool on) { g_assumeTablet = on; }

KpTabletCtrl::KpTabletCtrl() = default;

KpTabletCtrl::~KpTabletCtrl() {
    // The application object may already be gone when the control is destroyed, so it is checked
    // again before the filter is removed.
    if (m_loaded && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool KpTabletCtrl::Load() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !tabletKnown()) return false;
    QCoreApplication::instance()->installEventFilter(this);
    m_loaded = true;
    return true;
}

bool KpTabletCtrl::OpenContext(HWND window) {
    m_window = window;
    return m_loaded;
}

std::vector<KpTabletPacket> KpTabletCtrl::PacketsGet() {
    std::vector<KpTabletPacket> out(m_queue.begin(), m_queue.end());
    m_queue.clear();
    return out;
}

bool KpTabletCtrl::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        const auto* t = static_cast<QTabletEvent*>(event);
        KpTabletPacket p;
        p.time = uint32_t(t->timestamp());
        p.buttons = uint32_t(t->buttons());
        p.x = float(t->globalPosition().x());
        p.y = float(t->globalPosition().y());
        p.pressure = std::clamp(float(t->pressure()), 0.0f, maxPressure());
        p.eraser = t->pointerType() == QPointingDevice::PointerType::Eraser;
        // With 128 packets queued, the oldest is dropped before the new one is added, so an
        // undrained queue stays bounded.
        if (m_queue.size() >= kQueueSize) m_queue.pop_front(); // the newest packets matter
        m_queue.push_back(p);
        break;
    }
    case QEvent::TabletEnterProximity:
        if (onProximity) onProximity(true);
        break;
    case QEvent::TabletLeaveProximity:
        if (onProximity) onProximity(false);
        break;
    default: break;
    }
    // The base filter returns false, so the tablet events still reach their receivers.
    return QObject::eventFilter(watched, event);
}

KpStandardDevice::~KpStandardDevice() = default;

bool KpStandardDevice::Open() {
    m_ctrl = std::make_unique<KpTabletCtrl>();
    if (m_ctrl->Load() && m_ctrl->OpenContext(m_clientWindow)) {
        // Capturing this holds because the device owns the control, which is destroyed with it.
        m_ctrl->onProximity = [this](bool in) { SetPressureFloor(in); };
        return true;
    }
    // Without a control, newest answers false and the pen calls use the canvas values.
    m_ctrl.reset();
    qCInfo(lcTablet) << "no pen tablet";
    return false;
}

// Empties the whole queue even though one packet is used: with pressures 0.2, 0.4 and 0.5 queued,
// 0.5 is returned and the others are gone.
bool KpStandardDevice::newest(KpTabletPacket* out) {
    if (!m_ctrl) return false;
    const std::vector<KpTabletPacket> packets = m_ctrl->PacketsGet();
    if (packets.empty()) return false;
    *out = packets.back();
    return true;
}

HRESULT KpStandardDevice::PenDown(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    ULONG branch = 0;
    // Cleared first, so that the tool of an earlier contact does not linger when no modules object
    // is available.
    m_penModule = 0;
    if (kp::ComPtr<IKpModules> m = modules()) m->GetPenModuleID(-1, &m_penModule, &branch);
    KpTabletPacket p;
    if (newest(&p)) {
        time = p.time;
        pressure = p.pressure / m_ctrl->maxPressure();
        if (p.eraser && !penDown()) {
            if (kp::ComPtr<IKpModules> m = modules()) m->ProcessSwitchModule(kp::modules::kModuleEraser, kp::modules::kEraserPixelBranch, KpVariant(QStringLiteral("Pixel")), -1);
            m_erasing = true;
        }
    }
    if (pressureFloor()) pressure = std::max(pressure, 0.01f);
    return RoutePenDown(pen, x, y, time, pressure, mgr);
}

HRESULT KpStandardDevice::PenMove(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    KpTabletPacket p;
    // Taken before the hover test, so that packets from hovering do not pile up until the next
    // contact.
    const bool have = newest(&p);
    if (!penDown()) return RouteHover(pen, x, y, time, pressure, mgr);
    // Packet pressure is followed only when PenDown found module 2; with other modules the last
    // routed pressure is repeated.
    if (have && m_penModule == 2) return RoutePenMove(pen, x, y, p.time, p.pressure / m_ctrl->maxPressure(), mgr);
    return RoutePenMove(pen, x, y, time, m_lastPressure, mgr);
}

HRESULT KpStandardDevice::RoutePenMove(int pen, float x, float y, uint32_t time, float pressure, IKpMessageMgr* mgr) {
    const HRESULT hr = CKpDevice::RoutePenMove(pen, x, y, time, pressure, mgr);
    // Remembered after routing, for the next PenMove and for PenUp.
    m_lastX = x;
    m_lastY = y;
    m_lastPressure = pressure;
    return hr;
}

HRESULT KpStandardDevice::PenUp(int pen, float x, float y, uint32_t time, float, IKpMessageMgr* mgr) {
    KpTabletPacket p;
    // With a packet queued, the lift is placed at the last routed position and x and y are
    // ignored; without one, x and y are used with the last routed pressure.
    const HRESULT hr = newest(&p) ? RoutePenUp(pen, m_lastX, m_lastY, p.time, p.pressure / m_ctrl->maxPressure(), mgr)
                                  : RoutePenUp(pen, x, y, time, m_lastPressure, mgr);
    // The tool changes back after the lift is routed, so the lift still belongs to the eraser
    // contact.
    if (m_erasing) {
        m_erasing = false;
        if (kp::ComPtr<IKpModules> m = modules()) m->Switch2PreCommand(-1, PreStrokeCommand, KpVariant());
    }
    return hr;
}
