// Shortcut action texts to the exact key and mouse events, on the recording
// input backend, and (under Xvfb with XTest) Ctrl+C typed into a window.
#include "frame/commands/ShortcutText.h"
#include "frame/commands/XTestBackend.h"
#include "platform/input/KpInput.h"

#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

using kp::input::InputEvent;
using kp::input::RecordingBackend;

namespace {

// "+17 +67 -67 -17": key downs and ups by virtual-key code; "L+ L- R+ R-" buttons.
QString trace(const QList<InputEvent>& events) {
    // Tokens keep the order in which the events were recorded, so a comparison checks the sequence
    // as well as the content. An empty event list gives an empty string, which is what the cases
    // that type nothing are compared with.
    QStringList out;
    for (const InputEvent& e : events) {
        switch (e.type) {
        case InputEvent::Type::KeyDown: out << QStringLiteral("+%1").arg(e.key); break;
        case InputEvent::Type::KeyUp: out << QStringLiteral("-%1").arg(e.key); break;
        // Every button other than Left is written as R.
        case InputEvent::Type::Down: out << (e.button == kp::input::Button::Left ? u"L+"_qs : u"R+"_qs); break;
        case InputEvent::Type::Up: out << (e.button == kp::input::Button::Left ? u"L-"_qs : u"R-"_qs); break;
        case InputEvent::Type::Move: out << u"move"_qs; break;
        // An event type without a token of its own becomes "?", so an unexpected event makes the
        // comparison fail instead of disappearing.
        default: out << u"?"_qs;
        }
    }
    return out.join(u' ');
}

} // namespace

// Keys go down in the order of the text and come up in reverse, so Ctrl+C gives +17 +67 -67 -17
// (0x43 is 67). Empty parts between bars or plus signs are skipped and unknown names are dropped
// while the rest is still typed: Ctrl+Foo+V sends only 17 and 86. Names match by exact case and
// spacing, which is why "Ctrl +C" types a bare C.
TEST(ShortcutTextTest, TextsBecomeTheExactKeyEvents) {
    const struct {
        const char* text;
        const char* events;
    } cases[] = {
        {"Keyboard|Ctrl+C", "+17 +67 -67 -17"},
        {"Keyboard|Alt+F4", "+18 +115 -115 -18"},
        {"Keyboard|Shift+Ctrl+Home", "+16 +17 +36 -36 -17 -16"},
        {"Keyboard|Ctrl+Shift+S", "+17 +16 +83 -83 -16 -17"},
        {"Keyboard|Ctrl+Foo+V", "+17 +86 -86 -17"},
        {"Keyboard|Alt+F4|extra", "+18 +115 -115 -18"},
        {"|Keyboard||Ctrl++C|", "+17 +67 -67 -17"},
        {"Keyboard|=", "+187 -187"},
        {"Keyboard|\\", "+220 -220"},
        {"Keyboard|Page Down+F16+Num Lock", "+34 +127 +144 -144 -127 -34"},
        {"Keyboard|Windows+Left Arrow", "+91 +37 -37 -91"},
        // Nothing typed:
        {"Keyboard|ctrl+c", ""},
        {"Keyboard|Ctrl +C", "+67 -67"},
        {"Keyboard|NULL", ""},
        {"Keyboard|", ""},
        {"Keyboard", ""},
        {"", ""},
        {"|||", ""},
        {"Keyboard|+", ""},
        {"Keyboard|+++", ""},
        {"keyboard|Ctrl+C", ""},
        {"Tools|ID_DOCPROCESS_PPT_NEXT", ""},
        {"Keyboard|Foo+Bar", ""},
    };
    for (const auto& c : cases) {
        // The recorder is new for each case, so events from one text cannot show up in the next
        // comparison.
        RecordingBackend rec;
        kp::frame::ExecuteShortcutText(QString::fromUtf8(c.text), rec);
        EXPECT_EQ(trace(rec.events()), QString::fromUtf8(c.events)) << c.text;
    }
}

TEST(ShortcutTextTest, KeyNameTableHasNinetyTwoExactNames) {
    EXPECT_EQ(kp::frame::keyNameCount(), 92);
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"0", 0x30}, {"9", 0x39}, {"A", 0x41}, {"Z", 0x5A}, {"F1", 0x70}, {"F16", 0x7F},
        {"F17", 0}, {"a", 0}, {"F0", 0}, {"Ctrl", 0x11}, {"Shift", 0x10}, {"Alt", 0x12},
        {"`", 0xC0}, {"'", 0xDE}, {"Applications", 0x5D}, {"Print Screen", 0x2C}, {"Divide", 0x6F},
        {"Scroll Lock", 0x91}, {"Return", 0x0D}, {"Enter", 0}, {" Ctrl", 0}, {"", 0}, {"+", 0},
    };
    // Zero is the answer for a name that is not in the table. Lower case, a leading space and F17,
    // one past the last function key, all count as unknown, and the Enter key is found only as
    // "Return".
    for (const auto& c : cases) EXPECT_EQ(kp::frame::virtualKeyOfName(QString::fromUtf8(c.name)), c.code) << c.name;
}

TEST(ShortcutTextTest, MouseActionsClickAtTheCursorWithoutMovingIt) {
    // QCursor::pos() further down needs a Qt GUI application to exist.
    kptest::ensureApplication();
    const struct {
        const char* text;
        const char* events;
    } cases[] = {
        {"Keyboard|MouseDoubleClick", "move L+ L- L+ L-"},
        {"Keyboard|MouseRightClick", "move R+ R-"},
        {"Keyboard|mouserightclick", ""},
    };
    for (const auto& c : cases) {
        RecordingBackend rec;
        kp::frame::ExecuteShortcutText(QString::fromUtf8(c.text), rec);
        EXPECT_EQ(trace(rec.events()), QString::fromUtf8(c.events)) << c.text;
        const QList<InputEvent> events = rec.events();
        // The rejected lower-case name records no events, and first() must not be called on an
        // empty list.
        if (!events.isEmpty()) {
            const QPoint cursor = QCursor::pos();
            EXPECT_EQ(QPoint(events.first().x, events.first().y), cursor) << "moved to where it already is";
        }
    }
}

TEST(ShortcutTextTest, TheProcessBackendCanBeReplaced) {
    RecordingBackend rec;
    // The overload without a backend argument sends to the backend set here. The recorder lives on
    // this test's stack, so the pointer has to be taken out again before the test returns;
    // otherwise later calls would use a destroyed object.
    kp::frame::setShortcutBackend(&rec);
    kp::frame::ExecuteShortcutText(u"Keyboard|Ctrl+Z"_qs);
    kp::frame::setShortcutBackend(nullptr);
    EXPECT_EQ(trace(rec.events()), u"+17 +90 -90 -17"_qs);
}

TEST(ShortcutTextTest, KeysymsCoverEveryKeyName) {
#if KP_HAVE_XTEST
    for (const char* name : {"0", "Z", "F16", "=", "\\", "Ctrl", "Page Up", "Divide", "Windows", "Applications"})
        EXPECT_NE(kp::frame::keysymOfVirtualKey(kp::frame::virtualKeyOfName(QString::fromLatin1(name))), 0ul) << name;
    // A code without a keysym gives 0, the same value the loop above rules out for the named keys.
    EXPECT_EQ(kp::frame::keysymOfVirtualKey(0x07), 0ul);
#else
    GTEST_SKIP() << "built without libxtst";
#endif
}

#if KP_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

// Ctrl+C typed through XTest reaches a focused X window on a private Xvfb.
TEST(ShortcutTextTest, CtrlCReachesAWindowThroughXTest) {
#if !KP_HAVE_XTEST
    GTEST_SKIP() << "built without libxtst";
#else
    const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_qs);
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    // The display number comes from the process id and lies between 90 and 489, so test processes
    // running side by side usually get different servers. Process 1234 gives 1234 % 400 = 34 and
    // so display :124.
    const QString display = QStringLiteral(":%1").arg(90 + (QCoreApplication::applicationPid() % 400));
    QProcess server;
    server.start(xvfb, {display, u"-screen"_qs, u"0"_qs, u"640x480x24"_qs, u"-nolisten"_qs, u"tcp"_qs});
    ASSERT_TRUE(server.waitForStarted(5000));
    Display* d = nullptr;
    QElapsedTimer clock;
    clock.start();
    // waitForStarted() only tells that the process was launched; the server accepts connections
    // some time later. Opening is therefore retried every 50 ms for up to 5 seconds.
    while (!d && clock.elapsed() < 5000) {
        d = XOpenDisplay(display.toLatin1().constData());
        if (!d) QThread::msleep(50);
    }
    if (!d) {
        server.kill();
        server.waitForFinished(2000);
        GTEST_SKIP() << "Xvfb did not start on " << display.toStdString();
    }
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
    // Events are selected before the window is mapped. In the other order MapNotify could be
    // missed and the loop below would wait forever.
    XSelectInput(d, w, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(d, w);
    XEvent ev;
    // X refuses the input focus for a window that is not yet viewable, so the test waits for the
    // mapping first.
    do XNextEvent(d, &ev);
    while (ev.type != MapNotify);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    // The backend is not given this connection. XSync waits until the server has handled the focus
    // request, so the keys cannot arrive before the window has the focus.
    XSync(d, False);

    // createXTestBackend() takes no display name, so DISPLAY points to the private server just
    // while the backend is created. It is put back before the assertion, which may leave the test
    // early.
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toLatin1());
    QString why;
    std::unique_ptr<kp::input::InputBackend> backend = kp::frame::createXTestBackend(&why);
    qputenv("DISPLAY", saved);
    ASSERT_TRUE(backend) << why.toStdString();
    kp::frame::ExecuteShortcutText(u"Keyboard|Ctrl+C"_qs, *backend);

    QStringList seen;
    clock.restart();
    while (seen.size() < 4 && clock.elapsed() < 3000) {
        // XNextEvent blocks when the queue is empty. Asking XPending first keeps the 3 second
        // limit working when fewer than four key events arrive.
        if (!XPending(d)) {
            QThread::msleep(10);
            continue;
        }
        XNextEvent(d, &ev);
        if (ev.type != KeyPress && ev.type != KeyRelease) continue;
        // Index 0 is the keysym without modifiers, so the letter reads as "c".
        const KeySym sym = XLookupKeysym(&ev.xkey, 0);
        seen << (ev.type == KeyPress ? u"+"_qs : u"-"_qs) + QString::fromLatin1(XKeysymToString(sym));
    }
    EXPECT_EQ(seen.join(u' '), u"+Control_L +c -c -Control_L"_qs);
    // Both connections are closed while the server still runs, because Xlib by default ends the
    // process when it loses its server.
    backend.reset();
    XCloseDisplay(d);
    server.terminate();
    if (!server.waitForFinished(3000)) server.kill();
#endif
}
