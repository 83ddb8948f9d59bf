// The side panel's handle over a host with fixed mouse positions: the panel
// held out against the canvas, tucked away with the canvas repainted and the
// handle shown, the 10-pixel side rule, the dual-board events.
#include "frame/window/KpPaneShapeWnd.h"

#include "frame/window/KpDualBoard.h"

#include "tests/frame/window/FrameWindowTestKit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Xlib's names last: they clash with Qt's.
#include "tests/frame/window/XInputKit.h"

namespace {

using kp::frame::CPaneShapeWnd;

class Host : public kp::frame::PaneShapeHost {
public:
    bool visible = true;
    QRect canvas{100, 100, 800, 600};
    QRect aid{1000, 100, 800, 600};
    bool aidShown = false;
    QWidget* panel = nullptr;
    int side = 1;
    bool autoHideButton = true, autoHide = true;
    QPoint mouse{0, 0};
    QStringList repaints, events, commands;
    bool dualFlag = false, layout = false, docked = false;

    bool frameVisible() const override { return visible; }
    QRect canvasRect() const override { return canvas; }
    QRect aidCanvasRect() const override { return aid; }
    bool aidCanvasVisible() const override { return aidShown; }
    QWidget* sidePanel() const override { return panel; }
    bool panelDocked() const override { return docked; }
    int panelSide() const override { return side; }
    void setPanelSide(int s) override { side = s; }
    bool hasAutoHideButton() const override { return autoHideButton; }
    bool autoHidePressed() const override { return autoHide; }
    QPoint cursor() const override { return mouse; }
    void repaintCanvas(bool a) override { repaints << (a ? QStringLiteral("aid") : QStringLiteral("main")); }
    bool dualBoardFlag() const override { return dualFlag; }
    bool dualBoardLayout() const override { return layout; }
    bool dualBoardOption() const override { return dualFlag; }
    void fireShapeEvent(int32_t padding, uint32_t flag) override { events << QStringLiteral("%1,%2").arg(padding).arg(flag); }
    void sendCommand(int32_t id) override { commands << QString::number(id); }
};

// Where the panel stands, its frame included. On X the tests run without a
// window manager, so a window has no frame and its place is its geometry:
// Qt's frame geometry there is worked out from the server's replies and can
// for a moment hold a frame made of the window's last two sizes.
QRect placeOf(const QWidget* window) {
    return QGuiApplication::platformName() == QLatin1String("xcb") ? window->geometry() : window->frameGeometry();
}

QImage handlePicture(QColor colour) {
    QImage picture(20, 80, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 10; y < 70; ++y)
        for (int x = 0; x < 20; ++x) picture.setPixelColor(x, y, colour);
    return picture;
}

class PaneShape : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::frameWindowApp();
        m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool);
        m_panel->setMinimumSize(10, 10);
        m_panel->setGeometry(2000, 100, 200, 600);
        m_panel->show();
        m_host.panel = m_panel.get();
        m_left = handlePicture(Qt::red);
        m_right = handlePicture(Qt::blue);
        m_wnd = std::make_unique<CPaneShapeWnd>(m_host, m_left, m_right, 4242);
    }
    Host m_host;
    std::unique_ptr<QWidget> m_panel;
    QImage m_left, m_right;
    std::unique_ptr<CPaneShapeWnd> m_wnd;
};

TEST_F(PaneShape, StartsHiddenWithItsTimerAndIgnoresAClose) {
    EXPECT_FALSE(m_wnd->isVisible());
    EXPECT_TRUE(m_wnd->timer().isActive());
    EXPECT_EQ(m_wnd->timer().interval(), 500);
    EXPECT_EQ(m_wnd->side(), 1);
    EXPECT_TRUE(m_wnd->mainSide());
    EXPECT_EQ(m_wnd->pendingPane(), 4242);
    EXPECT_DOUBLE_EQ(m_wnd->windowOpacity(), 229 / 255.0);
    m_wnd->placeBesidePanel();
    ASSERT_TRUE(m_wnd->isVisible());
    QCloseEvent close;
    QCoreApplication::sendEvent(m_wnd.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(m_wnd->close()) << "the system menu's close does nothing";
    EXPECT_TRUE(m_wnd->isVisible());
}

TEST_F(PaneShape, TheSingleBoardStepHoldsOutOrTucksThePanel) {
    struct Case {
        const char* what;
        QRect panel;
        bool autoHide;
        QPoint mouse;
        QRect panelAfter;   // empty: tucked at (99999, 99999), hidden
        bool handleShown;
        int sideAfter;
        int repaints;
    };
    const Case cases[] = {
        {"button not pressed: out against the left edge", QRect(2000, 100, 200, 600), false, {0, 0}, QRect(100, 100, 200, 600), false, 1, 0},
        {"out already over the canvas: left as it is", QRect(300, 150, 200, 300), false, {0, 0}, QRect(300, 150, 200, 300), false, 1, 0},
        {"the mouse over it holds it out", QRect(300, 150, 200, 300), true, {350, 200}, QRect(300, 150, 200, 300), false, 1, 0},
        {"the mouse gone: tucked, canvas repainted, handle shown", QRect(300, 150, 200, 300), true, {5, 5}, QRect(), true, 1, 1},
        {"dragged within 10 px of the right edge: right side", QRect(695, 150, 200, 300), true, {5, 5}, QRect(), true, 3, 1},
        {"11 px short of it and off the left: the side stays", QRect(689, 150, 200, 300), true, {5, 5}, QRect(), true, 1, 1},
        {"tucked away and not over the canvas: only the handle", QRect(2000, 100, 200, 600), true, {5, 5}, QRect(2000, 100, 200, 600), true, 1, 0},
    };
    for (const Case& c : cases) {
        m_host.side = 1;
        m_host.repaints.clear();
        m_panel->show();
        kp::frame::placeFrameRect(m_panel.get(), c.panel);
        ASSERT_TRUE(kptest::waitUntilPlaced(m_panel.get())) << c.what << ": the panel was not placed";
        m_host.autoHide = c.autoHide;
        m_host.mouse = c.mouse;
        m_wnd->singleBoardStep();
        if (c.panelAfter.isEmpty()) {
            EXPECT_FALSE(m_panel->isVisible()) << c.what;
            EXPECT_EQ(m_panel->pos(), CPaneShapeWnd::kTucked) << c.what;
        } else {
            EXPECT_EQ(placeOf(m_panel.get()), c.panelAfter) << c.what;
            EXPECT_TRUE(m_panel->isVisible()) << c.what;
        }
        EXPECT_EQ(m_wnd->isVisible(), c.handleShown) << c.what;
        EXPECT_EQ(m_host.side, c.sideAfter) << c.what;
        EXPECT_EQ(m_host.repaints.size(), c.repaints) << c.what;
        if (c.handleShown) {
            const bool right = c.sideAfter == 3;
            EXPECT_EQ(m_wnd->shownPicture().cacheKey(), (right ? m_right : m_left).cacheKey()) << c.what;
            EXPECT_EQ(m_wnd->pos(), QPoint(right ? 900 - 20 : 100, 100 + (600 - 80) / 2)) << c.what << ": centred on its edge";
        }
    }
    // A floating panel the teacher closed is not brought back by the steps,
    // whether the button is pressed or not; one the handle tucked away is.
    for (bool autoHide : {false, true}) {
        m_host.autoHide = autoHide;
        m_panel->setGeometry(2000, 100, 200, 600);
        m_panel->hide();
        m_wnd->singleBoardStep();
        m_wnd->dualBoardStep();
        EXPECT_FALSE(m_panel->isVisible()) << "auto-hide " << autoHide;
        EXPECT_FALSE(m_wnd->isVisible()) << "no handle for a closed panel";
    }
    m_host.autoHide = true;
    m_panel->setGeometry(300, 150, 200, 300);
    m_panel->show();
    m_host.mouse = {5, 5};
    m_wnd->singleBoardStep();
    ASSERT_FALSE(m_panel->isVisible()) << "tucked by the handle";
    m_host.autoHide = false;
    m_wnd->singleBoardStep();
    EXPECT_TRUE(m_panel->isVisible()) << "a panel the handle tucked is held out again";
    // The frame hidden: the handle hides, the panel is never held out.
    m_host.visible = false;
    m_host.autoHide = false;
    m_wnd->singleBoardStep();
    EXPECT_FALSE(m_wnd->isVisible());
}

TEST_F(PaneShape, WithoutASidePanelOnlyTheHandleIsPlaced) {
    m_host.panel = nullptr;
    m_wnd->tick();
    EXPECT_TRUE(m_wnd->isVisible());
    EXPECT_EQ(m_wnd->pos(), QPoint(100, 360));
    // A docked panel: nothing is tucked away, no handle.
    m_host.panel = m_panel.get();
    m_host.docked = true;
    m_wnd->tick();
    EXPECT_FALSE(m_wnd->isVisible());
}

TEST_F(PaneShape, ThePicturesShapeTheWindow) {
    EXPECT_FALSE(m_wnd->SetShape(229, QImage())) << "no picture";
    QImage clear(20, 80, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_FALSE(m_wnd->SetShape(229, clear)) << "a fully transparent picture";
    EXPECT_TRUE(m_wnd->shownPicture().isNull());
    EXPECT_TRUE(m_wnd->SetShape(229, m_left));
    EXPECT_EQ(m_wnd->size(), QSize(20, 80));
    EXPECT_TRUE(m_wnd->mask().contains(QPoint(5, 40)));
    EXPECT_FALSE(m_wnd->mask().contains(QPoint(5, 5))) << "the transparent top is outside the window";
    EXPECT_TRUE(m_wnd->SetShape(229, m_left)) << "the same picture again";
    // Missing pictures: the handle never shows.
    Host host;
    CPaneShapeWnd bare(host, QImage(), QImage());
    bare.placeBesidePanel();
    EXPECT_FALSE(bare.isVisible());
}

TEST_F(PaneShape, TheDualBoardStepReportsThePanelsSide) {
    m_host.dualFlag = true;
    m_wnd->showAtSide(4, 77); // the right side of the second board
    EXPECT_FALSE(m_wnd->mainSide());
    EXPECT_EQ(m_host.events, QStringList{QStringLiteral("1,1")});
    EXPECT_EQ(m_host.commands, QStringList{QStringLiteral("12320")});
    EXPECT_EQ(m_wnd->pendingPane(), 0);
    m_host.events.clear();

    // The aid canvas hidden: (-1, 0), the handle never shown.
    kp::frame::placeFrameRect(m_panel.get(), QRect(2000, 100, 200, 600));
    m_host.autoHide = true;
    m_host.mouse = {5, 5};
    m_wnd->tick();
    EXPECT_EQ(m_host.events, QStringList{QStringLiteral("-1,0")});
    EXPECT_FALSE(m_wnd->isVisible());
    m_host.events.clear();

    // The aid canvas shown, the button not pressed: held out on the aid canvas, topmost.
    m_host.aidShown = true;
    m_host.autoHide = false;
    m_wnd->tick();
    EXPECT_EQ(m_host.events, QStringList{QStringLiteral("-1,0")});
    EXPECT_EQ(placeOf(m_panel.get()).height(), 600);
    EXPECT_TRUE(m_host.aid.intersects(placeOf(m_panel.get())));
    m_host.events.clear();

    // Pressed and the mouse away: tucked, the aid canvas repainted, the side reported.
    m_host.autoHide = true;
    m_wnd->tick();
    EXPECT_EQ(m_host.repaints, QStringList{QStringLiteral("aid")});
    EXPECT_EQ(m_panel->pos(), CPaneShapeWnd::kTucked);
    ASSERT_FALSE(m_host.events.isEmpty());
    EXPECT_EQ(m_host.events.last(), m_wnd->side() == 1 ? QStringLiteral("0,1") : QStringLiteral("1,1"));
    EXPECT_FALSE(m_wnd->isVisible()) << "the plug-in draws the handle";

    // Announce layout: with the layout flag and the aid canvas shown, the side; else (-1, 0).
    m_host.events.clear();
    m_wnd->announceLayout();
    m_host.layout = true;
    m_wnd->announceLayout();
    EXPECT_EQ(m_host.events, (QStringList{QStringLiteral("-1,0"), m_wnd->side() == 1 ? QStringLiteral("0,1") : QStringLiteral("1,1")}));

    // Codes 0 and 1 put the handle on the main canvas and send 12009; others nothing.
    m_host.commands.clear();
    m_wnd->showAtSide(1, 5);
    EXPECT_EQ(m_wnd->pos(), QPoint(880, 360));
    m_wnd->showAtSide(7, 5);
    EXPECT_EQ(m_host.commands, QStringList{QStringLiteral("12009")});
    EXPECT_EQ(m_wnd->pendingPane(), 0);
}

} // namespace

namespace {

// A click on the handle of a tucked panel brings the panel out against the
// canvas on the handle's side, under the pointer; the next tick keeps it out
// while the pointer stays there, and tucks it again once the pointer leaves.
TEST_F(PaneShape, AClickOnTheHandleBringsThePanelOutUntilThePointerLeavesIt) {
    struct Case {
        int side;
        QRect panelOut;
    };
    for (const Case& c : {Case{1, QRect(100, 100, 200, 600)}, Case{3, QRect(700, 100, 200, 600)}}) {
        m_host.side = c.side;
        m_host.autoHide = true;
        kp::frame::placeFrameRect(m_panel.get(), QRect(c.side == 1 ? 150 : 650, 150, 200, 300));
        m_host.mouse = {5, 5};
        m_wnd->tick(); // tucked: the handle stands at the canvas's edge
        ASSERT_FALSE(m_panel->isVisible());
        ASSERT_TRUE(m_wnd->isVisible());
        const QPoint onHandle = m_wnd->geometry().center();
        QTest::mouseClick(m_wnd.get(), Qt::LeftButton, {}, m_wnd->rect().center());
        EXPECT_TRUE(m_panel->isVisible()) << "side " << c.side;
        EXPECT_EQ(placeOf(m_panel.get()), c.panelOut) << "side " << c.side;
        EXPECT_FALSE(m_wnd->isVisible());
        m_host.mouse = onHandle;
        ASSERT_TRUE(c.panelOut.contains(onHandle)) << "the panel comes out under the pointer";
        m_wnd->tick();
        EXPECT_TRUE(m_panel->isVisible()) << "the panel went under the pointer";
        m_host.mouse = {5, 5};
        m_wnd->tick();
        EXPECT_FALSE(m_panel->isVisible()) << "the panel stayed out after the pointer left";
        EXPECT_TRUE(m_wnd->isVisible());
    }
    // Docked, or with the frame hidden, a click does nothing.
    m_host.docked = true;
    m_panel->hide();
    m_wnd->bringPanelOut();
    EXPECT_FALSE(m_panel->isVisible());
}

} // namespace
