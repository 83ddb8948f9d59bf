// IR multi-touch boards: the touch-report parser, and a bulk board on the
// in-process HID backend with a fake bulk endpoint driven through its control,
// receiver and processing threads: layout read, mode switches, touches out
// through the board host, and the end on silence.
#include "tests/service/device/HIDTestSupport.h"
#include "tests/service/ir/IRBoardSim.h"

#include "service/device/HIDBoardInfo.h"
#include "service/device/HIDFlash.h"
#include "service/device/HIDRequests.h"
#include "service/device/HIDScan.h"
#include "service/device/ir/IRMultBoards.h"
#include "service/device/ir/IRTouchEngine.h"

#include <gtest/gtest.h>

#include <thread>

using devtest::Event;
using hidtest::Bytes;
using namespace irtouch;
using kp::device::ResetDeviceRequests;
using kp::device::g_nIRMultTestStop;

namespace {

// Builds a touch report: kind 1, then six bytes per record with state, pen id, x and y, the
// coordinates low byte first, so x = 300 is stored as 2C 01. Nothing checks the length: 64 bytes
// hold ten records and 32 bytes hold five.
Bytes touchReport(std::initializer_list<std::array<int, 4>> records, int length = 64) {
    Bytes r(size_t(length), 0);
    r[0] = 1;
    size_t at = 1;
    for (const auto& rec : records) {
        r[at] = uint8_t(rec[0]);
        r[at + 1] = uint8_t(rec[1]);
        r[at + 2] = uint8_t(rec[2] & 0xff);
        r[at + 3] = uint8_t(rec[2] >> 8);
        r[at + 4] = uint8_t(rec[3] & 0xff);
        r[at + 5] = uint8_t(rec[3] >> 8);
        at += 6;
    }
    return r;
}

// The parser keeps state between reports, such as rover mode, so it is reset on both sides of each
// test.
class IRMultParserTest : public devtest::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        IRMULTHID_ResetState();
    }
    void TearDown() override {
        IRMULTHID_ResetState();
        DeviceFixture::TearDown();
    }
    // Pen id, type, x and y of the touches reported since the event `from`.
    std::vector<std::vector<int>> cursors(size_t from = 0) {
        std::vector<std::vector<int>> out;
        const auto ev = host.events(Event::Cursor);
        // Element 0 of an event is the com number, which is left out. Starting at `from` lets a
        // table of cases look at its own events only, since the host keeps all of them.
        for (size_t i = from; i < ev.size(); ++i)
            out.push_back({ev[i].v[1], ev[i].v[2], ev[i].v[3], ev[i].v[4]});
        return out;
    }
};

TEST_F(IRMultParserTest, TouchReportsBecomeTouchesWithTheirIds) {
    using V = std::vector<std::vector<int>>;
    struct Case {
        const char* what;
        Bytes report;
        // 8 lets eight records and the pen ids 0 to 7 through. 9 stands for the two-point board
        // with its 32-byte report, not for nine touches.
        int pointCount;
        // In these cases 1 stands for touches that are down, 3 for a report with a release, 10 for
        // a heartbeat, 0 for a known kind with nothing to report and -1 for a refused report. A
        // touch that is dropped for its pen id still gives 1.
        int result;
        V expected; // pen id, type, x, y
    };
    const Case cases[] = {
        {"two touches", touchReport({{7, 0, 100, 200}, {7, 1, 300, 400}}), 8, 1, {{1, 1, 100, 200}, {2, 1, 300, 400}}},
        {"a release", touchReport({{4, 0, 100, 200}}), 8, 3, {{1, 3, 100, 200}}},
        {"two touches and three releases", touchReport({{7, 0, 1, 1}, {7, 1, 2, 2}, {4, 2, 3, 3}, {4, 3, 4, 4}, {4, 4, 5, 5}}),
         8, 3, {{1, 1, 1, 1}, {2, 1, 2, 2}, {3, 3, 3, 3}, {4, 3, 4, 4}, {5, 3, 5, 5}}},
        {"record 3 with pen id 1 is skipped", touchReport({{7, 0, 1, 1}, {7, 1, 2, 2}, {7, 2, 3, 3}, {7, 1, 9, 9}}), 8, 1,
         {{1, 1, 1, 1}, {2, 1, 2, 2}, {3, 1, 3, 3}}},
        {"pen id 8 is outside eight records", touchReport({{7, 8, 1, 1}}), 8, 1, {}},
        {"two-point board reads two records", touchReport({{7, 0, 1, 1}, {7, 1, 2, 2}, {7, 2, 3, 3}}, 32), 9, 1,
         {{1, 1, 1, 1}, {2, 1, 2, 2}}},
        {"heartbeat", Bytes{2, 3, 0, 0}, 8, 10, {}},
        {"other kind-2 report", Bytes{2, 4, 0, 0}, 8, 0, {}},
        {"unknown kind", Bytes{9, 0, 0, 0}, 8, -1, {}},
    };
    // Pen ids come out one higher than they are sent, so id 0 is reported as pen 1. State 7
    // becomes type 1, down, and state 4 becomes type 3, up.
    for (const auto& c : cases) {
        const size_t before = host.events(Event::Cursor).size();
        EXPECT_EQ(IRMULTHID_PressXYPos(601, c.report.data(), c.pointCount), c.result) << c.what;
        EXPECT_EQ(cursors(before), c.expected) << c.what;
    }
    // A negative com number and a null report are refused before anything reaches the host.
    EXPECT_EQ(IRMULTHID_PressXYPos(-1, touchReport({}).data(), 8), -1);
    EXPECT_EQ(IRMULTHID_PressXYPos(601, nullptr, 8), -1);
}

TEST_F(IRMultParserTest, RoverAndPenTray) {
    // Byte 2 switches rover mode on with 1 and off with 2. The mode holds across the reports in
    // between, so the order of the calls below matters.
    const Bytes begin{3, 9, 1, 0}, end{3, 9, 2, 0};
    EXPECT_EQ(IRMULTHID_PressXYPos(601, begin.data(), 8), 0);
    EXPECT_EQ(IRMULTHID_PressXYPos(601, touchReport({{7, 0, 5, 6}, {7, 1, 7, 8}}).data(), 8), 1);
    // The result still tells of a release, but the host gets type 8 again and not type 3.
    EXPECT_EQ(IRMULTHID_PressXYPos(601, touchReport({{4, 0, 5, 6}}).data(), 8), 3);
    EXPECT_EQ(IRMULTHID_PressXYPos(601, end.data(), 8), 0);
    EXPECT_EQ(IRMULTHID_PressXYPos(601, touchReport({{7, 0, 1, 2}}).data(), 8), 1);
    EXPECT_EQ(cursors(), (std::vector<std::vector<int>>{{1, 8, 5, 6}, {1, 8, 5, 6}, {1, 1, 1, 2}}))
        << "in rover mode only the first record counts, as pen 1 of type 8";
    const struct {
        uint8_t bits;
        int pen, code;
    } tray[] = {{0x01, 4, 13}, {0x02, 3, 12}, {0x06, 3, 12}, {0x04, 2, 11}, {0x08, 1, 10}, {0x00, 0, 0}};
    // With several bits set one pen wins: 0x06 holds the bits of pens 3 and 2 and gives pen 3. The
    // code is the pen number plus 9, and no bit at all gives 0 for both.
    for (const auto& t : tray) {
        const Bytes r{3, 14, t.bits, 0};
        IRMULTHID_PressXYPos(601, r.data(), 8);
        const auto ev = host.events(Event::Tray);
        ASSERT_FALSE(ev.empty());
        EXPECT_EQ(ev.back().v, (std::vector<int>{601, t.pen, t.code})) << int(t.bits);
    }
}

TEST_F(IRMultParserTest, BulkTransportIsUsedWhenOfferedAndSwitchedOn) {
    struct Case {
        int boardType, marker, useBulk;
        HidReaderFn reader;
    };
    const Case cases[] = {
        {BOARD_IRMULT, 0xAA, 1, IRMULTCtrlHID_ThreadFn}, {BOARD_IRMULT2, 0xAA, 1, IRMULTCtrlHID_ThreadFn},
        {BOARD_IRMULT, 0x00, 1, IRMULTHID_ThreadFn},     {BOARD_IRMULT, 0xAA, 0, IRMULTHID_ThreadFn},
        {BOARD_LXCCD, 0xAA, 1, LXCCDHID_ThreadFn},
    };
    // The bulk reader needs three things together: an IR multi-touch board type, the marker 0xAA
    // and the configuration switch. The third and fourth cases each lack one, and the last has a
    // board type with a reader of its own.
    for (const auto& c : cases) {
        kp::device::deviceConfig().useBulk = c.useBulk;
        EXPECT_EQ(HID_ReaderForBoard(c.boardType, c.marker), c.reader) << c.boardType << " " << c.marker << " " << c.useBulk;
    }
}

class IRMultBulkBoardTest : public hidtest::HidFixture {
protected:
    void SetUp() override {
        HidFixture::SetUp();
        ResetDeviceRequests();
        g_nIRMultTestStop = -1;
        board = std::make_shared<irsim::MultBoard>();
        // The handler holds its own shared pointer, so the backend and the test work on the same
        // board, and the test sees each mode and flash block that was written.
        backend.addDevice(kPath, [b = board](const Bytes& w) { return (*b)(w); });
        HID_FindAllDevice();
        // The factory has to be in place before start(), because the control thread gets its bulk
        // channel from it.
        setIRBulkChannelFactory(bulk.factory());
        CONNECTINFO con{};
        con.comNo = 601;
        con.boardType = BOARD_IRMULT;
        con.bulkCapability = 0xAA;
        // The name must equal the backend's path, as the control thread opens the device by it.
        std::snprintf(con.sDeviceName, sizeof con.sDeviceName, "%s", kPath.c_str());
        ASSERT_EQ(host.BoardConnected(con, HOTKEYINFO{}, FREQINFO{}), 0);
        slot = host.SlotConnectInfo(host.GetSeq(601));
        engine = IREngine(host.GetSeq(601));
    }
    void TearDown() override {
        // A test that has seen the board end has joined the thread already. Otherwise run state 1
        // asks it to stop, and it must be gone before the factory, the bulk endpoint and the host
        // are taken away.
        if (ctrl.joinable()) {
            kp::device::setRunState(slot, 1);
            ctrl.join();
        }
        setIRBulkChannelFactory(nullptr);
        ResetDeviceRequests();
        HidFixture::TearDown();
    }
    // Kept apart from SetUp so that a test can change the board's layout or store a calibration
    // before the control thread looks at them.
    void start() {
        ctrl = std::thread([this] { IRMULTCtrlHID_ThreadFn(slot); });
    }
    // Sends one scan and waits (bounded, real time) until the engine took it.
    bool scan(const std::vector<irsynth::Finger>& fingers) {
        bulk.push(frame.Scan(fingers));
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // A transfer passes two queues: the fake endpoint until the receiver thread reads it, then
        // the engine's buffer until the processing thread takes it.
        while (bulk.pending() > 0 || engine->bulk.Waiting() > 0) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Empty queues show that the transfer was taken, not that its processing has ended, so a
        // short pause follows.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
    // Waits (bounded, real time); with `alive` the board sends heartbeats
    // meanwhile, so that it is not ended for silence.
    bool waitUntil(const std::function<bool()>& pred, bool alive = false, int ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // One heartbeat goes out per round, about every millisecond, far inside the 2000 ms
            // after which silence ends the board.
            if (alive)
                backend.push(kPath, hidtest::padded({2, 3, 0}, 64));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool written(std::initializer_list<uint8_t> head) {
        // Compares only the first bytes, and with every report written since the device was added,
        // so a report from an earlier step can match as well.
        for (const auto& w : backend.written(kPath))
            if (w.size() >= head.size() && std::equal(head.begin(), head.end(), w.begin()))
                return true;
        return false;
    }

    const std::string kPath = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irmult";
    irsynth::Frame frame;
    std::shared_ptr<irsim::MultBoard> board;
    irsim::FakeBulk bulk;
    CONNECTINFO* slot = nullptr;
    IRTouchEngine* engine = nullptr;
    std::thread ctrl;
};

TEST_F(IRMultBulkBoardTest, TouchesLeaveThroughTheHostAndSilenceResetsTheBoard) {
    start();
    ASSERT_TRUE(logContains("create process thread OK"));
    ASSERT_TRUE(waitUntil([&] { return !board->dataModes.empty(); })) << "status 3 switches to full data";
    EXPECT_EQ(board->dataModes.front(), 0);
    EXPECT_EQ(board->workModes.back(), 170) << "bulk transport";
    EXPECT_TRUE(waitUntil([&] { return engine->bulk.GetStatus() == 0; }));
    // The empty scans give the engine its baseline. Touches can be told from it only after
    // kGetBaseOK is set, so the finger must not appear earlier.
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(scan({}));
    ASSERT_TRUE(waitUntil([&] { return engine->base.settings[kGetBaseOK] == 1; }));
    const irsynth::Finger f{750, 200};
    // Several scans carry the same finger, as a touch need not be reported on its first one. At
    // least two events are expected from the four.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(scan({f}));
    ASSERT_TRUE(host.waitForCount(Event::Cursor, 2));
    for (const auto& e : host.events(Event::Cursor)) {
        EXPECT_EQ(e.v[0], 601);
        EXPECT_EQ(e.v[1], 1) << "touch id";
        EXPECT_EQ(e.v[2], 1) << "down";
        // Events carry logical coordinates, so they are turned back into millimetres. The result
        // may be off by one tube pitch, 10 mm.
        EXPECT_NEAR(irsynth::Frame::MmX(e.v[3]), f.x, irsynth::Frame::kPitch);
        EXPECT_NEAR(irsynth::Frame::MmY(e.v[4]), f.y, irsynth::Frame::kPitch);
    }
    // Data-mode requests of the engine reach the board: increment, full data.
    engine->bulk.SetStatus(2);
    // No scans are sent from here on, so heartbeats have to keep the board connected during the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return board->dataModes.size() >= 2 && engine->bulk.GetStatus() == 2; }, true));
    EXPECT_EQ(board->dataModes.back(), 2);
    EXPECT_TRUE(written({5, 6, 1, 0, 2, 0, 30, 0}));
    engine->bulk.SetStatus(0);
    ASSERT_TRUE(waitUntil([&] { return board->dataModes.size() >= 3; }, true));
    EXPECT_EQ(board->dataModes.back(), 0);
    // New gains asked for are sent as 7 minus the value.
    IRMULTHID_BulkSetIncrInfo_Start(1, 2, 3, 4);
    // The values 1, 2, 3 and 4 become 6, 5, 4 and 3.
    ASSERT_TRUE(waitUntil([&] { return written({5, 7, 6, 5, 4, 3}); }, true));
    // Silence: 2000 ms without bulk data or reports end the board.
    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1, 10000));
    // The board's counters are written from the control thread, so they are checked after the
    // join. TearDown then finds nothing left to stop.
    ctrl.join();
    EXPECT_EQ(board->resets, 1) << "the firmware is reset after silence";
    EXPECT_TRUE(logContains("long time no data!!"));
    EXPECT_EQ(board->workModes.back(), 2) << "back to no-driver mode";
}

TEST_F(IRMultBulkBoardTest, BaselineModeOfABoardThatKeepsItIsSwitchedWithThreshold30) {
    start();
    ASSERT_TRUE(waitUntil([&] { return !board->dataModes.empty() && engine->bulk.GetStatus() == 0; }));
    // The setting is changed and copied before the status asks for baseline mode, so that the
    // engine works with the new value when the request is handled.
    engine->base.settings[kBaseFromHardware] = 1;
    engine->CopySettings();
    engine->bulk.SetStatus(1);
    ASSERT_TRUE(waitUntil([&] { return board->dataModes.size() >= 2; }, true));
    EXPECT_EQ(board->dataModes.back(), 1);
    EXPECT_TRUE(written({5, 6, 1, 0, 1, 0, 30, 0}));
    // The board's own baseline is taken: the engine may already have moved on from 1.
    EXPECT_GE(engine->bulk.GetStatus(), 1);
}

TEST_F(IRMultBulkBoardTest, ALayoutThatNeverArrivesDisconnectsWithoutBulkTransport) {
    // The board still answers the layout request, but with a width of zero, which does not count
    // as a layout. It must be set before start().
    board->maxX = 0;
    start();
    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1, 20000));
    ctrl.join();
    EXPECT_TRUE(logContains("fetch irtube config failed too much"));
    // The board must never have been put into bulk mode, and the endpoint must never have been
    // opened.
    EXPECT_EQ(std::count(board->workModes.begin(), board->workModes.end(), 170), 0);
    EXPECT_EQ(bulk.opens(), 0);
}

} // namespace

namespace {

// Calibration points as a board's flash holds them (17 x, y pairs).
std::vector<int32_t> calibrationValues() {
    std::vector<int32_t> v(34);
    // The values run from 1000 to 4201 in steps of 97 and are all different, so a swapped or
    // shifted point shows up in the comparison.
    for (int i = 0; i < 34; ++i)
        v[size_t(i)] = 1000 + 97 * i;
    return v;
}

// The flash payloads a write-back of these values with this count gives.
std::vector<Bytes> expectedCalibrationBlocks(int count, const std::vector<int32_t>& values) {
    std::vector<Bytes> out;
    for (int g = 0; g < 3; ++g) {
        uint8_t payload[kFlashPayloadBytes] = {};
        // The expected bytes come from the same encoder the device code offers. The tests
        // therefore check that the right count and points reach the right block, not the encoding
        // itself. The payload starts as zeros, so bytes the encoder leaves alone are known.
        EXPECT_TRUE(HID_EncodeCalibrateGroup(g, count, values.data(), payload));
        out.emplace_back(payload, payload + kFlashPayloadBytes);
    }
    return out;
}

} // namespace

TEST_F(IRMultBulkBoardTest, ASavedCalibrationIsWrittenToTheFlashAndBulkTransportGoesOn) {
    // The count is part of the encoded blocks, so the expected ones below have to be made with the
    // same 12.
    slot->FlashUsedTimes = 12;
    const std::vector<int32_t> values = calibrationValues();
    ASSERT_EQ(host.SetCalInfo(host.GetSeq(601), 17, values.data()), 0);
    start();
    // Data-mode traffic shows that bulk transport is running, so the write has to interrupt it and
    // bring it back.
    ASSERT_TRUE(waitUntil([&] { return !board->dataModes.empty(); }));
    // The field is a plain integer shared with the control thread, hence the atomic access. The
    // test sets it to 1, and the thread puts it back to 0 when the request is done.
    std::atomic_ref<int32_t>(slot->calibrateWriteRequest).store(1);
    ASSERT_TRUE(waitUntil([&] { return std::atomic_ref<int32_t>(slot->calibrateWriteRequest).load() == 0; }, true));
    EXPECT_EQ(board->flashBlocks, (std::vector<int>{FLASH_BEGIN_WRITE, FLASH_CALIBRATE1, FLASH_CALIBRATE2,
                                                    FLASH_CALIBRATE3, FLASH_END_WRITE}));
    const std::vector<Bytes> want = expectedCalibrationBlocks(12, values);
    for (int g = 0; g < 3; ++g) {
        // Entry 0 is the begin-write block, so the three calibration groups are entries 1 to 3.
        const Bytes& got = board->flashWrites[size_t(1 + g)];
        // The simulated board keeps only 59 bytes of each flash report, so no more than these can
        // be compared.
        EXPECT_TRUE(got.size() >= 59 && std::equal(got.begin(), got.begin() + 59, want[size_t(g)].begin())) << "group " << g + 1;
    }
    const std::vector<int>& modes = board->workModes;
    ASSERT_GE(modes.size(), 3u);
    // The last two modes tell the story of the write: into configuration mode and out again.
    // Earlier entries belong to the start.
    EXPECT_EQ(modes[modes.size() - 2], 1) << "configuration mode for the write";
    EXPECT_EQ(modes.back(), 170) << "back to bulk transport";
    EXPECT_EQ(kp::device::runState(slot), 2) << "the board stays connected";
    EXPECT_TRUE(host.events(Event::Disconnected).empty());
}

namespace {

class IRMultHidReaderTest : public hidtest::HidFixture {
protected:
    const std::string kPath = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irmult";
};

} // namespace

TEST_F(IRMultHidReaderTest, ASavedCalibrationIsWrittenBackAndTouchesGoOn) {
    struct Case {
        const char* name;
        uint8_t bulk;  // the board offers bulk transport but is read over HID
        int count;
        bool written;
    } cases[] = {{"HID board", 0, 20, true}, {"bulk-capable board read over HID", 0xAA, 20, true},
                 {"flash budget spent", 0, 81, false}};
    // Each case sets up its own board, connection and reader thread and takes them down at the
    // end, because all three use the same path and com number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hidtest::FakeBoard& board = addBoard(kPath, 64);
        CONNECTINFO con{};
        con.comNo = 601;
        con.boardType = BOARD_IRMULT;
        con.bulkCapability = c.bulk;
        con.FlashUsedTimes = c.count;
        con.firmwareDate = 0x20130101;
        std::snprintf(con.sDeviceName, sizeof con.sDeviceName, "%s", kPath.c_str());
        ASSERT_EQ(host.BoardConnected(con, HOTKEYINFO{}, FREQINFO{}), 0);
        const int seq = host.GetSeq(601);
        CONNECTINFO* slot = host.SlotConnectInfo(seq);
        const std::vector<int32_t> values = calibrationValues();
        ASSERT_EQ(host.SetCalInfo(seq, 17, values.data()), 0);
        std::thread reader([slot] { IRMULTHID_ThreadFn(slot); });
        ASSERT_TRUE(logContains("Begin"));
        // The request is made only once the reader has reached run state 2, connected. The loop
        // waits about five seconds at most.
        for (int i = 0; i < 5000 && kp::device::runState(slot) != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(kp::device::runState(slot), 2);
        std::atomic_ref<int32_t>(slot->calibrateWriteRequest).store(1);
        for (int i = 0; i < 10000 && std::atomic_ref<int32_t>(slot->calibrateWriteRequest).load() != 0; ++i) {
            backend.push(kPath, hidtest::padded({2, 3, 0}, 64)); // heartbeats keep the board alive
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The request is cleared even when the flash budget is spent and nothing is written, so a
        // cleared request alone does not prove a write.
        ASSERT_EQ(std::atomic_ref<int32_t>(slot->calibrateWriteRequest).load(), 0);
        // A count of 20 leads to a write and 81 does not. The presence of the first calibration
        // block is what tells them apart.
        EXPECT_EQ(board.flash.count(FLASH_CALIBRATE1) == 1, c.written);
        if (c.written) {
            const std::vector<Bytes> want = expectedCalibrationBlocks(c.count, values);
            for (int g = 0; g < 3; ++g) {
                // The blocks are looked up by number, which relies on the three calibration blocks
                // being numbered one after the other.
                const Bytes& got = board.flash[FLASH_CALIBRATE1 + g];
                EXPECT_TRUE(got.size() >= 59 && std::equal(got.begin(), got.begin() + 59, want[size_t(g)].begin()))
                    << "group " << g + 1;
            }
            EXPECT_EQ(board.workModes.back(), 3) << "touch reports again";
        }
        // The touch is sent after the request is done, with or without a write, to show that the
        // reader still handles reports.
        const size_t before = host.events(Event::Cursor).size();
        backend.push(kPath, touchReport({{7, 0, 1200, 3400}}));
        EXPECT_TRUE(host.waitForCount(Event::Cursor, before + 1));
        // The thread works on the host's slot and on the device, so it has to be stopped and
        // joined before the host, the device and the boards are cleared for the next case.
        kp::device::setRunState(slot, 1);
        reader.join();
        host.stopAll();
        backend.removeDevice(kPath);
        boards.clear();
    }
}
