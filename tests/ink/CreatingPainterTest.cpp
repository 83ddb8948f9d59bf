// The strokes server's own creating painter on real pictures: the cases in
// which it does nothing (S_FALSE, picture and screen untouched), the item
// drawn into the context picture, and the rectangle it composes on the
// canvas window's screen.
#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpCanvasSurface.h"
#include "ink/strokes/KpDefaultCreatingPainter.h"
#include "tests/support/KpTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr LONG kWindow = 0x5A11;

class CreatingPainter : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureGuiApp();
        context.fill(Qt::white);
        kp::ink::RegisterCanvasSurface(kWindow, &screen);
        stroke->SetWidth(10.0f);
        stroke->SetDrawColor(0xFF0000FFu);
        IKpCreator* c = static_cast<IKpCreator*>(stroke.get());
        c->CreateStart(20, 30, 0, 0.5f, 0);
        c->CreateDrag(60, 32, 10, 0.5f, 0);
        c->CreateEnd(100, 30, 20, 0.5f, 0);
    }
    void TearDown() override { kp::ink::UnregisterCanvasSurface(kWindow); }
    void useContext() { painter->SetContextImage(reinterpret_cast<LONG*>(&context)); }
    IKpPrimitiveItem* item() { return static_cast<IKpPrimitiveItem*>(stroke.get()); }

    QImage context{QSize(160, 100), QImage::Format_ARGB32_Premultiplied};
    kp::ink::KpImageSurface screen{QSize(160, 100), QColor(40, 40, 40)};
    kp::ComPtr<CKpDefaultCreatingPainter> painter = CKpDefaultCreatingPainter::create();
    kp::ComPtr<CKpBrushStroke> stroke = CKpBrushStroke::create();
};

} // namespace

TEST_F(CreatingPainter, AnswersSFalseAndTouchesNothingWhenThereIsNothingToDo) {
    const QImage before = context, screenBefore = screen.Screen();
    // Before a context picture: both paint calls do nothing.
    EXPECT_EQ(painter->LocalPaint(item()), S_FALSE);
    EXPECT_EQ(painter->PaintScreen(item(), kWindow, 0, 0, 100, 100), S_FALSE);
    useContext();
    struct Case {
        const char* what;
        LONG window;
        float x, y, w, h;
    } cases[] = {
        {"outside the client rectangle", kWindow, 200, 10, 50, 50},
        {"left of the window", kWindow, -80, 0, 60, 20},
        {"zero width", kWindow, 10, 10, 0, 20},
        {"tiny height", kWindow, 10, 10, 20, 1e-8f},
        {"not a number", kWindow, NAN, 10, 20, 20},
        {"unknown window", 0x777, 0, 0, 50, 50},
    };
    for (const Case& c : cases) EXPECT_EQ(painter->PaintScreen(item(), c.window, c.x, c.y, c.w, c.h), S_FALSE) << c.what;
    // A stroke whose box is a single point is not drawn into the picture.
    kp::ComPtr<CKpBrushStroke> dot = CKpBrushStroke::create();
    static_cast<IKpCreator*>(dot.get())->CreateStart(40, 40, 0, 0.5f, 0);
    dot->m_marginX = dot->m_marginY = 0.0f;
    EXPECT_EQ(painter->LocalPaint(static_cast<IKpPrimitiveItem*>(dot.get())), S_FALSE);
    EXPECT_EQ(painter->LocalPaint(nullptr), S_FALSE);
    EXPECT_EQ(context, before);
    EXPECT_EQ(screen.Screen(), screenBefore);
    EXPECT_EQ(screen.Blits(), 0);
}

TEST_F(CreatingPainter, LocalPaintDrawsTheItemIntoTheContextPicture) {
    useContext();
    EXPECT_EQ(painter->LocalPaint(item()), S_OK);
    EXPECT_EQ(context.pixel(60, 31), 0xFF0000FFu);
    EXPECT_EQ(context.pixel(60, 80), 0xFFFFFFFFu);
    EXPECT_EQ(screen.Blits(), 0);  // the screen is not touched
}

TEST_F(CreatingPainter, PaintScreenComposesTheItemOverTheContextInTheAskedRectangle) {
    useContext();
    context.setPixel(5, 5, 0xFF00FF00u);
    // The area is cut to whole pixels toward zero: x 10.7 -> 10, width 60.9 -> 60.
    EXPECT_EQ(painter->PaintScreen(item(), kWindow, 10.7f, 20.2f, 60.9f, 30.5f), S_OK);
    const QImage& s = screen.Screen();
    EXPECT_EQ(screen.Blits(), 1);
    EXPECT_EQ(s.pixel(60, 31), 0xFF0000FFu);   // the item on top
    EXPECT_EQ(s.pixel(12, 45), 0xFFFFFFFFu);   // the context under it
    EXPECT_EQ(s.pixel(10, 20), 0xFFFFFFFFu);   // first pixel of the area
    EXPECT_EQ(s.pixel(9, 20), 0xFF282828u);    // outside: unchanged
    EXPECT_EQ(s.pixel(70, 31), 0xFF282828u);   // x = 10 + 60 is outside
    EXPECT_EQ(s.pixel(5, 5), 0xFF282828u);
    EXPECT_EQ(s.pixel(60, 50), 0xFF282828u);
    EXPECT_EQ(context.pixel(60, 31), 0xFFFFFFFFu);  // the context picture keeps no item
    // An area across the window's edge is cut to the client rectangle.
    EXPECT_EQ(painter->PaintScreen(item(), kWindow, 140, 80, 100, 100), S_OK);
    EXPECT_EQ(s.pixel(159, 99), 0xFFFFFFFFu);
    // Transparent context pixels show black on the window.
    context.fill(Qt::transparent);
    EXPECT_EQ(painter->PaintScreen(item(), kWindow, 0, 60, 20, 20), S_OK);
    EXPECT_EQ(s.pixel(10, 70), 0xFF000000u);
}

TEST_F(CreatingPainter, UpdateScreenInvalidatesTheTruncatedRectangle) {
    EXPECT_EQ(painter->UpdateScreen(kWindow, 10.9f, 5.5f, 20.6f, 10.2f), S_OK);
    ASSERT_EQ(screen.Invalidated().size(), 1);
    EXPECT_EQ(screen.Invalidated()[0], QRect(QPoint(10, 5), QPoint(30, 14)));  // right 31, bottom 15 exclusive
    EXPECT_EQ(painter->UpdateScreen(0x777, 0, 0, 10, 10), S_OK);
    EXPECT_EQ(painter->UpdateScreen(kWindow, NAN, 0, 10, 10), S_OK);
    EXPECT_EQ(screen.Invalidated().size(), 1);
}
