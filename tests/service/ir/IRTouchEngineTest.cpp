// The IR multi-touch engine fed with synthesised transfers of a known frame:
// baseline learning, touches at known finger positions, ids while fingers
// move, releases, and the ring's checks of what the board sends.
#include "tests/service/ir/IRFrameSynth.h"

#include "platform/win/KpClock.h"
#include "service/device/HIDRequests.h"

#include <gtest/gtest.h>

#include <memory>

using irsynth::Finger;
using irsynth::Frame;
using namespace irtouch;

namespace {

// Stands in for the receiver of the engine's output. Touch records are kept in call order, while
// pen-left and gain calls are just counted, so a test can check that such a call came exactly
// once. The counters are never reset here; Scan clears the records alone.
struct Recorder final : IRTouchOutput {
    std::vector<TouchRecord> records;
    int penLeft = 0;
    int gainsAsked = 0;
    void ProcessCursorData(int, int id, int type, int x, int y) override { records.push_back({id, type, x, y}); }
    void PenLeftBoard(int) override { ++penLeft; }
    void NewGains(int, const int32_t*) override { ++gainsAsked; }
};

// Drives the engine along its real data path: the frame synthesises a transfer, the bulk ring
// takes it, Drain processes what is queued, and the results come back through the Recorder. Tests
// that need to see the queue itself call PutOneBulkData or PopPack directly instead of Scan.
class IRTouchEngineTest : public ::testing::Test {
protected:
    // Tests with a table of cases call this again to get a fresh engine per case, with no baseline
    // and no tracked touches left over. The frame and the Recorder's counters carry over. The
    // pending switch must be cleared, because GetStatus reports 4 while one is outstanding.
    void SetUp() override {
        engine = std::make_unique<IRTouchEngine>();
        engine->SetOutput(&out);
        frame.Configure(*engine);
        engine->bulk.ClearSwitchPending(); // the control thread switched the board
    }
    // Sends one scan and lets the processing thread take it.
    std::vector<TouchRecord> Scan(const std::vector<Finger>& fingers) {
        // Cleared before the transfer goes in, so the returned records belong to this scan alone.
        // An empty result means that the engine reported nothing for this frame.
        out.records.clear();
        const auto t = frame.Scan(fingers);
        engine->bulk.PutOneBulkData(int(t.size()), t.data());
        engine->Drain();
        return out.records;
    }
    // Thirty frames are not enough and the thirty-first completes the baseline, so this loop is
    // the shortest that works. A failed ASSERT leaves just this helper, not the calling test.
    void LearnBaseline() {
        for (int i = 0; i < 31; ++i)
            Scan({});
        ASSERT_EQ(engine->base.settings[kGetBaseOK], 1);
    }
    // Distance between a reported point and the true finger centre, after the record's coordinates
    // are converted to the frame's millimetres. Tests compare it with the pitch, so a touch may be
    // off by less than one pitch.
    static double ErrorMm(const TouchRecord& r, const Finger& f) {
        return std::hypot(Frame::MmX(r.x) - f.x, Frame::MmY(r.y) - f.y);
    }

    Frame frame;
    Recorder out;
    // Declared after the Recorder, so it is destroyed first and never outlives the output it
    // points to.
    std::unique_ptr<IRTouchEngine> engine;
};

// Checks both sides of the limit: 30 frames are counted but leave the flag at 0, and the next one
// sets it. The flag is also read from the tracking stage, which holds its own copy of the
// settings.
TEST_F(IRTouchEngineTest, BaselineStandsAfterThirtyOneQuietFrames) {
    for (int i = 0; i < 30; ++i)
        Scan({});
    EXPECT_EQ(engine->base.settings[kGetBaseOK], 0);
    EXPECT_EQ(engine->base.baseFrames(), 30);
    Scan({});
    EXPECT_EQ(engine->base.settings[kGetBaseOK], 1);
    EXPECT_EQ(engine->points.settings[kGetBaseOK], 1) << "settings reach the tracking stage";
    EXPECT_EQ(engine->base.badCount(), 0);
    EXPECT_EQ(engine->base.group(0).base(10), Frame::kBaseline);
}

// Two rules guard the learning. A frame that differs too much from the previous ones resets the
// count to 0 and is not counted itself, and a finished run is accepted with at most three bad
// tubes.
TEST_F(IRTouchEngineTest, LearningRestartsOnTooManyChangesAndBadTubes) {
    struct Case {
        const char* what;
        std::vector<Finger> disturbance;
        int expectFrames;
    };
    // A finger near a corner receiver shadows far more than 20 light paths.
    const Case cases[] = {
        {"quiet frame counts", {}, 2},
        {"a finger restarts learning", {Finger{100, 100, 30}}, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        Scan({});
        Scan(c.disturbance);
        EXPECT_EQ(engine->base.baseFrames(), c.expectFrames) << c.what;
    }
    // Four senders that stay dark are too many bad tubes; three pass.
    for (int dark : {3, 4}) {
        SetUp();
        auto values = frame.Values({});
        // Darkens every second value from 10 on, so three dark senders are 10, 12 and 14. The same
        // values go out in all 31 frames: constant darkness is no change between frames and does
        // not restart the learning, so the tubes are judged as bad instead.
        for (int i = 0; i < dark; ++i)
            values[size_t(10 + 2 * i)] = 100;
        for (int i = 0; i < 31; ++i) {
            const auto t = frame.Transfer(values);
            engine->bulk.PutOneBulkData(int(t.size()), t.data());
            engine->Drain();
        }
        EXPECT_EQ(engine->base.settings[kGetBaseOK], dark < 4 ? 1 : 0) << dark << " dark senders";
        // The bad tubes are counted in both cases, whether or not the baseline was accepted.
        EXPECT_EQ(engine->base.badCount(), dark);
    }
}

// The gains start at 1 so that there is room to lower them. After 31 frames at level 3000 all four
// stand at 0, and the baseline is dropped rather than accepted, since values learned at the old
// gain would not fit the new one.
TEST_F(IRTouchEngineTest, StrongSignalLowersTheGainAndLearnsAgain) {
    engine->base.SetIncrInfo(1, 1, 1, 1);
    const auto values = frame.Values({}, 3000);
    for (int i = 0; i < 31; ++i) {
        const auto t = frame.Transfer(values);
        engine->bulk.PutOneBulkData(int(t.size()), t.data());
        engine->Drain();
    }
    EXPECT_EQ(engine->base.settings[kGetBaseOK], 0);
    EXPECT_EQ(engine->base.baseFrames(), 0);
    EXPECT_EQ(out.gainsAsked, 1);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(engine->base.settings[kGain0 + g], 0);
    // Reading with exchange also resets the global request, so it does not leak into later tests.
    EXPECT_EQ(kp::device::g_nIRMultIncrReq.exchange(0), 1) << "the control thread is asked to send the gains";
}

TEST_F(IRTouchEngineTest, OneFingerIsFoundTrackedAndReleased) {
    LearnBaseline();
    const Finger start{200, 400};
    EXPECT_TRUE(Scan({start}).empty()) << "a new touch waits one frame for confirmation";
    // The finger moves 5 mm a frame to the right; the id stays.
    for (int i = 1; i <= 10; ++i) {
        // After ten steps the finger has gone from (200, 400) to (250, 380).
        const Finger f{start.x + 5 * i, start.y - 2 * i};
        const auto r = Scan({f});
        ASSERT_EQ(r.size(), 1u) << "frame " << i;
        EXPECT_EQ(r[0].id, 1);
        EXPECT_EQ(r[0].type, 1);
        EXPECT_LT(ErrorMm(r[0], f), Frame::kPitch) << "frame " << i;
    }
    // Lifted: one frame at its prediction, then the up and the pen-left.
    auto r = Scan({});
    // A touch missing for one frame is still reported as down, so a single lost frame does not
    // break a stroke. The second empty frame brings type 3 under the same id.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, 1);
    r = Scan({});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, 1);
    EXPECT_EQ(r[0].type, 3);
    EXPECT_EQ(out.penLeft, 0);
    // Pen-left comes after the up, not with it. Two more empty frames leave room for it to arrive
    // and would also show a repeated call.
    Scan({});
    Scan({});
    EXPECT_EQ(out.penLeft, 1) << "pen-left follows exactly once";
}

TEST_F(IRTouchEngineTest, FingersAtKnownPositionsKeepTheirIds) {
    struct Case {
        const char* what;
        std::vector<Finger> fingers;
    };
    const Case cases[] = {
        {"one", {{750, 200}}},
        {"two", {{200, 400}, {750, 200}}},
        {"two apart vertically", {{400, 100}, {650, 480}}},
    };
    for (const auto& c : cases) {
        SetUp();
        LearnBaseline();
        // Maps the index of a finger to the id it got at frame 2. Later frames must find the same
        // id there.
        std::map<int, size_t> idOfFinger;
        for (int frameNo = 0; frameNo < 8; ++frameNo) {
            std::vector<Finger> moved = c.fingers;
            for (auto& f : moved)
                f.x += 3 * frameNo;
            const auto r = Scan(moved);
            // A lone finger is already reported at frame 1, but two landing together need longer,
            // so all cases start checking at frame 2.
            if (frameNo < 2)
                continue; // skipped and pending frames
            ASSERT_EQ(r.size(), moved.size()) << c.what << " frame " << frameNo;
            for (const auto& rec : r) {
                EXPECT_EQ(rec.type, 1);
                // Records are matched to the nearest finger, so the test does not depend on the
                // order in which the engine reports them.
                size_t best = 0;
                for (size_t k = 1; k < moved.size(); ++k)
                    if (ErrorMm(rec, moved[k]) < ErrorMm(rec, moved[best]))
                        best = k;
                EXPECT_LT(ErrorMm(rec, moved[best]), Frame::kPitch) << c.what << " frame " << frameNo;
                if (frameNo == 2)
                    idOfFinger[best] = size_t(rec.id);
                else
                    EXPECT_EQ(idOfFinger[best], size_t(rec.id)) << c.what << ": id changed";
            }
        }
        // Catches two records that were matched to the same finger: the map would then hold one
        // entry where two fingers were placed.
        EXPECT_EQ(idOfFinger.size(), c.fingers.size()) << c.what;
    }
}

TEST(IRTouchEstimate, TouchesFollowTheLinesPerDirection) {
    struct Case {
        int perDir[4];
        int previous, expected;
    };
    const Case cases[] = {
        {{2, 2, 1, 1}, 0, 2}, {{3, 2, 1, 1}, 0, 2}, {{3, 2, 1, 1}, 3, 3}, {{1, 1, 1, 1}, 0, 1},
        {{0, 1, 0, 0}, 0, 0}, {{4, 1, 3, 3}, 2, 3}, {{0, 0, 0, 0}, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLinesInfo::Estimate(c.perDir, c.previous), c.expected)
            << c.perDir[0] << c.perDir[1] << c.perDir[2] << c.perDir[3] << " after " << c.previous;
}

TEST_F(IRTouchEngineTest, ASecondFingerWaitsOneFrameAndIsConfirmedInTheNext) {
    LearnBaseline();
    const Finger a{200, 400}, b{750, 200};
    Scan({a});
    ASSERT_EQ(Scan({a}).size(), 1u);
    // The skipped frame yields no record for the first finger either, although that one is already
    // tracked. It must come back with id 1 in the next frame.
    EXPECT_TRUE(Scan({a, b}).empty()) << "the first frame with a new finger is skipped";
    auto r = Scan({a, b});
    ASSERT_EQ(r.size(), 1u) << "the new touch is pending";
    EXPECT_EQ(r[0].id, 1);
    r = Scan({a, b});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].id, 2);
    EXPECT_LT(ErrorMm(r[1], b), Frame::kPitch);
}

// The finger jumps from (200, 400) to (750, 200), about 585 mm between two frames, which is too
// far to count as a movement of the same touch.
TEST_F(IRTouchEngineTest, AJumpFarAwayStartsANewIdAndReleasesTheOld) {
    LearnBaseline();
    const Finger a{200, 400}, far{750, 200};
    Scan({a});
    ASSERT_EQ(Scan({a}).size(), 1u);
    std::vector<TouchRecord> all;
    // Records of four frames are pooled because the up and the new down need not fall into the
    // same frame. The flags below accept them in either order.
    for (int i = 0; i < 4; ++i)
        for (const auto& r : Scan({far}))
            all.push_back(r);
    bool up1 = false, down2 = false;
    for (const auto& r : all) {
        up1 = up1 || (r.id == 1 && r.type == 3);
        down2 = down2 || (r.id == 2 && r.type == 1 && ErrorMm(r, far) < Frame::kPitch);
    }
    EXPECT_TRUE(up1) << "the old touch is released";
    EXPECT_TRUE(down2) << "the far finger has a new id";
}

TEST_F(IRTouchEngineTest, FiveFingersAreMoreThanTheFrameTracksAndNothingBreaks) {
    LearnBaseline();
    const std::vector<Finger> two{{200, 400}, {750, 200}};
    Scan(two);
    Scan(two);
    // The third frame is the first in which both touches must be down, so there are exactly two to
    // release afterwards.
    ASSERT_EQ(Scan(two).size(), 2u);
    const std::vector<Finger> five{{200, 400}, {750, 200}, {400, 100}, {650, 480}, {850, 560}};
    std::vector<TouchRecord> all;
    for (int i = 0; i < 4; ++i)
        for (const auto& r : Scan(five))
            all.push_back(r);
    int ups = 0;
    for (const auto& r : all) {
        EXPECT_LE(r.id, 4) << "at most four touch ids on a four-edge frame";
        ups += r.type == 3 ? 1 : 0;
    }
    // Exactly two ups also means that none of the five fingers caused a further touch that was
    // released within these frames.
    EXPECT_EQ(ups, 2) << "the tracked touches are released, not left down";
}

// The same limit that restarts learning also applies once the baseline stands. The engine relearns
// by itself from 31 quiet frames, and the bulk status stays 0 throughout.
TEST_F(IRTouchEngineTest, AFrameChangingTooMuchRestartsTheBaseline) {
    LearnBaseline();
    Scan({{500, 300, 150}}); // an arm on the frame
    // The change count is still readable after the restart, so it can be compared with the limit
    // here.
    EXPECT_GT(engine->base.changeCount(), engine->base.settings[kMaxChangeNum]);
    EXPECT_EQ(engine->base.settings[kGetBaseOK], 0) << "learning again";
    EXPECT_EQ(engine->bulk.GetStatus(), 0) << "no board switch needed";
    for (int i = 0; i < 31; ++i)
        Scan({});
    EXPECT_EQ(engine->base.settings[kGetBaseOK], 1);
}

TEST_F(IRTouchEngineTest, ABoardWithReceiversOnTheLongEdgesOnlyFindsAFinger) {
    frame = Frame::XEdgesOnly();
    // SetUp has already configured an engine for the four-edge frame, so a new one is built for
    // this board with the same steps.
    engine = std::make_unique<IRTouchEngine>();
    engine->SetOutput(&out);
    frame.Configure(*engine);
    engine->bulk.ClearSwitchPending();
    ASSERT_EQ(engine->base.ready(), 1);
    EXPECT_EQ(engine->base.settings[kRcvSideMode], 1);
    // This board needs a 35 percent change where the four-edge frame counts from 30, and it tracks
    // at most two points.
    EXPECT_EQ(engine->base.settings[kChangePercent], 35);
    EXPECT_EQ(engine->base.settings[kMaxPointNum], 2);
    EXPECT_EQ(engine->base.settings[kSetting15], 10);
    LearnBaseline();
    const Finger f{500, 150};
    Scan({f});
    for (int i = 0; i < 3; ++i) {
        const auto r = Scan({f});
        ASSERT_EQ(r.size(), 1u) << "frame " << i;
        EXPECT_EQ(r[0].id, 1);
        EXPECT_LT(ErrorMm(r[0], f), Frame::kPitch);
    }
}

// A transfer is queued whole or not at all: any failed check must leave the ring empty, not hold
// the packets before the fault.
TEST_F(IRTouchEngineTest, RingChecksWhatTheBoardSends) {
    const auto good = frame.Scan({});
    const int n = frame.packets();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int queued;
    };
    auto withByte = [&](size_t at, uint8_t v) {
        auto t = good;
        t[at] = v;
        return t;
    };
    const Case cases[] = {
        {"whole transfer", good, n},
        {"one packet short", std::vector<uint8_t>(good.begin(), good.end() - 64), 0},
        {"wrong start pattern", withByte(3, 0x07), 0},
        {"wrong end pattern", withByte(good.size() - 64 + 3, 0x00), 0},
        {"more than the receive buffer", std::vector<uint8_t>(101 * 64, 0), 0},
    };
    for (const auto& c : cases) {
        // Empties the ring so that Waiting counts the packets of this case alone.
        engine->bulk.Clear();
        engine->bulk.PutOneBulkData(int(c.bytes.size()), c.bytes.data());
        EXPECT_EQ(engine->bulk.Waiting(), c.queued) << c.what;
    }
    // Baseline mode on a board that keeps it expects the baseline patterns.
    engine->base.settings[kBaseFromHardware] = 1;
    // The flag was set in the baseline stage's settings; the ring sees it after this copy.
    engine->CopySettings();
    engine->bulk.SetStatus(1);
    EXPECT_EQ(engine->bulk.GetStatus(), 4);
    engine->bulk.PutOneBulkData(int(good.size()), good.data());
    EXPECT_EQ(engine->bulk.Waiting(), 0) << "full data in baseline mode";
    engine->bulk.SetStatus(2);
    auto base = good;
    // Even a transfer that opens with the baseline pattern is refused in this mode, so the refusal
    // does not depend on the start pattern alone.
    std::memcpy(base.data(), kBaseStartPattern, 6);
    engine->bulk.PutOneBulkData(int(base.size()), base.data());
    EXPECT_EQ(engine->bulk.Waiting(), 0) << "increment mode takes no transfer";
}

TEST_F(IRTouchEngineTest, RingOverwritesTheOldestAndRefusesForeignKinds) {
    BulkPacket p;
    p.kind = kBaseMiddle;
    // In the normal mode a baseline packet is refused with 0 and takes no slot, so it does not
    // disturb the count below.
    EXPECT_EQ(engine->bulk.PushPack(p), 0);
    for (int i = 0; i < kRingPackets + 1; ++i) {
        p.kind = kFullMiddle;
        p.data[0] = uint8_t(i);
        ASSERT_EQ(engine->bulk.PushPack(p), 1);
    }
    // Once the writer laps the reader, the count starts over: 3001 pushes leave one packet
    // waiting, not 3000.
    EXPECT_EQ(engine->bulk.Waiting(), 1) << "the 3001st packet overwrote the first";
    BulkPacket q;
    ASSERT_EQ(engine->bulk.PopPack(&q), 1);
    // The last packet carries 3000 modulo 256, which is 184, while the overwritten first one
    // carried 0, so the value tells them apart.
    EXPECT_EQ(q.data[0], uint8_t(kRingPackets));
}

TEST_F(IRTouchEngineTest, BaselineModeTurnsIntoTheEnginesOwnLearning) {
    kp::win::ManualClock clock(1'000'000'000ull);
    // Installed before the engine takes any time stamp, so the 6000 ms below pass by advancing the
    // clock and not by waiting.
    kp::win::ScopedClock use(clock);
    LearnBaseline();
    // With the baseline known, a new baseline request needs no board switch.
    engine->bulk.SetStatus(1);
    EXPECT_EQ(engine->bulk.status(), 0);
    EXPECT_EQ(engine->bulk.GetStatus(), 0);
    EXPECT_EQ(engine->base.settings[kGetBaseOK], 0) << "learning starts again";
    // A board that keeps baseline mode is asked again after 6000 ms.
    engine->base.settings[kBaseFromHardware] = 1;
    engine->CopySettings();
    engine->bulk.SetStatus(1);
    engine->bulk.ClearSwitchPending();
    EXPECT_EQ(engine->bulk.GetStatus(), 1);
    clock.advanceMilliseconds(6000);
    // At exactly 6000 ms the mode still holds; the request is renewed once the time is exceeded,
    // at 6001 ms.
    EXPECT_EQ(engine->bulk.GetStatus(), 1);
    clock.advanceMilliseconds(1);
    EXPECT_EQ(engine->bulk.GetStatus(), 4) << "renewed and pending again";
}

TEST_F(IRTouchEngineTest, FramesQueuedBehindEachOtherAreProcessedTogether) {
    LearnBaseline();
    const Finger f{750, 200};
    for (int i = 0; i < 3; ++i) {
        const auto t = frame.Scan({f});
        engine->bulk.PutOneBulkData(int(t.size()), t.data());
    }
    out.records.clear();
    BulkPacket start;
    // Drain is bypassed here: the test pops the first start packet itself and hands it over, to
    // show that one ProcessPacket call takes the rest of the queue.
    ASSERT_EQ(engine->bulk.PopPack(&start), 1);
    engine->ProcessPacket(engine->bulk.GetStatus(), start);
    EXPECT_EQ(engine->bulk.Waiting(), 0) << "one flush took all three frames";
    ASSERT_EQ(out.records.size(), 2u) << "pending in the first, down in the second and third";
    // A backlog over 500 packets is dropped unprocessed.
    for (int i = 0; i < 24; ++i) {
        const auto t = frame.Scan({f});
        engine->bulk.PutOneBulkData(int(t.size()), t.data());
    }
    // Popping the start packet removes one, so more than 501 must wait here for more than 500 to
    // remain when the engine looks at the backlog.
    ASSERT_GT(engine->bulk.Waiting(), 501);
    out.records.clear();
    engine->bulk.PopPack(&start);
    engine->ProcessPacket(0, start);
    EXPECT_EQ(engine->bulk.Waiting(), 0);
    EXPECT_TRUE(out.records.empty());
}

// The percentage is the distance from the baseline with the fraction cut off: 1401 is 599 away,
// which is 29.95 and becomes 29, not counted, while 1400 is 600 away and gives 30. The change is
// counted both for the frame and for its receiver group.
TEST_F(IRTouchEngineTest, LightPathChangesCountFromThirtyPercent) {
    LearnBaseline();
    struct Case {
        int value;
        int percent;
        bool counted;
    };
    // Baseline 2000: a light path changes from 30 % on, darker or brighter.
    const Case cases[] = {{2000, 0, false}, {1401, 29, false}, {1400, 30, true}, {600, 70, true}, {2600, 30, true}};
    for (const auto& c : cases) {
        // Counts add up over updates, so they are cleared to see the effect of one value.
        engine->base.ClearChanges();
        engine->base.UpdateRcvValue(5, c.value);
        EXPECT_EQ(engine->base.group(0).percent(5), c.percent) << c.value;
        EXPECT_EQ(engine->base.changeCount(), c.counted ? 1 : 0) << c.value;
        EXPECT_EQ(engine->base.group(0)[RCVGROUP::kChanged], c.counted ? 1 : 0) << c.value;
    }
    // Positions outside the frame are ignored.
    engine->base.ClearChanges();
    // The two nearest invalid positions, one below the first and one past the last.
    engine->base.UpdateRcvValue(-1, 0);
    engine->base.UpdateRcvValue(engine->base.valueCount(), 0);
    EXPECT_EQ(engine->base.changeCount(), 0);
}

TEST_F(IRTouchEngineTest, BadConfigurationsAreRefused) {
    struct Case {
        const char* what;
        int submin, submax;
    };
    // The sender range includes both ends: 10 to 9 holds none, 0 to 100 holds 101, and 990 to 1010
    // holds just 21 but runs past the table.
    const Case cases[] = {{"no sender", 10, 9}, {"101 senders", 0, 100}, {"senders beyond the table", 990, 1010}};
    for (const auto& c : cases) {
        SetUp();
        // Starts from the valid group of a configured engine, so the sender range is the one thing
        // wrong with it.
        RCVGROUP g = engine->base.group(0);
        g[1] = c.submin;
        g[2] = c.submax;
        engine->base.SetGroupInfo(0, g);
        EXPECT_EQ(engine->base.FinishSet(0), 0) << c.what;
        EXPECT_EQ(engine->base.ready(), 0) << c.what;
        // An engine that is not ready must still survive a transfer, so one is sent and drained
        // with no result expected.
        const auto t = frame.Scan({});
        engine->bulk.PutOneBulkData(int(t.size()), t.data());
        engine->Drain();
    }
    // More light paths than one transfer of 100 packets carries.
    engine = std::make_unique<IRTouchEngine>();
    const Frame large(6);
    ASSERT_GT(large.packets(), kMaxTransferPackets);
    large.Configure(*engine);
    EXPECT_EQ(engine->base.ready(), 0);
    // Exactly 100 packets are still accepted, so the limit is inclusive.
    const Frame largest(5, 2);
    ASSERT_EQ(largest.packets(), kMaxTransferPackets);
    largest.Configure(*engine);
    EXPECT_EQ(engine->base.ready(), 1);
}

} // namespace
