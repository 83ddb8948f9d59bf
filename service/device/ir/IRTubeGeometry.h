// The tube layout of an IR multi-touch board, read from the board's flash
// (summary 0x60, sender configuration 0x61, receiver configuration 0x62),
// turned into logical positions (0..32767 on both axes) and handed to the
// board's multi-touch engine.
#pragma once

#include "service/device/ir/IRTouchTypes.h"

#include <cstdint>

class HIDDevice;

namespace irtouch {
class IRTouchEngine;
}

// The twelve values of a tube configuration in the order the engine takes them.
struct IRTubeConfig {
    int32_t tbrcvnum = 0, rlrcvnum = 0, tbsndnum = 0, rlsndnum = 0;
    float maxX = 0, maxY = 0, offsetX = 0, offsetY = 0;
    float offsetfirst[4] = {};
};

// One entry of the receiver table: the group record's first four values and
// the receiver's position in millimetres.
struct IRRcvTableEntry {
    int32_t id = 0, submin = 0, submax = 0, sndNum = 0;
    float fcurrcvx = 0, fcurrcvy = 0;
    bool filled = false;
};
constexpr int kIRRcvTableEntries = irtouch::kMaxReceivers;

// 0 layout handed over; 1 a block failed; -1 no device or no pool slot.
int HID_GetFlashIRTubConfigInfo(HIDDevice* device, int comNo);
// Reads 0x61 into the eight floats of cfg and computes the sender
// positions; 0, or 1 when the read failed or the sizes are not usable.
int HID_GetFlashIRTubSnderConfigInfo(HIDDevice* device, int slot, IRTubeConfig* cfg);
// Reads the receiver answers of 0x62 and hands the groups over; 0, 1 when
// the request was not written or the answers did not complete, -1 no device
// or negative slot.
int HID_GetFlashIRTubRcverConfigInfo(HIDDevice* device, int slot, const IRTubeConfig& cfg);

// The position computations, on the engine they fill.
int HID_CalcIRTubSnderLogicPos(irtouch::IRTouchEngine& engine, const IRTubeConfig& cfg);
int HID_CalcIRTubRcverLogicPos(irtouch::IRTouchEngine& engine, const IRTubeConfig& cfg,
                               const IRRcvTableEntry table[kIRRcvTableEntries]);
int HID_CalcIR2TubRcverLogicPos(irtouch::IRTouchEngine& engine, const IRTubeConfig& cfg,
                                const IRRcvTableEntry table[kIRRcvTableEntries]);
// Takes one receiver answer (64 bytes) into the table; the last receiver id
// it carried, or -1 when the answer is not a receiver answer.
int HID_TakeIRRcverAnswer(const uint8_t* answer, IRRcvTableEntry table[kIRRcvTableEntries]);
