// Input mode 2: contacts that go down away from the anchor pick the items
// under them and drag them through the gesture core instead of drawing.
#include "InputTestKit.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

using M = CKpModules;

// Reads the position back through the item's own interface, so the assertions see where the item
// really ended up. The tests use whole-number coordinates, which float holds exactly.
QPointF topLeftOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return {x, y};
}

// Switching with the mode text puts the list into input mode 2 and leaves the tool alone. The
// anchor then goes down at 900,700, far from every press in these tests, and the log is cleared
// last so that an empty log speaks only for the test body.
struct GestureFixture : InputFixture {
    GestureFixture() {
        modules->ProcessSwitchModule(0, 0, KpVariant(QStringLiteral("FHZTB")), 0);
        route(M::Anchor, QStringLiteral("0;900;700;"));
        moduleLog().clear();
    }
    // The flag is a global that outlives the fixture; left set, it would carry over into later
    // tests.
    ~GestureFixture() { kp::input::g_singleTouchGesture = 0; }
};

TEST(GestureCore, TablesMakeSingleContactUnitsAndPairs) {
    InputFixture f;
    CProcessCoreGesture* core = f.modules->gestureCore();
    ASSERT_EQ(core->gestureTable(1).size(), 1u);
    EXPECT_EQ(core->gestureTable(1)[0][0].label, QStringLiteral("G"));
    // Two, three and four contacts give n(n-1)/2 pairs: 1, 3 and 6. The index n - 2 maps two
    // contacts to the first entry.
    const size_t pairs[] = {1, 3, 6};
    for (size_t n = 2; n <= 4; ++n) {
        const auto& table = core->gestureTable(n);
        ASSERT_EQ(table.size(), pairs[n - 2]) << n;
        for (const auto& alternative : table) {
            EXPECT_EQ(alternative[0].label, QStringLiteral("S"));
            EXPECT_EQ(alternative[0].positions.size(), 2u);
        }
    }
    // Positions count from 1, so the last pair of four contacts is 3 and 4.
    EXPECT_EQ(core->gestureTable(4).back()[0].positions, (std::vector<int32_t>{3, 4}));
    EXPECT_TRUE(core->gestureTable(5).empty());
}

// The item follows the finger's total offset: from 55,45 to 75,55 is 20,10, which takes it from
// 50,40 to 70,50.
TEST(GestureCore, AFingerAwayFromTheAnchorDragsTheItemUnderIt) {
    GestureFixture f;
    auto item = f.addProbe(50, 40), other = f.addProbe(300, 300);
    f.route(M::TouchDown, touchText(100, 55, 45, 2));
    // A second finger gets a trace and no unit: it moves nothing.
    f.route(M::TouchDown, touchText(101, 305, 305, 2));
    f.route(M::TouchMove, touchText(101, 350, 350, 1));
    f.route(M::TouchMove, touchText(100, 65, 50, 1));
    f.route(M::TouchMove, touchText(100, 75, 55, 1));
    f.route(M::TouchUp, touchText(100, 75, 55, 4));
    f.route(M::TouchUp, touchText(101, 350, 350, 4));
    EXPECT_EQ(topLeftOf(item.get()), QPointF(70, 50));
    EXPECT_EQ(topLeftOf(other.get()), QPointF(300, 300));
    EXPECT_TRUE(moduleLog().isEmpty()) << "nothing was drawn";
    EXPECT_EQ(f.modules->gestureCore()->traceCount(), 0u);
}

// Only item a is under the press, yet both move by the same 5,15 because both are in pen 0's
// selection.
TEST(GestureCore, APressOnThePensSelectionDragsAllOfIt) {
    GestureFixture f;
    auto a = f.addProbe(50, 40), b = f.addProbe(200, 40);
    CKpSelection& own = *f.modules->pen(0)->selection;
    ASSERT_EQ(own.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1), S_OK);
    ASSERT_EQ(own.AddPrimitiveItem(VARIANT_TRUE, b.get(), 1), S_OK);
    f.route(M::BoardDown, boardText(5, 55, 45));
    f.route(M::BoardMove, boardText(5, 60, 60));
    f.route(M::BoardUp, boardText(5, 60, 60));
    EXPECT_EQ(topLeftOf(a.get()), QPointF(55, 55));
    EXPECT_EQ(topLeftOf(b.get()), QPointF(205, 55));
    LONG count = 0;
    own.Count(&count);
    EXPECT_EQ(count, 2) << "the pen keeps its selection";
}

// The item is picked at the down only: the finger that starts on empty ground later passes 55,45,
// inside the item, and still moves nothing. Board pen 2 does press on the item, but unlike pen 5
// it does not drag.
TEST(GestureCore, APressOnNothingAndBoardPenTwoMoveNothing) {
    GestureFixture f;
    auto item = f.addProbe(50, 40);
    f.route(M::TouchDown, touchText(100, 400, 400, 2));
    f.route(M::TouchMove, touchText(100, 55, 45, 1));
    f.route(M::TouchUp, touchText(100, 55, 45, 4));
    f.route(M::BoardDown, boardText(2, 55, 45));
    f.route(M::BoardMove, boardText(2, 90, 90));
    f.route(M::BoardUp, boardText(2, 90, 90));
    EXPECT_EQ(topLeftOf(item.get()), QPointF(50, 40));
    EXPECT_TRUE(moduleLog().isEmpty());
}

} // namespace
