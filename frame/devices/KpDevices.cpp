/*
 * Owns the frame's input devices, chooses the current one and passes board messages on to it. The
 * list holds the devices, and the current device is a plain pointer into it, so the two must
 * change together. Opening takes the first configured type that works and adds the mouse device
 * when no board or tablet opened. While the board-service client is not current, a timer looks for
 * the service window, and the client takes over when the service reports a board.
 */
#include "frame/devices/KpDevices.h"

#include "frame/devices/KpPureHIDDevice.h"
#include "frame/devices/KpTabletDevice.h"
#include "frame/devices/KpUnifiedDevice.h"
#include "interfaces/KpBoardLink.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDevices, "kp.frame.devices")

namespace {
const QString kServiceTitle = kp::boardlink::ServiceWindowTitle();
constexpr int kServiceAnswerMs = 3000;

// The watch's registration with a service window; 0 when it does not answer.
LRESULT askService(HWND service, int code, intptr_t value) {
    // No answer within the limit and an answer of 0 look the same to the caller.
    const kp::win::SendOutcome out = kp::win::SendMessageEx(service, kKpMsgBoardEvent, WPARAM(code), LPARAM(value),
                                                            kServiceAnswerMs);
    return out.delivered ? out.result : 0;
}
} // namespace

CKpDevices::CKpDevices(IUnknown* frameObject, IKpDeviceFrame* frame) : m_frame(frame) {
    if (frameObject) {
        // A frame without a message manager is tolerated: the pointer stays null and
        // OnDeviceMessage then forwards nothing to the current device.
        if (FAILED(frameObject->QueryInterface(kp::iidOf<IKpMessageMgr>(), m_messageMgr.putVoid())))
            qCWarning(lcDevices) << "the main frame gives no message manager; board messages are not forwarded";
    }
    // Maps a type code to a device that is not yet opened. The lambda keeps `this`, so it must not
    // outlive the object.
    m_maker = [this](int type, HWND client) -> std::unique_ptr<CKpDevice> {
        switch (type) {
        case kpDeviceMouse: return std::make_unique<CKpDeviceMouse>(m_frame, client);
        case kpDeviceUnified: return std::make_unique<KpUnifiedDevice>(m_frame, client);
        case kpDevicePureHID: return std::make_unique<KpPureHIDDevice>(m_frame, client);
        case kpDeviceTablet: return std::make_unique<Kp180Device>(m_frame, client);
        default: return nullptr;
        }
    };
}

CKpDevices::~CKpDevices() {
    // The timer goes first, because its callback works on this object and can change the device
    // list.
    m_serviceWatch.reset();
    ClearDevices();
}

std::unique_ptr<CKpDevice> CKpDevices::CreateDevice(HWND clientWindow, int type) {
    std::unique_ptr<CKpDevice> dev = m_maker ? m_maker(type, clientWindow) : nullptr;
    if (!dev) return nullptr;
    // A device that fails to open is destroyed on this return, so the list receives opened devices
    // only.
    if (!dev->Open()) return nullptr;
    dev->setOpened(true);
    return dev;
}

bool CKpDevices::NeedsMouseDevice() const {
    // The mouse type is 0 and matches no mask. The others each do: 4 is in 0x7E and 0xC, 256 and
    // 512 are in 0x300.
    for (const auto& d : m_devices)
        if (d->opened() && (d->GetType() & (kKpBoardTypeMask | kKpBoardTypeMask2 | kKpTabletTypeMask)))
            return false;
    return true;
}

bool CKpDevices::OpenDevices(HWND clientWindow) {
    m_clientWindow = clientWindow;
    bool found = false;
    // The order of the types is their priority, since the loop ends at the first device that
    // opens.
    for (int type : m_types) {
        std::unique_ptr<CKpDevice> dev = CreateDevice(clientWindow, type);
        if (!dev) continue;
        // The pointer stays good after the move below: moving a unique_ptr into the list does not
        // move the device it owns.
        if (dev->opened()) m_current = dev.get();
        qCInfo(lcDevices) << "input device" << dev->GetName() << "type" << dev->GetType() << "opened";
        m_devices.push_back(std::move(dev));
        found = true;
        break;
    }
    // The mouse device does not change the result: the function answers false when it is the only
    // one that opened.
    if (NeedsMouseDevice()) {
        std::unique_ptr<CKpDevice> mouse = CreateDevice(clientWindow, kpDeviceMouse);
        if (mouse) {
            m_current = mouse.get();
            m_devices.push_back(std::move(mouse));
        }
    }
    // The watch also runs beside a tablet or HID device; only a current board-service client makes
    // it unnecessary.
    watchForService(!clientCurrent());
    return found;
}

bool CKpDevices::clientCurrent() const { return m_current && m_current->GetType() == kpDeviceUnified; }

bool CKpDevices::watchingForService() const { return m_serviceWatch && m_serviceWatch->isActive(); }

void CKpDevices::watchForService(bool on) {
    if (!on) {
        if (m_serviceWatch) m_serviceWatch->stop();
        return;
    }
    // A QTimer needs a Qt application to run. Without one there is no periodic watch, but
    // LookForBoardService can still be called directly.
    if (!QCoreApplication::instance()) return;
    // The timer is made and connected once, then only stopped and started. Connecting at every
    // start would run the callback several times per tick.
    if (!m_serviceWatch) {
        m_serviceWatch = std::make_unique<QTimer>();
        m_serviceWatch->setInterval(kServiceWatchMs);
        QObject::connect(m_serviceWatch.get(), &QTimer::timeout, [this] { LookForBoardService(); });
    }
    if (!m_serviceWatch->isActive()) m_serviceWatch->start();
}

bool CKpDevices::LookForBoardService() {
    if (clientCurrent()) {
        watchForService(false);
        return true;
    }
    // A service window already registered with posts its board event 10
    // when a board connects: nothing to ask it meanwhile.
    if (m_seenService && kp::win::IsWindow(m_seenService)) return false;
    // Reached when no window is remembered or the remembered one is gone, so a restarted service
    // is registered with again.
    const HWND service = kp::win::FindWindow(QString(), kServiceTitle);
    if (!service || !kp::win::IsWindow(service)) {
        m_seenService = nullptr;
        return false;
    }
    // A service the frame window is not registered with (started after the
    // application, or started again): register now, so that it posts its
    // board events to the frame; an answer 1 says that it serves a board.
    m_seenService = service;
    qCInfo(lcDevices) << "board service window found; registering the frame window";
    // The window is remembered before it is asked, so an answer of 0 is not followed by the same
    // question at each tick. A board that connects later arrives as event 10 through
    // OnDeviceMessage.
    if (askService(service, 100, reinterpret_cast<intptr_t>(m_clientWindow)) == 0) return false;
    return takeBoardService();
}

bool CKpDevices::takeBoardService() {
    if (clientCurrent()) return true;
    // The client is opened before the list is touched. If that fails, the present device stays
    // current and the watch goes on.
    std::unique_ptr<CKpDevice> client = CreateDevice(m_clientWindow, kpDeviceUnified);
    if (!client) return false;
    // The board-service client takes the mouse device's place.
    m_current = client.get();
    // The current pointer has already moved to the client, so erasing the mouse device leaves
    // nothing pointing at it. A tablet or HID device stays in the list but is no longer current.
    m_devices.erase(std::remove_if(m_devices.begin(), m_devices.end(),
                                   [](const std::unique_ptr<CKpDevice>& d) { return d->GetType() == kpDeviceMouse; }),
                    m_devices.end());
    m_devices.push_back(std::move(client));
    watchForService(false);
    // The name is read through the current pointer, because the local owner is empty after the
    // move into the list.
    qCInfo(lcDevices) << "the board service serves a board: input device" << m_current->GetName() << "opened";
    return true;
}

void CKpDevices::ClearDevices() {
    watchForService(false);
    // Cleared before the devices are deleted, so a call arriving meanwhile finds no current device
    // and not one being destroyed.
    m_current = nullptr;
    // In list order, each before the next is deleted.
    for (auto& d : m_devices) d.reset();
    m_devices.clear();
}

// The list keeps ownership; the pointer is good until ClearDevices. The tablet type 4 matches the
// mask 0xC, while 0, 256 and 512 do not.
CKpDevice* CKpDevices::GetTabletDevice() const {
    for (const auto& d : m_devices)
        if (d->GetType() & kKpTabletTypeMask) return d.get();
    return nullptr;
}

void CKpDevices::SetPressureFloor(bool on) {
    if (CKpDevice* t = GetTabletDevice()) t->SetPressureFloor(on);
}

LRESULT CKpDevices::OnDeviceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kKpMsgTabletProximity) {
        // Only the low word counts: 0x00010000 turns the floor off, 0x00010001 turns it on.
        SetPressureFloor((lParam & 0xFFFF) != 0);
        return 0;
    }
    // Board event 10 of the service: a first board connected (1) or the last gone (0).
    if (message == kKpMsgBoardEvent && (wParam & 0xFFFF) == 10 && (lParam == 0 || lParam == 1)) {
        // A current client is told of either change. Without one, a 1 makes the client take over
        // and a 0 needs no action. Both are used up here and do not reach OnBoardEventMessage;
        // event 10 with another value takes the ordinary route below.
        if (auto* client = dynamic_cast<KpUnifiedDevice*>(clientCurrent() ? m_current : nullptr))
            client->BoardConnectionChanged(int(lParam));
        else if (lParam == 1)
            takeBoardService();
        return 0;
    }
    // Messages that arrive before opening or after clearing are dropped here.
    if (!m_current || !m_messageMgr) return 0;
    switch (message) {
    // The handlers' results are discarded; the sender gets 0 whatever they answer.
    case kKpMsgBoardPen: m_current->OnPenPointMessage(wParam, lParam, m_messageMgr.get()); break;
    case kKpMsgBoardEvent: m_current->OnBoardEventMessage(wParam, lParam, m_messageMgr.get()); break;
    case kKpMsgBoardButton: m_current->OnButtonMessage(wParam, lParam, m_messageMgr.get()); break;
    default: break;
    }
    return 0;
}

// The calls from here on go to the current device and fall back to a neutral answer when there is
// none.
void CKpDevices::ShowKeyEditor() { if (m_current) m_current->ShowKeyEditor(); }
void CKpDevices::ShowPenButtonSetup() { if (m_current) m_current->ShowPenButtonSetup(); }
QString CKpDevices::GetName() const { return m_current ? m_current->GetName() : QStringLiteral("Device"); }
void CKpDevices::SendCommand(int code, intptr_t value) {
    // Commands go to every device in the list, not just to the current one.
    for (auto& d : m_devices) d->SendCommand(code, value);
}
void CKpDevices::ReloadSolutions() { if (m_current) m_current->ReloadSolutions(); }
int CKpDevices::GetSolutionId() { return m_current ? m_current->GetSolutionId() : -1; }
void CKpDevices::SwitchPen(int count) { if (m_current) m_current->SwitchPen(count); }
bool CKpDevices::IsPenSwitchAvailable() const { return m_current && m_current->IsPenSwitchAvailable(); }
// With no device the answer is false, though the base device itself answers true.
bool CKpDevices::AfterOpen() { return m_current ? m_current->AfterOpen() : false; }
