// The board service's table of connected boards: eight slots, each with the
// connection record the device layer filled, the board's hotkey layout, its
// pen frequency windows (EM boards) and the calibration the pen layer derived.
// Boards are found by slot index ("seq") or by connection number ("comNo").
#pragma once

#include "platform/win/KpWinTypes.h"
#include "service/device/DeviceTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class IPubAppLink;

// Number of board slots, of calibration points per board and of pens per slot.
constexpr int KP_POOL_SLOTS = 8;
constexpr int KP_CAL_POINTS = 17;
constexpr int KP_STD_POINTS = 13;
constexpr int KP_SLOT_PENS = 10;

// Places in HOTKEYINFO::keyTable of the strip areas and key sizes that
// SetCalInfo computes in board coordinates: left, right and bottom ("level")
// strip areas (left, top, right, bottom of the first key), the per-key offsets
// across each strip, then key height, width and gap of each strip.
enum : int {
    HK_LEFT_AREA = 0,
    HK_RIGHT_AREA = 4,
    HK_LEVEL_AREA = 8,
    HK_LEFT_OFFSET = 12,
    HK_RIGHT_OFFSET = 13,
    HK_LEVEL_OFFSET = 14,
    HK_LEFT_SIZE = 15,  // height, width, gap
    HK_RIGHT_SIZE = 18,
    HK_LEVEL_SIZE = 21,
};

// Working modes of a slot (comStatus).
enum : int32_t {
    COMSTATUS_NORMAL = 0,
    COMSTATUS_CALIBRATE = 1,
    COMSTATUS_TEST = 2,
    COMSTATUS_LINEARTEST = 3,
};

// The pen layer's calibration of one slot.
struct CALIBRATEINFO {
    int32_t IsCalibrateOK = 0;
    POINT points[KP_CAL_POINTS] = {}; // as received: 0 centre, 1..8 ring from top-left clockwise,
                                      // 9/10 left strip, 11/12 right strip, 13/14 bottom strip, 15/16 extra
    int32_t nRLFlag = 0;        // 1 when the board's x axis runs opposite to the screen's
    int32_t nUDFlag = 0;        // 1 when the board's y axis runs opposite to the screen's
    POINT std[KP_STD_POINTS] = {}; // standard points S0..S12
    double R[6] = {};           // ratios R1..R6
};

// Settings the pool reads (hotkey flag, the hotkey set that replaces a
// board's layout, the dual-board setting, the composite source).
struct PoolSettings {
    int32_t hotkeyFlag = 1;
    int32_t expressKey = 0, leftKey = 0, rightKey = 0, levelKey = 0;
    int32_t height = 0, width = 0, interval = 0;
    int32_t dualMode = 0;
    int32_t compositeSource = 2;
};

class CConnectPool {
public:
    CConnectPool();

    // Claims the first free slot; -1 when eight boards are pooled already.
    int AddToPool(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq);
    // Frees the slot of comNo; -1 when none matches.
    int RemoveFromPool(int comNo);

    int GetSeq(int comNo) const;
    int GetValidSeq(int n) const;
    int GetFirstSeq() const;
    int TotalNum() const { return m_nTotalNum.load(std::memory_order_acquire); }
    bool IsUsed(int seq) const;

    // Asks every reader thread to stop and waits (waitMs, 2500 in service).
    void CloseAllConnect(int waitMs = 2500);
    // True when the slot holding comNo was asked to stop (or holds none).
    bool IsStopRequested(int comNo) const;

    // Computes the slot's calibration from 17 points; -1 for a bad slot, a
    // wrong count or points that give no mapping (the previous calibration stays).
    int SetCalInfo(int seq, int pointsNum, const POINT* points);
    // True when 17 points give a usable mapping: the ring's top and bottom
    // points lie on opposite sides of the centre row, left and right on
    // opposite sides of the centre column. Points that mark "not calibrated"
    // (centre at (0, 0) or (65535, 65535)) count as usable.
    static bool CalPointsUsable(const POINT* points);
    int GetBoardDescription(int seq, char* driverVersion, char* firmwareVersion,
                            char* description, char* serialNumber);
    int GetCalibrateSeq(const CONNECTINFO& con) const;

    // The slot's working mode, safe to read and change from any thread.
    int32_t GetComStatus(int seq) const;
    void SetComStatus(int seq, int32_t status);

    void setAppLink(IPubAppLink* link) { m_app = link; }
    PoolSettings& settings() { return m_settings; }
    const PoolSettings& settings() const { return m_settings; }

    // Records in slot order, as the rest of the service addresses them.
    CONNECTINFO ConInfo[KP_POOL_SLOTS]{};
    HOTKEYINFO HotInfo[KP_POOL_SLOTS]{};
    FREQINFO FreqInfo[KP_POOL_SLOTS]{};
    CALIBRATEINFO CalInfo[KP_POOL_SLOTS]{};

private:
    void slotTableText(char* out, int size) const;

    std::atomic<int32_t> m_nTotalNum{0};
    std::atomic<int32_t> m_slot[KP_POOL_SLOTS];
    mutable std::mutex m_lock;
    IPubAppLink* m_app = nullptr;
    PoolSettings m_settings;
};

// Text of a board family as the board description shows it.
const char* boardFamilyText(int boardType, int compositeSource);
