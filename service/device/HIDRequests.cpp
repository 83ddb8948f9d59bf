/*
 * Keeps the request words through which dialogs reach the board threads, and the small setters
 * that fill them. A call stores its values and returns without talking to a board. Each word is
 * atomic by itself, so a request made of several words depends on the order of its stores.
 */
#include "service/device/HIDRequests.h"

#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"

namespace kp::device {

std::atomic<int32_t> g_nIRHIDPenModeReq{-1};
std::atomic<int32_t> g_nIRRespRateReq{-1};
std::atomic<int32_t> g_nIREquableRateReq{-1};
std::atomic<int32_t> g_nIRMultIncrReq{0};
std::atomic<int32_t> g_anIRMultIncr[4] = {0, 0, 0, 0};
std::atomic<int32_t> g_nIRMultTestStop{-1};
std::atomic<int32_t> g_nIRMultTestRefresh{1};
std::atomic<int32_t> g_nIRMultTestConnStatus{0};
std::atomic<int32_t> g_nIRMultLineTestStop{1};
std::atomic<int32_t> g_nBurnInfoMode{0};

// Idle is not the same number everywhere: -1 where 0 is a real request, 0 for plain flags, and 1
// for the averaging restart and the stopped line test.
void ResetDeviceRequests() {
    g_nIRHIDPenModeReq = -1;
    g_nIRRespRateReq = -1;
    g_nIREquableRateReq = -1;
    g_nIRMultIncrReq = 0;
    for (auto& v : g_anIRMultIncr)
        v = 0;
    g_nIRMultTestStop = -1;
    g_nIRMultTestRefresh = 1;
    g_nIRMultTestConnStatus = 0;
    g_nIRMultLineTestStop = 1;
    g_nBurnInfoMode = 0;
    g_nEMIRDoubleMode = 0;
}

} // namespace kp::device

using namespace kp::device;

void IRHID_SinglePenMode_Start() {
    g_nIRHIDPenModeReq = 0;
}

void IRHID_DualPenMode_Start() {
    g_nIRHIDPenModeReq = 1;
}

int SetIRParamRate_Start(uint32_t responseRate, uint32_t equableRate) {
    // The arguments are unsigned, so a negative number converted by a caller arrives as a very
    // large one and is refused here.
    if (responseRate > 254) {
        KP_DEVLOG(3, "invalid input paramter(%u)", responseRate);
        return 1;
    }
    if (equableRate > 100) {
        KP_DEVLOG(3, "invalid input paramter(%u)", equableRate);
        return 1;
    }
    // Stored ahead of the response rate, so a thread that sees the new response rate also finds
    // its equable rate.
    g_nIREquableRateReq = int32_t(equableRate);
    g_nIRRespRateReq = int32_t(responseRate);
    KP_DEVLOG(6, "response rate[%u], equable rate[%u]", responseRate, equableRate);
    return 0;
}

int EMIRHID_ChangeNormalModToDouble() {
    g_nEMIRDoubleMode = 1;
    return 0;
}

int EMIRHID_ChangeDoubleModToNormal() {
    g_nEMIRDoubleMode = 0;
    return 0;
}

int IRMULTHID_BulkSetIncrInfo_Start(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The four values go in before the request word; in the other order a thread could send a
    // mixture of old and new values.
    g_anIRMultIncr[0] = left;
    g_anIRMultIncr[1] = top;
    g_anIRMultIncr[2] = right;
    g_anIRMultIncr[3] = bottom;
    g_nIRMultIncrReq = 1;
    return 0;
}

void IRMULTDeviceTest_Refresh() {
    g_nIRMultTestRefresh = 1;
}

void IRMULTDeviceTest_GetConnStatus(int32_t* status) {
    if (status)
        *status = g_nIRMultTestConnStatus.load();
}

int IRMULTDeviceTest_Stop() {
    g_nIRMultTestStop = 1;
    // A fixed wait that gives the test loop time to notice the word; it does not confirm that the
    // test has ended.
    deviceClock().sleepMs(250);
    KP_DEVLOG(6, "get command to stop");
    return 0;
}

int IRMULTDevLineTest_Stop() {
    g_nIRMultLineTestStop = 1;
    KP_DEVLOG(6, "called to stop...");
    return 0;
}

void BurnInfoMode_Start() {
    g_nBurnInfoMode = 1;
}

void BurnInfoMode_Stop() {
    g_nBurnInfoMode = 0;
}
