// The tube-by-tube views of the multi-IR signal test: receiver squares and
// sender cells for every mirroring code, the judgement of receivers and
// senders, the faulty pair's detail line, the line test's reports, scaling,
// colours and tracks, and the windows drawing them on the offscreen platform.
#include "service/diagnostics/multiir/MultiIRImgWidget.h"
#include "service/diagnostics/multiir/MultiIRLayouts.h"
#include "service/diagnostics/multiir/MultiIRViews.h"
#include "service/shell/ServerConfig.h"
#include "support/KpTestApp.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace multiir;

namespace {

// A frame with `b` bottom and `r` right receivers (as many on top and left),
// each scanning `n` senders; `e` senders an edge.
MULTIIRINFO frame(int b, int r, int n, int e) {
    // Value-initialised, so whatever is not set below stays zero. That includes the board counts,
    // which is why tests that need boards fill them in themselves.
    MULTIIRINFO m{};
    m.bottomrecvnum = m.toprecvnum = b;
    m.rightrecvnum = m.leftrecvnum = r;
    m.totalrecvnum = 2 * b + 2 * r;
    m.totalsendnum = 4 * e;
    for (int i = 0; i < m.totalrecvnum; ++i) {
        m.count[i] = n;
        // The modulus keeps the last scanned sender within the table: the start is at most
        // totalsendnum - n, so endid is at most totalsendnum - 1. With frame(1, 1, 3, 2) it is 6,
        // so receiver 2 wraps to 6 % 6 = 0 and scans 0-2. It needs n <= totalsendnum, or the
        // modulus drops to zero or below.
        m.startid[i] = (i * n) % (m.totalsendnum - n + 1);
        m.endid[i] = m.startid[i] + n - 1;
    }
    m.totalsendnum2 = m.totalrecvnum / 2 * n;
    // Sender ids run on from edge to edge in the order bottom, right, top, left, with inclusive
    // ends. For e = 20 that gives 0-19, 20-39, 40-59 and 60-79.
    m.bottomstart = 0, m.bottomend = e - 1, m.rightstart = e, m.rightend = 2 * e - 1;
    m.topstart = 2 * e, m.topend = 3 * e - 1, m.leftstart = 3 * e, m.leftend = 4 * e - 1;
    return m;
}

// Paints a widget into an image of its own size without showing it. The white fill gives pixels
// the widget leaves alone a known colour.
QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w.render(&img);
    return img;
}

} // namespace

// The receivers are numbered like the edges: in the small frame 0-2 are bottom, 3-4 right, 5-7 top
// and 8-9 left. The picture is W = 400 by H = 300. Each expected number is worked by hand from
// integer division, e.g. the bottom row's y is 300 - 47 - 10 = 243 and its label starts 20 higher
// at 223.
TEST(MultiIRViews, ReceiverSquaresForEveryMirroringCode) {
    const MULTIIRINFO small = frame(3, 2, 4, 20); // w = 380 / 8 = 47, h = 280 / 6 = 46
    struct Case {
        int code;
        int receiver;
        QRect square, label;
    } cases[] = {
        {0, 0, {47, 243, 47, 47}, {47, 223, 400, 200}},      // bottom (w(2i+1), H-w-10)
        {0, 1, {141, 243, 47, 47}, {141, 223, 400, 200}},
        {1, 0, {296, 243, 47, 47}, {296, 223, 400, 200}},    // (W-w(2i+2)-10, H-w-10)
        {2, 2, {235, 10, 47, 47}, {235, 57, 400, 200}},      // (w(2i+1), 10), label below
        {3, 0, {306, 10, 47, 47}, {306, 57, 400, 200}},      // (W-2w(i+1), 10)
        {0, 3, {344, 208, 46, 46}, {324, 208, 400, 200}},    // right (W-h-10, H-2h(i+1)), label left
        {1, 4, {10, 116, 46, 46}, {56, 116, 400, 200}},      // (10, H-2h(i+1)), label right
        {2, 3, {344, 46, 46, 46}, {324, 46, 400, 200}},      // (W-h-10, h(2i+1))
        {3, 4, {10, 138, 46, 46}, {56, 138, 400, 200}},      // (10, h(2i+1))
        {0, 5, {306, 10, 47, 47}, {306, 57, 400, 200}},      // top (W-2w(i+1), 10)
        {3, 6, {188, 243, 47, 47}, {188, 223, 400, 200}},    // (2w(i+1), H-w-10), label above
        {0, 8, {10, 46, 46, 46}, {56, 46, 400, 200}},        // left (10, h(2i+1)), label right
        {1, 9, {344, 138, 46, 46}, {324, 138, 400, 200}},    // (W-h-10, h(2i+1)), label left
        {2, 8, {10, 208, 46, 46}, {56, 208, 400, 200}},      // (10, H-2h(i+1))
        {3, 9, {344, 116, 46, 46}, {324, 116, 400, 200}},    // (W-h-10, H-2h(i+1))
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "m " << c.code << " receiver " << c.receiver);
        const RecvLayout l = RecvImgLayout(small, c.code);
        ASSERT_TRUE(l.placed);
        // Fatal, because the next lines index both vectors by receiver number.
        ASSERT_EQ(l.squares.size(), 10u);
        EXPECT_EQ(l.squares[size_t(c.receiver)], c.square);
        EXPECT_EQ(l.labels[size_t(c.receiver)], c.label);
    }
    // Ten bottom receivers: w = 380 / 22 = 17, squares from x = 17, 51, 85.
    const RecvLayout big = RecvImgLayout(frame(10, 8, 6, 60), 0);
    EXPECT_EQ(big.w, 17);
    EXPECT_EQ(big.squares[0].x(), 17);
    EXPECT_EQ(big.squares[1].x(), 51);
    EXPECT_EQ(big.squares[2].x(), 85);
    EXPECT_EQ(big.squares.size(), 36u);
    // Other codes place nothing; an edge without receivers is no division by zero.
    EXPECT_FALSE(RecvImgLayout(small, 4).placed);
    EXPECT_FALSE(RecvImgLayout(small, -1).placed);
    MULTIIRINFO noRight = frame(3, 0, 4, 20);
    // With no right receivers the divisor is 2 * 0 + 2, so h = 280 / 2 = 140.
    EXPECT_EQ(RecvImgLayout(noRight, 0).h, 140);
}

// Two conditions must hold for the same sender: the current value may lie at most 15 percent below
// its baseline, and it must reach the basic value. Both limits are inclusive, so 850 against 1000
// passes and 849 does not.
TEST(MultiIRViews, AReceiverWorksOnceOneSenderIsOnItsBaselineAndStrongEnough) {
    EXPECT_TRUE(ReceiverWorks({0, 0}, {0, 0}, 15, 0)) << "0 against 0 with a basic value of 0";
    EXPECT_FALSE(ReceiverWorks({0, 0}, {0, 0}, 15, 1));
    EXPECT_TRUE(ReceiverWorks({100, 850}, {900, 1000}, 15, 500)) << "the second sender is enough";
    // Each sender fails a different condition: 849 is strong enough but more than 15 percent under
    // 1000, while 499 equals its baseline but stays below 500. Passing one condition each does not
    // add up to a working receiver.
    EXPECT_FALSE(ReceiverWorks({849, 499}, {1000, 499}, 15, 500));
    EXPECT_FALSE(ReceiverWorks({}, {}, 15, 0)) << "no senders: faulty";
}

// Two bottom boards split senders 0-19 in halves and one right board covers 20-39; the top and
// left edges have none. The expected cells are written in terms of X and Y, so with X = 42 sender
// 0 for code 0 stands at x = 92, y = 900 - 42 - 20 = 838.
TEST(MultiIRViews, SenderCellsForEveryMirroringCodeAndTheBoardMarks) {
    MULTIIRINFO m = frame(2, 2, 10, 20);
    m.bottompcbnum = 2;
    m.bottompcbstart[0] = 0, m.bottompcbend[0] = 9, m.bottompcbstart[1] = 10, m.bottompcbend[1] = 19;
    m.rightpcbnum = 1;
    m.rightpcbstart[0] = 20, m.rightpcbend[0] = 39;
    const int Wd = 1300, Hd = 900;
    const int X = (Wd - 20) / 30, Y = (Hd - 20) / 30; // 42, 29
    struct Case {
        int code, sender;
        QRect cell;
    } cases[] = {
        {0, 0, {X + 50, Hd - X - 20, X, 2 * X}},
        {1, 0, {Wd - X - 50, Hd - X - 20, X, 2 * X}},
        {2, 1, {2 * X + 50, 20, X, 2 * X}},
        {3, 0, {Wd - X - 50, X + 20, X, 2 * X}}, // the bottom row at y = X + 20
        {0, 20, {Wd - Y - 20, Hd - Y - 50, 2 * Y, Y}},
        {1, 20, {20, Hd - Y - 50, 2 * Y, Y}},
        {3, 21, {Y + 20, 2 * Y + 50, 2 * Y, Y}}, // the right column at x = Y + 20
        {0, 40, {Wd - X - 50, 20, X, 2 * X}},
        {2, 40, {Wd - X - 50, Hd - X - 20, X, 2 * X}},
        {0, 60, {20, Y + 50, 2 * Y, Y}},
        {1, 60, {Wd - Y - 20, Y + 50, 2 * Y, Y}},
        {3, 79, {Wd - Y - 20, Hd - 20 * Y - 50, 2 * Y, Y}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "m " << c.code << " sender " << c.sender);
        const SendLayout l = SendImgLayout(m, c.code, Wd, Hd);
        ASSERT_TRUE(l.placed);
        EXPECT_EQ(l.X, X);
        EXPECT_EQ(l.Y, Y);
        // Four edges of 20 senders. The check is fatal because the cell is then looked up by
        // sender number.
        ASSERT_EQ(l.cells.size(), 80u);
        EXPECT_EQ(l.cells[size_t(c.sender)], c.cell);
    }
    // Marks after each board's last sender: bottom at the bottom border for
    // m = 0 (x = L(i + 1)), at the top for m = 3 (x = R(i)); right at the right for m = 0.
    const SendLayout l0 = SendImgLayout(m, 0, Wd, Hd);
    // One mark for each board, the bottom boards first and then the right one; the indices used
    // below rely on this order.
    ASSERT_EQ(l0.marks.size(), 3u);
    // The first board ends at sender 9, so the mark stands where the cell of sender 10 begins: 42
    // * 11 + 50 = 512.
    EXPECT_EQ(l0.marks[0], QLine(X * 11 + 50, Hd - 5, X * 11 + 50, Hd - 50));
    EXPECT_EQ(l0.marks[1], QLine(X * 21 + 50, Hd - 5, X * 21 + 50, Hd - 50));
    EXPECT_EQ(l0.marks[2], QLine(Wd - 5, Hd - Y * 20 - 50, Wd - 50, Hd - Y * 20 - 50));
    const SendLayout l3 = SendImgLayout(m, 3, Wd, Hd);
    // Mirrored, positions count down from the right: sender 9 gives 1300 - 42 * 10 - 50 = 830, the
    // left side of its own cell.
    EXPECT_EQ(l3.marks[0], QLine(Wd - X * 10 - 50, 5, Wd - X * 10 - 50, 50));
    EXPECT_EQ(l3.marks[2], QLine(5, Y * 21 + 50, 50, Y * 21 + 50));
    // The label box is set off 20 pixels from the cell towards the middle of the picture: up from
    // a cell at the bottom (838 to 818), and to the right for a cell in the left column (49 to
    // 69).
    EXPECT_EQ(SenderLabelBox(l0, 0, 0), QRect(X + 50, Hd - X - 40, 40, 20));
    EXPECT_EQ(SenderLabelBox(l3, 20, 3), QRect(Y + 40, Y + 50, 40, 20));
    EXPECT_FALSE(SendImgLayout(m, 4, Wd, Hd).placed);
    EXPECT_TRUE(SendImgLayout(m, -1, Wd, Hd).cells.empty());
}

// SendRecvLists turns the receivers' scan ranges round into a list of receivers for each sender.
// JudgeSender then looks at that sender's values only in the receivers of its list.
TEST(MultiIRViews, SendersAreJudgedOnTheReceiversThatScanThem) {
    MULTIIRINFO m = frame(1, 1, 3, 2); // 4 receivers, 8 senders; receivers 0..3 scan 0-2, 3-5, 0-2, 3-5
    // Moving the range from 3-5 to 5-7 leaves sender 5 shared by receivers 1 and 3, and drops
    // receiver 3 from the lists of senders 3 and 4.
    m.startid[3] = 5, m.endid[3] = 7;  // receiver 3 scans 5-7: sender 6 and 7 by one receiver only
    const auto lists = SendRecvLists(m);
    ASSERT_EQ(lists.size(), 8u);
    EXPECT_EQ(lists[1], (std::vector<int>{0, 2}));
    EXPECT_EQ(lists[5], (std::vector<int>{1, 3}));
    EXPECT_EQ(lists[7], (std::vector<int>{3}));
    // The reader stands in for the device and fills n current and n baseline values with the same
    // number, so no pair starts out faulty.
    Snapshot s = TakeSnapshot(m, [](int, int, int n, int32_t* c, int32_t* b) {
        for (int k = 0; k < n; ++k) c[k] = b[k] = 2000;
    });
    const Thresholds t{15, 33, 500};
    EXPECT_FALSE(JudgeSender(m, s, lists[1], 1, t).faulty);
    // Sender 1 dips in receiver 0 alone: a dip makes it faulty.
    s.cur[0][1] = 1000;
    const SenderState dip = JudgeSender(m, s, lists[1], 1, t);
    EXPECT_TRUE(dip.dip);
    EXPECT_TRUE(dip.faulty);
    // The two values follow the order of the list: receiver 0 first, then receiver 2, which still
    // reads 2000.
    EXPECT_EQ(dip.value1, 1000);
    EXPECT_EQ(dip.value2, 2000);
    // One receiver only: judged on it.
    EXPECT_FALSE(JudgeSender(m, s, lists[7], 7, t).faulty);
    // Receiver 3 starts at sender 5, so sender 7 is at offset 7 - 5 = 2.
    s.cur[3][2] = 100;
    EXPECT_TRUE(JudgeSender(m, s, lists[7], 7, t).faulty);
    // No receiver: faulty, not scanned.
    const SenderState none = JudgeSender(m, s, {}, 7, t);
    EXPECT_TRUE(none.faulty);
    EXPECT_FALSE(none.scanned);
}

// The line names the receiver, the sender, the edge, the board on that edge, the place on the
// board and the value. Boards and places count from 1, so sender 3 on a board starting at 0 is
// place 4, and sender 12 on one starting at 10 is place 12 - 10 + 1 = 3.
TEST(MultiIRViews, TheDetailLineOfAFaultyPair) {
    MULTIIRINFO m = frame(1, 1, 5, 10);
    m.bottompcbnum = 1, m.bottompcbstart[0] = 0, m.bottompcbend[0] = 9;
    m.rightpcbnum = 1, m.rightpcbstart[0] = 10, m.rightpcbend[0] = 19;
    // Puts the text id itself into the result, so the expected strings show which texts are looked
    // up and do not depend on a language.
    const TextOf words = [](int id) { return QStringLiteral("<%1>").arg(id); };
    EXPECT_EQ(FormatErrTubeDetail(m, 0, 3, 1, 777, words),
              "<560>:1, <554>:3, <555>1<559>PCB<576>4<559><579>, AD:777");
    EXPECT_EQ(FormatErrTubeDetail(m, 0, 12, 2, 5, words),
              "<560>:2, <554>: 12, <556>1<559>PCB<576>3<559><579>, AD:5");
    const struct {
        int code, sender, word;
    } names[] = {{0, 3, 555}, {1, 12, 558}, {2, 3, 557}, {3, 12, 558}, {7, 25, 555}, {-1, 35, 556}};
    for (const auto& c : names)
        EXPECT_TRUE(FormatErrTubeDetail(m, c.code, c.sender, 0, 0, words).contains(QStringLiteral("<%1>").arg(c.word)))
            << c.code << " " << c.sender;
    // Sender 25 is on the top edge, which has no boards here, so both the board number and the
    // place come out as -1.
    EXPECT_EQ(FormatErrTubeDetail(m, 0, 25, 0, 0, words).count("-1"), 2) << "a sender on no board of its edge";
    // The last edge ends at sender 39, so 40 is the first id past the table.
    EXPECT_EQ(FormatErrTubeDetail(m, 0, 40, 0, 0, words), "") << "a sender on no edge";
    EXPECT_EQ(FormatErrTubeDetail(m, 0, -3, 0, 0, words), "");
}

// A report holds 0 in byte 2, 1 in byte 3 and the signed point count in byte 4. Points of seven
// bytes follow from byte 5: id at +0, state at +2, then x and y as signed 16-bit values with the
// low byte first.
TEST(MultiIRViews, LineTestReportsAreParsedOnlyWhenWhole) {
    auto report = [](int c, size_t size = 64) {
        std::vector<uint8_t> b(size, 0);
        if (size > 4) b[2] = 0, b[3] = 1, b[4] = uint8_t(int8_t(c));
        // The size condition keeps the last byte of a point inside the buffer. Eight points are
        // filled in whatever the count says, so a refused count is refused for itself and not for
        // empty data.
        for (int k = 0; k < 8 && 11 + 7 * k < int(size); ++k) {
            b[size_t(5 + 7 * k)] = uint8_t(k);
            b[size_t(7 + 7 * k)] = 7;
            b[size_t(8 + 7 * k)] = 0x00, b[size_t(9 + 7 * k)] = 0x80; // x -32768
            b[size_t(10 + 7 * k)] = 0xFF, b[size_t(11 + 7 * k)] = 0x7F; // y 32767
        }
        return b;
    };
    QList<ResultPoint> pts;
    auto b = report(8);
    EXPECT_TRUE(ParseLineReport(b.data(), 62, &pts)) << "eight points end at offset 61";
    ASSERT_EQ(pts.size(), 8);
    EXPECT_EQ(pts[7].id, 7);
    EXPECT_EQ(pts[7].state, 7);
    EXPECT_EQ(pts[7].x, -32768.0);
    EXPECT_EQ(pts[7].y, 32767.0);
    EXPECT_FALSE(ParseLineReport(b.data(), 61, &pts)) << "61 bytes";
    EXPECT_FALSE(ParseLineReport(b.data(), 0, &pts));
    EXPECT_FALSE(ParseLineReport(nullptr, 64, &pts));
    b = report(9);
    EXPECT_FALSE(ParseLineReport(b.data(), b.size(), &pts)) << "c = 9";
    b = report(127);
    EXPECT_FALSE(ParseLineReport(b.data(), b.size(), &pts)) << "c = 127";
    // The count is read as signed, so byte 0xFF means -1 and not 255. Both values are a valid
    // report without points, and the list must come back empty although earlier calls put points
    // into it.
    for (int c : {0, -1}) {
        b = report(c);
        EXPECT_TRUE(ParseLineReport(b.data(), b.size(), &pts)) << c;
        EXPECT_TRUE(pts.isEmpty());
    }
    b = report(1);
    b[2] = 1;
    EXPECT_FALSE(ParseLineReport(b.data(), b.size(), &pts)) << "byte 2 not 0";
    b = report(1);
    b[3] = 0;
    EXPECT_FALSE(ParseLineReport(b.data(), b.size(), &pts)) << "byte 3 not 1";
    // Extra bytes after the points are allowed, and only as many points as the count says are
    // taken, although eight are filled in.
    b = report(2, 4096);
    EXPECT_TRUE(ParseLineReport(b.data(), b.size(), &pts));
    EXPECT_EQ(pts.size(), 2);
}

TEST(MultiIRViews, ScalingColoursAndTracks) {
    EXPECT_EQ(ScaleLinePoint(32767, 32767, 1920, 1080), QPoint(1920, 1080));
    EXPECT_EQ(ScaleLinePoint(-1, -1, 1920, 1080), QPoint(0, 0));
    // The fraction is cut off before scaling: 16383 * 1920 / 32767 is 959.97, which becomes 959.
    // Scaling 16383.9 directly would give 960.
    EXPECT_EQ(ScaleLinePoint(16383.9, 0, 1920, 1080), QPoint(959, 0));
    EXPECT_EQ(LineColour(0), LineColour(15)) << "ids 0 and 15 alike";
    EXPECT_EQ(LineColour(0), QColor(Qt::red));
    EXPECT_EQ(LineColour(12), QColor(Qt::darkYellow));
    EXPECT_EQ(LineColour(31), QColor(Qt::red));
    // Ids just outside 0 to 31 on either side fall back to black.
    EXPECT_EQ(LineColour(32), QColor(Qt::black));
    EXPECT_EQ(LineColour(-1), QColor(Qt::black));
    // Take keeps a track for each id and returns just the pieces to draw for this report. State 7
    // extends the track of its id; state 4 closes it and moves it to the finished ones.
    LineTracks t;
    auto pt = [](int id, int state, double x, double y) {
        ResultPoint p;
        p.id = int8_t(id), p.state = int8_t(state), p.x = x, p.y = y;
        return p;
    };
    auto seg = t.Take({pt(3, 7, 10, 10)});
    ASSERT_EQ(seg.size(), 1u);
    EXPECT_TRUE(seg[0].dot);
    seg = t.Take({pt(3, 7, 20, 10)});
    ASSERT_EQ(seg.size(), 1u);
    EXPECT_FALSE(seg[0].dot);
    EXPECT_EQ(seg[0].points, (std::vector<QPointF>{{10, 10}, {20, 10}})) << "the new piece from the last drawn point";
    t.Take({pt(3, 4, 99, 99)}); // the lift adds no position
    // The lift closed the old track, so this point begins a new one of length 1 and is not joined
    // to (20, 10).
    t.Take({pt(3, 7, 50, 50)});
    ASSERT_EQ(t.finished().size(), 1u);
    EXPECT_EQ(t.finished()[0].second.size(), 2u);
    ASSERT_EQ(t.current().count(3), 1u);
    EXPECT_EQ(t.current().at(3).size(), 1u);
    // Neither entry may add a finished track: id 5 has nothing to close, and state 2 is not a
    // lift.
    t.Take({pt(5, 4, 0, 0), pt(6, 2, 0, 0)}); // a lift without a track, another state
    EXPECT_EQ(t.finished().size(), 1u);
    // 100,000 reports without a lift: the tracks stay bounded.
    for (int i = 0; i < 100000; ++i) t.Take({pt(9, 7, i % 1000, i / 1000)});
    EXPECT_LE(t.current().at(9).size(), size_t(LineTracks::kMaxTrackPoints));
    EXPECT_LE(t.finished().size(), size_t(LineTracks::kMaxFinishedTracks));
}

// The widgets read their tables and limits from globals, so each test starts from the same values.
// The config is saved whole and put back, as other tests in the same process share it.
class MultiIRViewWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is made, so this comes first and
        // is fatal.
        ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
        saved = ServerConfig;
        g_nMainScreenX = 800, g_nMainScreenY = 600;
        // Here the ranges do not overlap: receiver r scans senders 10r to 10r + 9. Each sender is
        // therefore judged on one receiver alone, and a single dead receiver spoils exactly ten
        // senders.
        g_stCurMultiIRInfo = frame(2, 2, 10, 20);
        g_stCurMultiIRInfo.bottompcbnum = 1;
        g_stCurMultiIRInfo.bottompcbstart[0] = 0, g_stCurMultiIRInfo.bottompcbend[0] = 19;
        g_nMultiIRMirroring = 0;
        ServerConfig.multiirdiff = 15, ServerConfig.multiirbasic = 500, ServerConfig.multiircompare = 33;
    }
    void TearDown() override {
        ServerConfig = saved;
        g_MultiIRErrLists.clear();
        g_stCurMultiIRInfo = MULTIIRINFO{};
    }
    SERVERCONFIGINFO saved;
};

TEST_F(MultiIRViewWindowsTest, TheReceiverAndSenderViewsPaintWorkingTubesGreenAndFaultyOnesRed) {
    // Receiver 2 sees nothing; every other pair is on its baseline.
    const RangeReader reader = [](int r, int, int n, int32_t* c, int32_t* b) {
        // Baselines stay at 2000 for receiver 2 as well, so its current value of 0 is a full loss
        // and not a match of 0 against 0.
        for (int k = 0; k < n; ++k) c[k] = r == 2 ? 0 : 2000, b[k] = 2000;
    };
    RecvImgWidget recv;
    recv.setTableReader(reader);
    recv.InitLayout();
    EXPECT_EQ(recv.size(), QSize(400, 300));
    EXPECT_EQ(recv.faulty(), std::vector<bool>(8, true)) << "every receiver faulty at the start";
    recv.SetRunning(1);
    recv.SetBasicValue(500);
    const QImage r = render(recv);
    const QRect bad = recv.layout().squares[2], good = recv.layout().squares[0];
    EXPECT_EQ(r.pixelColor(bad.center()), QColor(Qt::red));
    // An outline drawn with drawRect has its right side at x + width, one pixel beyond
    // QRect::right(), so the probe hits the green frame. The middle of a working receiver must not
    // be red.
    EXPECT_EQ(r.pixelColor(good.topLeft() + QPoint(good.width(), 1)), QColor(Qt::green));
    EXPECT_NE(r.pixelColor(good.center()), QColor(Qt::red));
    SendImgWidget send;
    send.setTableReader(reader);
    const QImage s = render(send);
    ASSERT_EQ(send.layout().cells.size(), 80u);
    // Receiver 2 alone scans senders 20-29 and sees nothing: those are red.
    for (size_t i = 0; i < send.senders().size(); ++i)
        EXPECT_EQ(send.senders()[i].faulty, i >= 20 && i <= 29) << i;
    for (size_t i = 0; i < send.senders().size(); ++i) {
        const QPoint probe = send.layout().cells[i].center();
        // Cells wholly outside the widget have no pixels in the picture to compare.
        if (!send.layout().cells[i].intersects(send.rect())) continue;
        EXPECT_EQ(s.pixelColor(probe) == QColor(Qt::red), send.senders()[i].faulty) << i;
    }
    // Pictures of both views for a person to look at.
    r.save(kptest::testOutputFile(QStringLiteral("multiir-receiver-view.png")));
    s.save(kptest::testOutputFile(QStringLiteral("multiir-sender-view.png")));
    // The board mark after the bottom edge's only board.
    const QLine mark = send.layout().marks.at(0);
    // p1 is the end near the border and the mark runs 45 pixels upwards from it, so a point 10
    // pixels up lies on the line.
    EXPECT_EQ(s.pixelColor(mark.p1() + QPoint(0, -10)), QColor(Qt::black));
}

TEST_F(MultiIRViewWindowsTest, TheFaultListHasASecondPageForRowsPastTheFirst58) {
    // The three lists are parallel, one entry in each for a row. The receiver stays within 0 to 7,
    // the receivers of the frame, and the rising value makes the rows differ.
    for (int i = 0; i < 100; ++i) {
        g_MultiIRErrLists.recv.push_back(i % 8);
        g_MultiIRErrLists.send.push_back(5); // every row on one sender
        g_MultiIRErrLists.value.push_back(i);
    }
    int backs = 0;
    ErrSendDetailDlg list([&] { ++backs; });
    list.Render();
    // A copy of the image; it keeps the first page's pixels when the list is rendered again.
    const QImage first = list.picture();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the same event on the stack can
    // be sent twice.
    QCoreApplication::sendEvent(&list, &down);
    EXPECT_EQ(list.page(), 1);
    list.Render();
    EXPECT_NE(list.picture(), first);
    QCoreApplication::sendEvent(&list, &down);
    // The first page takes 58 rows and the other 42 fit on the second, so a further Page Down has
    // nowhere to go.
    EXPECT_EQ(list.page(), 1) << "two pages for 100 rows";
    // Rows of page two stand in the left column from the top.
    bool ink = false;
    // Any pixel that is not white along y = 30 will do, so the check does not depend on the font.
    for (int x = 0; x < 320 && !ink; ++x) ink = list.picture().pixelColor(x, 30) != QColor(Qt::white);
    EXPECT_TRUE(ink);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    list.show();
    QCoreApplication::sendEvent(&list, &esc);
    EXPECT_EQ(backs, 1) << "Escape shows the test dialog again";
}

TEST_F(MultiIRViewWindowsTest, TheLineTestWindowDrawsTracksAndClearsWhenReportsStop) {
    int stops = 0;
    CalResultWin win([&] { ++stops; });
    win.resize(800, 600);
    auto report = [](std::initializer_list<std::array<int, 4>> points) { // id, state, x, y
        QByteArray b(64, 0);
        // Byte 2 stays 0 from the fill, which the parser needs along with the 1 in byte 3.
        b[3] = 1;
        b[4] = char(points.size());
        int k = 0;
        for (const auto& p : points) {
            b[5 + 7 * k] = char(p[0]);
            b[7 + 7 * k] = char(p[1]);
            b[8 + 7 * k] = char(p[2] & 0xff), b[9 + 7 * k] = char(p[2] >> 8);
            b[10 + 7 * k] = char(p[3] & 0xff), b[11 + 7 * k] = char(p[3] >> 8);
            ++k;
        }
        return b;
    };
    const QColor grey(128, 128, 128);
    // 16384 * 800 / 32767 is just over 400 and 16384 * 600 / 32767 just over 300, so the point
    // lands on (400, 300).
    win.DataGeted(report({{1, 7, 16384, 16384}}));
    EXPECT_EQ(win.received(), 1) << "counted while paused";
    EXPECT_EQ(win.picture().pixelColor(400, 300), grey) << "not drawn while paused";
    win.startPlay();
    win.DataGeted(report({{1, 7, 16384, 16384}})); // a lone report: a 4 x 4 ellipse
    // The ellipse is centred on the point, so its rim lies 2 pixels to the right; it is not
    // filled.
    EXPECT_EQ(win.picture().pixelColor(402, 300), LineColour(1));
    EXPECT_EQ(win.picture().pixelColor(400, 300), grey) << "the ellipse's middle stays";
    // In window pixels the two tracks begin at (0, 150) and (0, 450). The next report takes both
    // to x = 200, so x = 100 is halfway along each line.
    win.DataGeted(report({{0, 7, 0, 8192}, {15, 7, 0, 24576}}));
    // Points are handled in order within a report: id 0 is drawn to its new position first and
    // lifted after that, which finishes its track while id 15 goes on.
    win.DataGeted(report({{0, 7, 8192, 8192}, {15, 7, 8192, 24576}, {0, 4, 0, 0}}));
    EXPECT_EQ(win.picture().pixelColor(100, 150), LineColour(0));
    EXPECT_EQ(win.picture().pixelColor(100, 450), LineColour(0)) << "ids 0 and 15 alike";
    EXPECT_EQ(win.tracks().finished().size(), 1u);
    win.DataGeted(QByteArray(65, 0));  // not valid: not counted
    win.DataGeted(QByteArray(10, 1));
    // The paused report and the three after startPlay make four.
    EXPECT_EQ(win.received(), 4);
    // Idle: the first check keeps the count, the next one with no new report clears.
    win.checkDataRecvCount();
    EXPECT_EQ(win.picture().pixelColor(100, 150), LineColour(0));
    win.checkDataRecvCount();
    EXPECT_EQ(win.picture().pixelColor(100, 150), grey);
    EXPECT_TRUE(win.tracks().current().empty());
    win.show();
    // This window reacts to the release of Escape, whereas the fault list is sent a key press.
    QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&win, &esc);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(win.paused());
    EXPECT_FALSE(win.isVisible());
}
