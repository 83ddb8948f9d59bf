// Board information blocks: every encoder and decoder against the block
// layouts, the serial-number and parameter-count rules, hotkey and special
// area records, calibration groups, and the common write and complete read
// over a scripted board, with the result code of each failing block.
#include "HIDTestSupport.h"

#include "service/device/HIDBoardInfo.h"

using namespace hidtest;

namespace {

// Board information blocks are checked on two levels. The HidBlocks tests call the encoders and
// decoders on plain buffers and compare bytes, mostly starting from this sample record, whose
// values are chosen so that misplaced, cut or swapped fields show. The HidInfo tests open a
// HIDDevice on a scripted FakeBoard: writes are recorded by the backend, reads are served from
// board->flash, and a block listed in board->silent fails. Recorded reports pile up until
// clearWritten, so tests that count them over several calls clear them in between.
BOARDINFO sampleInfo(int type) {
    BOARDINFO b{};
    b.nBoardType = type;
    std::memcpy(b.acSubType, "SUBTYPE-0123XYZ", 16);
    std::memcpy(b.acSN, "SN-000000000000000000000000042", 30); // 30 characters, no terminator
    std::memcpy(b.acBomNo, "BOM-12345678901", 16);
    // Wider than one byte on purpose: the default block carries only 0x34, while the serial number
    // block carries 0x34, 0x12.
    b.nExpressKey = 0x1234;
    b.nLeftHotkeyNum = 3;
    b.nRightHotkeyNum = 4;
    b.nBottomHotkeyNum = 5;
    b.nHardKeyNum = 6;
    b.nHotkeyWidth = 70;
    b.nHotkeyHeight = 80;
    b.nHotkeyInterval = 9;
    b.nScrX0 = 100;
    b.nScrY0 = 200;
    b.nScrX1 = 65000;
    b.nScrY1 = 0x1234;
    b.nParmNum = 5;
    for (int i = 0; i < 32; ++i) {
        // The two ranges differ, so a block filled from the wrong parameter array is noticed.
        b.acPrivateParam[i] = uint8_t(0xA0 + i);
        b.acEmPrivateParam[i] = uint8_t(0xC0 + i);
    }
    b.nParmNum2 = 3;
    // Gains are stored as 7 minus the value, so 1, 2, 3 and 7 must appear as 6, 5, 4 and 0.
    b.nLeftGain = 1;
    b.nTopGain = 2;
    b.nRightGain = 3;
    b.nBottomGain = 7;
    b.nPenTrayNum = 4;
    return b;
}

Bytes encoded(void (*encode)(const BOARDINFO&, uint8_t*), const BOARDINFO& b) {
    // The buffer starts as zeros, so bytes an encoder does not write compare equal to the padding
    // of the expected block.
    Bytes p(60, 0);
    encode(b, p.data());
    return p;
}

// Takes the length explicitly, because some fields are cut before their terminator and others
// include it.
Bytes text(const char* s, size_t n) {
    return Bytes(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s) + n);
}

TEST(HidBlocks, EncodersFollowTheBlockLayouts) {
    const BOARDINFO b = sampleInfo(8);
    // Twelve characters of the subtype are followed directly by fifteen of the BOM number, with no
    // terminator between them.
    Bytes sub = text("SUBTYPE-0123", 12);
    const Bytes bom15 = text("BOM-12345678901", 15);
    sub.insert(sub.end(), bom15.begin(), bom15.end());
    Bytes sn = text("SN-000000000000000000000000042", 30);
    const Bytes bom16 = text("BOM-12345678901\0", 16);
    sn.insert(sn.end(), bom16.begin(), bom16.end());
    // The texts take 30 and 16 bytes. Two zero bytes then bring the offset to 48, where three
    // four-byte numbers follow, low byte first: 0x1234, 3 and 4. That fills the 60 bytes exactly.
    sn.insert(sn.end(), {0, 0, 0x34, 0x12, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
    const struct {
        const char* block;
        void (*encode)(const BOARDINFO&, uint8_t*);
        Bytes expected;
    } cases[] = {
        {"subtype", HID_EncodeSubType, padded(sub, 60)},
        {"serial number", HID_EncodeSn, padded(sn, 60)},
        {"default", HID_EncodeDefault, padded({0x34, 3, 4, 5, 6, 70, 80, 9}, 60)},
        {"display", HID_EncodeDisplay, padded({100, 0, 200, 0, 0xE8, 0xFD, 0x34, 0x12}, 60)},
        {"increments", HID_EncodeIncrements, padded({6, 5, 4, 0}, 60)},
        {"pen tray", HID_EncodePenTray, padded({4}, 60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encoded(c.encode, b), c.expected) << c.block;

    Bytes priv(60, 0);
    // The plain block carries its count in byte 26, behind the parameters; the EM variant below
    // sends its three parameters and no count.
    HID_EncodePrivate(b, false, priv.data());
    EXPECT_EQ(priv, padded([] {
                  Bytes p = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
                  p.resize(26, 0);
                  p.push_back(5);
                  return p;
              }(), 60));
    Bytes em(60, 0);
    HID_EncodePrivate(b, true, em.data());
    EXPECT_EQ(em, padded({0xC0, 0xC1, 0xC2}, 60));

    uint8_t codes[3] = {7, 8, 9};
    Bytes key(60, 0);
    // The corners are given in reverse and come out sorted on each axis: 300 and 20 first, then
    // 500 and 40. The key count 4 ends the record.
    HID_EncodeHotkey(2, 500, 40, 300, 20, codes, 4, key.data());
    EXPECT_EQ(key, padded({2, 0x2C, 0x01, 20, 0, 0xF4, 0x01, 40, 0, 7, 8, 9, 4}, 60));
}

TEST(HidBlocks, ParameterCountsAboveTheRecordSendItsBytesOnly) {
    BOARDINFO b = sampleInfo(8);
    // Counts above the 32 bytes of the arrays are cut to 32, and a negative count sends nothing.
    for (int count : {33, 60, 1000, -4}) {
        b.nParmNum = count;
        b.nParmNum2 = count;
        // The fill 0x5A shows which bytes the encoder wrote; it leaves the rest of the buffer as
        // it was.
        Bytes p(60, 0x5A), e(60, 0x5A);
        HID_EncodePrivate(b, false, p.data());
        HID_EncodePrivate(b, true, e.data());
        const int sent = count < 0 ? 0 : 32;
        for (int i = 0; i < 60; ++i) {
            // The count is written after the parameters and takes the place of parameter 26, so
            // that byte holds 32 and not 0xBA. For -4 it is still written, as 0.
            if (i == 26)
                ASSERT_EQ(p[i], sent) << count;
            else
                ASSERT_EQ(p[i], i < sent ? 0xA0 + i : 0x5A) << count << " " << i;
            ASSERT_EQ(e[i], i < sent ? 0xC0 + i : 0x5A) << count << " " << i;
        }
    }
}

TEST(HidBlocks, DecodersReadTheDataBack) {
    BOARDINFO b{};
    Bytes d(59, 0);
    // The final X is byte 27, just past both texts, and must not turn up in the BOM number.
    const Bytes sub = text("ABCDEFGHIJKLbom-number-15chX", 28);
    std::copy(sub.begin(), sub.end(), d.begin());
    // Filling the fields with z proves that the decoder sets the terminators itself.
    std::memset(b.acSubType, 'z', sizeof b.acSubType);
    std::memset(b.acBomNo, 'z', sizeof b.acBomNo);
    HID_DecodeSubType(d.data(), b);
    EXPECT_STREQ(b.acSubType, "ABCDEFGHIJKL");
    EXPECT_STREQ(b.acBomNo, "bom-number-15ch");

    d.assign(59, 0);
    d = padded({3, 4, 5, 6, 7, 8, 9, 10, 1}, 59);
    HID_DecodeDefault(d.data(), b);
    EXPECT_EQ((std::vector<int>{b.nExpressKey, b.nLeftHotkeyNum, b.nRightHotkeyNum, b.nBottomHotkeyNum, b.nHardKeyNum,
                                b.nHotkeyWidth, b.nHotkeyHeight, b.nHotkeyInterval, b.nKeyType}),
              (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 1}));

    // Coordinates are unsigned and stored low byte first: 0x10, 0x27 is 0x2710, or 10000, and
    // 0xFF, 0xFF is 65535, not -1.
    d = padded({0x10, 0x27, 0x20, 0x4E, 0xFF, 0xFF, 1, 0}, 59);
    HID_DecodeDisplay(d.data(), b);
    EXPECT_EQ((std::vector<int>{b.nScrX0, b.nScrY0, b.nScrX1, b.nScrY1}), (std::vector<int>{10000, 20000, 65535, 1}));

    int32_t gains[4];
    d = padded({7, 0, 3, 6}, 59);
    // Decoding is the same subtraction as encoding: 7, 0, 3 and 6 come back as 0, 7, 4 and 1.
    HID_DecodeIncrements(d.data(), gains);
    EXPECT_EQ((std::vector<int>(gains, gains + 4)), (std::vector<int>{0, 7, 4, 1}));

    // The pen tray: its number of pens; erased flash is no tray.
    for (const auto& [byte, pens] : {std::pair{3, 3}, std::pair{0, 0}, std::pair{0xFF, 0}}) {
        d = padded({uint8_t(byte)}, 59);
        // Starting from 9 shows that an erased byte sets the number to 0 and does not merely leave
        // it.
        b.nPenTrayNum = 9;
        HID_DecodePenTray(d.data(), b);
        EXPECT_EQ(b.nPenTrayNum, pens) << byte;
    }

    KEYINFO k{};
    const Bytes answer = padded({2, 0xF3, 0x30, 0, 5, 0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0, 1, 2, 3, 9}, 64);
    // This decoder takes the whole answer with its four header bytes, unlike the ones above. The
    // record goes into entry 0 whatever its sequence number is, here 5, and the third key code
    // lands in K3.
    HID_DecodeHotkeyAnswer(answer.data(), k);
    EXPECT_EQ((std::vector<int>{k.nSeqNo[0], k.X0[0], k.Y0[0], k.X1[0], k.Y1[0], k.K0[0], k.K1[0], k.K3[0], k.nKeyNum}),
              (std::vector<int>{5, 16, 32, 48, 64, 1, 2, 3, 9}));
}

TEST(HidBlocks, SerialNumbersEndAtTheFirstEraseByte) {
    // In the last row the erase byte is at index 4, so the terminator goes to index 3 and the
    // character 2 is lost. With the erase byte at index 0 there is no byte before it, and the old
    // text stays.
    const struct {
        const char* what;
        Bytes data;
        const char* sn;
    } cases[] = {
        {"erased flash leaves the field", padded({0xFF, 'X'}, 59), "previous"},
        {"thirty characters keep twenty-nine", Bytes(59, 'A'), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"the byte before the erase byte becomes the end", padded({'S', 'N', '1', '2', 0xFF, 'Q'}, 59), "SN1"},
    };
    for (const auto& c : cases) {
        BOARDINFO b{};
        std::strcpy(b.acSN, "previous");
        HID_DecodeSn(c.data.data(), b);
        EXPECT_STREQ(b.acSN, c.sn) << c.what;
    }
}

TEST(HidBlocks, PrivateParameterCountsOnReadDependOnTheBoardType) {
    Bytes d(59, 0x33);
    // Byte 26 says 21, but only type 8 takes its count from there. The other types get a fixed
    // count, such as 15 for type 0 and 7 for type 3.
    d[26] = 21;
    const struct {
        int type, count, count2;
    } cases[] = {{0, 15, -1}, {3, 7, -1}, {1, 3, -1}, {8, 21, -1}, {2, 0, -1}, {13, 0, -1}, {7, 15, 3}};
    for (const auto& c : cases) {
        BOARDINFO b{};
        b.nBoardType = c.type;
        // The -1 survives except for type 7, the one type here that sets the second count.
        b.nParmNum2 = -1;
        HID_DecodePrivate(d.data(), b);
        EXPECT_EQ(b.nParmNum, c.count) << c.type;
        EXPECT_EQ(b.nParmNum2, c.count2) << c.type;
        const uint8_t* got = c.type == 7 ? b.acEmPrivateParam : b.acPrivateParam;
        // Thirty bytes are copied whatever the count is, even for types 2 and 13 with a count of
        // 0, and entry 30 stays zero.
        EXPECT_EQ(got[29], 0x33) << c.type;
        EXPECT_EQ(got[30], 0) << c.type;
    }
}

TEST(HidBlocks, CalibrationGroupsStoreTwoBytesHighFirst) {
    // Group 0 holds the count and values 0 to 9, group 1 values 10 to 21 and group 2 values 22 to
    // 33. Value 10 is 19310, stored at the start of group 1 as 75 and 110, since 75 * 256 + 110 =
    // 19310.
    int32_t values[34];
    for (int i = 0; i < 34; ++i)
        values[i] = i * 1931 % 65536;
    // The largest number that two bytes hold, placed last so that the end of group 2 is covered
    // too.
    values[33] = 65535;
    uint8_t g[3][60] = {};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(HID_EncodeCalibrateGroup(i, 79, values, g[i]));
    EXPECT_EQ(g[0][0], 79);
    EXPECT_EQ(g[0][1], values[0] / 256);
    EXPECT_EQ(g[0][2], values[0] % 256);
    EXPECT_EQ(g[1][0], values[10] / 256);
    EXPECT_EQ(g[2][22], 0xFF);
    EXPECT_EQ(g[2][23], 0xFF);
    int32_t back[34] = {};
    int count = -1;
    for (int i = 0; i < 3; ++i)
        HID_DecodeCalibrateGroup(i, g[i], back, &count);
    EXPECT_EQ(count, 79);
    EXPECT_EQ(std::vector<int32_t>(back, back + 34), std::vector<int32_t>(values, values + 34));

    // Values the two bytes cannot hold, and counts the count byte cannot hold.
    for (int32_t bad : {-1, -300, 65536}) {
        // Value 12 lies in group 1. Cut to two bytes, 65536 would be stored as 0, so the encoder
        // has to refuse it.
        values[12] = bad;
        EXPECT_FALSE(HID_EncodeCalibrateGroup(1, 0, values, g[1])) << bad;
    }
    // Group 0 does not contain the bad value left in values[12], so a refusal here can only come
    // from the count.
    EXPECT_FALSE(HID_EncodeCalibrateGroup(0, 256, values, g[0]));
    EXPECT_FALSE(HID_EncodeCalibrateGroup(0, -1, values, g[0]));
}

class HidInfo : public HidFixture {
protected:
    // Adds a board with 64-byte reports, or 32-byte ones for another length, and opens it. OpenHID
    // must return the report length.
    void openBoard(int length = 64) {
        path = length == 64 ? kPath64 : kPath32;
        board = &addBoard(path, length);
        ASSERT_EQ(device.OpenHID(path.c_str()), length);
    }
    // The device is closed before the base fixture clears up.
    void TearDown() override {
        device.CloseHID();
        HidFixture::TearDown();
    }
    // Block ids of the flash writes sent so far.
    std::vector<int> writtenBlocks() {
        // Byte 1 of a flash write is 0xF0 and byte 2 is the block id. Reports of other kinds are
        // left out, and the size check keeps short ones from being indexed.
        std::vector<int> ids;
        for (const Bytes& w : backend.written(path))
            if (w.size() > 2 && w[1] == 0xF0)
                ids.push_back(w[2]);
        return ids;
    }
    std::string path;
    FakeBoard* board = nullptr;
    HIDDevice device;
};

TEST_F(HidInfo, TheCommonWriteSendsTheBasicBlocksInOrderPerBoardType) {
    const struct {
        int type;
        std::vector<int> blocks;
    } cases[] = {
        {0, {0x20, 0x21, 0x23, 0x24, 0x31, 0x32}},             // no serial number block
        {1, {0x20, 0x21, 0x22, 0x23, 0x24, 0x31}},             // EM boards: no pen tray block
        {10, {0x20, 0x21, 0x22, 0x23, 0x24, 0x31}},
        {7, {0x20, 0x21, 0x22, 0x23, 0x34, 0x35, 0x31, 0x32}}, // composite: two private blocks
        {8, {0x20, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32}},
    };
    openBoard();
    for (const auto& c : cases) {
        // One board serves all rows, so the reports of the previous type must go first.
        backend.clearWritten(path);
        const BOARDINFO b = sampleInfo(c.type);
        EXPECT_EQ(HID_SetCommonFlashInfo(&device, &b), OK_HID_FLASH) << c.type;
        EXPECT_EQ(writtenBlocks(), c.blocks) << c.type;
    }
    EXPECT_EQ(HID_SetCommonFlashInfo(&device, nullptr), ERR_HID_OPEN);
    EXPECT_TRUE(logContains("get input parameters invalid"));
}

TEST_F(HidInfo, EachFailingBlockOfTheCommonWriteHasItsResultCode) {
    const struct {
        int block;
        int code;
        const char* log;
    } cases[] = {
        {0x20, ERR_HID_INIT, "flash init failed."},       {0x21, ERR_HID_SUBTYPE, "set subtype info failed"},
        {0x22, ERR_HID_SN, "set sn info failed"},         {0x23, ERR_HID_DEFAULT, "set default info failed"},
        {0x24, ERR_HID_PRIVATE, "set private info failed"}, {0x31, ERR_HID_DISPLAY, "set display info failed"},
        {0x32, ERR_HID_PENTRAY, "set pentray info failed."},
    };
    for (const auto& c : cases) {
        openBoard();
        board->silent = {c.block};
        // Type 8 is used because its sequence contains all seven blocks of the table, so each of
        // them can be made to fail.
        const BOARDINFO b = sampleInfo(8);
        EXPECT_EQ(HID_SetCommonFlashInfo(&device, &b), c.code) << c.block;
        EXPECT_TRUE(logContains(c.log)) << c.log;
        EXPECT_EQ(writtenBlocks().back(), c.block); // nothing after the failing block
        // The numeric codes read like the block ids: block 0x24 fails with code 24. The last
        // branch stands for the pen tray code.
        EXPECT_STREQ(HID_FlashResultName(c.code), c.code == 20   ? "ERR_HID_INIT"
                                                  : c.code == 21 ? "ERR_HID_SUBTYPE"
                                                  : c.code == 22 ? "ERR_HID_SN"
                                                  : c.code == 23 ? "ERR_HID_DEFAULT"
                                                  : c.code == 24 ? "ERR_HID_PRIVATE"
                                                  : c.code == 31 ? "ERR_HID_DISPLAY"
                                                                 : "ERR_HID_PENTRAY");
        device.CloseHID();
    }
}

TEST_F(HidInfo, WhatTheCommonWriteStoredReadsBack) {
    openBoard();
    BOARDINFO written = sampleInfo(8);
    // Thirty parameters reach past byte 26, where the count is stored, so parameter 25 is the last
    // one checked.
    written.nParmNum = 30;
    written.acPrivateParam[26] = 0x77; // replaced by the count
    ASSERT_EQ(HID_SetCommonFlashInfo(&device, &written), OK_HID_FLASH);
    uint8_t keyCodes[3] = {1, 2, 3};
    // The common write does not send a hotkey block, but the complete read decodes one, so it is
    // placed in the flash by hand.
    board->flash[0x30] = Bytes(59, 0);
    HID_EncodeHotkey(0, 10, 20, 30, 40, keyCodes, 1, board->flash[0x30].data());
    BOARDINFO read{};
    // The type is an input of the read: it decides how the count of the private block is
    // understood.
    read.nBoardType = 8;
    KEYINFO keys{};
    ASSERT_EQ(HID_GetFlashInfo(&device, &read, &keys), 0);
    EXPECT_STREQ(read.acSubType, "SUBTYPE-0123");
    EXPECT_STREQ(read.acBomNo, "BOM-12345678901");
    EXPECT_STREQ(read.acSN, "SN-00000000000000000000000004"); // 29 of 30 characters
    EXPECT_EQ(read.nExpressKey, 0x34);                        // the low byte travels
    EXPECT_EQ(read.nBottomHotkeyNum, 5);
    EXPECT_EQ(read.nHotkeyInterval, 9);
    EXPECT_EQ(read.nParmNum, 30);
    EXPECT_EQ(read.acPrivateParam[25], 0xA0 + 25);
    EXPECT_EQ(read.nScrX1, 65000);
    EXPECT_EQ(keys.nKeyNum, 1);
    EXPECT_EQ(keys.Y1[0], 40);
    EXPECT_EQ(read.nPenTrayNum, 4);

    // A read stops at the first block that does not come.
    board->silent = {0x31};
    EXPECT_EQ(HID_GetFlashInfo(&device, &read, &keys), 1);
    EXPECT_TRUE(logContains("read display failed."));
}

TEST_F(HidInfo, CompositeAndMultiTouchReadsFillThePositionRatesAndIncrements) {
    openBoard();
    Bytes rates(59, 0);
    // Each of these numbers is exact as a float, so they can be compared with EXPECT_EQ.
    const float r[8] = {1.5f, -2.25f, 0.f, 100.f, 7.f, 8.f, 9.f, 32768.5f};
    std::memcpy(rates.data(), r, sizeof r);
    board->flash[0x33] = rates;
    board->flash[0x44] = padded({7, 6, 0, 3}, 59);
    BOARDINFO b{};
    KEYINFO k{};
    // Type 11 takes the rates from block 0x33 and type 13 below takes the increments from 0x44.
    // Both results go to shared device state and not into the board record.
    b.nBoardType = 11;
    ASSERT_EQ(HID_GetFlashInfo(&device, &b, &k), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kp::device::deviceConfig().posRate[i], r[i]) << i;
    b.nBoardType = 13;
    ASSERT_EQ(HID_GetFlashInfo(&device, &b, &k), 0);
    EXPECT_EQ(kp::device::g_anIRMultIncr[0].load(), 0);
    EXPECT_EQ(kp::device::g_anIRMultIncr[1].load(), 1);
    EXPECT_EQ(kp::device::g_anIRMultIncr[2].load(), 7);
    EXPECT_EQ(kp::device::g_anIRMultIncr[3].load(), 4);
}

TEST_F(HidInfo, HotkeyTablesAreWrittenKeyByKeyUpToTwentyNine) {
    openBoard();
    BOARDINFO b = sampleInfo(2);
    KEYINFO keys{};
    keys.nKeyNum = 12;
    // Slot 140 lies far beyond the key count of 12. A slot is present when its sequence number is
    // set; the count is only copied into each record.
    const int present[] = {0, 3, 4, 140};
    for (int i : present) {
        keys.nSeqNo[i] = 1;
        // X0 is larger than X1 here, so the written corners must have been sorted.
        keys.X0[i] = 1000 + i;
        keys.X1[i] = 10;
        keys.Y0[i] = 5;
        keys.Y1[i] = 50;
        keys.K0[i] = uint8_t(i);
    }
    ASSERT_EQ(HID_SetFlashHotkeyInfo(&device, &keys, &b), 0);
    const auto w = backend.written(path);
    ASSERT_EQ(w.size(), 4u);
    // The record carries its ordinal among the present keys, 3, and not its slot, 140. The larger
    // X is 1000 + 140 = 1140, or 0x0474, sent as 0x74, 0x04. Board type 2 gets a report of 32
    // bytes, while type 8 below gets 64.
    EXPECT_EQ(w[3], padded({2, 0xF0, 0x30, 0, 3, 10, 0, 5, 0, 0x74, 0x04, 50, 0, 140, 0, 0, 12}, 32));

    // Thirty present keys: all thirty go out, then the table is refused.
    for (int i = 0; i < 30; ++i)
        keys.nSeqNo[i] = 1;
    backend.clearWritten(path);
    // Slot 140 is still marked from above, so 31 slots are set at this point; thirty reports go
    // out before the call returns 1.
    EXPECT_EQ(HID_SetFlashHotkeyInfo(&device, &keys, &b), 1);
    EXPECT_EQ(backend.written(path).size(), 30u);
    EXPECT_TRUE(logContains("get key info error."));

    // No keys: IR multi-touch boards get one empty record, even when it fails.
    KEYINFO none{};
    b.nBoardType = 8;
    // The board does not answer for the hotkey block, yet the call below still returns 0.
    board->silent = {0x30};
    backend.clearWritten(path);
    EXPECT_EQ(HID_SetFlashHotkeyInfo(&device, &none, &b), 0);
    ASSERT_EQ(backend.written(path).size(), 1u);
    EXPECT_EQ(backend.written(path)[0], padded({2, 0xF0, 0x30}, 64));
    b.nBoardType = 2;
    backend.clearWritten(path);
    EXPECT_EQ(HID_SetFlashHotkeyInfo(&device, &none, &b), 0);
    EXPECT_TRUE(backend.written(path).empty());
}

TEST_F(HidInfo, SpecialAreasWithAnXCornerAreWrittenWithTheirOrdinalAndCount) {
    openBoard();
    BOARDINFO b = sampleInfo(8);
    b.nHotLX0 = 0, b.nHotLX1 = 0, b.nHotLY0 = 9;           // absent: both X corners 0
    b.nHotRX0 = 900, b.nHotRY0 = 10, b.nHotRX1 = 100, b.nHotRY1 = 20;
    // One X corner other than 0 is enough for an area to count. The Y values are given as 30 and 3
    // and are sent as 3 and 30, each axis sorted by itself.
    b.nHotBX0 = 0, b.nHotBY0 = 30, b.nHotBX1 = 5, b.nHotBY1 = 3;
    std::memcpy(b.acRightKey, "\x01\x02\x03", 3);
    std::memcpy(b.acBottomKey, "\x04\x05\x06", 3);
    ASSERT_EQ(HID_SetFlashSpecialHotkeyInfo(&device, &b, 64), 0);
    const auto w = backend.written(path);
    ASSERT_EQ(w.size(), 2u);
    // The absent left area uses up no ordinal: the right one is 0 and the bottom one 1, and both
    // records end with the count 2.
    EXPECT_EQ(w[0], padded({2, 0xF0, 0x30, 0, 0, 100, 0, 10, 0, 0x84, 0x03, 20, 0, 1, 2, 3, 2}, 64));
    EXPECT_EQ(w[1], padded({2, 0xF0, 0x30, 0, 1, 0, 0, 3, 0, 5, 0, 30, 0, 4, 5, 6, 2}, 64));
}

TEST_F(HidInfo, IncrementsOutsideZeroToSevenAreNotWritten) {
    openBoard();
    BOARDINFO b = sampleInfo(13);
    // One value out of range stops the whole block, and nothing is sent for the valid ones either.
    b.nTopGain = 8;
    EXPECT_EQ(HID_SetFlashIncrInfo(&device, &b), 1);
    EXPECT_TRUE(backend.written(path).empty());
    EXPECT_TRUE(logContains("invalid increment value"));
    b.nTopGain = -1;
    EXPECT_EQ(HID_SetFlashIncrInfo(&device, &b), 1);
    EXPECT_TRUE(backend.written(path).empty());
    b.nTopGain = 0;
    EXPECT_EQ(HID_SetFlashIncrInfo(&device, &b), 0);
    // Gains 1, 0, 3 and 7 are sent as 6, 7, 4 and 0, so both ends of the allowed range are
    // covered.
    EXPECT_EQ(backend.written(path).back(), padded({2, 0xF0, 0x44, 0, 6, 7, 4, 0}, 64));
    EXPECT_EQ(HID_SetFlashIncrInfo(nullptr, &b), -1);
}

TEST_F(HidInfo, PositionRatesGoInOneReportOrInTwoForTheFirstCompositeBoard) {
    openBoard();
    const float r[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int type : {11, 7}) {
        backend.clearWritten(path);
        BOARDINFO b = sampleInfo(type);
        ASSERT_EQ(HID_SetFlashPosRateInfo(&device, &b, r), 0);
        const auto w = backend.written(path);
        // Type 11 sends all eight rates, 32 bytes, in one report. Type 7 sends four rates, 16
        // bytes, in each of two.
        ASSERT_EQ(w.size(), type == 7 ? 2u : 1u);
        for (size_t k = 0; k < w.size(); ++k) {
            // Byte 4 numbers the report and the floats start at byte 5. For type 7 the second
            // report begins with r[4] and ends with r[7].
            EXPECT_EQ(w[k][4], k);
            float got[8] = {};
            std::memcpy(got, w[k].data() + 5, type == 7 ? 16 : 32);
            EXPECT_EQ(got[0], r[k * 4]);
            EXPECT_EQ(got[type == 7 ? 3 : 7], r[type == 7 ? k * 4 + 3 : 7]);
        }
    }
}

TEST_F(HidInfo, CalibrationWritesRefuseValuesTheFlashCannotHold) {
    openBoard();
    int32_t values[34] = {};
    // Value 20 belongs to the second group, yet no report goes out, so the values are checked
    // before the first group is sent.
    values[20] = -5;
    EXPECT_EQ(HID_SetFlashCalibrateInfo(&device, 3, values, 64), 1);
    EXPECT_TRUE(backend.written(path).empty());
    EXPECT_TRUE(logContains("do not fit the flash"));
    values[20] = 4000;
    EXPECT_EQ(HID_SetFlashCalibrateInfo(&device, -1, values, 64), 1);
    ASSERT_EQ(HID_SetFlashCalibrateInfo(&device, 3, values, 64), 0);
    EXPECT_EQ(writtenBlocks(), (std::vector<int>{0x40, 0x41, 0x42}));

    CONNECTINFO con{};
    con.boardType = 8;
    // The -1 here and the 77s below are markers that the read must replace, with the stored count
    // 3 and the stored values, zeros included.
    con.FlashUsedTimes = -1;
    int32_t back[34];
    std::fill(back, back + 34, 77);
    ASSERT_EQ(HID_SetConnCaliInfo(&device, &con, back), 0);
    EXPECT_EQ(con.FlashUsedTimes, 3);
    EXPECT_EQ(back[20], 4000);
    EXPECT_EQ(back[0], 0);

    board->oldProtocol = true;
    EXPECT_EQ(HID_SetConnCaliInfo(&device, &con, back), 1);
    EXPECT_TRUE(logContains("don't support calibrate info"));
}

TEST_F(HidInfo, TubeFixtureGainsOfErasedFlashAreOne) {
    openBoard();
    float s = 0, r = 0;
    // Only the first float is erased; the bytes after it are 1 and 2. Both gains still come back
    // as 1, so an erased first gain decides for the pair.
    board->flash[0x80] = padded({0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 59);
    ASSERT_EQ(HID_GetFlashTubDevGainInfo(&device, &s, &r), 0);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(r, 1.0f);
    const float g[2] = {0.75f, 2.5f};
    Bytes d(59, 0);
    std::memcpy(d.data(), g, 8);
    board->flash[0x80] = d;
    ASSERT_EQ(HID_GetFlashTubDevGainInfo(&device, &s, &r), 0);
    EXPECT_EQ(s, 0.75f);
    EXPECT_EQ(r, 2.5f);
    // A missing device gives -1, apart from the 0 of a successful read.
    EXPECT_EQ(HID_GetFlashTubDevGainInfo(nullptr, &s, &r), -1);
}

} // namespace
