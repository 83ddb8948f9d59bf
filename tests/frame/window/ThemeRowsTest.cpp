// The picture rows the command-bar theme paints for each control state.
#include "frame/window/KpThemeRows.h"

#include <gtest/gtest.h>

using namespace kp::frame::theme;

// The state's values read, as the case names show: hot part, kind of press, checked, drop-down
// open, enabled part. The part codes 1 for the whole control, 4 for the command and 5 for the
// arrow recur in the first and last value, so {1, 0, false, false, 5} is a hot control with just
// its arrow enabled.
TEST(ThemeRows, SplitButtonCommandAndArrowRows) {
    struct Case { const char* name; SplitControlState s; int command; int arrow; };
    const Case cases[] = {
        {"idle", {0, 0, false, false, 1}, -1, -1},
        {"hover on the arrow", {5, 0, false, false, 1}, 5, 0},
        {"hover on the command part", {4, 0, false, false, 1}, 0, 4},
        {"hover on the whole control", {1, 0, false, false, 1}, 5, 4},
        {"press on the command part", {4, 1, false, false, 1}, 1, 0},
        {"pressed, pointer moved off", {0, 1, false, false, 1}, 5, 4},
        {"keyboard press, not hot", {0, 2, false, false, 1}, 1, 0},
        {"drop-down open", {5, 0, false, true, 1}, 5, 2},
        {"checked idle", {0, 0, true, false, 1}, 2, 2},
        {"checked hot", {1, 0, true, false, 1}, 3, 4},
        {"checked pressed while hot", {1, 1, true, false, 1}, 1, 0},
        {"checked pressed, not hot", {0, 1, true, false, 1}, 2, 4},
        {"checked and open", {0, 0, true, true, 1}, 5, 2},
        {"disabled", {1, 0, false, false, 0}, -1, -1},
        {"disabled, keyboard selected", {2, 0, false, false, 0}, 5, 4},
        {"only the arrow enabled, hot", {1, 0, false, false, 5}, 4, 4},
        {"only the command enabled, hot", {1, 0, false, false, 4}, 5, 3},
        {"only the command enabled, idle", {0, 0, false, false, 4}, -1, -1},
    };
    for (const Case& c : cases) {
        // Both functions get the same state, because the two parts are painted as a pair: hovering
        // on the command part gives command row 0 but arrow row 4.
        EXPECT_EQ(splitCommandRow(c.s), c.command) << c.name;
        EXPECT_EQ(splitArrowRow(c.s), c.arrow) << c.name;
    }
}

// A grouped strip has its idle picture as row 0, so the plain row moves up by one: -1 becomes 0
// and 4 becomes 5.
TEST(ThemeRows, GroupedStripsShiftByTheIdleRow) {
    const struct { int row; int grouped; } cases[] = {{-1, 0}, {0, 1}, {4, 5}, {5, 6}};
    for (const auto& c : cases) EXPECT_EQ(groupedStripRow(c.row), c.grouped) << c.row;
}

// The item row depends on the height, the arrow row does not: at 30 pixels the item gives -1 while
// the arrow still gives 1.
TEST(ThemeRows, PopupSplitItemRows) {
    struct Case { const char* name; int height; bool enabled; SplitControlState s; int item; int arrow; };
    const Case cases[] = {
        {"30 pixels high: only the arrow part", 30, true, {1, 0, false, false, 1}, -1, 1},
        {"not hot", 40, true, {0, 0, false, false, 1}, 0, 0},
        {"hot on the command part", 40, true, {4, 0, false, false, 1}, 2, 1},
        {"keyboard selected, closed", 40, true, {2, 0, false, false, 1}, 2, 1},
        {"keyboard selected, open", 40, true, {2, 0, false, true, 1}, 1, 2},
        {"hot on the arrow", 40, true, {5, 0, false, false, 1}, 1, 1},
        {"disabled", 40, false, {1, 0, false, false, 0}, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuSplitItemRow(c.height, c.enabled, c.s), c.item) << c.name;
        EXPECT_EQ(menuSplitDropDownRow(c.enabled, c.s), c.arrow) << c.name;
    }
}

TEST(ThemeRows, StatusBarSwitches) {
    struct Case { const char* name; SwitchState s; int row; };
    // The flags are enabled, pressed, checked and hot. Disabled wins over the rest, then pressed,
    // then checked: {true, true, true, true} gives 2, and clearing the first flag gives 5.
    const Case cases[] = {
        {"idle", {true, false, false, false}, 0},   {"hot", {true, false, false, true}, 1},
        {"pressed", {true, true, true, true}, 2},   {"checked", {true, false, true, false}, 3},
        {"checked hot", {true, false, true, true}, 4}, {"disabled", {false, true, true, true}, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(statusSwitchRow(c.s), c.row) << c.name;
    // Left to right, the first switch takes column 0, a middle one 1, the last 2 and a lone one 3.
    // Right to left the tested columns are 3 minus those: 0 becomes 3, 2 becomes 1, 3 becomes 0.
    const struct { int index, count; bool rtl; int column; } columns[] = {
        {0, 1, false, 3}, {0, 3, false, 0}, {1, 3, false, 1}, {2, 3, false, 2},
        {0, 3, true, 3},  {2, 3, true, 1},  {0, 1, true, 0},
    };
    for (const auto& c : columns) EXPECT_EQ(statusSwitchColumn(c.index, c.count, c.rtl), c.column);
    // The last switch is one pixel wider than the others, so a lone switch takes 29, and an empty
    // pane takes no width at all.
    EXPECT_EQ(statusSwitchPaneWidth(3), 28 + 28 + 29);
    EXPECT_EQ(statusSwitchPaneWidth(1), 29);
    EXPECT_EQ(statusSwitchPaneWidth(0), 0);
}
