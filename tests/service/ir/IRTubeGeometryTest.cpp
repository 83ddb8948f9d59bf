// The tube layout of an IR multi-touch board: logical positions of senders
// and receivers from the frame values, the receiver answers of the flash, and
// the whole read from a board on the in-process HID backend into the engine.
#include "tests/service/device/HIDTestSupport.h"
#include "tests/service/ir/IRBoardSim.h"

#include "service/device/ir/IRTouchEngine.h"
#include "service/device/ir/IRTubeGeometry.h"

#include <gtest/gtest.h>

#include <memory>

using namespace irtouch;

namespace {

// Gives both offsets the value 10 and the edges the first positions 5, 45, 95 and 5, so a test
// varies just the tube counts and the frame size. Positions scale to 0..32767: with a width of 100
// the first sender lands at 5 / 100 x 32767 = 1638 and the next, one offset further, at 15 / 100 x
// 32767 = 4915, fractions cut off.
IRTubeConfig config(int tbrcv, int rlrcv, int tbsnd, int rlsnd, float maxX, float maxY) {
    IRTubeConfig c;
    c.tbrcvnum = tbrcv;
    c.rlrcvnum = rlrcv;
    c.tbsndnum = tbsnd;
    c.rlsndnum = rlsnd;
    c.maxX = maxX;
    c.maxY = maxY;
    c.offsetX = 10;
    c.offsetY = 10;
    const float first[4] = {5, 45, 95, 5};
    std::copy(first, first + 4, c.offsetfirst);
    return c;
}

// SetTubeConfig has to run first, because the engine takes the number of senders from it and the
// loop reads that number back. The length of the result therefore checks the count as well.
std::vector<std::pair<int, int>> senders(IRTouchEngine& e, const IRTubeConfig& c) {
    e.base.SetTubeConfig(c.tbrcvnum, c.rlrcvnum, c.tbsndnum, c.rlsndnum, c.maxX, c.maxY, c.offsetX, c.offsetY,
                         c.offsetfirst);
    HID_CalcIRTubSnderLogicPos(e, c);
    std::vector<std::pair<int, int>> out;
    for (int s = 0; s < e.base.sndCount(); ++s) {
        int x = 0, y = 0;
        e.base.senderPos(s, &x, &y);
        out.push_back({x, y});
    }
    return out;
}

TEST(IRTubeGeometry, SenderPositionsGoAroundTheFrame) {
    using P = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        IRTubeConfig cfg;
        P expected;
    };
    // On the right edge the positions run down from 45: 45 / 50 x 32767 = 29490, then 35 / 50 x
    // 32767 = 22936. A width of 0 must put x at 0 on the horizontal edges instead of dividing by
    // it, while y is still scaled.
    const Case cases[] = {
        {"four edges", config(1, 1, 2, 2, 100, 50),
         {{1638, 32767}, {4915, 32767},          // y = 32767, from the left
          {32767, 29490}, {32767, 22936},        // x = 32767, downwards
          {31128, 0}, {27851, 0},                // y = 0, from the right
          {0, 3276}, {0, 9830}}},                // x = 0, upwards
        {"no senders on the short edges", config(1, 1, 2, 0, 100, 50),
         {{1638, 32767}, {4915, 32767}, {31128, 0}, {27851, 0}}},
        {"frame width 0", config(1, 1, 1, 1, 0, 50), {{0, 32767}, {32767, 29490}, {0, 0}, {0, 3276}}},
    };
    for (const auto& c : cases) {
        auto e = std::make_unique<IRTouchEngine>();
        EXPECT_EQ(senders(*e, c.cfg), c.expected) << c.what;
    }
}

TEST(IRTubeGeometry, ReceiverGroupsFollowTheEdgeRules) {
    IRRcvTableEntry table[kIRRcvTableEntries];
    // Entry i stands at x = 10i and y = 5i, so one table serves horizontal and vertical edges.
    // Receiver 2 on the right edge gives y = 10 / 50 x 32767 = 6553, receiver 3 on the bottom edge
    // x = 30 / 100 x 32767 = 9830.
    for (int i = 0; i < 10; ++i) {
        table[i].id = i;
        table[i].submin = i;
        table[i].submax = i + 4;
        table[i].fcurrcvx = 10.0f * float(i);
        table[i].fcurrcvy = 5.0f * float(i);
    }
    struct Row {
        int edge, ledgrp, x, y;
    };
    struct Case {
        const char* what;
        IRTubeConfig cfg;
        bool twoEdges;
        std::vector<Row> rows;
    };
    // With receivers on two edges the ledgrp values run up along the top edge and down along the
    // bottom one, both wrapping at four: 0 1 2 3 0, then 2 1 0 3 2.
    const Case cases[] = {
        {"four edges, T 2, R 1", config(2, 1, 1, 1, 100, 50), false,
         {{3, 2, 0, 32767}, {3, 3, 3276, 32767}, {2, 0, 32767, 6553},
          {1, 2, 9830, 0}, {1, 3, 13106, 0}, {0, 1, 0, 16383}}},
        {"receivers on two edges", config(5, 0, 1, 0, 100, 50), true,
         {{3, 0, 0, 32767}, {3, 1, 3276, 32767}, {3, 2, 6553, 32767}, {3, 3, 9830, 32767}, {3, 0, 13106, 32767},
          {1, 2, 16383, 0}, {1, 1, 19660, 0}, {1, 0, 22936, 0}, {1, 3, 26213, 0}, {1, 2, 29490, 0}}},
    };
    for (const auto& c : cases) {
        auto e = std::make_unique<IRTouchEngine>();
        e->base.SetTubeConfig(c.cfg.tbrcvnum, c.cfg.rlrcvnum, 1, 1, c.cfg.maxX, c.cfg.maxY, 10, 10, c.cfg.offsetfirst);
        if (c.twoEdges)
            HID_CalcIR2TubRcverLogicPos(*e, c.cfg, table);
        else
            HID_CalcIRTubRcverLogicPos(*e, c.cfg, table);
        ASSERT_EQ(e->base.rcvCount(), int(c.rows.size())) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const RCVGROUP& g = e->base.group(int(i));
            EXPECT_EQ(g[RCVGROUP::kEdge], c.rows[i].edge) << c.what << " receiver " << i;
            EXPECT_EQ(g[RCVGROUP::kLedGrp], c.rows[i].ledgrp) << c.what << " receiver " << i;
            EXPECT_EQ(g[RCVGROUP::kX], c.rows[i].x) << c.what << " receiver " << i;
            EXPECT_EQ(g[RCVGROUP::kY], c.rows[i].y) << c.what << " receiver " << i;
            // Both ends count: submin i to submax i + 4 are five senders.
            EXPECT_EQ(g[RCVGROUP::kSndNum], 5);
        }
    }
}

TEST(IRTubeGeometry, ReceiverAnswersFillTheirOwnEntries) {
    irsynth::Frame f;
    // Receivers 4 to 7 first, then 0 to 3: only the ids count.
    auto answers = irsim::ReceiverAnswers(f);
    IRRcvTableEntry table[kIRRcvTableEntries];
    EXPECT_EQ(HID_TakeIRRcverAnswer(answers[1].data(), table), 7);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(table[i].filled, i >= 4) << i;
    EXPECT_EQ(HID_TakeIRRcverAnswer(answers[0].data(), table), 3);
    EXPECT_EQ(table[2].submin, f.receivers[2].submin);
    EXPECT_FLOAT_EQ(table[1].fcurrcvx, 998.0f);
    // Ids beyond the table and answers announcing more than four records.
    auto bad = answers[0];
    bad[6] = 9;        // "0 to 9": ten records announced, four fit
    // Records start at byte 7, are 13 bytes long and begin with the receiver id, so this is the id
    // of the second record.
    bad[7 + 13] = 61;  // the second record names receiver 61
    IRRcvTableEntry other[kIRRcvTableEntries];
    // The announced last id comes back even though the records end earlier. Entry 1 stays empty
    // because its record now carries the id 61, and entry 4 because no fifth record is read.
    EXPECT_EQ(HID_TakeIRRcverAnswer(bad.data(), other), 9);
    EXPECT_TRUE(other[0].filled);
    EXPECT_FALSE(other[1].filled);
    EXPECT_TRUE(other[3].filled);
    EXPECT_FALSE(other[4].filled);
    bad[2] = 0x61;
    EXPECT_EQ(HID_TakeIRRcverAnswer(bad.data(), other), -1) << "an answer of another block";
}

// Puts a simulated board behind the HID backend and connects it as number 601, so a read runs
// through the device code into the engine of that pool slot. The engine pointer is borrowed from
// the slot and must not be deleted here.
class IRTubeReadTest : public hidtest::HidFixture {
protected:
    void SetUp() override {
        HidFixture::SetUp();
        board = std::make_shared<irsim::MultBoard>();
        // The handler holds its own shared pointer to the board, so a test can change the board's
        // answers later through the same object.
        backend.addDevice(kPath, [b = board](const hidtest::Bytes& w) { return (*b)(w); });
        HID_FindAllDevice();
        CONNECTINFO con{};
        con.comNo = 601;
        con.boardType = BOARD_IRMULT;
        ASSERT_EQ(host.BoardConnected(con, HOTKEYINFO{}, FREQINFO{}), 0);
        engine = IREngine(host.GetSeq(601));
        // Empties the engine's layout, so that whatever a test finds there afterwards was put in
        // by the read.
        engine->base.SetTubeConfig(0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        ASSERT_GT(hid.OpenHID(kPath.c_str()), 0);
    }
    void TearDown() override {
        hid.CloseHID();
        HidFixture::TearDown();
    }
    const std::string kPath = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irmult";
    std::shared_ptr<irsim::MultBoard> board;
    IRTouchEngine* engine = nullptr;
    HIDDevice hid;
};

TEST_F(IRTubeReadTest, TheBoardsLayoutReachesTheEngine) {
    ASSERT_EQ(HID_GetFlashIRTubConfigInfo(&hid, 601), 0);
    ASSERT_EQ(engine->base.FinishSet(0), 1);
    const irsynth::Frame f;
    EXPECT_EQ(engine->base.rcvCount(), 8);
    EXPECT_EQ(engine->base.sndCount(), 320);
    EXPECT_EQ(engine->base.valueCount(), f.lightPaths());
    EXPECT_EQ(engine->base.GetBulkPackNum(), f.packets());
    // The geometry gives the engine exactly the frame the synthesiser draws.
    auto reference = std::make_unique<IRTouchEngine>();
    f.Configure(*reference);
    for (int r = 0; r < 8; ++r)
        for (int k : {RCVGROUP::kSubMin, RCVGROUP::kSubMax, RCVGROUP::kEdge, RCVGROUP::kLedGrp, RCVGROUP::kX,
                      RCVGROUP::kY})
            EXPECT_EQ(engine->base.group(r)[k], reference->base.group(r)[k]) << "receiver " << r << " value " << k;
    // First and last sender of each edge, where a wrong count or start shows: 100 + 60 + 100 + 60
    // = 320 senders.
    for (int s : {0, 99, 100, 159, 160, 259, 260, 319}) {
        int x = 0, y = 0, rx = 0, ry = 0;
        engine->base.senderPos(s, &x, &y);
        reference->base.senderPos(s, &rx, &ry);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(rx, ry)) << "sender " << s;
    }
}

TEST_F(IRTubeReadTest, UnusableAnswersFailTheRead) {
    struct Case {
        const char* what;
        float maxX;
        bool receivers;
        int result;
        const char* log;
    };
    // Not a number has its own case because comparisons such as width <= 0 are false for it. The
    // last case sets a usable width of 1000 again, so the read gets as far as the receivers.
    const Case cases[] = {
        {"frame width 0", 0.0f, true, 1, "irtube frame size unusable"},
        {"frame width not a number", std::nanf(""), true, 1, "irtube frame size unusable"},
        {"receivers never answer", 1000.0f, false, 1, "receiver answers incomplete"},
    };
    for (const auto& c : cases) {
        board->maxX = c.maxX;
        board->answerReceivers = c.receivers;
        EXPECT_EQ(HID_GetFlashIRTubConfigInfo(&hid, 601), c.result) << c.what;
        EXPECT_TRUE(logContains(c.log)) << c.what;
    }
    // No board is connected as 777, which gives -1, whereas unusable answers from a connected
    // board give 1.
    EXPECT_EQ(HID_GetFlashIRTubConfigInfo(&hid, 777), -1) << "no pool slot";
}

} // namespace
