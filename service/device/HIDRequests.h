// Device request interface of the service's dialogs: process-wide request
// words that the dialogs and the application link set and the board threads
// act on at a fixed point of their loop, and the small functions that set
// them. Values a request carries are stored before the word the thread tests.
#pragma once

#include <atomic>
#include <cstdint>

namespace kp::device {

extern std::atomic<int32_t> g_nIRHIDPenModeReq;   // -1 none, 0 single pen, 1 dual pen
extern std::atomic<int32_t> g_nIRRespRateReq;     // 0-254, -1 none
extern std::atomic<int32_t> g_nIREquableRateReq;  // 0-100, -1 none
extern std::atomic<int32_t> g_nIRMultIncrReq;     // 1: send g_anIRMultIncr
extern std::atomic<int32_t> g_anIRMultIncr[4];
extern std::atomic<int32_t> g_nIRMultTestStop;    // -1 idle, 0 running, 1 stop
extern std::atomic<int32_t> g_nIRMultTestRefresh; // 1: averaging starts again
extern std::atomic<int32_t> g_nIRMultTestConnStatus;
extern std::atomic<int32_t> g_nIRMultLineTestStop; // 0 running, 1 stop
extern std::atomic<int32_t> g_nBurnInfoMode;      // 1 while the board-information page is open

// Puts every request word back to its start value.
void ResetDeviceRequests();

} // namespace kp::device

void IRHID_SinglePenMode_Start();
void IRHID_DualPenMode_Start();
// 0, or 1 (nothing stored) when the response rate is above 254 or the
// equable rate above 100.
int SetIRParamRate_Start(uint32_t responseRate, uint32_t equableRate);
int EMIRHID_ChangeNormalModToDouble();
int EMIRHID_ChangeDoubleModToNormal();
int IRMULTHID_BulkSetIncrInfo_Start(int32_t left, int32_t top, int32_t right, int32_t bottom);
void IRMULTDeviceTest_Refresh();
void IRMULTDeviceTest_GetConnStatus(int32_t* status);
// Asks the multi-IR test to stop and returns after a 250 ms pause.
int IRMULTDeviceTest_Stop();
int IRMULTDevLineTest_Stop();
void BurnInfoMode_Start();
void BurnInfoMode_Stop();
