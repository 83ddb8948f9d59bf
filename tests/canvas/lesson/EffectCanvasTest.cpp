// What the user sees of an item effect: an item given "Fly in" through the
// selection's operations menu, its button clicked in the lesson: while the
// frames show, the item is hidden in its place and its picture is on the
// canvas left of it, nearer at each frame; at the end the item is back in
// place and nothing of the frames is left. Under Xvfb the pictures are saved
// ("effect-*.png" in the test output folder).
#include "../window/CanvasTestKit.h"
#include "LessonTestKit.h"

#include "canvas/lesson/KpEffectPlayer.h"
#include "canvas/lesson/KpItemActionMenu.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kptest;
using namespace kp::lesson;

namespace {

struct Shot {
    int frame = 0;
    QRect rect;  // of the frame, in the window
    QImage picture;
    bool itemShown = true;
    int windows = 0;
};

QString picturePath(const QString& name) {
    const QByteArray dir = qgetenv("KP_TEST_PICTURES");
    return dir.isEmpty() ? QString() : QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png");
}

// What the canvas painted.
void save(const QImage& picture, const QString& name) {
    if (const QString path = picturePath(name); !path.isEmpty()) picture.save(path);
}

// What the X display shows (only there).
void saveScreen(const QString& name) {
    const QString path = picturePath(name);
    if (path.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace

TEST(EffectCanvas, AnItemFliesInFromItsButtonAndEndsInPlace) {
    CanvasFixture f({640, 480}, 1);
    f.control->put_CanvasWnd(0x4D96);
    kp::ComPtr<IKpPrimitiveItem> item;
    f.presentation()->CreateItemByName("KpActionButton", item.put());
    item->Initialization(300, 150, 96, 96);
    f.items()->AddPrimitiveItem(-1, item.get(), 1);
    const QRect place(300, 150, 96, 96);

    std::unique_ptr<QMenu> menu(MakeSelectionActionMenu(f.presentation(), {item}, nullptr));
    QAction* flyIn = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("Fly in")) flyIn = a;
    ASSERT_TRUE(flyIn && flyIn->isEnabled());
    flyIn->trigger();
    CKpItemEffectInfos* list = f.presentation()->slides()->activeSlide()->effectList();
    ASSERT_EQ(list->effects().size(), 1u);
    list->effects()[0]->put_EffectUrationTime(1'000'000'000ull);  // 30 frames
    ASSERT_EQ(f.itemCount(), 2u) << "the item and its effect button";
    // The lesson enters the slide: the item waits hidden for its effect.
    list->StartExecuteAll();
    ASSERT_EQ(f.control->modules()->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    f.canvas->repaint();
    const QImage before = f.picture();
    EXPECT_LT(inkedPixels(before, place), 50) << "hidden before its effect";
    EXPECT_GT(inkedPixels(before, QRect(426, 216, 30, 30)), 100) << "the effect button beside it";
    save(before, "effect-before");
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.canvas, 30000));
        kptest::screenAtRest();
        saveScreen("effect-before-screen");
    }

    std::vector<Shot> shots;

    int frames = 0;
    SetEffectFrameSink([&](const CKpItemEffect&, const QImage&, const EffectFrame& frame) {
        ++frames;
        if (frames != 8 && frames != 15 && frames != 22) return;
        Shot s;
        s.frame = frames;
        s.rect = f.canvas->toWindow(frame.rect);
        // The canvas paints what it shows now, frame included.
        f.canvas->repaint();
        s.picture = f.picture();
        s.itemShown = itemVisible(item);
        s.windows = CKpEffectWnd::CountOver(f.canvas);
        shots.push_back(s);
    });
    // The display while the frames run, from the event loop the play keeps turning.
    for (int ms : {250, 500, 750})
        QTimer::singleShot(ms, [ms] { saveScreen(QStringLiteral("effect-play-%1ms-screen").arg(ms)); });
    // A click on the effect button in the slide show plays it.
    f.presentation()->OnProjectChanged(1);
    QTest::mouseClick(f.canvas, Qt::LeftButton, {}, QPoint(440, 230));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames >= 30 && itemVisible(item) && !CKpEffectWnd::CountOver(f.canvas); },
                                15000));
    SetEffectFrameSink({});
    ASSERT_EQ(shots.size(), 3u);
    int lastLeft = -100000;
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.frame);
        EXPECT_FALSE(s.itemShown) << "the item is hidden while its frames show";
        EXPECT_EQ(s.windows, 1);
        EXPECT_GT(s.rect.left(), lastLeft) << "each frame nearer its place";
        lastLeft = s.rect.left();
        EXPECT_LT(s.rect.right(), place.left()) << "these frames lie left of the place";
        EXPECT_GT(inkedPixels(s.picture, s.rect), 500) << "the item's picture is in the frame";
        EXPECT_LT(inkedPixels(s.picture, place), 50) << "and not yet in its place";
        save(s.picture, QStringLiteral("effect-frame-%1").arg(s.frame));
    }
    f.canvas->repaint();
    const QImage after = f.picture();
    EXPECT_GT(inkedPixels(after, place), 1000) << "the item ends in its place";
    EXPECT_LT(inkedPixels(after, QRect(0, 150, 290, 96)), 50) << "no frame is left on the canvas";
    save(after, "effect-after");
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        kptest::screenAtRest();
        saveScreen("effect-after-screen");
    }
}

TEST(EffectCanvas, ScreenshotsUnderXvfb) {
    const QString out = kptest::testOutputFolder();
    const XvfbRun run = runUnderXvfb(QStringLiteral("EffectCanvas.AnItemFliesInFromItsButtonAndEndsInPlace"), out);
    if (!run.available) GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(QImage(QDir(out).filePath("effect-frame-15.png")).isNull());
}
