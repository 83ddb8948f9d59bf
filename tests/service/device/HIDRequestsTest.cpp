// The device request words of the service's dialogs: start values, the
// checked rates, values stored before their flag, and the stop pause.
#include "HIDTestSupport.h"

using namespace hidtest;
using namespace kp::device;

namespace {

class DeviceRequests : public HidFixture {};

TEST_F(DeviceRequests, RatesAreCheckedAndStoredTogether) {
    const struct {
        uint32_t response, equable;
        int result;
        const char* log;
    } cases[] = {
        {255, 50, 1, "invalid input paramter(255)"},
        {100, 101, 1, "invalid input paramter(101)"},
        {254, 100, 0, "response rate[254], equable rate[100]"},
        {0, 0, 0, "response rate[0], equable rate[0]"},
    };
    for (const auto& c : cases) {
        g_nIRRespRateReq = -1;
        g_nIREquableRateReq = -1;
        EXPECT_EQ(SetIRParamRate_Start(c.response, c.equable), c.result) << c.log;
        EXPECT_TRUE(logContains(c.log)) << c.log;
        EXPECT_EQ(g_nIRRespRateReq.load(), c.result ? -1 : int(c.response));
        EXPECT_EQ(g_nIREquableRateReq.load(), c.result ? -1 : int(c.equable));
    }
}

TEST_F(DeviceRequests, RequestsSetTheirWordsFromTheStartValues) {
    EXPECT_EQ(g_nIRHIDPenModeReq.load(), -1);
    EXPECT_EQ(g_nIRMultTestStop.load(), -1);
    EXPECT_EQ(g_nIRMultTestRefresh.load(), 1);
    EXPECT_EQ(g_nIRMultLineTestStop.load(), 1);
    IRHID_DualPenMode_Start();
    EXPECT_EQ(g_nIRHIDPenModeReq.load(), 1);
    IRHID_SinglePenMode_Start();
    EXPECT_EQ(g_nIRHIDPenModeReq.load(), 0);
    EXPECT_EQ(EMIRHID_ChangeNormalModToDouble(), 0);
    EXPECT_EQ(g_nEMIRDoubleMode.load(), 1);
    EXPECT_EQ(EMIRHID_ChangeDoubleModToNormal(), 0);
    EXPECT_EQ(g_nEMIRDoubleMode.load(), 0);
    BurnInfoMode_Start();
    EXPECT_EQ(g_nBurnInfoMode.load(), 1);
    BurnInfoMode_Stop();
    EXPECT_EQ(g_nBurnInfoMode.load(), 0);
    g_nIRMultTestConnStatus = 1;
    int32_t status = 0;
    IRMULTDeviceTest_GetConnStatus(&status);
    EXPECT_EQ(status, 1);
    IRMULTDeviceTest_GetConnStatus(nullptr);
    g_nIRMultTestRefresh = 0;
    IRMULTDeviceTest_Refresh();
    EXPECT_EQ(g_nIRMultTestRefresh.load(), 1);
    EXPECT_EQ(IRMULTDevLineTest_Stop(), 0);
    EXPECT_EQ(g_nIRMultLineTestStop.load(), 1);
}

TEST_F(DeviceRequests, IncrementsAreInPlaceWhenABoardThreadSeesTheRequest) {
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        // A board thread: acts on the flag, and the values must be there.
        while (!done.load()) {
            if (g_nIRMultIncrReq.load() == 1) {
                seen = g_anIRMultIncr[0] * 1000 + g_anIRMultIncr[1] * 100 + g_anIRMultIncr[2] * 10 +
                       g_anIRMultIncr[3];
                g_nIRMultIncrReq = 0;
                done = true;
            }
        }
    });
    EXPECT_EQ(IRMULTHID_BulkSetIncrInfo_Start(1, 2, 3, 4), 0);
    reader.join();
    EXPECT_EQ(seen.load(), 1234);
}

TEST_F(DeviceRequests, TheMultiTouchTestStopReturnsAfterItsPause) {
    const int32_t t0 = hidClock.nowMs();
    EXPECT_EQ(IRMULTDeviceTest_Stop(), 0);
    EXPECT_EQ(g_nIRMultTestStop.load(), 1);
    EXPECT_GE(hidClock.nowMs() - t0, 250);
    EXPECT_TRUE(logContains("get command to stop"));
}

} // namespace
