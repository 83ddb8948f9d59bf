// Shared records of the IR multi-touch engine: the per-board settings block,
// the receiver group record, the packet record of the bulk ring and the limits
// of the engine's fixed storage. Coordinates inside the engine are the logical
// 0..32767 range of the tube positions.
#pragma once

#include <cstdint>
#include <cstring>

namespace irtouch {

constexpr int kSlots = 8;              // one engine per pool slot
constexpr int kPacketBytes = 64;
constexpr int kRingPackets = 3000;
constexpr int kMaxTransferPackets = 100; // the receive buffer: 6400 bytes
constexpr int kMaxReceivers = 60;
constexpr int kMaxSenders = 1000;
constexpr int kMaxMembers = 100;       // light paths one receiver sees
// Light paths of the largest transfer the receive buffer takes:
// ceil((2 V + 128) / 64) <= 100.
constexpr int kMaxLightPaths = (kMaxTransferPackets * kPacketBytes - 128) / 2;
constexpr int kMaxBadTubes = 90;
constexpr int kHistoryFrames = 5;
constexpr int kLogical = 32767;

// Indices of the settings block every engine object keeps a copy of.
enum SettingIndex : int {
    kRcvSideMode = 0,
    kMaxChangeNum = 1,
    kChangePercent = 3,
    kLostFrames = 4,
    kConfirmFrames = 5,
    kBoxHalfX = 6,
    kBoxHalfY = 7,
    kBadBaseMin = 8,
    kMergeRadius = 9,
    kMaxPointNum = 10,
    kBaseFromHardware = 11,
    kGetBaseOK = 12,
    kSetting15 = 15,
    kGain0 = 16,              // 16..19 one gain per edge
    kRcvAreaLeft = 20,        // x of receiver 0
    kRcvAreaRight = 21,       // x of receiver tbrcvnum - 1
    kRcvAreaBottom = 22,      // y of receiver tbrcvnum + rlrcvnum - 1
    kRcvAreaTop = 23,         // y of receiver tbrcvnum
    kSettingCount = 24,
};

struct ENGINESETTINGS {
    int32_t v[kSettingCount] = {};
    int32_t& operator[](int i) { return v[i]; }
    int32_t operator[](int i) const { return v[i]; }
};

// One receiver: its id, sender range, edge, scanning group, position, and per
// light path its baseline, this frame's difference and that difference in
// percent of the baseline.
struct RCVGROUP {
    static constexpr int kValues = 309;
    enum : int {
        kId = 0, kSubMin = 1, kSubMax = 2, kSndNum = 3, kEdge = 4, kLedGrp = 5, kX = 6, kY = 7,
        kBase = 8, kChanged = 108, kDiff = 109, kPercent = 209,
    };
    int32_t v[kValues] = {};
    int32_t& operator[](int i) { return v[i]; }
    int32_t operator[](int i) const { return v[i]; }
    int32_t& base(int m) { return v[kBase + m]; }
    int32_t& diff(int m) { return v[kDiff + m]; }
    int32_t& percent(int m) { return v[kPercent + m]; }
    int32_t base(int m) const { return v[kBase + m]; }
    int32_t diff(int m) const { return v[kDiff + m]; }
    int32_t percent(int m) const { return v[kPercent + m]; }
};

// Packet kinds of the ring: start, middle, end of a full-data, baseline and
// increment transfer.
enum PacketKind : int32_t {
    kFullStart = 1, kFullMiddle = 2, kFullEnd = 3,
    kBaseStart = 4, kBaseMiddle = 5, kBaseEnd = 6,
    kIncrStart = 7, kIncrMiddle = 8, kIncrEnd = 9,
};

struct BulkPacket {
    int32_t kind = 0;
    uint8_t data[kPacketBytes] = {};
};

// Where the engine's results go: touches and the board's pen-left to the
// dispatcher, new edge gains to the board's control thread.
class IRTouchOutput {
public:
    virtual ~IRTouchOutput() = default;
    virtual void ProcessCursorData(int comNo, int id, int type, int x, int y) = 0;
    virtual void PenLeftBoard(int comNo) = 0;
    virtual void NewGains(int slot, const int32_t gains[4]) { (void)slot; (void)gains; }
};

// Euclidean distance as the tracking measures it.
double Distance(int dx, int dy);

} // namespace irtouch
