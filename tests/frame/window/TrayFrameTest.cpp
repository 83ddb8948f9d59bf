// The standard frame's tool tray: entering the tray state makes the tray over
// the whole screen, writes Tray.xml and hands the items to the tray; a click
// on the tray's pen selects the pen; leaving the state hides the tray; a
// frame without the tray's movie refuses the state. Under Xvfb the click
// goes through the X server and the screen is kept as a picture when asked
// (KP_TRAY_SHOT names the file). Escape leaves the tray state and stops a
// recording's playback, though neither the tray nor the playback bar takes
// the keyboard; the tray floats over the desktop entered from the tray
// state and the tick shows it again there; a plug-in's end of the show
// keeps the tray's layout in Tray.xml.
#include "frame/KpCommandNames.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/tray/KpTray.h"
#include "frame/tray/KpTrayPanel.h"
#include "frame/commands/CommandAccess.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpPlaybackWatch.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

ULONG penModule(IKpPresentation* lesson) {
    kp::ComPtr<IKpModules> modules;
    if (lesson) lesson->get_Modules(modules.put());
    ULONG module = 0, branch = 0;
    if (modules) modules->GetPenModuleID(-1, &module, &branch);
    return module;
}

// Escape as the teacher presses it: through the X server on a real display,
// else to the frame's window.
void pressEscape(QWidget* window) {
    if (QGuiApplication::platformName() == u"xcb") {
        kptest::XInput input;
        input.key(XK_Escape);
    } else {
        QTest::keyClick(window, Qt::Key_Escape);
    }
}

void clickOn(QWidget* widget) {
    if (QGuiApplication::platformName() == u"xcb") {
        kptest::XInput input;
        input.click(widget->mapToGlobal(widget->rect().center()));
    } else {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
}

class TrayFrame : public kptest::FrameFixture {
protected:
    QString movie() const { return m_builder->interfaceFolder + QStringLiteral("Neutrality/Tray.swf"); }
    void shipMovie() {
        QDir().mkpath(QFileInfo(movie()).absolutePath());
        QFile::remove(movie());
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/Neutrality/Tray.swf"), movie()));
    }
};

} // namespace

TEST_F(TrayFrame, WithoutItsMovieTheTrayStateIsRefusedAndItsCommandGreyedWithItsReason) {
    shipMovie();
    CKpMFCMainFrame* frame = makeFrame();
    // The entry's own texts, as the frame's idle update (every 250 ms, so
    // perhaps already run) leaves them while the movie is installed.
    QAction* entry = frame->commandAction(35338);
    ASSERT_TRUE(entry);
    frame->idleUpdate();
    const QString ownTip = entry->statusTip();
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_FALSE(ownTip.isEmpty());
    EXPECT_FALSE(ownTip.contains(QStringLiteral("Tray.swf"))) << "the movie is there: " << ownTip.toStdString();
    QFile::remove(movie());
    EXPECT_EQ(frame->SetUIState(35338, false), 0);
    EXPECT_NE(frame->GetUIStateId(), 35338);
    EXPECT_EQ(frame->trayWindow(), nullptr);
    EXPECT_TRUE(frame->window()->isVisible() || !frame->window()->isHidden()) << "the refused state hid the frame";
    // View > Tool Tray stands greyed and says why on the status line; with
    // the movie installed it is offered again with its own texts.
    frame->idleUpdate();
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_TRUE(entry->statusTip().contains(QStringLiteral("Tray.swf"))) << entry->statusTip().toStdString();
    shipMovie();
    frame->idleUpdate();
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->statusTip(), ownTip);
}

TEST_F(TrayFrame, TheTrayStateShowsTheTrayAndItsPenSelectsThePen) {
    shipMovie();
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1100, 760);
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    ASSERT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT));
    ASSERT_EQ(penModule(lesson), 6u);

    ASSERT_EQ(m_object->put_UIState(5), S_OK);
    settle();
    EXPECT_EQ(frame->GetUIStateId(), 35338);
    auto* tray = qobject_cast<tray::CKpTrayPanel*>(frame->trayWindow());
    ASSERT_TRUE(tray);
    ASSERT_TRUE(kptest::waitFor([&] { return tray->isVisible(); }));
    EXPECT_EQ(tray->geometry(), QGuiApplication::primaryScreen()->geometry());
    // Tray.xml was written in the configuration folder and its items reached the tray.
    QFile file(QDir(m_builder->configFolder).filePath(QStringLiteral("Tray.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<Items StateGroup=\"ID_DOCPROCESS_MOUSE_MODE;"));
    ASSERT_TRUE(kptest::waitFor([&] { return tray->mapToGlobal(QPoint(0, 0)) == QPoint(0, 0); }));
    settle();
    const int pen = tray->ShownItem(QStringLiteral("ID_ITEM_STROKE_SMOOTH"));
    ASSERT_GE(pen, 0);
    const QPoint at = tray->items()[pen].rect.center();

    if (QGuiApplication::platformName() == u"xcb") {
        kptest::XInput input;
        ASSERT_TRUE(input.ok());
        input.click(tray->mapToGlobal(at));
    } else {
        QTest::mouseClick(tray, Qt::LeftButton, {}, at);
    }
    EXPECT_TRUE(kptest::waitFor([&] { return penModule(lesson) == 1u; }, 5000)) << penModule(lesson);
    // The status poll marks the pen on the tray.
    frame->trayRules()->StatusPoll();
    EXPECT_EQ(tray->activeItem(), u"ID_ITEM_STROKE_SMOOTH");
    if (const QByteArray shot = qgetenv("KP_TRAY_SHOT"); !shot.isEmpty() && QGuiApplication::platformName() == u"xcb") {
        settle();
        kptest::screenAtRest();
        kptest::XInput input;
        input.screen().save(QString::fromLocal8Bit(shot));
    }

    // ShowTray(-1) twice gives the first visibility back.
    frame->ShowTray(-1);
    EXPECT_FALSE(tray->isVisible());
    frame->ShowTray(-1);
    EXPECT_TRUE(tray->isVisible());
    // Another state hides the tray; the tray state shows the same tray again.
    ASSERT_EQ(m_object->put_UIState(1), S_OK);
    settle();
    EXPECT_FALSE(tray->isVisible());
    ASSERT_EQ(m_object->put_UIState(5), S_OK);
    settle();
    EXPECT_EQ(frame->trayWindow(), tray);
    EXPECT_TRUE(tray->isVisible());
}

TEST_F(TrayFrame, EscapeLeavesTheTrayStateForTheStateItCameFrom) {
    shipMovie();
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1000, 700);
    settle();
    for (const int32_t before : {ID_UISTATE_WINDOW, ID_UISTATE_FRAME}) {
        SCOPED_TRACE(before);
        ASSERT_EQ(frame->SetUIState(before, false), 1);
        settle();
        ASSERT_EQ(frame->SetUIState(ID_UISTATE_TRAY, false), 1);
        QWidget* tray = frame->trayWindow();
        ASSERT_TRUE(tray);
        ASSERT_TRUE(kptest::waitFor([&] { return tray->isVisible(); }));
        // The frame under the tray covers the screen without its caption.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_TRUE(kptest::waitFor([&] { return frame->window()->geometry() == screen; }))
            << frame->window()->geometry().width() << "x" << frame->window()->geometry().height();
        EXPECT_FALSE(frame->window()->statusBar()->isVisible()) << "the tray state has no status bar";
        if (QGuiApplication::platformName() == u"xcb") {
            // The frame under the tray has the keyboard; the tray never takes it.
            ASSERT_TRUE(kptest::waitFor([&] { return frame->window()->isActiveWindow(); }));
            EXPECT_FALSE(tray->isActiveWindow());
        }
        pressEscape(frame->window());
        EXPECT_TRUE(kptest::waitFor([&] { return frame->GetUIStateId() == before; })) << frame->GetUIStateId();
        EXPECT_FALSE(tray->isVisible());
        EXPECT_TRUE(kptest::waitFor([&] { return frame->window()->geometry() != screen; })) << "the window is given back";
        EXPECT_TRUE(frame->window()->statusBar()->isVisible()) << "the status bar did not come back";
    }
    // Outside the tray state Escape is not the frame's.
    EXPECT_EQ(frame->escapeCommand(), 0);
}

TEST_F(TrayFrame, FromTheTrayStateTheDesktopKeepsTheTrayInFront) {
    shipMovie();
    m_builder->orvaneMode = true;
    CKpMFCMainFrame* frame = makeFrame();
    settle();
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_TRAY, false), 1);
    QWidget* tray = frame->trayWindow();
    ASSERT_TRUE(tray);
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_DESKTOP, false), 1);
    settle();
    EXPECT_TRUE(m_builder->flashTrayDesktopMode);
    EXPECT_TRUE(tray->isVisible()) << "the tray floats over the desktop";
    // Something hid it: the tick shows it again.
    tray->hide();
    frame->KeepTrayInFront();
    EXPECT_TRUE(tray->isVisible());
    // The write panel leads back to the tray state, the window ends the tray's use.
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_WRITE_PANEL, false), 1);
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_TRAY);
    EXPECT_FALSE(m_builder->flashTrayDesktopMode);
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_WINDOW, false), 1);
    EXPECT_FALSE(tray->isVisible());
    // Once the frame has a tray, the desktop has it in front, whatever state came before.
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_DESKTOP, false), 1);
    EXPECT_TRUE(m_builder->flashTrayDesktopMode);
    frame->KeepTrayInFront();
    EXPECT_TRUE(tray->isVisible());
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_WRITE_PANEL, false), 1);
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
    EXPECT_FALSE(tray->isVisible());
}

TEST_F(TrayFrame, TheEndOfAPluginsShowKeepsTheTraysLayoutAndARestoreMarksTheToolAgain) {
    shipMovie();
    CKpMFCMainFrame* frame = makeFrame();
    settle();
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_TRAY, false), 1);
    settle();
    const QString path = QDir(m_builder->configFolder).filePath(QStringLiteral("Tray.xml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not the tray's items");
    }
    ASSERT_EQ(m_object->Require(QStringLiteral("Twinpane.SlideShowOver")), S_OK);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    EXPECT_TRUE(kept.startsWith("<Items") || kept.contains("<Items ")) << kept.left(80).toStdString();
    EXPECT_TRUE(kept.contains("ID=\"ID_ITEM_STROKE_SMOOTH\""));
    // A window coming back from the task bar has the tray mark its tool again.
    frame->WatchMinimiseRestore();
    ASSERT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT));
    frame->trayRules()->StatusPoll();
    ASSERT_EQ(frame->trayRules()->lastItemStatus(), u"ID_ITEM_SELECT");
    frame->window()->showMinimized();
    ASSERT_TRUE(kptest::waitFor([&] { return frame->window()->isMinimized(); }));
    frame->WatchMinimiseRestore();
    frame->window()->showNormal();
    ASSERT_TRUE(kptest::waitFor([&] { return !frame->window()->isMinimized() && frame->window()->isVisible(); }));
    frame->WatchMinimiseRestore();
    EXPECT_TRUE(frame->trayRules()->lastItemStatus().isEmpty());
}

// The Office document's mode counts as the see-through page's only in the
// tray state over a transparent page; entering the desktop keeps it, gives
// the document the mouse and tells the tray.
TEST_F(TrayFrame, OverAnOfficeDocumentTheDesktopKeepsTheSeeThroughModeAndTellsTheTray) {
    shipMovie();
    CKpMFCMainFrame* frame = makeFrame();
    settle();
    kp::ComPtr<IKpOfficeDocOperating> office = officeDocumentOf(frame->currentPresentation());
    ASSERT_TRUE(office);
    ASSERT_EQ(office->PutMouseMode(1), S_OK);
    EXPECT_EQ(frame->GetOfficeMouseModeOnTransparentSlide(), 0) << "outside the tray state";
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_TRAY, false), 1);
    EXPECT_EQ(frame->GetOfficeMouseModeOnTransparentSlide(), 0) << "a page of the lesson's own";
    kp::ComPtr<IKpSlides> slides = slidesOf(frame->currentPresentation());
    kp::ComPtr<IKpSlide> page;
    ASSERT_EQ(slides->AddSlide(-1, QStringLiteral("Transparent"), uint32_t(-1), QString(), page.put()), S_OK);
    QString type;
    activeSlideOf(frame->currentPresentation())->get_SlideType(&type);
    ASSERT_EQ(type, u"Transparent"_qs);
    for (const LONG mode : {0L, 1L}) {
        ASSERT_EQ(office->PutMouseMode(mode), S_OK);
        EXPECT_EQ(frame->GetOfficeMouseModeOnTransparentSlide(), mode);
    }
    auto* panel = qobject_cast<tray::CKpTrayPanel*>(frame->trayWindow());
    ASSERT_TRUE(panel);
    panel->CallFunction(tray::TrayInvoke(QStringLiteral("SetMouseStatus"), QStringLiteral("0")));
    ASSERT_FALSE(panel->mouseStatus());
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_DESKTOP, false), 1);
    EXPECT_EQ(frame->savedOfficeMouseMode(), 1);
    EXPECT_TRUE(panel->mouseStatus()) << "the tray shows the document's mouse mode";
    LONG now = 0;
    office->GetMouseMode(&now);
    EXPECT_EQ(now, 1);
}

// The Office viewer opening over the tray state puts the tray aside and its
// end brings it back; in another state neither request shows the tray over
// the window.
TEST_F(TrayFrame, TheOfficeViewerPutsTheTrayAsideInTheTrayStateOnly) {
    // The Office viewer's requests are the standard editions' (the young-pupil ones have none).
    const int mode = std::exchange(kp::frame::state().mode, int(modeMultiSubjects));
    const auto restore = qScopeGuard([mode] { kp::frame::state().mode = mode; });
    shipMovie();
    CKpMFCMainFrame* frame = makeFrame();
    settle();
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_TRAY, false), 1);
    QWidget* tray = frame->trayWindow();
    ASSERT_TRUE(tray);
    ASSERT_TRUE(kptest::waitFor([&] { return tray->isVisible(); }));
    ASSERT_EQ(m_object->Require(QStringLiteral("Twinpane.OfficeViewerShow")), S_OK);
    EXPECT_FALSE(tray->isVisible()) << "the viewer opened under the tray";
    ASSERT_EQ(m_object->Require(QStringLiteral("twinpane.officeviewershowend")), S_OK);
    EXPECT_TRUE(tray->isVisible()) << "the tray did not come back after the viewer";
    EXPECT_EQ(tray->geometry(), QGuiApplication::primaryScreen()->geometry());

    ASSERT_EQ(frame->SetUIState(ID_UISTATE_WINDOW, false), 1);
    settle();
    ASSERT_FALSE(tray->isVisible());
    for (const char* request : {"Twinpane.OfficeViewerShowEnd", "Twinpane.OfficeViewerShow", "Twinpane.OfficeViewerShowEnd"}) {
        SCOPED_TRACE(request);
        ASSERT_EQ(m_object->Require(QString::fromLatin1(request)), S_OK);
        settle();
        EXPECT_FALSE(tray->isVisible()) << "the tray covers the window state";
        EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
    }
    frame->KeepTrayInFront();
    EXPECT_FALSE(tray->isVisible());
}

TEST_F(TrayFrame, ThePlaybackBarNamesItsButtonsAndEscapeOrItsStopButtonStopsThePlayback) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1000, 700);
    settle();
    // The finished recording is closed when it asks; the question whether
    // to keep the lesson is answered No, as the teacher would.
    QTimer answer;
    answer.setInterval(100);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible())
            if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
    });
    answer.start();
    kp::ComPtr<IKpCommandsRecordingAndPlay> recording;
    const auto playState = [&] {
        int32_t type = -1;
        if (recording) recording->GetPlayBackConsoleType(&type);
        return type;
    };
    const auto actionOf = [](QToolBar* bar, int32_t id) -> QAction* {
        for (QAction* a : bar->actions())
            if (a->data().toInt() == id) return a;
        return nullptr;
    };
    // A recorded page played back and paused (a paused playback stays
    // until the teacher goes on or stops it), the bar placed by the tick.
    const auto playPaused = [&]() -> QToolBar* {
        IKpPresentation* lesson = frame->currentPresentation();
        recording = nullptr;
        if (!lesson || FAILED(lesson->GetRecordingAndPlayInterface(recording.put())) || !recording) return nullptr;
        recording->StartDpbRecord(); // without a sound device the edits alone are recorded
        frame->OnFrameCommand(cmd::ID_SLIDE_NEW_WHITE);
        recording->StopDpbRecord();
        recording->StartPlayPreOwnFile(QString());
        recording->CommansdPaused();
        if (playState() != 1) return nullptr;
        frame->ShowRecordPlaybackToolbar(true);
        QToolBar* bar = frame->playbackToolBar();
        const QPoint place = KpPlaybackWatch::barPlace(QGuiApplication::primaryScreen()->geometry());
        if (!bar || !kptest::waitFor([&] { return bar->isVisible() && bar->pos() == place && actionOf(bar, kPlaybackPlay)->isEnabled(); }))
            return nullptr;
        settle();
        return bar;
    };
    const auto stopped = [&](QToolBar* bar) {
        return kptest::waitFor([&] { return playState() == 2 && !bar->isVisible() && !frame->playbackMode(); }, 5000);
    };

    QToolBar* bar = playPaused();
    ASSERT_TRUE(bar) << playState();
    // Each button says what it does, in its text and its tooltip.
    const struct { int32_t id; const char16_t* text; } buttons[] = {
        {kPlaybackPlay, u"Play Recording"}, {kPlaybackPause, u"Pause Playback"}, {kPlaybackStop, u"Stop Playback"}, {kPlaybackNext, u"Next Step"}};
    for (const auto& b : buttons) {
        QAction* action = actionOf(bar, b.id);
        ASSERT_TRUE(action) << b.id;
        EXPECT_EQ(action->text(), QString::fromUtf16(b.text));
        EXPECT_FALSE(action->toolTip().isEmpty());
        EXPECT_FALSE(action->toolTip().startsWith(u"ID_"));
    }
    EXPECT_FALSE(actionOf(bar, kPlaybackPause)->isEnabled()) << "paused";
    if (const QByteArray shot = qgetenv("KP_PLAYBACK_SHOT"); !shot.isEmpty() && QGuiApplication::platformName() == u"xcb")
        kptest::XInput().screen().save(QString::fromLocal8Bit(shot));
    // Escape stops it though the bar never takes the keyboard: the bar
    // goes and the interface comes back.
    if (QGuiApplication::platformName() == u"xcb") {
        frame->window()->activateWindow();
        ASSERT_TRUE(kptest::waitFor([&] { return frame->window()->isActiveWindow(); }));
        EXPECT_FALSE(bar->isActiveWindow());
    }
    EXPECT_EQ(frame->escapeCommand(), kPlaybackStop);
    pressEscape(frame->window());
    EXPECT_TRUE(stopped(bar)) << playState() << bar->isVisible();
    EXPECT_EQ(frame->escapeCommand(), 0);

    // Again, stopped by the bar's stop button.
    settle();
    bar = playPaused();
    ASSERT_TRUE(bar) << playState();
    QWidget* stop = bar->widgetForAction(actionOf(bar, kPlaybackStop));
    ASSERT_TRUE(stop && stop->isVisible());
    clickOn(stop);
    EXPECT_TRUE(stopped(bar)) << playState() << bar->isVisible();
    answer.stop();
}

TEST_F(TrayFrame, TheTextBarGoesAndTheCanvasIsRepaintedOnTheFramesMessages) {
    CKpMFCMainFrame* frame = makeFrame();
    settle();
    QToolBar* text = frame->itemToolBar(13006, true);
    ASSERT_TRUE(text);
    text->show();
    frame->sendMessage(kWmHideTextToolbar, 0, 0);
    EXPECT_FALSE(text->isVisible());
    // The repaint message is the frame's own: handled, the frame stays as it is.
    frame->sendMessage(kWmRepaintCanvas, 0, 0);
    EXPECT_TRUE(frame->window()->isVisible());
}
