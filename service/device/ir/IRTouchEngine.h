// The IR multi-touch engine of one board slot: the packet ring, the baseline
// state, the shadow lines, the cross points and the touch tracking, tied
// together. The board's processing thread feeds it packet by packet
// (ProcessPacket); whole frames are processed at once when they are queued.
// Results leave through an IRTouchOutput, by default the board host (the pen
// dispatcher); new gains also go to the board's control thread as a request.
#pragma once

#include "service/device/ir/BaseInfo.h"
#include "service/device/ir/BulkBuffer.h"
#include "service/device/ir/CrossInfo.h"
#include "service/device/ir/LinesInfo.h"
#include "service/device/ir/PrePoints.h"

namespace irtouch {

class IRTouchEngine {
public:
    IRTouchEngine();
    IRTouchEngine(const IRTouchEngine&) = delete;
    IRTouchEngine& operator=(const IRTouchEngine&) = delete;

    CBaseInfo base;
    CBulkBuffer bulk;
    CLinesInfo lines;
    CCrossInfo cross;
    CPrePoints points;

    // Connection number the touches are reported for.
    int comNo = 0;
    // Null: the pen dispatcher of the service.
    void SetOutput(IRTouchOutput* output) { m_output = output; }

    // Writes the slot number into every stage.
    void SetBoard(int slot);
    // Copies the settings of the baseline state into the other stages.
    void CopySettings();

    // One packet taken from the ring by the processing thread, with the
    // status read before it. A start packet processes every whole frame
    // queued behind it; the rest are taken one by one.
    void ProcessPacket(int status, const BulkPacket& packet);
    // Takes every queued packet through ProcessPacket; the packets handled.
    int Drain();
    // Forgets touches, ring and configuration, as before a board was opened.
    void Reset();

    void Emit(const TouchRecord& record);
    void EmitPenLeft();
    void NewGains(const int32_t gains[4]);

private:
    IRTouchOutput* m_output = nullptr;
    int m_position = 0; // value position inside the frame taken packet by packet
};

// The engines of the eight pool slots, created on first use and kept for the
// life of the process; null for a slot outside 0..7.
IRTouchEngine* IREngine(int slot);

} // namespace irtouch
