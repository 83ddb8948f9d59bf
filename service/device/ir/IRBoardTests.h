// Diagnostics of IR multi-touch frames: the signal tables the service's test
// views read (per receiver and sender the latest value and its running
// average), filled either by the multi-IR signal test thread from the board's
// test reports or, in bulk mode, by the board's processing thread from its
// engine.
#pragma once

#include <cstdint>
#include <map>

namespace irtouch {
class IRTouchEngine;
}

constexpr int kIRMultTableReceivers = 60;

// Copies of the tables, taken under their lock (the test views paint them).
std::map<int, int32_t> IRMult_BasicOf(int receiver);
std::map<int, int32_t> IRMult_CurrentOf(int receiver);
void IRMult_ClearTables();

// Baseline and baseline plus change of every light path of the engine.
void IRMult_CopyEngineSignals(const irtouch::IRTouchEngine& engine);

// The averaging state of the multi-IR signal test.
struct IRMultTestState {
    int counter = 0;
    int lastReceiver = 0;
    int interval = 0;
};
// Takes one test report (64 bytes): 1 data stored, 2 start of a pass, 3 end
// of a pass, 0 ignored, -1 invalid.
int IRMult_TakeTestReport(const uint8_t* report, IRMultTestState* state);
