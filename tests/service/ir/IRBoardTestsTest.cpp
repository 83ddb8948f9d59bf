// Diagnostics of IR multi-touch frames: the signal tables of the multi-IR
// test (current values and running averages), the signal test thread on a
// board of the in-process HID backend, and the IR tube fixture's samples and
// motor reset.
#include "tests/service/device/HIDTestSupport.h"

#include "service/device/HIDRequests.h"
#include "service/device/ir/IRBoardTests.h"

#include <gtest/gtest.h>

using hidtest::Bytes;
using kp::device::g_nIRMultTestRefresh;
using kp::device::g_nIRMultTestStop;

namespace {

// A test data report of a receiver: sender ids first..first+n-1 with values.
Bytes dataReport(int receiver, int first, std::vector<int> values) {
    Bytes b(64, 0);
    b[0] = 5;
    b[1] = 4;
    b[2] = 1;
    b[3] = 1;
    b[4] = uint8_t(receiver);
    b[5] = uint8_t(first);
    const int last = first + int(values.size()) - 1;
    b[7] = uint8_t(last);
    for (size_t i = 0; i < values.size(); ++i) {
        b[9 + 2 * i] = uint8_t(values[i] & 0xff);
        b[10 + 2 * i] = uint8_t(values[i] >> 8);
    }
    return b;
}

class IRBoardTestsTest : public hidtest::HidFixture {
protected:
    void SetUp() override {
        HidFixture::SetUp();
        IRMult_ClearTables();
        IRTube_ResetState();
    }
    void TearDown() override {
        IRMult_ClearTables();
        IRTube_ResetState();
        HidFixture::TearDown();
    }
};

TEST_F(IRBoardTestsTest, SignalReportsAverageUntilAHundredReceiverChanges) {
    IRMultTestState st;
    g_nIRMultTestRefresh = 1;
    struct Step {
        int receiver;
        int value;
        int current, basic;
    };
    // Receiver 1 then 2 alternate; the counter rises on every change.
    const Step steps[] = {{1, 100, 100, 100}, {2, 50, 50, 50}, {1, 200, 200, 150}, {1, 300, 300, 225}};
    for (const auto& s : steps) {
        ASSERT_EQ(IRMult_TakeTestReport(dataReport(s.receiver, 7, {s.value}).data(), &st), 1);
        EXPECT_EQ(IRMult_CurrentOf(s.receiver).at(7), s.current);
        EXPECT_EQ(IRMult_BasicOf(s.receiver).at(7), s.basic);
    }
    // A refresh takes the next value as it is.
    g_nIRMultTestRefresh = 1;
    IRMult_TakeTestReport(dataReport(2, 7, {80}).data(), &st);
    EXPECT_EQ(IRMult_BasicOf(2).at(7), 80);
    for (int i = 0; i < 120; ++i)
        IRMult_TakeTestReport(dataReport(3 + i % 2, 7, {1000}).data(), &st);
    const int fixed = IRMult_BasicOf(3).at(7);
    IRMult_TakeTestReport(dataReport(3, 7, {0}).data(), &st);
    EXPECT_EQ(IRMult_BasicOf(3).at(7), fixed) << "after 100 changes the basic values stay";
    EXPECT_EQ(IRMult_CurrentOf(3).at(7), 0);
    // Phase and foreign reports.
    const Bytes start{5, 4, 1, 3, 0}, end{5, 4, 1, 0, 4}, bad{5, 4, 2, 1, 0};
    EXPECT_EQ(IRMult_TakeTestReport(dataReport(4, 7, {9}).data(), &st), 1) << "data of receiver 4 is no end of pass";
    EXPECT_EQ(IRMult_TakeTestReport(start.data(), &st), 2);
    EXPECT_EQ(IRMult_TakeTestReport(end.data(), &st), 3);
    EXPECT_EQ(IRMult_TakeTestReport(bad.data(), &st), -1);
    EXPECT_EQ(IRMult_TakeTestReport(dataReport(60, 0, {1}).data(), &st), -1) << "receiver beyond the tables";
    auto many = dataReport(5, 0, {1});
    many[7] = 200; // announces 201 senders, 27 fit
    EXPECT_EQ(IRMult_TakeTestReport(many.data(), &st), 1);
    EXPECT_EQ(IRMult_CurrentOf(5).size(), 27u);
}

TEST_F(IRBoardTestsTest, TheSignalTestThreadFillsTheTablesAndStops) {
    const std::string path = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irmulttest";
    addBoard(path, 64);
    IRMULTTESTINFO info;
    std::snprintf(info.acSubType, sizeof info.acSubType, "ABC123");
    ASSERT_EQ(IRMULTDeviceTest_Start(20, &info), 0);
    EXPECT_EQ(info.nBoardType, BOARD_IRMULT);
    ASSERT_TRUE(logContains("set time interval [14][00] OK"));
    backend.push(path, dataReport(4, 10, {111, 222}));
    for (int i = 0; i < 500 && IRMult_CurrentOf(4).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(IRMult_CurrentOf(4), (std::map<int, int32_t>{{10, 111}, {11, 222}}));
    g_nIRMultTestStop = 1;
    EXPECT_TRUE(logContains("thread end"));
    EXPECT_EQ(boards[path]->workModes.back(), 2);
    g_nIRMultTestStop = -1;
    EXPECT_EQ(IRMULTDeviceTest_Start(0, &info), 1) << "interval below 1";
}

TEST_F(IRBoardTestsTest, TubeSamplesFillTheRotateIndex) {
    Bytes r(64, 0);
    r[0] = 6;
    r[1] = 4;
    r[2] = 2; // total
    r[3] = 1; // index
    r[4] = 2;
    r[5] = 100;
    r[7] = 50;
    int base = 0;
    EXPECT_EQ(IRTube_TakeSampleReport(r.data(), &base), 2);
    EXPECT_EQ(base, 2);
    EXPECT_EQ(IRTube_Values(), (std::map<int, int32_t>{{0, 100}, {1, 50}}));
    r[3] = 2; // byte 2 not greater than byte 3
    EXPECT_EQ(IRTube_TakeSampleReport(r.data(), &base), 0);
    EXPECT_EQ(base, 2) << "the rotate index does not advance";
}

TEST_F(IRBoardTestsTest, MotorResetWithoutStepsEndsAtOnce) {
    const std::string path = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irtube";
    backend.addDevice(path, [](const Bytes& w) -> std::vector<Bytes> {
        if (w.size() >= 2 && w[0] == 6)
            return {hidtest::padded({6, w[1]}, 64)};
        return {};
    });
    HID_FindAllDevice();
    ASSERT_EQ(IRTubeTestMotor_Reset(0), 0);
    EXPECT_TRUE(logContains("reset data end"));
    EXPECT_TRUE(logContains("thread end"));
    const auto w = backend.written(path);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(Bytes(w.front().begin(), w.front().begin() + 5), (Bytes{6, 3, 0, 0, 0}));
    EXPECT_EQ(IRTubeDevTestSwitchMode_Start(1), 0);
    EXPECT_EQ(g_nIrTubeTestMode.load(), 1);
}

} // namespace
