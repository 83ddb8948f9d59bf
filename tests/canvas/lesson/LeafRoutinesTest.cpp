// The small shared routines: the overlap of rectangles, the Arial font, the
// search of a slide by NetID past null entries, and an item drawn as a
// window control, which takes its first draw rectangle as its place.
#include "canvas/document/KpSlides.h"
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperGraphics.h"
#include "tests/canvas/lesson/TemplateTestKit.h"
#include "tests/support/KpTestApp.h"

#include <QFontInfo>
#include <QPainter>

using namespace kptest;

// Each pair is checked in both argument orders, so an answer that depends on which rectangle comes
// first fails. In the first case a ends at x 10 where b begins, so the shared width is 0 and the
// result is false; in the second the two share x and y from 9.5 to 10, which is enough for true.
TEST(LeafRoutines, RectanglesOverlapOnlyWhenTheyShareArea) {
    const struct {
        QRectF a, b;
        bool overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false},     // touching edges
        {{0, 0, 10, 10}, {9.5, 9.5, 1, 1}, true},   // a corner inside
        {{0, 0, 10, 10}, {-5, -5, 5, 5}, false},    // touching corners
        {{0, 0, 10, 10}, {2, 2, 2, 2}, true},       // inside
        {{0, 0, 10, 10}, {0, 11, 10, 10}, false},   // below
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KpHelperGeometry::RectFOverlap(c.a, c.b), c.overlap) << c.b.x() << "," << c.b.y();
        EXPECT_EQ(KpHelperGeometry::RectFOverlap(c.b, c.a), c.overlap) << "either order";
    }
}

TEST(LeafRoutines, ArialIsFoundThroughTheFontConfiguration) {
    kptest::ensureWidgetApp();
    bool ok = false;
    // The flag starts false, so the check below passes only if the call sets it.
    const QFont font = KpHelperGraphics::CreateArialFont(12.0f, &ok);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 12.0);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
    // fonts-liberation2 answers to "Arial" with metrics of the same widths.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
}

TEST(LeafRoutines, ASlideIsFoundByItsNetIdPastEmptyEntries) {
    TemplateLesson lesson;
    lesson.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    // Nulls stand before both slides, so the search has to step over an empty entry even to reach
    // the first one.
    std::vector<CKpSlide*> list = {nullptr, lesson.slides()->visible()[0], nullptr, lesson.slides()->visible()[1]};
    const uint64_t wanted = list[3]->netId();
    // The 64-bit id is passed as its low half, then its high half: 0x0000000200000001 would go in
    // as 1 and 2.
    auto found = CKpSlides::FindSlideIteratorByNetID(list.begin(), list.end(), uint32_t(wanted), uint32_t(wanted >> 32));
    // Null entries count towards the position, so the second slide is at index 3.
    EXPECT_EQ(found - list.begin(), 3);
    EXPECT_EQ(CKpSlides::FindSlideIteratorByNetID(list.begin(), list.end(), 12345u, 0u), list.end());
    // With an empty range begin is also the end, so "not found" comes back as begin even for an id
    // that is in the list.
    EXPECT_EQ(CKpSlides::FindSlideIteratorByNetID(list.begin(), list.begin(), uint32_t(wanted), uint32_t(wanted >> 32)),
              list.begin());
}

TEST(LeafRoutines, AnItemDrawnAsAWindowControlTakesItsFirstDrawRectangle) {
    kptest::ensureWidgetApp();
    kp::ComPtr<CKpProbeItem> probe = CKpProbeItem::create();
    QImage picture(200, 100, QImage::Format_ARGB32);
    // A QImage made from a size has uninitialised pixels, so it is filled before anything paints
    // on it.
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        EXPECT_EQ(probe->OnDraw(&painter, QRectF(10, 20, 50, 30), true), S_OK);
        // The second draw passes another rectangle; the box read back below must still be 10, 20,
        // 50, 30.
        EXPECT_EQ(probe->OnDraw(&painter, QRectF(100, 0, 80, 80), false), S_OK);
    }
    float x = 0, y = 0, w = 0, h = 0;
    static_cast<IKpPrimitiveItem*>(probe.get())->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(QRectF(x, y, w, h), QRectF(10, 20, 50, 30)) << "placed once, by the first draw";
    StateType state = StateStatic;
    static_cast<IKpPrimitiveItem*>(probe.get())->get_StateType(&state);
    EXPECT_EQ(int(state), 1) << "not active: unselected";
    // Both draws reach the item's paint, although only the first one places it.
    EXPECT_EQ(probe->paintCount, 2);
}
