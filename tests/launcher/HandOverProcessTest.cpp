// Two real processes: this test is the running instance A (it holds the
// single-instance lock and owns a frame-class window with the marker), and the
// built launcher Marmalo is started as B.
#include "launcher/KpHandOver.h"

#include "platform/win/KpNamedMutex.h"
#include "platform/win/KpWindowMessages.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {

using namespace kp::launcher;

// Plays the running instance inside the test process and starts the built launcher as a second
// process against it. RunningInstance holds the named lock and, if asked, a window whose procedure
// turns the messages of interest into texts in Received. runLauncher starts B and keeps events
// flowing so that this window can answer. The tests then compare B's exit code, its log and the
// recorded events. The last two tests start the launcher with no instance running, to check a
// first start and a refused mode.
struct Received {
    QStringList events;  // "path:<path>", "refused:<reason>", "request:<w>,<l>", "activate"
};

// Holds the lock for its whole life, with or without a window, so both a starting and a closing
// instance can be played. The window procedure captures this, so the object has to stay at its
// address while the window exists.
struct RunningInstance {
    // hangMs: the window's procedure blocks that long on a handed-over path.
    explicit RunningInstance(bool withWindow, int hang = 0)
        : mutex(QString::fromLatin1(kSingleInstanceMutex)), hangMs(hang) {
        kptest::ensureGuiApp();
        if (!withWindow) return;
        window = kp::win::CreateMessageWindow(QString::fromLatin1(kFrameWindowClass), QStringLiteral("Lesson A"),
                                              [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                                  if (msg == WM_COPYDATA) {
                                                      // The sleep blocks the very thread that has to
                                                      // answer, so to the sender this looks like a hung
                                                      // program.
                                                      if (hangMs > 0) QThread::msleep(ulong(hangMs));
                                                      HandOverRefusal why = HandOverRefusal::None;
                                                      const auto path = readHandedOverPath(
                                                          reinterpret_cast<const COPYDATASTRUCT*>(l), &why);
                                                      // A refusal is recorded with its reason in words, so
                                                      // a failing comparison shows why the block was
                                                      // turned down.
                                                      got.events << (path ? QStringLiteral("path:") + *path
                                                                          : QStringLiteral("refused:") +
                                                                                QString::fromLatin1(refusalText(why)));
                                                      // The answer is 1 for a refused block as well. The
                                                      // sender therefore learns that the block was taken,
                                                      // not that the path was good, and the row with the
                                                      // folder expects exit code 0.
                                                      return 1;
                                                  }
                                                  if (msg == kRequestMessage)
                                                      got.events << QStringLiteral("request:%1,%2").arg(w).arg(l);
                                                  if (msg == WM_ACTIVATE) got.events << QStringLiteral("activate");
                                                  return 0;
                                              });
        kp::win::SetProp(window, QString::fromLatin1(kFrameMarkerProperty), 1);
    }
    ~RunningInstance() {
        // The window goes first, while the message bus still runs. The mutex is a member and is
        // released after this body, so the lock outlasts the window, as in an instance that is
        // closing.
        if (window) kp::win::DestroyWindow(window);
        kp::win::shutdownMessageBus();
    }
    kp::win::NamedMutex mutex;
    HWND window = nullptr;
    Received got;
    int hangMs = 0;
};

struct LauncherRun {
    // Stays -1 when B had to be killed, and becomes -2 when B crashed, so neither can pass for an
    // exit code the tests expect.
    int exitCode = -1;
    QByteArray errors;
};

// Starts B and keeps A's event loop running until B has ended (at most 20 s),
// then a little longer so that a posted request still arrives.
// Without a window system B has no display at all: a second start must not need one.
LauncherRun runLauncher(const QString& program, const QStringList& arguments, bool windowSystem = true) {
    QProcess b;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (windowSystem) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        // All three are removed, since the test's own environment may name a display or a platform
        // that B would otherwise inherit.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(name));
    }
    b.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&b, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started never emits finished, so without this connection such a
    // failure would wait for the timer.
    QObject::connect(&b, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The loop is the timer's context object. If B ends early, the pending timer dies with the
    // loop and cannot reach a destroyed object.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    b.start(program, arguments);
    // A blocking wait on the process would not do here: A's window lives in this thread, and B
    // would get no answer while the thread is stuck.
    loop.exec();
    LauncherRun run;
    if (b.state() != QProcess::NotRunning) {
        b.kill();
        b.waitForFinished();
        ADD_FAILURE() << "the launcher did not end";
        return run;
    }
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    run.exitCode = b.exitStatus() == QProcess::NormalExit ? b.exitCode() : -2;
    run.errors = b.readAllStandardError();
    return run;
}

QString marmalo() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Marmalo"); }

QString makeFile(const kptest::TempRoot& root, const QString& name) {
    const QString path = root.file(name);
    // The name may contain a folder, so the parent is created before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("PK");
    return path;
}

TEST(HandOverProcessTest, ASecondStartHandsItsDocumentOverOrRaisesTheRunningInstance) {
    kptest::TempRoot root;
    RunningInstance a(true);
    ASSERT_TRUE(a.mutex.isOwned());
    const QString lesson = makeFile(root, QStringLiteral("lesson.tev"));
    // The length is the root, one slash, "x/", the run of d and ".tev", so the root and the filler
    // share 300 - 7 = 293 characters. With a root of 20 characters the filler is 273, and 20 + 1 +
    // 2 + 273 + 4 = 300.
    const QString longPath = root.file(QStringLiteral("x/") + QString(300 - root.path().size() - 7, QLatin1Char('d')) +
                                       QStringLiteral(".tev"));
    ASSERT_EQ(longPath.size(), 300);

    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        QStringList events;
        const char* logged;
    };
    // The events are compared as a whole and in order: the path has to arrive before the request
    // 27,0, and a start without a usable path gives a single activate. The path that is too long
    // must not reach A at all, so its event list is empty.
    const Case cases[] = {
        {"a lesson path", {lesson}, 0, {QStringLiteral("path:") + lesson, QStringLiteral("request:27,0")}, nullptr},
        {"a relative path with switches", {QStringLiteral("-min"), QStringLiteral("lesson.tev")}, 0,
         {QStringLiteral("path:") + lesson, QStringLiteral("request:27,0")}, nullptr},
        {"no path", {}, 0, {QStringLiteral("activate")}, nullptr},
        {"a pdf (dropped, so no path)", {makeFile(root, QStringLiteral("notes.pdf"))}, 0, {QStringLiteral("activate")}, nullptr},
        {"a path of 300 characters", {longPath}, 4, {}, "longer than 259 characters"},
        // The running frame refuses what is no regular file: B's block arrives
        // and is turned down there.
        {"a folder named like a lesson", {QDir(root.path()).filePath(QStringLiteral("folder.tev"))}, 0,
         {QStringLiteral("refused:not an existing regular file"), QStringLiteral("request:27,0")}, nullptr},
    };
    // The folder has to exist before B runs, so that the refusal is about its type and not about a
    // missing file.
    QDir().mkpath(root.file(QStringLiteral("folder.tev")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.got.events.clear();
        // B inherits this folder, which is how the bare lesson.tev of the second row becomes the
        // same absolute path as in the first.
        QDir::setCurrent(root.path());
        const LauncherRun run = runLauncher(marmalo(), c.arguments, false);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_EQ(a.got.events, c.events) << run.errors.toStdString();
        if (c.logged) {
            EXPECT_TRUE(run.errors.contains(c.logged)) << run.errors.toStdString();
        }
    }
}

TEST(HandOverProcessTest, ArgumentsThatAreNotUtf8AreDroppedWithALogLine) {
    kptest::TempRoot root;
    RunningInstance a(true);
    // The shell passes the raw bytes 0xFF 0xFE as part of the argument.
    const LauncherRun run = runLauncher(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '\\377\\376.tev')\""),
                                         marmalo()});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("not valid UTF-8")) << run.errors.toStdString();
    // With its argument dropped, B behaves like a start without a path and raises the running
    // window.
    EXPECT_EQ(a.got.events, QStringList{QStringLiteral("activate")});
}

TEST(HandOverProcessTest, AnInstanceThatIsClosingTakesNothingAndTheSecondStartSaysSo) {
    kptest::TempRoot root;
    RunningInstance a(false); // holds the lock, its window is already gone
    // It ends a moment later, while the second start waits for its window.
    QTimer::singleShot(300, [&] { a.mutex.unlock(); });
    const QString lesson = makeFile(root, QStringLiteral("lesson.tev"));
    QElapsedTimer took;
    took.start();
    const LauncherRun run = runLauncher(marmalo(), {lesson});
    // The same code 4 is expected for a path that is too long and for an instance that does not
    // answer: the document was not handed over.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.errors.contains("the running whiteboard ended before it could take the request")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("no running whiteboard window was found")) << run.errors.toStdString();
    // The measured time covers B's own start, the 300 ms until the lock is freed and the 200 ms
    // runLauncher lets pass at the end.
    EXPECT_LT(took.elapsed(), 4500); // it did not wait out its whole patience
}

TEST(HandOverProcessTest, ARunningInstanceThatDoesNotAnswerDoesNotKeepTheSecondStartWaiting) {
    kptest::TempRoot root;
    RunningInstance a(true, 6500); // longer than the second start's patience
    const QString lesson = makeFile(root, QStringLiteral("lesson.tev"));
    // The sleep also stops the event loop in runLauncher, so B's end is noticed after A wakes. The
    // 6.5 seconds must stay well below the 20 second limit there.
    const LauncherRun run = runLauncher(marmalo(), {lesson});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.errors.contains("did not take the document")) << run.errors.toStdString();
    // The first instance goes on: it still takes a later hand-over.
    a.hangMs = 0;
    // The blocked procedure goes on after its sleep and may still record the first path, which
    // must not count for the second hand-over.
    a.got.events.clear();
    const LauncherRun again = runLauncher(marmalo(), {lesson});
    EXPECT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_TRUE(a.got.events.contains(QStringLiteral("path:") + lesson)) << a.got.events.join(QLatin1Char(' ')).toStdString();
}

TEST(HandOverProcessTest, ASecondStartWaitsForTheWindowOfAnInstanceThatIsStillStarting) {
    kptest::TempRoot root;
    RunningInstance a(false); // holds the lock; its frame window comes later
    // Declared after a, so it is destroyed first while a still holds the lock. Both destructors
    // call shutdownMessageBus, so in this test it runs twice.
    std::unique_ptr<RunningInstance> window;
    // The timer fires inside the event loop of runLauncher, after B has been started.
    QTimer::singleShot(400, [&] {
        window = std::make_unique<RunningInstance>(true); // the same process, now with its window
    });
    const QString lesson = makeFile(root, QStringLiteral("lesson.tev"));
    const LauncherRun run = runLauncher(marmalo(), {lesson});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The window must have been created by the timer before its events can be read.
    ASSERT_TRUE(window);
    // The inner parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(window->got.events, (QStringList{QStringLiteral("path:") + lesson, QStringLiteral("request:27,0")}));
}

TEST(HandOverProcessTest, AStaleLockFileDoesNotStopAFirstStart) {
    kptest::TempRoot root;
    kptest::ensureGuiApp();
    // A crashed instance leaves its lock file behind, but no lock.
    const QString lockFile = kp::win::NamedMutex::lockFilePath(QString::fromLatin1(kSingleInstanceMutex));
    {
        // Opening for writing creates an empty file and takes no lock, and the file is closed
        // again at the end of this block.
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Covers a start without a mode and both ways to write one, as two arguments and with an
    // equals sign.
    const QStringList cases[] = {{}, {QStringLiteral("--mode"), QStringLiteral("0")}, {QStringLiteral("--mode=16")}};
    for (const QStringList& arguments : cases) {
        // It starts as the first instance: its frame window appears; closing it ends the program.
        QProcess b;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        b.setProcessEnvironment(env);
        b.start(marmalo(), arguments);
        ASSERT_TRUE(b.waitForStarted(10000));
        HWND frame = nullptr;
        QElapsedTimer clock;
        clock.start();
        // Ends as soon as the frame is found, and also when the program has ended by itself, so an
        // early exit does not cost the full 20 seconds.
        while (!frame && clock.elapsed() < 20000 && b.state() == QProcess::Running) {
            HWND found = kp::win::FindWindow(QString::fromLatin1(kFrameWindowClass), QString());
            DWORD pid = 0;
            if (found) kp::win::GetWindowThreadProcessId(found, &pid);
            // A window of the right class may belong to another process. Just the one owned by
            // this child is accepted, since it is about to be closed.
            if (found && qint64(pid) == b.processId()) frame = found;
            else QThread::msleep(50);
        }
        EXPECT_TRUE(frame) << arguments.join(' ').toStdString() << b.readAllStandardError().toStdString();
        // Posted and not sent, so the test does not wait inside the call while the program shuts
        // down.
        if (frame) kp::win::PostMessage(frame, 0x0010 /* WM_CLOSE */, 0, 0);
        if (!b.waitForFinished(20000)) b.kill();
        // Collects a child that was just killed, so that the exit code read below is final.
        b.waitForFinished();
        EXPECT_EQ(b.exitCode(), 0) << arguments.join(' ').toStdString() << b.readAllStandardError().toStdString();
    }
}

TEST(HandOverProcessTest, ABadModeIsRefusedBeforeAnythingStarts) {
    kptest::TempRoot root;
    kptest::ensureGuiApp();
    // One mode out of range, one that is no number and one switch without its value.
    for (const QStringList& arguments : {QStringList{QStringLiteral("--mode"), QStringLiteral("17")},
                                         QStringList{QStringLiteral("--mode=eight")}, QStringList{QStringLiteral("--mode")}}) {
        const LauncherRun run = runLauncher(marmalo(), arguments);
        EXPECT_EQ(run.exitCode, 5) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.errors.contains("--mode") || run.errors.contains("product mode")) << run.errors.toStdString();
    }
}

} // namespace
