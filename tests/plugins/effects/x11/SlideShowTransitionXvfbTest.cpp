// A slide show's page transitions on a real X display: the education
// workspace over a canvas window that came up after the workspace's own
// window (as the show's full-screen window does), a slide change to a slide
// with a transition, and half-way through it the screen shows the two
// slides as that transition puts them: blended for the fade, the new one in
// a circle in the middle, in the squares of a checkerboard, or on the left
// for a wipe to the right.
#include "canvas/paint/KpSlideCache.h"
#include "interfaces/IKpTags.h"
#include "platform/win/KpClock.h"
#include "plugins/effects/education/KpEduEventRouter.h"
#include "plugins/effects/host/KpHostWindow.h"
#include "plugins/effects/host/KpWorkspacePanel.h"
#include "support/XvfbWidgetApp.h"
#include "tests/plugins/effects/FolderFrame.h"
#include "tests/plugins/effects/LessonKit.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QScreen>

using kp::glamorel::CKpWorkspacePanel;

namespace {

// The screen half-way through the transition to the second slide.
void halfWay(const char* clip, QImage& screen) {
    screen = QImage();
    Lesson lesson(2);
    kp::ComPtr<kptest::FolderFrame> frame = kptest::FolderFrame::create();
    frame->temp = lesson.root->path() + "/Temp";
    frame->mode = "modeMultiSubjects";
    lesson.app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    lesson.doc->presentation->SetCanvasWnd(77);
    const QString program = lesson.root->path() + "/Program";
    QDir().mkpath(program + "/Plugin");
    QDir().mkpath(program + "/MediaFiles");
    QFile movie(program + "/MediaFiles/Main.swf");
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly) && movie.write("FWS\x0a", 4) == 4);
    movie.close();

    // The slides' pictures: red, then blue.
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255)};
    for (int i = 0; i < 2; ++i) {
        lesson.slide(i)->cache().UpdateCache(QRectF(0, 0, 1024, 768));
        const_cast<QImage*>(lesson.slide(i)->cache().cacheImage())->fill(colours[i]);
    }
    KpPageEffectParam fade;
    fade.type = clip;
    fade.speed = 1.0f;
    static_cast<IKpTags*>(lesson.slide(1))->SetTag(PageEffectTagKey(), fade.ToXml());

    kp::win::ManualClock clock(1'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    CKpEduWorkspace hub(static_cast<IKpApplication*>(lesson.app.get()));
    hub.pluginFolder = program + "/Plugin";
    hub.presenting = true;

    QWidget canvas;
    canvas.setProperty("kpCanvasWnd", 77);
    kp::ui::registerWindow(77, &canvas);
    canvas.setWindowFlags(Qt::FramelessWindowHint);
    canvas.setAutoFillBackground(true);
    QPalette palette = canvas.palette();
    palette.setColor(QPalette::Window, Qt::gray);
    canvas.setPalette(palette);
    canvas.setGeometry(0, 0, 800, 600);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas, 30000));
    ASSERT_EQ(hub.CreateWorkspace(), 0);
    ASSERT_NE(hub.hostWindow(), nullptr);
    auto* panel = qobject_cast<CKpWorkspacePanel*>(hub.hostWindow()->window());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 30000));
    canvas.raise();  // the show's window comes up over the workspace (its request before the show's own)

    hub.OnPreSlideChange();
    EXPECT_NE(hub.pageEffect(), nullptr);
    if (!hub.pageEffect()) return;
    hub.pageEffect()->ShowPageEffectBg(Lesson::id(Lesson::netId(lesson.slide(1))));
    lesson.show(1);
    lesson.slide(1)->cache().UpdateCache(QRectF(0, 0, 1024, 768));
    const_cast<QImage*>(lesson.slide(1)->cache().cacheImage())->fill(colours[1]);
    hub.pageEffect()->ShowPageEffect();
    EXPECT_TRUE(panel->playing()) << clip;
    if (!panel->playing()) return;
    clock.advanceNanoseconds(panel->effect().durationNs / 2);
    panel->RequestFrame();
    // The frame drawn half-way is the one on the screen.
    const auto entered = [&] {
        for (int y = 10; y < 600; y += 40)
            for (int x = 10; x < 800; x += 40)
                if (screen.pixelColor(x, y).blue() > 100) return true;
        return false;
    };
    for (int i = 0; i < 250 && !entered(); ++i) {
        QTest::qWait(40);
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    screen.save(QDir::temp().filePath(QStringLiteral("kp-slide-show-%1-half.png").arg(QLatin1StringView(clip))));
}

bool isRed(const QColor& c) { return c.red() > 220 && c.green() < 40 && c.blue() < 40; }
bool isBlue(const QColor& c) { return c.blue() > 220 && c.green() < 40 && c.red() < 40; }

} // namespace

TEST(SlideShowTransitionXvfbTest, HalfWayThroughAFadeTheScreenShowsBothSlides) {
    if (!kptest::xvfbWidgetApp(QSize(800, 600))) GTEST_SKIP() << "no Xvfb";
    QImage screen;
    halfWay("fade_1_mc", screen);
    ASSERT_FALSE(screen.isNull());
    const QColor mid = screen.pixelColor(400, 300);
    EXPECT_NEAR(mid.red(), 128, 30) << "the slide left, half gone";
    EXPECT_NEAR(mid.blue(), 128, 30) << "the slide entered, half there";
    EXPECT_LT(mid.green(), 40) << "not the canvas window's grey";
}

TEST(SlideShowTransitionXvfbTest, HalfWayEachTransitionShowsItsOwnShape) {
    if (!kptest::xvfbWidgetApp(QSize(800, 600))) GTEST_SKIP() << "no Xvfb";
    struct Probe {
        QPoint at;
        bool entered;  // the blue slide entered, else the red one left
    };
    struct Case {
        const char* clip;
        const char* what;
        std::vector<Probe> probes;
    };
    // The circle's radius half-way: a quarter of the screen's diagonal
    // (250 px); the checkerboard's squares 100 px, half filled.
    const std::vector<Case> cases = {
        {"erase_29_mc", "circle out",
         {{{400, 300}, true}, {{600, 300}, true}, {{400, 100}, true}, {{20, 20}, false}, {{780, 580}, false}, {{400, 30}, false}}},
        {"stripe_3_mc", "checkerboard across",
         {{{25, 50}, true}, {{75, 50}, false}, {{25, 150}, false}, {{75, 150}, true}, {{425, 250}, true}, {{475, 250}, false}}},
        {"erase_3_mc", "wipe right", {{{100, 300}, true}, {{380, 100}, true}, {{420, 100}, false}, {{700, 500}, false}}},
    };
    for (const Case& c : cases) {
        QImage screen;
        halfWay(c.clip, screen);
        ASSERT_FALSE(screen.isNull()) << c.clip;
        for (const Probe& p : c.probes) {
            const QColor got = screen.pixelColor(p.at);
            EXPECT_TRUE(p.entered ? isBlue(got) : isRed(got))
                << c.clip << " (" << c.what << ") at " << p.at.x() << "," << p.at.y() << ": " << got.name().toStdString() << ", expected "
                << (p.entered ? "the slide entered" : "the slide left");
        }
    }
}
