// Erasing as a teacher does it on a real X server (XTest): after a stroke of
// the smooth pen, the main bar's "Object Eraser" and "Eraser", the side
// bar's eraser and the "Bamboo pen" stand enabled with pictures in colour,
// and a drag of either eraser across the stroke takes it off the page.
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/Waits.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <QToolBar>

// Last: the X headers' macros would clash with Qt's.
#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;
using kptest::waitFor;

namespace {

// Pixels of the pen's red inside a rectangle of a screenshot.
int redIn(const QImage& shot, const QRect& area) {
    int n = 0;
    const QRect in = area & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110) ++n;
        }
    return n;
}

// Pixels of clear colour (not grey) in a rectangle: a greyed picture has none.
int colourfulIn(const QImage& shot, const QRect& area) {
    int n = 0;
    const QRect in = area & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (QColor(shot.pixel(x, y)).hsvSaturation() > 90 && QColor(shot.pixel(x, y)).value() > 60) ++n;
    return n;
}

class ErasersFrame : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    QWidget* button(CKpMFCMainFrame* frame, int32_t bar, int32_t id) {
        QToolBar* b = frame->toolBar(bar);
        QWidget* w = b ? b->widgetForAction(frame->commandAction(id)) : nullptr;
        return w && w->isVisible() ? w : nullptr;
    }
    QRect onScreen(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
};

} // namespace

TEST_F(ErasersFrame, BothErasersAndTheBambooPenLookEnabledAndEraseFromEveryBar) {
    CKpMFCMainFrame* frame = makeFrame();
    QMainWindow* w = frame->window();
    w->setGeometry(40, 30, 1400, 900);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
    w->activateWindow();
    waitFor([&] { return w->isActiveWindow(); }, 30000);
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    kptest::XInput x;
    ASSERT_TRUE(x.ok());
    const QPoint middle = canvas->mapToGlobal(canvas->rect().center());
    const QRect band(middle.x() - 160, middle.y() - 30, 320, 60);

    const auto drawStroke = [&] {
        QWidget* pen = button(frame, 13002, 37028);
        if (!pen) return false;
        x.click(onScreen(pen).center());
        if (!x.taken()) return false; // the click on the pen taken before the stroke's press
        const ULONG before = kptest::activeSlideItemCount(lesson);
        x.drag(middle - QPoint(140, 0), middle + QPoint(140, 0));
        return waitFor([&] { return kptest::activeSlideItemCount(lesson) == before + 1 && redIn(x.screen(), band) > 100; });
    };
    ASSERT_TRUE(drawStroke()) << "the smooth pen drew nothing";
    frame->idleUpdate();
    kptest::screenAtRest(); // the bars repainted with the idle pass's states

    // Each eraser and the bamboo pen, on every bar that shows them.
    struct Control {
        const char* name;
        int32_t bar, id;
    };
    const Control controls[] = {
        {"the main bar's Object Eraser", 13002, 36926}, {"the main bar's Eraser", 13002, 36929},
        {"the left bar's eraser", 13047, 36926},        {"the right bar's eraser", 13048, 36926},
        {"the main bar's Bamboo pen", 13002, 37108},
    };
    const QImage shot = x.screen();
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* b = button(frame, c.bar, c.id);
        ASSERT_TRUE(b) << "not on its bar";
        EXPECT_TRUE(b->isEnabled());
        const QRect r = onScreen(b).adjusted(3, 3, -3, -3);
        EXPECT_GT(colourfulIn(shot, r), r.width() * r.height() / 12) << "its picture is drawn greyed";
    }

    // A drag of each eraser across the stroke takes it off the page.
    const Control erasers[] = {{"the main bar's Object Eraser", 13002, 36926},
                               {"the left bar's eraser", 13047, 36926},
                               {"the main bar's Eraser", 13002, 36929}};
    for (const Control& c : erasers) {
        SCOPED_TRACE(c.name);
        if (kptest::activeSlideItemCount(lesson) == 0) ASSERT_TRUE(drawStroke());
        x.click(onScreen(button(frame, c.bar, c.id)).center());
        ASSERT_TRUE(x.taken()) << "the click on the eraser was not taken"; // before the drag's press
        // Across the stroke's middle, from above it to below it, and along it.
        x.drag(middle - QPoint(0, 25), middle + QPoint(0, 25));
        if (c.id == 36929) x.drag(middle - QPoint(150, 0), middle + QPoint(150, 0));
        EXPECT_TRUE(waitFor([&] { return redIn(x.screen(), band) < 40; })) << "the stroke is still on the page";
        if (c.id == 36926) EXPECT_EQ(kptest::activeSlideItemCount(lesson), 0u);
    }
}
