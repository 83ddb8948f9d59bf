/*
 * Takes the packets queued in a board's ring and feeds them to the baseline state, which is told
 * of each transfer's start, values and end as far as the ring's status asks for them. Results
 * leave through Emit, EmitPenLeft and NewGains, to the installed output or else to the board host.
 * The engines sit in one static table, one per pool slot.
 */
#include "service/device/ir/IRTouchEngine.h"

#include "service/device/DeviceHost.h"
#include "service/device/HIDRequests.h"

#include <memory>
#include <mutex>

namespace irtouch {

// Each stage gets the engine pointer while the members declared after it are not yet constructed,
// so a stage's constructor must not reach through it to them.
IRTouchEngine::IRTouchEngine() : base(this), bulk(this), lines(this), cross(this), points(this) {}

void IRTouchEngine::SetBoard(int slot) {
    base.board = bulk.board = lines.board = cross.board = points.board = slot;
}

void IRTouchEngine::CopySettings() {
    bulk.settings = base.settings;
    lines.settings = base.settings;
    cross.settings = base.settings;
    points.settings = base.settings;
}

void IRTouchEngine::Emit(const TouchRecord& r) {
    if (m_output)
        m_output->ProcessCursorData(comNo, r.id, r.type, r.x, r.y);
    else
        kp::device::boardHost().ProcessCursorData(comNo, r.id, r.type, r.x, r.y, 0, 0, 0, 0);
}

void IRTouchEngine::EmitPenLeft() {
    if (m_output)
        m_output->PenLeftBoard(comNo);
    else
        kp::device::boardHost().PenLeftBoard(comNo, 0, 0, 20);
}

void IRTouchEngine::NewGains(const int32_t gains[4]) {
    if (m_output)
        m_output->NewGains(base.board, gains);
    IRMULTHID_BulkSetIncrInfo_Start(gains[0], gains[1], gains[2], gains[3]);
}

// The status decides which packet kinds count; a kind belonging to another status is ignored.
// Values are 16 bits, low byte first, 32 to a packet. m_position runs on across packets, so the
// second middle packet begins at value 32, until the next full or baseline start sets it back to
// 0.
void IRTouchEngine::ProcessPacket(int status, const BulkPacket& packet) {
    const auto values = [&](bool baseline) {
        for (int i = 0; i < kPacketBytes / 2; ++i, ++m_position) {
            const int v = packet.data[2 * i] | (packet.data[2 * i + 1] << 8);
            if (baseline)
                base.SetBaseValue(m_position, v);
            else
                base.TakeFullValue(m_position, v);
        }
    };
    switch (status) {
    case 0:
        if (packet.kind == kFullStart) {
            base.RunFlushProcess();
            m_position = 0;
        } else if (packet.kind == kFullMiddle) {
            values(false);
        } else if (packet.kind == kFullEnd) {
            base.EndOneRound();
        }
        break;
    case 1:
        if (packet.kind == kBaseStart) {
            base.RunFlushProcess();
            m_position = 0;
        } else if (packet.kind == kBaseMiddle) {
            values(true);
        } else if (packet.kind == kBaseEnd) {
            base.EndBaseSignal();
        }
        break;
    case 2:
        if (packet.kind == kIncrStart)
            base.RunFlushProcess();
        else if (packet.kind == kIncrEnd)
            base.EndOneRound();
        break;
    default: // a mode switch is pending: the packet is dropped
        break;
    }
}

int IRTouchEngine::Drain() {
    int handled = 0;
    BulkPacket packet;
    for (;;) {
        // Read again before each pop, so a status change between two packets takes effect with the
        // next one.
        const int status = bulk.GetStatus();
        if (!bulk.PopPack(&packet))
            return handled;
        ProcessPacket(status, packet);
        ++handled;
    }
}

void IRTouchEngine::Reset() {
    bulk.Clear();
    points.Reset();
    m_position = 0;
}

IRTouchEngine* IREngine(int slot) {
    static std::unique_ptr<IRTouchEngine> engines[kSlots];
    static std::once_flag once;
    if (slot < 0 || slot >= kSlots)
        return nullptr;
    // The first call with a valid slot builds all the engines, once even when several threads
    // arrive together; callers borrow the pointer.
    std::call_once(once, [] {
        for (auto& e : engines)
            e = std::make_unique<IRTouchEngine>();
    });
    return engines[slot].get();
}

} // namespace irtouch
