// The standard frame as a teacher drives it, on a real X server (the
// ctest entries run these under Xvfb): the slide show that fills the screen
// and ends with Escape, the page commands of the Page and Edit menus, the
// mail command without a mail program, the unpacked lesson folder kept
// private and removed, and a walk over every enabled command of the bars
// and menus that fails on any without a handler.
#include "frame/KpCommandNames.h"
#include "frame/KpHelp.h"
#include "frame/KpNotice.h"
#include "frame/commands/XTestBackend.h"
#include "platform/input/KpInput.h"
#include "frame/window/KpCommandDispatch.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/ui/KpUiWidgets.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "frame/users/KpUserManagerFrame.h"
#include "tests/frame/window/ProgramKit.h"
#include "tests/support/KpFakeApplication.h"
#include "interfaces/IKpPluginMgr.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <iostream>

#include <sys/stat.h>

using namespace kp::frame;

namespace {

void settle(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

kp::ComPtr<IKpSlides> slidesOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    if (p) p->get_Slides(slides.put());
    return slides;
}

LONG slideCount(IKpPresentation* p) {
    LONG count = 0;
    if (auto s = slidesOf(p)) s->get_SlideCount(&count);
    return count;
}

// The index of the active page, -1 when none is.
LONG activeIndex(IKpPresentation* p) {
    auto slides = slidesOf(p);
    if (!slides) return -1;
    kp::ComPtr<IKpSlide> active;
    slides->get_ActiveSlide(active.put());
    LONG count = 0;
    slides->get_SlideCount(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpSlide> s;
        if (SUCCEEDED(slides->get_Slide(i, s.put())) && s.get() == active.get()) return i;
    }
    return -1;
}

// Answers every message box that opens with the button given (Cancel when
// it has none of it), counting them and keeping their texts.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts << box->text() + (box->informativeText().isEmpty() ? QString() : u'\n' + box->informativeText());
            titles << box->windowTitle();
            if (QAbstractButton* b = box->button(button)) b->click();
            else box->reject();
        });
        m_timer.start(20);
    }
    QStringList texts, titles;

private:
    QTimer m_timer;
};

QString shot(QWidget* window, const QString& name) {
    const QString path = kptest::testOutputFile(QStringLiteral("%1-%2.png").arg(name, QGuiApplication::platformName()));
    if (QGuiApplication::platformName() == u"xcb") {
        // What is on the screen, window manager's frame and all.
        QScreen* screen = QGuiApplication::primaryScreen();
        screen->grabWindow(0).save(path);
    } else {
        kp::ui::writeScreenshot(window, path);
    }
    return path;
}

class TeacherPass : public kptest::FrameFixture {
protected:
    CKpMFCMainFrame* showFrame() {
        CKpMFCMainFrame* frame = makeFrame();
        frame->window()->resize(1200, 800);
        frame->window()->show();
        settle();
        frame->idleUpdate();
        return frame;
    }
};

} // namespace

// ---------------------------------------------------------------- 5. the slide show

TEST_F(TeacherPass, TheSlideShowFillsTheScreenSpaceGoesOnAndEscapeEndsIt) {
    CKpMFCMainFrame* frame = showFrame();
    QMainWindow* w = frame->window();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    frame->OnFrameCommand(36304); // two more white pages
    frame->OnFrameCommand(36304);
    ASSERT_EQ(slideCount(lesson), 3);
    frame->OnFrameCommand(36504); // back to the second
    frame->OnFrameCommand(36504);
    settle();
    frame->idleUpdate();
    ASSERT_EQ(activeIndex(lesson), 0);

    // The status bar's "play from current" switch is enabled with its menu entry.
    auto* fromCurrent = w->statusBar()->findChild<QToolButton*>(QStringLiteral("StatusPane36625"));
    ASSERT_TRUE(fromCurrent);
    ASSERT_TRUE(frame->commandAction(36625));
    EXPECT_TRUE(frame->commandAction(36625)->isEnabled());
    EXPECT_TRUE(fromCurrent->isEnabled()) << "the status-bar switch follows the menu entry";
    auto* fromFirst = w->statusBar()->findChild<QToolButton*>(QStringLiteral("StatusPane36624"));
    ASSERT_TRUE(fromFirst);
    EXPECT_TRUE(fromFirst->isEnabled());
    const QPixmap switches = w->statusBar()->grab(QRect(fromFirst->geometry().topLeft(), fromCurrent->geometry().bottomRight() + QPoint(40, 0)));
    switches.scaled(switches.size() * 3).save(kptest::testOutputFile(QStringLiteral("slide-show-switches.png")));

    // Play from the first page: the page fills the screen, no bar is left.
    frame->OnFrameCommand(36505);
    settle();
    frame->OnFrameCommand(36624);
    settle(30);
    frame->idleUpdate();
    EXPECT_EQ(activeIndex(lesson), 0);
    const QRect screen = w->screen()->geometry();
    EXPECT_EQ(w->geometry(), screen);
    EXPECT_FALSE(w->menuBar()->isVisible());
    EXPECT_FALSE(w->statusBar()->isVisible());
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        EXPECT_FALSE(bar->isVisible()) << bar->objectName().toStdString();
    for (QDockWidget* pane : w->findChildren<QDockWidget*>())
        EXPECT_FALSE(pane->isVisible()) << pane->objectName().toStdString();
    EXPECT_EQ(frame->canvasScreenRect(), screen) << "the canvas takes the whole screen";
    const QImage picture(shot(w, QStringLiteral("slide-show")));
    ASSERT_FALSE(picture.isNull());
    // Where the menu bar and the side bars stood, the page is.
    for (QPoint at : {QPoint(screen.width() / 2, 8), QPoint(8, screen.height() / 2), QPoint(screen.width() - 8, screen.height() / 2),
                      QPoint(screen.width() / 2, screen.height() - 8)})
        EXPECT_EQ(picture.pixelColor(at * picture.devicePixelRatio()), QColor(Qt::white)) << at.x() << "," << at.y();

    // Space goes on to the next page, Backspace back.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QTest::keyClick(target, Qt::Key_Space);
    settle();
    EXPECT_EQ(activeIndex(lesson), 1);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Space);
    settle();
    EXPECT_EQ(activeIndex(lesson), 2);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(activeIndex(lesson), 1);

    // The layout kept during the show is the one the show returns to: a
    // program closed during a show starts again with its bars and
    // in its window, not as a bare page.
    const QString before = file("before-show.Interface.xml");
    {
        QFile f(before);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Settings><NormalLayout><CommandBars Geometry=\"kept\"/></NormalLayout></Settings>");
    }
    ASSERT_TRUE(frame->saveUIState(before, QString()));
    QFile kept(before);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray keptText = kept.readAll();
    EXPECT_FALSE(keptText.contains("UIState=\"35342\"")) << keptText.toStdString();
    EXPECT_TRUE(keptText.contains("Geometry=\"kept\"")) << "the window's place from before the show";
    EXPECT_TRUE(keptText.contains("<Bar Name=\"IDR_TOOLBAR_MAIN\" Area=\"4\" Visible=\"1\"")) << keptText.toStdString();
    EXPECT_FALSE(keptText.contains("<DockingPane")) << "the standard frame keeps no pane layout";
    EXPECT_FALSE(w->menuBar()->isVisible()) << "saving does not end the show";

    // Escape ends the show (the question about the notes is answered No) and the window comes back.
    BoxAnswerer no(QMessageBox::No);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
    settle(30);
    EXPECT_EQ(no.texts.size(), 1);
    EXPECT_NE(frame->GetUIStateId(), 35342);
    EXPECT_TRUE(w->menuBar()->isVisible());
    EXPECT_TRUE(w->statusBar()->isVisible());
    EXPECT_TRUE(frame->toolBar(13002)->isVisible());
    EXPECT_LT(frame->canvasScreenRect().width() * frame->canvasScreenRect().height(), screen.width() * screen.height());
    shot(w, QStringLiteral("slide-show-ended"));
}

// ---------------------------------------------------------------- 8. mail without a mail program

namespace {
// The search path holds only an empty folder while it lives: no mail program.
class NoPrograms {
public:
    explicit NoPrograms(const QString& folder) : m_old(qgetenv("PATH")) {
        QDir().mkpath(folder);
        qputenv("PATH", folder.toLocal8Bit());
    }
    ~NoPrograms() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};
} // namespace

TEST_F(TeacherPass, MailingWithoutAMailProgramSaysSoAndKeepsTheLessonsName) {
    CKpMFCMainFrame* frame = showFrame();
    const QString own = file(QStringLiteral("lessons/river.tev"));
    QDir().mkpath(QFileInfo(own).path());
    ASSERT_EQ(frame->FileSaveAs(nullptr, own), S_OK);
    settle();
    ASSERT_TRUE(frame->statusText().startsWith(u"river|")) << frame->statusText().toStdString();

    NoPrograms none(file(QStringLiteral("empty-bin")));
    std::optional<MailResult> result;
    QStringList notices;
    kptest::scriptedQuestions(*frame).mailResult = [&](MailResult r) { result = r; };
    kptest::scriptedQuestions(*frame).mailNotice = [&](const QString& t) { notices << t; };
    EXPECT_TRUE(frame->OnFrameCommand(35363)); // ID_KP_FILE_EMAIL_TEV
    settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, MailResult::NoMailClient);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().startsWith(mailErrorText())) << "the system's own text leads";
    EXPECT_TRUE(notices.first().contains(u"No mail program")) << notices.first().toStdString();
    // The lesson is still the teacher's file, in the status bar, the title and on saving.
    frame->idleUpdate();
    settle();
    EXPECT_TRUE(frame->statusText().startsWith(u"river|")) << frame->statusText().toStdString();
    EXPECT_FALSE(frame->statusText().contains(u"EMAILWithTev"));
    EXPECT_EQ(frame->documentTitles().value(frame->currentDocument()), u"river");
    EXPECT_EQ(frame->currentDocumentPath(), own);
    frame->currentPresentation()->SetDirty(VARIANT_TRUE); // a change, then Save
    QFile::resize(own, 0);
    frame->OnFrameCommand(35354);
    EXPECT_GT(QFileInfo(own).size(), 0);
    EXPECT_TRUE(frame->statusText().startsWith(u"river|"));
}

// ---------------------------------------------------------------- 9. the unpacked lesson

namespace {
int modeOf(const QString& path) {
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
} // namespace

TEST_F(TeacherPass, AnOpenLessonsUnpackedFolderIsPrivateAndGoesWithTheLesson) {
    CKpMFCMainFrame* frame = showFrame();
    const QString lesson = file(QStringLiteral("lessons/river.tev"));
    QDir().mkpath(QFileInfo(lesson).path());
    frame->OnFrameCommand(36304);
    ASSERT_EQ(frame->FileSaveAs(nullptr, lesson), S_OK);
    frame->FileClose(nullptr, false);
    settle();
    const QString unpacked = lesson + QStringLiteral(".Directory");

    ::umask(022); // the usual mask: folders would be readable by everybody
    ASSERT_EQ(frame->FileOpen(nullptr, lesson), S_OK);
    settle();
    ASSERT_TRUE(QFileInfo(unpacked).isDir()) << "the name rule stays";
    EXPECT_EQ(modeOf(unpacked), 0700);
    EXPECT_EQ(slideCount(frame->currentPresentation()), 2);
    // Nothing else of the open lesson lies beside it.
    EXPECT_EQ(QDir(QFileInfo(lesson).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({u"river.tev"_qs, u"river.tev.Directory"_qs}));
    // Closing removes it.
    frame->FileClose(nullptr, false);
    settle();
    EXPECT_FALSE(QFileInfo::exists(unpacked));
    // Opened again and the frame ends (the program exits): removed too.
    ASSERT_EQ(frame->FileOpen(nullptr, lesson), S_OK);
    ASSERT_TRUE(QFileInfo(unpacked).isDir());
    kp::frame::state().frameWindow = nullptr;
    m_frame.reset();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(unpacked));
}

TEST_F(TeacherPass, AFolderACrashLeftIsRemovedAtTheNextStart) {
    // A saved lesson of two pages.
    CKpMFCMainFrame* frame = showFrame();
    frame->OnFrameCommand(36304);
    QTemporaryDir lessons;
    const QString lesson = lessons.filePath(QStringLiteral("river.tev"));
    ASSERT_EQ(frame->FileSaveAs(nullptr, lesson), S_OK);
    kp::frame::state().frameWindow = nullptr;
    m_frame.reset();
    settle();
    const QString unpacked = lesson + QStringLiteral(".Directory");
    ASSERT_FALSE(QFileInfo::exists(unpacked));

    // The program opens it and is killed: the plain content stays behind.
    {
        kptest::RunningProgram program;
        ASSERT_TRUE(program.start(QStringLiteral(KP_MARMALO), {lesson})) << program.process.readAll().toStdString();
        EXPECT_TRUE(kptest::waitUntil([&] { return QFileInfo(unpacked).isDir(); }, 20000));
        EXPECT_EQ(modeOf(unpacked), 0700);
        program.process.kill();
        program.process.waitForFinished(5000);
        ASSERT_TRUE(QFileInfo(unpacked).isDir());
        // The next start (without the lesson) removes it.
        ASSERT_TRUE(program.start(QStringLiteral(KP_MARMALO))) << program.process.readAll().toStdString();
        EXPECT_TRUE(kptest::waitUntil([&] { return !QFileInfo::exists(unpacked); }, 20000));
        EXPECT_TRUE(QFileInfo::exists(lesson)) << "the lesson itself stays";
    }
}

// ---------------------------------------------------------------- every enabled command has a handler

namespace {
QStringList* g_logged = nullptr;
QtMessageHandler g_previousHandler = nullptr;
void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_logged) *g_logged << text;
    if (g_previousHandler) g_previousHandler(type, context, text);
}

// Every command action a teacher can reach: the menus (and their sub-menus),
// every toolbar and the status bar's buttons.
QList<QAction*> reachableCommands(QMainWindow* w) {
    QList<QAction*> found;
    std::function<void(const QList<QAction*>&)> take = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->isSeparator() || found.contains(a)) continue;
            if (a->menu()) take(a->menu()->actions());
            bool ok = false;
            if (a->data().toInt(&ok) > 0 && ok) found << a;
        }
    };
    for (QAction* m : w->menuBar()->actions()) take({m});
    for (QToolBar* bar : w->findChildren<QToolBar*>()) take(bar->actions());
    for (QToolButton* b : w->statusBar()->findChildren<QToolButton*>())
        if (b->defaultAction()) take({b->defaultAction()});
    return found;
}

// No dialog of the frame's own waits for a teacher during a walk of the commands.
void answerEveryDialog(CKpMFCMainFrame& frame) {
    kptest::ScriptedStandardFrameQuestions& questions = kptest::scriptedQuestions(frame);
    questions.file = [](bool, const QString&) { return QString(); };
    static kptest::ScriptedFrameDialogs dialogs; // the frame's other dialogs stay the system's
    dialogs.templateFile = [] { return QString(); };
    dialogs.parent = frame.window();
    frame.setDialogs(&dialogs);
    questions.about = [] {};
    questions.setupSheet = [](const QString&) { return false; };
    questions.popupEntry = [](QMenu*, QPoint) { return 0; };
    questions.keepAnnotation = [] { return int(IDNO); };
    questions.closeRefused = [](const QString&) {};
    questions.mailNotice = [](const QString&) {};
}
} // namespace

// Every enabled command has a handler, and every window it opens (a tool, a
// dialog, a bar) is gone after an Escape.
TEST_F(TeacherPass, EveryEnabledCommandOfTheBarsAndMenusHasAHandler) {
    CKpMFCMainFrame* frame = showFrame();
    QMainWindow* w = frame->window();
    answerEveryDialog(*frame);
    NoPrograms none(file(QStringLiteral("empty-bin"))); // no mail program, recorder or office suite starts
    BoxAnswerer no(QMessageBox::No);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        // The user manager is a window of its own: it goes as a teacher closes it.
        if (kp::frame::KpUserManagerFrame* users = kp::frame::KpUserManagerFrame::current()) users->close();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            dialog && !qobject_cast<QMessageBox*>(dialog))
            dialog->reject();
    });
    closer.start(30);

    // The windows on the screen before any command: every window a command
    // opens (a tool, a bar of its item, a dialog) goes with Escape.
    const auto shownWindows = [w] {
        QList<QWidget*> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && !(top->windowType() == Qt::ToolTip) && !qobject_cast<QMenu*>(top))
                shown << top;
        return shown;
    };
    const QList<QWidget*> before = shownWindows();
    QStringList leftBehind;

    QStringList logged;
    g_logged = &logged;
    g_previousHandler = qInstallMessageHandler(keepMessage);
    QStringList silent, greyedIds;
    int walked = 0, greyed = 0;
    // Guarded: a command may rebuild bars (a language, a plug-in's panel) and so delete later actions.
    QList<QPointer<QAction>> commands;
    for (QAction* a : reachableCommands(w)) commands << a;
    ASSERT_GT(commands.size(), 40);
    for (const QPointer<QAction>& guarded : commands) {
        QAction* a = guarded.data();
        if (!a) continue;
        frame->idleUpdate();
        const int32_t id = a->data().toInt();
        if (!a->isEnabled() && a->property("kpNotAvailable").toBool()) {
            ++greyed;
            greyedIds << QString::number(id);
            EXPECT_TRUE(a->toolTip().endsWith(notAvailableTip())) << id;
        }
        if (!a->isEnabled()) continue;
        if (id == 35311) { // Exit ends the program: its handler is looked up instead
            EXPECT_TRUE(frame->hasCommandHandler(id));
            continue;
        }
        ++walked;
        logged.clear();
        a->trigger();
        settle(3);
        // Escape, where the keyboard is, takes back what the command opened.
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : QApplication::activeWindow() ? QApplication::activeWindow() : w;
        QTest::keyClick(keys, Qt::Key_Escape);
        settle(3);
        for (QWidget* top : shownWindows())
            if (!before.contains(top))
                leftBehind << QStringLiteral("%1 %2 (%3 \"%4\")").arg(id).arg(guarded ? guarded->text() : QString(),
                                                                      QString::fromLatin1(top->metaObject()->className()),
                                                                      top->objectName());
        for (QWidget* top : shownWindows())
            if (!before.contains(top)) top->close(); // the next command starts from a clean screen
        if (frame->GetUIStateId() == 35342) frame->OnFrameCommand(36626); // the show ends (No to its question)
        if (frame->GetUIStateId() != 35335) frame->switchUIStateByIndex(1); // back to the window
        settle(2);
        const bool noHandler = logged.filter(QStringLiteral("no handler")).size() > 0;
        if (!noHandler || !guarded) continue;
        silent << QStringLiteral("%1 %2").arg(id).arg(a->text());
    }
    qInstallMessageHandler(g_previousHandler);
    g_logged = nullptr;
    closer.stop();
    // What the teacher sees: the Insert menu with its greyed entries.
    if (QMenu* insert = w->findChild<QMenu*>(QStringLiteral("Menu12253"))) {
        frame->idleUpdate();
        insert->popup(w->mapToGlobal(QPoint(140, 30)));
        settle();
        shot(w, QStringLiteral("insert-menu-greyed"));
        insert->close();
    }
    EXPECT_TRUE(silent.isEmpty()) << "enabled without a handler: " << silent.join(u", ").toStdString();
    EXPECT_TRUE(leftBehind.isEmpty()) << "left on the screen after Escape: " << leftBehind.join(u", ").toStdString();
    EXPECT_GT(walked, 30);
    EXPECT_GT(greyed, 0) << "the commands not built yet stand greyed";
    std::cout << "walked " << walked << " commands, " << greyed << " greyed as not available; greyed: " << greyedIds.join(u' ').toStdString() << std::endl;
}

// With the plug-ins loaded (tools, maths, effects, import, camera, desktop):
// every enabled command is run as a teacher picks it, then Escape; no
// window, instrument, shade or floating bar it opened stays on the screen.
TEST_F(TeacherPass, EscapeTakesBackWhatEveryCommandOpensWithThePlugInsLoaded) {
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "Escape comes from the X server's keyboard (the Xvfb run of these tests has one)";
    QString noKeyboard;
    const std::unique_ptr<kp::input::InputBackend> keyboard = createXTestBackend(&noKeyboard);
    if (!keyboard) GTEST_SKIP() << noKeyboard.toStdString();
    CKpMFCMainFrame* frame = showFrame();
    QMainWindow* w = frame->window();
    auto app = kptest::FakeApplication::create();
    app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
    app->keepsPresentation = true; // the tools act on the lesson shown
    app->current = kp::ComPtr<IKpPresentation>(frame->currentPresentation());
    IKpPluginMgr* plugins = m_object->pluginManager();
    ASSERT_TRUE(plugins);
    const QString folder = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
    ASSERT_EQ(plugins->Init(6, app.get(), pluginMsgRegisterAll, folder), S_OK);
    settle();
    // The Tools menu's instruments and shades come up a moment after their command.
    QList<int32_t> tools;
    if (QMenu* menu = w->findChild<QMenu*>(QStringLiteral("Menu12251")))
        for (QAction* a : menu->actions()) tools << a->data().toInt();
    answerEveryDialog(*frame);
    NoPrograms none(file(QStringLiteral("empty-bin")));
    BoxAnswerer no(QMessageBox::No);
    // Dialogs are answered by the Escape the walk gives; a menu popped up
    // by a command closes with it too.
    const auto shownWindows = [w] {
        QList<QWidget*> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && top->windowType() != Qt::ToolTip && !qobject_cast<QMenu*>(top) &&
                !qobject_cast<QMessageBox*>(top))
                shown << top;
        return shown;
    };
    // The lesson the teacher starts with: its panels come up with its first page.
    frame->OnFrameCommand(35353);
    settle(50);
    const QList<QWidget*> before = shownWindows();
    QList<QPointer<QAction>> commands;
    for (QAction* a : reachableCommands(w)) commands << a;
    QStringList leftBehind, deaf;
    int opened = 0;
    // A dialog or popup a command waits on gets an Escape, as a teacher
    // gives it; one that does not go after a few is noted and closed.
    QPointer<QWidget> waiting;
    int escapes = 0;
    int32_t current = 0;
    QTimer escaper;
    QObject::connect(&escaper, &QTimer::timeout, [&] {
        QWidget* open = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (!open || qobject_cast<QMessageBox*>(open)) return;
        if (open != waiting) {
            waiting = open;
            escapes = 0;
        }
        if (++escapes <= 3) {
            QTest::keyClick(QApplication::focusWidget() && open->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : open,
                            Qt::Key_Escape);
            return;
        }
        deaf << QStringLiteral("%1 (%2 \"%3\")").arg(current).arg(QString::fromLatin1(open->metaObject()->className()), open->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(open)) dialog->reject();
        else open->close();
    });
    escaper.start(60);
    int walked = 0;
    QElapsedTimer clock;
    clock.start();
    for (const QPointer<QAction>& guarded : commands) {
        if (!guarded) continue;
        frame->idleUpdate();
        const int32_t id = guarded->data().toInt();
        // Exit ends the program; the slide show and the modes have tests of their own.
        if (!guarded->isEnabled() || id == 35311 || id == 36624 || id == 36625 || (id >= 35332 && id <= 35351)) continue;
        ++walked;
        current = id;
        const QString text = guarded->text();
        guarded->trigger();
        settle(3);
        if (tools.contains(id)) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 1500 && shownWindows().size() == before.size()) settle(5);
            if (shownWindows().size() != before.size()) ++opened;
        }
        // Escape where the keyboard is: a dialog's own Escape, a tool's, a popup's.
        for (int round = 0; round < 2; ++round) {
            // The window the command put in front, else where the keyboard is.
            QWidget* fresh = nullptr;
            for (QWidget* top : shownWindows())
                if (!before.contains(top)) fresh = top;
            if (fresh && fresh->focusWidget()) fresh = fresh->focusWidget();
            QWidget* keys = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                          : QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                          : fresh                             ? fresh
                          : QApplication::focusWidget()       ? QApplication::focusWidget()
                                                              : w;
            if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
                // On an X display the key comes from the X server to the window in front.
                if (fresh) fresh->window()->activateWindow();
                settle(3);
                keyboard->key(0x1B, true, false);
                keyboard->key(0x1B, false, false);
            } else {
                QTest::keyClick(keys, Qt::Key_Escape);
            }
            settle(3);
            if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) break;
        }
        // A tool goes a moment after its Escape.
        const auto freshShown = [&] {
            for (QWidget* top : shownWindows())
                if (!before.contains(top)) return true;
            return false;
        };
        QElapsedTimer going;
        going.start();
        while (going.elapsed() < 1500 && freshShown()) settle(5);
        for (QWidget* top : shownWindows())
            if (!before.contains(top))
                leftBehind << QStringLiteral("%1 %2 (%3 \"%4\")").arg(id).arg(text, QString::fromLatin1(top->metaObject()->className()),
                                                                        top->objectName());
        for (QWidget* top : shownWindows())
            if (!before.contains(top)) top->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        if (frame->GetUIStateId() != 35335) frame->switchUIStateByIndex(1);
        settle(2);
        ASSERT_LT(clock.elapsed(), 240000) << "the walk took too long; last command " << id;
    }
    escaper.stop();
    plugins->Uninit(KpVariant(int32_t(0)));
    EXPECT_GT(walked, 60);
    EXPECT_GE(opened, 8) << "the Tools menu's instruments and shades did not come up";
    EXPECT_TRUE(leftBehind.isEmpty()) << "left on the screen after Escape: " << leftBehind.join(u", ").toStdString();
    EXPECT_TRUE(deaf.isEmpty()) << "not closed by Escape: " << deaf.join(u", ").toStdString();
    std::cout << "walked " << walked << " commands with the plug-ins loaded, " << opened << " tools opened" << std::endl;
}

// ---------------------------------------------------------------- 6. the page commands

namespace {
kp::ComPtr<IKpSlide> slideAt(IKpPresentation* p, LONG index) {
    kp::ComPtr<IKpSlide> s;
    if (auto slides = slidesOf(p)) slides->get_Slide(index, s.put());
    return s;
}
ULONG itemCount(IKpSlide* slide) {
    kp::ComPtr<IKpPrimitiveItems> items;
    ULONG count = 0;
    if (slide && SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items) items->get_Count(&count);
    return count;
}
// A stroke across the canvas with the mouse, as the teacher draws it.
void drawStroke(CKpMFCMainFrame& frame, QPoint from, QPoint to) {
    QWidget* canvas = frame.currentView()->widget();
    QWidget* target = canvas->childAt(from) ? canvas->childAt(from) : canvas;
    const QPoint offset = target->mapFrom(canvas, QPoint(0, 0));
    QTest::mousePress(target, Qt::LeftButton, {}, from + offset);
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(target, from + offset + (to - from) * i / 10, 5);
    QTest::mouseRelease(target, Qt::LeftButton, {}, to + offset);
    settle();
}
} // namespace

TEST_F(TeacherPass, ThePageCommandsDoWhatTheySay) {
    CKpMFCMainFrame* frame = showFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    frame->OnFrameCommand(37028); // the smooth pen
    drawStroke(*frame, {100, 100}, {300, 200});
    ASSERT_EQ(itemCount(slideAt(lesson, 0).get()), 1u) << "the stroke is on the page";

    // Clear Page: the page is empty, and undo brings the ink back.
    frame->idleUpdate();
    ASSERT_TRUE(frame->commandAction(36927)->isEnabled());
    frame->commandAction(36927)->trigger();
    settle();
    EXPECT_EQ(itemCount(slideAt(lesson, 0).get()), 0u) << "Clear Page";
    frame->OnFrameCommand(35516);
    settle();
    EXPECT_EQ(itemCount(slideAt(lesson, 0).get()), 1u) << "undo of Clear Page";

    // Copy Page then Paste Page: a second page with the same ink after the current one.
    frame->commandAction(36506)->trigger();
    settle();
    frame->idleUpdate();
    ASSERT_TRUE(frame->commandAction(36508)->isEnabled());
    frame->commandAction(36508)->trigger();
    settle();
    ASSERT_EQ(slideCount(lesson), 2) << "Paste Page";
    EXPECT_EQ(itemCount(slideAt(lesson, 1).get()), 1u);
    // Cut Page: the current page goes; Paste puts it back.
    frame->commandAction(36507)->trigger();
    settle();
    EXPECT_EQ(slideCount(lesson), 1) << "Cut Page";
    frame->commandAction(36508)->trigger();
    settle();
    EXPECT_EQ(slideCount(lesson), 2) << "Paste Page after Cut";

    // Black and blue pages have commands (Page menu).
    const QMenu* page = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12254"));
    ASSERT_TRUE(page);
    QList<int32_t> entries;
    for (QAction* a : page->actions()) entries << a->data().toInt();
    const struct { int32_t id; const char* name; QColor seen; } coloured[] = {
        {36305, "black-page", QColor(0, 0, 0)}, {36306, "blue-page", QColor(0, 0, 255)}};
    for (const auto& c : coloured) {
        EXPECT_TRUE(entries.contains(c.id)) << c.id;
        ASSERT_TRUE(frame->commandAction(c.id)) << c.id;
        frame->commandAction(c.id)->trigger();
        frame->currentView()->widget()->update(); // the repaint after a change of page is another change's
        settle(20);
        const QImage seen(shot(frame->window(), QString::fromLatin1(c.name)));
        const QPoint centre = frame->window()->mapFromGlobal(frame->canvasScreenRect().center());
        const QPoint at = QGuiApplication::platformName() == u"xcb" ? frame->canvasScreenRect().center() : centre;
        EXPECT_EQ(seen.pixelColor(at * seen.devicePixelRatio()), c.seen) << c.name;
    }
    ASSERT_EQ(slideCount(lesson), 4);

    // Screen annotation: a see-through page over the screen, never a grey one.
    frame->commandAction(36311)->trigger();
    frame->currentView()->widget()->update();
    settle(20);
    const LONG annotation = slideCount(lesson) - 1;
    ASSERT_EQ(annotation, 4);
    QString type;
    slideAt(lesson, annotation)->get_SlideType(&type);
    EXPECT_EQ(type, u"Transparent");
    const QImage annotated(shot(frame->window(), QStringLiteral("screen-annotation")));
    const QRect canvas = frame->canvasScreenRect();
    const QPoint at = QGuiApplication::platformName() == u"xcb" ? canvas.center() : frame->window()->mapFromGlobal(canvas.center());
    const QColor middle = annotated.pixelColor(at * annotated.devicePixelRatio());
    uint32_t key = 0; // the see-through page's key colour, which must never be what the teacher sees
    slideAt(lesson, annotation)->get_SlideColor(&key);
    EXPECT_NE(middle.rgb() & 0xFFFFFF, key & 0xFFFFFF) << "no grey page";
    // The first stroke on it leaves the desktop picture where it is.
    drawStroke(*frame, {40, 40}, {140, 60});
    frame->currentView()->widget()->update();
    settle(20);
    const QImage written(shot(frame->window(), QStringLiteral("screen-annotation-written")));
    EXPECT_EQ(written.pixelColor(at * written.devicePixelRatio()), middle) << "the page stays as it was";
    EXPECT_EQ(itemCount(slideAt(lesson, annotation).get()), 1u);
    shot(frame->window(), QStringLiteral("page-commands"));

    // Merge files has no action, and New Slide with Background needs the
    // signed-in teacher's background: both stand greyed and say so.
    frame->idleUpdate();
    for (int32_t id : {35374, 36310}) {
        ASSERT_TRUE(frame->commandAction(id)) << id;
        EXPECT_FALSE(frame->commandAction(id)->isEnabled()) << id;
        EXPECT_TRUE(frame->commandAction(id)->toolTip().endsWith(notAvailableTip())) << id;
    }

    // The nib pen and the pixel eraser can be reached on the main toolbar.
    QList<int32_t> buttons;
    for (QAction* a : frame->toolBar(13002)->actions()) buttons << a->data().toInt();
    EXPECT_TRUE(buttons.contains(37108)) << "the nib pen";
    EXPECT_TRUE(buttons.contains(36929)) << "the pixel eraser";
}

// The window, the about box and the question boxes carry one product name.
TEST_F(TeacherPass, TheAboutBoxNamesTheProgramWithoutTheEditionsTexts) {
    m_builder->softwareName.clear();
    m_builder->currentVersion.clear();
    CKpMFCMainFrame* frame = showFrame();
    QString title, name;
    QStringList lines;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != u"AboutDialog") return;
        title = box->windowTitle();
        for (QLabel* l : box->findChildren<QLabel*>()) lines << l->text();
        shot(box, QStringLiteral("about-box"));
        box->accept();
    });
    reader.start(30);
    frame->OnFrameCommand(35303);
    reader.stop();
    const QString product = ProductName(m_builder.get());
    EXPECT_EQ(product, QStringLiteral("Lesson board"));
    EXPECT_TRUE(frame->window()->windowTitle().endsWith(product)) << frame->window()->windowTitle().toStdString();
    EXPECT_EQ(title, product);
    EXPECT_TRUE(lines.join(u'\n').contains(product)) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.join(u'\n').contains(programVersion())) << lines.join(u'|').toStdString();
    // A question about page work (File > New after a page was added) has the same name.
    frame->OnFrameCommand(36304);
    settle();
    BoxAnswerer cancel(QMessageBox::Cancel);
    frame->OnFrameCommand(35353);
    settle();
    ASSERT_EQ(cancel.titles.size(), 1) << "File > New did not ask about the page work";
    EXPECT_EQ(cancel.titles.first(), product);
}

TEST_F(TeacherPass, StartRecordingShowsThatTheScreenIsBeingRecorded) {
    if (QGuiApplication::platformName() != u"xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "the screen recorder records an X display; the Xvfb run of these tests has one";
    BoxAnswerer ok(QMessageBox::Ok); // a recorder that cannot start says so and the test goes on
    // A recorder that runs until it is told "q", as the real one does.
    const QString bin = file(QStringLiteral("recorder-bin"));
    QDir().mkpath(bin);
    QFile stub(bin + QStringLiteral("/ffmpeg"));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nread answer\nexit 0\n");
    stub.close();
    stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    NoPrograms path(bin);
    CKpMFCMainFrame* frame = showFrame();
    frame->idleUpdate();
    EXPECT_FALSE(frame->window()->statusBar()->findChild<QLabel*>(QStringLiteral("RecordingIndicator")));
    ASSERT_TRUE(frame->commandAction(37740)->isEnabled());
    frame->commandAction(37740)->trigger();
    settle();
    frame->idleUpdate();
    settle();
    auto* indicator = frame->window()->statusBar()->findChild<QLabel*>(QStringLiteral("RecordingIndicator"));
    ASSERT_TRUE(indicator) << "no sign that the screen is being recorded";
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->text().contains(u"Recording"));
    EXPECT_TRUE(frame->commandAction(37740)->isChecked());
    shot(frame->window(), QStringLiteral("recording"));
    // Stop recording: the mark goes (the save question is cancelled).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    closer.start(30);
    frame->commandAction(37741)->trigger();
    settle();
    frame->idleUpdate();
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(frame->commandAction(37740)->isChecked());
}
