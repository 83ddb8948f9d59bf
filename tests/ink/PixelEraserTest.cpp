// Pixel erasing on the stroke items: the holes cut by pixel-eraser strokes,
// checked by painting the erased stroke into a picture and probing pixels
// inside and beside each cut; the two eraser strokes; the eraser module's
// branch, shape and cursor sizes.
#include "ink/strokes/KpModuleDelete.h"
#include "ink/strokes/KpStrokeDelete.h"
#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpTransform.h"
#include "tests/ink/InkTestKit.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The implicit upcast written out, because the interface calls below take a primitive item while
// the helpers hand out concrete stroke pointers.
IKpPrimitiveItem* asItem(auto* s) { return static_cast<IKpPrimitiveItem*>(s); }
// An empty result means the stroke kind does not offer pixel erasing; the tests rely on that to
// tell erasable strokes from others.
kp::ComPtr<IKpPixelDelete> facet(auto* s) { return kp::query<IKpPixelDelete>(asItem(s)); }

// A horizontal blue ink line 10 wide from x0 to x1 at height y.
kp::ComPtr<CKpSmoothStroke> inkLine(float x0, float x1, float y) {
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    // At y = 100 a width of 10 puts ink from 95 to 105, so the probed row runs through the middle
    // of it, clear of the antialiased edges.
    s->SetWidth(10.0f);
    // The top byte makes the ink fully opaque. The probes read alpha alone, so a colour under half
    // opacity would count as no ink.
    s->SetDrawColor(0xFF0000FFu);
    inktest::draw(s.get(), inktest::along({QPointF(x0, y), QPointF(x1, y)}, 5.0), false);
    return s;
}

// A vertical pixel-eraser trail at x, 20 wide, across y = 60 .. 140.
kp::ComPtr<CKpStrokeDeletePixel> eraserAt(float x, float width = 20.0f) {
    kp::ComPtr<CKpStrokeDeletePixel> e = CKpStrokeDeletePixel::create();
    // The cut reaches half the width to each side of x: at x = 200 with width 20 it spans 190 to
    // 210.
    e->SetWidth(width);
    inktest::draw(e.get(), inktest::along({QPointF(x, 60), QPointF(x, 140)}, 5.0), false);
    return e;
}

QImage paint(IKpPrimitiveItem* item) {
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves its pixels uninitialised, so without this fill the alpha probes could read
    // leftover memory as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, 400, 200);
    return image;
}

// Whether the ink covers the pixel at (x, 100).
bool inkedAt(const QImage& image, int x) { return qAlpha(image.pixel(x, 100)) > 128; }

// Probes: x and whether ink is expected there.
void expectInk(IKpPrimitiveItem* item, std::initializer_list<std::pair<int, bool>> probes, const char* step) {
    // One painting serves all probes of a step, so they describe the same state of the stroke.
    const QImage image = paint(item);
    for (const auto& [x, inked] : probes)
        EXPECT_EQ(inkedAt(image, x), inked) << step << ": x = " << x;
}

} // namespace

TEST(PixelErase, EraseUndoUndoLeavesTheStrokeWhole) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpSmoothStroke> line = inkLine(100, 300, 100);
    kp::ComPtr<CKpStrokeDeletePixel> a = eraserAt(200);
    kp::ComPtr<IKpPixelDelete> f = facet(line.get());
    ASSERT_TRUE(f);
    expectInk(asItem(line.get()), {{150, true}, {200, true}, {250, true}}, "before");
    // The cut covers 190 to 210. Probes 195 and 200 fall inside it, while 150 and 250 check that
    // the ink on both sides survives.
    ASSERT_EQ(f->PixelDelete(asItem(a.get())), S_OK);
    expectInk(asItem(line.get()), {{150, true}, {200, false}, {195, false}, {250, true}}, "erased");
    EXPECT_EQ(f->UndoPixelDelete(), S_OK);
    expectInk(asItem(line.get()), {{150, true}, {200, true}, {250, true}}, "undone");
    // S_FALSE is a success code meaning there was nothing to undo, so a check with SUCCEEDED could
    // not tell it from a real undo.
    EXPECT_EQ(f->UndoPixelDelete(), S_FALSE);
    expectInk(asItem(line.get()), {{200, true}}, "second undo");
    // This also proves that the refused undo left the applied index alone. Had it dropped below
    // -1, one redo would not bring the cut back.
    EXPECT_EQ(f->RedoPixelDelete(), S_OK);
    expectInk(asItem(line.get()), {{200, false}, {150, true}}, "redone");
    EXPECT_EQ(f->RedoPixelDelete(), S_FALSE);
    // Erasing changes neither points nor bounds: the cut part still picks.
    VARIANT_BOOL hit = VARIANT_FALSE;
    line->HitTest(200, 100, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);
}

TEST(PixelErase, UndoOfTheSecondEraseKeepsWhatTheFirstCut) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpSmoothStroke> line = inkLine(100, 300, 100);
    kp::ComPtr<CKpStrokeDeletePixel> a = eraserAt(200);  // 190 .. 210
    kp::ComPtr<CKpStrokeDeletePixel> b = eraserAt(212);  // 202 .. 222
    kp::ComPtr<IKpPixelDelete> f = facet(line.get());
    f->PixelDelete(asItem(a.get()));
    f->PixelDelete(asItem(b.get()));
    // The two cuts overlap from 202 to 210. Probe 195 lies in A alone, 206 in both and 218 in B
    // alone.
    expectInk(asItem(line.get()), {{195, false}, {206, false}, {218, false}, {240, true}}, "A and B");
    ASSERT_EQ(f->UndoPixelDelete(), S_OK);
    // Pixel 206 is the telling one: an undo that simply gave B's area back to the stroke would ink
    // it again, though A still cuts it.
    expectInk(asItem(line.get()), {{195, false}, {206, false}, {218, true}, {240, true}}, "B undone");
    // Starts at the opposite of the expected answer, so a call that writes nothing fails the
    // check. The second query gets the same protection from the first one's result.
    VARIANT_BOOL has = VARIANT_TRUE;
    f->HasEraser(asItem(b.get()), &has);
    EXPECT_EQ(has, VARIANT_FALSE);
    f->HasEraser(asItem(a.get()), &has);
    EXPECT_EQ(has, VARIANT_TRUE);
}

TEST(PixelErase, AnEraseAfterAnUndoGoesBeforeTheUndoneOne) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpSmoothStroke> line = inkLine(100, 300, 100);
    kp::ComPtr<CKpStrokeDeletePixel> a = eraserAt(150);
    kp::ComPtr<CKpStrokeDeletePixel> b = eraserAt(250);
    kp::ComPtr<IKpPixelDelete> f = facet(line.get());
    f->PixelDelete(asItem(a.get()));
    // The undo lowers the applied index from 0 to -1 but keeps A's record in the list.
    f->UndoPixelDelete();
    f->PixelDelete(asItem(b.get()));
    // An assert, since the checks below index both records and would read past the end of a
    // shorter list.
    ASSERT_EQ(line->m_pixelDeletes.size(), 2u);
    uint64_t bId = 0, aId = 0;
    // Records name their eraser by net ID, so the order of the list is checked through the IDs.
    b->get_NetID(&bId);
    a->get_NetID(&aId);
    EXPECT_EQ(uint64_t(line->m_pixelDeletes[0].eraserNetId), bId);
    EXPECT_EQ(uint64_t(line->m_pixelDeletes[1].eraserNetId), aId);
    // Records up to the applied index are in force: index 0 covers B at the front and leaves A, at
    // position 1, undone.
    EXPECT_EQ(line->m_appliedIndex, 0);
    expectInk(asItem(line.get()), {{150, true}, {250, false}, {200, true}}, "B applied, A behind it");
}

TEST(PixelErase, HolesMoveWithTheStrokeAndEveryErasableTypeAnswers) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpSmoothStroke> line = inkLine(100, 300, 100);
    kp::ComPtr<CKpStrokeDeletePixel> a = eraserAt(200);
    facet(line.get())->PixelDelete(asItem(a.get()));
    // The ink moves to 150..350 and the hole from 190..210 to 240..260. The eraser itself stays at
    // 200, so the hole must travel with the stroke and not be cut afresh from the eraser's
    // position.
    kp::query<IKpTransform>(asItem(line.get()))->Translate(50, 0, 0);
    expectInk(asItem(line.get()), {{200, true}, {250, false}, {170, true}, {330, true}}, "moved by 50");

    // Which stroke kinds can be erased.
    EXPECT_TRUE(facet(CKpBrushStroke::create().get()));
    EXPECT_TRUE(facet(CKpFluorescentStroke::create().get()));
    // The two erasers and the selection stroke leave no ink to be erased and so must not answer.
    EXPECT_FALSE(facet(CKpStrokeDeletePixel::create().get()));
    EXPECT_FALSE(facet(CKpStrokeDelete::create().get()));
    EXPECT_FALSE(facet(CKpSelectStroke::create().get()));
}

TEST(PixelErase, ALoadedStrokeShowsUncutUntilItsEraserIsBound) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpSmoothStroke> line = inkLine(100, 300, 100);
    kp::ComPtr<CKpStrokeDeletePixel> a = eraserAt(200);
    facet(line.get())->PixelDelete(asItem(a.get()));
    QString xml;
    ASSERT_EQ(kp::query<IKpStorage>(asItem(line.get()))->ToString(saveBaseInformation, &xml), S_OK);
    // The mark carries the applied index, which is 0 after a single erase, and it comes back as
    // m_appliedIndex on loading.
    EXPECT_TRUE(xml.contains(QStringLiteral("ChainsMark=\"0\""))) << xml.toStdString();

    kp::ComPtr<CKpSmoothStroke> read = CKpSmoothStroke::create();
    ASSERT_EQ(kp::query<IKpStorage>(asItem(read.get()))->FromString(xml, loadBaseInformation), S_OK);
    ASSERT_EQ(read->m_pixelDeletes.size(), 1u);
    EXPECT_EQ(read->m_appliedIndex, 0);
    // The loaded record knows its eraser only by ID. With no eraser bound there is no area to cut,
    // so the stroke paints whole although the record counts as applied.
    expectInk(asItem(read.get()), {{200, true}, {150, true}}, "read, eraser unbound");
    kp::ComPtr<IKpPixelDelete> f = facet(read.get());
    // An undo of a record without its eraser only lowers the applied index.
    kp::ComPtr<CKpSmoothStroke> other = CKpSmoothStroke::create();
    // A second copy takes the undo, because the binding steps below need the first one's applied
    // index still at 0.
    kp::query<IKpStorage>(asItem(other.get()))->FromString(xml, loadBaseInformation);
    EXPECT_EQ(facet(other.get())->UndoPixelDelete(), S_OK);
    EXPECT_EQ(other->m_appliedIndex, -1);

    // Binding only attaches the eraser to its record. The clip stays as it was until
    // RebuildClipRegion runs, so the two calls must come in this order.
    ASSERT_EQ(f->BindEraser(asItem(a.get())), S_OK);
    expectInk(asItem(read.get()), {{200, true}}, "bound, not rebuilt");
    ASSERT_EQ(f->RebuildClipRegion(), S_OK);
    expectInk(asItem(read.get()), {{200, false}, {150, true}, {250, true}}, "rebuilt");
}

TEST(PixelErase, BadInputIsRefusedAndChangesNothing) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpSmoothStroke> line = inkLine(100, 300, 100);
    kp::ComPtr<IKpPixelDelete> f = facet(line.get());
    EXPECT_EQ(f->UndoPixelDelete(), S_FALSE);
    EXPECT_EQ(f->RedoPixelDelete(), S_FALSE);
    EXPECT_EQ(f->PixelDelete(nullptr), E_INVALIDARG);
    // A live object that is no primitive item, so the refusal has to come from its type and not
    // from a null check.
    kp::ComPtr<inktest::RecordingPainter> notAnItem = inktest::RecordingPainter::create();
    EXPECT_EQ(f->PixelDelete(notAnItem.get()), E_INVALIDARG);
    EXPECT_EQ(f->BindEraser(notAnItem.get()), E_INVALIDARG);
    // An empty list with index -1 is the state of a stroke never erased; a refused call must not
    // leave a half-made record behind.
    EXPECT_TRUE(line->m_pixelDeletes.empty());
    EXPECT_EQ(line->m_appliedIndex, -1);
    expectInk(asItem(line.get()), {{200, true}}, "after refusals");
}

TEST(EraserStrokes, APixelTapCutsADotAndADragItsWidenedTrail) {
    kptest::ensureGuiApp();
    // A tap of the stroke eraser is a tap; the pixel eraser's pen (20) never is.
    kp::ComPtr<CKpStrokeDelete> tap = CKpStrokeDelete::create();
    inktest::draw(tap.get(), {QPointF(50, 50), QPointF(51, 50)}, false);
    EXPECT_TRUE(tap->IsTap());
    EXPECT_FLOAT_EQ(tap->m_pen.widthF(), 2.0f);
    EXPECT_EQ(tap->m_dashStyle, kp::kDashStyleDash);
    EXPECT_EQ(tap->m_drawColor, 0xFFFF0000u);

    kp::ComPtr<CKpStrokeDeletePixel> dot = CKpStrokeDeletePixel::create();
    // Narrowed before drawing, because at the default pen of 20 this short movement would not
    // count as a tap.
    dot->SetWidth(4.0f);
    inktest::draw(dot.get(), {QPointF(50, 50), QPointF(50.5, 50)}, false);
    EXPECT_TRUE(dot->IsTap());
    EXPECT_EQ(dot->m_points.size(), 2u);
    // With width 4 the dot reaches 2 from its centre. The point at 54 is 3.5 from the nearer
    // recorded point, so it stays outside.
    EXPECT_TRUE(dot->CutArea().contains(QPointF(50.5, 50)));
    EXPECT_FALSE(dot->CutArea().contains(QPointF(54, 50)));

    kp::ComPtr<CKpStrokeDeletePixel> drag = eraserAt(200);
    EXPECT_FALSE(drag->IsTap());
    const QPainterPath area = drag->CutArea();
    EXPECT_TRUE(area.contains(QPointF(200, 100)));
    // Half of 20 takes the trail to x = 210, so 208 is inside and 215 outside.
    EXPECT_TRUE(area.contains(QPointF(208, 100)));
    EXPECT_FALSE(area.contains(QPointF(215, 100)));

    kp::ComPtr<CKpStrokeDelete> lasso = CKpStrokeDelete::create();
    // The corners are given without a return to the first, so the fourth side is never drawn, yet
    // the centre must count as enclosed.
    inktest::draw(lasso.get(), inktest::along({QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)}, 5),
                  false);
    EXPECT_FALSE(lasso->IsTap());
    EXPECT_TRUE(lasso->EnclosedArea().contains(QPointF(50, 50)));
}

TEST(EraserModule, BranchShapeAndCursorSizes) {
    kptest::ensureGuiApp();
    // The diameter depends on shape, ratio and pen width, and 20 is the smallest in the table:
    // ratio 0.1 with width 60 gives it, and so do zeros. Each cursor side is the next multiple of
    // 8 above the diameter, so even 80 goes up to 88 and the outline keeps a margin.
    const struct {
        const char* shape;
        float ratio;
        int width;
        int diameter;
        int side;
    } sizes[] = {
        {"Circle", 0.5f, 20, 20, 24},  {"Circle", 0.5f, 21, 20, 24},     {"Circle", 0.5f, 60, 60, 64},
        {"Circle", 0.1f, 60, 20, 24},  {"Circle_Unchange", 0.5f, 60, 45, 48}, {"Rectangle", 2.0f, 20, 80, 88},
        {"Circle", 0.0f, 0, 20, 24},
    };
    for (const auto& c : sizes) {
        const QString shape = QString::fromLatin1(c.shape);
        const int d = kp::ink::EraserDiameter(shape, c.ratio, c.width);
        EXPECT_EQ(d, c.diameter) << c.shape << " " << c.ratio << " " << c.width;
        EXPECT_EQ(kp::ink::EraserCursorSide(d), c.side);
        const QImage cursor = kp::ink::EraserCursorImage(shape, d, 0xFF000000u);
        EXPECT_EQ(cursor.width(), c.side);
        // Outline on the left edge of the shape, clear centre.
        const int offset = (c.side - d) / 2;
        // The shape is centred in the cursor: side 24 with diameter 20 leaves an offset of 2. The
        // middle row is probed because that is where a circle touches its left edge.
        EXPECT_GT(qAlpha(cursor.pixel(offset, c.side / 2)), 0) << c.shape;
        EXPECT_EQ(qAlpha(cursor.pixel(c.side / 2, c.side / 2)), 0) << c.shape;
    }

    kp::ComPtr<CKpModuleDelete> module = CKpModuleDelete::create();
    ULONG branch = 0;
    module->get_ModuleBranchID(&branch);
    // A new module starts in the stroke eraser branch; command 245 below moves it to the pixel
    // eraser.
    EXPECT_EQ(branch, 244u);
    // The rows run in order on one module. "Pixel" and the empty text both give Circle, while an
    // unknown text ends in Circle_Unchange.
    const struct {
        const char* text;
        const char* shape;
    } switches[] = {{"Pixel", "Circle"}, {"", "Circle"}, {"Circle_Unchange", "Circle_Unchange"},
                    {"Whatever", "Circle_Unchange"}, {"Pixel_Rectangle", "Rectangle"}};
    for (const auto& s : switches) {
        module->OnProcessCommand(245, KpVariant(QString::fromLatin1(s.text)));
        EXPECT_EQ(module->Shape(), QString::fromLatin1(s.shape)) << s.text;
    }
    EXPECT_EQ(module->Diameter(), 20);  // no presentation: ratio floor, pen 20
    // Back in the stroke branch the cursor is a fixed one, not an image sized from the diameter.
    module->OnProcessCommand(244, KpVariant(QString()));
    intptr_t cursor = 0;
    module->get_ModuleCursor(&cursor);
    EXPECT_EQ(cursor, CKpModuleDelete::kStrokeCursor);

    // Without a current eraser drag, up and revert fail; the pen stays on the eraser.
    EXPECT_EQ(module->PerformDrag(0, 1, 1, 0, 0.5f), E_FAIL);
    EXPECT_EQ(module->PerformLButtonUp(0, 1, 1, 0, 0.5f), E_FAIL);
    EXPECT_EQ(module->Revert(0, 1, 1, 0, 0.5f, KpVariant()), E_FAIL);
    module->OnProcessCommand(99, KpVariant());
    // After command 99 a button down still reports success but starts no stroke, so Current stays
    // null and the following up fails as before.
    EXPECT_EQ(module->PerformLButtonDown(0, 1, 1, 0, 0.5f), S_OK);
    EXPECT_EQ(module->Current(), nullptr);
    EXPECT_EQ(module->PerformLButtonUp(0, 1, 1, 0, 0.5f), E_FAIL);

    // Type names that make a pixel eraser.
    for (const char* name : {"KpStrokeDeletePixel", "KpInkStroke"}) {
        // Declared inside the loop so that each name begins with an empty pointer and cannot pass
        // on the item made for the one before.
        kp::ComPtr<IKpPrimitiveItem> item;
        EXPECT_EQ(module->GetSupportItem(QString::fromLatin1(name), item.put()), S_OK) << name;
        EXPECT_TRUE(kp::query<IKpStrokeDeletePixel>(item.get())) << name;
    }
    kp::ComPtr<IKpPrimitiveItem> none;
    // The stroke eraser's own type name is refused here, and the out pointer must stay empty on
    // failure.
    EXPECT_EQ(module->GetSupportItem(QStringLiteral("KpStrokeDelete"), none.put()), E_FAIL);
    EXPECT_FALSE(none);
}
