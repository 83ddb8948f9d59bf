// The host widgets of media players on the canvas: the host hands the pen's
// presses, moves and releases to the canvas in the canvas's coordinates,
// the control's hook hands on only the press, and pictures of a host are
// taken as the screen allows.
#include "MediaTestKit.h"
#include "platform/win/KpScreenInfo.h"
#include "resources/media/KpMediaHost.h"
#include "tests/support/TempRoot.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace kpmedia;
using namespace kp::stowery;

namespace {

// Records the mouse events a widget receives (and lets them go on).
struct MouseLog : QObject {
    QStringList seen;
    bool eventFilter(QObject*, QEvent* e) override {
        const auto name = [](QEvent::Type t) {
            switch (t) {
            case QEvent::MouseButtonPress: return QStringLiteral("press");
            case QEvent::MouseButtonRelease: return QStringLiteral("release");
            case QEvent::MouseMove: return QStringLiteral("move");
            default: return QString();
            }
        };
        const QString n = name(e->type());
        if (!n.isEmpty()) {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            seen << QStringLiteral("%1@%2,%3").arg(n).arg(p.x()).arg(p.y());
        }
        return false;
    }
};

struct FixedScreen {
    kp::win::FixedScreenInfo info;
    explicit FixedScreen(QSize size) : info({{QRect(QPoint(0, 0), size), true}}) { kp::win::setScreenInfo(&info); }
    ~FixedScreen() { kp::win::setScreenInfo(nullptr); }
};

TEST(MediaHost, TheHostHandsThePenToTheCanvasInItsCoordinates) {
    Canvas canvas;
    canvas.widget->show();
    MouseLog log;
    canvas.widget->installEventFilter(&log);
    CKpWindow host;
    QWidget* w = host.Create(canvas.widget, QRect(100, 50, 80, 60), true);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), QStringLiteral("CKpWindow"));
    // Without a target nothing reaches the canvas.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(log.seen.isEmpty()) << log.seen.join(' ').toStdString();
    host.SetMouseTarget(canvas.handle);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(w, QPoint(15, 25));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(15, 25));
    EXPECT_EQ(log.seen, (QStringList{"press@105,55", "move@115,75", "release@115,75"}));
    host.Destroy();
    EXPECT_FALSE(host.exists());
}

TEST(MediaHost, TheControlsHookHandsOnOnlyThePress) {
    Canvas canvas;
    canvas.widget->show();
    MouseLog canvasLog, controlLog;
    canvas.widget->installEventFilter(&canvasLog);
    QWidget control(canvas.widget);
    control.setGeometry(200, 100, 58, 34);
    control.setAttribute(Qt::WA_NoMousePropagation);  // a control keeps its own clicks
    control.show();
    CKpSubWindow hook;
    hook.HookWindow(&control);
    // The hook installed after the log sees the events first.
    control.installEventFilter(&controlLog);
    hook.HookWindow(&control);
    // No target: the press is swallowed, the control sees none.
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_TRUE(canvasLog.seen.isEmpty());
    EXPECT_FALSE(controlLog.seen.join(' ').contains(QStringLiteral("press")));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(3, 4));
    hook.SetMouseTarget(canvas.handle);
    canvasLog.seen.clear();
    controlLog.seen.clear();
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(3, 4));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_EQ(canvasLog.seen, QStringList{QStringLiteral("press@203,104")});
    EXPECT_EQ(controlLog.seen, QStringList{QStringLiteral("release@3,4")});
}

TEST(MediaHost, PicturesOfHostsKeepTheirVisibilityAndTrimMaximisedFrames) {
    kptest::ensureWidgetApp();
    FixedScreen screen(QSize(1920, 1080));
    Canvas canvas;
    canvas.widget->show();
    CKpWindow host;
    QWidget* w = host.Create(canvas.widget, QRect(0, 0, 120, 90), false);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    w->setPalette(pal);
    w->setAttribute(Qt::WA_OpaquePaintEvent, false);
    std::optional<QImage> picture = TakeHostSnapshot(w, QRectF(0, 0, 120, 90));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(120, 90));
    EXPECT_EQ(picture->pixelColor(60, 45), QColor(10, 200, 30));
    EXPECT_TRUE(w->isHidden());  // hidden again
    w->show();
    ASSERT_TRUE(TakeHostSnapshot(w, QRectF(0, 0, 120, 90)));
    EXPECT_FALSE(w->isHidden());
    // Twice the screen or more: no picture.
    EXPECT_FALSE(TakeHostSnapshot(w, QRectF(0, 0, 4000, 90)));
    EXPECT_FALSE(TakeHostSnapshot(w, QRectF(0, 0, 100, 2160)));
    EXPECT_TRUE(TakeHostSnapshot(w, QRectF(0, 0, 3839, 2159)));
    EXPECT_FALSE(TakeHostSnapshot(nullptr, QRectF(0, 0, 10, 10)));
    // A maximised window's frame lies outside the screen.
    QWidget window;
    window.resize(1024, 768);
    EXPECT_EQ(CaptureWindowBitmap(&window).size(), QSize(1024, 768));
    window.setWindowState(Qt::WindowMaximized);
    window.resize(1024, 768);
    EXPECT_EQ(CaptureWindowBitmap(&window).size(), QSize(1016, 760));
    EXPECT_TRUE(CaptureWindowBitmap(nullptr).isNull());
}

TEST(MediaHost, ASoundsControlPassesThePressToTheCanvasAndPlaysOnRelease) {
    kptest::TempRoot root;
    FakePlayers players;
    Canvas canvas;
    canvas.widget->show();
    const QString sound = root.file(QStringLiteral("tone.wav"));
    QFile f(sound);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("scripted");
    f.close();
    kp::ComPtr<CKpItemVideo> audio = makeItem(KpMediaType_Audio, canvas.handle, {40, 40, 58, 34});
    ASSERT_EQ(audio->OpenFileName(sound), S_OK);
    QWidget* control = audio->ControlWidget();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->size(), QSize(58, 34));
    EXPECT_EQ(audio->HostWidget()->geometry(), QRect(40, 40, 58, 34));
    audio->Pause(VARIANT_FALSE);
    MouseLog canvasLog;
    canvas.widget->installEventFilter(&canvasLog);
    ASSERT_EQ(audio->SetMouseTarget(canvas.handle), S_OK);
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(canvasLog.seen, QStringList{QStringLiteral("press@60,50")});
    LONG state = 0;
    audio->GetState(&state);
    EXPECT_EQ(state, 3);
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(20, 10));
    audio->GetState(&state);
    EXPECT_EQ(state, 2);
    // The still picture of a sound is its control.
    audio->put_StateType(StateSelect);
    audio->put_StateType(StateStatic);
    EXPECT_EQ(audio->SnapshotImage().size(), QSize(58, 34));
    EXPECT_TRUE(audio->HostWidget()->isHidden());
}

// Counts the paints a widget gets.
struct PaintLog : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Whether the control's picture shows "pause" (two bars, the middle between
// them empty) rather than "play" (a triangle through the middle).
bool showsPause(QWidget* control) {
    const QImage shot = control->grab().toImage();
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    return middle.blue() > 200 && middle.red() > 200; // the white face between the bars
}

TEST(MediaHost, ASoundThatPlayedToItsEndShowsPlayAgain) {
    kptest::TempRoot root;
    FakePlayers players;
    Canvas canvas;
    canvas.widget->show();
    const QString sound = root.file(QStringLiteral("short.wav"));
    QFile f(sound);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("scripted");
    f.close();
    kp::ComPtr<CKpItemVideo> audio = makeItem(KpMediaType_Audio, canvas.handle, {40, 40, 58, 34});
    ASSERT_EQ(audio->OpenFileName(sound), S_OK);
    audio->Pause(VARIANT_FALSE);
    QWidget* control = audio->ControlWidget();
    ASSERT_TRUE(control);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.widget));
    EXPECT_FALSE(showsPause(control));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(20, 10));
    LONG state = 0;
    audio->GetState(&state);
    ASSERT_EQ(state, 3) << "playing";
    EXPECT_TRUE(showsPause(control));
    QCoreApplication::processEvents();
    PaintLog log;
    control->installEventFilter(&log);
    // The sound ends by itself: the control is drawn again, with "play".
    fake(audio.get())->reachEnd();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.paints > 0; }, 10000)) << "the control is not drawn again";
    audio->GetState(&state);
    EXPECT_EQ(state, 1) << "stopped";
    EXPECT_FALSE(showsPause(control));
    // A click plays it again.
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(20, 10));
    audio->GetState(&state);
    EXPECT_EQ(state, 3);
    control->removeEventFilter(&log);
}

} // namespace
