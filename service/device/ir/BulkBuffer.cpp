/*
 * Checks bulk transfers, cuts them into marked packets and passes these through the ring, while
 * tracking which data mode the board should be in. A transfer is judged against the current mode's
 * length and patterns, then queued packet by packet for the processing thread to pop. SetStatus
 * changes the mode, empties the ring and raises the switch request that GetStatus reports along
 * with the mode.
 */
#include "service/device/ir/BulkBuffer.h"

#include "service/device/ir/IRTouchEngine.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"

namespace irtouch {

const uint8_t kFullStartPattern[6] = {0x01, 0x06, 0x01, 0x03, 0x00, 0x00};
const uint8_t kFullEndPattern[6] = {0x01, 0x06, 0x01, 0x04, 0x00, 0x00};
const uint8_t kBaseStartPattern[6] = {0x05, 0x06, 0x01, 0x00, 0x01, 0x03};
const uint8_t kBaseEndPattern[6] = {0x05, 0x06, 0x01, 0x00, 0x01, 0x04};

namespace {
constexpr const char* kPutTag = "CBulkBuffer::PutOneBulkData";
constexpr const char* kStatusTag = "CBulkBuffer::SetStatus";
} // namespace

CBulkBuffer::CBulkBuffer(IRTouchEngine* engine) : m_engine(engine) {}

void CBulkBuffer::PutOneBulkData(int length, const uint8_t* data) {
    const int mode = m_status.load();
    if (mode == 2 || data == nullptr)
        return;
    const int packs = m_engine->base.GetBulkPackNum();
    // A transfer needs at least its start and end packet, and its length must match exactly: for 5
    // packets of 64 bytes only 320 is accepted.
    if (packs < 2 || packs > kMaxTransferPackets || length != packs * kPacketBytes) {
        WriteDebugLog(LOG_CHANNEL_PUB, kPutTag, 6, "Wrong Bulk Len(%d, %d), Abandon!!!!!!!!!\n", length,
                      packs * kPacketBytes);
        return;
    }
    const uint8_t* start = mode == 1 ? kBaseStartPattern : kFullStartPattern;
    const uint8_t* end = mode == 1 ? kBaseEndPattern : kFullEndPattern;
    if (std::memcmp(data, start, 6) != 0) {
        WriteDebugLog(LOG_CHANNEL_PUB, kPutTag, 6,
                      "Wrong Bulk StartPack(%02x %02x %02x %02x %02x %02x), Abandon!!!!!!!!!\n", data[0],
                      data[1], data[2], data[3], data[4], data[5]);
        return;
    }
    const uint8_t* last = data + (packs - 1) * kPacketBytes;
    if (std::memcmp(last, end, 6) != 0) {
        WriteDebugLog(LOG_CHANNEL_PUB, kPutTag, 6, "Wrong Bulk EndPack, Abandon!!!!!!!!!\n");
        return;
    }
    const int32_t base = mode == 1 ? kBaseStart : kFullStart;
    BulkPacket packet;
    for (int i = 0; i < packs; ++i) {
        // The position decides the kind: a transfer of 4 packets is queued as base, base + 1, base
        // + 1, base + 2.
        packet.kind = i == 0 ? base : (i == packs - 1 ? base + 2 : base + 1);
        std::memcpy(packet.data, data + i * kPacketBytes, kPacketBytes);
        PushPack(packet);
    }
}

int CBulkBuffer::PushPack(const BulkPacket& packet) {
    const int mode = m_status.load();
    // Mode 0 takes kinds 1 to 3 and mode 1 takes 4 to 6. The mode is read afresh for each packet,
    // so the rest of a transfer is refused when the mode changes midway.
    const int first = mode * 3 + 1;
    if (packet.kind < first || packet.kind > first + 2)
        return 0;
    const int w = m_writeIndex.load(std::memory_order_relaxed);
    m_packets[w] = packet;
    // Stored only after the record is complete; the acquire load in PopPack pairs with it.
    m_writeIndex.store(w + 1 == kRingPackets ? 0 : w + 1, std::memory_order_release);
    return 1;
}

int CBulkBuffer::PopPack(BulkPacket* out) {
    const int r = m_readIndex.load(std::memory_order_relaxed);
    if (r == m_writeIndex.load(std::memory_order_acquire))
        return 0;
    if (out)
        *out = m_packets[r];
    m_readIndex.store(r + 1 == kRingPackets ? 0 : r + 1, std::memory_order_release);
    return 1;
}

int CBulkBuffer::Waiting() const {
    const int n = m_writeIndex.load(std::memory_order_acquire) - m_readIndex.load(std::memory_order_acquire);
    // A negative difference means the writer has wrapped: write index 2 and read index
    // kRingPackets - 3 give 5 waiting packets.
    return n < 0 ? n + kRingPackets : n;
}

void CBulkBuffer::Clear() {
    m_readIndex.store(0);
    m_writeIndex.store(0);
}

int CBulkBuffer::SetStatus(int mode) {
    m_status.store(mode);
    if (mode == 1)
        m_baseStartTime.store(VOS_GetTickCount());
    Clear();
    m_switchPending.store(1);
    static const char* const kTexts[3] = {
        "进入全数据模式，清除缓冲区！！！baseFromHardware=%d, getBaseOK=%d",
        "进入基准值模式，清除缓冲区！！！baseFromHardware=%d, getBaseOK=%d",
        "进入增量模式，清除缓冲区！！！baseFromHardware=%d, getBaseOK=%d",
    };
    if (mode >= 0 && mode <= 2)
        WriteDebugLog(LOG_CHANNEL_PUB, kStatusTag, 6, kTexts[mode], settings[kBaseFromHardware],
                      settings[kGetBaseOK]);
    if (mode == 1 && settings[kBaseFromHardware] == 0) {
        // The engine learns the baseline from full data itself.
        if (settings[kGetBaseOK] == 1)
            m_switchPending.store(0);
        // Status falls back to full data, so GetStatus then returns 0 when the switch request was
        // withdrawn above and 3 when it still stands.
        m_status.store(0);
        m_engine->base.RefreshBase();
    }
    return 1;
}

int CBulkBuffer::GetStatus() {
    if (m_status.load() == 1 && VOS_GetTickCount() - m_baseStartTime.load() > kBaselineRenewMs)
        SetStatus(1);
    return m_switchPending.load() * 3 + m_status.load();
}

} // namespace irtouch
