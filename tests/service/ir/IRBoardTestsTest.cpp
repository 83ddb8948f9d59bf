// Diagnostics of IR multi-touch frames: the signal tables of the multi-IR
// test (current values and running averages), the signal test thread on a
// board of the in-process HID backend, and the IR tube fixture's samples and
// motor reset.
#include "tests/service/device/HIDTestSupport.h"

#include "service/device/HIDFlash.h"
#include "service/device/HIDRequests.h"
#include "service/device/ir/IRBoardTests.h"
#include "tests/service/ir/IRTestReports.h"

#include <gtest/gtest.h>

#include <future>

using hidtest::Bytes;
using kp::device::g_nIRMultTestRefresh;
using kp::device::g_nIRMultTestStop;

namespace {

Bytes dataReport(int receiver, int first, std::vector<int> values) { return irsim::TestDataReport(receiver, first, values); }

// The signal tables and the tube state live outside the fixture and would carry over from test to
// test, so both are cleared before and after each one.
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
    // The basic value is the mean of the previous basic value and the new one, not of all values
    // seen: receiver 1 goes from 100 to (100 + 200) / 2 = 150 and then to (150 + 300) / 2 = 225.
    // The pending refresh makes the first value count as it is.
    for (const auto& s : steps) {
        ASSERT_EQ(IRMult_TakeTestReport(dataReport(s.receiver, 7, {s.value}).data(), &st), 1);
        EXPECT_EQ(IRMult_CurrentOf(s.receiver).at(7), s.current);
        EXPECT_EQ(IRMult_BasicOf(s.receiver).at(7), s.basic);
    }
    // A refresh takes the next value as it is.
    g_nIRMultTestRefresh = 1;
    // Without the refresh the result would be the mean of 50 and 80, which is 65.
    IRMult_TakeTestReport(dataReport(2, 7, {80}).data(), &st);
    EXPECT_EQ(IRMult_BasicOf(2).at(7), 80);
    // Receivers 3 and 4 take turns, so each of the 120 reports is a receiver change and the limit
    // of 100 is passed well before the loop ends.
    for (int i = 0; i < 120; ++i)
        IRMult_TakeTestReport(dataReport(3 + i % 2, 7, {1000}).data(), &st);
    const int fixed = IRMult_BasicOf(3).at(7);
    // An average that was still running would be pulled halfway to zero by this report. Only the
    // current value may follow it.
    IRMult_TakeTestReport(dataReport(3, 7, {0}).data(), &st);
    EXPECT_EQ(IRMult_BasicOf(3).at(7), fixed) << "after 100 changes the basic values stay";
    EXPECT_EQ(IRMult_CurrentOf(3).at(7), 0);
    // Phase and foreign reports.
    const Bytes start{5, 4, 1, 3, 0}, end{5, 4, 1, 0, 4}, bad{5, 4, 2, 1, 0};
    // The end report below also has 4 in byte 4, so the receiver number alone must not be taken
    // for the end of a pass.
    EXPECT_EQ(IRMult_TakeTestReport(dataReport(4, 7, {9}).data(), &st), 1) << "data of receiver 4 is no end of pass";
    EXPECT_EQ(IRMult_TakeTestReport(start.data(), &st), 2);
    EXPECT_EQ(IRMult_TakeTestReport(end.data(), &st), 3);
    EXPECT_EQ(IRMult_TakeTestReport(bad.data(), &st), -1);
    EXPECT_EQ(IRMult_TakeTestReport(dataReport(60, 0, {1}).data(), &st), -1) << "receiver beyond the tables";
    auto many = dataReport(5, 0, {1});
    // The byte holds the count minus one. Receiver 5 has not reported before, so the 27 entries
    // found below all come from this one report, and the parser has to stop at the end of its 64
    // bytes.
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
    // The interval of 20 ms appears in hexadecimal, low byte first, hence 14 and 00.
    ASSERT_TRUE(logContains("set time interval [14][00] OK"));
    backend.push(path, dataReport(4, 10, {111, 222}));
    // The thread fills the table on its own time, so this polls for up to 500 times 2 ms, about a
    // second, and leaves the verdict to the comparison below.
    for (int i = 0; i < 500 && IRMult_CurrentOf(4).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(IRMult_CurrentOf(4), (std::map<int, int32_t>{{10, 111}, {11, 222}}));
    g_nIRMultTestStop = 1;
    // The wait for the end of the thread has to come before the look at the work modes, since the
    // last mode is set while the thread shuts down.
    EXPECT_TRUE(logContains("thread end"));
    EXPECT_EQ(boards[path]->workModes.back(), 2);
    // Puts the flag back to its idle value of -1, which other tests take as the sign that no test
    // is running.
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
    // The two samples sit in bytes 5 and 7 and are stored from index base onwards. The call
    // returns how many it took and moves base by that number, from 0 to 2, so that a following
    // report would continue behind them.
    EXPECT_EQ(IRTube_TakeSampleReport(r.data(), &base), 2);
    EXPECT_EQ(base, 2);
    EXPECT_EQ(IRTube_Values(), (std::map<int, int32_t>{{0, 100}, {1, 50}}));
    r[3] = 2; // byte 2 not greater than byte 3
    EXPECT_EQ(IRTube_TakeSampleReport(r.data(), &base), 0);
    EXPECT_EQ(base, 2) << "the rotate index does not advance";
}

TEST_F(IRBoardTestsTest, MotorResetWithoutStepsEndsAtOnce) {
    const std::string path = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irtube";
    // This board echoes the first two bytes of each report that begins with 6 and stays silent on
    // the rest.
    backend.addDevice(path, [](const Bytes& w) -> std::vector<Bytes> {
        if (w.size() >= 2 && w[0] == 6)
            return {hidtest::padded({6, w[1]}, 64)};
        return {};
    });
    // The scan has to follow addDevice, otherwise the new device is not among those found.
    HID_FindAllDevice();
    ASSERT_EQ(IRTubeTestMotor_Reset(0), 0);
    EXPECT_TRUE(logContains("reset data end"));
    // The written reports are looked at only after the thread has ended, when the list no longer
    // grows.
    EXPECT_TRUE(logContains("thread end"));
    const auto w = backend.written(path);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(Bytes(w.front().begin(), w.front().begin() + 5), (Bytes{6, 3, 0, 0, 0}));
    EXPECT_EQ(IRTubeDevTestSwitchMode_Start(1), 0);
    EXPECT_EQ(g_nIrTubeTestMode.load(), 1);
}

} // namespace

namespace {

// The HID clock, or (once switched) one whose pauses take no real time, for
// a wait that is long on the virtual clock and needs no board answer.
class SwitchableClock final : public kp::device::IDeviceClock {
public:
    // Virtual time: it moves only when some thread sleeps or waits through this clock, by the
    // amount asked for and not by the real time spent.
    int32_t nowMs() override { return m_now.load(); }
    void sleepMs(int ms) override {
        if (ms > 0)
            m_now.fetch_add(ms);
        if (fast.load()) {
            std::this_thread::yield();
            return;
        }
        // Virtual time has already advanced by the full amount, while the real pause is kept
        // between 50 microseconds and 10 ms: a sleep of 500 ms takes 10 ms, one of 1 ms takes 3
        // ms, and one of 5 ms stays 5 ms.
        const int real = ms <= 0 ? 0 : ms == 1 ? 3 : std::min(ms, 10);
        std::this_thread::sleep_for(real ? std::chrono::microseconds(real * 1000) : std::chrono::microseconds(50));
    }
    // A wait for the transport's reader thread passes like a one-millisecond
    // sleep, ended early when the thread stores a report; fast, the whole
    // wait passes at once (nothing more comes).
    void waitOn(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int ms) override {
        if (ms <= 0)
            return;
        if (fast.load()) {
            // The lock is never released on this path, so a thread that needs it to store a report
            // gets no chance during the wait. It suits only a board that has nothing more to say.
            m_now.fetch_add(ms);
            return;
        }
        // Only one virtual millisecond passes, whatever wait was asked for, so a caller with a
        // longer timeout has to call again until its own deadline.
        m_now.fetch_add(1);
        cv.wait_for(lock, std::chrono::milliseconds(3));
    }
    // Atomic because the test switches it while another thread is sleeping or waiting on the
    // clock.
    std::atomic<bool> fast{false};

private:
    std::atomic<int32_t> m_now{500000};
};

// The text starts at byte 5 and may be at most 59 bytes long, as the copy is not checked. No
// terminator is added: a fill of 0 ends the string, and a fill of 0xFF with empty text gives the
// answer of an erased block.
Bytes blockAnswer(uint8_t block, const std::string& text, uint8_t fill = 0) {
    Bytes a(64, fill);
    a[0] = 2;
    a[1] = 0xF3;
    a[2] = block;
    a[3] = 0;
    a[4] = 0;
    std::memcpy(a.data() + 5, text.data(), text.size());
    return a;
}

} // namespace

TEST_F(IRBoardTestsTest, TheTestStartReadsSerialNumberAndSubtypeAlsoWhenTheirAnswersComeLate) {
    const std::string path = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irmultinfo";
    const Bytes heartbeat = hidtest::padded({2, 3, 0}, 64);
    // Late puts a heartbeat in front of the answer, so the read that belongs to the request meets
    // the heartbeat and the answer is left for a later read. Foreign sends heartbeats only, so no
    // later read finds the answer either.
    enum Answer { Prompt, Late, Foreign, Never, Erased };
    struct Case {
        const char* name;
        bool marked;
        Answer sn, subtype;
        int result;
        const char* sn_text;
        const char* subtype_text;
        const char* logged;
    } cases[] = {
        {"prompt answers", true, Prompt, Prompt, 0, "RZC-IRM-0042", "IRM-0601", "read subtype(IRM-0601) OK."},
        {"late answers", true, Late, Late, 0, "RZC-IRM-0042", "IRM-0601", "read subtype failed, try to read one more time"},
        {"subtype late answer is another report", true, Prompt, Foreign, -1, "RZC-IRM-0042", "", "read subtype failed again"},
        {"erased subtype", true, Prompt, Erased, -1, "RZC-IRM-0042", "", "subtype error data"},
        {"flash without information", false, Never, Never, 0, "", "", "get flash state flag failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = std::make_shared<hidtest::FakeBoard>();
        const Answer sn = c.sn, subtype = c.subtype;
        backend.addDevice(path, [&, board, sn, subtype](const Bytes& w) -> std::vector<Bytes> {
            // Only requests for these two blocks are answered by the case. Everything else,
            // including the flash marker, goes to the ordinary fake board at the end.
            if (w.size() >= 3 && w[0] == 2 && w[1] == 0xF2 && (w[2] == FLASH_SN || w[2] == FLASH_SUBTYPE)) {
                const bool isSn = w[2] == FLASH_SN;
                const Answer a = isSn ? sn : subtype;
                const Bytes answer = blockAnswer(w[2], isSn ? "RZC-IRM-0042" : "IRM-0601");
                switch (a) {
                case Prompt: return {answer};
                case Late: return {heartbeat, answer};
                case Foreign: return {heartbeat, heartbeat};
                case Erased: return {blockAnswer(w[2], "", 0xFF)};
                case Never: return {};
                }
            }
            return (*board)(w);
        });
        HID_FindAllDevice();
        {
            // The marker as the board's flash holds it.
            HIDDevice d;
            ASSERT_EQ(d.OpenHID(path.c_str()), 64);
            // Without the marker the start does not ask for the serial number at all and still
            // succeeds with empty texts, which is the last case.
            if (c.marked)
                ASSERT_EQ(HID_InitFlashState(&d, 64), 0);
            d.CloseHID();
        }
        IRMULTTESTINFO info;
        // The log keeps the lines of earlier cases, so the end of this case's thread shows only as
        // a count above this one.
        const size_t ends = size_t(deviceLog().count("thread end"));
        EXPECT_EQ(IRMULTDeviceTest_Start(20, &info), c.result);
        EXPECT_STREQ(info.acSN, c.sn_text);
        EXPECT_STREQ(info.acSubType, c.subtype_text);
        EXPECT_TRUE(logContains(c.logged));
        if (c.sn == Late)
            EXPECT_TRUE(logContains("read sn failed.")) << "the serial number came after its request's wait";
        const auto written = backend.written(path);
        const bool askedSn = std::any_of(written.begin(), written.end(),
                                         [](const Bytes& w) { return w.size() > 2 && w[1] == 0xF2 && w[2] == FLASH_SN; });
        EXPECT_EQ(askedSn, c.marked);
        if (c.result == 0) {
            g_nIRMultTestStop = 1;
            for (int i = 0; i < 3000 && size_t(deviceLog().count("thread end")) == ends; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_GT(size_t(deviceLog().count("thread end")), ends);
        } else {
            EXPECT_EQ(board->workModes.back(), 3) << "no test started";
        }
        g_nIRMultTestStop = -1;
        // The next case adds a device with other answers under the same path, so this one has to
        // go first.
        backend.removeDevice(path);
    }
}

TEST_F(IRBoardTestsTest, ASerialNumberThatNeverComesFailsTheStartAfter2000Reports) {
    const std::string path = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irmultsilent";
    SwitchableClock clock;
    kp::device::setDeviceClock(&clock);
    hidtest::FakeBoard& board = addBoard(path, 64);
    // The board answers all but the request for the serial number, so the start gets past the
    // marker and then waits in vain.
    board.silent.insert(FLASH_SN);
    {
        HIDDevice d;
        ASSERT_EQ(d.OpenHID(path.c_str()), 64);
        ASSERT_EQ(HID_InitFlashState(&d, 64), 0);
        d.CloseHID();
    }
    IRMULTTESTINFO info;
    // The start blocks until it gives up, so it runs on its own thread while the test switches the
    // clock.
    auto start = std::async(std::launch::async, [&] { return IRMULTDeviceTest_Start(20, &info); });
    // The clock may turn fast only after this line: the exchanges before it need real time for the
    // board's answers to arrive.
    ASSERT_TRUE(logContains("read sn failed.", 10000));
    clock.fast = true; // nothing more comes from the board: the 2000 reads need no real time
    ASSERT_EQ(start.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(start.get(), 1);
    EXPECT_TRUE(logContains("read sn failed too many times[2000]"));
    EXPECT_EQ(deviceLog().count("read failed again."), 2000);
    EXPECT_EQ(g_nIRMultTestStop.load(), -1) << "no test started";
    // The test's clock is a local object, so the fixture's clock has to be back in place before it
    // goes out of scope.
    kp::device::setDeviceClock(&hidClock);
}
