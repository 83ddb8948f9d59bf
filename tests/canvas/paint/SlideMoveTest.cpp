// Moving and zooming a slide: offsets, rates, slide and line matrices, the
// items that follow the page, and bringing all items into view.
#include "PaintTestKit.h"
#include "canvas/paint/KpSlideCache.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

namespace {
// Client area and page are the same 1024 x 768 at the origin, so the expected numbers in the tests
// need no fitting offset or scale.
struct MoveFixture : DocumentFixture {
    CKpSlide* slide = nullptr;
    MoveFixture() {
        kptest::ensureGuiApp();
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
        slide = slides()->activeSlide();
        slide->cache().SetClientSize(QSize(1024, 768));
        slide->SetSlideRect(QRectF(0, 0, 1024, 768));
    }
    QRectF box(const kp::ComPtr<IKpPrimitiveItem>& item) { return kptest::boxOf(item.get()); }
};
} // namespace

TEST(SlideMove, TranslateOnlyWithTheFlagAndTheLinesStay) {
    MoveFixture f;
    // Without the flag the call must leave both the offset and the page rectangle alone.
    f.slide->Translate(10, 20, VARIANT_FALSE);
    EXPECT_EQ(f.slide->xOffset(), 0);
    EXPECT_EQ(f.slide->slideRect(), QRectF(0, 0, 1024, 768));
    f.slide->Translate(10, 20, VARIANT_TRUE);
    EXPECT_EQ(f.slide->xOffset(), 10);
    EXPECT_EQ(f.slide->yOffset(), 20);
    EXPECT_EQ(f.slide->slideRect(), QRectF(10, 20, 1024, 768));
    EXPECT_EQ(f.slide->slideMatrix().map(QPointF(0, 0)), QPointF(10, 20));
    EXPECT_TRUE(f.slide->lineMatrix().isIdentity());
    // The reverse of Translate: with moveContent false the line matrix moves by (5, 5) and the
    // slide's offset stays at 10.
    f.slide->OffsetSlide(5, 5, false);
    EXPECT_EQ(f.slide->lineMatrix().map(QPointF(0, 0)), QPointF(5, 5));
    EXPECT_EQ(f.slide->xOffset(), 10) << "content stays without moveContent";
}

// The page rate and the line scale part at the fifth step. The page goes on to 0.03125 while the
// lines stay at 0.0625, and the last doubling gives 0.0625 and 0.125, so the lines remain one
// halving behind.
TEST(SlideMove, ZoomTakesTheLinesAlongUntilTheyWouldBecomeTooFine) {
    MoveFixture f;
    struct Step {
        float factor;
        float lineScale;
        bool linesFollow;
    };
    // 1 -> 0.5 -> 0.25 -> 0.125 -> 0.0625; another halving would give 0.03125 < 0.05.
    const Step steps[] = {{0.5f, 0.5f, true},     {0.5f, 0.25f, true},    {0.5f, 0.125f, true},
                          {0.5f, 0.0625f, true},  {0.5f, 0.0625f, false}, {2.0f, 0.125f, true}};
    float rate = 1;
    for (const Step& s : steps) {
        // Taken by value, as the matrix is compared with its state before the zoom; an unchanged
        // matrix is the proof that the lines stayed.
        const QTransform before = f.slide->lineMatrix();
        f.slide->Scale(100, 100, s.factor, s.factor, VARIANT_TRUE);
        rate *= s.factor;
        EXPECT_FLOAT_EQ(f.slide->lineScale(), s.lineScale) << s.factor;
        EXPECT_FLOAT_EQ(f.slide->xRate(), rate);
        EXPECT_EQ(f.slide->lineMatrix() != before, s.linesFollow) << s.factor << " to " << s.lineScale;
    }
    // The page scaled about (100, 100): that point stays.
    EXPECT_EQ(f.slide->slideMatrix().map(QPointF(100, 100)), QPointF(100, 100));
}

TEST(SlideMove, TranslateAndScaleMovesOrdinaryItemsWithThePage) {
    MoveFixture f;
    auto item = f.addProbe(100, 100); // 20 x 10
    // The probe's left edge goes from 100 to 150 and then to 512 + 2 * (150 - 512) = -212; its top
    // goes to 384 + 2 * (100 - 384) = -184.
    f.slide->TranslateAndScale(50, 0, 512, 384, 2, 2, VARIANT_TRUE);
    // Moved by 50, then scaled by 2 about (512, 384).
    EXPECT_EQ(f.box(item), QRectF(2 * 150 - 512, 2 * 100 - 384, 40, 20));
    EXPECT_EQ(f.slide->xRate(), 1.0f) << "rates untouched";
    EXPECT_EQ(f.slide->slideRect(), QRectF(50 - 512, -384, 2048, 1536));
    // The line scale doubles although the slide's rates stay at 1, so the two cannot be derived
    // from each other.
    EXPECT_FLOAT_EQ(f.slide->lineScale(), 2.0f);
}

// The result has three cases: S_OK with no items, E_FAIL when nothing needs to move, and S_OK
// after a move. E_FAIL is thus an ordinary answer here.
TEST(SlideMove, BringingAllItemsIntoView) {
    MoveFixture f;
    EXPECT_EQ(f.slide->SlideAllItemsVisible(), S_OK) << "no items: nothing to do";
    auto a = f.addProbe(100, 100);
    EXPECT_EQ(f.slide->SlideAllItemsVisible(), E_FAIL) << "already in view";
    // The probe is 20 wide, so its right edge is at 1040, past the limit of 1024 + 5 = 1029.
    f.addProbe(1020, 700); // reaches 1040: outside the client grown by 5
    // The move the items need is one undoable slide command; afterwards
    // they are all in view.
    EXPECT_EQ(f.slide->SlideAllItemsVisible(), S_OK);
    EXPECT_NE(f.box(a), QRectF(100, 100, 20, 10));
    EXPECT_EQ(f.slide->SlideAllItemsVisible(), E_FAIL) << "now in view";
    // A single undo must bring the first item back exactly, which shows that the whole move was
    // recorded as one step.
    f.presentation->UndoCommand();
    EXPECT_EQ(f.box(a), QRectF(100, 100, 20, 10));
}
