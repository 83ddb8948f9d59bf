// Discovery of the HID boards on scripted HID devices: which interfaces count,
// admission on the second pass that lists a device, the caps of the allowed
// number of boards, the reader started for each board type, the composite
// EM+IR board connected through its IR interface with its missing-side marks,
// bad input skipped with a log line, and a clean stop of the scan thread.
#include "HIDTestSupport.h"

#include "service/device/DeviceScan.h"
#include "service/device/HIDBoards.h"
#include "service/device/HIDScan.h"

using namespace hidtest;

namespace {

const std::string kIR = "hid#vid_1cbe&pid_0114&mi_01#/dev/hidraw-ir";
const std::string kEM = "hid#vid_1cbe&pid_0117&mi_01#/dev/hidraw-em";
const std::string kSecond = "hid#vid_1477&pid_1223&mi_01#/dev/hidraw-second";

class HIDDiscoveryTest : public HidFixture {
protected:
    void SetUp() override {
        HidFixture::SetUp();
        HID_ResetUseCounts();
        HID_ResetComposite();
        IRHID_ResetPenState();
        kp::device::scanSettings() = kp::device::ScanSettings{};
        kp::device::setLastConnection({});
    }
    void TearDown() override {
        DeviceScan_Stop();
        DeviceScan_SetPassInterval(0);
        host.stopAll();
        HID_ResetUseCounts();
        HID_ResetComposite();
        kp::device::scanSettings() = kp::device::ScanSettings{};
        kp::device::setLastConnection({});
        HidFixture::TearDown();
    }
    // A board of the identification kind (board type + 1) at a path.
    FakeBoard& board(const std::string& path, int kind, int length = 32) {
        FakeBoard& b = addBoard(path, length);
        b.kind = kind;
        return b;
    }
    // Waits until the slot of the connection number runs its reader.
    bool running(int comNo, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const int seq = host.GetSeq(comNo);
            CONNECTINFO* slot = seq >= 0 ? host.SlotConnectInfo(seq) : nullptr;
            if (slot && kp::device::runState(slot) == 2)
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The work mode last written to the device (-1 none).
    int lastWorkMode(const std::string& path) {
        int mode = -1;
        for (const Bytes& w : backend.written(path))
            if (w.size() >= 3 && w[0] == 2 && w[1] == 4)
                mode = w[2];
        return mode;
    }
    template <typename Pred> static bool waitUntil(Pred pred, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

} // namespace

TEST_F(HIDDiscoveryTest, OnlyTheSixWhiteboardInterfacesCountSortedAndOnce) {
    const struct {
        std::string path;
        bool counts;
    } rows[] = {
        {"hid#vid_1cbe&pid_0114&mi_01#/dev/hidraw0", true},  {"hid#vid_1cbe&pid_0117&mi_01#/dev/hidraw1", true},
        {"hid#vid_4623&pid_0117&mi_01#/dev/hidraw2", true},  {"hid#vid_4623&pid_011a&mi_01#/dev/hidraw3", true},
        {"hid#vid_1477&pid_1223&mi_01#/dev/hidraw4", true},  {"hid#vid_2757&pid_0100&mi_01#/dev/hidraw5", true},
        {"hid#vid_1cbe&pid_0114&mi_00#/dev/hidraw6", false}, {"hid#VID_1CBE&PID_0114&MI_01#/dev/hidraw7", false},
        {"hid#vid_046d&pid_c077&mi_00#/dev/hidraw8", false}, {"", false},
    };
    std::vector<std::string> expected;
    for (const auto& r : rows) {
        EXPECT_EQ(HID_IsBoardInterface(r.path), r.counts) << r.path;
        backend.addDevice(r.path);
        if (r.counts)
            expected.push_back(r.path);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(HID_FindBoardDevices(), expected);
    EXPECT_EQ(HID_ScanDevToList(), int(expected.size()));
    EXPECT_EQ(HID_PathList(), expected);
}

TEST_F(HIDDiscoveryTest, ANewDeviceIsConnectedOnTheSecondPassThatListsIt) {
    board(kIR, 1); // an IR HID board
    EXPECT_EQ(HIDDEV_Scan(), 0);
    EXPECT_EQ(HID_PathUseCount(kIR), 1);
    EXPECT_EQ(HID_TablePath(0), "") << "stored on the first sighting";
    EXPECT_EQ(host.GetSeq(601), -1) << "connected on the pass that first saw it";
    EXPECT_TRUE(backend.written(kIR).empty()) << "opened on the pass that first saw it";
    EXPECT_TRUE(logContains("first time passed [" + QByteArray::fromStdString(kIR) + "]"));

    EXPECT_EQ(HIDDEV_Scan(), 0);
    ASSERT_TRUE(running(601));
    const CONNECTINFO c = host.record(host.GetSeq(601));
    EXPECT_EQ(c.boardType, BOARD_IR);
    EXPECT_EQ(c.connectType, CONNECT_HID);
    EXPECT_STREQ(c.sDeviceName, kIR.c_str());
    EXPECT_EQ(HID_PathUseCount(kIR), 2);
    EXPECT_EQ(kp::device::lastConnection().connType, CONNECT_HID);
    EXPECT_EQ(kp::device::lastConnection().port, 0);
    EXPECT_EQ(kp::device::lastConnection().boardType, BOARD_IR);
    EXPECT_TRUE(logContains("hid name[" + QByteArray::fromStdString(kIR) + "], used times[2]"));

    // The connected device's path is not stored in the table again.
    HID_SetTablePath(0, "");
    EXPECT_EQ(HID_ScanDevToList(), 1);
    EXPECT_EQ(HID_TablePath(0), "");

    // Its pen reports reach the pen layer: pen 1 touching at (1000, 2000).
    backend.push(kIR, padded({1, 7, 0, 0xE8, 0x03, 0xD0, 0x07}, 32));
    ASSERT_TRUE(host.waitForCount(devtest::Event::Cursor, 1));
    EXPECT_EQ(host.events(devtest::Event::Cursor)[0], devtest::cursor(601, 1, PEN_LEFTDOWN, 1000, 2000, 0, 0, 0, 0));
    // Silence: the pen is reported lifted.
    ASSERT_TRUE(host.waitForCount(devtest::Event::PenLeft, 1));
}

TEST_F(HIDDiscoveryTest, TheAllowedNumberOfBoardsCapsEveryPass) {
    board(kIR, 1);
    board(kSecond, 2);
    struct Row {
        int totalConnect;
        std::vector<int> connected;
    } rows[] = {{1, {601}}, {2, {601, 602}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.totalConnect);
        host.stopAll();
        HID_ResetDeviceTable();
        HID_ResetUseCounts();
        backend.clearWritten(kIR);
        kp::device::deviceConfig().totalConnect = r.totalConnect;
        HIDDEV_Scan();
        HIDDEV_Scan();
        for (int comNo : r.connected)
            EXPECT_TRUE(running(comNo)) << comNo;
        EXPECT_EQ(host.ConnectedCount(), int(r.connected.size()));
        if (r.totalConnect == 1) {
            // The device of index 1 was never opened, and a full pool ends the step.
            EXPECT_EQ(HID_PathList()[0], kSecond);
            EXPECT_TRUE(backend.written(kIR).empty());
            EXPECT_TRUE(logContains("find hid num[2] > allow connect num[1]"));
            EXPECT_EQ(HIDDEV_Scan(), 0) << "index 0 is connected and skipped";
            EXPECT_EQ(HID_Scan(1), 1);
            EXPECT_TRUE(logContains("reach max connect num [1]"));
        }
    }
}

TEST_F(HIDDiscoveryTest, EachBoardTypeGetsItsReader) {
    const struct {
        int kind;
        int boardType;
        const char* reader;
        bool connects;
    } rows[] = {
        {1, BOARD_IR, "IRHID_ThreadFn", true},          {2, BOARD_EM, "EMHID_ThreadFn", true},
        {5, BOARD_WB, "EMHID_ThreadFn", true},          {8, BOARD_EMIR, "EMIRHID_ThreadFn", true},
        {11, BOARD_EM2, "EMHID_ThreadFn", true},        {12, BOARD_NEWEMIR, "NEWEMIRHID_ThreadFn", true},
        {9, BOARD_IRMULT, "IRMULTHID_ThreadFn", false}, {10, BOARD_LXCCD, "LXCCDHID_ThreadFn", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.reader);
        EXPECT_STREQ(HID_ReaderName(r.boardType, 0), r.reader);
        host.stopAll();
        HID_ResetDeviceTable();
        HID_ResetComposite();
        kp::device::deviceConfig().totalConnect = 1;
        const int length = HID_GetReportLen(r.boardType);
        boards.clear();
        backend.removeDevice(kIR);
        board(kIR, r.kind, length);
        HID_SetTablePath(0, kIR);
        EXPECT_EQ(HID_Scan(0), r.connects ? 0 : 1);
        if (!r.connects) {
            EXPECT_EQ(host.GetSeq(601), -1);
            EXPECT_TRUE(logContains(QByteArray("(") + r.reader + ")"));
            continue;
        }
        ASSERT_TRUE(running(601));
        EXPECT_EQ(host.record(host.GetSeq(601)).boardType, r.boardType);
        EXPECT_TRUE(logContains(QByteArray("[") + r.reader + "()]"));
    }
    EXPECT_STREQ(HID_ReaderName(BOARD_IRMULT2, 0xAA), "IRMULTCtrlHID_ThreadFn");
}

TEST_F(HIDDiscoveryTest, AnEMHIDBoardsFramesBecomePenEventsAndForeignReportsAreLogged) {
    board(kEM, 2).firmwareType = 37; // board type 1, 32-byte reports, frequency windows of firmware 37
    HID_SetTablePath(0, kEM);
    ASSERT_EQ(HID_Scan(0), 0);
    ASSERT_TRUE(running(601));
    // The board was switched to no-driver (2) for the handshakes, then 2 and 0 by the reader.
    EXPECT_TRUE(waitUntil([&] { return lastWorkMode(kEM) == 0; }));
    backend.push(kEM, padded({0x80, 0x0A, 0x00, 0x20, 0x11}, 32)); // byte 3 is not FA
    EXPECT_TRUE(logContains("Data type error(20[FA])"));
    // A position frame in HID framing (0x80 start) whose end byte falls on
    // byte 12 of the report: X, Y, F and one more payload byte.
    Bytes payload;
    devtest::putU16(payload, 16000);
    devtest::putU16(payload, 12000);
    devtest::putU16(payload, 21000);
    payload.push_back(0);
    const Bytes frame = devtest::emFrame(0x11, payload, 0, 0x80);
    ASSERT_EQ(frame[12], 0xCE);
    backend.push(kEM, padded(frame, 32));
    ASSERT_TRUE(host.waitForCount(devtest::Event::Cursor, 1));
    const devtest::Event e = host.events(devtest::Event::Cursor)[0];
    EXPECT_EQ(e.v[0], 601);
    EXPECT_EQ(e.v[3], 16000);
    EXPECT_EQ(e.v[4], 12000);
    // The heartbeat is answered in HID framing.
    const Bytes beat = devtest::emFrame(0x52, {}, 0, 0x80); // end byte on byte 5
    backend.push(kEM, padded(beat, 32));
    EXPECT_TRUE(waitUntil([&] {
        for (const Bytes& w : backend.written(kEM))
            if (w.size() >= 6 && w[0] == 0x80 && w[1] == 0x04 && w[3] == 0x7A && w[4] == 0x52 && w[5] == 0xCE)
                return true;
        return false;
    }));
}

TEST_F(HIDDiscoveryTest, ACompositeBoardIsConnectedThroughItsIRInterface) {
    // The EM interface sorts first: it is refused, and the IR one connects.
    const std::string em = "hid#vid_1477&pid_1223&mi_01#/dev/hidraw-a-em";
    const std::string ir = "hid#vid_1477&pid_1223&mi_01#/dev/hidraw-b-ir";
    board(em, 13, 64); // board type 12
    board(ir, 12, 64); // board type 11
    HIDDEV_Scan(); // both seen for the first time
    HIDDEV_Scan(); // index 0, the EM interface: refused; two boards are allowed from now on
    EXPECT_TRUE(logContains("when em+ir, using ir calibrate info"));
    EXPECT_EQ(host.ConnectedCount(), 0);
    HIDDEV_Scan(); // index 0 now stands for the IR interface, which connects
    ASSERT_TRUE(running(601));
    EXPECT_EQ(host.ConnectedCount(), 1);
    const CONNECTINFO c = host.record(host.GetSeq(601));
    EXPECT_EQ(c.boardType, BOARD_NEWEMIR);
    EXPECT_STREQ(c.sDeviceName, ir.c_str());
    EXPECT_EQ(HID_EMIRPath(0), ir);
    EXPECT_EQ(HID_EMIRPath(1), em);
    EXPECT_EQ(kp::device::deviceConfig().totalConnect, 2);
    // Both sides reach their work modes: IR 3, EM 0.
    ASSERT_TRUE(waitUntil([] { return HID_CompositeState() == 2; })) << HID_CompositeState();
    EXPECT_EQ(HID_MissingSideMark(), -1);
    EXPECT_TRUE(waitUntil([&] { return lastWorkMode(ir) == 3 && lastWorkMode(em) == 0; }));
    // A second composite board is refused while this one is connected.
    EXPECT_EQ(HID_SetNewEMIRConnConfig(BOARD_NEWEMIR, "hid#other"), 1);
    EXPECT_TRUE(logContains("emir board is connected"));
    EXPECT_EQ(HID_Scan(1), 1);
    EXPECT_TRUE(logContains("only one emir is allowed"));

    // Stopping the board ends both sides and releases the slot.
    host.stopAll();
    EXPECT_EQ(host.GetSeq(601), -1);
    EXPECT_EQ(HID_CompositeState(), 0);
    EXPECT_EQ(HID_MissingSideMark(), -1);
    EXPECT_EQ(lastWorkMode(ir), 2);
    EXPECT_EQ(lastWorkMode(em), 2);
}

TEST_F(HIDDiscoveryTest, ACompositeBoardWithOneInterfaceRunsOnThatSideAndMarksTheOther) {
    const struct {
        int kind;
        int missingSide; // the mark once running
        int ownMode;     // work mode of the only interface
    } rows[] = {{12, 0, 3}, {13, 1, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        host.stopAll();
        HID_ResetDeviceTable();
        HID_ResetComposite();
        HID_ClearEMIRPaths();
        boards.clear();
        backend.removeDevice(kSecond);
        board(kSecond, r.kind, 64);
        HID_SetTablePath(0, kSecond);
        ASSERT_EQ(HID_Scan(0), 0);
        ASSERT_TRUE(running(601));
        EXPECT_EQ(HID_EMIRPath(r.kind == 12 ? 1 : 0), "") << "the other interface is unknown";
        EXPECT_TRUE(waitUntil([&] { return HID_MissingSideMark() == r.missingSide; })) << HID_MissingSideMark();
        EXPECT_TRUE(waitUntil([&] { return HID_CompositeState() == 1; }));
        EXPECT_TRUE(waitUntil([&] { return lastWorkMode(kSecond) == r.ownMode; })) << lastWorkMode(kSecond);
    }
}

TEST_F(HIDDiscoveryTest, BadInputIsSkippedWithALogLine) {
    // No selection: the page's connect refuses at once.
    HID_SetSelectedIndex(-1);
    EXPECT_EQ(ConnectHidDevice_Start(), 1);
    EXPECT_TRUE(logContains("get hid index [-1] error"));
    // A table index outside the table and an empty entry.
    EXPECT_EQ(HID_Scan(-1), 1);
    EXPECT_EQ(HID_Scan(8), 1);
    EXPECT_EQ(HID_Scan(3), 1);

    const struct {
        const char* what;
        std::function<void(const std::string&)> spoil;
        const char* logged;
    } rows[] = {
        {"unplugged during the handshake", [&](const std::string& p) { backend.vanishAfterWrites(p, 2); },
         "hid handshake failed."},
        {"no identification", [&](const std::string& p) { boards[p]->silent.insert(0x201); }, "hid wb handshake failed."},
        {"cannot be opened", [&](const std::string& p) { backend.setOpenLimit(p, 0); }, "Open ("},
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = "hid#vid_2757&pid_0100&mi_01#/dev/hidraw-bad" + std::to_string(n++);
        board(path, 2, 64);
        r.spoil(path);
        HID_SetTablePath(0, path);
        EXPECT_EQ(HID_Scan(0), 1);
        EXPECT_EQ(host.ConnectedCount(), 0);
        EXPECT_TRUE(logContains(r.logged));
        EXPECT_EQ(backend.openHandles(path), 0) << "the probe closed its device";
    }
    EXPECT_EQ(HID_SetNewEMIRConnConfig(BOARD_NEWEMIR, nullptr), 1);
    EXPECT_TRUE(logContains("device name is null"));
}

TEST_F(HIDDiscoveryTest, TheScanThreadConnectsAHIDBoardAndStopsCleanly) {
    board(kIR, 2);
    kp::device::scanSettings().scanType = 1; // HID only
    DeviceScan_SetPassInterval(20);
    ASSERT_EQ(DeviceScan_Start(), 1);
    EXPECT_EQ(DeviceScan_Start(), 0) << "a second start while running";
    ASSERT_TRUE(running(601, 10000));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(DeviceScan_Stop(), 0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_EQ(DeviceScan_State(), 0);
    EXPECT_LT(ms.count(), 8000);
    EXPECT_TRUE(logContains("DeviceScan Exit"));
}

TEST_F(HIDDiscoveryTest, APassRunsItsEnabledStepsAndEndsAtOnceWhenThePoolIsFull) {
    board(kIR, 2);
    kp::device::setSerialPortLister([] { return std::vector<kp::device::SerialPortEntry>{}; });
    const struct {
        int scanType, portable, specialCom, steps;
    } rows[] = {
        {7, 0, 0, 5},  // pre-connect, special port, serial ports, USB, HID
        {7, 0, -1, 4}, // the special port skipped
        {7, 1, 0, 2},  // portable: pre-connect and HID only
        {4, 0, 0, 3},  // no HID step
        {1, 0, -1, 2}, // pre-connect and HID
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.scanType * 100 + r.portable * 10 + r.specialCom);
        kp::device::ScanSettings& s = kp::device::scanSettings();
        s.scanType = r.scanType;
        s.portable = r.portable;
        s.specialCom = r.specialCom;
        HID_ResetUseCounts(); // the board stays a first sighting: nothing connects
        EXPECT_EQ(DeviceScan_RunPass(), r.steps);
        EXPECT_EQ(host.ConnectedCount(), 0);
    }
    kp::device::scanSettings() = kp::device::ScanSettings{};
    HIDDEV_Scan();
    ASSERT_TRUE(running(601));
    backend.clearWritten(kIR);
    EXPECT_EQ(DeviceScan_RunPass(), 0) << "the full pool ends the pass before its first step";
    EXPECT_TRUE(backend.written(kIR).empty());
    kp::device::setSerialPortLister(nullptr);
}

TEST_F(HIDDiscoveryTest, ABoardWithInformationInItsFlashStartsWithItsSerialNumberAndCalibration) {
    FakeBoard& b = board(kEM, 2);
    b.firmwareType = 37;
    b.flash[FLASH_STATE] = padded({'C', 'O', 'R', 'D', 'A', 'X'}, 59);
    BOARDINFO info{};
    std::strcpy(info.acSubType, "1234 EM");
    std::strcpy(info.acSN, "SN0001");
    uint8_t payload[64] = {};
    HID_EncodeSubType(info, payload);
    b.flash[FLASH_SUBTYPE] = Bytes(payload, payload + 59);
    std::memset(payload, 0, sizeof payload);
    HID_EncodeSn(info, payload);
    b.flash[FLASH_SN] = Bytes(payload, payload + 59);
    // Seventeen points of the board's own calibration, written 12 times before.
    int32_t cal[kFlashCalibrateValues];
    for (int i = 0; i < kFlashCalibrateValues; ++i)
        cal[i] = 1000 + 97 * i;
    const uint8_t blocks[3] = {FLASH_CALIBRATE1, FLASH_CALIBRATE2, FLASH_CALIBRATE3};
    for (int g = 0; g < 3; ++g) {
        std::memset(payload, 0, sizeof payload);
        ASSERT_TRUE(HID_EncodeCalibrateGroup(g, 12, cal, payload));
        b.flash[blocks[g]] = Bytes(payload, payload + 59);
    }
    HID_SetTablePath(0, kEM);
    ASSERT_EQ(HID_Scan(0), 0);
    ASSERT_TRUE(running(601));
    const CONNECTINFO c = host.record(host.GetSeq(601));
    EXPECT_EQ(c.subType, 1234);
    EXPECT_STREQ(c.SN, "1234-SN0001");
    EXPECT_EQ(c.FlashUsedTimes, 12);
    ASSERT_EQ(host.calibrations.size(), 1u);
    EXPECT_EQ(host.calibrations[0].first, host.GetSeq(601));
    EXPECT_EQ(host.calibrations[0].second, std::vector<int32_t>(cal, cal + kFlashCalibrateValues));
}

TEST_F(HIDDiscoveryTest, ACompositeBoardThatLostASideIsStoppedWhenItsInterfaceIsFoundAgain) {
    CONNECTINFO former{};
    former.comNo = 601;
    former.boardType = BOARD_NEWEMIR;
    former.nStatus = 2;
    ASSERT_EQ(host.BoardConnected(former, HOTKEYINFO{}, FREQINFO{}), 0);
    kp::device::composite::setState(1);
    EXPECT_EQ(HID_SetNewEMIRConnConfig(BOARD_NEWEMIR_EM, kEM.c_str()), 1);
    EXPECT_EQ(kp::device::runState(host.SlotConnectInfo(host.GetSeq(601))), 1) << "asked to stop";
    EXPECT_TRUE(logContains("disconnect former emir[601] connection"));
    // Another board in the pool is left alone.
    host.SlotConnectInfo(host.GetSeq(601))->boardType = BOARD_EM;
    kp::device::setRunState(host.SlotConnectInfo(host.GetSeq(601)), 2);
    EXPECT_EQ(HID_SetNewEMIRConnConfig(BOARD_NEWEMIR, kIR.c_str()), 0);
    EXPECT_EQ(kp::device::runState(host.SlotConnectInfo(host.GetSeq(601))), 2);
    host.BoardDisconnected(601);
}

TEST_F(HIDDiscoveryTest, ThePreConnectReconnectsTheLastHIDBoardOnlyWhenOnlyHIDIsScanned) {
    board(kIR, 2);
    kp::device::setLastConnection({BOARD_EM, CONNECT_HID, 0, -1});
    HID_ScanDevToList(); // the board was seen before
    kp::device::scanSettings().scanType = 7;
    DevicePreConnScan();
    EXPECT_EQ(host.ConnectedCount(), 0) << "with every scan bit set the pre-connect does nothing";
    kp::device::scanSettings().scanType = 1;
    DevicePreConnScan();
    ASSERT_TRUE(running(601));
    EXPECT_STREQ(host.record(host.GetSeq(601)).sDeviceName, kIR.c_str());
    // Connected: a further pre-connect leaves it.
    backend.clearWritten(kIR);
    DevicePreConnScan();
    EXPECT_TRUE(backend.written(kIR).empty());
}
