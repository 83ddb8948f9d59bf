// Scripted pointer messages (texts in) and the module calls they become
// (calls out): the module list's routing of mouse, touch contacts and board
// pens to their own pen records, and the drawing core behind it.
#include "InputTestKit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kptest;

namespace {

using M = CKpModules;
// Plays scripted messages through the fixture's route call and compares the entries that the
// modules write to one shared log with a list written out by hand. An entry names the pen record,
// the call, the point and the pressure, so a contact that reaches the wrong pen shows up as a
// different text. Later tests also look at the core's trace and unit counts, the boxes of the
// drawn items and the undo count, and a second table feeds in texts that must cause no module
// call. Test bodies build their own InputFixture, so no pen stays bound from one case to the next.
struct Msg {
    UINT message;
    QString text;
};
// The calls list must match the log in full and in order. An empty list is a real expectation: the
// messages are taken and no module hears of them.
struct RouteCase {
    const char* name;
    std::function<void(InputFixture&)> setup;
    std::vector<Msg> messages;
    QStringList calls;
};

// Process-wide core switches go back to their start values after each case.
struct CoreSwitches {
    // A destructor does the restoring so that it also runs when a test body returns early or
    // throws. The switches outlive the fixture, and a value left behind would leak into whichever
    // case runs next.
    ~CoreSwitches() {
        kp::input::g_coreLayout = 1;
        kp::input::g_singleTouchGesture = 0;
    }
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// without it a failing case would be shown as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class RouteTable : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTable, MessagesBecomeTheCallsOfTheirOwnPens) {
    // Declared before the fixture, so it is destroyed after it: the switches go back once the
    // module list is gone.
    CoreSwitches restore;
    InputFixture f;
    const RouteCase& c = GetParam();
    if (c.setup) c.setup(f);
    // Setup may switch tools or change modes. Whatever that logs is dropped, so the comparison
    // covers the scripted messages alone.
    moduleLog().clear();
    for (const Msg& m : c.messages) f.route(m.message, m.text);
    EXPECT_EQ(moduleLog(), c.calls) << c.name;
}

// An empty function converts to false, which is what the test body checks before the call; calling
// it unchecked would throw.
const auto noSetup = std::function<void(InputFixture&)>();

// Unless a setup changes it, the mouse draws with pen 0 and other contacts take records from pen 1
// in order of arrival, whatever their device number: board pens 5 and 6 become P1 and P2, as do
// touch contacts 100 and 101. Coordinates are truncated, not rounded, so 10.9;20.2 is logged as
// 10,20. In the anchor case the anchor is (100, 100): the contact at (120, 100) stays silent
// through its up, while the one at (104, 103) draws and may then move on to (110, 110).
INSTANTIATE_TEST_SUITE_P(
    Scripts, RouteTable,
    ::testing::Values(
        RouteCase{"mouse stroke", noSetup,
                  {{M::MouseDown, mouseText(10, 20)}, {M::MouseMove, mouseText(15, 25)}, {M::MouseUp, mouseText(15, 25)}},
                  {"P0 down 10,20 -0.5", "P0 drag 15,25 -0.5", "P0 up 15,25 -0.5"}},
        RouteCase{"fractions are cut off", noSetup,
                  {{M::MouseDown, QStringLiteral("0;10.9;20.2;0;-0.5;0;")}, {M::MouseUp, mouseText(11, 21)}},
                  {"P0 down 10,20 -0.5", "P0 up 11,21 -0.5"}},
        RouteCase{"up without down", noSetup, {{M::MouseUp, mouseText(1, 1)}}, {}},
        RouteCase{"second down while writing", noSetup,
                  {{M::MouseDown, mouseText(1, 1)}, {M::MouseDown, mouseText(30, 30)}, {M::MouseUp, mouseText(2, 2)}},
                  {"P0 down 1,1 -0.5", "P0 up 2,2 -0.5"}},
        RouteCase{"two board pens interleaved", noSetup,
                  {{M::BoardDown, boardText(5, 10, 10)},
                   {M::BoardDown, boardText(6, 50, 50)},
                   {M::BoardMove, boardText(5, 12, 12)},
                   {M::BoardMove, boardText(6, 52, 52)},
                   {M::BoardUp, boardText(5, 12, 12)},
                   {M::BoardMove, boardText(6, 54, 54)},
                   {M::BoardUp, boardText(6, 54, 54)}},
                  {"P1 down 10,10 -0.5", "P2 down 50,50 -0.5", "P1 drag 12,12 -0.5", "P2 drag 52,52 -0.5",
                   "P1 up 12,12 -0.5", "P2 drag 54,54 -0.5", "P2 up 54,54 -0.5"}},
        RouteCase{"board move of a pen that is not down", noSetup, {{M::BoardMove, boardText(5, 1, 1)}}, {}},
        RouteCase{"primary contact is left to the mouse", noSetup,
                  {{M::TouchDown, touchText(40, 5, 5, 2, true)}, {M::TouchMove, touchText(40, 6, 6, 1, true)},
                   {M::TouchUp, touchText(40, 6, 6, 4, true)}},
                  {}},
        RouteCase{"two fingers", noSetup,
                  {{M::TouchDown, touchText(100, 5, 5, 2)},
                   {M::TouchDown, touchText(101, 70, 70, 2)},
                   {M::TouchMove, touchText(101, 72, 71, 1)},
                   {M::TouchUp, touchText(100, 5, 5, 4)},
                   {M::TouchUp, touchText(101, 72, 71, 4)}},
                  {"P1 down 5,5 -0.5", "P2 down 70,70 -0.5", "P2 drag 72,71 -0.5", "P1 up 5,5 -0.5",
                   "P2 up 72,71 -0.5"}},
        RouteCase{"pen change ends the stroke at the last mouse point", noSetup,
                  {{M::MouseDown, mouseText(10, 10)},
                   {M::MouseMove, mouseText(20, 20)},
                   {M::PenChange, QStringLiteral("3;")},
                   {M::PenChange, QStringLiteral("3;")},
                   {M::MouseDown, mouseText(5, 5)},
                   {M::MouseUp, mouseText(6, 6)}},
                  {"P0 down 10,10 -0.5", "P0 drag 20,20 -0.5", "P0 up 20,20 -0.5", "P3 down 5,5 -0.5", "P3 up 6,6 -0.5"}},
        RouteCase{"the combined pen takes the extra value as pressure",
                  [](InputFixture& f) { f.modules->ProcessSwitchModule(4, 0, KpVariant(), 0); },
                  {{M::BoardDown, boardText(5, 10, 10, 77)}, {M::BoardUp, boardText(5, 10, 10, 78)},
                   {M::MouseDown, mouseText(3, 3)}},
                  {"P1 down 10,10 77", "P1 up 10,10 78", "P0 down 3,3 0"}},
        RouteCase{"input mode 3 ignores a contact away from the anchor",
                  [](InputFixture& f) { f.modules->ProcessSwitchModule(0, 0, KpVariant(QStringLiteral("FHZTC")), 0); },
                  {{M::Anchor, QStringLiteral("0;100;100;")},
                   {M::TouchDown, touchText(100, 120, 100, 2)},
                   {M::TouchMove, touchText(100, 125, 100, 1)},
                   {M::TouchUp, touchText(100, 125, 100, 4)},
                   {M::TouchDown, touchText(101, 104, 103, 2)},
                   {M::TouchMove, touchText(101, 110, 110, 1)},
                   {M::TouchUp, touchText(101, 110, 110, 4)}},
                  {"P1 down 104,103 -0.5", "P1 drag 110,110 -0.5", "P1 up 110,110 -0.5"}},
        RouteCase{"only the current pen draws while multi-pen input is off",
                  [](InputFixture& f) { f.modules->core()->setMultiPen(false); },
                  {{M::BoardDown, boardText(5, 10, 10)}, {M::MouseDown, mouseText(3, 3)},
                   {M::BoardUp, boardText(5, 10, 10)}, {M::MouseUp, mouseText(4, 4)}},
                  {"P0 down 3,3 -0.5", "P0 up 4,4 -0.5"}},
        RouteCase{"a claimed board pen's repeated down is refused",
                  [](InputFixture& f) { f.modules->SetDeviceType(7); },
                  {{M::BoardDown, boardText(5, 10, 10)},
                   {M::BoardDown, boardText(5, 90, 90)},
                   {M::BoardMove, boardText(5, 11, 11)},
                   {M::BoardUp, boardText(5, 11, 11)},
                   {M::BoardDown, boardText(5, 20, 20)}},
                  {"P1 down 10,10 -0.5", "P1 drag 11,11 -0.5", "P1 up 11,11 -0.5", "P1 down 20,20 -0.5"}},
        RouteCase{"a second contact ends at once while pen 0 selects",
                  [](InputFixture& f) {
                      // The expected log has a single entry, the mouse press of pen 0. The board
                      // contact's down, move and up add nothing, although in the other cases such
                      // a contact would draw as P1.
                      f.modules->SetPensSame(VARIANT_FALSE);
                      f.modules->ProcessSwitchModule(6, 0, KpVariant(), 0);
                  },
                  {{M::MouseDown, mouseText(300, 300)}, {M::BoardDown, boardText(1, 10, 10)},
                   {M::BoardMove, boardText(1, 12, 12)}, {M::BoardUp, boardText(1, 12, 12)}},
                  {"P0 down 300,300 -0.5"}}));

// Nine contacts at once: eight draw, the ninth has a trace and no unit;
// eleven pen records leave the eleventh and twelfth contact unbound.
TEST(ProcessCore, ContactsBeyondTheTablesAndThePensAreDropped) {
    // Board contacts start at pen 1, so eleven records can bind ten of the twelve contacts. That
    // gives 10 traces, and the unit limit of 8 decides how many of those log a down.
    InputFixture f;
    // Contacts that find no record or no unit still return S_OK: running out of room is not
    // reported as an error to the sender.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f.route(M::BoardDown, boardText(20 + i, 10 * i, 5)), S_OK);
    EXPECT_EQ(moduleLog().filter(QStringLiteral(" down ")).size(), 8);
    EXPECT_EQ(f.modules->core()->traceCount(), 10u);
    EXPECT_EQ(f.modules->core()->unitCount(), 8u);
    for (int i = 0; i < 12; ++i) f.route(M::BoardUp, boardText(20 + i, 10 * i, 5));
    // The number of ups equals the number of downs, so a contact that was dropped on the way in
    // does not produce a stray up when it lifts.
    EXPECT_EQ(moduleLog().filter(QStringLiteral(" up ")).size(), 8);
    EXPECT_EQ(f.modules->core()->traceCount(), 0u);
    // -1 is VARIANT_TRUE, so the check below also fails if IsWriting leaves its out parameter
    // untouched.
    VARIANT_BOOL writing = -1;
    f.modules->IsWriting(&writing);
    EXPECT_EQ(writing, VARIANT_FALSE);
    // A devicePenId of -1 marks a free record. One that kept its number after the lift would be
    // lost to later contacts, so all eleven, 0 to 10, are looked at.
    for (int pen = 0; pen < 11; ++pen) EXPECT_EQ(f.modules->pen(pen)->devicePenId, -1) << pen;
}

TEST(ProcessCore, TablesHoldOneAlternativePerContact) {
    InputFixture f;
    // Table n has one entry per contact, and entry j holds the single position j + 1, counted from
    // 1. For n = 3 the entries are 1, 2 and 3, all labelled D.
    for (size_t n = 1; n <= 8; ++n) {
        const auto& table = f.modules->core()->table(n);
        ASSERT_EQ(table.size(), n) << n;
        for (size_t j = 0; j < n; ++j) {
            // ASSERT rather than EXPECT, because the next lines index element 0 and must not run
            // on an empty entry.
            ASSERT_EQ(table[j].size(), 1u);
            EXPECT_EQ(table[j][0].positions, std::vector<int32_t>{int32_t(j + 1)});
            EXPECT_EQ(table[j][0].label, QStringLiteral("D"));
        }
    }
    // Contact counts outside 1 to 8 give an empty table instead of reading past the end.
    EXPECT_TRUE(f.modules->core()->table(9).empty());
    EXPECT_TRUE(f.modules->core()->table(0).empty());
}

// Four board pens write at the same time; each leaves its own item.
TEST(MultiPen, FourPensDrawFourStrokesOnOneSlide) {
    InputFixture f;
    const qsizetype before = f.undoCount();
    // Starts are listed top row first and left before right, the same order the sort below
    // produces, so pen n is compared with box n - 1.
    const int start[4][2] = {{10, 10}, {200, 10}, {10, 200}, {200, 200}};
    for (int pen = 1; pen <= 4; ++pen) f.route(M::BoardDown, boardText(pen, start[pen - 1][0], start[pen - 1][1]));
    // All pens advance one step before any takes its next, so points kept in a shared place would
    // mix the strokes. The slope differs by pen: pen 3 goes from (10, 200) to (70, 260), a 60 by
    // 60 box.
    for (int step = 1; step <= 20; ++step)
        for (int pen = 1; pen <= 4; ++pen)
            f.route(M::BoardMove, boardText(pen, start[pen - 1][0] + 3 * step, start[pen - 1][1] + pen * step));
    // The lift repeats the point of step 20, so it adds nothing to the expected box.
    for (int pen = 1; pen <= 4; ++pen)
        f.route(M::BoardUp, boardText(pen, start[pen - 1][0] + 60, start[pen - 1][1] + pen * 20));

    // Each stroke is one undo step of its own, even though the four were written at the same time.
    EXPECT_EQ(f.undoCount(), before + 4);
    const auto items = f.items()->items(CKpPrimitiveItems::List::Shown);
    ASSERT_EQ(items.size(), 4u);
    std::vector<QRectF> boxes;
    for (IKpPrimitiveItem* item : items) {
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        boxes.emplace_back(x, y, w, h);
    }
    // Items are listed in whatever order the strokes were finished, so position identifies the
    // pen. The x value decides only between boxes with the same top.
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) {
        return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
    });
    for (int pen = 1; pen <= 4; ++pen) {
        const QRectF want(start[pen - 1][0], start[pen - 1][1], 60, pen * 20);
        const QRectF& got = boxes[size_t(pen - 1)];
        // An edge may be off by 1.5. A width or height depends on two edges, which is why its
        // tolerance is 3.
        EXPECT_NEAR(got.x(), want.x(), 1.5) << pen;
        EXPECT_NEAR(got.y(), want.y(), 1.5) << pen;
        EXPECT_NEAR(got.width(), want.width(), 3) << pen;
        EXPECT_NEAR(got.height(), want.height(), 3) << pen;
    }
    // Every pen's calls carry its own record.
    for (int pen = 1; pen <= 4; ++pen)
        EXPECT_EQ(moduleLog().filter(QStringLiteral("P%1 drag").arg(pen)).size(), 20) << pen;
}

// Eight boards draw at once with the pens apart (each board's pen its own
// record, as the board service's eight board slots give them) and the pointer
// not following the pens: every board leaves its own stroke where it drew.
TEST(MultiPen, EightBoardsWithPensApartDrawEightStrokes) {
    InputFixture f;
    // With these two settings board b writes through record b, starting at P0. The four-pen test
    // above leaves them alone, and its pens 1 to 4 land on P1 to P4.
    f.modules->SetPensSame(VARIANT_FALSE);
    f.modules->SetDeviceType(1000); // the current pen draws from its board messages
    constexpr int kBoards = CKpModules::kBoardPens;
    static_assert(kBoards == 8);
    const qsizetype before = f.undoCount();
    // Tops lie 50 apart and the height grows by 20 per board. Board 2 runs from (50, 130) to (110,
    // 190), which makes a 60 by 60 box.
    auto at = [](int board, int step) { return QPoint(10 + 20 * board + 3 * step, 30 + 50 * board + (board + 1) * step); };
    for (int b = 0; b < kBoards; ++b) f.route(M::BoardDown, boardText(b, at(b, 0).x(), at(b, 0).y()));
    for (int step = 1; step <= 20; ++step)
        for (int b = 0; b < kBoards; ++b) f.route(M::BoardMove, boardText(b, at(b, step).x(), at(b, step).y()));
    for (int b = 0; b < kBoards; ++b) f.route(M::BoardUp, boardText(b, at(b, 20).x(), at(b, 20).y()));

    EXPECT_EQ(f.undoCount(), before + kBoards);
    const auto items = f.items()->items(CKpPrimitiveItems::List::Shown);
    ASSERT_EQ(items.size(), size_t(kBoards));
    std::vector<QRectF> boxes;
    for (IKpPrimitiveItem* item : items) {
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        boxes.emplace_back(x, y, w, h);
    }
    // Sorting by the top edge alone is enough to give board order, since the tops differ by 50 and
    // the tolerance is 1.5.
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) { return a.y() < b.y(); });
    for (int b = 0; b < kBoards; ++b) {
        SCOPED_TRACE(b);
        // A stroke joined to another board's points would stretch its box.
        const QRectF want(at(b, 0), at(b, 20));
        // A QRectF made from two corners has their plain difference as its size, 60 wide for each
        // board, with no extra pixel as in QRect.
        const QRectF& got = boxes[size_t(b)];
        EXPECT_NEAR(got.x(), want.x(), 1.5);
        EXPECT_NEAR(got.y(), want.y(), 1.5);
        EXPECT_NEAR(got.width(), want.width(), 3);
        EXPECT_NEAR(got.height(), want.height(), 3);
        EXPECT_EQ(moduleLog().filter(QStringLiteral("P%1 drag").arg(b)).size(), 20);
        EXPECT_EQ(f.modules->pen(b)->devicePenId, -1) << "the pen record stays bound after the lift";
    }
}

// Two kinds of outcome share the table: E_INVALIDARG for a text that cannot be read as its
// message, and S_OK for one that is readable but has nothing to act on. Neither may reach a
// module.
struct BadText {
    UINT message;
    const char* text;
    HRESULT result;
};

void PrintTo(const BadText& b, std::ostream* os) { *os << b.message << " \"" << b.text << '"'; }

class BadInput : public ::testing::TestWithParam<BadText> {};

TEST_P(BadInput, IsRefusedAndChangesNothing) {
    InputFixture f;
    const BadText& b = GetParam();
    EXPECT_EQ(f.route(b.message, QString::fromLatin1(b.text)), b.result) << b.text;
    EXPECT_TRUE(moduleLog().isEmpty()) << b.text;
    // A refused PenChange must not move the current pen; the mouse press at the end would
    // otherwise be logged under another number.
    EXPECT_EQ(f.modules->currentPen(), 0);
    VARIANT_BOOL writing = -1;
    f.modules->IsWriting(&writing);
    EXPECT_EQ(writing, VARIANT_FALSE) << b.text;
    // The list still works afterwards.
    f.route(M::MouseDown, mouseText(1, 2));
    EXPECT_EQ(moduleLog(), QStringList{"P0 down 1,2 -0.5"});
}

// Refused texts have too few fields, letters in a number ("ten", "20x"), a value too large for 32
// bits, or a pen outside 0 to 10, such as 11 and -1. A touch text needs nine fields: the down with
// eight is an error, while the up with nine is accepted and ignored because contact 555 never went
// down. An unknown message number is ignored whatever its text says.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadInput,
    ::testing::Values(BadText{M::MouseDown, "", E_INVALIDARG}, BadText{M::MouseDown, "0;10;20;", E_INVALIDARG},
                      BadText{M::MouseDown, "0;ten;20;0;-0.5;0;", E_INVALIDARG},
                      BadText{M::MouseDown, "0;10;20x;0;-0.5;0;", E_INVALIDARG},
                      BadText{M::MouseDown, "0;99999999999;20;0;-0.5;0;", E_INVALIDARG},
                      BadText{M::BoardDown, "5;10;;;;", E_INVALIDARG},
                      BadText{M::BoardDown, "-7;10;10;0;-0.5;0;", S_OK},
                      BadText{M::TouchDown, "0;10;10;0;-0.5;0;100;2;", E_INVALIDARG},
                      BadText{M::PenChange, "11;", E_INVALIDARG}, BadText{M::PenChange, "-1;", E_INVALIDARG},
                      BadText{M::PenChange, "x;", E_INVALIDARG}, BadText{M::TouchUp, "0;1;1;0;-0.5;0;555;4;0;", S_OK},
                      BadText{M::BoardUp, "9;1;1;0;-0.5;0;", S_OK}, BadText{9999, "whatever", S_OK}));

TEST(Routing, MessagesAreRefusedWhileRecordedCommandsPlayBack) {
    InputFixture f;
    f.presentation->commandBuffer()->ResetPlayback(); // state 0: playing
    // Pointer input during playback fails with E_FAIL and logs nothing, so live strokes cannot mix
    // with the recorded ones.
    EXPECT_EQ(f.route(M::MouseDown, mouseText(7, 8)), E_FAIL);
    EXPECT_TRUE(moduleLog().isEmpty());
    // The last mouse position is taken from the message even though the press itself is refused.
    EXPECT_EQ(kp::input::g_lastMouseX, 7);
    EXPECT_EQ(kp::input::g_lastMouseY, 8);
    f.presentation->commandBuffer()->FinishPlayback();
    EXPECT_EQ(f.route(M::MouseDown, mouseText(7, 8)), S_OK);
    // One entry, not two: the refused press was dropped, not kept back to be delivered when
    // playback ends.
    EXPECT_EQ(moduleLog().size(), 1);
}

} // namespace
