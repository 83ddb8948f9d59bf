#include "frame/devices/KpDevices.h"

#include "frame/devices/KpPureHIDDevice.h"
#include "frame/devices/KpTabletDevice.h"
#include "frame/devices/KpUnifiedDevice.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDevices, "kp.frame.devices")

CKpDevices::CKpDevices(IUnknown* frameObject, IKpDeviceFrame* frame) : m_frame(frame) {
    if (frameObject) {
        if (FAILED(frameObject->QueryInterface(kp::iidOf<IKpMessageMgr>(), m_messageMgr.putVoid())))
            qCWarning(lcDevices) << "the main frame gives no message manager; board messages are not forwarded";
    }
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

CKpDevices::~CKpDevices() { ClearDevices(); }

std::unique_ptr<CKpDevice> CKpDevices::CreateDevice(HWND clientWindow, int type) {
    std::unique_ptr<CKpDevice> dev = m_maker ? m_maker(type, clientWindow) : nullptr;
    if (!dev) return nullptr;
    if (!dev->Open()) return nullptr;
    dev->setOpened(true);
    return dev;
}

bool CKpDevices::NeedsMouseDevice() const {
    for (const auto& d : m_devices)
        if (d->opened() && (d->GetType() & (kKpBoardTypeMask | kKpBoardTypeMask2 | kKpTabletTypeMask)))
            return false;
    return true;
}

bool CKpDevices::OpenDevices(HWND clientWindow) {
    bool found = false;
    for (int type : m_types) {
        std::unique_ptr<CKpDevice> dev = CreateDevice(clientWindow, type);
        if (!dev) continue;
        if (dev->opened()) m_current = dev.get();
        qCInfo(lcDevices) << "input device" << dev->GetName() << "type" << dev->GetType() << "opened";
        m_devices.push_back(std::move(dev));
        found = true;
        break;
    }
    if (NeedsMouseDevice()) {
        std::unique_ptr<CKpDevice> mouse = CreateDevice(clientWindow, kpDeviceMouse);
        if (mouse) {
            m_current = mouse.get();
            m_devices.push_back(std::move(mouse));
        }
    }
    return found;
}

void CKpDevices::ClearDevices() {
    m_current = nullptr;
    // In list order, each before the next is deleted.
    for (auto& d : m_devices) d.reset();
    m_devices.clear();
}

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
        SetPressureFloor((lParam & 0xFFFF) != 0);
        return 0;
    }
    if (!m_current || !m_messageMgr) return 0;
    switch (message) {
    case kKpMsgBoardPen: m_current->OnPenPointMessage(wParam, lParam, m_messageMgr.get()); break;
    case kKpMsgBoardEvent: m_current->OnBoardEventMessage(wParam, lParam, m_messageMgr.get()); break;
    case kKpMsgBoardButton: m_current->OnButtonMessage(wParam, lParam, m_messageMgr.get()); break;
    default: break;
    }
    return 0;
}

void CKpDevices::ShowKeyEditor() { if (m_current) m_current->ShowKeyEditor(); }
void CKpDevices::ShowPenButtonSetup() { if (m_current) m_current->ShowPenButtonSetup(); }
QString CKpDevices::GetName() const { return m_current ? m_current->GetName() : QStringLiteral("Device"); }
void CKpDevices::SendCommand(int code, intptr_t value) {
    for (auto& d : m_devices) d->SendCommand(code, value);
}
void CKpDevices::ReloadSolutions() { if (m_current) m_current->ReloadSolutions(); }
int CKpDevices::GetSolutionId() { return m_current ? m_current->GetSolutionId() : -1; }
void CKpDevices::SwitchPen(int count) { if (m_current) m_current->SwitchPen(count); }
bool CKpDevices::IsPenSwitchAvailable() const { return m_current && m_current->IsPenSwitchAvailable(); }
bool CKpDevices::AfterOpen() { return m_current ? m_current->AfterOpen() : false; }
