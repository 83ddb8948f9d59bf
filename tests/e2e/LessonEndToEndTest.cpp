// A lesson from start to finish, with both programs started as a user starts
// them: the board service Gallion finds a simulated serial EM board on a
// pseudo-terminal, the whiteboard application (the launcher Marmalo in the
// standard mode) shows its frame, the board draws a stroke and the mouse
// another, a slide is added, the lesson is saved through the frame's save
// command and opened again by a second start, and the file is checked with an
// independent zip reader.
//
// It runs on an X server of its own (Xvfb) when one can be started: the
// mouse then comes from the XTest extension and the test looks at the
// screen's pixels. Without Xvfb both programs run offscreen and only the
// document is checked. On failure the screenshots and both programs' logs
// are written to "e2e" in the test output folder.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/storage/KpStorageSettings.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpModule.h"
#include "platform/win/KpWindowMessages.h"
#include "service/device/BoardSims.h"
#include "support/GallionProcess.h"
#include "support/KpTestMain.h"
#include "support/TempRoot.h"
#include "e2e/E2eKit.h"
#include "e2e/StripKeysKit.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QSettings>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

#include "support/Waits.h"
#include "support/XInputTaken.h"

#include <cstdlib>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The cases make their application on their own X server (prepareRun): the
// shared test main makes none.
[[maybe_unused]] const bool g_ownApplication = (kptest::ownsApplication() = true);

using namespace e2e;

class LessonEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        prepareRun();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_pty.ok());
        m_board.start();
        startService(QString::fromLatin1(m_pty.path()));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_gallion.waitForLog(QByteArray("board connected on ") + m_pty.path(), 25000))
            << m_gallion.log().toStdString();
    }

    // This test's X display (when there is one), its runtime folder and the
    // message layer below its data root.
    void prepareRun() {
        m_hasX = !xServer().name().isEmpty();
        static int argc = 1;
        static char name[] = "e2e";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            if (m_hasX) {
                qputenv("DISPLAY", xServer().name().toLocal8Bit());
                qputenv("QT_QPA_PLATFORM", "xcb");
            } else {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            new QGuiApplication(argc, argv);
        }
        ASSERT_TRUE(QDir().mkpath(runtime()));
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime().toLocal8Bit().constData(), 1);
        kp::win::shutdownMessageBus(); // the window sockets below this test's data root
        if (m_hasX) {
            m_display = XOpenDisplay(xServer().name().toLocal8Bit().constData());
            XSetErrorHandler(kptest::tolerateGoneWindows); // a window can go while it is asked about
        }
        // The service's data folder (and the screen both programs run on offscreen).
        m_gallion.setPlatform(m_hasX ? QStringLiteral("xcb") : QString(), xServer().name());
        ASSERT_EQ(m_gallion.prepare(), "");
    }

    // The service with serial boards on `extraPorts`, once it says it started.
    void startService(const QString& extraPorts) {
        ASSERT_EQ(m_gallion.configureSerialBoards(extraPorts), "");
        ASSERT_TRUE(m_gallion.start());
        ASSERT_TRUE(m_gallion.waitForLog(" started: data folder ", 20000)) << m_gallion.log().toStdString();
    }

    void TearDown() override {
        stopApplication();
        m_gallion.stop();
        if (HasFailure() || qEnvironmentVariableIsSet("KP_E2E_KEEP")) keepEvidence();
        m_board.stop();
        if (m_display) XCloseDisplay(m_display);
        kp::win::shutdownMessageBus();
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    QString runtime() const { return m_root.file(QStringLiteral("run")); }

    QProcessEnvironment applicationEnvironment() const {
        QProcessEnvironment env = m_gallion.environment();
        env.insert(QStringLiteral("HOME"), m_root.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("KP_LOG_VERBOSE"), QStringLiteral("1")); // the lines the cases wait for
        if (!m_appPathFirst.isEmpty())
            env.insert(QStringLiteral("PATH"), m_appPathFirst + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        return env;
    }

    // The launcher in the standard mode; true once its frame window is there.
    bool startApplication(const QStringList& extra = {}) {
        m_app = std::make_unique<QProcess>();
        m_app->setProcessEnvironment(applicationEnvironment());
        m_app->setProcessChannelMode(QProcess::MergedChannels);
        m_app->start(QStringLiteral(KP_MARMALO), QStringList{QStringLiteral("--mode"), QStringLiteral("0")} + extra);
        if (!m_app->waitForStarted(10000)) return false;
        const bool shown = waitFor(
            [&] {
                m_frame = kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString());
                return m_frame != nullptr || m_app->state() != QProcess::Running;
            },
            30000);
        m_appLog += m_app->readAll();
        if (!shown || !m_frame) return false;
        // The window mapped and painted.
        atRest();
        return true;
    }
    // The frame has handled what was posted to it (a message sent after it
    // is answered once it has), on an X display the program has taken the
    // input sent to it (its windows answer a ping, twice: the second after
    // the repaints the first made it post), and the screen stands still.
    void atRest() {
        if (!m_app || m_app->state() != QProcess::Running) return;
        DWORD_PTR answer = 0;
        if (m_frame && !kp::win::SendMessageTimeout(m_frame, 0x0000 /* WM_NULL */, 0, 0, 0, 60000, &answer))
            ADD_FAILURE() << "the frame answered no message for 60 s";
        if (!m_display) return;
        taken();
        taken();
        kptest::screenAtRest(20000, 400); // longer than the frame's idle update (every 250 ms)
        m_appLog += m_app->readAll();
    }
    void stopApplication() {
        if (!m_app || m_app->state() == QProcess::NotRunning) return;
        if (m_frame) kp::win::PostMessage(m_frame, 0x0010 /* WM_CLOSE */, 0, 0);
        if (!m_app->waitForFinished(15000)) {
            m_app->kill();
            m_app->waitForFinished(5000);
        }
        m_appLog += m_app->readAll();
    }

    // What the screen shows (null without an X server).
    QImage grab(const char* label) {
        QImage shot;
        if (m_hasX && QGuiApplication::primaryScreen())
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (!shot.isNull()) m_shots.emplace_back(QString::fromLatin1(label), shot);
        return shot;
    }

    // A stroke on the board at mid height from board x 16384 to 36384: one
    // frame every 4 ms, then the pen leaves the board.
    void drawOnBoard(int boardY) { drawOnBoard(m_board, boardY); }
    // The board sends on a thread of its own, as a board draws whatever the
    // PC is busy with, while this thread takes the test's messages.
    void drawOnBoard(devtest::SimulatedBoard& board, int boardY) {
        std::vector<devtest::Bytes> frames;
        for (int i = 0; i <= 20; ++i) frames.push_back(devtest::penFrame(0x11, 16384 + 1000 * i, boardY, 21000));
        sendOnItsOwnThread(board, frames);
        kptest::letTimePass(600); // the pen off the board: the service ends a stroke after a quiet
        atRest();
    }
    void sendOnItsOwnThread(devtest::SimulatedBoard& board, const std::vector<devtest::Bytes>& frames) {
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            board.sendPaced(frames, 4);
            sent = true;
        });
        waitFor([&] { return sent.load(); }, 30000);
        sender.join();
    }
    // The saved lesson holds the strokes drawn on each slide, every stroke
    // along a row of its own. On a machine loaded far past its cores a
    // board's frames can reach the service late enough that it takes the pen
    // as lifted inside a stroke: the stroke comes as two items in its row
    // (a cut, at most one a stroke), never as one item joining two rows.
    void expectStrokesAsDrawn(const QString& lesson, const std::vector<int>& drawn, const std::string& what) {
        std::vector<int> items, rows;
        for (const auto& boxes : itemBoxesPerSlide(lesson)) {
            items.push_back(int(boxes.size()));
            rows.push_back(rowsOf(boxes));
        }
        const std::string seen = "items " + ::testing::PrintToString(items) + ", rows " + ::testing::PrintToString(rows) +
                                 " for " + ::testing::PrintToString(drawn) + " strokes drawn";
        EXPECT_EQ(rows, drawn) << what << ": " << seen;
        for (size_t i = 0; i < items.size() && i < drawn.size(); ++i)
            EXPECT_LE(items[i], 2 * drawn[i]) << what << ": more than one cut a stroke: " << seen;
    }
    // Items whose heights overlap stand in one row.
    static int rowsOf(std::vector<QRectF> boxes) {
        std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
        int rows = 0;
        double bottom = 0;
        for (const QRectF& b : boxes) {
            if (rows == 0 || b.top() > bottom) ++rows, bottom = b.bottom();
            else bottom = std::max(bottom, b.bottom());
        }
        return rows;
    }
    // A mouse stroke through the X server from `from` to `to` (screen pixels).
    void drawWithMouse(QPoint from, QPoint to) {
        if (!m_display) return;
        XTestFakeMotionEvent(m_display, 0, from.x(), from.y(), 0);
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XFlush(m_display);
        // Each step taken by the program before the next, as a hand moves.
        for (int i = 1; i <= 30; ++i) {
            const QPoint p = from + (to - from) * i / 30;
            XTestFakeMotionEvent(m_display, 0, p.x(), p.y(), 0);
            taken();
        }
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XFlush(m_display);
        atRest();
    }
    // The program has taken the X input sent to it so far.
    void taken() {
        if (!kptest::inputTaken(m_display, m_app->processId(), 60000)) ADD_FAILURE() << "the program did not take its input for 60 s";
    }

    // A menu or toolbar command of the frame, as a click on it sends it; the
    // frame has handled it (or is in the dialog it opened) on return.
    void command(int id) {
        post(id);
        atRest();
    }
    void post(int id) { kp::win::PostMessage(m_frame, 0x0111 /* WM_COMMAND */, WPARAM(id), 0); }

    // Types text on the X server's keyboard (letters, digits and / . - _).
    void type(const QString& text) {
        for (QChar c : text) {
            KeySym sym = 0;
            bool shift = false;
            if (c == QLatin1Char('/')) sym = XK_slash;
            else if (c == QLatin1Char('.')) sym = XK_period;
            else if (c == QLatin1Char('-')) sym = XK_minus;
            else if (c == QLatin1Char('_')) sym = XK_minus, shift = true;
            else if (c.isUpper()) sym = XStringToKeysym(QString(c.toLower()).toLatin1().constData()), shift = true;
            else sym = XStringToKeysym(QString(c).toLatin1().constData());
            key(sym, shift);
        }
    }
    void key(KeySym sym, bool shift = false) {
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (shift) XTestFakeKeyEvent(m_display, shiftCode, True, 0);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        if (shift) XTestFakeKeyEvent(m_display, shiftCode, False, 0);
        XFlush(m_display);
        taken();
    }

    // "Save as" through the frame's command and its file dialog: the name
    // typed into the dialog's name field, then Return.
    bool saveAs(const QString& path) {
        command(35355); // its file dialog open on return
        grab("save-dialog");
        type(path);
        key(XK_Return);
        return waitFor([&] { return QFile::exists(path); }, 10000);
    }

    // The saved lesson read back by a presentation of this process with the
    // strokes server: slide count and item count of each slide.
    std::vector<int> itemsPerSlide(const QString& path) {
        std::vector<int> out;
        for (const auto& boxes : itemBoxesPerSlide(path)) out.push_back(int(boxes.size()));
        return out;
    }
    // The same lesson's items' bounding boxes, slide by slide.
    std::vector<std::vector<QRectF>> itemBoxesPerSlide(const QString& path) {
        std::vector<std::vector<QRectF>> out;
        kp::ComPtr<CKpPresentation> p = CKpPresentation::create();
        void* made = nullptr;
        kp::ComPtr<IKpModule> ink;
        if (KpHelperSystem::CreateObjectFromModule("Inkrill.dll", QStringLiteral("Inkrill.KpModuleSmooth"), &made) == S_OK)
            ink.attach(static_cast<IKpModule*>(made));
        if (ink) p->AddItemBuilder(ink.get());
        if (SUCCEEDED(static_cast<IKpPresentation*>(p.get())->FileOpen(path)) && p->slides()) {
            for (CKpSlide* slide : p->slides()->visible()) {
                std::vector<QRectF> boxes;
                ULONG n = 0;
                if (slide->itemList()) slide->itemList()->get_Count(&n);
                for (ULONG i = 0; i < n; ++i) {
                    kp::ComPtr<IKpPrimitiveItem> item;
                    float x = 0, y = 0, w = 0, h = 0;
                    if (slide->itemList()->Item(KpVariant(int32_t(i)), item.put()) == S_OK && item)
                        item->GetBoundingBox(&x, &y, &w, &h);
                    boxes.emplace_back(x, y, w, h);
                }
                out.push_back(std::move(boxes));
            }
        }
        p->finalRelease();
        return out;
    }

    // Pixels of the default pen's red ink inside a band of a screenshot.
    static int inked(const QImage& shot, const QRect& band) {
        if (shot.isNull()) return 0;
        int n = 0;
        const QRect area = band & shot.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                if (qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110) ++n;
            }
        return n;
    }

    // Pixels that differ between two screenshots inside a band.
    static int changed(const QImage& a, const QImage& b, const QRect& band) {
        if (a.isNull() || b.isNull() || a.size() != b.size()) return 0;
        int n = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) ++n;
        return n;
    }

    void keepEvidence() {
        const QString folder = kptest::testOutputFolder(QStringLiteral("e2e"));
        QDir().mkpath(folder);
        for (const auto& [label, shot] : m_shots) shot.save(QDir(folder).filePath(label + QStringLiteral(".png")));
        m_appLog += m_app ? m_app->readAll() : QByteArray();
        QFile app(QDir(folder).filePath(QStringLiteral("Marmalo.log")));
        if (app.open(QIODevice::WriteOnly)) app.write(m_appLog);
        QFile service(QDir(folder).filePath(QStringLiteral("Gallion.log")));
        if (service.open(QIODevice::WriteOnly)) service.write(m_gallion.log());
        // The service's own logs, when its log level was raised.
        const QDir data = QFileInfo(m_gallion.userConfig()).dir();
        for (const QString& name : data.entryList({QStringLiteral("debug_*.txt")}, QDir::Files)) {
            QFile::remove(QDir(folder).filePath(name));
            QFile::copy(data.filePath(name), QDir(folder).filePath(name));
        }
    }

    kptest::TempRoot m_root;
    bool m_hasX = false;
    Display* m_display = nullptr;
    devtest::Pty m_pty;
    devtest::SimulatedEMBoard m_board{m_pty, {}};
    kptest::GallionProcess m_gallion{QStringLiteral(KP_GALLION_PROGRAM), m_root, kScreen};
    std::unique_ptr<QProcess> m_app;
    HWND m_frame = nullptr;
    QByteArray m_appLog;
    std::vector<std::pair<QString, QImage>> m_shots;
    QString m_appPathFirst; // a folder searched first for the application's programs
};

} // namespace

TEST_F(LessonEndToEnd, ALessonDrawnWithBoardAndMouseIsSavedAndOpenedAgain) {
    if (!m_hasX) GTEST_SKIP() << "Xvfb is not installed: the mouse and the save dialog need an X server";
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage before = grab("1-started");
    drawOnBoard(26214);
    drawWithMouse(QPoint(400, 500), QPoint(700, 520));
    // A second stroke of the board (screen y 420) after the mouse's.
    drawOnBoard(34406);
    const QImage drawn = grab("2-three-strokes");
    ASSERT_GT(changed(before, drawn, QRect(330, 314, 370, 13)), 150) << "the board's stroke is not on the screen";
    ASSERT_GT(changed(before, drawn, QRect(410, 495, 280, 30)), 150) << "the mouse stroke is not on the screen";
    ASSERT_GT(changed(before, drawn, QRect(330, 414, 370, 13)), 150) << "the board's second stroke is not on the screen";
    command(36304); // a new white slide after the first
    grab("3-second-slide");

    const QString lesson = m_root.file(QStringLiteral("lessons/first-lesson.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
    ASSERT_TRUE(saveAs(lesson)) << "the lesson was not saved";
    grab("4-saved");
    stopApplication();
    EXPECT_EQ(m_app->exitStatus(), QProcess::NormalExit);

    if (qEnvironmentVariableIsSet("KP_E2E_KEEP")) {
        const QString kept = kptest::testOutputFile(QStringLiteral("e2e/lesson.tev"));
        QFile::remove(kept);
        QFile::copy(lesson, kept);
    }
    // The saved file through the presentation: two slides, the strokes on the first.
    expectStrokesAsDrawn(lesson, {3, 0}, "two slides, the strokes on the first");
    // An independent zip reader checks every entry with the document password.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-P"), QString::fromLatin1(kp::storage::documentPassword()),
                                          QStringLiteral("-t"), lesson});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();

    // A second start opens the file and shows both strokes.
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    atRest();
    // The lesson opens on the slide that was shown last (the second); the
    // strokes are on the first.
    grab("5-reopened");
    command(36504); // previous slide
    const QImage reopened = grab("6-first-slide");
    // The window may come back a little lower (its restored place): the
    // bands allow for it.
    EXPECT_GT(inked(reopened, QRect(330, 300, 370, 70)), 150) << "the board's stroke did not come back";
    EXPECT_GT(inked(reopened, QRect(410, 480, 280, 90)), 150) << "the mouse stroke did not come back";

    // A launcher started while the application runs hands the file over and leaves.
    QProcess second;
    second.setProcessEnvironment(applicationEnvironment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(KP_MARMALO), {QStringLiteral("--mode"), QStringLiteral("0"), lesson});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start did not hand over and leave";
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString()), m_frame) << "a second frame was made";
    EXPECT_EQ(m_app->state(), QProcess::Running);
}

TEST_F(LessonEndToEnd, ATextBoxTypedInTheFrameIsSavedAndOpenedAgain) {
    if (!m_hasX) GTEST_SKIP() << "Xvfb is not installed: the keyboard and the save dialog need an X server";
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage before = grab("text-1-started");
    const QRect band(430, 360, 300, 60); // where the box's text stands on the screen
    command(37148); // Insert > Text
    drawWithMouse(QPoint(450, 380), QPoint(450, 380));
    type(QStringLiteral("Hello"));
    key(XK_space);
    type(QStringLiteral("board"));
    const QImage typed = grab("text-2-typed");
    ASSERT_GT(changed(before, typed, band), 150) << "the typed text is not on the screen";
    drawWithMouse(QPoint(800, 650), QPoint(800, 650)); // a click away ends the editing
    const QImage ended = grab("text-3-ended");
    ASSERT_GT(changed(before, ended, band), 50) << "the box does not show its text";
    // The box's creation is one command: Ctrl+Z removes it, Ctrl+Y brings it back.
    const auto withControl = [&](KeySym sym) {
        const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
        XTestFakeKeyEvent(m_display, control, True, 0);
        key(sym);
        XTestFakeKeyEvent(m_display, control, False, 0);
        XFlush(m_display);
        atRest();
    };
    withControl(XK_z);
    EXPECT_LT(changed(before, grab("text-4-undone"), band), 20) << "Ctrl+Z left the box";
    withControl(XK_y);
    EXPECT_GT(changed(before, grab("text-5-redone"), band), 50) << "Ctrl+Y did not bring the box back";

    const QString lesson = m_root.file(QStringLiteral("lessons/text-lesson.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
    ASSERT_TRUE(saveAs(lesson)) << "the lesson was not saved";
    stopApplication();
    // The saved lesson read with the text tool's server: one box, its text in both forms.
    {
        kp::ComPtr<CKpPresentation> p = CKpPresentation::create();
        void* made = nullptr;
        kp::ComPtr<IKpModule> text;
        if (KpHelperSystem::CreateObjectFromModule("Stowery.dll", QStringLiteral("Stowery.KpModuleText"), &made) == S_OK)
            text.attach(static_cast<IKpModule*>(made));
        ASSERT_TRUE(text);
        p->AddItemBuilder(text.get());
        ASSERT_EQ(static_cast<IKpPresentation*>(p.get())->FileOpen(lesson), S_OK);
        QByteArray xml;
        p->SaveDocumentXml(1, xml);
        EXPECT_TRUE(xml.contains("TextContent=\"Hello board\"")) << xml.toStdString();
        EXPECT_EQ(xml.count("<KpTextBoard"), 1);
        p->finalRelease();
    }
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    atRest();
    EXPECT_GT(changed(before, grab("text-6-reopened"), band.adjusted(0, -30, 0, 30)), 50)
        << "the reopened lesson does not show the box";
}

TEST_F(LessonEndToEnd, BoardAndMouseStrokesAppearOnTheSlide) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage before = grab("1-started");
    // Board units 0..65536 span the screen: board y 26214 is screen y 320,
    // board x 16384..36384 is screen x 320..710.
    drawOnBoard(26214);
    const QImage afterBoard = grab("2-board-stroke");
    if (m_hasX) {
        EXPECT_GT(changed(before, afterBoard, QRect(330, 314, 370, 13)), 150) << "the board's stroke is not on the screen";
        EXPECT_EQ(changed(before, afterBoard, QRect(330, 480, 370, 40)), 0) << "something else changed";
    }
    drawWithMouse(QPoint(400, 500), QPoint(700, 520));
    const QImage afterMouse = grab("3-mouse-stroke");
    if (m_hasX) EXPECT_GT(changed(afterBoard, afterMouse, QRect(410, 495, 280, 30)), 150) << "the mouse stroke is not on the screen";
    EXPECT_EQ(m_app->state(), QProcess::Running);
}

// What goes wrong in a lesson: the board unplugged in the middle of a
// stroke, the service killed while the application runs, the application
// killed while it saves. Strokes end cleanly, the mouse keeps drawing, and
// the lesson file is always a complete one.
TEST_F(LessonEndToEnd, AnUnpluggedBoardAKilledServiceAndAKilledSaveLoseNothing) {
    if (!m_hasX) GTEST_SKIP() << "Xvfb is not installed: the mouse needs an X server";
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QString lesson = m_root.file(QStringLiteral("lessons/kept.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));

    // The board is unplugged while the pen is down: the part drawn stays, the
    // stroke is ended, and the mouse draws on.
    for (int i = 0; i <= 10; ++i) {
        m_board.send(devtest::penFrame(0x11, 16384 + 1000 * i, 26214, 21000));
        kptest::letTimePass(4); // the board's pace
    }
    // Unplugged once the service has passed those points on (the pen still
    // down): a hang-up drops what the service has not read yet.
    waitFor(
        [&] {
            const QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            return inked(now, QRect(330, 310, 150, 20)) > 60;
        },
        10000);
    m_board.stop();
    m_pty.hangUp();
    EXPECT_TRUE(m_gallion.waitForLog("board lost", 8000)) << m_gallion.log().toStdString();
    atRest();
    drawWithMouse(QPoint(400, 450), QPoint(700, 450));
    const QImage afterUnplug = grab("1-unplugged");
    EXPECT_GT(inked(afterUnplug, QRect(330, 310, 150, 20)), 60) << "the part drawn before the unplug is gone";
    EXPECT_GT(inked(afterUnplug, QRect(410, 440, 280, 20)), 150) << "the mouse does not draw after the unplug";

    // The service is killed: the application keeps working with the mouse.
    ASSERT_TRUE(m_gallion.kill());
    drawWithMouse(QPoint(400, 600), QPoint(700, 600));
    EXPECT_GT(inked(grab("2-service-killed"), QRect(410, 590, 280, 20)), 150) << "the mouse does not draw without the service";
    ASSERT_EQ(m_app->state(), QProcess::Running);

    // A complete lesson on disk, then the application killed right after it
    // was asked to save a changed one: the file is one of the two, whole.
    ASSERT_TRUE(saveAs(lesson));
    const std::vector<int> saved = itemsPerSlide(lesson);
    ASSERT_EQ(saved, (std::vector<int>{3}));
    drawWithMouse(QPoint(400, 650), QPoint(700, 650));
    post(35354 /* save */);
    kptest::letTimePass(5); // killed while it saves
    m_app->kill();
    m_app->waitForFinished(5000);
    const std::vector<int> after = itemsPerSlide(lesson);
    EXPECT_TRUE(after == saved || after == std::vector<int>{4}) << "the lesson file is damaged";
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-P"), QString::fromLatin1(kp::storage::documentPassword()),
                                          QStringLiteral("-t"), lesson});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
}

namespace {

// The board, or the service, comes after the application: the application
// starts first, registers with a service that has no board (or finds no
// service at all), and the board plugged in later draws in the open lesson
// without a new start, also after it was unplugged and plugged in again.
// The board's node is a link named in SCANSET/extraports that the test points
// at a new pseudo-terminal when it plugs a board in, and removes when it
// unplugs it.
class BoardAfterApplication : public LessonEndToEnd {
protected:
    void SetUp() override { prepareRun(); }
    void TearDown() override {
        LessonEndToEnd::TearDown();
        unplug();
    }

    QString boardNode() const { return m_root.file(QStringLiteral("board-node")); }

    void plug(const devtest::SimulatedEMBoard::Config& config = {}) {
        unplug();
        m_latePty = std::make_unique<devtest::Pty>();
        ASSERT_TRUE(m_latePty->ok());
        m_lateBoard = std::make_unique<devtest::SimulatedEMBoard>(*m_latePty, config);
        m_lateBoard->start();
        ASSERT_TRUE(QFile::link(QString::fromLatin1(m_latePty->path()), boardNode()));
    }
    void unplug() {
        if (m_lateBoard) m_lateBoard->stop();
        if (m_latePty) m_latePty->hangUp();
        QFile::remove(boardNode());
        m_lateBoard.reset();
        m_latePty.reset();
    }

    // Gathers the application's output until it holds `text`; at most `ms`.
    bool waitForApplicationLog(const QByteArray& text, int ms) {
        return waitFor(
            [&] {
                m_appLog += m_app->readAll();
                return m_appLog.contains(text) || m_app->state() != QProcess::Running;
            },
            ms) &&
               m_appLog.contains(text);
    }

    // A board stroke at board y `boardY` (screen y boardY * 800 / 65536) shows on the screen.
    void expectBoardStrokeDrawn(int boardY, const char* label) {
        const QImage before = grab((std::string(label) + "-before").c_str());
        drawOnBoard(*m_lateBoard, boardY);
        const QImage after = grab(label);
        if (!m_hasX) return;
        const int y = boardY * kScreen.height() / 65536;
        EXPECT_GT(changed(before, after, QRect(330, y - 6, 370, 13)), 150) << label << ": the board's stroke is not on the screen";
    }

    // The lesson saved through the frame: one slide with `strokes` items.
    void expectStrokesInLesson(int strokes) {
        const QString lesson = m_root.file(QStringLiteral("lessons/late-board.tev"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
        ASSERT_TRUE(saveAs(lesson)) << "the lesson was not saved";
        expectStrokesAsDrawn(lesson, {strokes}, "the board's strokes in the lesson");
    }

    std::unique_ptr<devtest::Pty> m_latePty;
    std::unique_ptr<devtest::SimulatedEMBoard> m_lateBoard;
};

} // namespace

TEST_F(BoardAfterApplication, ABoardPluggedInLaterAndPluggedInAgainDrawsInTheOpenLesson) {
    if (!m_hasX) GTEST_SKIP() << "Xvfb is not installed: the lesson is saved through the file dialog";
    startService(boardNode());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    // The application registered while the service had no board.
    ASSERT_TRUE(waitForApplicationLog("the board service refused the frame window", 10000)) << m_appLog.toStdString();

    // A few seconds later the board is plugged in.
    kptest::letTimePass(3000); // the service without its board meanwhile
    plug();
    ASSERT_TRUE(m_gallion.waitForLog(QByteArray("board connected on ") + QFile::encodeName(boardNode()), 25000))
        << m_gallion.log().toStdString();
    ASSERT_TRUE(waitForApplicationLog("the board service serves a board", 10000)) << m_appLog.toStdString();
    expectBoardStrokeDrawn(26214, "1-board-plugged-in-later");

    // Unplugged and plugged in again: the registration holds.
    unplug();
    ASSERT_TRUE(m_gallion.waitForLog("board lost", 10000)) << m_gallion.log().toStdString();
    plug();
    const QByteArray connected = QByteArray("board connected on ") + QFile::encodeName(boardNode());
    ASSERT_TRUE(waitFor([&] { return m_gallion.log().count(connected) >= 2; }, 25000)) << m_gallion.log().toStdString();
    atRest();
    expectBoardStrokeDrawn(34406, "2-board-plugged-in-again");

    expectStrokesInLesson(2);
    EXPECT_EQ(m_app->state(), QProcess::Running);
}

TEST_F(BoardAfterApplication, AServiceStartedAfterTheApplicationAndStartedAgainServesItsBoard) {
    plug();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    // No service: the application runs with the mouse.
    ASSERT_TRUE(waitForApplicationLog("no board device opened", 10000)) << m_appLog.toStdString();
    startService(boardNode());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_gallion.waitForLog(QByteArray("board connected on ") + QFile::encodeName(boardNode()), 25000))
        << m_gallion.log().toStdString();
    ASSERT_TRUE(waitForApplicationLog("the board service serves a board", 10000)) << m_appLog.toStdString();
    expectBoardStrokeDrawn(26214, "1-service-started-later");

    // The service ends while the pen is down and starts again: the stroke
    // ends, and the next one draws.
    std::vector<devtest::Bytes> down;
    for (int i = 0; i <= 10; ++i) down.push_back(devtest::penFrame(0x11, 16384 + 1000 * i, 34406, 21000));
    sendOnItsOwnThread(*m_lateBoard, down);
    ASSERT_TRUE(m_gallion.kill());
    ASSERT_TRUE(waitForApplicationLog("open board contact(s) ended", 5000)) << m_appLog.toStdString();
    const QByteArray before = m_appLog;
    ASSERT_TRUE(m_gallion.start());
    ASSERT_TRUE(m_gallion.waitForLog(QByteArray("board connected on ") + QFile::encodeName(boardNode()), 25000))
        << m_gallion.log().toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            m_appLog += m_app->readAll();
            return m_appLog.mid(before.size()).contains("registering the frame window");
        },
        10000))
        << m_appLog.toStdString();
    atRest();
    expectBoardStrokeDrawn(45875, "2-service-started-again");
    if (m_hasX) expectStrokesInLesson(3);
    EXPECT_EQ(m_app->state(), QProcess::Running);
}

namespace {

// Two boards on pseudo-terminals, served among up to 8 (COMMON/totalconnect
// 8; 2 would mean a pair of boards side by side, calibrated by serial
// number). The application draws board pens with two pen records when its
// pens are apart.
class TwoBoardsEndToEnd : public LessonEndToEnd {
protected:
    virtual int boards() const { return 2; }

    void SetUp() override {
        prepareRun();
        if (HasFatalFailure()) return;
        QStringList nodes;
        for (int b = 0; b < boards(); ++b) {
            m_ptys.push_back(std::make_unique<devtest::Pty>());
            ASSERT_TRUE(m_ptys.back()->ok());
            // Each board keeps sending its heartbeat as a real one does: the
            // service ends a board silent for 8 s, and finding eight boards
            // (each port is probed for the wireless receiver first) takes
            // longer than that.
            devtest::SimulatedEMBoard::Config config;
            config.heartbeatMs = 1000;
            m_boards.push_back(std::make_unique<devtest::SimulatedEMBoard>(*m_ptys.back(), config));
            m_boards.back()->start();
            nodes << QString::fromLatin1(m_ptys.back()->path());
        }
        ASSERT_EQ(m_gallion.configureSerialBoards(nodes.join(QLatin1Char(','))), "");
        {
            QSettings cfg(m_gallion.userConfig(), QSettings::IniFormat);
            cfg.setValue("COMMON/totalconnect", 8);
            cfg.sync();
        }
        ASSERT_TRUE(m_gallion.start());
        for (const auto& pty : m_ptys)
            ASSERT_TRUE(m_gallion.waitForLog(QByteArray("board connected on ") + pty->path(), 25000))
                << m_gallion.log().toStdString();
    }
    void TearDown() override {
        LessonEndToEnd::TearDown();
        for (auto& b : m_boards) b->stop();
    }

    // One stroke of a board along a screen row from x 320 to 600 (board units
    // 0..65536 span the screen), a frame every 5 ms; the pen then leaves.
    void stroke(int b, int row) {
        const int y = row * 65536 / kScreen.height();
        const int x0 = 320 * 65536 / kScreen.width(), x1 = 600 * 65536 / kScreen.width();
        std::vector<devtest::Bytes> frames;
        for (int i = 0; i <= 40; ++i) frames.push_back(devtest::penFrame(0x11, x0 + (x1 - x0) * i / 40, y, 21000));
        m_boards[size_t(b)]->sendPaced(frames, 5);
    }

    std::vector<std::unique_ptr<devtest::Pty>> m_ptys;
    std::vector<std::unique_ptr<devtest::SimulatedEMBoard>> m_boards;
};

// Every board slot of the service in use.
class EightBoardsEndToEnd : public TwoBoardsEndToEnd {
protected:
    int boards() const override { return 8; }
};

} // namespace

// Both boards draw at once, twice each. The first board pauses longer, so the
// second board's next stroke starts under the pen number the first board's
// pen gave back, and the first board's next stroke comes while it is down:
// each stroke stays its own, and no line joins two of them.
TEST_F(TwoBoardsEndToEnd, TwoBoardsDrawingAtOnceLeaveEachStrokeOnItsOwnOnThePage) {
    if (!m_hasX) GTEST_SKIP() << "Xvfb is not installed: the page is read from the screen and saved through the dialog";
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage before = grab("boards-1-started");
    const int rows[2][2] = {{250, 450}, {350, 550}};
    std::thread first([&] {
        stroke(0, rows[0][0]);
        kptest::holdStill(std::chrono::milliseconds(250));
        stroke(0, rows[0][1]);
    });
    std::thread second([&] {
        kptest::holdStill(std::chrono::milliseconds(40));
        stroke(1, rows[1][0]);
        kptest::holdStill(std::chrono::milliseconds(120));
        stroke(1, rows[1][1]);
    });
    first.join();
    second.join();
    kptest::letTimePass(600); // the pens off the boards: the service ends the strokes after a quiet
    atRest();                 // the canvas painted
    const QImage drawn = grab("boards-2-strokes");
    for (int row : {250, 350, 450, 550}) {
        SCOPED_TRACE(row);
        EXPECT_GT(inked(drawn, QRect(330, row - 6, 260, 13)), 150) << "the stroke of row " << row << " is missing";
        EXPECT_EQ(changed(before, drawn, QRect(300, row + 15, 400, 70)), 0) << "a line leaves the stroke of row " << row;
    }
    const QString lesson = m_root.file(QStringLiteral("lessons/two-boards.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
    ASSERT_TRUE(saveAs(lesson));
    expectStrokesAsDrawn(lesson, {4}, "the page holds the four strokes apart");
}

// Eight boards draw at once, each along its own row: every board's stroke is
// on the page, no line joins two of them, and the lesson holds eight strokes.
TEST_F(EightBoardsEndToEnd, EightBoardsDrawingAtOnceLeaveEightStrokesOnThePage) {
    if (!m_hasX) GTEST_SKIP() << "Xvfb is not installed: the page is read from the screen and saved through the dialog";
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage before = grab("eight-boards-1-started");
    auto row = [](int b) { return 200 + 50 * b; };
    std::vector<std::thread> drawing;
    for (int b = 0; b < boards(); ++b)
        drawing.emplace_back([&, b] {
            kptest::holdStill(std::chrono::milliseconds(7 * b));
            stroke(b, row(b));
        });
    for (auto& t : drawing) t.join();
    kptest::letTimePass(600); // the pens off the boards: the service ends the strokes after a quiet
    atRest();                 // the canvas painted
    const QImage drawn = grab("eight-boards-2-strokes");
    // Every board stayed connected from its first connect on.
    EXPECT_FALSE(m_gallion.log().contains("board lost")) << m_gallion.log().toStdString();
    for (int b = 0; b < boards(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_GT(inked(drawn, QRect(330, row(b) - 6, 260, 13)), 150) << "the stroke of board " << b << " is missing";
        EXPECT_EQ(changed(before, drawn, QRect(300, row(b) + 12, 400, 26)), 0) << "a line leaves the stroke of board " << b;
    }
    const QString lesson = m_root.file(QStringLiteral("lessons/eight-boards.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
    ASSERT_TRUE(saveAs(lesson));
    m_appLog += m_app->readAll();
    expectStrokesAsDrawn(lesson, {8},
                         "the page holds the eight strokes apart\n" + m_appLog.toStdString() + m_gallion.log().right(6000).toStdString());
}

namespace {

// The printed keys along the board's edges: an EM board of subtype 0x125
// (function-key solution 3, a strip of 25 keys along the left edge),
// calibrated with the strips' end points. A key pressed with the pen runs the
// action of the teacher's solution in the application; the teacher changes
// it in the function-key editor, and the same key then runs the new action.
// Internet actions open their address through the desktop's opener
// (xdg-open), which the test puts first on the application's path: it
// records each address it is asked to open.
class BoardKeysEndToEnd : public BoardAfterApplication {
protected:
    void SetUp() override {
        BoardAfterApplication::SetUp();
        if (HasFatalFailure()) return;
        // The application's solution 3: what the first two keys do.
        writeFile(m_root.file(QStringLiteral("ProgramData/Environment/Config/UnifiedDevice.xml")),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UnifiedDevice><Solutions>\n"
                  "  <Solution ID=\"3\" CustomizeBtnIndex=\"0,1,\" CustomizeBtnNumber=\"2\" BtnNumPerRowInEditorDlg=\"2\">\n"
                  "    <Button ID=\"0\" CanCustomize=\"1\"><WriteMode Type=\"Internet\" Content=\"http://127.0.0.1:9/first\" "
                  "Tooltip=\"First\"/></Button>\n"
                  "    <Button ID=\"1\" CanCustomize=\"1\"><WriteMode Type=\"Internet\" Content=\"http://127.0.0.1:9/other\" "
                  "Tooltip=\"Other\"/></Button>\n"
                  "  </Solution>\n</Solutions></UnifiedDevice>\n");
        // The opener that records what it is asked to open.
        m_appPathFirst = m_root.file(QStringLiteral("opener"));
        const QString opener = m_appPathFirst + QStringLiteral("/xdg-open");
        writeFile(opener, "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(opened()) + "'\n");
        QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString opened() const { return m_root.file(QStringLiteral("opened.txt")); }
    QStringList openedAddresses() const {
        QFile f(opened());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    void pressStripKey(int index) { e2e::strip::pressKey(*m_lateBoard, index); }

    // xdotool on the test's X server; its output, empty when it failed.
    QString xdotool(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), xServer().name());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return {};
        }
        return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
    }
    // The shown window of that exact title (its X id), waiting at most `ms`.
    QString shownWindow(const QString& title, int ms) {
        QString id;
        waitFor(
            [&] {
                id = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QLatin1Char('^') + title + QLatin1Char('$')})
                         .section(QLatin1Char('\n'), 0, 0);
                return !id.isEmpty();
            },
            ms);
        return id;
    }
    bool windowGone(const QString& title, int ms) {
        return waitFor(
            [&] {
                return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QLatin1Char('^') + title + QLatin1Char('$')})
                    .isEmpty();
            },
            ms);
    }
    // The keyboard focus to the window, as a click on it gives it (there is
    // no window manager to give it back when a dialog over it closes).
    void focus(const QString& window) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        atRest();
    }
    // Keys typed on the X keyboard into the window that has the focus.
    void keys(const QStringList& names) {
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + names);
        atRest();
    }
};

} // namespace

TEST_F(BoardKeysEndToEnd, AStripKeyRunsItsActionAndTheEditorChangesWhatItDoes) {
    if (!m_hasX) GTEST_SKIP() << "Xvfb is not installed: the editor is driven on an X server";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    plug(e2e::strip::boardConfig());
    if (HasFatalFailure()) return;
    // The service's serial board and its calibration, the strips' end points
    // with it, and its solution 3.
    ASSERT_EQ(m_gallion.configureSerialBoards(boardNode()), "");
    ASSERT_EQ(e2e::strip::prepareService(m_gallion), "");
    if (qEnvironmentVariableIsSet("KP_E2E_SERVICE_LOG")) {
        QSettings cfg(m_gallion.userConfig(), QSettings::IniFormat);
        cfg.setValue("COMMON/debuglevel", 7);
    }
    ASSERT_TRUE(m_gallion.start());
    ASSERT_TRUE(m_gallion.waitForLog(QByteArray("board connected on ") + QFile::encodeName(boardNode()), 25000))
        << m_gallion.log().toStdString();
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    ASSERT_TRUE(waitForApplicationLog("input device \"UnifiedDevice\" type 256 opened", 10000)) << m_appLog.toStdString();
    grab("keys-1-started");

    // The second key, then the first: each runs its own action.
    pressStripKey(1);
    ASSERT_TRUE(waitFor([&] { return openedAddresses().size() == 1; }, 8000))
        << "the strip key ran nothing\n" << m_gallion.log().right(4000).toStdString() << m_appLog.toStdString();
    pressStripKey(0);
    ASSERT_TRUE(waitFor([&] { return openedAddresses().size() == 2; }, 8000)) << m_gallion.log().right(4000).toStdString();
    EXPECT_EQ(openedAddresses(), (QStringList{QStringLiteral("http://127.0.0.1:9/other"), QStringLiteral("http://127.0.0.1:9/first")}));

    // Device customization opens the editor: its first key's Definition has
    // the focus; Space opens "Settings of function" on the key's own kind
    // (the internet address), Return takes it to "Website settings", where
    // the new address is typed, added and confirmed.
    command(35522);
    const QString editor = shownWindow(QStringLiteral("Function Editor"), 8000);
    ASSERT_FALSE(editor.isEmpty()) << "no function-key editor\n" << m_appLog.toStdString();
    focus(editor);
    grab("keys-2-editor");
    keys({QStringLiteral("space")});
    const QString settings = shownWindow(QStringLiteral("Settings of function"), 8000);
    ASSERT_FALSE(settings.isEmpty()) << "Definition did not open the key's dialog";
    focus(settings);
    grab("keys-3-settings-of-function");
    keys({QStringLiteral("Return")});
    const QString website = shownWindow(QStringLiteral("Website settings"), 8000);
    ASSERT_FALSE(website.isEmpty()) << "OK of an internet action did not ask for the address";
    focus(website);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("http://127.0.0.1:9/second")});
    keys({QStringLiteral("Tab"), QStringLiteral("space")});
    grab("keys-4-website-settings");
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(QStringLiteral("Website settings"), 5000));
    ASSERT_TRUE(windowGone(QStringLiteral("Settings of function"), 5000));
    grab("keys-5-editor-defined");
    focus(editor);
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(windowGone(QStringLiteral("Function Editor"), 5000)) << "Escape left the editor open";

    // The same key now opens the new address; the other key is unchanged.
    pressStripKey(0);
    ASSERT_TRUE(waitFor([&] { return openedAddresses().size() == 3; }, 8000)) << m_appLog.toStdString();
    pressStripKey(1);
    ASSERT_TRUE(waitFor([&] { return openedAddresses().size() == 4; }, 8000));
    EXPECT_EQ(openedAddresses().mid(2), (QStringList{QStringLiteral("http://127.0.0.1:9/second"), QStringLiteral("http://127.0.0.1:9/other")}));
    grab("keys-6-after");
    // The teacher's solution went into the user's file.
    bool saved = false;
    for (QDirIterator it(m_root.file(QStringLiteral("ProgramData")), {QStringLiteral("*.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("http://127.0.0.1:9/second") &&
            !it.filePath().endsWith(QStringLiteral("UnifiedDevice.xml")))
            saved = true;
    }
    EXPECT_TRUE(saved) << "the changed key is in no user file";
    EXPECT_EQ(m_app->state(), QProcess::Running);
}
