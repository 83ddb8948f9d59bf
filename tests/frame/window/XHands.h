// The X server's pointer and keyboard for the tests that drive the running
// program under a window manager as a teacher does (XTest), and the fixture
// those tests share.
#pragma once

#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"
#include "tests/frame/window/XInputKit.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <optional>

#include <functional>

#undef None
#undef KeyPress
#undef KeyRelease

namespace kptest {

// Input with no pause of its own: every check after it waits for what the
// program shows.
class Hands : public XInput {
public:
    void move(QPoint at) { moveTo(at); }
    // A stroke: each step waits for the ink to reach the pointer (`inked`),
    // so the pen moves at a hand's pace.
    void drag(QPoint from, QPoint to, const std::function<bool(QPoint)>& inked) {
        moveTo(from);
        XTestFakeButtonEvent(display(), 1, True, 0);
        XSync(display(), False);
        for (int i = 1; i <= 12; ++i) {
            const QPoint at = from + (to - from) * i / 12;
            moveTo(at);
            turnUntil([&] { return inked(at); }, 3000);
        }
        XTestFakeButtonEvent(display(), 1, False, 0);
        XSync(display(), False);
    }
    // Any text, through xdotool.
    void type(const QString& text) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
    }
};

// The place of a shown top-level window of exactly this title, its client
// area's upper-left corner as the X server has it (xwininfo).
inline std::optional<QRect> windowPlace(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                             QStringLiteral("^%1$").arg(title)});
    if (!search.waitForFinished(5000)) return std::nullopt;
    for (const QString& id : QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        if (!info.waitForFinished(5000)) continue;
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : QString::fromLatin1(info.readAllStandardOutput()).split(u'\n')) {
            const QString t = line.trimmed();
            const auto value = [&](const char* key, int& out) {
                if (t.startsWith(QLatin1String(key))) out = t.mid(int(qstrlen(key))).trimmed().toInt();
            };
            value("Absolute upper-left X:", x);
            value("Absolute upper-left Y:", y);
            value("Width:", w);
            value("Height:", h);
        }
        if (w > 1 && h > 1) return QRect(x, y, w, h);
    }
    return std::nullopt;
}

// A test of the running program under a window manager (openbox): skipped
// without one, with the hands ready.
class OpenboxProgramFixture : public ProgramFrameFixture {
protected:
    void SetUp() override {
        ProgramFrameFixture::SetUp();
        if (IsSkipped()) return;
        if (!qEnvironmentVariableIsSet("KP_TEST_WINDOW_MANAGER")) GTEST_SKIP() << "runs under a window manager (openbox)";
        ASSERT_TRUE(m_hands.ok());
    }
    Hands m_hands;
};

} // namespace kptest
