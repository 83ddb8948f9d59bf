// The frame's modes (full screen, slide show, desktop) entered and left on a
// real X server, with a window manager (openbox) and without one, the way a
// teacher does it: the keys and the pointer come through XTest, what the
// screen shows is read back. Leaving a mode gives the window back as it
// was: its place and size, its bars and panes, and no window left behind.
// The program itself (Marmalo in the standard mode) is driven the same way
// on an X server of the test's own.
#include "frame/window/KpMFCMainFrame.h"
#include "platform/ui/KpUiWidgets.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramKit.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QAbstractButton>
#include <QThread>
#include <QTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>


#include <functional>
#include <sstream>
#include <map>

// Last: the X headers' macros would clash with Qt's.
#include "tests/frame/window/XInputKit.h"
#include "support/TestOutput.h"

using namespace kp::frame;

namespace {

using kptest::XInput;
using kptest::waitFor;

// What a mode must give back: the window's place, its bars and panes as
// shown, and the top-level windows that are up.
struct FrameLook {
    QRect geometry;
    bool minimised = false, visible = false;
    std::map<QString, bool> parts; // bars, panes, menu and status bar by name: shown
    QStringList windows;           // visible top-level widgets by class and name
    bool operator==(const FrameLook&) const = default;
};

FrameLook lookOf(CKpMFCMainFrame* frame) {
    FrameLook look;
    QMainWindow* w = frame->window();
    look.geometry = w->geometry();
    look.minimised = w->isMinimized();
    look.visible = w->isVisible();
    look.parts[QStringLiteral("menu")] = w->menuBar()->isVisible();
    look.parts[QStringLiteral("status")] = w->statusBar()->isVisible();
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        if (!bar->property("kpItemBar").toBool()) look.parts[QStringLiteral("bar ") + bar->objectName()] = bar->isVisible();
    for (QDockWidget* pane : w->findChildren<QDockWidget*>()) look.parts[QStringLiteral("pane ") + pane->objectName()] = pane->isVisible();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != w)
            look.windows << QString::fromLatin1(top->metaObject()->className()) + u':' + top->objectName();
    look.windows.sort();
    return look;
}

std::string describe(const FrameLook& look) {
    QString text = QStringLiteral("geometry %1,%2 %3x%4 minimised %5 visible %6; windows %7; hidden:")
                       .arg(look.geometry.x()).arg(look.geometry.y()).arg(look.geometry.width()).arg(look.geometry.height())
                       .arg(look.minimised).arg(look.visible).arg(look.windows.join(u' '));
    for (const auto& [name, shown] : look.parts)
        if (!shown) text += u' ' + name;
    return text.toStdString();
}

// Whether the screen's edges show the frame all along: the root window of a
// bare X server is black. A black point counts as bare only when the
// screen is black a few pixels further in too: the frame's own lines and
// letters that reach an edge (the dock tabs' outline along the bottom once
// full screen has no status bar) are thin.
bool edgesCovered(const QImage& shot) {
    if (shot.isNull()) return false;
    const auto bare = [&shot](int x, int y, int dx, int dy) {
        for (int step = 0; step <= 8; step += 4)
            if (shot.pixel(x + dx * step, y + dy * step) != 0xff000000u) return false;
        return true;
    };
    int black = 0;
    for (int x = 0; x < shot.width(); x += 7) {
        black += bare(x, 0, 0, 1);
        black += bare(x, shot.height() - 1, 0, -1);
    }
    for (int y = 0; y < shot.height(); y += 7) {
        black += bare(0, y, 1, 0);
        black += bare(shot.width() - 1, y, -1, 0);
    }
    return black == 0;
}

class FrameModes : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        // The window-manager run starts openbox beside the test: wait until it manages windows.
        if (qEnvironmentVariableIsSet("KP_TEST_WINDOW_MANAGER"))
            ASSERT_TRUE(waitFor([] { return kp::ui::windowManagerRunning(); }, 60000)) << "the window manager did not start";
        else
            ASSERT_FALSE(kp::ui::windowManagerRunning()) << "this run is meant to have no window manager";
    }
    CKpMFCMainFrame* placedFrame() {
        CKpMFCMainFrame* frame = makeFrame();
        QMainWindow* w = frame->window();
        w->setGeometry(120, 90, 1100, 720);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
        w->activateWindow();
        waitFor([w] { return w->isActiveWindow(); }, 30000);
        settleLayout(frame);
        return frame;
    }
    // Waits until the window stays where it is (a window manager places it a moment later).
    void settleLayout(CKpMFCMainFrame* frame) {
        FrameLook last = lookOf(frame);
        QElapsedTimer still;
        still.start();
        waitFor([&] {
            const FrameLook now = lookOf(frame);
            if (!(now == last)) {
                last = now;
                still.restart();
            }
            return still.elapsed() > 250;
        }, 5000);
    }
    bool coversScreen(CKpMFCMainFrame* frame) {
        QMainWindow* w = frame->window();
        return w->isVisible() && !w->isMinimized() && w->geometry() == w->screen()->geometry();
    }
    // Waits for the window to look as before (after leaving a mode).
    bool backTo(CKpMFCMainFrame* frame, const FrameLook& before, int ms = 30000) {
        return waitFor([&] { return lookOf(frame) == before; }, ms);
    }
};

} // namespace

// Full screen by the button on the main bar, the View menu's entry, F11 and
// Escape: entering fills the screen, leaving gives the window back.
TEST_F(FrameModes, FullScreenIsLeftByItsButtonItsMenuEntryF11AndEscape) {
    CKpMFCMainFrame* frame = placedFrame();
    QMainWindow* w = frame->window();
    XInput x;
    ASSERT_TRUE(x.ok());
    const FrameLook before = lookOf(frame);
    ASSERT_TRUE(before.visible && !before.minimised);

    // The button: the main bar's control of the full-screen command.
    const auto clickButton = [&] {
        QToolBar* main = frame->toolBar(13002);
        QWidget* button = main ? main->widgetForAction(frame->commandAction(35337)) : nullptr;
        if (!button || !button->isVisible()) return false;
        x.click(button->mapToGlobal(button->rect().center()));
        return true;
    };
    // The menu entry: the menu's title on the menu bar, then the entry.
    const auto chooseMenuEntry = [&] {
        QMenu* view = w->menuBar()->findChild<QMenu*>(QStringLiteral("Menu12204"));
        if (!view) return false;
        const QRect title = w->menuBar()->actionGeometry(view->menuAction());
        x.click(w->menuBar()->mapToGlobal(title.center()));
        if (!waitFor([view] { return view->isVisible(); }, 30000)) return false;
        const QRect entry = view->actionGeometry(frame->commandAction(35337));
        x.click(view->mapToGlobal(entry.center()));
        return waitFor([view] { return !view->isVisible(); }, 30000);
    };
    const auto pressKey = [&](KeySym key) {
        return [&x, key, frame] {
            x.moveTo(frame->window()->geometry().center());
            x.key(key);
            return true;
        };
    };
    struct Way {
        const char* name;
        std::function<bool()> enter, leave;
    };
    const Way ways[] = {
        {"the button twice", clickButton, clickButton},
        {"the menu entry, then the button", chooseMenuEntry, clickButton},
        {"F11 twice", pressKey(XK_F11), pressKey(XK_F11)},
        {"the button, then Escape", clickButton, pressKey(XK_Escape)},
        {"the menu entry, then F11", chooseMenuEntry, pressKey(XK_F11)},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(way.enter());
        ASSERT_TRUE(waitFor([&] { return coversScreen(frame); })) << describe(lookOf(frame));
        EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_FULLSCREEN);
        settleLayout(frame);
        EXPECT_TRUE(edgesCovered(x.screen())) << "the frame does not fill the screen";
        // No menu bar in full screen: the main toolbar floats over the
        // screen with the commands, the full-screen button among them.
        EXPECT_FALSE(w->menuBar()->isVisible());
        EXPECT_FALSE(w->statusBar()->isVisible()) << "full screen has no status bar";
        QToolBar* main = frame->toolBar(13002);
        ASSERT_TRUE(main);
        EXPECT_TRUE(main->isWindow() && main->isVisible());
        if (QWidget* button = main->widgetForAction(frame->commandAction(35337)))
            EXPECT_TRUE(button->isVisible()) << "bar " << main->width() << "x" << main->height() << " hint " << main->sizeHint().width();
        ASSERT_TRUE(way.leave());
        EXPECT_TRUE(backTo(frame, before)) << describe(lookOf(frame)) << "\nbefore: " << describe(before);
        EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_WINDOW);
        settleLayout(frame);
        // The desktop shows again around the window.
        const QImage shot = x.screen();
        EXPECT_FALSE(edgesCovered(shot)) << "the window still covers the screen";
        const QRect inside = w->geometry().adjusted(20, 60, -20, -60);
        EXPECT_NE(shot.pixel(inside.center()), 0xff000000u) << "the window is not on the screen";
    }
    // Escape outside full screen leaves the window alone.
    x.moveTo(w->geometry().center());
    x.key(XK_Escape);
    kptest::letTimePass(200); // a change that must not come has its chance
    EXPECT_EQ(lookOf(frame), before);
}

// Each mode entered and left a hundred times: the window, its bars and
// panes are as before and no window stays behind.
TEST_F(FrameModes, EveryModeEnteredAndLeftAHundredTimesGivesTheWindowBack) {
    m_builder->orvaneMode = true; // the edition with a desktop state of its own
    CKpMFCMainFrame* frame = placedFrame();
    const FrameLook before = lookOf(frame);
    // Ending the show asks whether to keep what was written on the pages: nothing was.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
            else box->reject();
        }
    });
    answerer.start(20);
    struct Mode {
        const char* name;
        int32_t enter, leave;
        std::function<bool()> entered;
    };
    const Mode modes[] = {
        {"full screen", ID_UISTATE_FULLSCREEN, ID_UISTATE_FULLSCREEN, [&] { return coversScreen(frame); }},
        {"slide show", 36624, 36626,
         [&] { return coversScreen(frame) && !frame->window()->menuBar()->isVisible(); }},
        {"desktop state", ID_UISTATE_DESKTOP, ID_UISTATE_WINDOW,
         [&] { return frame->uiStateCommand() == ID_UISTATE_DESKTOP; }},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        for (int round = 0; round < 100; ++round) {
            frame->OnFrameCommand(mode.enter);
            ASSERT_TRUE(waitFor(mode.entered)) << "round " << round << ": " << describe(lookOf(frame));
            frame->OnFrameCommand(mode.leave);
            ASSERT_TRUE(backTo(frame, before)) << "round " << round << ": " << describe(lookOf(frame))
                                               << "\nbefore: " << describe(before);
            ASSERT_EQ(frame->uiStateCommand(), ID_UISTATE_WINDOW) << "round " << round;
        }
    }
}

// The states through the main-frame object's UIState property, as the
// launcher and the plug-ins set them: the write panel returns to the state
// before the desktop (full screen here) without taking the full-screen
// window for the place to give back, and the window comes back exactly.
TEST_F(FrameModes, TheWritePanelReturnsToFullScreenAndTheWindowComesBackExactly) {
    m_builder->orvaneMode = true; // the edition with a desktop state of its own
    CKpMFCMainFrame* frame = placedFrame();
    const FrameLook before = lookOf(frame);
    const QString shots = kptest::testOutputFolder() + QLatin1Char('/');
    QDir().mkpath(shots);
    const char* run = qEnvironmentVariableIsSet("KP_TEST_WINDOW_MANAGER") ? "openbox" : "bare";
    auto shoot = [&](const char* name) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            EXPECT_TRUE(screen->grabWindow(0).save(shots + QStringLiteral("ui-state-%1-%2.png").arg(QLatin1String(name), QLatin1String(run))));
    };
    shoot("window");
    auto index = [&] {
        LONG value = -7;
        m_object->get_UIState(&value);
        return value;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(m_object->put_UIState(3), S_OK);
        ASSERT_TRUE(waitFor([&] { return coversScreen(frame); })) << describe(lookOf(frame));
        if (round == 0) shoot("full-screen");
        // The write panel while full screen: the state stays, so does the screen.
        m_object->put_UIState(4);
        settleLayout(frame);
        EXPECT_TRUE(coversScreen(frame)) << describe(lookOf(frame));
        EXPECT_EQ(index(), 3);
        ASSERT_EQ(m_object->put_UIState(0), S_OK);
        ASSERT_TRUE(waitFor([&] { return frame->window()->isMinimized() || !frame->window()->isVisible(); }))
            << describe(lookOf(frame));
        if (round == 0) {
            settleLayout(frame); // the window manager takes its frame away a moment later
            QTest::qWait(300);
            shoot("desktop");
        }
        EXPECT_EQ(index(), 0);
        m_object->put_UIState(4);
        ASSERT_TRUE(waitFor([&] { return coversScreen(frame); })) << describe(lookOf(frame));
        EXPECT_EQ(index(), 3);
        m_object->put_UIState(1);
        ASSERT_TRUE(backTo(frame, before)) << describe(lookOf(frame)) << "\nbefore: " << describe(before);
        EXPECT_EQ(index(), 1);
    }
    // Each switch was announced with its index; the write panel repeats
    // (forced) the state it returns to, full screen while in it.
    QList<int> expected;
    for (int round = 0; round < 3; ++round) expected << 3 << 3 << 0 << 3 << 1;
    EXPECT_EQ(m_events->modes, expected);
}

// A thousand UIState calls in a row, as a script or a plug-in may make them,
// with the event loop running now and then in between: every call answers
// the state it asked for at once, the window manager's late news of a
// minimise or a show the frame itself asked for is never taken for the
// teacher's, the frame ends in the last state with its window and bars as
// that state shows them, and no window is left behind.
TEST_F(FrameModes, AThousandUIStateCallsInARowEndInTheLastStateWithNothingLeftBehind) {
    m_builder->orvaneMode = true; // the edition with a desktop state of its own
    CKpMFCMainFrame* frame = placedFrame();
    const FrameLook before = lookOf(frame);
    const auto index = [&] {
        LONG value = -7;
        m_object->get_UIState(&value);
        return value;
    };
    const auto topLevels = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QApplication::topLevelWidgets().size();
    };
    const qsizetype windowsBefore = topLevels();
    // The state the calls lead to: window, frame and full screen are peers,
    // the desktop remembers where it came from, the write panel goes back
    // there (elsewhere it keeps the state), the tray state is refused
    // without a tool tray and unknown indexes change nothing.
    LONG current = 1, beforeDesktop = 1;
    const auto model = [&](LONG put) {
        if (put == 0 && current != 0) beforeDesktop = current;
        if (put >= 0 && put <= 3) current = put;
        else if (put == 4 && current == 0) current = beforeDesktop;
    };
    // The window system's answer to the desktop's minimise comes after the
    // frame is back in the window state (the call came before the loop ran).
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(m_object->put_UIState(0), S_OK);
        QCoreApplication::processEvents();
        kptest::holdStill(std::chrono::milliseconds(120)); // the window manager minimises meanwhile
        ASSERT_EQ(m_object->put_UIState(1), S_OK);
        kptest::letTimePass(150); // its late answer has had its chance
        ASSERT_EQ(index(), 1) << "round " << round << ": the late minimise was taken for the teacher's";
    }
    quint32 seed = 20261229;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const LONG choices[] = {0, 1, 2, 3, 4, 5, -1, 6, 0, 1, 3, 4};
    for (int call = 0; call < 1000; ++call) {
        const LONG put = choices[next() % std::size(choices)];
        ASSERT_EQ(m_object->put_UIState(put), S_OK);
        model(put);
        ASSERT_EQ(index(), current) << "call " << call << " put " << put;
        // Now and then the loop runs: the window system's answers to earlier
        // calls come in between, and what the frame let go is deleted.
        for (quint32 i = 0, n = next() % 3; i < n; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The window as the teacher left it: back to the window state, and the
    // window system's late answers all in.
    ASSERT_EQ(m_object->put_UIState(1), S_OK);
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return lookOf(frame) == before;
    }, 30000)) << describe(lookOf(frame)) << "\nbefore: " << describe(before);
    settleLayout(frame);
    kptest::letTimePass(300); // a late answer of the window system that would change the window has its chance
    EXPECT_EQ(index(), 1);
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_WINDOW);
    EXPECT_EQ(lookOf(frame), before) << describe(lookOf(frame)) << "\nbefore: " << describe(before);
    EXPECT_LE(topLevels(), windowsBefore + 2) << "top-level widgets were left behind";
    // The desktop once more, and back: still the same window.
    ASSERT_EQ(m_object->put_UIState(0), S_OK);
    ASSERT_TRUE(waitFor([&] { return frame->window()->isMinimized() || !frame->window()->isVisible(); }));
    settleLayout(frame);
    EXPECT_EQ(index(), 0);
    ASSERT_EQ(m_object->put_UIState(4), S_OK);
    EXPECT_TRUE(backTo(frame, before)) << describe(lookOf(frame));
    settleLayout(frame);
    EXPECT_EQ(index(), 1);
}

// ---------------------------------------------------------------- the program

namespace {

// The program's top-level window on a display: the client window whose name
// is the frame's title, and its place on the root window.
struct XClient {
    Window window = 0;
    QRect rect;
    bool viewable = false;
};

XClient findClient(Display* display, const QString& titleStart) {
    XClient found;
    std::function<void(Window)> walk = [&](Window at) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count && !found.window; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name) {
                const QString title = QString::fromLocal8Bit(name);
                XFree(name);
                XWindowAttributes attributes;
                if (title.startsWith(titleStart) && XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.width > 200) {
                    int x = 0, y = 0;
                    Window child = 0;
                    XTranslateCoordinates(display, children[i], DefaultRootWindow(display), 0, 0, &x, &y, &child);
                    found.window = children[i];
                    found.rect = QRect(x, y, attributes.width, attributes.height);
                    found.viewable = attributes.map_state == IsViewable;
                    break;
                }
            }
            walk(children[i]);
        }
        if (children) XFree(children);
    };
    walk(DefaultRootWindow(display));
    return found;
}

} // namespace

// Marmalo in the standard mode on an X server of its own, once bare and once
// under openbox: F11, Escape and the full-screen command fill the screen and
// give the window back where it was.
TEST(ProgramFullScreen, EntersAndLeavesWithAndWithoutAWindowManager) {
    if (!kptest::XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    for (const bool withManager : {false, true}) {
        SCOPED_TRACE(withManager ? "under openbox" : "without a window manager");
        if (withManager && openbox.isEmpty()) {
            ADD_FAILURE() << "openbox is not installed (scripts/packages.txt lists it)";
            continue;
        }
        kptest::XvfbServer server;
        const QSize screenSize(1600, 1000);
        ASSERT_TRUE(server.start(screenSize));
        XInput x(server.name().toLatin1());
        ASSERT_TRUE(x.ok());
        QProcess manager;
        if (withManager) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), server.name());
            manager.setProcessEnvironment(env);
            manager.start(openbox, {});
            ASSERT_TRUE(manager.waitForStarted(5000));
            // openbox announces itself on the root window as it starts.
            ASSERT_TRUE(waitFor([&] { return kptest::windowManagerAnnounced(server.name()); }, 60000));
        }
        kptest::RunningProgram program;
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), server.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        ASSERT_TRUE(program.start(QStringLiteral(KP_MARMALO), {}, env)) << program.process.readAll().toStdString();
        const QString title = kp::win::GetWindowText(program.frame);
        ASSERT_FALSE(title.isEmpty());
        XClient window;
        ASSERT_TRUE(waitFor([&] {
            window = findClient(x.display(), title.left(6));
            return window.window && window.viewable;
        }, 30000)) << "the frame window is not on the screen";
        // The window at rest: the same place over a second (a window manager
        // on a loaded machine may still be placing it a moment later).
        QRect rest;
        int stillFor = 0;
        ASSERT_TRUE(waitFor([&] {
            const QRect now = findClient(x.display(), title.left(6)).rect;
            stillFor = now == rest ? stillFor + 1 : 0;
            rest = now;
            QThread::msleep(200);
            return stillFor >= 5;
        }, 30000)) << "the window did not come to rest";
        ASSERT_NE(rest.size(), screenSize);
        const auto fills = [&] {
            const XClient now = findClient(x.display(), title.left(6));
            return now.viewable && now.rect == QRect(QPoint(0, 0), screenSize) && edgesCovered(x.screen());
        };
        const auto back = [&] {
            const XClient now = findClient(x.display(), title.left(6));
            return now.viewable && now.rect == rest;
        };
        // The keyboard goes to the window that has the focus: a key pressed
        // before the frame took it (a loaded machine maps and activates it
        // late) would reach no one, so the teacher's key waits for it.
        const auto focused = [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(x.display(), &focus, &revert);
            const Window client = findClient(x.display(), title.left(6)).window;
            for (Window at = focus; at && at != PointerRoot; ) {
                if (at == client) return true;
                Window root = 0, parent = 0, *children = nullptr;
                unsigned count = 0;
                if (!XQueryTree(x.display(), at, &root, &parent, &children, &count)) return false;
                if (children) XFree(children);
                if (at == root) return false;
                at = parent;
            }
            return false;
        };
        const auto press = [&](KeySym key) {
            x.moveTo(QPoint(screenSize.width() / 2, screenSize.height() / 2));
            EXPECT_TRUE(waitFor(focused, 30000)) << "the frame did not take the keyboard";
            x.key(key);
        };
        // What the screen showed when a step failed.
        const auto seen = [&] {
            const XClient now = findClient(x.display(), title.left(6));
            std::ostringstream out;
            out << "window " << now.rect.x() << "," << now.rect.y() << " " << now.rect.width() << "x" << now.rect.height()
                << (now.viewable ? " shown" : " not shown") << ", at rest " << rest.x() << "," << rest.y() << " "
                << rest.width() << "x" << rest.height() << ", edges " << (edgesCovered(x.screen()) ? "covered" : "not covered")
                << ", keyboard " << (focused() ? "on the frame" : "elsewhere");
            return out.str();
        };
        const auto command = [&] { kp::win::PostMessage(program.frame, 0x0111 /* WM_COMMAND */, 35337, 0); };
        struct Way {
            const char* name;
            std::function<void()> enter, leave;
        };
        const Way ways[] = {
            {"F11, then Escape", [&] { press(XK_F11); }, [&] { press(XK_Escape); }},
            {"F11 twice", [&] { press(XK_F11); }, [&] { press(XK_F11); }},
            {"the command twice", command, command},
            {"the command, then Escape", command, [&] { press(XK_Escape); }},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            way.enter();
            // A missed entry would make the next key enter instead of leave.
            ASSERT_TRUE(waitFor(fills, 30000)) << "full screen was not entered: " << seen();
            way.leave();
            EXPECT_TRUE(waitFor(back, 30000)) << "the window did not come back: " << seen();
        }
        kp::win::PostMessage(program.frame, 0x0010 /* WM_CLOSE */, 0, 0);
        program.waitForExit(15000);
        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            if (!manager.waitForFinished(5000)) manager.kill();
        }
    }
}
