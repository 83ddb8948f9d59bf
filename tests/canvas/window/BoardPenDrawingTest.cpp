// Board pens on a machine where the board service cannot move the pointer:
// the current pen draws from the service's pen messages once the device has
// said so (device type 1000), and not before.
#include "CanvasTestKit.h"

#include "interfaces/IKpModules.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {
// The service's pen text: pen, x, y, tick, pressure, button.
QString penText(int pen, int x, int y, int tick) {
    return QStringLiteral("%1;%2;%3;%4;-0.500000;0;").arg(pen).arg(x).arg(y).arg(tick);
}

void drawOnBoard(CanvasFixture& f) {
    auto* router = static_cast<IKpMessageMgr*>(f.presentation());
    router->MessageRouting(1326, penText(0, 60, 150, 1000));
    for (int i = 1; i <= 20; ++i) router->MessageRouting(1328, penText(0, 60 + i * 10, 150, 1000 + i * 10));
    router->MessageRouting(1329, penText(0, 260, 150, 1300));
}
} // namespace

TEST(BoardPenDrawing, TheCurrentPenDrawsFromPenMessagesOnlyWhenThePointerDoesNotFollow) {
    {
        CanvasFixture f;
        drawOnBoard(f);
        EXPECT_EQ(f.itemCount(), 0u) << "the pointer is expected to bring this pen's strokes";
    }
    CanvasFixture f;
    ASSERT_TRUE(f.inkServer);
    // As the frame's board device leaves the list: separate pens, then 1000.
    f.presentation()->modules()->SetPensSame(VARIANT_FALSE);
    ASSERT_EQ(f.presentation()->modules()->SetDeviceType(1000), S_OK);
    drawOnBoard(f);
    ASSERT_EQ(f.itemCount(), 1u);
    EXPECT_GT(inkedPixels(f.picture(), QRect(60, 140, 200, 20)), 100);
}

// While the pen is still down the stroke shows as it grows, from the board
// and from the mouse; lifting the pen leaves the finished stroke.
TEST(BoardPenDrawing, AStrokeShowsWhileItIsDrawn) {
    {
        CanvasFixture f;
        f.presentation()->modules()->SetPensSame(VARIANT_FALSE);
        f.presentation()->modules()->SetDeviceType(1000);
        auto* router = static_cast<IKpMessageMgr*>(f.presentation());
        router->MessageRouting(1326, penText(0, 60, 150, 1000));
        for (int i = 1; i <= 20; ++i) router->MessageRouting(1328, penText(0, 60 + i * 10, 150, 1000 + i * 10));
        EXPECT_GT(inkedPixels(f.picture(), QRect(60, 140, 150, 20)), 100) << "the board's stroke is not shown while drawn";
        EXPECT_EQ(f.itemCount(), 0u);
        router->MessageRouting(1329, penText(0, 260, 150, 1300));
        EXPECT_EQ(f.itemCount(), 1u);
        EXPECT_GT(inkedPixels(f.picture(), QRect(60, 140, 200, 20)), 100);
    }
    CanvasFixture g;
    QTest::mousePress(g.canvas, Qt::LeftButton, {}, {60, 150});
    for (int i = 1; i <= 20; ++i) QTest::mouseMove(g.canvas, {60 + i * 10, 150});
    EXPECT_GT(inkedPixels(g.picture(), QRect(60, 140, 150, 20)), 100) << "the mouse stroke is not shown while drawn";
    QTest::mouseRelease(g.canvas, Qt::LeftButton, {}, {260, 150});
    EXPECT_EQ(g.itemCount(), 1u);
    // After an undo the finished stroke is gone: nothing of it is kept as live ink.
    QTest::keyClick(g.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(g.itemCount(), 0u);
    EXPECT_EQ(inkedPixels(g.picture(), QRect(60, 140, 200, 20)), 0);
}
