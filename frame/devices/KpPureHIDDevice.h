// KpPureHIDDevice: the device used when a board is connected but the board
// service does not serve it (the board then reaches the desktop as a plain
// HID touch and mouse device). It declines when the service answers, so that
// the board-service client is used instead; otherwise it opens when a board
// is connected, and keeps the pens apart when the board's pens are
// independent. It routes nothing itself.
#pragma once

#include "frame/devices/KpDevice.h"

#include <functional>

struct KpBoardInfo {
    int independentPens = 0; // 1: the board's pens are independent
    int connected = 0;       // 1: a board is connected
};

class KpPureHIDDevice final : public CKpDevice {
public:
    // Answers 0 and fills the record on success.
    using BoardQuery = std::function<int(KpBoardInfo* info)>;

    KpPureHIDDevice(IKpDeviceFrame* frame, HWND clientWindow);

    bool Open() override;
    bool AfterOpen() override;
    int GetType() const override { return kpDevicePureHID; }
    QString GetName() const override { return QStringLiteral("PureHIDDevice"); }

    // The query every new device uses (null restores the HID enumeration).
    static void setBoardQuery(BoardQuery query);
    // The default query: a board interface (vendor 0x4623 or 0x2757) is
    // enumerated and can be opened through the HID layer.
    static int QueryHidBoards(KpBoardInfo* info);

private:
    BoardQuery m_query;
};
