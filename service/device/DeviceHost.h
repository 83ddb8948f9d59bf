// What the board device layer needs of the rest of the board service, behind
// small interfaces: the pen-processing layer (connection pool and pen
// dispatcher), the service clock and the configuration values the scans read.
// The service installs the real implementations at start-up; tests install
// recording ones.
#pragma once

#include "service/device/DeviceTypes.h"
#include "service/shell/ConfigTable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdint>

namespace kp::device {

// The pen-processing layer as the device layer sees it.
class IBoardHost {
public:
    virtual ~IBoardHost() = default;

    // Puts the board into a free pool slot; 0 on success, -1 when refused.
    virtual int BoardConnected(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq) = 0;
    // Ends the pen of that connection and removes the board from the pool.
    virtual void BoardDisconnected(int comNo) = 0;
    // One pen event of a connected board.
    virtual void ProcessCursorData(int comNo, int penId, int penType, int x, int y,
                                   int parm1, int parm2, int parm3, int parm4) = 0;
    // A pen taken from the tray (1 to 4, 0 none) with the board's tray code.
    virtual void ProcessPentrayData(int comNo, int selectedPen, int code) = 0;
    // A press of one of the board's hotkey buttons.
    virtual void ProcessButtonData(int comNo, int key) = 0;
    // Ends the pen contact of a board (pen id 0: every pen of the board).
    virtual void PenLeftBoard(int comNo, int penId, int leftType, int position) = 0;
    // The reader's catch-up flag (0, or 3 when frames were dropped).
    virtual void SetMouseRate(int rate) = 0;

    // Number of boards in the pool.
    virtual int ConnectedCount() = 0;
    // Slot index 0 to 7 holding the connection number, -1 when none does.
    virtual int GetSeq(int comNo) = 0;
    // The pool's own records of a slot (null for a bad or free slot). They
    // stay valid while the board is in the pool.
    virtual CONNECTINFO* SlotConnectInfo(int seq) = 0;
    virtual FREQINFO* SlotFreqInfo(int seq) = 0;
    // Calibrates a slot from 17 points given as x, y pairs (34 values), as a
    // board's flash holds them; 0 done, -1 refused. Hosts without
    // calibration refuse.
    virtual int SetCalInfo(int seq, int pointsNum, const int32_t* xy) {
        (void)seq;
        (void)pointsNum;
        (void)xy;
        return -1;
    }
    // The nine screen points derived from a slot's calibration, in board
    // units, as x, y pairs in row order of a 3 x 3 grid (top-left corner
    // first, bottom-right last); 0 done, -1 when the slot is free or not
    // calibrated. Hosts without calibration refuse.
    virtual int SlotScreenPoints(int seq, int32_t* xy18) {
        (void)seq;
        (void)xy18;
        return -1;
    }
    // The 34 calibration values of a slot as a board's flash holds them (17
    // points as x, y pairs); 0 done, -1 when the slot is free or not
    // calibrated. Hosts without calibration refuse.
    virtual int SlotCalibrationValues(int seq, int32_t* values34) {
        (void)seq;
        (void)values34;
        return -1;
    }
};

// The host in use. Without an installed host every board is refused and
// events go nowhere.
IBoardHost& boardHost();
// Installs a host (null restores the refusing one). The caller keeps it alive.
void setBoardHost(IBoardHost* host);

// The service clock as the device layer uses it: milliseconds (only ever
// compared as the absolute difference of two readings) and sleeping.
class IDeviceClock {
public:
    virtual ~IDeviceClock() = default;
    virtual int32_t nowMs() = 0;
    virtual void sleepMs(int ms) = 0;
    // Waits at most ms for the descriptor to become readable (or hung up):
    // above 0 when it is, 0 on time-out, -1 on error.
    virtual int waitReadable(int fd, int ms);
    // Waits at most ms on the condition (woken early by a notify); the lock
    // is held on entry and on return.
    virtual void waitOn(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int ms);
};

// The clock in use (the service clock unless one was installed).
IDeviceClock& deviceClock();
void setDeviceClock(IDeviceClock* clock);

// Milliseconds between two readings of the clock, as an absolute difference.
inline int32_t elapsedBetween(int32_t start, int32_t now) {
    int64_t d = int64_t(now) - int64_t(start);
    return int32_t(d < 0 ? -d : d);
}

// Configuration values the device layer reads on use. The shell fills them
// from the service configuration at start-up; the defaults are those of an
// absent key, taken from the service's configuration key table.
struct DeviceConfig {
    int totalConnect = ConfigDefault("COMMON/totalconnect");
    int dual = ConfigDefault("COMMON/DUAL");
    int manufacture = ConfigDefault("COMMON/manufacture");
    int supportZelk = ConfigDefault("COMMON/supportzelk");
    int oemBoard = ConfigDefault("COMMON/oemboard");
    int hotkeyFlag = ConfigDefault("HOTKEYSET/hotkeyflag");
    int hotkeyExpressKey = ConfigDefault("HOTKEYSET/expresskey");
    int hotkeyLeftKey = ConfigDefault("HOTKEYSET/leftkey");
    int hotkeyRightKey = ConfigDefault("HOTKEYSET/rightkey");
    int hotkeyLevelKey = ConfigDefault("HOTKEYSET/levelkey");
    int hotkeyHeight = ConfigDefault("HOTKEYSET/height");
    int hotkeyWidth = ConfigDefault("HOTKEYSET/width");
    int hotkeyInterval = ConfigDefault("HOTKEYSET/interval");
    // COMMON/usebulk: IR multi-touch boards that offer bulk transport use it.
    int useBulk = ConfigDefault("COMMON/usebulk");
    // EMIRPARAM/posrate0..7: mapping of composite boards' EM coordinates.
    float posRate[8] = {1.9315259f, 0.014068f, -0.0f, -245.38925f,
                        0.003991f, -2.711368f, -0.0f, 32849.547f};
};

DeviceConfig& deviceConfig();

// Composite board double mode (1: both pens reported) and the open state of
// the board-information writer; both change how EM positions are mapped.
extern std::atomic<int> g_nEMIRDoubleMode;
extern std::atomic<int> g_nBoardInfoWriterOpen;

} // namespace kp::device
