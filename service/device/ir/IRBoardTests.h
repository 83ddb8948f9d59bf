// Diagnostics of IR multi-touch frames: the signal tables the service's test
// views read (per receiver and sender the latest value and its running
// average), filled either by the multi-IR signal test thread from the board's
// test reports or, in bulk mode, by the board's processing thread from its
// engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class HIDDevice;

namespace irtouch {
class IRTouchEngine;
}

constexpr int kIRMultTableReceivers = 60;

// Copies of the tables, taken under their lock (the test views paint them).
std::map<int, int32_t> IRMult_BasicOf(int receiver);
std::map<int, int32_t> IRMult_CurrentOf(int receiver);
void IRMult_ClearTables();
// Current and basic values of senders first..first+count-1 of a receiver,
// 0 for a pair not measured yet; one lock for both, nothing inserted.
void IRMult_CopyRange(int receiver, int first, int count, int32_t* current, int32_t* basic);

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

// ---- multi-IR signal test, line test and IR tube fixture --------------------

// What the test dialog passes to the multi-IR test and gets back.
struct IRMULTTESTINFO {
    int32_t nBoardType = 0;
    char acFirmwareName[16] = {};
    char acSubType[20] = {};
    char acSN[30] = {};
};

// True for the HID interface of an IR multi-touch board (and the fixture).
bool IRMult_IsMultInterface(const std::string& path);

int IRMULTDeviceTest_Start(int intervalMs, IRMULTTESTINFO* info);
int IRMULTDeviceTst_ThreadFn(int intervalMs);
int IRMULTDevLineTest_Start();
int IRMULTDevLineTst_ThreadFn();
// Where the line test's raw reports go (the line-test result window); the
// sink is called on the test thread.
void IRMult_SetLineTestSink(std::function<void(const uint8_t* report)> sink);

int IRTubeSearchDev();
int IRTubeDevHandshake(HIDDevice* device);
int IRTubeDevSndCmd(HIDDevice* device, const uint8_t* command, int length);
int IRTubeDevTest_Start(int scanCircle, int stepCount, int sampleCircle, int lightType, float* senderGain,
                        float* receiverGain);
int IRTubeDevTst_ThreadFn();
int IRTubeDevTestSwitchMode_Start(int mode);
int IRTubeTestMotor_Reset(int stepCount);
int IRTubeDevRst_ThreadFn(int target);
int IRTubeDevTest_Stop();

// The fixture's samples by rotate index, and the rotation count of the last
// motor report.
std::map<int, int32_t> IRTube_Values();
uint32_t IRTube_ResetRotateNum();
// Takes one fixture sample report into the values from rotate index *base
// on; the samples stored.
int IRTube_TakeSampleReport(const uint8_t* report, int* base);
void IRTube_ResetState();

extern std::atomic<int32_t> g_nIrTubeTestStop; // 1 stop
extern std::atomic<int32_t> g_nIrTubeTestMode; // -1, 1 senders, 0 receivers
