// The windows of the standard frame's states: where a bar that left the
// screen comes back (one screen, two with a negative origin, three), the bars
// each state shows, the 200 ms tick's bar rules, showing and hiding the
// frame, the minimise and restore rule, and the lesson under a screen point
// with another program's window there (a desktop of fixed windows).
#include "frame/commands/CommandAccess.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpFrameTimers.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpUIStateWindows.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpDesktopWindows.h"
#include "platform/win/KpScreenInfo.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "tests/frame/window/FakeBoardService.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QMainWindow>
#include <QMoveEvent>
#include <QTest>
#include <QToolBar>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

const QList<kp::win::ScreenGeometry> kOneScreen = {{QRect(0, 0, 1920, 1080), true, {}}};
const QList<kp::win::ScreenGeometry> kTwoScreens = {{QRect(-1280, 0, 1280, 1024), false, {}}, {QRect(0, 0, 1920, 1080), true, {}}};
const QList<kp::win::ScreenGeometry> kThreeScreens = {
    {QRect(0, 0, 1920, 1080), false, {}}, {QRect(1920, 0, 1600, 900), true, {}}, {QRect(3520, -200, 1024, 768), false, {}}};

// The fixed screens for one test.
class ScopedScreens {
public:
    explicit ScopedScreens(QList<kp::win::ScreenGeometry> screens) : m_info(std::move(screens)) { kp::win::setScreenInfo(&m_info); }
    ~ScopedScreens() { kp::win::setScreenInfo(nullptr); }

private:
    kp::win::FixedScreenInfo m_info;
};

class ScopedDesktop {
public:
    ScopedDesktop() { kp::win::setDesktopWindows(&windows); }
    ~ScopedDesktop() { kp::win::setDesktopWindows(nullptr); }
    kp::win::KpFakeDesktopWindows windows;
};

class FrameStateWindows : public kptest::FrameFixture {
protected:
    CKpMFCMainFrame* shownFrame() {
        makeFrame();
        m_frame->window()->setGeometry(100, 80, 1100, 720);
        m_frame->window()->show();
        settle();
        return m_frame.get();
    }
    void tick() {
        ASSERT_TRUE(frameTimersOf(*m_frame));
        frameTimersOf(*m_frame)->OnTimer(kWatchTimer);
    }
    void addTransparentPage() {
        kp::ComPtr<IKpSlides> slides = slidesOf(m_frame->currentPresentation());
        ASSERT_TRUE(slides);
        kp::ComPtr<IKpSlide> slide;
        ASSERT_EQ(slides->AddSlide(-1, QStringLiteral("Transparent"), uint32_t(-1), QString(), slide.put()), S_OK);
        ASSERT_TRUE(slide);
        QString type;
        kp::ComPtr<IKpSlide> active = activeSlideOf(m_frame->currentPresentation());
        ASSERT_TRUE(active);
        active->get_SlideType(&type);
        ASSERT_EQ(type, u"Transparent");
    }
};

} // namespace

// The sixty-pixel rule on the primary screen, whichever screens there are.
TEST(WindowBackOnScreen, ByTheSixtyPixelRuleOnThePrimaryScreen) {
    const struct {
        const char* name;
        QList<kp::win::ScreenGeometry> screens;
        QRect window;
        std::optional<QPoint> back;
    } rows[] = {
        {"well inside", kOneScreen, QRect(100, 100, 400, 60), std::nullopt},
        {"61 pixels still on the left edge", kOneScreen, QRect(-339, 100, 400, 60), std::nullopt},
        {"60 pixels on the left edge", kOneScreen, QRect(-340, 100, 400, 60), QPoint(760, 510)},
        {"61 pixels above the right edge", kOneScreen, QRect(1859, 100, 400, 60), std::nullopt},
        {"60 pixels left of the right edge", kOneScreen, QRect(1860, 100, 400, 60), QPoint(760, 510)},
        {"61 pixels above the bottom", kOneScreen, QRect(100, 1019, 400, 60), std::nullopt},
        {"60 pixels above the bottom", kOneScreen, QRect(100, 1020, 400, 60), QPoint(760, 510)},
        {"60 pixels below the top", kOneScreen, QRect(100, -40, 400, 100), QPoint(760, 490)},
        {"off every screen", kOneScreen, QRect(5000, 5000, 400, 60), QPoint(760, 510)},
        {"on the secondary screen left of the origin", kTwoScreens, QRect(-900, 200, 400, 60), QPoint(760, 510)},
        {"across both screens", kTwoScreens, QRect(-200, 200, 400, 60), std::nullopt},
        {"on the left screen of three", kThreeScreens, QRect(100, 100, 400, 60), QPoint(2520, 420)},
        {"on the primary of three", kThreeScreens, QRect(2000, 100, 400, 60), std::nullopt},
        {"right of the primary of three", kThreeScreens, QRect(3480, 100, 400, 60), QPoint(2520, 420)},
    };
    for (const auto& row : rows) {
        ScopedScreens screens(row.screens);
        EXPECT_EQ(windowBackOnScreen(row.window, kp::win::currentScreenInfo().primaryScreen()), row.back) << row.name;
    }
    // No screen: nothing moves.
    ScopedScreens none({});
    EXPECT_EQ(windowBackOnScreen(QRect(5000, 5000, 400, 60), kp::win::currentScreenInfo().primaryScreen()), std::nullopt);
}

TEST(WindowBackOnScreen, TheDesktopModeBarsHomeIsTheFreeWidthAndThreeQuartersOfTheFreeHeight) {
    const struct { QRect primary; QSize bar; QPoint home; } rows[] = {
        {QRect(0, 0, 1920, 1080), QSize(400, 60), QPoint(1520, 795)},
        {QRect(0, 0, 1366, 768), QSize(366, 68), QPoint(1000, 546)},
        {QRect(1920, 0, 1600, 900), QSize(400, 100), QPoint(3120, 624)},
        {QRect(0, 0, 1024, 768), QSize(1024, 768), QPoint(0, 0)},
    };
    for (const auto& row : rows) EXPECT_EQ(desktopBarHome(row.bar, row.primary), row.home) << row.primary.width();
}

// The bars of each state (the standard product, and with OrvaneMode).
TEST_F(FrameStateWindows, EachStateShowsItsBars) {
    ScopedScreens screens(kOneScreen);
    for (bool orvane : {false, true}) {
        SCOPED_TRACE(orvane ? "OrvaneMode" : "standard");
        m_builder->orvaneMode = orvane;
        auto* frame = shownFrame();
        QToolBar* category = frame->toolBar(IDR_MAIN_TOOLBAR);
        QToolBar* desktopBar = frame->toolBar(IDR_DESKTOP_MODE_BAR);
        QToolBar* mainBar = frame->toolBar(13002);
        ASSERT_TRUE(category && desktopBar && mainBar);
        QWidget* menu = frame->window()->menuWidget();
        const struct { int32_t state; bool category, desktop, main, menu; } rows[] = {
            {ID_UISTATE_FRAME, true, false, false, false},
            {ID_UISTATE_WINDOW, false, false, true, true},
            {ID_UISTATE_FULLSCREEN, orvane, false, !orvane, false},
            // Full screen hid the menu bar and floated the main toolbar; the
            // desktop state hides the floating bar with the frame.
            {ID_UISTATE_DESKTOP, false, orvane, false, false},
            {ID_UISTATE_WINDOW, false, false, true, true},
        };
        for (const auto& row : rows) {
            ASSERT_EQ(frame->SetUIState(row.state, false), 1) << row.state;
            settle();
            // The desktop state hides the frame with OrvaneMode; without it
            // the frame is only minimised, in the state it was in, its bars
            // as they were.
            if (row.state == ID_UISTATE_DESKTOP && !orvane) {
                EXPECT_TRUE(frame->window()->isMinimized()) << "the frame without the desktop state";
                EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_FULLSCREEN);
                continue;
            }
            if (row.state == ID_UISTATE_DESKTOP)
                EXPECT_FALSE(frame->window()->isVisible()) << "the frame in the desktop state";
            else
                EXPECT_TRUE(frame->window()->isVisible() && !frame->window()->isMinimized()) << row.state;
            EXPECT_EQ(category->isVisible(), row.category) << row.state;
            EXPECT_EQ(desktopBar->isVisible(), row.desktop) << row.state;
            EXPECT_EQ(mainBar->isVisible(), row.main) << row.state;
            EXPECT_EQ(menu->isVisible(), row.menu) << row.state;
        }
        m_frame.reset();
        settle();
    }
}

// The tick in the desktop state: a desktop mode bar that left every screen
// comes back to its home on the primary screen; the category bar of full
// screen is centred again; leaving the desktop hides the bar. Without
// screens nothing moves.
TEST_F(FrameStateWindows, TheTickPutsBarsBackOnTheScreen) {
    ScopedScreens screens(kTwoScreens);
    m_builder->orvaneMode = true;
    auto* frame = shownFrame();
    QToolBar* desktopBar = frame->toolBar(IDR_DESKTOP_MODE_BAR);
    QToolBar* category = frame->toolBar(IDR_MAIN_TOOLBAR);
    ASSERT_TRUE(desktopBar && category);
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_DESKTOP, false), 1);
    settle();
    ASSERT_TRUE(desktopBar->isVisible());
    desktopBar->move(-3000, 2000);
    tick();
    const QRect primary(0, 0, 1920, 1080);
    EXPECT_EQ(desktopBar->frameGeometry().topLeft(), desktopBarHome(desktopBar->frameGeometry().size(), primary));
    // A bar the teacher hid in the desktop state stays hidden while the
    // frame is, and comes back once the frame was shown over the desktop.
    EXPECT_FALSE(frame->window()->isVisible());
    desktopBar->hide();
    tick();
    EXPECT_FALSE(desktopBar->isVisible());
    frame->ShowMainWindow(1, true);
    EXPECT_TRUE(frame->window()->isVisible());
    desktopBar->hide();
    tick();
    EXPECT_TRUE(desktopBar->isVisible());
    // The rules know the primary screen only: on the secondary screen it comes back too ...
    desktopBar->move(-1000, 300);
    tick();
    EXPECT_EQ(desktopBar->frameGeometry().topLeft(), desktopBarHome(desktopBar->frameGeometry().size(), primary));
    // ... while where the teacher put it on the primary screen it stays.
    desktopBar->move(300, 200);
    tick();
    EXPECT_EQ(desktopBar->frameGeometry().topLeft(), QPoint(300, 200));

    ASSERT_EQ(frame->SetUIState(ID_UISTATE_FULLSCREEN, false), 1);
    settle();
    EXPECT_FALSE(desktopBar->isVisible());
    ASSERT_TRUE(category->isVisible());
    category->move(1900, 1050);
    tick();
    const QSize size = category->frameGeometry().size();
    EXPECT_EQ(category->frameGeometry().topLeft(), QPoint((1920 - size.width()) / 2, (1080 - size.height()) / 2));

    {
        ScopedScreens none({});
        category->move(5000, 5000);
        tick();
        EXPECT_EQ(category->frameGeometry().topLeft(), QPoint(5000, 5000));
    }
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_WINDOW, false), 1);
}

// ShowMainWindow(-1) gives the opposite of what the teacher sees; the
// minimise and restore rule tells the plug-ins once per change.
TEST_F(FrameStateWindows, ShowingHidingAndTheMinimiseRule) {
    auto* frame = shownFrame();
    EXPECT_TRUE(frame->IsFrameShown());
    frame->ShowMainWindow(-1, true);
    EXPECT_FALSE(frame->window()->isVisible());
    EXPECT_FALSE(frame->IsFrameShown());
    frame->ShowMainWindow(-1, true);
    EXPECT_TRUE(frame->window()->isVisible());
    EXPECT_TRUE(frame->IsFrameShown());
    settle();

    // The first watch after the show tells of the shown window (the frame's
    // own tick may have done so already); after that only changes count.
    frame->WatchMinimiseRestore();
    EXPECT_EQ(m_events->shows.value(0, -1), 1);
    m_events->shows.clear();
    frame->WatchMinimiseRestore();
    frame->WatchMinimiseRestore();
    EXPECT_TRUE(m_events->shows.isEmpty());
    frame->window()->showMinimized();
    settle();
    frame->WatchMinimiseRestore();
    frame->WatchMinimiseRestore();
    frame->window()->showNormal();
    settle();
    frame->WatchMinimiseRestore();
    EXPECT_EQ(m_events->shows, (QList<int>{0, 1}));
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_WINDOW, true), 1);
}

// Back from the task bar over a see-through page, the board's pen is a
// mouse exactly when the Office document under it has the mouse; over a
// page of the lesson's own, when the select tool is in hand.
TEST_F(FrameStateWindows, ARestoreOverASeeThroughPageGivesThePenTheOfficeDocumentsMode) {
    kptest::FakeBoardService service;
    auto* frame = shownFrame();
    kp::ComPtr<IKpOfficeDocOperating> office = officeDocumentOf(frame->currentPresentation());
    ASSERT_TRUE(office);
    kp::ComPtr<IKpModules> modules = modulesOf(frame->currentPresentation());
    ASSERT_TRUE(modules);
    frame->WatchMinimiseRestore();
    struct Case {
        bool seeThrough;
        LONG officeMode;
        bool selectTool;
        const char* pen;
    };
    for (const Case& c : {Case{false, 1, false, "249,0"}, Case{false, 0, true, "249,1"}, Case{true, 1, false, "249,1"},
                          Case{true, 0, true, "249,0"}}) {
        SCOPED_TRACE(QStringLiteral("see-through %1, office %2, select %3").arg(c.seeThrough).arg(c.officeMode).arg(c.selectTool).toStdString());
        if (c.seeThrough) addTransparentPage();
        frame->window()->showMinimized();
        settle();
        frame->WatchMinimiseRestore();
        // (The minimise gave the document the mouse, as the desktop does.)
        ASSERT_EQ(office->PutMouseMode(c.officeMode), S_OK);
        modules->ProcessSwitchModule(c.selectTool ? 6 : 1, 0, KpVariant(QString()), -1);
        service.requests.clear();
        frame->window()->showNormal();
        settle();
        frame->WatchMinimiseRestore();
        EXPECT_EQ(service.of({249}), QStringList{QString::fromLatin1(c.pen)});
    }
}

// A move or a sizing by the window's frame (the window manager holds the
// pointer) is noted while the button is held and released with it; a move
// with no button held, or where the pointer cannot be asked, is none.
TEST_F(FrameStateWindows, AMoveByTheWindowsFrameEndsWithTheButtonsRelease) {
    ScopedDesktop desktop;
    auto* frame = shownFrame();
    QWidget* window = frame->window();
    auto moved = [&] {
        QMoveEvent move(window->pos() + QPoint(7, 5), window->pos());
        QCoreApplication::sendEvent(window, &move);
    };
    desktop.windows.leftButton = false;
    moved();
    EXPECT_FALSE(frame->nonClientPressSeen()) << "a move of the frame's own";
    desktop.windows.leftButton.reset();
    moved();
    EXPECT_FALSE(frame->nonClientPressSeen()) << "the pointer unknown";
    desktop.windows.leftButton = true;
    moved();
    EXPECT_TRUE(frame->nonClientPressSeen());
    QResizeEvent sized(window->size() + QSize(10, 10), window->size());
    QCoreApplication::sendEvent(window, &sized);
    settle();
    EXPECT_TRUE(frame->nonClientPressSeen()) << "held through the move";
    desktop.windows.leftButton = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->nonClientPressSeen(); }, 20000)) << "the release ends the move";

    // A window manager that tells of the move only at its end: with the
    // pointer off the window, its place on the display changes while the
    // button is held.
    kp::win::DesktopWindow self;
    self.id = uint64_t(window->winId());
    self.rect = QRect(100, 80, 1100, 720);
    self.visible = true;
    desktop.windows.windows = {self};
    QEvent left(QEvent::Leave);
    QCoreApplication::sendEvent(window, &left);
    desktop.windows.leftButton = true;
    desktop.windows.windows[0].rect.translate(30, 20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->nonClientPressSeen(); }, 20000)) << "the place moved with the button held";
    desktop.windows.leftButton = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->nonClientPressSeen(); }, 20000)) << "the release ends the move";
}

// The lesson under a point with the desktop's windows known: this frame's
// canvas; another program's window over it only while the page is transparent;
// a point off the canvas or on another window of this program holds none.
TEST_F(FrameStateWindows, TheLessonUnderAPointWithAnotherProgramsWindowThere) {
    auto* frame = shownFrame();
    ASSERT_TRUE(frame->currentPresentation());
    const QRect canvas = frame->canvasScreenRect();
    ASSERT_FALSE(canvas.isEmpty());
    const QPoint inside = canvas.center();
    const QPoint outside = canvas.bottomRight() + QPoint(400, 400);
    ScopedDesktop desktop;
    kp::win::DesktopWindow own;
    own.id = own.frame = frame->window()->winId();
    own.rect = frame->window()->frameGeometry();
    own.visible = true;
    own.pid = QCoreApplication::applicationPid();
    own.className = QStringLiteral("Marmalo");
    kp::win::DesktopWindow other;
    other.id = other.frame = 0x5000001;
    other.rect = QRect(inside - QPoint(50, 50), QSize(100, 100));
    other.visible = true;
    other.pid = 4242;
    other.className = QStringLiteral("Xmessage");
    const auto at = [&](QPoint p, intptr_t* window = nullptr) {
        intptr_t canvasWindow = 0;
        kp::ComPtr<IKpPresentation> found;
        found.attach(frame->presentationAt(p, &canvasWindow));
        if (window) *window = canvasWindow;
        return found.get();
    };
    IKpPresentation* lesson = frame->currentPresentation();
    const struct { const char* name; std::vector<kp::win::DesktopWindow> stack; bool transparent; QPoint point; bool found; } rows[] = {
        {"our canvas", {own}, false, inside, true},
        {"our window off the canvas", {own}, false, outside, false},
        {"another window over a lesson page", {own, other}, false, inside, false},
        {"another window under our canvas", {other, own}, false, inside, true},
        {"nothing there", {}, false, inside, false},
        {"another window over a transparent page", {own, other}, true, inside, true},
        {"another window over a transparent page, off the canvas", {own, other}, true, outside, false},
    };
    bool transparent = false;
    for (const auto& row : rows) {
        if (row.transparent && !transparent) {
            addTransparentPage();
            transparent = true;
        }
        desktop.windows.windows = row.stack;
        if (!row.found) {
            EXPECT_EQ(at(row.point), nullptr) << row.name;
            continue;
        }
        intptr_t window = 0;
        EXPECT_EQ(at(row.point, &window), lesson) << row.name;
        EXPECT_NE(window, 0) << row.name;
    }
    // The layer unavailable: the canvas rule alone.
    desktop.windows.setAvailable(false);
    EXPECT_EQ(at(inside), lesson);
    EXPECT_EQ(at(outside), nullptr);
}

// Loading a layout in the toggle style: both trios come back centred on the
// desktop when the layout kept no place, the desktop mode bar never takes the
// activation, and a huge layout section of unknown panes loads all the same.
TEST_F(FrameStateWindows, ALoadCentresTheToggleTriosAndKeepsTheDesktopBarFromTheActivation) {
    ScopedScreens screens(kOneScreen);
    m_builder->toggleMainToolbarStyle = true;
    auto* frame = shownFrame();
    KpFrameBars* bars = frame->frameBars();
    ASSERT_TRUE(bars && bars->mainToggle().managed() && bars->secondToggle().managed());
    bars->placeFirstToggleBar(); // as the first tick does: the trio has a place from now on
    bars->mainToggle().managed()->move(300, 300);
    bars->secondToggle().managed()->move(1500, 900);
    const QString layout = file(QStringLiteral("teacher.Interface.xml"));
    ASSERT_TRUE(frame->saveUIState(layout, QString()));
    // The layout keeps the main trio's place: it comes back there.
    ASSERT_TRUE(frame->loadUIState(layout, QString()));
    settle();
    EXPECT_EQ(bars->mainToggle().managed()->frameGeometry().topLeft(), QPoint(300, 300));
    // A layout without a place for it (an empty rectangle).
    {
        QFile in(layout);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        in.close();
        text.replace(QRegularExpression(QStringLiteral("ToggleToolBarMainPos=\"[^\"]*\"")), QStringLiteral("ToggleToolBarMainPos=\"0,0,0,0\""));
        QFile out(layout);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }
    bars->mainToggle().managed()->move(300, 300);
    ASSERT_TRUE(frame->loadUIState(layout, QString()));
    settle();
    const QRect desktop(0, 0, 1920, 1080);
    for (CToggleToolBar* trio : {&bars->mainToggle(), &bars->secondToggle()}) {
        const QRect g = trio->managed()->frameGeometry();
        EXPECT_LE(std::abs(g.center().x() - desktop.center().x()), 1) << g.x();
        EXPECT_LE(std::abs(g.center().y() - desktop.center().y()), 1) << g.y();
    }
    EXPECT_EQ(bars->secondToggle().GetCurrentRows(), 1);
    QToolBar* desktopBar = frame->toolBar(IDR_DESKTOP_MODE_BAR);
    ASSERT_TRUE(desktopBar);
    EXPECT_TRUE(desktopBar->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(desktopBar->testAttribute(Qt::WA_ShowWithoutActivating));

    // A section of ten thousand panes the frame does not know.
    QString text = QStringLiteral("<Settings><NormalLayout><Options UIState=\"35336\" UIStateReturn=\"35335\"/><DockingPane>");
    for (int i = 0; i < 10000; ++i) text += QStringLiteral("<Pane Name=\"Stray%1\" Area=\"1\" Visible=\"1\"/>").arg(i);
    text += QStringLiteral("</DockingPane></NormalLayout></Settings>");
    const QString huge = file(QStringLiteral("huge.xml"));
    QFile out(huge);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    EXPECT_TRUE(frame->loadUIState(huge, QString()));
    settle();
    // The toggle style starts in full screen, with the main trio shown.
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_FULLSCREEN);
    EXPECT_TRUE(bars->mainToggle().managed()->isVisible());
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_WINDOW, false), 1);
}
