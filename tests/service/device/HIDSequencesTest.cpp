// Board information sequences over a scripted board: the full write with the
// exact bytes of every report, the result code of each injected failure, the
// easy and serial-number-only writes, and the calibration write-back with its
// budget of 80 flash writes.
#include "HIDTestSupport.h"

#include "service/device/HIDBoardInfo.h"
#include "service/device/HIDBoards.h"
#include "service/device/HIDHandShake.h"
#include "service/device/HIDInfoSequences.h"

using namespace hidtest;

namespace {

const std::string kIRPath = "hid#vid_1cbe&pid_0114&mi_01#/dev/hidraw-ir";
const std::string kMultiPath = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-multi";

BOARDINFO irBoard() {
    BOARDINFO b{};
    b.nBoardType = 0;
    std::strcpy(b.acSubType, "IR-0315");
    std::strcpy(b.acBomNo, "BOM-7");
    b.nExpressKey = 3;
    b.nLeftHotkeyNum = 2;
    b.nHotkeyWidth = 40;
    b.nScrX0 = 0x0102;
    b.nScrY1 = 0xFFFE;
    b.nParmNum = 2;
    b.acPrivateParam[0] = 0x11;
    b.acPrivateParam[1] = 0x22;
    b.nPenTrayNum = 4;
    return b;
}

Bytes flashWrite(uint8_t block, Bytes payload, int length) {
    Bytes r = {2, 0xF0, block, 0};
    r.insert(r.end(), payload.begin(), payload.end());
    return padded(r, length);
}

class HidSequences : public HidFixture {};

TEST_F(HidSequences, AFullWriteSendsEveryBlockOfTheBoardInOrder) {
    addBoard(kIRPath, 32);
    const BOARDINFO b = irBoard();
    ASSERT_EQ(WriteFlashInfo_Start(&b), OK_HID_FLASH);
    Bytes sub = {'I', 'R', '-', '0', '3', '1', '5', 0, 0, 0, 0, 0, 'B', 'O', 'M', '-', '7'};
    Bytes priv = {0x11, 0x22};
    priv.resize(26, 0);
    priv.push_back(2);
    const std::vector<Bytes> expected = {
        padded({2, 4, 1}, 32),
        flashWrite(0x51, {}, 32),
        flashWrite(0x20, {'C', 'O', 'R', 'D', 'A', 'X'}, 32),
        flashWrite(0x21, sub, 32),
        flashWrite(0x23, {3, 2, 0, 0, 0, 40, 0, 0}, 32),
        flashWrite(0x24, priv, 32),
        flashWrite(0x31, {2, 1, 0, 0, 0, 0, 0xFE, 0xFF}, 32),
        flashWrite(0x32, {4}, 32),
        flashWrite(0x40, {10}, 32),
        flashWrite(0x41, {}, 32),
        flashWrite(0x42, {}, 32),
        flashWrite(0x50, {}, 32),
        padded({2, 4, 2}, 32),
    };
    const auto w = backend.written(kIRPath);
    ASSERT_EQ(w.size(), expected.size());
    for (size_t i = 0; i < w.size(); ++i)
        EXPECT_EQ(w[i], expected[i]) << "report " << i;
    EXPECT_EQ(backend.openHandles(kIRPath), 0);
    EXPECT_EQ(boards[kIRPath]->workModes, (std::vector<int>{1, 2}));
    EXPECT_TRUE(logContains(("close (" + kIRPath + ") OK.").c_str()));
}

TEST_F(HidSequences, EachInjectedFailureOfTheFullWriteHasItsCodeAndClosesTheDevice) {
    const struct {
        const char* what;
        std::set<int> silent;
        int vanishAfter;
        int code;
        const char* log;
        std::set<int> refusedTwice = {};
    } cases[] = {
        {"work mode 1 unanswered", {0x101}, 0, ERR_HID_OPEN, "set work mode (1) failed."},
        {"marker refused twice", {}, 0, ERR_HID_INIT, "flash init failed.", {0x20}},
        {"subtype refused twice", {}, 0, ERR_HID_SUBTYPE, "set subtype info failed", {0x21}},
        {"end refused twice", {}, 0, ERR_HID_END, "hid device end failed.", {0x50}},
        {"begin unanswered", {0x51}, 0, ERR_HID_BEGIN, "can not start flash to write."},
        {"marker unanswered", {0x20}, 0, ERR_HID_INIT, "flash init failed."},
        {"subtype unanswered", {0x21}, 0, ERR_HID_SUBTYPE, "set subtype info failed"},
        {"display unanswered", {0x31}, 0, ERR_HID_DISPLAY, "set display info failed"},
        {"pen tray refused twice", {}, 0, ERR_HID_PENTRAY, "set pentray info failed.", {0x32}},
        {"initial calibration is not fatal", {0x41}, 0, OK_HID_FLASH, "set initial calibrate info to flash failed"},
        {"end unanswered", {0x50}, 0, ERR_HID_END, "hid device end failed."},
        {"work mode 2 unanswered", {0x102}, 0, ERR_HID_OPEN, "set work mode (2) failed."},
        {"board gone after the marker", {}, 3, ERR_HID_INIT, "flash init failed."},
        {"board gone after the subtype", {}, 4, ERR_HID_SUBTYPE, "set subtype info failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeBoard& board = addBoard(kIRPath, 32);
        board.silent = c.silent;
        board.refused = board.refusedTwice = c.refusedTwice;
        if (c.vanishAfter)
            backend.vanishAfterWrites(kIRPath, c.vanishAfter);
        const BOARDINFO b = irBoard();
        EXPECT_EQ(HID_SetFlashInfo(&b), c.code);
        EXPECT_TRUE(logContains(c.log));
        EXPECT_EQ(backend.openHandles(kIRPath), 0);
    }
    HID_ResetDeviceTable();
    const BOARDINFO b = irBoard();
    EXPECT_EQ(HID_SetFlashInfo(&b), ERR_HID_OPEN); // no board at all
    EXPECT_EQ(HID_SetFlashInfo(nullptr), ERR_HID_OPEN);
}

TEST_F(HidSequences, AMultiTouchBoardIsChosenAndBeginsOnlyWithoutHotkeys) {
    addBoard(kIRPath, 32);
    FakeBoard& multi = addBoard(kMultiPath, 64);
    BOARDINFO b = irBoard();
    b.nBoardType = 8;
    b.nLeftHotkeyNum = 0;
    ASSERT_EQ(HID_SetFlashInfo(&b), OK_HID_FLASH);
    EXPECT_TRUE(backend.written(kIRPath).empty());
    auto w = backend.written(kMultiPath);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.front(), padded({2, 4, 1}, 64));
    EXPECT_EQ(w[1][2], 0x20); // no begin before the marker
    EXPECT_EQ(w.back(), flashWrite(0x51, {}, 64));
    EXPECT_EQ(multi.workModes, std::vector<int>{1});

    backend.clearWritten(kMultiPath);
    b.nBottomHotkeyNum = 4; // the hotkey write follows later: nothing after the calibration
    ASSERT_EQ(HID_SetFlashInfo(&b), OK_HID_FLASH);
    EXPECT_EQ(backend.written(kMultiPath).back()[2], 0x42);
}

TEST_F(HidSequences, TheEasyWriteIsOneCycleWithHotkeysAndPositionRates) {
    FakeBoard& board = addBoard(kPath64, 64);
    BOARDINFO b = irBoard();
    b.nBoardType = 11;
    b.nSpecialKey = 1;
    b.nHotBX0 = 100;
    b.nHotBX1 = 200;
    KEYINFO keys{};
    ASSERT_EQ(WriteEasyFlashInfo_Start(&b, &keys), OK_HID_FLASH);
    std::vector<int> blocks;
    for (const Bytes& w : backend.written(kPath64))
        blocks.push_back(w[1] == 4 ? 0x100 + w[2] : w[2]);
    EXPECT_EQ(blocks, (std::vector<int>{0x101, 0x51, 0x20, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x30, 0x33, 0x50, 0x102}));
    EXPECT_EQ(board.workModes, (std::vector<int>{1, 2}));
    board.silent = {0x30};
    EXPECT_EQ(WriteEasyFlashInfo_Start(&b, &keys), ERR_HID_HOTKEY);
    EXPECT_EQ(WriteEasyFlashInfo_Start(nullptr, &keys), ERR_HID_OPEN);
}

TEST_F(HidSequences, TheSecondMultiTouchBoardsGainsAreWrittenOrTheWriteFails) {
    using Write = int (*)(const BOARDINFO*);
    const struct {
        const char* what;
        Write write;
    } writes[] = {
        {"full write", [](const BOARDINFO* b) { return HID_SetFlashInfo(b); }},
        {"easy write",
         [](const BOARDINFO* b) {
             KEYINFO keys{};
             return HID_SetEasyFlashInfo(b, &keys);
         }},
    };
    const struct {
        const char* what;
        int left, top, right, bottom;
        int code;
    } gains[] = {
        {"all inside", 0, 3, 7, 5, OK_HID_FLASH},
        {"one above seven", 0, 8, 7, 5, ERR_HID_HOTKEY},
        {"one below zero", 0, 3, 7, -1, ERR_HID_HOTKEY},
    };
    for (const auto& w : writes) {
        for (const auto& g : gains) {
            SCOPED_TRACE(std::string(w.what) + ", " + g.what);
            addBoard(kMultiPath, 64);
            BOARDINFO b = irBoard();
            b.nBoardType = BOARD_IRMULT2;
            b.nLeftHotkeyNum = 0;
            b.nLeftGain = g.left, b.nTopGain = g.top, b.nRightGain = g.right, b.nBottomGain = g.bottom;
            EXPECT_EQ(w.write(&b), g.code);
            bool incrementsWritten = false;
            for (const Bytes& r : backend.written(kMultiPath))
                if (r[1] == 0xF0 && r[2] == FLASH_INCREMENT) {
                    incrementsWritten = true;
                    EXPECT_EQ(Bytes(r.begin() + 4, r.begin() + 8),
                              (Bytes{uint8_t(7 - g.left), uint8_t(7 - g.top), uint8_t(7 - g.right),
                                     uint8_t(7 - g.bottom)}));
                }
            EXPECT_EQ(incrementsWritten, g.code == OK_HID_FLASH);
            if (g.code != OK_HID_FLASH) {
                EXPECT_TRUE(logContains("invalid increment value"));
                EXPECT_TRUE(logContains("set increment info failed."));
            }
            EXPECT_EQ(backend.openHandles(kMultiPath), 0);
        }
    }
}

TEST_F(HidSequences, AnIRBoardWithASerialNumberGetsTheSerialNumberOnly) {
    addBoard(kIRPath, 32);
    BOARDINFO b = irBoard();
    std::strcpy(b.acSN, "IR123");
    KEYINFO keys{};
    ASSERT_EQ(WriteEasyFlashInfo_Start(&b, &keys), OK_HID_FLASH);
    Bytes sn = {'I', 'R', '1', '2', '3'};
    sn.resize(30, 0);
    const Bytes bom = {'B', 'O', 'M', '-', '7'};
    sn.insert(sn.end(), bom.begin(), bom.end());
    const auto w = backend.written(kIRPath);
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[1], flashWrite(0x51, {}, 32));
    EXPECT_EQ(w[2], flashWrite(0x22, sn, 32)); // the 32-byte board takes the first 28 bytes
    EXPECT_EQ(w[3], flashWrite(0x50, {}, 32));
    EXPECT_EQ(w[4], padded({2, 4, 2}, 32));
}

TEST_F(HidSequences, HotkeysGoToTheSelectedBoardOnly) {
    addBoard(kPath64, 64);
    BOARDINFO b = irBoard();
    b.nBoardType = 7;
    KEYINFO keys{};
    keys.nKeyNum = 1;
    keys.nSeqNo[5] = 1;
    keys.X1[5] = 10;
    EXPECT_EQ(WriteHotkeyToHidFlash_Start(&keys, &b), ERR_HID_HOTKEY);
    EXPECT_TRUE(logContains("get hid index [-1] error"));
    HID_SetSelectedIndex(0);
    ASSERT_EQ(WriteHotkeyToHidFlash_Start(&keys, &b), OK_HID_FLASH);
    std::vector<int> blocks;
    for (const Bytes& w : backend.written(kPath64))
        blocks.push_back(w[1] == 4 ? 0x100 + w[2] : w[2]);
    EXPECT_EQ(blocks, (std::vector<int>{0x101, 0x51, 0x30, 0x33, 0x33, 0x50, 0x102}));
    HID_SetSelectedIndex(-1);
}

class HidWriteBack : public HidFixture {
protected:
    int slotWith(int count, int type = 8, uint8_t bulk = 0) {
        CONNECTINFO c{};
        c.comNo = 601;
        c.connectType = CONNECT_HID;
        c.boardType = type;
        c.calibrateSaved = 1;
        c.FlashUsedTimes = count;
        c.bulkCapability = bulk;
        std::strcpy(c.sDeviceName, kMultiPath.c_str());
        EXPECT_EQ(host.BoardConnected(c, HOTKEYINFO{}, FREQINFO{}), 0);
        return host.GetSeq(601);
    }
};

TEST_F(HidWriteBack, TheBudgetAllowsEightyWritesAndIgnoresTheRest) {
    const int slot = slotWith(79);
    ASSERT_GE(slot, 0);
    CONNECTINFO* c = host.SlotConnectInfo(slot);
    EXPECT_EQ(SaveHIDCalibrateInfoToFlash_Start(slot), 0);
    EXPECT_EQ(c->calibrateWriteRequest, 1);
    EXPECT_EQ(c->calibrateSaved, 0);
    EXPECT_EQ(c->FlashUsedTimes, 80);
    // The reader clears the request; the next saved calibration finds the budget spent.
    c->calibrateWriteRequest = 0;
    c->calibrateSaved = 1;
    EXPECT_EQ(SaveHIDCalibrateInfoToFlash_Start(slot), 0);
    EXPECT_EQ(c->calibrateWriteRequest, 0);
    EXPECT_EQ(c->FlashUsedTimes, 80);
    // Unknown counts and serial boards are never asked.
    c->FlashUsedTimes = -1;
    EXPECT_EQ(SaveHIDCalibrateInfoToFlash_Start(slot), 0);
    EXPECT_EQ(c->calibrateWriteRequest, 0);
    EXPECT_EQ(SaveHIDCalibrateInfoToFlash_Start(8), -1);
    EXPECT_EQ(SaveHIDCalibrateInfoToFlash_Start(-1), -1);
    EXPECT_TRUE(logContains("invalid parameter, seqno is [8]"));
}

TEST_F(HidWriteBack, AWriteBackIsOneCycleThatEndsInTheDriverMode) {
    FakeBoard& board = addBoard(kMultiPath, 64);
    for (uint8_t bulk : {uint8_t(0), uint8_t(0xAA)}) {
        SCOPED_TRACE(int(bulk));
        host.stopAll();
        host.BoardDisconnected(601);
        const int slot = slotWith(80, 8, bulk);
        HIDDevice d;
        ASSERT_EQ(d.OpenHID(kMultiPath.c_str()), 64);
        backend.clearWritten(kMultiPath);
        int32_t values[34];
        for (int i = 0; i < 34; ++i)
            values[i] = 1000 + i;
        ASSERT_EQ(HID_WriteBackCal(&d, slot, 80, 0, values), 0);
        const auto w = backend.written(kMultiPath);
        ASSERT_EQ(w.size(), 7u);
        EXPECT_EQ(w[0], padded({2, 4, 1}, 64));
        EXPECT_EQ(w[1], flashWrite(0x51, {}, 64));
        EXPECT_EQ(Bytes(w[2].begin(), w[2].begin() + 9), (Bytes{2, 0xF0, 0x40, 0, 80, 0x03, 0xE8, 0x03, 0xE9}));
        EXPECT_EQ(w[3][2], 0x41);
        EXPECT_EQ(Bytes(w[4].begin() + 4, w[4].begin() + 6), (Bytes{0x03, 0xFE})); // value 22 = 1022
        EXPECT_EQ(w[5], flashWrite(0x50, {}, 64));
        EXPECT_EQ(w[6], padded({2, 4, uint8_t(bulk == 0xAA ? 170 : 3)}, 64));
        d.CloseHID();
    }
    EXPECT_EQ(board.workModes, (std::vector<int>{1, 3, 1, 170}));
}

TEST_F(HidWriteBack, SpentBudgetsBadValuesAndVanishingBoardsWriteNothingOrFail) {
    addBoard(kMultiPath, 64);
    const int slot = slotWith(81);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kMultiPath.c_str()), 64);
    int32_t values[34] = {};
    EXPECT_EQ(HID_WriteBackCal(&d, slot, 81, 0, values), 0);
    EXPECT_TRUE(backend.written(kMultiPath).empty());
    EXPECT_TRUE(logContains("reach max number(80) to burn flash(81)"));

    EXPECT_EQ(HID_WriteBackCal(&d, slot, -1, 0, values), -1);
    EXPECT_EQ(HID_WriteBackCal(nullptr, slot, 1, 0, values), -1);
    EXPECT_EQ(HID_WriteBackCal(&d, slot, 1, -1, values), -1);
    EXPECT_EQ(HID_WriteBackCal(&d, 7, 1, 0, values), -1); // no board in that slot

    values[3] = -20;
    EXPECT_EQ(HID_WriteBackCal(&d, slot, 5, 0, values), 1);
    EXPECT_TRUE(logContains("set calibrate info to flash failed"));

    values[3] = 20;
    backend.vanishAfterWrites(kMultiPath, 2); // gone after the begin was written
    EXPECT_EQ(HID_WriteBackCal(&d, slot, 5, 0, values), 1);
    EXPECT_TRUE(logContains("can not start flash to write."));
    d.CloseHID();
}

} // namespace

namespace {

class HidDetect : public HidFixture {};

TEST_F(HidDetect, HandshakesFillTheRecordByBoardKind) {
    FakeBoard& board = addBoard(kPath64, 64);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kPath64.c_str()), 64);
    int value = -1;
    ASSERT_EQ(HID_HandShake(&d, &value, 64), 0);
    EXPECT_EQ(value, 8);
    const struct {
        int kind;
        int subType;
        int firmwareType;
    } cases[] = {
        {9, 0x116, 0x41},  // subtype index 5 -> 0x116, firmware type byte 11
        {1, 0x4321, 0x22}, // IR: subtype from the low nibbles of bytes 6, 5, 4, 3
        {4, -1, 0x22},     // firmware only
    };
    board.subtypeIndex = 5;
    for (const auto& c : cases) {
        board.kind = c.kind;
        CONNECTINFO r{};
        r.subType = -1;
        int type = -1;
        ASSERT_EQ(HID_WB_HandShake(&d, &r, &type, 64), 0) << c.kind;
        EXPECT_EQ(type, c.kind - 1);
        EXPECT_EQ(r.boardType, c.kind - 1);
        EXPECT_EQ(r.subType, c.subType) << c.kind;
        EXPECT_EQ(r.firmwareType[1], c.firmwareType) << c.kind;
        EXPECT_EQ(r.firmwareDate, 0x20120731u);
        EXPECT_EQ(Bytes(r.firmwareVersion, r.firmwareVersion + 8), board.firmware);
    }
    board.silent = {0x201};
    CONNECTINFO r{};
    EXPECT_EQ(HID_WB_HandShake(&d, &r, nullptr, 64), 1);
    EXPECT_TRUE(logContains("[HID_WB_HandShake]read failed."));
    d.CloseHID();
}

TEST_F(HidDetect, DetectionResultsAndTheCompositeBoardsTwoInterfaces) {
    FakeBoard& a = addBoard(kIRPath, 32);
    int type = -1;
    a.handshakeValue = 0;
    a.kind = 1;
    ASSERT_EQ(DetectHidDevice_Start(&type), 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(HID_SelectedIndex(), 0);
    a.silent = {0x200};
    EXPECT_EQ(HID_DeviceDetect(0, &type), 2);
    a.silent = {0x201};
    EXPECT_EQ(HID_DeviceDetect(0, &type), 3);
    EXPECT_EQ(HID_DeviceDetect(5, &type), 1);
    EXPECT_EQ(DetectHidDevice_Start(&type), 1); // the single board does not answer
    a.silent.clear();

    // Two interfaces of a composite board: the IR side (11) is selected and
    // the other path is kept as its EM side.
    FakeBoard& ir = addBoard(kMultiPath, 64);
    ir.handshakeValue = 11;
    ir.kind = 12;
    a.handshakeValue = 12;
    ASSERT_EQ(HID_PathList().front(), kIRPath);
    ASSERT_EQ(DetectHidDevice_Start(&type), 0);
    EXPECT_EQ(type, 11);
    EXPECT_EQ(HID_SelectedIndex(), 1);
    EXPECT_EQ(HID_EMIRPath(1), kIRPath);
    EXPECT_EQ(HID_TablePath(0), kMultiPath);
}

TEST_F(HidDetect, TheConnectionReadBuildsTheRecordFromTheFlash) {
    FakeBoard& board = addBoard(kPath64, 64);
    board.kind = 2; // board type 1, EM
    board.handshakeValue = 1;
    board.flash[0x20] = padded({'C', 'O', 'R', 'D', 'A', 'X'}, 59);
    board.flash[0x21] = padded({'2', '7', '7', ' ', 'E', 'M', 0, 0, 0, 0, 0, 0, 'B', 'O', 'M', '9'}, 59);
    board.flash[0x22] = padded({'S', 'N', '4', '2', 0, 0xFF}, 59);
    board.flash[0x40] = padded({12, 0, 7}, 59);
    CONNECTINFO r{};
    ASSERT_EQ(HID_GetBasicConnInfo(kPath64.c_str(), &r), 0);
    EXPECT_EQ(r.comNo, 601);
    EXPECT_EQ(r.connectType, CONNECT_HID);
    EXPECT_EQ(r.boardType, 1);
    EXPECT_EQ(r.subType, 277);
    EXPECT_STREQ(r.SN, "277-SN42");
    EXPECT_STREQ(r.SN + 30, "BOM9");
    EXPECT_EQ(r.FlashUsedTimes, 12);
    EXPECT_EQ(r.CalibrateOffset, 500);
    EXPECT_EQ(r.hDevice, 1);
    EXPECT_STREQ(r.sDeviceName, kPath64.c_str());

    board.flash.erase(0x20); // unmarked flash
    CONNECTINFO blank{};
    ASSERT_EQ(HID_GetBasicConnInfo(kPath64.c_str(), &blank), 0);
    EXPECT_STREQ(blank.SN, "none");
    EXPECT_EQ(blank.FlashUsedTimes, -1);

    EXPECT_EQ(HID_GetBasicConnInfo(nullptr, &blank), -1);
    kp::device::deviceConfig().totalConnect = 0;
    EXPECT_EQ(HID_GetBasicConnInfo(kPath64.c_str(), &blank), 1);
    EXPECT_TRUE(logContains("reach max connect num [0]"));
}

TEST_F(HidDetect, ThePageReadsTheSelectedBoardsInformation) {
    FakeBoard& board = addBoard(kPath64, 64);
    board.handshakeValue = 8;
    board.flash[0x21] = padded({'M', 'U', 'L', 'T', 'I'}, 59);
    board.flash[0x31] = padded({0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0}, 59);
    BOARDINFO info{};
    KEYINFO keys{};
    ASSERT_EQ(ReadHidFlashInfo_Start(&info, &keys), 0);
    EXPECT_EQ(info.nBoardType, 8);
    EXPECT_STREQ(info.acSubType, "MULTI");
    EXPECT_EQ(info.nScrY1, 0x40);
    board.silent = {0x31};
    EXPECT_EQ(ReadHidFlashInfo_Start(&info, &keys), 1);
    EXPECT_TRUE(logContains("get flash info failed."));
}

TEST_F(HidDetect, TheHotkeyRecordIsTakenByItsHeaderOnly) {
    const Bytes pen = {2, 0x55, 0x30, 0, 9, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 7, 7, 7, 3};
    const Bytes otherBlock = {2, 0xF3, 0x31, 0, 9, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 7, 7, 7, 3};
    const Bytes otherReport = {3, 0xF3, 0x30, 0, 9, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 7, 7, 7, 3};
    const Bytes notPageZero = {2, 0xF3, 0x30, 1, 9, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 7, 7, 7, 3};
    const struct {
        const char* what;
        std::vector<Bytes> strays;
        int result;
    } cases[] = {
        {"the record alone", {}, 0},
        {"a pen report first", {pen}, 0},
        {"another block's answer first", {otherBlock}, 0},
        {"three reports of other kinds first", {otherReport, notPageZero, pen}, 0},
        {"nothing but other reports", {pen, pen, pen, pen, pen, pen}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeBoard& board = addBoard(kPath64, 64);
        board.handshakeValue = 8;
        board.flash[0x30] = Bytes(59, 0);
        const uint8_t codes[3] = {4, 5, 6};
        HID_EncodeHotkey(1, 100, 200, 300, 400, codes, 2, board.flash[0x30].data());
        board.strayBefore[0x30] = c.strays;
        BOARDINFO info{};
        KEYINFO keys{};
        keys.X0[0] = -7;
        EXPECT_EQ(ReadHidFlashInfo_Start(&info, &keys), c.result);
        if (c.result == 0) {
            EXPECT_EQ(keys.nSeqNo[0], 1);
            EXPECT_EQ(keys.X0[0], 100);
            EXPECT_EQ(keys.Y0[0], 200);
            EXPECT_EQ(keys.X1[0], 300);
            EXPECT_EQ(keys.Y1[0], 400);
            EXPECT_EQ(keys.K0[0], 4);
            EXPECT_EQ(keys.nKeyNum, 2);
        } else {
            EXPECT_EQ(keys.X0[0], -7); // no stray report fills the key
            EXPECT_TRUE(logContains("get hotkey info failed."));
        }
    }
}

TEST_F(HidWriteBack, ACameraBoardIsWrittenBackWithoutWorkModes) {
    FakeBoard& board = addBoard(kMultiPath, 64);
    const int slot = slotWith(5, 3);
    HIDDevice d;
    ASSERT_EQ(d.OpenHID(kMultiPath.c_str()), 64);
    const int32_t values[34] = {};
    ASSERT_EQ(HID_WriteBackCal(&d, slot, 6, 0, values), 0);
    EXPECT_TRUE(board.workModes.empty());
    std::vector<int> blocks;
    for (const Bytes& w : backend.written(kMultiPath))
        blocks.push_back(w[2]);
    EXPECT_EQ(blocks, (std::vector<int>{0x40, 0x41, 0x42, 0x50}));
    d.CloseHID();
}

} // namespace

TEST_F(HidWriteBack, ReadersServeTheRequestAndReadInTheirOwnModeAgain) {
    struct Case {
        const char* name;
        int (*reader)(CONNECTINFO*);
        int type;
        const std::string* path;
        int readerMode; // -1: the reader ends after the write
    } cases[] = {{"IR HID board", IRHID_ThreadFn, BOARD_IR, &kIRPath, 3},
                 {"EM HID board", EMHID_ThreadFn, BOARD_EM, &kIRPath, 0},
                 {"composite board", EMIRHID_ThreadFn, BOARD_EMIR, &kMultiPath, 0},
                 {"two-interface composite board, IR side", NEWEMIRHID_ThreadFn, BOARD_NEWEMIR, &kMultiPath, 3},
                 {"EM board that reconnects", EMHID_ThreadFn, BOARD_EM2, &kMultiPath, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBoard& board = addBoard(*c.path, *c.path == kMultiPath ? 64 : 32);
        CONNECTINFO con{};
        con.comNo = 601;
        con.connectType = CONNECT_HID;
        con.boardType = c.type;
        con.FlashUsedTimes = 30;
        std::strcpy(con.sDeviceName, c.path->c_str());
        ASSERT_EQ(host.BoardConnected(con, HOTKEYINFO{}, FREQINFO{}), 0);
        const int seq = host.GetSeq(601);
        CONNECTINFO* slot = host.SlotConnectInfo(seq);
        int32_t values[34];
        for (int i = 0; i < 34; ++i)
            values[i] = 2000 + 3 * i;
        ASSERT_EQ(host.SetCalInfo(seq, 17, values), 0);
        const size_t lost = host.events(devtest::Event::Disconnected).size();
        std::thread reader([&] { c.reader(slot); });
        for (int i = 0; i < 5000 && kp::device::runState(slot) != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(kp::device::runState(slot), 2);
        std::atomic_ref<int32_t>(slot->calibrateWriteRequest).store(1);
        for (int i = 0; i < 5000 && std::atomic_ref<int32_t>(slot->calibrateWriteRequest).load() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(std::atomic_ref<int32_t>(slot->calibrateWriteRequest).load(), 0);
        ASSERT_EQ(board.flash.count(FLASH_CALIBRATE1), 1u);
        EXPECT_EQ(board.flash[FLASH_CALIBRATE1][0], 30) << "the flash-use count";
        if (c.readerMode >= 0) {
            for (int i = 0; i < 2000 && board.workModes.back() != c.readerMode; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(board.workModes.back(), c.readerMode);
            EXPECT_EQ(kp::device::runState(slot), 2);
            EXPECT_EQ(host.events(devtest::Event::Disconnected).size(), lost);
            kp::device::setRunState(slot, 1);
        } else {
            EXPECT_TRUE(host.waitForCount(devtest::Event::Disconnected, lost + 1));
            EXPECT_TRUE(logContains("emir2, need to re-connect after saving calibration"));
        }
        reader.join();
        host.stopAll();
        host.BoardDisconnected(601);
        backend.removeDevice(*c.path);
        boards.clear();
    }
}
