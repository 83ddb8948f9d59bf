/*
 * Opens the device for a board that is reachable over HID while the board service does not claim
 * it. Open asks the service window first; unless a non-zero answer is delivered it goes on to
 * AfterOpen, which runs the board query and needs both a connected board and a canvas window. Each
 * device copies the process-wide query when it is constructed, so a replacement has to be set
 * before the device is made.
 */
#include "frame/devices/KpPureHIDDevice.h"

#include "interfaces/KpBoardLink.h"
#include "interfaces/IKpModules.h"
#include "platform/hid/KpHid.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPureHid, "kp.frame.devices.purehid")

namespace {
KpPureHIDDevice::BoardQuery& query() {
    static KpPureHIDDevice::BoardQuery q;
    return q;
}
} // namespace

void KpPureHIDDevice::setBoardQuery(BoardQuery q) { query() = std::move(q); }

// Answers 0 with or without a board; the caller tells them apart by connected. independentPens
// stays 0 here, so AfterOpen keeps pens apart only with a replaced query.
int KpPureHIDDevice::QueryHidBoards(KpBoardInfo* info) {
    *info = {};
    kp::hid::IHidBackend& hid = kp::hid::hidBackend();
    for (const std::string& path : hid.enumerate()) {
        kp::hid::HidAttributes ids;
        if (!hid.attributes(path, &ids) || (ids.vendor != 0x4623 && ids.vendor != 0x2757)) continue;
        const int h = hid.open(path);
        if (h < 0) {
            qCInfo(lcPureHid) << "board interface" << QString::fromStdString(path) << "cannot be opened";
            continue;
        }
        // The handle only proved that the interface opens.
        hid.close(h);
        info->connected = 1;
        return 0;
    }
    return 0;
}

KpPureHIDDevice::KpPureHIDDevice(IKpDeviceFrame* frame, HWND clientWindow)
    : CKpDevice(frame, clientWindow), m_query(query() ? query() : BoardQuery(&KpPureHIDDevice::QueryHidBoards)) {}

bool KpPureHIDDevice::Open() {
    const HWND service = kp::win::FindWindow(QString(), kp::boardlink::ServiceWindowTitle());
    if (service && kp::win::IsWindow(service)) {
        const kp::win::SendOutcome out = kp::win::SendMessageEx(
            service, kKpMsgBoardEvent, 100, reinterpret_cast<LPARAM>(m_clientWindow), 3000);
        if (out.delivered && out.result != 0) return false; // the service serves the board
    }
    return AfterOpen();
}

bool KpPureHIDDevice::AfterOpen() {
    if (!m_query) return false;
    KpBoardInfo info;
    if (m_query(&info) != 0) return false;
    if (info.independentPens == 1) {
        if (info.connected != 1) return false;
        if (kp::ComPtr<IKpModules> m = modules()) m->SetPensSame(VARIANT_FALSE);
    }
    if (info.connected != 1) return false;
    LONG canvas = 0;
    if (!canvasWindow(&canvas)) return false;
    qCInfo(lcPureHid) << "board connected without the board service";
    return true;
}
