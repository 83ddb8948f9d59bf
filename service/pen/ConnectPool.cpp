/*
 * Keeps a fixed table of connected boards and turns a board's 17 calibration points into standard
 * points, ratios and hotkey areas. A record is filled in under m_lock and then published by
 * setting its slot to 1; lookups scan the slots without the lock. Calibration needs a slot already
 * in use and leaves its results in CalInfo and, where hotkeys apply, in the slot's keyTable.
 * Stopping works through a flag raised in the records, which a reader thread polls with its comNo.
 * The application link, when set, hears of each arrival and of the pool becoming empty.
 */
#include "service/pen/ConnectPool.h"

#include "service/pen/PubInterfaces.h"
#include "service/pen/PubTrace.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Despite the name, the load has acquire order and pairs with the release store below, so a thread
// that sees a new value also sees what was written before it. Going through atomic_ref lets the
// field stay a plain int32_t, which keeps the record copyable. The const_cast serves the
// atomic_ref type only; nothing is written.
int32_t loadRelaxed(const int32_t& v) {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(v)).load(std::memory_order_acquire);
}

void storeRelaxed(int32_t& v, int32_t value) {
    std::atomic_ref<int32_t>(v).store(value, std::memory_order_release);
}

} // namespace

CConnectPool::CConnectPool() {
    for (int i = 0; i < KP_POOL_SLOTS; ++i) {
        ConInfo[i] = CONNECTINFO{};
        HotInfo[i] = HOTKEYINFO{};
        FreqInfo[i] = FREQINFO{};
    }
    // A slot value of -1 means free and 1 means in use.
    for (auto& s : m_slot)
        s.store(-1, std::memory_order_relaxed);
}

void CConnectPool::slotTableText(char* out, int size) const {
    // The slots are written out one by one, so a change of KP_POOL_SLOTS has to be followed here.
    std::snprintf(out, size, "%d, %d, %d, %d, %d, %d, %d, %d", m_slot[0].load(), m_slot[1].load(),
                  m_slot[2].load(), m_slot[3].load(), m_slot[4].load(), m_slot[5].load(),
                  m_slot[6].load(), m_slot[7].load());
}

// Takes the lowest free slot, so a slot freed by RemoveFromPool is reused before higher ones. The
// comNo is not compared with boards already pooled; if two share one, lookups find the lower slot.
int CConnectPool::AddToPool(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq) {
    int seq = -1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_nTotalNum.load() >= KP_POOL_SLOTS)
            return -1;
        for (int i = 0; i < KP_POOL_SLOTS; ++i) {
            if (m_slot[i].load(std::memory_order_relaxed) != 1) {
                seq = i;
                break;
            }
        }
        if (seq < 0)
            return -1;
        ConInfo[seq] = con;
        HotInfo[seq] = hot;
        FreqInfo[seq] = freq;
        // Drops the calibration of the slot's previous board, so the new one counts as
        // uncalibrated until SetCalInfo runs.
        CalInfo[seq] = CALIBRATEINFO{};
        // The slot becomes visible to lock-free readers only with its records complete.
        m_slot[seq].store(1, std::memory_order_release);
        m_nTotalNum.fetch_add(1, std::memory_order_acq_rel);
        char table[96];
        slotTableText(table, sizeof table);
        PUB_LOG(6, "AddToPool OK, (seq=%d, comNo=%d) OK, m_nTotalNum=%d, Slot(%s)", seq, con.comNo,
                m_nTotalNum.load(), table);
    }
    // Called after the guard's scope has ended: m_lock is not recursive, so a link that called
    // back into AddToPool or RemoveFromPool under it would deadlock.
    if (m_app)
        m_app->ConnectedChanged(1);
    return 0;
}

// Only the slot mark and the total change. The records keep their old contents until AddToPool
// overwrites them, so check IsUsed before reading them by index.
int CConnectPool::RemoveFromPool(int comNo) {
    PUB_LOG(6, "RemoveFromPool(comNo=%d)....", comNo);
    bool empty = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        int seq = -1;
        for (int i = 0; i < KP_POOL_SLOTS; ++i) {
            if (m_slot[i].load(std::memory_order_relaxed) == 1 && ConInfo[i].comNo == comNo) {
                seq = i;
                break;
            }
        }
        if (seq < 0)
            return -1;
        m_slot[seq].store(-1, std::memory_order_release);
        // fetch_sub returns the total before the subtraction, so 1 means the last board has just
        // gone. Only then is the link told 0 below.
        empty = m_nTotalNum.fetch_sub(1, std::memory_order_acq_rel) == 1;
        char table[96];
        slotTableText(table, sizeof table);
        PUB_LOG(6, "RemoveFromPool(seq=%d, comNo=%d) OK, m_nTotalNum=%d, Slot(%s)", seq, comNo,
                m_nTotalNum.load(), table);
    }
    if (empty && m_app)
        m_app->ConnectedChanged(0);
    return 0;
}

bool CConnectPool::IsUsed(int seq) const {
    return seq >= 0 && seq < KP_POOL_SLOTS && m_slot[seq].load(std::memory_order_acquire) == 1;
}

int CConnectPool::GetSeq(int comNo) const {
    for (int i = 0; i < KP_POOL_SLOTS; ++i) {
        if (m_slot[i].load(std::memory_order_acquire) == 1 && ConInfo[i].comNo == comNo)
            return i;
    }
    return -1;
}

// Counts used slots only: with slots 0, 2 and 5 in use, n = 1 gives 2 and n = 3 gives -1.
int CConnectPool::GetValidSeq(int n) const {
    if (n < 0)
        return -1;
    int count = 0;
    for (int i = 0; i < KP_POOL_SLOTS; ++i) {
        if (m_slot[i].load(std::memory_order_acquire) == 1) {
            if (count == n)
                return i;
            ++count;
        }
    }
    return -1;
}

int CConnectPool::GetFirstSeq() const {
    return GetValidSeq(0);
}

// Raises the stop flag in every record, used or not, and leaves the slots claimed. The wait is a
// fixed sleep and not a join, so reader threads have to poll IsStopRequested often enough to
// finish within waitMs, before the link is told to free the shared memory.
void CConnectPool::CloseAllConnect(int waitMs) {
    PUB_LOG(6, "Threads Stoping(total:%d) .....", m_nTotalNum.load());
    for (auto& c : ConInfo)
        storeRelaxed(c.nStatus, 1);
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    if (m_app)
        m_app->FreeShareMemory();
}

bool CConnectPool::IsStopRequested(int comNo) const {
    const int seq = GetSeq(comNo);
    if (seq < 0)
        return true;
    return loadRelaxed(ConInfo[seq].nStatus) == 1;
}

// A bad index reads as normal mode, and SetComStatus ignores one. Neither checks that the slot is
// in use.
int32_t CConnectPool::GetComStatus(int seq) const {
    if (seq < 0 || seq >= KP_POOL_SLOTS)
        return COMSTATUS_NORMAL;
    return loadRelaxed(ConInfo[seq].comStatus);
}

void CConnectPool::SetComStatus(int seq, int32_t status) {
    if (seq >= 0 && seq < KP_POOL_SLOTS)
        storeRelaxed(ConInfo[seq].comStatus, status);
}

namespace {

// One hotkey strip: the first key's rectangle, the per-key offset and the
// key size in board units, from the strip's two end points.
struct Strip {
    RECT area;
    int32_t offset = 0, keyH = 0, keyW = 0, gap = 0;
    double rate = 1.0;
};

// Scales the layout's key sizes to board units. The end points are the centres of the first and
// last key, so they lie n - 1 key steps apart. With 5 keys of height 30 and interval 10, and end
// points 4000 apart, the rate is 4000 / 4 / 40 = 25, giving a key height of 750 and a gap of 250.
Strip computeStrip(int n, const POINT& first, const POINT& last, bool vertical,
                   const HOTKEYINFO& hot, int rl, int ud) {
    Strip s;
    // One key gives no distance to measure and would divide by zero below; a first x under 1
    // counts as no strip.
    if (n < 2 || first.x < 1)
        return s;
    const double span = vertical ? std::abs(first.y - last.y) : std::abs(first.x - last.x);
    const double unit = vertical ? hot.nHeight + hot.nInterval : hot.nWidth + hot.nInterval;
    if (unit <= 0)
        return s;
    const double f = span / (n - 1) / unit;
    s.rate = f;
    const int32_t h = static_cast<int32_t>(f * hot.nHeight);
    const int32_t w = static_cast<int32_t>(f * hot.nWidth);
    s.keyH = h;
    s.keyW = w;
    s.gap = static_cast<int32_t>(f * hot.nInterval);
    // With ud 0 the board's y grows towards the top edge, so top is the larger value: a centre at
    // y 1000 and height 750 give top 1375 and bottom 625. The rl flag does the same for left and
    // right.
    if (ud == 0) {
        s.area.top = first.y + h / 2;
        s.area.bottom = s.area.top - h;
    } else {
        s.area.top = first.y - h / 2;
        s.area.bottom = s.area.top + h;
    }
    if (rl == 0) {
        s.area.left = first.x + w / 2;
        s.area.right = s.area.left - w;
    } else {
        s.area.left = first.x - w / 2;
        s.area.right = s.area.left + w;
    }
    // The sideways drift per key of a strip that is not quite parallel to the axis: x for a
    // vertical strip, y for a level one.
    s.offset = vertical ? (last.x - first.x) / (n - 1) : (last.y - first.y) / (n - 1);
    return s;
}

// The three arguments are start indexes into keyTable. The strip areas take 0 to 11, the offsets
// 12 to 14 and the sizes 15 to 23, so the table needs at least 24 entries.
void storeStrip(HOTKEYINFO& hot, int area, int offset, int size, const Strip& s) {
    int32_t* k = hot.keyTable;
    k[area] = s.area.left;
    k[area + 1] = s.area.top;
    k[area + 2] = s.area.right;
    k[area + 3] = s.area.bottom;
    k[offset] = s.offset;
    k[size] = s.keyH;
    k[size + 1] = s.keyW;
    k[size + 2] = s.gap;
}

double safeRatio(double num, double den) {
    return den == 0.0 ? 0.0 : num / den;
}

} // namespace

bool CConnectPool::CalPointsUsable(const POINT* P) {
    if (!P)
        return false;
    const POINT& c = P[0];
    if ((c.x == 0 && c.y == 0) || (c.x == 65535 && c.y == 65535))
        return true;
    // Comparing signs accepts either axis direction. Refusing 0 also keeps the four divisors of
    // R[0] to R[3] in SetCalInfo away from zero.
    const auto sign = [](long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    const int top = sign(P[2].y - c.y), bottom = sign(P[6].y - c.y);
    const int left = sign(P[8].x - c.x), right = sign(P[4].x - c.x);
    return top != 0 && bottom != 0 && top != bottom && left != 0 && right != 0 && left != right;
}

int CConnectPool::SetCalInfo(int seq, int pointsNum, const POINT* P) {
    if (seq < 0 || seq >= KP_POOL_SLOTS || !IsUsed(seq) || pointsNum != KP_CAL_POINTS || !P)
        return -1;
    CALIBRATEINFO& cal = CalInfo[seq];
    if ((P[0].x == 0 && P[0].y == 0) || (P[0].x == 65535 && P[0].y == 65535)) {
        // Only the flag is cleared. Points and ratios of an earlier calibration stay in the
        // record, so they count only while IsCalibrateOK is 1.
        cal.IsCalibrateOK = 0;
        PUB_LOG(6, "SetCalInfo(seqNo=%d, comNo=%d) Not Calibrated!!!!!!!", seq, ConInfo[seq].comNo);
        return 0;
    }
    if (!CalPointsUsable(P)) {
        PUB_LOG(3, "SetCalInfo(seqNo=%d, comNo=%d) degenerate points refused", seq, ConInfo[seq].comNo);
        return -1;
    }
    // Everything is worked out in a local record and copied to the slot at the end, so a refused
    // set of points leaves the previous calibration whole.
    CALIBRATEINFO n;
    n.IsCalibrateOK = 1;
    for (int i = 0; i < KP_CAL_POINTS; ++i)
        n.points[i] = P[i];
    // Set to 1 when the top point has a smaller y than the centre; the next flag is 1 when the
    // left point has a smaller x.
    n.nUDFlag = P[2].y < P[0].y ? 1 : 0;
    n.nRLFlag = P[8].x < P[0].x ? 1 : 0;
    const int x0 = P[0].x, y0 = P[0].y;
    double* R = n.R;
    // Slopes of the lines from the centre to the top, left, bottom and right points, in that
    // order. The vertical arms use x per y and the horizontal ones y per x, so the divisor is the
    // long side.
    R[0] = double(P[2].x - x0) / double(P[2].y - y0);
    R[1] = double(P[8].y - y0) / double(P[8].x - x0);
    R[2] = double(P[6].x - x0) / double(P[6].y - y0);
    R[3] = double(P[4].y - y0) / double(P[4].x - x0);
    POINT* S = n.std;
    S[0] = P[0];
    // Ring points are pushed outwards by a fifteenth of their distance to the neighbour or centre.
    // Corners move along both edges; edge midpoints move along their arm, using its slope. With
    // the centre at (1000, 1000) and the top point at (1030, 2500), S[2].y is 2600, R[0] is 0.02
    // and S[2].x is 1032.
    S[1] = {P[1].x + (P[1].x - P[2].x) / 15, P[1].y + (P[1].y - P[8].y) / 15};
    S[2].y = P[2].y + (P[2].y - y0) / 15;
    S[2].x = static_cast<LONG>((S[2].y - y0) * R[0] + x0);
    S[3] = {P[3].x + (P[3].x - P[2].x) / 15, P[3].y + (P[3].y - P[4].y) / 15};
    S[4].x = P[4].x + (P[4].x - x0) / 15;
    S[4].y = static_cast<LONG>((S[4].x - x0) * R[3] + y0);
    S[5] = {P[5].x + (P[5].x - P[6].x) / 15, P[5].y + (P[5].y - P[4].y) / 15};
    S[6].y = P[6].y + (P[6].y - y0) / 15;
    S[6].x = static_cast<LONG>((S[6].y - y0) * R[2] + x0);
    S[7] = {P[7].x + (P[7].x - P[6].x) / 15, P[7].y + (P[7].y - P[8].y) / 15};
    S[8].x = P[8].x + (P[8].x - x0) / 15;
    S[8].y = static_cast<LONG>((S[8].x - x0) * R[1] + y0);
    // Only this type uses points 15 and 16, for S[9] to S[12]; for others these and R[4], R[5]
    // stay zero. CalPointsUsable does not check the two points, hence safeRatio for the divisions.
    if (ConInfo[seq].boardType == 3) {
        S[9] = {(S[0].x + S[8].x) / 2, (S[0].y + S[8].y) / 2};
        S[11] = {(S[0].x + S[4].x) / 2, (S[0].y + S[4].y) / 2};
        R[4] = safeRatio(P[15].x - S[9].x, P[15].y - S[9].y);
        R[5] = safeRatio(P[16].x - S[11].x, P[16].y - S[11].y);
        S[10].y = P[15].y + (P[15].y - S[9].y) / 15;
        S[10].x = static_cast<LONG>((S[10].y - P[15].y) * R[4] + P[15].x);
        S[12].y = P[16].y + (P[16].y - S[11].y) / 15;
        S[12].x = static_cast<LONG>((S[12].y - P[16].y) * R[5] + P[16].x);
    }
    cal = n;
    PUB_LOG(6, "   After SetCalInfo, standard point info:");
    PUB_LOG(6, "   nRLFlag=%d, nUDFlag=%d", cal.nRLFlag, cal.nUDFlag);
    for (int i = 0; i < KP_STD_POINTS; ++i)
        PUB_LOG(6, "    Standard Point%d(%5d, %5d)", i, cal.std[i].x, cal.std[i].y);
    PUB_LOG(6, "    R1=%7.5f, R2=%7.5f, R3=%7.5f, R4=%7.5f, R5=%7.5f, R6=%7.5f", R[0], R[1], R[2],
            R[3], R[4], R[5]);

    HOTKEYINFO& hot = HotInfo[seq];
    Strip left, right, level;
    // Strips need hotkeys enabled and a layout of key type 0. Otherwise keyTable keeps its
    // contents and the log below shows those with a rate of 1.00. The two flags must be set before
    // this call, since they orient the key rectangles.
    if (m_settings.hotkeyFlag != 0 && hot.expressKey != 0 && hot.CheckKey != 0 && hot.nKeyType == 0) {
        left = computeStrip(hot.nHasLeftKey, P[9], P[10], true, hot, cal.nRLFlag, cal.nUDFlag);
        right = computeStrip(hot.nHasRightKey, P[11], P[12], true, hot, cal.nRLFlag, cal.nUDFlag);
        level = computeStrip(hot.nHasLevelKey, P[13], P[14], false, hot, cal.nRLFlag, cal.nUDFlag);
        storeStrip(hot, HK_LEFT_AREA, HK_LEFT_OFFSET, HK_LEFT_SIZE, left);
        storeStrip(hot, HK_RIGHT_AREA, HK_RIGHT_OFFSET, HK_RIGHT_SIZE, right);
        storeStrip(hot, HK_LEVEL_AREA, HK_LEVEL_OFFSET, HK_LEVEL_SIZE, level);
    }
    PUB_LOG(6, "   After SetCalInfo, hotkey info:");
    const int32_t* k = hot.keyTable;
    PUB_LOG(6, "       Left(L:%d, T:%d, R:%d, B:%d, Off:%d) fRate=%8.2f", k[0], k[1], k[2], k[3],
            k[HK_LEFT_OFFSET], left.rate);
    PUB_LOG(6, "       Right(L:%d, T:%d, R:%d, B:%d, Off:%d) fRate1=%8.2f", k[4], k[5], k[6], k[7],
            k[HK_RIGHT_OFFSET], right.rate);
    PUB_LOG(6, "       Level(L:%d, T:%d, R:%d, B:%d, Off:%d) fRate2=%8.2f", k[8], k[9], k[10], k[11],
            k[HK_LEVEL_OFFSET], level.rate);
    PUB_LOG(6, "IsCalibrateOK=%d", cal.IsCalibrateOK);
    return 0;
}

// Types 7 and 11 take their text from the composite source: 0, 1, or anything else.
const char* boardFamilyText(int boardType, int compositeSource) {
    switch (boardType) {
    case 0: return "IR";
    case 1: return "EM";
    case 2: return "AR";
    case 3: return "CCD";
    case 4: return "WB";
    case 5: return "IRSCR";
    case 6: return "EMSCR";
    case 7:
    case 11:
        return compositeSource == 0 ? "(EM)IR" : compositeSource == 1 ? "EM(IR)" : "EMIR";
    case 8:
    case 13: return "IRMULT";
    case 9: return "LXCCD";
    case 10: return "EM";
    case 12: return "EM(IR)";
    default: return "XX";
    }
}

namespace {

// For types 1 and 10 the letter depends on the second firmware type byte, for type 0 on the
// connection being HID.
const char* kindLetter(const CONNECTINFO& c) {
    const int fw = c.firmwareType[1];
    const bool dualEm = fw == 17 || fw == 37 || fw == 39 || fw == 41;
    switch (c.boardType) {
    case 0: return c.connectType == 2 ? "D" : "S";
    case 1:
    case 10: return dualEm ? "D" : "S";
    case 3:
    case 7:
    case 9:
    case 11:
    case 12: return "D";
    case 8:
    case 13: return "M";
    default: return "S";
    }
}

const char* connectText(int connectType) {
    switch (connectType) {
    case 0: return "COM";
    case 1: return "USB";
    case 2: return "HID";
    case 3: return "WCOM";
    case 4: return "WHID";
    case 7: return "LAN";
    default: return "XXX";
    }
}

} // namespace

// Each output may be null and is then skipped. Otherwise description and serialNumber need room
// for 64 bytes and firmwareVersion for 32.
int CConnectPool::GetBoardDescription(int seq, char* driverVersion, char* firmwareVersion,
                                      char* description, char* serialNumber) {
    if (seq < 0 || seq >= KP_POOL_SLOTS || !IsUsed(seq))
        return -1;
    const CONNECTINFO& c = ConInfo[seq];
    HOTKEYINFO& h = HotInfo[seq];
    const PoolSettings& s = m_settings;
    if (driverVersion)
        driverVersion[0] = 0; // filled by the caller from the service's build date
    // This writes to the pool: the configured layout replaces the board's own in HotInfo, and a
    // later SetCalInfo computes its strips from it.
    if (s.hotkeyFlag == 3) {
        h.expressKey = s.expressKey;
        h.CheckKey = 1;
        h.nKeyType = 0;
        h.nHasLeftKey = s.leftKey;
        h.nHasRightKey = s.rightKey;
        h.nHasLevelKey = s.levelKey;
        h.nHeight = s.height;
        h.nWidth = s.width;
        h.nInterval = s.interval;
    }
    char code[32];
    if (s.hotkeyFlag == 0) {
        std::snprintf(code, sizeof code, "00000");
    } else if (h.nKeyType == 1) {
        std::snprintf(code, sizeof code, "K%04d", h.nKeyNum);
    } else if (h.nHasLeftKey == 0 && h.nHasRightKey == 0 && h.nHasLevelKey == 0) {
        std::snprintf(code, sizeof code, "0L00V000");
    } else {
        char level[16] = "0L00";
        if (h.nHasLevelKey > 0)
            std::snprintf(level, sizeof level, s.hotkeyFlag == 2 ? "XL%02d" : "0L%02d",
                          h.nHasLevelKey);
        // The digit after V is 1 for left keys, 2 for right and 3 for both, and the right count
        // wins when both exist. With 8 level and 12 right keys the code is 0L08V212, or XL08V212
        // when hotkeyFlag is 2.
        const int side = (h.nHasLeftKey > 0 ? 1 : 0) + (h.nHasRightKey > 0 ? 2 : 0);
        const int count = h.nHasRightKey >= 1 ? h.nHasRightKey : h.nHasLeftKey >= 1 ? h.nHasLeftKey : 0;
        std::snprintf(code, sizeof code, "%sV%d%02d", level, side, count);
    }
    if (description)
        std::snprintf(description, 64, "%s-%s-%s-%s  ", boardFamilyText(c.boardType, s.compositeSource),
                      connectText(c.connectType), kindLetter(c), code);
    if (firmwareVersion) {
        const uint8_t* v = c.firmwareVersion;
        std::snprintf(firmwareVersion, 32, "%02X.%02X.%02X.%02X.%02X.%02X.%02X.%02X", v[0], v[1],
                      v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    if (serialNumber) {
        // SN is a fixed field of 30 and 16 characters, so each part is copied and terminated
        // before printing.
        char sn[31], bom[17];
        std::memcpy(sn, c.SN, 30);
        sn[30] = 0;
        std::memcpy(bom, c.SN + 30, 16);
        bom[16] = 0;
        std::snprintf(serialNumber, 64, "%s-%s", sn, bom);
    }
    return 0;
}

// The number depends on board type and settings, not on the pool slot. A type 1 board gets 4 or 5
// by its mapType in dual mode 1 or 2, else 1. Types without a number give -1.
int CConnectPool::GetCalibrateSeq(const CONNECTINFO& c) const {
    const int dual = m_settings.dualMode;
    switch (c.boardType) {
    case 0:
    case 7:
    case 8:
    case 11:
    case 12: return 0;
    case 1:
        if ((dual == 1 || dual == 2) && c.mapType == 1)
            return 4;
        if ((dual == 1 || dual == 2) && c.mapType == 2)
            return 5;
        return 1;
    case 2: return 2;
    case 3:
    case 9: return 3;
    default: return -1;
    }
}
