/*
 * Reads a board's tube layout in three steps and hands it to the engine of the board's slot. The
 * summary block gives the tube counts, the sender block the frame size and spacing, and the
 * receiver block one record per receiver, spread over several answers. Millimetre positions are
 * scaled to the logical range on the way. The order matters: the receiver step relies on the side
 * mode and receiver count the engine already holds. A failure stops the sequence but leaves in the
 * engine what earlier steps stored.
 */
#include "service/device/ir/IRTubeGeometry.h"

#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/device/ir/IRTouchEngine.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace kp::device;
using irtouch::IRTouchEngine;
using irtouch::kLogical;

namespace {

constexpr uint8_t kSummaryBlock = 0x60;
constexpr uint8_t kSenderBlock = 0x61;
constexpr uint8_t kReceiverBlock = 0x62;
constexpr int kRecordBytes = 13;
// Records start at byte 7, so four of them end at byte 59 of the 64; a fifth would run past the
// report.
constexpr int kRecordsPerAnswer = 4;
// Reads the receiver read makes before it gives up (about 3 s); the control
// thread repeats the whole layout read after that.
constexpr int kReceiverReads = 30;

int u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// Copies the bytes because the floats in receiver records start at odd offsets, where a direct
// float access could be misaligned.
float f32(const uint8_t* p) {
    float f = 0;
    std::memcpy(&f, p, 4);
    return f;
}
// A value that is not finite becomes 0 and never reaches the scaling.
int lx(const IRTubeConfig& c, float v) { return std::isfinite(v) ? ScaleValue(v, c.maxX, kLogical) : 0; }
int ly(const IRTubeConfig& c, float v) { return std::isfinite(v) ? ScaleValue(v, c.maxY, kLogical) : 0; }

std::string hex(const uint8_t* b, int n) {
    std::string s;
    char t[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, "%02X ", b[i]);
        s += t;
    }
    return s;
}

bool usableSize(float v) { return std::isfinite(v) && v > 0.0f; }

} // namespace

// Numbers the senders in one run around the frame: along y = 32767 with rising x, down x = 32767,
// back along y = 0, then up x = 0. With tbsndnum 3 and rlsndnum 2 the edges take indices 0-2, 3-4,
// 5-7 and 8-9. Each position is computed from its edge's first offset, so rounding does not add up
// along the edge.
int HID_CalcIRTubSnderLogicPos(IRTouchEngine& e, const IRTubeConfig& c) {
    int i = 0;
    auto put = [&](int x, int y) {
        e.base.SetSenderPos(i, x, y);
        KP_DEVLOG(7, "sndindex[%d], relative x=[%d], y=[%d]", i, x, y);
        ++i;
    };
    for (int k = 0; k < c.tbsndnum; ++k)
        put(lx(c, c.offsetfirst[0] + k * c.offsetX), kLogical);
    for (int k = 0; k < c.rlsndnum; ++k)
        put(kLogical, ly(c, c.offsetfirst[1] - k * c.offsetY));
    for (int k = 0; k < c.tbsndnum; ++k)
        put(lx(c, c.offsetfirst[2] - k * c.offsetX), 0);
    for (int k = 0; k < c.rlsndnum; ++k)
        put(0, ly(c, c.offsetfirst[3] + k * c.offsetY));
    return 0;
}

namespace {
// Fills the first eight fields of the group record and leaves baselines and differences at zero.
// The sender range includes both ends: submin 10 and submax 40 give 31 senders.
void handGroup(IRTouchEngine& e, int i, const IRRcvTableEntry& t, int edge, int ledgrp, int x, int y) {
    irtouch::RCVGROUP g;
    g[0] = t.id;
    g[1] = t.submin;
    g[2] = t.submax;
    g[3] = t.submax - t.submin + 1;
    g[4] = edge;
    g[5] = ledgrp;
    g[6] = x;
    g[7] = y;
    e.base.SetGroupInfo(i, g);
    KP_DEVLOG(7, "rcvindex[%d], submin[%d], submax[%d], x[%d], y[%d], ledgrp[%d]", i, t.submin, t.submax, x, y,
              ledgrp);
}
} // namespace

// Receiver ids run around the frame in the same direction as the senders. The y = 32767 and y = 0
// edges share one alternating count over groups 2 and 3, the two side edges another over groups 0
// and 1. With T = 4 and R = 3, ids 0-3 get 2,3,2,3, ids 4-6 get 0,1,0, ids 7-10 get 2,3,2,3 and
// ids 11-13 get 1,0,1. The second loop bound keeps large counts inside the table.
int HID_CalcIRTubRcverLogicPos(IRTouchEngine& e, const IRTubeConfig& c, const IRRcvTableEntry table[kIRRcvTableEntries]) {
    const int T = c.tbrcvnum, R = c.rlrcvnum;
    for (int i = 0; i < 2 * (T + R) && i < kIRRcvTableEntries; ++i) {
        const IRRcvTableEntry& t = table[i];
        if (i < T) {
            handGroup(e, i, t, 3, (i & 1) | 2, lx(c, t.fcurrcvx), kLogical);
        } else if (i < T + R) {
            handGroup(e, i, t, 2, (i - T) & 1, kLogical, ly(c, t.fcurrcvy));
        } else if (i < 2 * T + R) {
            handGroup(e, i, t, 1, ((i - R) & 1) | 2, lx(c, t.fcurrcvx), 0);
        } else {
            handGroup(e, i, t, 0, i & 1, 0, ly(c, t.fcurrcvy));
        }
    }
    return 0;
}

// Layout for boards without side receivers, where all four groups are spread over two edges. The y
// = 0 edge restarts its own pattern: with n = 6, ids 6 to 10 get groups 2, 1, 0, 3, 2.
int HID_CalcIR2TubRcverLogicPos(IRTouchEngine& e, const IRTubeConfig& c, const IRRcvTableEntry table[kIRRcvTableEntries]) {
    static const int kBottomGroup[4] = {2, 1, 0, 3};
    const int n = c.tbrcvnum;
    for (int i = 0; i < 2 * n && i < kIRRcvTableEntries; ++i) {
        const IRRcvTableEntry& t = table[i];
        if (i < n)
            handGroup(e, i, t, 3, i % 4, lx(c, t.fcurrcvx), kLogical);
        else
            handGroup(e, i, t, 1, kBottomGroup[(i - n) % 4], lx(c, t.fcurrcvx), 0);
    }
    return 0;
}

int HID_TakeIRRcverAnswer(const uint8_t* a, IRRcvTableEntry table[kIRRcvTableEntries]) {
    if (!a || a[0] != 2 || a[1] != 0xF3 || a[2] != kReceiverBlock || a[3] != 0)
        return -1;
    const int first = a[5], last = a[6];
    KP_DEVLOG(7, "startrcvid[%d], endrcvid[%d]", first, last);
    int records = last - first + 1;
    // Both ids are included, so 4 to 7 means four records. A reversed range such as 5 to 3 gives
    // -1 and is taken as no records; larger counts are cut to what fits.
    if (records > kRecordsPerAnswer || records < 1) {
        KP_DEVLOG(3, "receiver answer announces %d records, %d fit", records, kRecordsPerAnswer);
        records = records < 1 ? 0 : kRecordsPerAnswer;
    }
    for (int k = 0; k < records; ++k) {
        const uint8_t* r = a + 7 + k * kRecordBytes;
        const int id = r[0];
        // The id is a single byte and can reach 255, while the table holds 60 entries.
        if (id >= kIRRcvTableEntries) {
            KP_DEVLOG(3, "receiver id %d outside the table, skipped", id);
            continue;
        }
        IRRcvTableEntry& t = table[id];
        t.id = id;
        t.fcurrcvx = f32(r + 1);
        t.fcurrcvy = f32(r + 5);
        t.submin = u16(r + 9);
        t.submax = u16(r + 11);
        t.sndNum = t.submax - t.submin + 1;
        t.filled = true;
        KP_DEVLOG(7, "index[%d], rcvid[%d], submin[%d], submax[%d], fcurrcvx[%f], fcurrcvy[%f]", k, id, t.submin,
                  t.submax, double(t.fcurrcvx), double(t.fcurrcvy));
    }
    return last;
}

int HID_GetFlashIRTubSnderConfigInfo(HIDDevice* device, int slot, IRTubeConfig* cfg) {
    IRTouchEngine* e = irtouch::IREngine(slot);
    if (!device || !cfg || !e)
        return 1;
    uint8_t d[64] = {};
    if (HID_FlashRead(device, kSenderBlock, d, 64) != 0) {
        KP_DEVLOG(3, "get sender config failed");
        return 1;
    }
    KP_DEVLOG(6, "get sender(%s)", hex(d, 48).c_str());
    cfg->maxX = f32(d + 0);
    cfg->maxY = f32(d + 4);
    cfg->offsetX = f32(d + 8);
    cfg->offsetY = f32(d + 12);
    // Entries 0 and 2 are x starts and entries 1 and 3 y starts, matching the edges they begin;
    // the floats at 20, 24, 36 and 40 are passed over.
    cfg->offsetfirst[0] = f32(d + 16);
    cfg->offsetfirst[1] = f32(d + 28);
    cfg->offsetfirst[2] = f32(d + 32);
    cfg->offsetfirst[3] = f32(d + 44);
    KP_DEVLOG(7, "maxX=%f, maxY=%f, offsetX=%f, offsetY=%f, offsetfirst[%f][%f][%f][%f]", double(cfg->maxX),
              double(cfg->maxY), double(cfg->offsetX), double(cfg->offsetY), double(cfg->offsetfirst[0]),
              double(cfg->offsetfirst[1]), double(cfg->offsetfirst[2]), double(cfg->offsetfirst[3]));
    // A frame without a size (0, negative or not a number) gives no positions.
    if (!usableSize(cfg->maxX) || !usableSize(cfg->maxY)) {
        KP_DEVLOG(3, "irtube frame size unusable (%f, %f)", double(cfg->maxX), double(cfg->maxY));
        return 1;
    }
    HID_CalcIRTubSnderLogicPos(*e, *cfg);
    KP_DEVLOG(6, "get sender config OK");
    return 0;
}

// One request is written and the answers are then polled. Failed reads and foreign reports use up
// attempts too, and the sleeps alone can add up to 1.8 s, so this blocks the calling thread.
int HID_GetFlashIRTubRcverConfigInfo(HIDDevice* device, int slot, const IRTubeConfig& cfg) {
    IRTouchEngine* e = irtouch::IREngine(slot);
    if (!device || slot < 0 || !e)
        return -1;
    const uint8_t request[64] = {2, 0xF2, kReceiverBlock, 0, 0};
    if (device->WriteHID(request, 64) <= 0) {
        KP_DEVLOG(3, "write failed.");
        return 1;
    }
    KP_DEVLOG(6, "write [%d](%s)", 64, hex(request, 8).c_str());
    IRRcvTableEntry table[kIRRcvTableEntries];
    const int total = e->base.rcvCount();
    // With no receivers expected, the request is still written but no answer is awaited.
    bool complete = total <= 0;
    for (int attempt = 0; attempt < kReceiverReads && !complete; ++attempt) {
        deviceClock().sleepMs(60);
        uint8_t a[64] = {};
        if (device->ReadHID(a, 64) <= 0) {
            KP_DEVLOG(3, "read failed.");
            continue;
        }
        if (a[0] != 2 || a[1] != 0xF3 || a[2] != kReceiverBlock || a[3] != 0) {
            KP_DEVLOG(3, "get data error");
            continue;
        }
        KP_DEVLOG(6, "read [%d](%s)", 64, hex(a, 16).c_str());
        const int last = HID_TakeIRRcverAnswer(a, table);
        KP_DEVLOG(7, "currcvid[%d], totalrcvnum[%d]", last, total);
        // Ids count from 0, so with 14 receivers an answer ending at id 13 completes the table.
        // Only the last id is compared, which relies on answers arriving in ascending order.
        complete = last + 1 >= total;
    }
    if (!complete) {
        KP_DEVLOG(3, "receiver answers incomplete after %d reads", kReceiverReads);
        return 1;
    }
    if (e->base.settings[irtouch::kRcvSideMode] == 1)
        HID_CalcIR2TubRcverLogicPos(*e, cfg, table);
    else
        HID_CalcIRTubRcverLogicPos(*e, cfg, table);
    KP_DEVLOG(6, "get receiver config OK");
    return 0;
}

int HID_GetFlashIRTubConfigInfo(HIDDevice* device, int comNo) {
    const int slot = boardHost().GetSeq(comNo);
    IRTouchEngine* e = irtouch::IREngine(slot);
    if (!device || !e) {
        KP_DEVLOG(3, "GetSeq return (%d).", slot);
        return -1;
    }
    uint8_t d[64] = {};
    if (HID_FlashRead(device, kSummaryBlock, d, 64) != 0) {
        KP_DEVLOG(3, "get irtube summary config failed");
        return 1;
    }
    KP_DEVLOG(6, "get tube(%s)", hex(d, 8).c_str());
    IRTubeConfig cfg;
    cfg.tbsndnum = u16(d + 0);
    cfg.rlsndnum = u16(d + 2);
    cfg.tbrcvnum = u16(d + 4);
    cfg.rlrcvnum = u16(d + 6);
    KP_DEVLOG(7, "irtube summary config: tbsndnum=%d, rlsndnum=%d, tbrcvnum=%d, rlrcvnum=%d", cfg.tbsndnum,
              cfg.rlsndnum, cfg.tbrcvnum, cfg.rlrcvnum);
    e->comNo = comNo;
    // No side receivers means side mode 1, which later selects the two-edge receiver layout.
    e->base.SetRcvSideMode(cfg.rlrcvnum == 0 ? 1 : 0);
    if (HID_GetFlashIRTubSnderConfigInfo(device, slot, &cfg) != 0) {
        KP_DEVLOG(6, "get irtube sender config failed");
        return 1;
    }
    // Must stay ahead of the receiver read, which asks the engine for the number of receivers to
    // wait for.
    e->base.SetTubeConfig(cfg.tbrcvnum, cfg.rlrcvnum, cfg.tbsndnum, cfg.rlsndnum, cfg.maxX, cfg.maxY, cfg.offsetX,
                          cfg.offsetY, cfg.offsetfirst);
    KP_DEVLOG(6, "get irtube sender config OK");
    if (HID_GetFlashIRTubRcverConfigInfo(device, slot, cfg) != 0) {
        KP_DEVLOG(6, "get irtube receiver config failed");
        return 1;
    }
    KP_DEVLOG(6, "get irtube receiver config OK");
    return 0;
}
