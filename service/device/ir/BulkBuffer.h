// The packet ring of one IR multi-touch board: the bulk receiver thread puts
// whole transfers in (checked, cut into 64-byte packets marked start, middle
// or end), the processing thread takes packets out. It also holds the board's
// data mode (0 full data, 1 baseline, 2 increment) and whether the board still
// has to be switched to it.
//
// One writer thread and one reader thread share the ring without a lock: each
// index is written by one side only, with release stores after the record it
// publishes is complete.
#pragma once

#include "service/device/ir/IRTouchTypes.h"

#include <atomic>

namespace irtouch {

class IRTouchEngine;

class CBulkBuffer {
public:
    explicit CBulkBuffer(IRTouchEngine* engine);

    // A transfer as read from the bulk endpoint; dropped with a log line when
    // its length, start or end pattern does not fit the board and its mode.
    void PutOneBulkData(int length, const uint8_t* data);
    // 1 queued, 0 when the kind does not belong to the current mode.
    int PushPack(const BulkPacket& packet);
    // 0 when the ring is empty, else 1 and the oldest packet.
    int PopPack(BulkPacket* out);
    // Sets the data mode and clears the ring; 1.
    int SetStatus(int mode);
    // switchPending * 3 + status; re-enters baseline mode after 6000 ms in it.
    int GetStatus();
    // The control thread has switched the board.
    void ClearSwitchPending() { m_switchPending.store(0); }
    int Waiting() const;
    void Clear();

    int status() const { return m_status.load(); }
    int switchPending() const { return m_switchPending.load(); }
    int board = 0;
    ENGINESETTINGS settings;

    static constexpr int kBaselineRenewMs = 6000;

private:
    IRTouchEngine* m_engine;
    std::atomic<int> m_readIndex{0};
    std::atomic<int> m_writeIndex{0};
    std::atomic<int> m_status{0};
    std::atomic<int> m_switchPending{1};
    std::atomic<int32_t> m_baseStartTime{0};
    BulkPacket m_packets[kRingPackets];
};

// The start and end patterns of full-data and baseline transfers.
extern const uint8_t kFullStartPattern[6];
extern const uint8_t kFullEndPattern[6];
extern const uint8_t kBaseStartPattern[6];
extern const uint8_t kBaseEndPattern[6];

} // namespace irtouch
