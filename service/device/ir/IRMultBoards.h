// IR multi-touch boards: the touch-report parser shared with the composite
// boards, the HID commands of the bulk transport (data-mode switch, edge
// gains, firmware reset) and the reader threads: one thread for boards that
// send finished touch points, and for boards that send their raw light-path
// values over a bulk endpoint a control thread (HID channel, mode switches,
// silence watch) that starts a bulk receiver and a processing thread feeding
// the board's multi-touch engine.
#pragma once

#include "service/device/DeviceTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class HIDDevice;

// The bulk endpoint of one board, as the receiver thread reads it.
class IRBulkChannel {
public:
    virtual ~IRBulkChannel() = default;
    virtual bool Open() = 0;
    // Bytes read (0 when nothing came within timeoutMs), negative on error.
    virtual int Read(uint8_t* buffer, int length, int timeoutMs) = 0;
    virtual void Close() = 0;
};
using IRBulkChannelFactory = std::function<std::unique_ptr<IRBulkChannel>()>;
// Installs how the receiver thread opens the bulk endpoint (null: the USB
// transport over libusb-1.0).
void setIRBulkChannelFactory(IRBulkChannelFactory factory);

// Results of IRMULTHID_PressXYPos.
enum : int {
    kIRMultPoints = 1,
    kIRMultMoreReleases = 3,
    kIRMultHeartbeat = 10,
};

// Parses one report (64 bytes; 32 for the two-point board, point count 9).
int IRMULTHID_PressXYPos(int comNo, const uint8_t* report, int pointCount);
void IRMULTHID_ResetState();

// 0 success, 1 failure.
int IRMULTHID_BulkSwitchMode(HIDDevice* device, int mode, int threshold);
int IRMULTHID_BulkSetIncrInfo(HIDDevice* device);
int HID_ResetFirmware(HIDDevice* device);

int IRMULTHID_ThreadFn(CONNECTINFO* record);
int LXCCDHID_ThreadFn(CONNECTINFO* record);
int IRMULTCtrlHID_ThreadFn(CONNECTINFO* record);
int IRMULTLIBUSBRcv_ThreadFn(CONNECTINFO* record);
int IRMULTLIBUSBProc_ThreadFn(CONNECTINFO* record);

// Process-wide state of the bulk boards.
extern std::atomic<int32_t> g_nIRMultBulkStop;     // 1 ends the receiver thread
extern std::atomic<int32_t> g_nIRMultLastBulkTime; // last bulk or HID activity
constexpr int kIRMultSilenceMs = 2000;
constexpr int kIRMultTubeConfigAttempts = 10;
