// Fingers on the offscreen canvas with the product's pens: two fingers that
// land together are a gesture that leaves no ink of its own and is one
// undoable step a peer performs too; two writers each keep what they have
// drawn on screen while the other lifts.
#include "CanvasTestKit.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/input/KpModules.h"
#include "canvas/input/KpSelection.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QPointingDevice>

#include <cstring>
#include <gtest/gtest.h>

using namespace kptest;

namespace {

QPointingDevice* touchScreen() {
    static QPointingDevice* screen = QTest::createTouchDevice();
    return screen;
}

QStringList undoNames(CanvasFixture& f) {
    QStringList names;
    const auto& undo = f.presentation()->commandBuffer()->Local().UndoList();
    for (qsizetype i = 0; i < undo.Count(); ++i) {
        QString name;
        undo.At(i)->get_Name(&name);
        names << name;
    }
    return names;
}

// The record the sender publishes for one of its commands.
QString published(IKpCommand* command) {
    kp::ComPtr<IKpCommand> copy;
    EXPECT_EQ(command->GetPublishCommand(copy.put()), S_OK);
    QString text;
    if (copy) copy->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    return text;
}

// The peer's network entry point, as the transport hands it a record.
HRESULT receive(CanvasFixture& peer, const QString& xml) {
    const int32_t xmlLength = int32_t(xml.size() * 2), attachLength = 0;
    QByteArray record(8, 0);
    std::memcpy(record.data(), &xmlLength, 4);
    std::memcpy(record.data() + 4, &attachLength, 4);
    record.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    const HRESULT hr = static_cast<IKpPresentation*>(peer.presentation())
                           ->AddCommandString(reinterpret_cast<const uint8_t*>(record.constData()), LONG(record.size()), 0);
    peer.presentation()->ProcessNetCommands();
    return hr;
}

size_t drawItemCount(CanvasFixture& f) {
    return dynamic_cast<CKpModules*>(f.presentation()->modules())->drawItems().size();
}

} // namespace

// The first finger lands and starts to write; the second lands at once and
// the two spread or turn. The first finger's mark is taken back, the gesture
// is the one new command, Ctrl+Z puts everything back, and a peer that got
// the stroke and the gesture's record shows the same.
TEST(TouchGesture, AGestureLeavesNoInkAndIsOneStepThatUndoAndAPeerFollow) {
    const struct {
        const char* name;
        QPoint a0, b0, a1, b1; // first and second finger, down and at the end
        const char* command;
        bool turned; // else three times as wide
    } cases[] = {
        {"spread over the stroke", {140, 180}, {160, 180}, {120, 180}, {180, 180}, "Item_Scale", false},
        {"turn over the stroke", {125, 185}, {125, 205}, {115, 195}, {135, 195}, "Item_Rotate", true},
        {"spread over empty space", {140, 215}, {160, 215}, {120, 215}, {180, 215}, "Slide_Translate_And_Scale",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFixture f{RealPens{}};
        f.drawWithMouse({{100, 150}, {150, 150}, {200, 150}});
        ASSERT_EQ(f.itemCount(), 1u) << "the real pen left no stroke";
        kp::ComPtr<IKpPrimitiveItem> stroke;
        f.items()->Item(KpVariant(int32_t(0)), stroke.put());
        const QRectF box0 = boxOf(stroke.get());
        const QStringList undo0 = undoNames(f);
        // What the sender published for the stroke when it was made.
        const QString created = published(f.presentation()->commandBuffer()->Local().Last());
        ASSERT_TRUE(created.startsWith(QLatin1String("<Item_Create"))) << created.left(80).toStdString();

        // The first finger writes a short mark before the second lands.
        QTest::touchEvent(f.canvas, touchScreen()).press(0, c.a0 - QPoint(3, 4));
        QTest::touchEvent(f.canvas, touchScreen()).move(0, c.a0);
        ASSERT_TRUE(f.canvas->pressed()) << "the first finger is not writing";
        ASSERT_EQ(drawItemCount(f), 1u);
        QTest::touchEvent(f.canvas, touchScreen()).move(0, c.a0).press(1, c.b0);
        EXPECT_FALSE(f.canvas->pressed()) << "the first finger's stroke was not taken back";
        EXPECT_EQ(drawItemCount(f), 0u);
        QTest::touchEvent(f.canvas, touchScreen()).move(0, c.a1).move(1, c.b1);
        QTest::touchEvent(f.canvas, touchScreen()).release(0, c.a1).release(1, c.b1);

        EXPECT_EQ(f.itemCount(), 1u) << "a finger of the gesture left a stroke";
        EXPECT_EQ(undoNames(f), undo0 + QStringList{QString::fromLatin1(c.command)});
        const QRectF box = boxOf(stroke.get());
        if (c.turned) EXPECT_NEAR(box.height(), box0.width(), 4) << box.width() << "x" << box.height();
        // The ink spreads; the pen's own width does not.
        else EXPECT_NEAR(box.width(), 3 * (box0.width() - box0.height()) + box0.height(), 4) << box.width();
        // Where the first finger wrote there is no ink (the stroke went elsewhere).
        const QImage after = f.picture();
        after.save(kptest::testOutputFile(QStringLiteral("gesture-%1.png").arg(int(&c - cases))));
        EXPECT_EQ(inkedPixels(after, QRect(c.a0 - QPoint(6, 7), QSize(9, 10))), 0);
        EXPECT_GT(inkedPixels(after, box.toAlignedRect().intersected(after.rect())), 20) << "the stroke is not shown";

        // A peer with the same stroke shows the gesture's result.
        CanvasFixture peer{RealPens{}};
        peer.presentation()->slides()->activeSlide()->SetNetID(f.presentation()->slides()->activeSlide()->netId());
        peer.control->put_CanvasWnd(1); // a shown canvas takes peers' records
        ASSERT_EQ(receive(peer, created), S_OK);
        ASSERT_EQ(peer.itemCount(), 1u);
        const auto& history = f.presentation()->commandBuffer()->Local();
        ASSERT_EQ(receive(peer, published(history.Last())), S_OK);
        kp::ComPtr<IKpPrimitiveItem> twin;
        peer.items()->Item(KpVariant(int32_t(0)), twin.put());
        const QRectF peerBox = boxOf(twin.get());
        EXPECT_NEAR(peerBox.left(), box.left(), 1);
        EXPECT_NEAR(peerBox.top(), box.top(), 1);
        EXPECT_NEAR(peerBox.width(), box.width(), 1);
        EXPECT_NEAR(peerBox.height(), box.height(), 1);

        // One Ctrl+Z: the stroke is back as it was drawn, on screen too.
        QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
        const QRectF undone = boxOf(stroke.get());
        EXPECT_NEAR(undone.left(), box0.left(), 1);
        EXPECT_NEAR(undone.top(), box0.top(), 1);
        EXPECT_NEAR(undone.width(), box0.width(), 1);
        EXPECT_NEAR(undone.height(), box0.height(), 1);
        EXPECT_EQ(undoNames(f), undo0);
        EXPECT_GT(inkedPixels(f.picture(), QRect(110, 145, 80, 10)), 40) << "the ink is not back where it was drawn";
    }
}

// Two children write with a finger each, the second starting a while after
// the first. When the first lifts, what the second has drawn so far stays on
// screen while it goes on writing, and both strokes end on the slide.
TEST(TouchGesture, TwoWritersKeepTheirOwnStrokeOnScreenWhileTheOtherLifts) {
    CanvasFixture f{RealPens{}};
    QTest::touchEvent(f.canvas, touchScreen()).press(0, {40, 60});
    kptest::letTimePass(CKpCanvasWidget::kGestureWindowMs + 100); // the second finger lands after the gesture time
    QTest::touchEvent(f.canvas, touchScreen()).move(0, {50, 60}).press(1, {40, 200});
    for (int x = 60; x <= 200; x += 10) QTest::touchEvent(f.canvas, touchScreen()).move(0, {x, 60}).move(1, {x, 200});
    ASSERT_EQ(drawItemCount(f), 2u) << "the fingers are not two writers";
    const QImage both = f.picture();
    ASSERT_GT(inkedPixels(both, QRect(40, 195, 150, 10)), 100) << "the second writer's stroke is not shown while drawn";

    QTest::touchEvent(f.canvas, touchScreen()).release(0, {200, 60}).stationary(1);
    EXPECT_EQ(f.itemCount(), 1u);
    for (int x = 210; x <= 300; x += 10) QTest::touchEvent(f.canvas, touchScreen()).move(1, {x, 200});
    const QImage afterLift = f.picture();
    // The first writer's stroke is on the slide; the second's early part is still shown.
    EXPECT_GT(inkedPixels(afterLift, QRect(40, 55, 150, 10)), 100);
    EXPECT_GT(inkedPixels(afterLift, QRect(40, 195, 150, 10)), 100) << "the other writer's lift cleared this stroke";
    EXPECT_GT(inkedPixels(afterLift, QRect(210, 195, 80, 10)), 40);

    QTest::touchEvent(f.canvas, touchScreen()).release(1, {300, 200});
    EXPECT_EQ(f.itemCount(), 2u);
    EXPECT_EQ(drawItemCount(f), 0u);
    EXPECT_GT(inkedPixels(f.picture(), QRect(40, 195, 250, 10)), 150);
}

// What a class sees on the board: a stroke zoomed with a pinch (the pinch's
// first finger leaves no mark), then two children writing with a finger
// each; the first has lifted, the second is still writing.
TEST(TouchGesture, APinchAndTwoWritersAsTheUserSeesThem) {
    CanvasFixture f{RealPens{}};
    if (QGuiApplication::platformName() == QLatin1String("xcb")) ASSERT_TRUE(QTest::qWaitForWindowExposed(f.canvas, 30000));
    f.drawWithMouse({{60, 80}, {110, 80}, {160, 80}});
    ASSERT_EQ(f.itemCount(), 1u);

    QTest::touchEvent(f.canvas, touchScreen()).press(0, {100, 104});
    QTest::touchEvent(f.canvas, touchScreen()).move(0, {100, 100});
    QTest::touchEvent(f.canvas, touchScreen()).move(0, {100, 100}).press(1, {120, 100});
    QTest::touchEvent(f.canvas, touchScreen()).move(0, {95, 100}).move(1, {125, 100});
    QTest::touchEvent(f.canvas, touchScreen()).move(0, {90, 100}).move(1, {130, 100});
    QTest::touchEvent(f.canvas, touchScreen()).release(0, {90, 100}).release(1, {130, 100});
    ASSERT_EQ(f.itemCount(), 1u);

    QTest::touchEvent(f.canvas, touchScreen()).press(2, {40, 200});
    kptest::letTimePass(CKpCanvasWidget::kGestureWindowMs + 100); // the second finger lands after the gesture time
    QTest::touchEvent(f.canvas, touchScreen()).move(2, {45, 203}).press(3, {40, 260});
    for (int x = 50; x <= 200; x += 10)
        QTest::touchEvent(f.canvas, touchScreen()).move(2, {x, 200 + x % 30 / 3}).move(3, {x, 260 - x % 40 / 4});
    QTest::touchEvent(f.canvas, touchScreen()).release(2, {200, 200}).stationary(3);
    for (int x = 210; x <= 340; x += 10) QTest::touchEvent(f.canvas, touchScreen()).move(3, {x, 260 - x % 40 / 4});
    QCoreApplication::processEvents();

    const QImage seen = f.picture();
    savePictures(f.canvas, QStringLiteral("canvas-two-pens-pinch"));
    // The stroke twice as long about the fingers' centre (110, 100): 10..210 at y 60.
    EXPECT_GT(inkedPixels(seen, QRect(15, 55, 190, 10)), 150);
    EXPECT_EQ(inkedPixels(seen, QRect(0, 70, 400, 100)), 0) << "ink where the stroke was or the pinch's fingers were";
    EXPECT_GT(inkedPixels(seen, QRect(40, 195, 160, 15)), 150);  // the first writer's stroke
    EXPECT_GT(inkedPixels(seen, QRect(40, 245, 300, 20)), 300);  // the second's, still being written
    EXPECT_EQ(f.itemCount(), 2u);
    QTest::touchEvent(f.canvas, touchScreen()).release(3, {340, 260});
    EXPECT_EQ(f.itemCount(), 3u);
}

// The same under a real X server (Xvfb): the screen is saved as
// "canvas-two-pens-pinch-screen.png" in the test output folder.
TEST(TouchGesture, ScreenshotOfAPinchAndTwoWritersUnderXvfb) {
    const QString out = kptest::testOutputFolder();
    QFile::remove(QDir(out).filePath(QStringLiteral("canvas-two-pens-pinch-screen.png")));
    const XvfbRun run = runUnderXvfb(QStringLiteral("TouchGesture.APinchAndTwoWritersAsTheUserSeesThem"), out);
    if (!run.available) GTEST_SKIP() << "Xvfb is not installed: no X server to take the screenshot on";
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QImage shot(QDir(out).filePath(QStringLiteral("canvas-two-pens-pinch-screen.png")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(inkedPixels(shot.convertToFormat(QImage::Format_RGB32), shot.rect()), 600);
}

// A selected stroke zoomed with two fingers: the selection's frame follows
// it at every step, not only when the selection is touched again.
TEST(TouchGesture, ASelectedItemsFrameFollowsTheZoom) {
    CanvasFixture f{RealPens{}};
    f.drawWithMouse({{100, 150}, {150, 150}, {200, 150}});
    kp::ComPtr<IKpPrimitiveItem> stroke;
    f.items()->Item(KpVariant(int32_t(0)), stroke.put());
    CKpSelection* selection = dynamic_cast<CKpModules*>(f.presentation()->modules())->pen(0)->selection.get();
    ASSERT_TRUE(selection);
    ASSERT_EQ(selection->AddPrimitiveItem(VARIANT_TRUE, stroke.get(), 1), S_OK);
    const auto spanOfHandles = [&] {
        QRectF span;
        for (const QPointF& h : selection->handlePoints()) span = span.united(QRectF(h, QSizeF(0.01, 0.01)));
        return span;
    };
    const double width0 = spanOfHandles().width();

    QTest::touchEvent(f.canvas, touchScreen()).press(0, {140, 180}).press(1, {160, 180});
    QTest::touchEvent(f.canvas, touchScreen()).move(0, {130, 180}).move(1, {170, 180});
    const QRectF zoomed = boxOf(stroke.get());
    ASSERT_GT(zoomed.width(), 150);
    const QRectF span = spanOfHandles();
    EXPECT_GT(span.width(), width0 + 80);
    EXPECT_GT(span.width(), zoomed.width()) << "the frame stayed where the stroke was";
    EXPECT_TRUE(span.contains(zoomed.center()));
    QTest::touchEvent(f.canvas, touchScreen()).release(0, {130, 180}).release(1, {170, 180});
}

// The system cancels the touch in the middle of a pinch (another window took
// it): the zoom so far stays as one undoable step and the next pinch works.
TEST(TouchGesture, ACancelledTouchEndsThePinchAndTheNextOneWorks) {
    CanvasFixture f{RealPens{}};
    f.drawWithMouse({{100, 150}, {150, 150}, {200, 150}});
    kp::ComPtr<IKpPrimitiveItem> stroke;
    f.items()->Item(KpVariant(int32_t(0)), stroke.put());
    const double width0 = boxOf(stroke.get()).width();
    const QStringList undo0 = undoNames(f);
    QTest::touchEvent(f.canvas, touchScreen()).press(0, {140, 180}).press(1, {160, 180});
    QTest::touchEvent(f.canvas, touchScreen()).move(0, {130, 180}).move(1, {170, 180});
    QTouchEvent cancel(QEvent::TouchCancel, touchScreen());
    QApplication::sendEvent(f.canvas, &cancel);
    EXPECT_EQ(f.canvas->gestureTarget(), nullptr);
    EXPECT_EQ(undoNames(f), undo0 + QStringList{QStringLiteral("Item_Scale")});
    const double width1 = boxOf(stroke.get()).width();
    EXPECT_GT(width1, width0 * 1.5);

    // The stroke now lies at y 120 (twice as far from the fingers' 180).
    QTest::touchEvent(f.canvas, touchScreen()).press(2, {140, 120}).press(3, {160, 120});
    EXPECT_TRUE(f.canvas->gestureTarget()) << "the cancelled fingers still hold the gesture back";
    QTest::touchEvent(f.canvas, touchScreen()).move(2, {145, 120}).move(3, {155, 120});
    QTest::touchEvent(f.canvas, touchScreen()).release(2, {145, 120}).release(3, {155, 120});
    EXPECT_LT(boxOf(stroke.get()).width(), width1 * 0.75);
    EXPECT_EQ(f.itemCount(), 1u);
}

// Without a slide shown, two fingers change nothing and record nothing.
TEST(TouchGesture, WithoutASlideTwoFingersDoNothing) {
    CanvasFixture f({400, 300}, 0);
    ASSERT_EQ(f.presentation()->slides()->activeSlide(), nullptr);
    QTest::touchEvent(f.canvas, touchScreen()).press(0, {140, 180}).press(1, {160, 180});
    QTest::touchEvent(f.canvas, touchScreen()).move(0, {120, 180}).move(1, {180, 180});
    EXPECT_EQ(f.canvas->gestureTarget(), nullptr);
    EXPECT_FALSE(f.canvas->slideGestureActive());
    QTest::touchEvent(f.canvas, touchScreen()).release(0, {120, 180}).release(1, {180, 180});
    EXPECT_TRUE(undoNames(f).isEmpty());
}
