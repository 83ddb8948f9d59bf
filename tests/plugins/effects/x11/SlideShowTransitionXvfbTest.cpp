// A slide show's page transition on a real X display: the education
// workspace over a canvas window that came up after the workspace's own
// window (as the show's full-screen window does), a slide change to a slide
// with a fade, and half-way through the fade the screen shows the two
// slides blended.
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

TEST(SlideShowTransitionXvfbTest, HalfWayThroughAFadeTheScreenShowsBothSlides) {
    if (!kptest::xvfbWidgetApp(QSize(800, 600))) GTEST_SKIP() << "no Xvfb";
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
    fade.type = "fade_1_mc";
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    ASSERT_EQ(hub.CreateWorkspace(), 0);
    ASSERT_NE(hub.hostWindow(), nullptr);
    auto* panel = qobject_cast<CKpWorkspacePanel*>(hub.hostWindow()->window());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    canvas.raise();  // the show's window comes up over the workspace
    QTest::qWait(200);

    hub.OnPreSlideChange();
    ASSERT_NE(hub.pageEffect(), nullptr);
    hub.pageEffect()->ShowPageEffectBg(Lesson::id(Lesson::netId(lesson.slide(1))));
    lesson.show(1);
    lesson.slide(1)->cache().UpdateCache(QRectF(0, 0, 1024, 768));
    const_cast<QImage*>(lesson.slide(1)->cache().cacheImage())->fill(colours[1]);
    hub.pageEffect()->ShowPageEffect();
    ASSERT_TRUE(panel->playing());
    clock.advanceNanoseconds(panel->effect().durationNs / 2);
    panel->RequestFrame();
    QTest::qWait(400);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    screen.save(QDir::temp().filePath("kp-slide-show-fade-half.png"));
    const QColor mid = screen.pixelColor(400, 300);
    EXPECT_NEAR(mid.red(), 128, 30) << "the slide left, half gone";
    EXPECT_NEAR(mid.blue(), 128, 30) << "the slide entered, half there";
    EXPECT_LT(mid.green(), 40) << "not the canvas window's grey";
}
