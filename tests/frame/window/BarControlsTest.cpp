// The bars' tooltips with shortcut keys and the table-size selector.
#include "frame/window/KpBarControls.h"
#include "tests/frame/window/FrameWindowTestKit.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kp::frame;

// The shortcut is added in brackets only when it is asked for, is not empty, and the tip is plain
// text with something in it. Markup comes back unchanged even with show set, and an empty tip
// stays empty rather than becoming a lone "(Ctrl+S)".
TEST(BarControls, TooltipsNameTheShortcutUnlessTheyAreMarkup) {
    const struct { const char* tip; const char* shortcut; bool show; const char* expected; } cases[] = {
        {"Save", "Ctrl+S", true, "Save (Ctrl+S)"},
        {"Save", "Ctrl+S", false, "Save"},
        {"Save", "", true, "Save"},
        {"<b>Save</b>", "Ctrl+S", true, "<b>Save</b>"},
        {"", "Ctrl+S", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tooltipWithShortcut(c.tip, c.shortcut, c.show), QString::fromLatin1(c.expected)) << c.tip << c.show;

    kptest::frameWindowApp();
    CTooltipToolBar bar;
    QAction save(QStringLiteral("Save"));
    save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    bar.addAction(&save);
    bar.resize(200, 40);
    bar.show();
    // Points given to tooltipAt are in the bar's own coordinates, which is what a child button's
    // geometry uses.
    const QPoint on = bar.widgetForAction(&save)->geometry().center();
    // The key's name differs between platforms, so the expected text is built from the native form
    // instead of a fixed "Ctrl+S".
    EXPECT_EQ(bar.tooltipAt(on), QStringLiteral("Save (%1)").arg(save.shortcut().toString(QKeySequence::NativeText)));
    bar.showShortcutsInTooltips = false;
    EXPECT_EQ(bar.tooltipAt(on), "Save");
    // This point is inside the 200 x 40 bar but to the right of its single button, so no control
    // is under it.
    EXPECT_TRUE(bar.tooltipAt(QPoint(190, 20)).isEmpty());
}

TEST(BarControls, PopupBarsShowTooltipsOnlyWhenAskedAndNeverOverAnOpenDropDown) {
    kptest::frameWindowApp();
    CTooltipToolBar bar;
    QAction pen(QStringLiteral("Pen"));
    pen.setToolTip(QStringLiteral("Pen"));
    // This number is the id that the shortcutOf function below is asked about; the action itself
    // has no shortcut.
    pen.setData(37028);
    QAction shapes(QStringLiteral("Shapes"));
    QMenu drop;
    drop.addAction(QStringLiteral("Line"));
    shapes.setMenu(&drop);
    bar.addAction(&pen);
    bar.addAction(&shapes);
    bar.resize(240, 40);
    bar.show();
    const QPoint on = bar.widgetForAction(&pen)->geometry().center();
    ASSERT_EQ(bar.tooltipAt(on), "Pen");
    bar.hide();
    bar.popupBar = true;
    EXPECT_TRUE(bar.tooltipAt(on).isEmpty()) << "a popup not yet shown has no tooltip";
    bar.show();
    EXPECT_TRUE(bar.tooltipAt(on).isEmpty()) << "popup-bar tooltips are off";
    bar.setControlFlags(&pen, CTooltipToolBar::kTooltipInPopup);
    EXPECT_EQ(bar.tooltipAt(on), "Pen");
    // With the flag cleared again, the next tooltip can come only from the bar-wide option.
    bar.setControlFlags(&pen, 0);
    bar.popupBarTooltips = true;
    // The frame's shortcut table names the key of a control that has none of its own.
    bar.shortcutOf = [](int32_t id) { return id == 37028 ? QStringLiteral("P") : QString(); };
    EXPECT_EQ(bar.tooltipAt(on), "Pen (P)");
    // popup() returns at once, so the checks go on while the menu is open. The point asked about
    // is over Pen, not Shapes: one open drop-down silences the other controls too.
    drop.popup(bar.mapToGlobal(QPoint(0, 40)));
    EXPECT_TRUE(bar.tooltipAt(on).isEmpty()) << "a control's drop-down is open";
    drop.hide();
    EXPECT_EQ(bar.tooltipAt(on), "Pen (P)");
    bar.showTooltips = false;
    EXPECT_TRUE(bar.tooltipAt(on).isEmpty());
    // An ordinary bar shows tooltips whatever the popup options say.
    CTooltipToolBar plain;
    // One action may stand on several bars, each with its own button, so the point is taken from
    // this bar. It has no shortcutOf, hence "Pen" without a key.
    plain.addAction(&pen);
    plain.resize(240, 40);
    plain.show();
    EXPECT_EQ(plain.tooltipAt(plain.widgetForAction(&pen)->geometry().center()), "Pen");
}

TEST(BarControls, TheTableSelectorGrowsWithThePointerUpToItsLargestGrid) {
    kptest::frameWindowApp();
    CControlTable table;
    EXPECT_EQ(table.shown(), QSize(10, 8));
    const int cell = CControlTable::kCell;
    EXPECT_EQ(cell, 12);
    // The moves run in order on one table, because the shown grid keeps its growth. A cell is the
    // offset divided by 12, plus one: x = 51 gives column 5, y = 27 gives row 3. The grid then
    // grows to one more than the hovered cell, and never shrinks on leaving.
    const struct { QPoint at; QSize hovered, shown; } moves[] = {
        {{5, 5}, {1, 1}, {10, 8}},
        {{4 * cell + 3, 2 * cell + 3}, {5, 3}, {10, 8}},
        {{9 * cell + 3, 7 * cell + 3}, {10, 8}, {11, 9}},   // the edge: one spare row and column
        {{10 * cell + 3, 8 * cell + 3}, {11, 9}, {12, 10}},
        {{-4, 5}, {0, 0}, {12, 10}},                       // outside: nothing hovered
    };
    for (const auto& m : moves) {
        table.hoverAt(m.at);
        EXPECT_EQ(table.hovered(), m.hovered) << m.at.x() << "," << m.at.y();
        EXPECT_EQ(table.shown(), m.shown) << m.at.x() << "," << m.at.y();
    }
    // Walking along the last cell grows the grid to 22 x 22 and no further.
    for (int i = 0; i < 40; ++i) table.hoverAt(QPoint(table.shown().width() * cell - 3, table.shown().height() * cell - 3));
    // From 12 x 10 the width needs ten moves and the height twelve; the rest of the forty stay on
    // the last cell and show that the limit holds.
    EXPECT_EQ(table.shown(), QSize(22, 22));
    EXPECT_EQ(table.hovered(), QSize(22, 22));
    // x = 267 would be column 23. The row is still valid, but both numbers drop to zero.
    table.hoverAt(QPoint(22 * cell + 3, 5));
    EXPECT_EQ(table.hovered(), QSize(0, 0)) << "past the largest grid";
    // A release picks the hovered size.
    QSize picked;
    table.picked = [&](QSize s) { picked = s; };
    const QPoint at(2 * cell + 3, 3 * cell + 3);
    // Nothing was hovered before this, so the size must come from the release's own position: (27,
    // 39) is column 3, row 4.
    QMouseEvent release(QEvent::MouseButtonRelease, at, table.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&table, &release);
    EXPECT_EQ(picked, QSize(3, 4));
}
