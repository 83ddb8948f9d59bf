#include "service/device/ir/IRBoardTests.h"

#include "service/device/DeviceLog.h"
#include "service/device/HIDRequests.h"
#include "service/device/ir/IRTouchEngine.h"

#include <algorithm>
#include <mutex>

using namespace kp::device;

namespace {
std::mutex g_tablesLock;
std::map<int, int32_t> g_mapIRMultBasic[kIRMultTableReceivers];
std::map<int, int32_t> g_mapIRMultCurrent[kIRMultTableReceivers];
constexpr int kAveragingFrames = 100;
} // namespace

std::map<int, int32_t> IRMult_BasicOf(int r) {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    return r >= 0 && r < kIRMultTableReceivers ? g_mapIRMultBasic[r] : std::map<int, int32_t>{};
}

std::map<int, int32_t> IRMult_CurrentOf(int r) {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    return r >= 0 && r < kIRMultTableReceivers ? g_mapIRMultCurrent[r] : std::map<int, int32_t>{};
}

void IRMult_ClearTables() {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    for (int r = 0; r < kIRMultTableReceivers; ++r) {
        g_mapIRMultBasic[r].clear();
        g_mapIRMultCurrent[r].clear();
    }
}

void IRMult_CopyEngineSignals(const irtouch::IRTouchEngine& engine) {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    for (int r = 0; r < engine.base.rcvCount() && r < kIRMultTableReceivers; ++r) {
        irtouch::RCVGROUP g;
        if (!engine.base.GetGroupInfo(r, &g))
            continue;
        for (int m = 0; m < g[irtouch::RCVGROUP::kSndNum] && m < irtouch::kMaxMembers; ++m) {
            const int s = g[irtouch::RCVGROUP::kSubMin] + m;
            g_mapIRMultBasic[r][s] = g.base(m);
            g_mapIRMultCurrent[r][s] = g.base(m) + g.diff(m);
        }
    }
}

int IRMult_TakeTestReport(const uint8_t* b, IRMultTestState* st) {
    if (!b || !st || b[0] != 5)
        return 0;
    if (b[1] == 4) {
        if (b[2] != 1) {
            KP_DEVLOG(3, "invalid data");
            return -1;
        }
        if (b[3] == 3) {
            KP_DEVLOG(6, "get test data start...");
            return 2;
        }
        if (b[4] == 4) {
            KP_DEVLOG(6, "get test data end...");
            return 3;
        }
        if (b[3] != 1) {
            KP_DEVLOG(3, "invalid data");
            return -1;
        }
    } else if (b[2] != 1 || b[3] != 1) {
        KP_DEVLOG(3, "invalid data");
        return -1;
    }
    const int r = b[4];
    if (r >= kIRMultTableReceivers) {
        KP_DEVLOG(3, "receiver id %d outside the tables", r);
        return -1;
    }
    const int first = b[5] | (b[6] << 8), last = b[7] | (b[8] << 8);
    // Values stand from byte 9, two bytes each, within the 64-byte report.
    const int fit = (64 - 9) / 2;
    const int end = std::min(last, first + fit - 1);
    {
        std::lock_guard<std::mutex> lock(g_tablesLock);
        for (int s = first; s <= end; ++s) {
            const int v = b[9 + 2 * (s - first)] | (b[10 + 2 * (s - first)] << 8);
            g_mapIRMultCurrent[r][s] = v;
            KP_DEVLOG(7, "rcvid[%d], sndid[%d-%d], sndid-value[%d-%d]", r, first, last, s, v);
            if (g_nIRMultTestRefresh.load() == 1) {
                st->counter = 0;
                g_nIRMultTestRefresh.store(0);
            }
            if (st->counter == 0)
                g_mapIRMultBasic[r][s] = v;
            else if (st->counter < kAveragingFrames)
                g_mapIRMultBasic[r][s] = (g_mapIRMultBasic[r][s] + v) / 2;
        }
    }
    if (r != st->lastReceiver) {
        st->counter = std::min(kAveragingFrames, st->counter + 1);
        st->lastReceiver = r;
    }
    return 1;
}
