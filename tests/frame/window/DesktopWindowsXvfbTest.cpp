// Every program's windows on a real X server: another program's window
// (xmessage) as the desktop layer lists it, the toggle set's covering rule
// with that window over the managed bar, and the lesson under a point where
// the other program's window stands over the frame's canvas.
#include "frame/commands/CommandAccess.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpToggleToolBar.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpDesktopWindows.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

using kptest::waitFor;

// Another program's window: an xmessage at a place of the test's choosing.
class OtherProgram {
public:
    bool start(QRect place) {
        const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
        if (xmessage.isEmpty()) return false;
        m_process.start(xmessage, {QStringLiteral("-geometry"),
                                   QStringLiteral("%1x%2+%3+%4").arg(place.width()).arg(place.height()).arg(place.x()).arg(place.y()),
                                   QStringLiteral("-name"), QStringLiteral("kpcover"), QStringLiteral("a window of another program")});
        if (!m_process.waitForStarted(5000)) return false;
        return waitFor([this] { return window().has_value(); }, 10000);
    }
    ~OtherProgram() {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    std::optional<kp::win::DesktopWindow> window() const {
        for (const kp::win::DesktopWindow& w : kp::win::desktopWindows().stacking())
            if (w.visible && w.className == u"Xmessage") return w;
        return std::nullopt;
    }
    // Raises the window or moves it by its own id (the X server's order, as a window manager would).
    bool run(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }
    bool raise() { return window() && run({QStringLiteral("windowraise"), QString::number(window()->id)}); }
    bool move(QPoint to) {
        return window() && run({QStringLiteral("windowmove"), QString::number(window()->id), QString::number(to.x()), QString::number(to.y())});
    }

private:
    QProcess m_process;
};

bool onX() { return QGuiApplication::platformName() == u"xcb"; }

std::unique_ptr<QWidget> floatingBar(QRect place) {
    auto bar = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    bar->setGeometry(place);
    bar->setAutoFillBackground(true);
    return bar;
}

// Whether the window of an id stands above the other's on the desktop.
bool stackedAbove(uint64_t upper, uint64_t lower) {
    for (const kp::win::DesktopWindow& w : kp::win::desktopWindows().windowsAbove(lower))
        if (w.is(upper)) return true;
    return false;
}

} // namespace

TEST(DesktopWindowsOnX, AnotherProgramsWindowIsListedWithItsClassPlaceAndOrder) {
    if (!onX()) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(qApp);
    ASSERT_TRUE(kp::win::desktopWindows().available());
    auto ours = floatingBar(QRect(100, 100, 300, 80));
    ours->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ours.get(), 30000));
    OtherProgram other;
    ASSERT_TRUE(other.start(QRect(150, 120, 320, 140))) << "xmessage did not show";
    const kp::win::DesktopWindow shown = *other.window();
    EXPECT_EQ(shown.instanceName, u"kpcover");
    EXPECT_TRUE(shown.rect.contains(QRect(160, 130, 200, 80))) << shown.rect.x() << "," << shown.rect.y();
    // The later window is the upper one: the point shared by both is the other program's.
    const auto at = kp::win::desktopWindows().windowAt(QPoint(200, 150));
    ASSERT_TRUE(at);
    EXPECT_TRUE(at->is(shown.id));
    EXPECT_TRUE(stackedAbove(shown.id, ours->internalWinId()));
    // Ours raised: the order turns, and our window names this process.
    ours->raise();
    EXPECT_TRUE(waitFor([&] { return stackedAbove(ours->internalWinId(), shown.id); }, 5000));
    const auto self = kp::win::desktopWindows().find(ours->internalWinId());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(self->visible);
}

// Show(-1): another process's window over more than a third of the managed
// bar brings the set to the front; moved off it, the set hides.
TEST(DesktopWindowsOnX, TheToggleSetComesToTheFrontWhenAnotherProgramCoversIt) {
    if (!onX()) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(qApp);
    auto first = floatingBar(QRect(400, 300, 300, 60)), second = floatingBar(QRect(0, 0, 120, 60)),
         third = floatingBar(QRect(0, 0, 120, 60));
    CToggleToolBar set;
    ASSERT_EQ(set.Attach(third.get(), second.get(), first.get()), 1);
    set.Show(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.get(), 30000));
    OtherProgram other;
    ASSERT_TRUE(other.start(QRect(380, 280, 340, 120)));
    ASSERT_TRUE(waitFor([&] { return stackedAbove(other.window()->id, first->internalWinId()); }, 5000));
    set.Show(-1);
    EXPECT_TRUE(first->isVisible() && second->isVisible() && third->isVisible());
    EXPECT_TRUE(waitFor([&] { return stackedAbove(first->internalWinId(), other.window()->id); }, 5000))
        << "the managed bar did not come to the front";
    // Raised again over the bar, then moved away from it: nothing covers the set, it hides.
    ASSERT_TRUE(other.raise());
    ASSERT_TRUE(other.move(QPoint(1000, 700)));
    ASSERT_TRUE(waitFor([&] { return other.window() && !other.window()->rect.intersects(first->frameGeometry()); }, 5000));
    set.Show(-1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
}

class DesktopWindowsFrame : public kptest::FrameFixture {};

// The lesson under a point where another program's window stands over the
// frame's canvas: none over a lesson page, the lesson over a transparent one.
TEST_F(DesktopWindowsFrame, TheLessonUnderAnotherProgramsWindowOverATransparentPage) {
    if (!onX()) GTEST_SKIP() << "needs an X display";
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->setGeometry(80, 60, 1100, 720);
    frame->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->window(), 30000));
    ASSERT_TRUE(waitFor([&] { return !frame->canvasScreenRect().isEmpty(); }, 5000));
    const QPoint centre = frame->canvasScreenRect().center();
    const auto lessonAt = [&](QPoint p) {
        intptr_t window = 0;
        kp::ComPtr<IKpPresentation> found;
        found.attach(frame->presentationAt(p, &window));
        return found.get();
    };
    IKpPresentation* lesson = frame->currentPresentation();
    EXPECT_EQ(lessonAt(centre), lesson) << "the frame's own canvas";
    OtherProgram other;
    ASSERT_TRUE(other.start(QRect(centre - QPoint(150, 60), QSize(300, 120))));
    ASSERT_TRUE(waitFor([&] { return stackedAbove(other.window()->id, frame->window()->internalWinId()); }, 5000));
    EXPECT_EQ(lessonAt(centre), nullptr) << "another program's window over a lesson page";
    kp::ComPtr<IKpSlides> slides = slidesOf(lesson);
    ASSERT_TRUE(slides);
    kp::ComPtr<IKpSlide> slide;
    ASSERT_EQ(slides->AddSlide(-1, QStringLiteral("Transparent"), uint32_t(-1), QString(), slide.put()), S_OK);
    ASSERT_TRUE(other.raise());
    EXPECT_EQ(lessonAt(centre), lesson) << "another program's window over a transparent page";
    EXPECT_EQ(lessonAt(frame->canvasScreenRect().bottomRight() + QPoint(200, 200)), nullptr);
}
