// Two fingers over no item pan and zoom the slide with everything on it, on
// the offscreen canvas; the gesture is one undoable step that Ctrl+Z takes
// back and Ctrl+Y makes again.
#include "CanvasTestKit.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QPointingDevice>

#include <gtest/gtest.h>

using namespace kptest;

namespace {

bool near(const QTransform& x, const QTransform& y, double tolerance = 1e-3) {
    const qreal d[] = {x.m11() - y.m11(), x.m12() - y.m12(), x.m21() - y.m21(),
                       x.m22() - y.m22(), x.dx() - y.dx(),   x.dy() - y.dy()};
    for (qreal v : d)
        if (std::abs(v) > tolerance) return false;
    return true;
}

QString lastUndoName(CanvasFixture& f) {
    QString name;
    if (IKpCommand* last = f.presentation()->commandBuffer()->Local().UndoList().Last()) last->get_Name(&name);
    return name;
}

} // namespace

TEST(SlideGesture, APinchOverEmptySpaceZoomsTheSlideAndCtrlZRestoresIt) {
    CanvasFixture f;
    f.drawWithMouse({{130, 120}, {150, 130}, {170, 140}});
    ASSERT_EQ(f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> stroke;
    f.items()->Item(KpVariant(int32_t(0)), stroke.put());
    CKpSlide* slide = f.presentation()->slides()->activeSlide();
    const QTransform matrix0 = slide->slideMatrix();
    const QRectF box0 = boxOf(stroke.get());
    const qsizetype undo0 = f.presentation()->commandBuffer()->Local().UndoList().Count();

    // The fingers spread from 40 to 80 apart while their middle moves 10 down.
    static QPointingDevice* screen = QTest::createTouchDevice();
    QTest::touchEvent(f.canvas, screen).press(0, {230, 200}).press(1, {270, 200});
    EXPECT_TRUE(f.canvas->slideGestureActive());
    EXPECT_EQ(f.canvas->gestureTarget(), nullptr);
    QTest::touchEvent(f.canvas, screen).move(0, {220, 205}).move(1, {280, 205});
    QTest::touchEvent(f.canvas, screen).move(0, {210, 210}).move(1, {290, 210});
    // Live: x -> 2 * (x - (250, 200)) + (250, 210).
    const QTransform zoom = QTransform::fromTranslate(-250, -200) * QTransform::fromScale(2, 2) *
                            QTransform::fromTranslate(250, 210);
    EXPECT_TRUE(near(slide->slideMatrix(), matrix0 * zoom));
    QTest::touchEvent(f.canvas, screen).release(0, {210, 210}).release(1, {290, 210});
    EXPECT_FALSE(f.canvas->slideGestureActive());
    const QRectF zoomedBox = boxOf(stroke.get());
    EXPECT_NEAR(zoomedBox.width(), box0.width() * 2, 8) << "the ink doubles; the pen's own width does not";
    EXPECT_NEAR(zoomedBox.center().x(), zoom.map(box0.center()).x(), 1);
    // What the teacher sees: the ink doubled, up and to the left, none left where it was.
    const QRect was = box0.toAlignedRect(), now = zoom.mapRect(box0).toAlignedRect();
    const QImage zoomed = f.picture();
    zoomed.save(kptest::testOutputFile(QStringLiteral("slide-pinch.png")));
    ASSERT_FALSE(was.intersects(now));
    EXPECT_GT(inkedPixels(zoomed, now), 40);
    EXPECT_EQ(inkedPixels(zoomed, was), 0);

    // The gesture is one command in the undo list (the primary finger may
    // have left a stroke of its own after it).
    QStringList names;
    const auto& undo = f.presentation()->commandBuffer()->Local().UndoList();
    for (qsizetype i = undo0; i < undo.Count(); ++i) {
        QString name;
        undo.At(i)->get_Name(&name);
        names << name;
    }
    ASSERT_EQ(names.count(QStringLiteral("Slide_Translate_And_Scale")), 1) << names.join(',').toStdString();
    EXPECT_TRUE(near(slide->slideMatrix(), matrix0 * zoom)) << "recording the gesture does not apply it twice";

    while (lastUndoName(f) != QLatin1String("Slide_Translate_And_Scale"))
        QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(near(slide->slideMatrix(), matrix0));
    EXPECT_NEAR(boxOf(stroke.get()).left(), box0.left(), 0.5);
    EXPECT_NEAR(boxOf(stroke.get()).width(), box0.width(), 0.5);
    EXPECT_GT(inkedPixels(f.picture(), was), 20) << "the ink is back where it was drawn";
    QTest::keyClick(f.canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(near(slide->slideMatrix(), matrix0 * zoom));
}
