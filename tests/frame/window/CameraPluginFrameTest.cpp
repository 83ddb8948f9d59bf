// The camera plug-in in the standard frame on a real display (Xvfb), with
// the generated camera of the capture layer: Insert > document camera opened
// with the X server's own pointer, a rectangle dragged on the canvas becomes
// a camera item whose live picture moves on the screen; its toolbar shows
// below it, and Stop and Play pressed with the pointer stop and restart the
// picture, and Photograph puts a still copy beside it; the lesson saved
// and opened again shows the still picture. Screenshots in the test output folder.
#include "frame/commands/XTestBackend.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/input/KpInput.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"
#include "support/TestOutput.h"
#include "support/Waits.h"

#include <QDir>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

kp::ComPtr<IKpPrimitiveItem> cameraItemOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!p || FAILED(p->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(slide.put())) || !slide ||
        FAILED(slide->get_PrimitiveItems(items.put())) || !items)
        return {};
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        QString type;
        if (SUCCEEDED(items->Item(KpVariant(int32_t(i)), item.put())) && item && SUCCEEDED(item->get_Type(&type)) &&
            type == QLatin1String("KpVisualizerNew"))
            return item;
    }
    return {};
}

int countOf(IKpPresentation* p, const QString& type) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!p || FAILED(p->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(slide.put())) || !slide ||
        FAILED(slide->get_PrimitiveItems(items.put())) || !items)
        return 0;
    ULONG count = 0;
    items->get_Count(&count);
    int n = 0;
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        QString name;
        if (SUCCEEDED(items->Item(KpVariant(int32_t(i)), item.put())) && item && SUCCEEDED(item->get_Type(&name)))
            n += name == type;
    }
    return n;
}

QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

int differing(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int dark(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += qGray(image.pixel(x, y)) < 100;
    return n;
}

class CameraPluginFrame : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        qputenv("KP_CAMERA_TEST_SOURCE", "Desk camera:1280x720,1600x1200");
    }
    void TearDown() override {
        qunsetenv("KP_CAMERA_TEST_SOURCE");
        kptest::FrameFixture::TearDown();
    }
};

} // namespace

TEST_F(CameraPluginFrame, InsertCameraDragsALivePictureThatStaysStillInTheReopenedLesson) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->move(0, 0);
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    ASSERT_TRUE(kptest::waitUntilPlaced(frame->window())) << "the window is not where it was put";
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    auto app = connectBuiltPlugins(lesson);
    ASSERT_TRUE(app) << "the built plug-ins connect";
    IKpPluginMgr* manager = m_object->pluginManager();
    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    const auto taken = [](QPoint at, unsigned buttons) {
        EXPECT_TRUE(kptest::backendInputTaken(at, buttons)) << "the pointer's input was not taken";
    };
    auto click = [&](QPoint at) {
        pointer->moveTo(Source::System, at.x(), at.y());
        taken(at, 0);
        pointer->button(Source::System, Button::Left, true);
        pointer->button(Source::System, Button::Left, false);
        taken(at, 0);
    };

    // Insert > document camera through the menu bar, as the teacher clicks it.
    QMenuBar* bar = frame->window()->menuBar();
    QMenu* insert = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12253"));
    ASSERT_TRUE(bar && insert);
    QAction* camera = nullptr;
    for (QAction* a : insert->actions())
        if (a->data().toInt() == 43045) camera = a;
    ASSERT_TRUE(camera);
    frame->idleUpdate();
    click(bar->mapToGlobal(bar->actionGeometry(insert->menuAction()).center()));
    ASSERT_TRUE(insert->isVisible()) << "the Insert menu opens";
    EXPECT_TRUE(camera->isEnabled());
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("camera-plugin-menu.png")));
    click(insert->mapToGlobal(insert->actionGeometry(camera).center()));
    EXPECT_FALSE(insert->isVisible());

    // A rectangle dragged on the canvas.
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    const QPoint origin = canvas->mapToGlobal(QPoint(canvas->width() / 2 - 200, canvas->height() / 2 - 170)); // on the page
    pointer->moveTo(Source::System, origin.x(), origin.y());
    taken(origin, 0);
    pointer->button(Source::System, Button::Left, true);
    taken(origin, Button1Mask);
    QPoint at = origin;
    for (int step = 1; step <= 5; ++step) {
        at = QPoint(origin.x() + step * 80, origin.y() + step * 50);
        pointer->moveTo(Source::System, at.x(), at.y());
        taken(at, Button1Mask);
    }
    pointer->button(Source::System, Button::Left, false);
    taken(at, 0);
    kp::ComPtr<IKpPrimitiveItem> item;
    kptest::waitFor([&] { return bool(item = cameraItemOf(lesson)); });
    ASSERT_TRUE(item) << "a camera item of the plug-in on the slide";
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_NEAR(h, w * 1200 / 1600, 2) << "its height follows the 1600 x 1200 frames";
    const QTransform view = canvas->property("kpPageTransform").value<QTransform>();
    const QRect onScreen = view.mapRect(QRectF(x, y, w, h)).toAlignedRect().translated(canvas->mapToGlobal(QPoint(0, 0)))
                               .adjusted(6, 6, -6, -6)
                               .intersected(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()));
    ASSERT_FALSE(onScreen.isEmpty());

    // The live picture: its words and a bar that moves from frame to frame.
    const QImage first = screen();
    QImage later;
    const bool moved = kptest::waitFor([&] {
        later = screen();
        return differing(first, later, onScreen) > 200;
    });
    later.save(kptest::testOutputFile(QStringLiteral("camera-plugin-live.png")));
    EXPECT_TRUE(moved) << "the live picture moves in the item";
    EXPECT_GT(dark(later, onScreen), 300) << "the camera's words and bar show";

    // The new camera is selected alone: its toolbar stands 2 pixels below its bottom-left corner.
    QWidget* toolbar = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("VisualizerToolBar") && w->isVisible()) toolbar = w;
    ASSERT_TRUE(toolbar) << "the camera's toolbar shows";
    const QPoint corner = view.map(QPointF(x, y + h)).toPoint() + canvas->mapToGlobal(QPoint(0, 0));
    EXPECT_NEAR(toolbar->frameGeometry().left(), corner.x(), 3);
    EXPECT_NEAR(toolbar->frameGeometry().top(), corner.y() + 2, 3);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("camera-plugin-toolbar.png")));
    QToolButton* stop = toolbar->findChild<QToolButton*>(QStringLiteral("ID_VISUALIZER_STOP"));
    QToolButton* play = toolbar->findChild<QToolButton*>(QStringLiteral("ID_VISUALIZER_PLAY"));
    ASSERT_TRUE(stop && play);
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(play->isEnabled());
    // Stop with the pointer: the picture stands still.
    click(stop->mapToGlobal(stop->rect().center()));
    // (The buttons follow the frame's idle update.)
    EXPECT_TRUE(kptest::waitFor([&] { return play->isEnabled() && !stop->isEnabled(); })) << "Stop left the buttons as they were";
    // A frame still on its way when Stop was taken comes in, then none.
    const QImage stopped = kptest::screenAtRest(30000, 300).convertToFormat(QImage::Format_RGB32);
    kptest::letTimePass(500); // a stopped camera has this long to show a new frame
    EXPECT_LT(differing(stopped, screen(), onScreen), 20) << "stopped: no new frames";
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("camera-plugin-stopped.png")));
    // Play again: it moves again.
    click(play->mapToGlobal(play->rect().center()));
    EXPECT_TRUE(kptest::waitFor([&] { return stop->isEnabled(); })) << "Play left Stop greyed";
    const bool movesAgain = kptest::waitFor([&] { return differing(stopped, screen(), onScreen) > 200; });
    EXPECT_TRUE(movesAgain) << "playing again";
    // Photograph: a still copy of the picture beside the camera.
    QToolButton* photo = toolbar->findChild<QToolButton*>(QStringLiteral("ID_VISUALIZER_TAKEPHOTO"));
    ASSERT_TRUE(photo && photo->isEnabled());
    const int picturesBefore = countOf(lesson, QStringLiteral("KpImagePic"));
    click(photo->mapToGlobal(photo->rect().center()));
    kptest::waitFor([&] { return countOf(lesson, QStringLiteral("KpImagePic")) > picturesBefore; });
    EXPECT_EQ(countOf(lesson, QStringLiteral("KpImagePic")), picturesBefore + 1);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("camera-plugin-photo.png")));

    // Saved and opened again: the still picture, no longer moving.
    const QString path = file(QStringLiteral("Camera.tev"));
    ASSERT_EQ(lesson->FileSaveAs(path), S_OK);
    ASSERT_EQ(m_object->FileNew(KpVariant()), S_OK);
    settle();
    EXPECT_FALSE(cameraItemOf(frame->currentPresentation())) << "a new lesson has no camera";
    ASSERT_EQ(m_object->FileOpen(path), S_OK);
    kptest::waitFor([&] { return frame->currentPresentation() && bool(cameraItemOf(frame->currentPresentation())); });
    IKpPresentation* reopened = frame->currentPresentation();
    ASSERT_TRUE(cameraItemOf(reopened)) << "the camera item is read back as the plug-in's";
    const QImage still = kptest::screenAtRest(30000, 300).convertToFormat(QImage::Format_RGB32);
    still.save(kptest::testOutputFile(QStringLiteral("camera-plugin-reopened.png")));
    EXPECT_GT(dark(still, onScreen), 300) << "the stored picture shows";
    kptest::letTimePass(500); // a read camera has this long to show a frame of its own
    EXPECT_LT(differing(still, screen(), onScreen), 20) << "a read camera does not capture";
    manager->Uninit(KpVariant(int32_t(0)));
}
