// The judgement of the multi-IR signal test: the three pair tests on both
// sides of every limit, the waveform and neighbour analysis, the faulty-pair
// lists, the number and byte formatters, tube positions, models from a frame
// design and by subtype, the model checks and the connection poll.
#include "service/diagnostics/multiir/MultiIRJudge.h"
#include "service/device/ir/PCBDesign.h"

#include <gtest/gtest.h>

using namespace multiir;

namespace {

// A frame of `receivers` receivers, each scanning `senders` senders from
// sender r * senders on, split over the four edges.
MULTIIRINFO model(int receivers, int senders) {
    // The braces zero every field a test does not set, so the frame starts with no boards on any
    // edge: its senders have an edge but no board until a test fills in the board ranges.
    MULTIIRINFO m{};
    std::snprintf(m.subtype, sizeof m.subtype, "M%dx%d", receivers, senders);
    m.totalrecvnum = receivers;
    m.totalsendnum = receivers * senders;
    int half = 0;
    for (int r = 0; r < receivers; ++r) {
        m.count[r] = senders;
        m.startid[r] = r * senders;
        m.endid[r] = r * senders + senders - 1;
        // Integer division decides which receivers belong to the first half: for 6 receivers that
        // would be 0 to 2, and `totalsendnum2` becomes the sum of their senders.
        if (r < receivers / 2) half += senders;
    }
    m.totalsendnum2 = half;
    // Rounding leftovers go to the left edge so that the four counts add up to the total. With 50
    // receivers q is 12 and the left edge gets 14. The sender ranges below follow the same rule,
    // the left one ending at the last sender.
    const int q = receivers / 4;
    m.bottomrecvnum = m.rightrecvnum = m.toprecvnum = q;
    m.leftrecvnum = receivers - 3 * q;
    const int e = m.totalsendnum / 4;
    m.bottomstart = 0, m.bottomend = e - 1, m.rightstart = e, m.rightend = 2 * e - 1;
    m.topstart = 2 * e, m.topend = 3 * e - 1, m.leftstart = 3 * e, m.leftend = m.totalsendnum - 1;
    return m;
}

// Builds a snapshot in which each pair reads the same current value and the same baseline. Tests
// then overwrite single entries, so whatever the judgement reports comes from those entries alone.
Snapshot flat(const MULTIIRINFO& m, int cur, int base) {
    return TakeSnapshot(m, [&](int, int, int n, int32_t* c, int32_t* b) {
        for (int k = 0; k < n; ++k) c[k] = cur, b[k] = base;
    });
}

} // namespace

TEST(MultiIRJudge, PairTestsOnBothSidesOfEveryLimit) {
    const Thresholds t{15, 33, 500};
    // In the baseline and basic-value rows the neighbours equal the current value, so no dip can
    // arise. In the neighbour rows the current value equals the baseline, so no error can arise.
    // Each limit is thus tried alone: 849 against 1000 is 15.1 % off and fails, while 850 is
    // exactly 15 % and passes. The row with neighbours 1000 and 1001 relies on the mean being cut
    // to 1000; with 1000.5 the drop from it to 670 would exceed 33 % and count as a dip.
    struct Case {
        const char* name;
        int cur, base, prev, next;
        bool neighbours, e, l, d;
    } cases[] = {
        {"15% below the baseline passes", 850, 1000, 850, 850, true, false, false, false},
        {"one more is an error", 849, 1000, 849, 849, true, true, false, false},
        {"15% above passes", 1150, 1000, 1150, 1150, true, false, false, false},
        {"one more above is an error", 1151, 1000, 1151, 1151, true, true, false, false},
        {"at the basic value passes", 500, 500, 500, 500, true, false, false, false},
        {"below the basic value is low and an error", 499, 499, 499, 499, true, true, true, false},
        {"33% under the neighbours' mean passes", 670, 670, 1000, 1000, true, false, false, false},
        {"one more is a dip", 669, 669, 1000, 1000, true, false, false, true},
        {"the mean is truncated", 670, 670, 1000, 1001, true, false, false, false},
        {"first or last sender: never a dip", 600, 600, 0, 0, false, false, false, false},
        {"first or last sender with neighbours far above", 600, 600, 5000, 5000, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PairFlags f = JudgePair(c.cur, c.base, c.prev, c.next, c.neighbours, t);
        EXPECT_EQ(f.error, c.e);
        EXPECT_EQ(f.low, c.l);
        EXPECT_EQ(f.dip, c.d);
    }
}

// An end sender has a neighbour on one side only, so the dip test does not apply to it. Sender 2
// reads 0 between two neighbours at 2000, a drop of 100 %, and is flagged; senders 0 and 4 read 0
// as well and are not.
TEST(MultiIRJudge, FirstAndLastSenderOfAReceiverNeverDip) {
    const MULTIIRINFO m = model(4, 5);
    Snapshot s = flat(m, 2000, 2000);
    s.cur[1] = {0, 2000, 0, 2000, 0}; // first, middle and last low against their neighbours
    // A basic value of 0 keeps the low limit out of this test, because a reading of 0 is not below
    // it.
    const Judgement j = Judge(m, s, Thresholds{15, 33, 0});
    EXPECT_FALSE(j.flags[1][0].dip);
    EXPECT_TRUE(j.flags[1][2].dip);
    EXPECT_FALSE(j.flags[1][4].dip);
}

// A receiver is too high when at least 70 % of its senders read 3892 or more, and the warning
// needs at least half of the receivers to be so. Both limits are inclusive, which is why the test
// stands exactly on them: 7 of 10 senders, then 2 of 4 receivers.
TEST(MultiIRJudge, TooHighReceiversAndTheWarningAtHalfOfThem) {
    const MULTIIRINFO m = model(4, 10);
    Snapshot s = flat(m, 1000, 1000);
    // Receiver 0: 7 of 10 at 3892 (70 %): too high. Receiver 1: 7 at 3891: not high.
    // Receiver 2: 6 of 10 at 3892: not enough.
    for (int k = 0; k < 7; ++k) s.cur[0][size_t(k)] = 3892, s.cur[1][size_t(k)] = 3891;
    for (int k = 0; k < 6; ++k) s.cur[2][size_t(k)] = 3892;
    Judgement j = Judge(m, s, {});
    EXPECT_EQ(j.highCount, 1);
    EXPECT_FALSE(j.tooHigh) << "one of four";
    // Receiver 3 joins receiver 0 as the second high one; 5000 counts just as 3892 does.
    for (int k = 0; k < 7; ++k) s.cur[3][size_t(k)] = 5000;
    j = Judge(m, s, {});
    EXPECT_EQ(j.highCount, 2);
    EXPECT_TRUE(j.tooHigh) << "exactly half of the receivers";
}

// Neighbouring receivers are compared by their average, and the result is the lower index of the
// first pair more than 1000 apart, or -1 if there is none. Two receivers on different edges are
// not compared. In the row with 3001, pair (1, 2) also differs by 1001 and would come first, so
// the expected 2 instead of 1 shows that the corner is left out.
TEST(MultiIRJudge, NeighbourAveragesAndTheCornersBetweenEdges) {
    MULTIIRINFO m = model(8, 4); // two receivers an edge; corners after receivers 1, 3 and 5
    struct Case {
        const char* name;
        int receiver, value; // receiver whose senders all read `value`, the others 2000
        int expected;
    } cases[] = {
        {"a difference of exactly 1000: no warning", 2, 3000, -1},
        {"1001: the first pair is named", 2, 3001, 2},
        {"across the bottom-right corner: never compared", 1, 3500, 0},
        {"the last receiver against its neighbour", 7, 900, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot s = flat(m, 2000, 2000);
        s.cur[size_t(c.receiver)].assign(4, c.value);
        const Judgement j = Judge(m, s, {});
        EXPECT_EQ(j.adjacentFirst, c.expected);
    }
    // Pair (1, 2) lies across the corner: with receiver 1 far off only (0, 1) is compared.
    Snapshot s = flat(m, 2000, 2000);
    // Receivers 1 and 2 now read 500 and the others 2000, so (0, 1) is 1500 apart and comes before
    // (2, 3), which differs by as much.
    s.cur[2].assign(4, 500);
    s.cur[1].assign(4, 500);
    EXPECT_EQ(Judge(m, s, {}).adjacentFirst, 0) << "(0,1) differs; (1,2) across the corner is skipped";
    // With receivers 0 to 2 all at 500, the first pair apart is (2, 3).
    s.cur[0].assign(4, 500);
    EXPECT_EQ(Judge(m, s, {}).adjacentFirst, 2) << "(1,2) is skipped, (2,3) differs";
}

// A receiver may have a count of 0 although its start and end id then still span one sender; the
// model check accepts this. The judgement must not divide by that count, so the average stays 0.
TEST(MultiIRJudge, AReceiverWithoutSendersIsSkipped) {
    MULTIIRINFO m = model(4, 5);
    m.count[2] = 0;
    m.startid[2] = m.endid[2] = 0;
    EXPECT_TRUE(CheckModel(m).isEmpty());
    const Snapshot s = flat(m, 1000, 1000);
    const Judgement j = Judge(m, s, {});
    EXPECT_EQ(j.average[2], 0);
    EXPECT_EQ(j.highCount, 0);
}

// The three lists run in parallel: entry i of `recv`, `send` and `value` describes one fault. A
// pair is known by receiver and sender together, and the lists hold at most 100 entries, the
// oldest leaving first.
TEST(MultiIRJudge, FaultListsKeepEachPairOnceAndMakeRoomOnlyToAppend) {
    FaultLists l;
    UpdateFaultLists(l, {{3, 7, 10}, {4, 9, 20}});
    UpdateFaultLists(l, {{3, 9, 30}}); // receiver 3 and sender 9 occur, but not as one pair
    EXPECT_EQ(l.recv, (std::vector<int>{3, 4, 3}));
    EXPECT_EQ(l.send, (std::vector<int>{7, 9, 9}));
    UpdateFaultLists(l, {{3, 7, 99}});
    EXPECT_EQ(l.recv.size(), 3u) << "a listed pair is not listed again";
    // Full: a listed pair drops nothing; a new one drops the oldest.
    l.clear();
    std::vector<Fault> hundred;
    // The receivers repeat after 50 faults but the sender differs each time, so these are 100
    // distinct pairs and the lists are exactly full.
    for (int i = 0; i < 100; ++i) hundred.push_back({i % 50, i, i});
    UpdateFaultLists(l, hundred);
    ASSERT_EQ(l.send.size(), 100u);
    UpdateFaultLists(l, {{0, 0, 5}});
    EXPECT_EQ(l.send.front(), 0) << "nothing dropped for a listed pair";
    // Pair (7, 500) is new, so the oldest entry, sender 0, goes and sender 1 moves to the front.
    UpdateFaultLists(l, {{7, 500, 5}});
    EXPECT_EQ(l.send.size(), 100u);
    EXPECT_EQ(l.send.front(), 1);
    EXPECT_EQ(l.send.back(), 500);
    // A judgement without faults empties the lists.
    UpdateFaultLists(l, {});
    EXPECT_TRUE(l.recv.empty() && l.send.empty() && l.value.empty());
    // 200 faults at once: the newest 100 stay.
    std::vector<Fault> many;
    // Senders 0 to 199 are all distinct pairs; the first 100 are pushed out again, which leaves
    // 100 to 199.
    for (int i = 0; i < 200; ++i) many.push_back({i / 10, i, i});
    UpdateFaultLists(l, many);
    ASSERT_EQ(l.send.size(), 100u);
    EXPECT_EQ(l.send.front(), 100);
}

// A number is written with one digit on each line. Bytes are appended as a space and two capital
// hex digits, followed by a line break, even when there are no bytes. The text that stood there
// before is turned into capitals too: "rx:" becomes "RX:".
TEST(MultiIRJudge, StackedDigitsAndHexBytes) {
    const struct {
        int n;
        const char* text;
    } digits[] = {{7, "7"}, {5, "5"}, {12, "1\n2"}, {100, "1\n0\n0"}, {105, "1\n0\n5"}, {0, "0"}};
    for (const auto& c : digits) EXPECT_EQ(StackedDigits(c.n), QString::fromLatin1(c.text)) << c.n;
    // The byte arrays are given their length explicitly, since a zero byte would otherwise end the
    // literal.
    const struct {
        QByteArray bytes;
        const char* before;
        const char* after;
    } hex[] = {{QByteArray("\x0a\xff", 2), "", " 0A FF\n"},
               {QByteArray(), "", "\n"},
               {QByteArray("\x00\xab", 2), "rx:", "RX: 00 AB\n"}};
    for (const auto& c : hex) {
        QString text = QString::fromLatin1(c.before);
        FormatHexBytes(c.bytes, text);
        EXPECT_EQ(text, QString::fromLatin1(c.after));
    }
}

// Edges are numbered 0 to 3 for bottom, right, top and left; boards and positions on them count
// from 1. Sender 12 lies on the second bottom board, which starts at 10, so its position is 12 -
// 10 + 1 = 3.
TEST(MultiIRJudge, TubePositionsOnTheirEdgeAndBoard) {
    MULTIIRINFO m = model(8, 10); // 80 senders, 20 an edge
    m.bottompcbnum = 2;
    // The second board ends at 18 on purpose: sender 19 is still on the bottom edge but on no
    // board, which gives edge 0 with board and position -1.
    m.bottompcbstart[0] = 0, m.bottompcbend[0] = 9, m.bottompcbstart[1] = 10, m.bottompcbend[1] = 18;
    m.rightpcbnum = 1;
    m.rightpcbstart[0] = 20, m.rightpcbend[0] = 39;
    const struct {
        int sender, edge, board, position;
    } cases[] = {{0, 0, 1, 1}, {12, 0, 2, 3}, {19, 0, -1, -1}, {25, 1, 1, 6}, {45, 2, -1, -1}, {79, 3, -1, -1},
                 {80, -1, -1, -1}, {-1, -1, -1, -1}};
    for (const auto& c : cases) {
        const TubePlace p = TubePlaceOf(m, c.sender);
        EXPECT_EQ(p.edge, c.edge) << c.sender;
        EXPECT_EQ(p.board, c.board) << c.sender;
        EXPECT_EQ(p.position, c.position) << c.sender;
    }
    // Each text id comes back in angle brackets, so the expected strings show which ids are used
    // and in what order, whatever the language.
    const TextOf words = [](int id) { return QStringLiteral("<%1>").arg(id); };
    QString text = QStringLiteral("kept");
    FormatTubePos(m, 80, text, words);
    EXPECT_EQ(text, "kept") << "a sender on no edge leaves the text";
    FormatTubePos(m, 12, text, words);
    EXPECT_EQ(text, "<555>2<559>PCB<576>3<559><579>");
    // A sender that has an edge but no board is still written out, with -1 for both numbers.
    FormatTubePos(m, 19, text, words);
    EXPECT_EQ(text, "<555>-1<559>PCB<576>-1<559><579>");
}

// The X counts hold for bottom and top alike, the Y counts for right and left. With 10 and 5
// senders the edges become 0-9, 10-14, 15-24 and 25-29.
TEST(MultiIRJudge, AModelFromAFrameDesignTakesItsEdgesFromTheBottomAndRightCounts) {
    irtouch::PCBDESIGNINFO d;
    d.rcvNum = 6;
    d.sndNum = 30; // bottom 10, right 5, top 10, left 5
    d.sndX = 10, d.sndY = 5, d.rcvX = 2, d.rcvY = 1, d.pcbX = 2, d.pcbY = 1;
    for (int r = 0; r < 6; ++r) {
        d.rcvInfo[r].minSnd = r * 5;
        // The comparison yields 1 for the last receiver only, which ends at 28 with 4 senders
        // instead of 5. Its count and end id must therefore come from the design's own entry, not
        // from an even split.
        d.rcvInfo[r].maxSnd = r * 5 + 4 - (r == 5);
        d.rcvInfo[r].sndNum = d.rcvInfo[r].maxSnd - d.rcvInfo[r].minSnd + 1;
    }
    const int first[] = {0, 5, 10, 15, 20, 25}, last[] = {4, 9, 14, 19, 24, 29};
    for (int k = 0; k < 6; ++k) d.pcbInfo[k].firstSnd = first[k], d.pcbInfo[k].lastSnd = last[k];
    // Name, supported subtypes and mirroring are not in the design; they are carried over from
    // this model.
    MULTIIRINFO keep{};
    std::snprintf(keep.subtype, sizeof keep.subtype, "FRAME-A");
    keep.supportlist = QStringList{"X1", "X2"};
    keep.mirroring = 3;
    const MULTIIRINFO m = ModelFromPcbLayout(d, keep);
    EXPECT_STREQ(m.subtype, "FRAME-A");
    EXPECT_EQ(m.supportlist, keep.supportlist);
    EXPECT_EQ(m.mirroring, 3);
    EXPECT_EQ(m.totalrecvnum, 6);
    EXPECT_EQ(m.totalsendnum, 30);
    EXPECT_EQ(m.totalsendnum2, 15) << "senders of the first three receivers";
    EXPECT_EQ(m.count[5], 4);
    EXPECT_EQ(m.endid[5], 28);
    const int edges[] = {m.bottomstart, m.bottomend, m.rightstart, m.rightend,
                         m.topstart,    m.topend,    m.leftstart,  m.leftend};
    const int expected[] = {0, 9, 10, 14, 15, 24, 25, 29};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(edges[i], expected[i]) << i;
    EXPECT_EQ(m.bottompcbnum, 2);
    EXPECT_EQ(m.toppcbnum, 2);
    EXPECT_EQ(m.rightpcbnum, 1);
    EXPECT_EQ(m.leftpcbnum, 1);
    EXPECT_EQ(m.bottomrecvnum, 2);
    EXPECT_EQ(m.leftrecvnum, 1);
    // Boards in order bottom, right, top, left.
    EXPECT_EQ(m.bottompcbstart[1], 5);
    EXPECT_EQ(m.rightpcbstart[0], 10);
    EXPECT_EQ(m.toppcbend[1], 24);
    EXPECT_EQ(m.leftpcbstart[0], 25);
    EXPECT_TRUE(CheckModel(m).isEmpty()) << CheckModel(m).toStdString();
}

// Matches are returned in table order, so a caller that takes the last element gets the last
// model. The comparison respects case, wants the whole name and finds nothing for an empty one.
TEST(MultiIRJudge, TheLastModelListingTheSubtypeWins) {
    MULTIIRINFO table[3]{};
    table[0].supportlist = {"A1", "B2"};
    table[1].supportlist = {"b2"};
    table[2].supportlist = {"B2"};
    EXPECT_EQ(ModelsOfSubtype(table, 3, "B2"), (std::vector<int>{0, 2}));
    EXPECT_TRUE(ModelsOfSubtype(table, 3, "B").empty()) << "exact names only";
    EXPECT_TRUE(ModelsOfSubtype(table, 3, "").empty());
}

// An empty message means the model fits. 50 receivers are accepted and 51 refused; in the model of
// 8 x 4 the ids run from 0 to 31, so an end id of 32 is already outside.
TEST(MultiIRJudge, ModelsThatDoNotFitAreRefused) {
    struct Case {
        const char* name;
        std::function<void(MULTIIRINFO&)> spoil;
    } cases[] = {
        {"no receivers", [](MULTIIRINFO& m) { m.totalrecvnum = 0; }},
        {"51 receivers", [](MULTIIRINFO& m) { m.totalrecvnum = 51; }},
        {"end below start", [](MULTIIRINFO& m) { m.endid[1] = m.startid[1] - 1; }},
        {"ids past the sender count", [](MULTIIRINFO& m) { m.endid[3] = m.totalsendnum, m.count[3] += 1; }},
        {"11 boards on an edge", [](MULTIIRINFO& m) { m.leftpcbnum = 11; }},
        {"a count that is not the range", [](MULTIIRINFO& m) { m.count[0] = 99; }},
    };
    EXPECT_TRUE(CheckModel(model(50, 4)).isEmpty());
    for (const auto& c : cases) {
        // Each case spoils a model of its own, so no defect carries over into the next one.
        MULTIIRINFO m = model(8, 4);
        c.spoil(m);
        EXPECT_FALSE(CheckModel(m).isEmpty()) << c.name;
    }
}

// When `apply` is false the buttons are to be left as they are, as for the unknown state 7. State
// 0 counts as disconnected whatever else is going on, and it is the only one that does. With a
// board present, stop and save depend on a running test, and start is offered only when none is
// running or starting.
TEST(MultiIRJudge, TheConnectionPollTable) {
    struct Case {
        int state;
        bool running, starting;
        bool apply, start, stop, save, drawLine;
    } cases[] = {
        {0, false, false, true, true, false, false, true},
        {0, true, false, true, true, false, false, true},
        {1, true, false, true, false, true, true, false},
        {1, false, false, true, true, false, false, false},
        {1, false, true, true, false, false, false, false}, // started, curves not shown: start stays off
        {7, true, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const PollEffect e = ConnectionPoll(c.state, c.running, c.starting);
        SCOPED_TRACE(testing::Message() << c.state << " " << c.running << " " << c.starting);
        EXPECT_EQ(e.apply, c.apply);
        EXPECT_EQ(e.start, c.start);
        EXPECT_EQ(e.stop, c.stop);
        EXPECT_EQ(e.save, c.save);
        EXPECT_EQ(e.drawLine, c.drawLine);
        EXPECT_EQ(e.disconnected, c.state == 0);
    }
}

// In mode 1 each picture shows half of the receivers side by side, one column a sender: 2 x 20 =
// 40 columns, 200 rows. Values are scaled so that 5000 reaches the top row, hence y = 200 - 200 *
// value / 5000.
TEST(MultiIRJudge, PicturesShowFaultyPairsRedGoodOnesCyanAndTheBaselineDarkMagenta) {
    const MULTIIRINFO m = model(4, 20);
    Snapshot s = flat(m, 2500, 2500);
    // Receiver 0, sender 5: 40 % off its baseline (an error); sender 10: 5 % off (good).
    s.cur[0][5] = 1500;
    s.cur[0][10] = 2375;
    s.base[0][10] = 2500;
    const Thresholds t{15, 33, 500};
    const Judgement j = Judge(m, s, t);
    const Pictures p = DrawPictures(m, s, j, t, 1, 0, 1280);
    ASSERT_EQ(p.first.size(), QSize(40, 200));
    ASSERT_EQ(p.second.size(), QSize(40, 200));
    // Difference bars from the top: red for the error, cyan for the good pair.
    EXPECT_EQ(p.first.pixelColor(5, 0), QColor("red"));
    EXPECT_EQ(p.first.pixelColor(10, 0), QColor("cyan"));
    EXPECT_EQ(p.first.pixelColor(15, 0), QColor(Qt::black)) << "no difference, no bar";
    // Baseline of the erroneous pair at y = 200 - 200 * 2500 / 5000 = 100; its current value
    // (1500, y 140) dips under its neighbours: red from there to the bottom.
    EXPECT_EQ(p.first.pixelColor(5, 100), QColor("darkmagenta"));
    EXPECT_EQ(p.first.pixelColor(5, 150), QColor("red"));
    EXPECT_EQ(p.first.pixelColor(5, 120), QColor("green")) << "the step down to it";
    // The good pair's current line (2375, y 105) below its baseline.
    EXPECT_EQ(p.first.pixelColor(10, 105), QColor("green"));
    EXPECT_EQ(p.first.pixelColor(10, 100), QColor("darkmagenta"));
    // The basic line: yellow at y = 180 where no bar stands.
    EXPECT_EQ(p.first.pixelColor(30, 180), QColor("yellow"));
    // Mode 0: receiver 0 alone, ((1280 - 40) / 20) x 20 = 1240 wide; 62 columns a sender.
    const Pictures one = DrawPictures(m, s, j, t, 0, 0, 1280);
    ASSERT_EQ(one.first.width(), 1240);
    // Sender 5 covers columns 310 to 371, and 340 lies well inside them.
    EXPECT_EQ(one.first.pixelColor(5 * 62 + 30, 0), QColor("red"));
    // The saved image adds 20 columns on either side, so 40 becomes 80 wide and column 5 moves to
    // 25. What no picture covers is grey.
    const QImage saved = ComposeSaveImage(m, p, 1, 0, 1280);
    EXPECT_EQ(saved.size(), QSize(80, 480));
    EXPECT_EQ(saved.pixelColor(25, 0), QColor("red")) << "the first picture at x 20";
    EXPECT_EQ(saved.pixelColor(79, 479), QColor(192, 192, 192));
}
