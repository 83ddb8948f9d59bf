// The tray menu as data: the entries of the normal and the error state for
// the switches that change them, and where the menu opens beside the icon.
#include "service/shell/TrayMenu.h"

#include <gtest/gtest.h>

namespace {

// The id loop below skips this value, because a separator has no slot name to check.
constexpr int S = kTraySeparator;

// The connected count follows from the list, so board({0}) is one connected board of type 0.
// Inputs not set here keep their defaults.
TrayMenuInputs board(std::initializer_list<int> types) {
    TrayMenuInputs in;
    in.connected = int(types.size());
    in.boardTypes = QList<int>(types);
    return in;
}

} // namespace

TEST(TrayMenuTest, EntriesOfEachStateFollowTheSwitches) {
    struct Case {
        const char* name;
        TrayMenuInputs in;
        bool normal;
        QList<int> entries;
    };
    std::vector<Case> cases;
    cases.push_back({"no board: error menu", {}, false, {S, 136, 137}});
    cases.push_back({"one board: full menu", board({0}), true, {130, S, 136, 137}});
    {
        TrayMenuInputs in = board({0});
        // With this value 130 gives way to two entries, 664 and 665, each followed by its own
        // separator.
        in.dual = 3;
        cases.push_back({"DUAL 3: half-screen calibrations in place of 130", in, true, {664, S, 665, S, 136, 137}});
    }
    {
        TrayMenuInputs in = board({0});
        in.writeflash = 1;
        in.hotkeytestpage = 1;
        in.simulatehotkey = 1;
        in.lineartest = 1;
        in.lighttest = 1;
        in.remotediagnose = 1;
        in.config = 1;
        cases.push_back({"every switch on",
                         in,
                         true,
                         {450, S, 130, S, 134, S, 487, S, 570, S, 609, S, 593, S, 650, S, 505, S, 507, S, 136, 137}});
        // The case above holds its own copy, so changing the inputs here leaves it alone. Every
        // switch stays on, and only 593, 650, 505 and 507 drop out of the list.
        in.manufacture = 17;
        cases.push_back({"edition 17 offers no remote diagnosis or configuration",
                         in,
                         true,
                         {450, S, 130, S, 134, S, 487, S, 570, S, 609, S, 136, 137}});
    }
    {
        TrayMenuInputs in = board({8});
        in.multiirtest = 1;
        cases.push_back({"multi-IR board with the multi-IR test on", in, true, {130, S, 545, S, 136, 137}});
        // One board stays connected and the test switch stays on, so the missing 545 comes from
        // the board type alone.
        in.boardTypes = {0};
        cases.push_back({"no multi-IR board: no multi-IR test", in, true, {130, S, 136, 137}});
    }
    {
        TrayMenuInputs in;
        in.writeflash = 1;
        in.dongle = true;
        in.hotkeytestpage = 1;
        in.remotediagnose = 1;
        in.multiirtest = 1;
        in.lighttest = 1;
        in.config = 1;
        // Lists are compared exactly, so the two separators in a row after 450 are part of the
        // expected result.
        cases.push_back({"error menu with every switch on",
                         in,
                         false,
                         {450, S, S, 515, S, 540, S, 593, S, 545, S, 609, S, 650, S, 505, S, 507, S, 136, 137}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrayState s = BuildTrayState(c.in);
        EXPECT_EQ(s.normal, c.normal);
        EXPECT_EQ(s.entries, c.entries);
        EXPECT_EQ(s.toolTipId, c.normal ? 139 : 171);
        EXPECT_TRUE(s.menuAttached);
        // An id without a slot gives an empty name, as 4242 does in the next test, so an entry
        // added without its slot fails here.
        for (int id : s.entries)
            if (id != S) EXPECT_STRNE(TraySlotName(id), "") << id;
    }
}

TEST(TrayMenuTest, PictureShowsTouchStateAndAFailedLookupLeavesNoContextMenu) {
    TrayMenuInputs in = board({0});
    EXPECT_EQ(BuildTrayState(in).picture, ":/images/iconok.png");
    in.enableTouch = 0;
    EXPECT_EQ(BuildTrayState(in).picture, ":/images/disable.png");
    // Touch is still off from the step before, so this also checks that the error picture wins
    // over the disabled one.
    in.connected = 0;
    EXPECT_EQ(BuildTrayState(in).picture, ":/images/iconerror.png");
    in = board({0});
    in.slotLookupFailed = true;
    EXPECT_FALSE(BuildTrayState(in).menuAttached);
    EXPECT_STREQ(TraySlotName(137), "DealWithQuit");
    EXPECT_STREQ(TraySlotName(4242), "");
}

TEST(TrayMenuTest, MenuOpensBesideTheIconAndFlipsNearTheScreenEdges) {
    // Each row gives the icon point and the expected menu corner, for a 200 by 300 menu on a 1920
    // by 1080 screen. Each axis is decided separately: 20 past the point if the menu fits,
    // otherwise the menu size plus 10 before it. At 1700 the right edge is 1700 + 20 + 200 = 1920
    // and still fits; 1701 flips to 1701 - 200 - 10 = 1491.
    const struct {
        int px, py, x, y;
    } cases[] = {
        {100, 100, 120, 120},    // room right and below
        {1800, 100, 1800 - 200 - 10, 120},
        {100, 1000, 120, 1000 - 300 - 10},
        {1900, 1060, 1900 - 210, 1060 - 310}, // bottom-right corner: above and to the left
        {1700, 760, 1720, 780},  // exactly at the limits: still beside
        {1701, 761, 1491, 451},
    };
    for (const auto& c : cases) {
        const TrayMenuPlace p = PlaceTrayMenu(c.px, c.py, 200, 300, 1920, 1080);
        EXPECT_EQ(p.x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(p.y, c.y) << c.px << "," << c.py;
    }
}
