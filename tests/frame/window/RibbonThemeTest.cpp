// The bars' split buttons under the frame's theme: each part takes the look
// of its row (drawn with the palette), the arrow part has the bars' width.
#include "frame/window/KpRibbonTheme.h"
#include "tests/frame/window/FrameWindowTestKit.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kp::frame;

// Runs each table entry through splitStateOf and the two row functions, then checks that a look
// exists exactly for the rows that are not negative.
TEST(RibbonTheme, EachPartTakesTheLookOfItsRow) {
    kptest::frameWindowApp();
    const QPalette palette;
    const struct {
        const char* what;
        bool hot, onArrow, commandPressed, arrowPressed, checked, popped;
        // A row of -1 means that the part has no look of its own, so the look functions return an
        // empty optional. The two parts get separate rows: hovering on the arrow gives 5 for the
        // command and 0 for the arrow, hovering on the command gives 0 and 4.
        int commandRow, arrowRow;
    } cases[] = {
        {"idle", false, false, false, false, false, false, -1, -1},
        {"hover on the arrow", true, true, false, false, false, false, 5, 0},
        {"hover on the command", true, false, false, false, false, false, 0, 4},
        {"pressing the command", true, false, true, false, false, false, 1, 0},
        {"checked, idle", false, false, false, false, true, false, 2, 2},
        {"drop-down open", true, true, false, true, false, true, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = splitStateOf(true, c.hot, c.onArrow, c.commandPressed, c.arrowPressed, c.checked, c.popped);
        EXPECT_EQ(theme::splitCommandRow(s), c.commandRow);
        EXPECT_EQ(theme::splitArrowRow(s), c.arrowRow);
        // Asked with the expected row, not the computed one, so a wrong row fails only the two
        // checks above.
        EXPECT_EQ(splitCommandLook(c.commandRow, palette).has_value(), c.commandRow >= 0);
        EXPECT_EQ(splitArrowLook(c.arrowRow, palette).has_value(), c.arrowRow >= 0);
    }
    // Rows that mean different looks are told apart.
    EXPECT_NE(splitCommandLook(0, palette)->fill, splitCommandLook(1, palette)->fill);
    EXPECT_NE(splitCommandLook(2, palette)->fill, splitCommandLook(5, palette)->fill);
}

TEST(RibbonTheme, ACheckedSplitButtonIsPaintedWithItsRowsLook) {
    kptest::frameWindowApp();
    applyRibbonTheme();
    // Fatal, because the width and the pixels below mean nothing under another style.
    ASSERT_TRUE(dynamic_cast<KpRibbonTheme*>(QApplication::style()));
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    QAction action(QStringLiteral("Gallery"));
    // The action does not own the menu; the menu is declared first so that it outlives both action
    // and button.
    action.setMenu(&menu);
    QToolButton button;
    button.setDefaultAction(&action);
    // This mode gives the button a separate arrow part.
    button.setPopupMode(QToolButton::MenuButtonPopup);
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    button.resize(120, 30);
    EXPECT_EQ(button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button), KpRibbonTheme::kSplitDropDownWidth);
    // Points close to the edges, to meet the fill and not the caption; the arrow point is at x =
    // 116 of 120.
    const QPoint commandPoint(4, 15), arrowPoint(120 - 4, 4);
    const QImage idle = button.grab().toImage();
    // The button follows its default action, so checking the action is enough to change the second
    // picture.
    action.setCheckable(true);
    action.setChecked(true);
    const QImage checked = button.grab().toImage();
    const QColor checkedFill = splitCommandLook(2, button.palette())->fill;
    // Shows that the match on the next line comes from the checked state and was not there before.
    EXPECT_NE(idle.pixelColor(commandPoint), checkedFill);
    EXPECT_EQ(checked.pixelColor(commandPoint), checkedFill);
    EXPECT_EQ(checked.pixelColor(arrowPoint), splitArrowLook(2, button.palette())->fill);
}

TEST(RibbonTheme, TheStatusBarHasALightAndADarkPartAndSwitchesOfItsWidths) {
    kptest::frameWindowApp();
    applyRibbonTheme();
    QStatusBar bar;
    // A size grip would take room at the right end, next to the last switch.
    bar.setSizeGripEnabled(false);
    auto* message = new QLabel(&bar);
    auto* pane = new QLabel(&bar);
    pane->setFixedWidth(80);
    // The stretch gives the message the spare width, while permanent widgets stay at the right.
    bar.addWidget(message, 1);
    bar.addPermanentWidget(pane);
    QAction bin(QStringLiteral("Recycle bin")), side(QStringLiteral("Frame bar"));
    QPixmap picture(16, 16);
    // A transparent icon lets the fill show at the button's centre, where the pixels are read.
    picture.fill(Qt::transparent);
    for (QAction* a : {&bin, &side}) {
        a->setIcon(QIcon(picture));
        auto* button = new QToolButton(&bar);
        button->setDefaultAction(a);
        button->setAutoRaise(true);
        markStatusSwitch(button);
        bar.addPermanentWidget(button);
    }
    // A plain button on the status bar (no switch) keeps its own size and look.
    QAction wide(QStringLiteral("A button with a long caption"));
    auto* plain = new QToolButton(&bar);
    plain->setDefaultAction(&wide);
    plain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar.addWidget(plain);
    side.setCheckable(true);
    side.setChecked(true);
    bar.resize(600, 28);
    bar.show();
    // The layout must have settled before widths and positions are read.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // Children are listed in the order they were made, so without the plain button index 0 is the
    // switch of bin and index 1 that of side.
    QList<QToolButton*> switches = bar.findChildren<QToolButton*>();
    switches.removeAll(plain);
    ASSERT_EQ(switches.size(), 2);
    EXPECT_GT(plain->width(), 60) << "not sized as a switch";
    EXPECT_EQ(switches[0]->width(), 28);
    EXPECT_EQ(switches[1]->width(), 29) << "the last switch";

    const QImage image = bar.grab().toImage();
    const QPalette& palette = bar.palette();
    // Both labels are empty, so their centres show the bar's own background.
    EXPECT_EQ(image.pixelColor(message->geometry().center()), statusBarLight(palette));
    EXPECT_EQ(image.pixelColor(pane->geometry().center()), statusBarDark(palette));
    // The checked switch (icon transparent) shows the checked row's look; the other one the idle row's.
    EXPECT_EQ(image.pixelColor(switches[1]->geometry().center()), statusSwitchLook(3, palette)->fill);
    EXPECT_EQ(image.pixelColor(switches[0]->geometry().center()), statusSwitchLook(0, palette)->fill);
}
