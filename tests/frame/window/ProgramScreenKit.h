// The running program seen and driven the way a teacher does it, for tests
// that start Marmalo in the standard mode on the X server of their runner
// (xvfb-run): the whole screen as a picture, the X server's own pointer and
// keyboard through XTest, the frame's commands as its menus send them, and
// the program's top-level windows found by their titles (xdotool).
#pragma once

#include "frame/commands/XTestBackend.h"
#include "platform/input/KpInput.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/e2e/E2eKit.h"
#include "tests/frame/window/ProgramKit.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "tests/frame/window/XInputKit.h"

namespace kptest {

// Keeps this process's events turning while it waits (at most `ms`).
inline bool turnUntil(const std::function<bool()>& done, int ms) { return e2e::waitFor(done, ms); }
inline void pause(int ms) {
    turnUntil([] { return false; }, ms);
}

inline QImage screenShot() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

inline void keepShot(const QImage& shot, const QString& name) {
    shot.save(kptest::testOutputFile(QStringLiteral("%1.png").arg(name)));
}

inline void keepLog(const QByteArray& text, const QString& name) {
    QFile file(kptest::testOutputFile(QStringLiteral("%1.log").arg(name)));
    if (file.open(QIODevice::WriteOnly)) file.write(text);
}

// At the first failed check of a test that started programs, the screen of
// that moment and the output of each of its programs are kept beside the
// screenshots, named after the test, and the end of each output goes with
// the test's own output: a failure on a loaded machine explains itself.
class FailureEvidence : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        m_kept = false;
        m_name = QString::fromStdString(std::string(test.test_suite_name()) + '.' + test.name());
    }
    // Called inside the failed check, with the test program's own lock held:
    // it asks nothing of the test program.
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || m_kept || RunningProgram::running().empty()) return;
        m_kept = true;
        const QString& name = m_name;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            keepShot(screenShot(), name + QStringLiteral("-failed"));
            // Every window of the display with its place and state: a window
            // that is missing from the picture is either not there or elsewhere.
            QProcess tree;
            tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
            if (tree.waitForFinished(10000)) keepLog(tree.readAllStandardOutput(), name + QStringLiteral("-windows"));
        }
        int n = 0;
        for (RunningProgram* program : RunningProgram::running()) {
            const QByteArray output = program->output();
            const QString label = name + QStringLiteral("-program-%1").arg(++n);
            keepLog(output, label);
            std::fprintf(stderr, "--- %s (%s), kept in %s: its output's end ---\n%s\n---\n", label.toLocal8Bit().constData(),
                         program->process.state() == QProcess::NotRunning ? "ended" : "running",
                         kptest::testOutputFolder().toLocal8Bit().constData(),
                         output.right(6000).constData());
        }
    }

private:
    bool m_kept = false;
    QString m_name = QStringLiteral("program-test");
};
inline const bool kFailureEvidenceKept = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureEvidence);
    return true;
}();

// Pixels inside the rectangle whose colour lies within `tolerance` of the colour.
inline int pixelsNear(const QImage& shot, const QRect& area, QRgb colour, int tolerance = 24) {
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (std::abs(qRed(line[x]) - qRed(colour)) <= tolerance && std::abs(qGreen(line[x]) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(line[x]) - qBlue(colour)) <= tolerance)
                ++n;
    }
    return n;
}

// The areas (bounding boxes, larger than `least` pixels) where the colour
// stands, found on a grid of 2-pixel cells; largest first.
inline QList<QRect> areasOf(const QImage& shot, QRgb colour, int least = 12, int tolerance = 24) {
    const int w = shot.width() / 2, h = shot.height() / 2;
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = shot.pixel(2 * x, 2 * y);
            mask[size_t(y) * size_t(w) + size_t(x)] =
                std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    QList<QRect> areas;
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (mask[size_t(y) * size_t(w) + size_t(x)] != 1) continue;
            int count = 0;
            QRect box(2 * x, 2 * y, 2, 2);
            stack.push_back(QPoint(x, y));
            mask[size_t(y) * size_t(w) + size_t(x)] = 2;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++count;
                box = box.united(QRect(2 * p.x(), 2 * p.y(), 2, 2));
                for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h) continue;
                    uint8_t& m = mask[size_t(q.y()) * size_t(w) + size_t(q.x())];
                    if (m != 1) continue;
                    m = 2;
                    stack.push_back(q);
                }
            }
            if (count * 4 >= least) areas << box;
        }
    std::sort(areas.begin(), areas.end(),
              [](const QRect& a, const QRect& b) { return a.width() * a.height() > b.width() * b.height(); });
    return areas;
}

// Where the page's own colour shows: the largest white area of the screen (none: empty).
inline QRect pageOnScreen(const QImage& shot) {
    const QList<QRect> white = areasOf(shot, qRgb(255, 255, 255), 40000, 2);
    return white.isEmpty() ? QRect() : white.first();
}

// The place of a window as xdotool's `getwindowgeometry --shell` prints it
// for these arguments; nothing when xdotool found no window.
inline std::optional<QRect> xdotoolPlace(const QStringList& arguments) {
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"), arguments);
    if (!geometry.waitForFinished(5000) || geometry.exitCode() != 0) return std::nullopt;
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : QString::fromLatin1(geometry.readAllStandardOutput()).split(u'\n')) {
        const auto value = [&](const char* key, int& out) {
            if (line.startsWith(QLatin1String(key))) out = line.mid(int(qstrlen(key))).toInt();
        };
        value("X=", x);
        value("Y=", y);
        value("WIDTH=", w);
        value("HEIGHT=", h);
    }
    if (w < 2 || h < 2) return std::nullopt;
    return QRect(x, y, w, h);
}

// A top-level window of the display with exactly this title, found by
// xdotool; its place on the screen, or nothing.
inline std::optional<QRect> windowTitled(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^%1$").arg(title)});
    if (!search.waitForFinished(5000)) return std::nullopt;
    const QStringList ids = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& id : ids)
        if (const std::optional<QRect> place = xdotoolPlace({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}))
            return place;
    return std::nullopt;
}

// The window that has the keyboard (the window manager's active window): its place on the screen.
inline std::optional<QRect> activeWindow() {
    return xdotoolPlace({QStringLiteral("getactivewindow"), QStringLiteral("getwindowgeometry"), QStringLiteral("--shell")});
}

inline bool hasXdotool() { return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(); }

// The program's frame and the X server's pointer and keyboard.
class ProgramOnScreen {
public:
    // False (with the reason) when this runner has no X display to drive.
    bool ready(QString* why) {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            *why = QStringLiteral("needs an X display (the ctest entry runs it under Xvfb)");
            return false;
        }
        m_input = kp::frame::createXTestBackend(why);
        if (!m_input) return false;
        // A connection of its own to ask whether the program took the input.
        m_display = XOpenDisplay(nullptr);
        if (!m_display) {
            *why = QStringLiteral("the X display does not take a client");
            return false;
        }
        XSetErrorHandler(tolerateGoneWindows);
        return true;
    }
    ~ProgramOnScreen() {
        if (m_display) XCloseDisplay(m_display);
    }
    // Waits until the program has taken the input sent so far: its window
    // answers a ping sent after it, and a second ping once that one came
    // back, so that what the input posted (a repaint, a queued call) has had
    // its turn of the program's event loop too.
    bool taken(int ms = 30000) {
        if (!m_display || !m_run || m_run->process.state() != QProcess::Running) return true;
        const qint64 pid = m_run->process.processId();
        return inputTaken(m_display, pid, ms) && inputTaken(m_display, pid, ms);
    }
    // The program's windows the window manager lists (or its mapped ones).
    size_t windowCount() {
        return m_display && m_run ? windowsOfProcess(m_display, m_run->process.processId()).size() : 0;
    }
    // File > Save into `path`: true once the file was written and the
    // save's progress window has gone again (the lesson then counts as saved).
    bool save(int saveCommand, const QString& path, int ms = 30000) {
        const QDateTime before = QFileInfo(path).lastModified();
        const size_t windows = windowCount();
        command(saveCommand, 0);
        return turnUntil([&] { return QFileInfo(path).lastModified() != before; }, ms) &&
               turnUntil([&] { return windowCount() <= windows; }, ms) && taken(ms);
    }
    // Starts the program on the lesson (none: a new one) and waits until its page is painted.
    bool start(RunningProgram& run, const QStringList& arguments = {}) {
        return start(run, QStringLiteral(KP_MARMALO), arguments);
    }
    // The same with a program of its own (a copy in the run's home).
    bool start(RunningProgram& run, const QString& program, const QStringList& arguments) {
        m_run = &run;
        if (!run.start(program, arguments)) return false;
        // The page is painted a moment after the frame window exists.
        return turnUntil([] { return areasOf(screenShot(), qRgb(255, 255, 255), 40000, 2).size() > 0; }, 20000);
    }
    void command(int id, int settleMs = 600) {
        kp::win::PostMessage(m_run->frame, 0x0111 /* WM_COMMAND */, WPARAM(id), 0);
        pause(settleMs);
    }
    void moveTo(QPoint p) {
        m_input->moveTo(kp::input::Source::System, p.x(), p.y());
        pause(40);
    }
    void press(bool down, kp::input::Button button = kp::input::Button::Left) {
        m_input->button(kp::input::Source::System, button, down);
        pause(40);
    }
    void click(QPoint p, kp::input::Button button = kp::input::Button::Left) {
        moveTo(p);
        press(true, button);
        press(false, button);
        pause(300);
    }
    // A drag in steps; `during` runs before the button goes up.
    void drag(QPoint from, QPoint to, const std::function<void()>& during = {}) {
        moveTo(from);
        press(true);
        for (int i = 1; i <= 12; ++i) moveTo(from + (to - from) * i / 12);
        pause(150);
        if (during) during();
        press(false);
        pause(400);
    }
    // A key by its virtual-key code, with Control held when asked.
    void key(int virtualKey, bool control = false) {
        if (control) m_input->key(0x11, true, false);
        m_input->key(virtualKey, true, false);
        m_input->key(virtualKey, false, false);
        if (control) m_input->key(0x11, false, false);
        pause(200);
    }
    // Types the text into the focused window (xdotool knows every character).
    void type(const QString& text) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        pause(200);
    }
    // Gives the keyboard to the visible window of that title (asked again
    // while it is still coming, for 30 seconds at most).
    bool focus(const QString& title) { return e2e::onWindowTitled(title, QStringLiteral("windowfocus")); }
    QString log() { return m_run ? QString::fromLocal8Bit(m_run->process.readAll()) : QString(); }

private:
    RunningProgram* m_run = nullptr;
    std::unique_ptr<kp::input::InputBackend> m_input;
    Display* m_display = nullptr;
};

} // namespace kptest
