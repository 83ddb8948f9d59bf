// Flash transactions over a scripted HID board: the request bytes, the
// acknowledgement rule with its second read, old-protocol boards, the state
// block and its marker, cycle commands and 32-byte boards.
#include "HIDTestSupport.h"

using namespace hidtest;

namespace {

class HidFlash : public HidFixture {
protected:
    HIDDevice& open(const std::string& path, int length) {
        board = &addBoard(path, length);
        EXPECT_EQ(device.OpenHID(path.c_str()), length);
        return device;
    }
    void TearDown() override {
        device.CloseHID();
        HidFixture::TearDown();
    }
    FakeBoard* board = nullptr;
    HIDDevice device;
};

TEST(HidReportLenOfType, SixtyFourBytesForTheLargeBoards) {
    for (int type = 0; type <= 14; ++type) {
        const bool large = type == 3 || type == 7 || type == 8 || type == 10 || type == 11 || type == 12 || type == 13;
        EXPECT_EQ(HID_GetReportLen(type), large ? 64 : 32) << type;
    }
}

TEST_F(HidFlash, AWriteSendsTheBlockAndCountsAnAcknowledgement) {
    open(kPath64, 64);
    uint8_t payload[60];
    for (int i = 0; i < 60; ++i)
        payload[i] = uint8_t(i + 1);
    ASSERT_EQ(HID_FlashWrite(&device, 0x23, payload, 64), 0);
    const auto w = backend.written(kPath64);
    ASSERT_EQ(w.size(), 1u);
    Bytes expected = {2, 0xF0, 0x23, 0};
    expected.insert(expected.end(), payload, payload + 60);
    EXPECT_EQ(w[0], expected);
}

TEST_F(HidFlash, WriteResultsForTheBoardsAnswers) {
    const struct {
        const char* what;
        bool silent;
        int refusals; // the board's refusals of the block, 0 to 2
        int strays;   // reports of another kind waiting before the answer
        bool vanish;
        int result;
        const char* log;
    } cases[] = {
        {"acknowledged", false, 0, 0, false, 0, nullptr},
        {"a stray report, then the acknowledgement", false, 0, 1, false, 0, nullptr},
        {"two stray reports still count", true, 0, 2, false, 0, nullptr},
        {"a stray report, then the refusal", false, 1, 1, false, 1, "block (22) refused"},
        {"refused on the retry as well", false, 2, 0, false, 1, "block (22) refused"},
        {"a refusal and nothing more", false, 1, 0, false, 1, "read failed."},
        {"no answer", true, 0, 0, false, 1, "read failed."},
        {"device gone", false, 0, 0, true, 1, "write failed."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = kPath64 + std::to_string(n++);
        FakeBoard& b = addBoard(path, 64);
        HIDDevice d;
        ASSERT_EQ(d.OpenHID(path.c_str()), 64);
        if (c.silent)
            b.silent.insert(0x22);
        if (c.refusals > 0)
            b.refused.insert(0x22);
        if (c.refusals > 1)
            b.refusedTwice.insert(0x22);
        for (int i = 0; i < c.strays; ++i)
            backend.push(path, report(64, 9));
        if (c.vanish)
            backend.removeDevice(path);
        const uint8_t payload[60] = {};
        EXPECT_EQ(HID_FlashWrite(&d, 0x22, payload, 64), c.result);
        if (c.log) {
            EXPECT_TRUE(logContains(c.log));
        }
        d.CloseHID();
    }
    EXPECT_EQ(HID_FlashWrite(nullptr, 0x22, nullptr, 64), 1);
}

TEST_F(HidFlash, AReadCopiesTheDataAndTellsOldBoardsAndWrongAnswers) {
    open(kPath64, 64);
    Bytes data(59);
    for (int i = 0; i < 59; ++i)
        data[i] = uint8_t(100 + i);
    board->flash[0x31] = data;
    uint8_t out[60];
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(HID_FlashRead(&device, 0x31, out, 64), 0);
    EXPECT_EQ(Bytes(out, out + 59), data);
    EXPECT_EQ(out[59], 0xEE); // nothing past the 59 data bytes
    EXPECT_EQ(backend.written(kPath64).back(), padded({2, 0xF2, 0x31}, 64));

    // An answer for another block leaves the output as it was.
    std::memset(out, 0xEE, sizeof out);
    board->silent.insert(0x44);
    backend.push(kPath64, Bytes{2, 0xF3, 0x45, 0, 0, 1, 2, 3});
    EXPECT_EQ(HID_FlashRead(&device, 0x44, out, 64), 1);
    EXPECT_TRUE(logContains("get data error"));
    EXPECT_EQ(out[0], 0xEE);

    EXPECT_EQ(HID_FlashRead(&device, 0x44, out, 64), 1); // no answer at all
    EXPECT_EQ(out[0], 0xEE);

    board->oldProtocol = true;
    EXPECT_EQ(HID_FlashRead(&device, 0x21, out, 64), 2);
    EXPECT_TRUE(logContains("get hid old protocol"));
}

TEST_F(HidFlash, TheStateBlockTellsTheThreeFlashStates) {
    open(kPath64, 64);
    EXPECT_EQ(HID_GetFlashState(&device, 8, 64), FLASH_STATE_BLANK);
    EXPECT_TRUE(logContains("can't find (CORDAX) flag."));
    ASSERT_EQ(HID_InitFlashState(&device, 64), 0);
    EXPECT_EQ(backend.written(kPath64).back(), padded({2, 0xF0, 0x20, 0, 'C', 'O', 'R', 'D', 'A', 'X'}, 64));
    EXPECT_EQ(HID_GetFlashState(&device, 8, 64), FLASH_STATE_MARKED);
    // Anything else first in the block is no marker, whatever follows.
    board->flash[0x20] = Bytes{'C', 'O', 'R', 'D', 'A', 'Y', 1, 2, 3};
    board->flash[0x20].resize(59);
    EXPECT_EQ(HID_GetFlashState(&device, 8, 64), FLASH_STATE_BLANK);
    board->oldProtocol = true;
    EXPECT_EQ(HID_GetFlashState(&device, 8, 64), FLASH_STATE_OLD_PROTOCOL);
    board->oldProtocol = false;
    board->silent.insert(0x20);
    EXPECT_EQ(HID_GetFlashState(&device, 8, 64), FLASH_STATE_FAILED);
    // A marker that is not acknowledged at all closes the device.
    EXPECT_EQ(HID_InitFlashState(&device, 64), 1);
    EXPECT_FALSE(device.transport().isOpen());
}

TEST_F(HidFlash, CycleCommandsAreOnlyBeginAndEnd) {
    open(kPath64, 64);
    EXPECT_EQ(HID_FlashControl(&device, 'Q', 64), 0);
    EXPECT_EQ(HID_FlashControl(&device, 'P', 64), 0);
    EXPECT_EQ(HID_FlashControl(&device, 'R', 64), 1);
    EXPECT_EQ(HID_FlashControl(&device, 'Q', 0), 1);
    const auto w = backend.written(kPath64);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0][2], 0x51);
    EXPECT_EQ(w[1][2], 0x50);
    for (const Bytes& r : w)
        EXPECT_TRUE(std::all_of(r.begin() + 3, r.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(HidFlash, AThirtyTwoByteBoardCarriesTheFirstBytesOfABlockOnly) {
    open(kPath32, 32);
    uint8_t payload[60];
    for (int i = 0; i < 60; ++i)
        payload[i] = uint8_t(0x80 + i);
    // The block is given for a 64-byte board; the interface takes 32.
    ASSERT_EQ(HID_FlashWrite(&device, 0x23, payload, 64), 0);
    const Bytes& stored = board->flash[0x23];
    for (int i = 0; i < 59; ++i)
        ASSERT_EQ(stored[i], i < 28 ? 0x80 + i : 0) << i;
    uint8_t out[60] = {};
    ASSERT_EQ(HID_FlashRead(&device, 0x23, out, 32), 0);
    for (int i = 0; i < 59; ++i)
        ASSERT_EQ(out[i], i < 27 ? 0x80 + i : 0) << i;
}

TEST_F(HidFlash, AWorkModeCountsAsSetOnItsEchoOrTheSecondOtherReport) {
    open(kPath64, 64);
    ASSERT_EQ(HID_WB_SetWorkMode(&device, kPath64.c_str(), 3), 0);
    EXPECT_EQ(backend.written(kPath64).back(), padded({2, 4, 3}, 64));
    board->silent.insert(0x100 + 6);
    backend.push(kPath64, report(64, 1));
    backend.push(kPath64, report(64, 1));
    EXPECT_EQ(HID_WB_SetWorkMode(&device, kPath64.c_str(), 6), 0);
    EXPECT_EQ(HID_WB_SetWorkMode(&device, kPath64.c_str(), 6), 1); // nothing comes back
    EXPECT_TRUE(logContains("read failed."));
}

} // namespace
