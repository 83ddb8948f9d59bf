// The standard frame's state switch: which states it offers, what the same
// state again does with and without force, where the write panel and the
// desktop toggle lead, and what the listeners hear (UIModeChanged with the
// new state's index) through the main-frame object's UIState property.
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include <functional>

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

class FrameUIStateSwitch : public kptest::FrameFixture {
protected:
    kp::frame::CKpMFCMainFrame* shownFrame() {
        makeFrame();
        m_frame->window()->show();
        settle();
        m_events->modes.clear();
        return m_frame.get();
    }
    LONG index() {
        LONG value = -7;
        EXPECT_EQ(m_object->get_UIState(&value), S_OK);
        return value;
    }
};

TEST_F(FrameUIStateSwitch, TheIndexFormBothWays) {
    const struct { int32_t index, state; } table[] = {
        {0, 35334}, {1, 35335}, {2, 35336}, {3, 35337}, {4, 35340}, {5, 35338}};
    for (const auto& row : table) {
        EXPECT_EQ(kp::frame::IndexToUIState(row.index), row.state) << row.index;
        EXPECT_EQ(kp::frame::UIStateToIndex(row.state), row.index) << row.state;
    }
    for (int32_t index : {-1, 6, 100}) EXPECT_EQ(kp::frame::IndexToUIState(index), -1) << index;
    for (int32_t state : {35332, 35333, 35339, 35341, 0}) EXPECT_EQ(kp::frame::UIStateToIndex(state), -1) << state;
}

// Ids the frame does not offer change nothing and tell nobody; the same
// state again is a quiet 1 unless forced, and a forced one is announced.
TEST_F(FrameUIStateSwitch, RefusedIdsAndTheSameStateWithAndWithoutForce) {
    auto* frame = shownFrame();
    ASSERT_EQ(frame->SetUIState(35336, false), 1);
    settle();
    const QRect place = frame->window()->geometry();
    m_events->modes.clear();
    for (int32_t id : {35332, 35339, 35341, 0, -1}) {
        EXPECT_EQ(frame->SetUIState(id, false), 0) << id;
        EXPECT_EQ(frame->SetUIState(id, true), 0) << id;
    }
    EXPECT_EQ(frame->uiStateCommand(), 35336);
    EXPECT_EQ(frame->previousUIState(), 35335);
    EXPECT_TRUE(m_events->modes.isEmpty());

    EXPECT_EQ(frame->SetUIState(35336, false), 1);
    EXPECT_TRUE(m_events->modes.isEmpty());
    EXPECT_EQ(frame->SetUIState(35336, true), 1);
    EXPECT_EQ(m_events->modes, QList<int>{2});
    EXPECT_EQ(frame->uiStateCommand(), 35336);

    // A forced full screen keeps the place it gives back.
    ASSERT_EQ(frame->SetUIState(35337, false), 1);
    settle();
    EXPECT_EQ(frame->SetUIState(35337, true), 1);
    settle();
    ASSERT_EQ(frame->SetUIState(35335, false), 1);
    settle();
    EXPECT_EQ(frame->window()->geometry(), place);
    EXPECT_EQ(m_events->modes, (QList<int>{2, 3, 3, 1}));
}

// put_UIState/get_UIState through the main-frame object, each real switch
// announced with the index get_UIState answers afterwards.
TEST_F(FrameUIStateSwitch, StateSequencesThroughTheUIStateProperty) {
    m_builder->orvaneMode = true; // the edition with a desktop state of its own
    auto* frame = shownFrame();
    const struct { const char* name; QList<LONG> puts; LONG expected; } sequences[] = {
        {"window, full screen, write panel", {1, 3, 4}, 3},
        {"full screen, desktop, write panel", {3, 0, 4}, 3},
        {"frame, desktop, write panel", {2, 0, 4}, 2},
        {"window, desktop, write panel", {1, 0, 4}, 1},
        {"desktop, desktop, frame", {0, 0, 2}, 2},
        {"unknown indexes change nothing", {2, -1, 6, 99}, 2},
        {"the tray state is refused without a tool tray", {3, 5}, 3},
    };
    for (const auto& s : sequences) {
        ASSERT_EQ(frame->SetUIState(35335, false), 1);
        settle();
        m_events->modes.clear();
        for (LONG put : s.puts) {
            EXPECT_EQ(m_object->put_UIState(put), S_OK);
            settle();
        }
        EXPECT_EQ(index(), s.expected) << s.name;
        ASSERT_FALSE(m_events->modes.isEmpty()) << s.name;
        EXPECT_EQ(m_events->modes.last(), s.expected) << s.name;
        const bool shows = s.expected != 0;
        EXPECT_EQ(frame->window()->isVisible() && !frame->window()->isMinimized(), shows) << s.name;
    }
    // The desktop-return command toggles between the desktop and the write panel.
    ASSERT_EQ(frame->SetUIState(35336, false), 1);
    settle();
    EXPECT_EQ(frame->SetUIState(35333, false), 1);
    settle();
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(frame->SetUIState(35333, false), 1);
    settle();
    EXPECT_EQ(index(), 2);

    // Activating the write panel (an opened lesson) leaves the desktop, and
    // elsewhere keeps the state the teacher is in.
    ASSERT_EQ(frame->SetUIState(35337, false), 1);
    settle();
    m_events->modes.clear();
    EXPECT_EQ(index(), 3);
    frame->ActivateUIState(35340);
    EXPECT_TRUE(m_events->modes.isEmpty());
    settle();
    EXPECT_EQ(index(), 3);
    EXPECT_TRUE(m_events->modes.isEmpty());
    ASSERT_EQ(frame->SetUIState(35334, false), 1);
    settle();
    frame->ActivateUIState(35334);
    EXPECT_EQ(index(), 0);
    frame->ActivateUIState(-1);
    settle();
    EXPECT_EQ(index(), 3);
    EXPECT_EQ(m_events->modes, (QList<int>{0, 3}));
    EXPECT_TRUE(frame->window()->isVisible());
    ASSERT_EQ(frame->SetUIState(35335, false), 1);
}

// Without OrvaneMode there is no desktop state: the desktop command, the
// desktop-return toggle and UIState 0 minimise the frame, or show it
// maximised when it is minimised already; the state stays and nobody hears
// of a switch.
TEST_F(FrameUIStateSwitch, WithoutOrvaneModeTheDesktopOnlyMinimisesTheFrame) {
    auto* frame = shownFrame();
    ASSERT_FALSE(m_builder->orvaneMode);
    QMainWindow* window = frame->window();
    const auto minimised = [&] { return QTest::qWaitFor([&] { return window->isMinimized(); }, 3000); };
    const auto maximised = [&] {
        return QTest::qWaitFor([&] { return !window->isMinimized() && window->isVisible() && window->isMaximized(); }, 3000);
    };
    const struct { const char* name; std::function<void()> desktop; } ways[] = {
        {"the desktop command", [&] { EXPECT_EQ(frame->SetUIState(35334, false), 1); }},
        {"the desktop-return toggle", [&] { EXPECT_EQ(frame->SetUIState(35333, false), 1); }},
        {"UIState 0", [&] { EXPECT_EQ(m_object->put_UIState(0), S_OK); }},
        {"the desktop command forced", [&] { EXPECT_EQ(frame->SetUIState(35334, true), 1); }},
    };
    for (const int32_t from : {35335, 35336}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(testing::Message() << way.name << " from " << from);
            ASSERT_EQ(frame->SetUIState(from, false), 1);
            window->showNormal();
            settle();
            ASSERT_FALSE(window->isMinimized());
            const int32_t previous = frame->previousUIState();
            const LONG before = index();
            m_events->modes.clear();
            way.desktop();
            EXPECT_TRUE(minimised()) << "the frame stayed on the screen";
            EXPECT_EQ(frame->uiStateCommand(), from);
            EXPECT_EQ(frame->previousUIState(), previous);
            EXPECT_EQ(index(), before);
            EXPECT_FALSE(frame->IsDesktopMouseMode());
            // Asked again while minimised: the frame comes back maximised.
            way.desktop();
            EXPECT_TRUE(maximised()) << "the minimised frame was not shown maximised";
            EXPECT_EQ(frame->uiStateCommand(), from);
            EXPECT_EQ(index(), before);
            EXPECT_TRUE(m_events->modes.isEmpty()) << "a switch was announced";
            EXPECT_FALSE(m_builder->flashTrayDesktopMode);
        }
    }
    // Full screen is only put out of the way too.
    ASSERT_EQ(frame->SetUIState(35337, false), 1);
    settle();
    m_events->modes.clear();
    EXPECT_EQ(frame->SetUIState(35334, false), 1);
    EXPECT_TRUE(minimised());
    EXPECT_EQ(index(), 3);
    EXPECT_TRUE(m_events->modes.isEmpty());
    ASSERT_EQ(frame->SetUIState(35335, false), 1);
    settle();
    EXPECT_TRUE(window->isVisible() && !window->isMinimized());
}

// Loading a layout: the floating bars wait for the state's rules, panes the
// frame does not know are closed, the current state is applied again, and
// a file the frame cannot use skips only the reading.
TEST_F(FrameUIStateSwitch, LoadingALayoutBringsTheFrameBackIntoShape) {
    auto* frame = shownFrame();
    QToolBar* floating = nullptr;
    for (QToolBar* bar : frame->window()->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->isWindow() && !bar->objectName().isEmpty()) floating = bar;
    ASSERT_TRUE(floating) << "the standard frame has floating bars";
    floating->show();
    settle();
    const QString layout = file(QStringLiteral("teacher.Interface.xml"));
    ASSERT_TRUE(frame->saveUIState(layout, QString()));
    ASSERT_TRUE(QFile::exists(layout));
    auto* stray = new QDockWidget(QStringLiteral("Stray"), frame->window());
    stray->setObjectName(QStringLiteral("StrayPane"));
    frame->window()->addDockWidget(Qt::LeftDockWidgetArea, stray);
    stray->show();
    settle();
    m_events->modes.clear();
    m_events->plugin.clear();

    EXPECT_TRUE(frame->loadUIState(layout, QString()));
    settle();
    EXPECT_FALSE(floating->isVisible()) << floating->objectName().toStdString();
    EXPECT_FALSE(stray->isVisible());
    EXPECT_EQ(frame->layoutSection(), u"NormalLayout");
    EXPECT_EQ(frame->layoutFile(), layout);
    EXPECT_EQ(m_events->modes, QList<int>{1}) << "the window state applied again";
    EXPECT_EQ(m_events->plugin.size(), 1);

    // Another root, garbage numbers: only the reading is skipped.
    const struct { const char* name; QByteArray text; } files[] = {
        {"another root", "<Other><NormalLayout><Options UIState=\"35337\"/></NormalLayout></Other>"},
        {"garbage numbers", "<Settings><NormalLayout><Options UIState=\"3x5\" UIStateReturn=\"-\"/></NormalLayout></Settings>"},
        {"not XML", "<Settings><NormalLayout"},
    };
    for (const auto& f : files) {
        const QString path = file(QStringLiteral("bad.xml"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(f.text);
        out.close();
        floating->show();
        settle();
        frame->loadUIState(path, QString());
        settle();
        EXPECT_FALSE(floating->isVisible()) << f.name;
        EXPECT_EQ(frame->uiStateCommand(), 35335) << f.name;
    }
    // An empty file name does nothing at all.
    floating->show();
    m_events->plugin.clear();
    EXPECT_FALSE(frame->loadUIState(QString(), QStringLiteral("Other")));
    EXPECT_TRUE(floating->isVisible());
    EXPECT_EQ(frame->layoutSection(), u"NormalLayout");
    EXPECT_TRUE(m_events->plugin.isEmpty());
}

TEST_F(FrameUIStateSwitch, BarSizesOfABoardOfTypeTwoByTheScreensWidth) {
    using kp::frame::LoadedBar;
    using S = kp::frame::LoadedBarSize;
    const QSize large(40, 40), medium(28, 28); // the frame's own large and medium sizes
    const struct { LoadedBar bar; int width; S size; } table[] = {
        {LoadedBar::MenuBar, 1920, {large, large}},           {LoadedBar::MenuBar, 1366, {{32, 32}, {32, 32}}},
        {LoadedBar::MainToolBar, 1440, {medium, medium}},     {LoadedBar::MainToolBar, 1439, {{24, 24}, {24, 24}}},
        {LoadedBar::SideBar, 1920, {{48, 48}, {52, 56}}},     {LoadedBar::SideBar, 1366, {{24, 24}, {26, 28}}},
        {LoadedBar::CategoryBar, 1920, {large, large}},       {LoadedBar::CategoryBar, 1366, {{32, 32}, {32, 32}}},
        {LoadedBar::DesktopModeBar, 2560, {large, large}},    {LoadedBar::DesktopModeBar, 800, {{32, 32}, {32, 32}}},
        {LoadedBar::ActionPaneBar, 1920, {medium, medium}},   {LoadedBar::ActionPaneBar, 1366, {{24, 24}, {24, 24}}},
    };
    for (const auto& row : table)
        EXPECT_EQ(kp::frame::loadedBarSize(row.bar, row.width, medium.width(), large.width()), row.size)
            << int(row.bar) << " at " << row.width;
}

} // namespace
