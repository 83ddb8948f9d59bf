// The thumbnail board: thumbnail sizes for screens and pages, the grid, the
// scroll range, the slide under a point and the insertion point of a
// reorder; on an offscreen board, a click shows a slide, a long press and a
// drag move the active slide (undoable), a press that wanders does not.
#include "CanvasTestKit.h"

#include "canvas/window/ThumbnailBoard.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kptest;
using Layout = CThumbnailBoard::Layout;

TEST(ThumbnailBoard, ThumbnailSizes) {
    const struct {
        QSize screen;
        std::optional<QSize> page;
        QSize thumbnail;
    } cases[] = {
        {{1920, 1080}, std::nullopt, {150, 84}}, {{1280, 1024}, std::nullopt, {150, 120}},
        {{1920, 1080}, QSize(1024, 768), {150, 112}}, {{600, 1200}, std::nullopt, {75, 150}},
        {{2000, 100}, QSize(4000, 100), {600, 15}},   {{0, 0}, std::nullopt, {150, 150}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layout::ThumbnailSize(c.screen, c.page), c.thumbnail)
            << c.screen.width() << "x" << c.screen.height();
}

TEST(ThumbnailBoard, GridAndScrollRange) {
    const struct {
        QSize client;
        int count;
        int columns, rows, gap, scrollMax;
    } cases[] = {
        {{170, 700}, 7, 1, 5, 20, 6},    // one column
        {{340, 300}, 6, 2, 2, 20, 2},    // two columns
        {{400, 300}, 1, 2, 2, 125, 0},   // one slide centred in a wide board
        {{100, 50}, 3, 1, 1, 20, 2},     // smaller than one thumbnail: still one
        {{340, 300}, 0, 2, 2, 95, 0},    // no slides: laid out as for one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height() << " " << c.count);
        const Layout l = Layout::Make(c.client, {150, 112}, c.count);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.gap, c.gap);
        EXPECT_EQ(l.ScrollMax(), c.scrollMax);
    }
    // Rectangles, the slide under a point and scrolling in a 2 x 2 grid.
    Layout l = Layout::Make({340, 300}, {150, 112}, 6);
    EXPECT_EQ(l.Rect(0), QRect(20, 20, 150, 112));
    EXPECT_EQ(l.Rect(3), QRect(190, 152, 150, 112));
    EXPECT_TRUE(l.Rect(4).isEmpty());  // below the shown rows
    EXPECT_EQ(l.SlideAt({20, 20}), 0);
    EXPECT_EQ(l.SlideAt({170, 20}), -1);  // the right edge is outside
    EXPECT_EQ(l.SlideAt({200, 160}), 3);
    l = Layout::Make({340, 300}, {150, 112}, 6, 4);
    EXPECT_TRUE(l.Rect(3).isEmpty());
    EXPECT_EQ(l.Rect(4), QRect(20, 20, 150, 112));
    EXPECT_EQ(Layout::Make({340, 300}, {150, 112}, 6, 40).first, 4);  // never beyond the range
    EXPECT_EQ(Layout::Make({340, 300}, {150, 112}, 6, -3).first, 0);
}

TEST(ThumbnailBoard, InsertionPointAndMoveTarget) {
    const Layout l = Layout::Make({170, 900}, {150, 112}, 6);  // one column, six rows
    const struct {
        QPoint at;
        int insertion;
        int active;
        std::optional<int> target;
    } cases[] = {
        {{20, 152 + 56}, 1, 2, 1},             // left of slide 1's centre: before it
        {{160, 132 * 3 + 20 + 56}, 4, 2, 3},  // right of slide 3's centre: after it
        {{60, 132 * 3 + 20 + 56}, 3, 2, std::nullopt},  // the gap before 3 is the slide's own place
        {{160, 132 * 5 + 20 + 56}, 6, 2, 5},
        {{0, 0}, 0, 2, 0},
        {{95, 76}, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        QPoint top;
        EXPECT_EQ(l.InsertionAt(c.at, &top), c.insertion);
        EXPECT_EQ(Layout::MoveTarget(c.active, c.insertion), c.target);
    }
    EXPECT_EQ(Layout::Make({170, 900}, {150, 112}, 0).InsertionAt({5, 5}), -1);
}

namespace {

struct BoardFixture : CanvasFixture {
    CThumbnailBoard board;
    explicit BoardFixture(int slides) : CanvasFixture({300, 200}, slides) {
        CKpSlide::SetScreenSize(1024, 768);
        board.resize(170, 900);
        board.setPresentation(presentation());
        board.show();
    }
    QPoint centreOf(int i) const { return board.layout().Rect(i).center(); }
    int active() const { return presentation()->slides()->activeIndex(); }
};

} // namespace

TEST(ThumbnailBoard, AClickShowsTheSlideAndALongPressDragMovesIt) {
    BoardFixture f(6);
    QTest::mouseClick(&f.board, Qt::LeftButton, {}, f.centreOf(2));
    EXPECT_EQ(f.active(), 2);
    QTest::mouseClick(&f.board, Qt::LeftButton, {}, {5, 5});  // no thumbnail there
    EXPECT_EQ(f.active(), 2);

    CKpSlide* moved = f.presentation()->slides()->GetSlideAt(2);
    const qsizetype undoBefore = f.presentation()->commandBuffer()->Local().UndoList().Count();
    // Long press on the active slide, then drag below slide 5.
    QTest::mousePress(&f.board, Qt::LeftButton, {}, f.centreOf(2));
    f.board.LongPress();
    ASSERT_TRUE(f.board.reordering());
    const QPoint below5 = f.centreOf(5) + QPoint(40, 0);
    QTest::mouseMove(&f.board, below5);
    QTest::mouseRelease(&f.board, Qt::LeftButton, {}, below5);
    EXPECT_FALSE(f.board.reordering());
    EXPECT_EQ(f.presentation()->slides()->GetSlideAt(5), moved);
    EXPECT_EQ(f.presentation()->commandBuffer()->Local().UndoList().Count(), undoBefore + 1);
    f.presentation()->UndoCommand();
    EXPECT_EQ(f.presentation()->slides()->GetSlideAt(2), moved);

    if (const QByteArray dir = qgetenv("KP_TEST_PICTURES"); !dir.isEmpty())
        f.board.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("thumbnail-board.png")));
}

// While the active slide is dragged a rectangle follows the pointer, drawn
// inverted over the board; dragging on past the bottom or top edge scrolls
// the board one row every third move.
TEST(ThumbnailBoard, TheDragRectangleFollowsThePointerAndTheEdgesScroll) {
    BoardFixture f(10);
    f.board.resize(170, 400);  // one column, three rows shown
    ASSERT_EQ(f.board.layout().rows, 3);
    ASSERT_EQ(f.board.layout().columns, 1);
    const QRect first = f.board.layout().Rect(0);
    QTest::mousePress(&f.board, Qt::LeftButton, {}, f.centreOf(0));
    EXPECT_TRUE(f.board.dragRect().isEmpty());
    f.board.LongPress();
    EXPECT_EQ(f.board.dragRect(), first);
    QTest::mouseMove(&f.board, f.centreOf(0) + QPoint(5, 7));
    EXPECT_EQ(f.board.dragRect(), first.translated(5, 7));
    const QImage dragged = f.board.grab().toImage();
    const QPoint edge(first.left() + 5, first.center().y() + 7);  // on the rectangle's left side
    EXPECT_NE(dragged.pixel(edge), dragged.pixel(edge + QPoint(6, 0)));

    const struct {
        int y;
        int first;
    } moves[] = {{410, 0}, {420, 0}, {430, 1}, {440, 1}, {450, 1}, {460, 2},  // below: down
                 {455, 2},                                                     // back up: nothing
                 {-10, 2}, {-20, 2}, {-30, 1}};                                // above: up
    for (const auto& m : moves) {
        QTest::mouseMove(&f.board, {120, m.y});
        EXPECT_EQ(f.board.layout().first, m.first) << m.y;
    }
    QTest::mouseRelease(&f.board, Qt::LeftButton, {}, {120, -30});
    EXPECT_TRUE(f.board.dragRect().isEmpty());
    const QImage after = f.board.grab().toImage();
    EXPECT_EQ(after.pixel(5, 5), QColor::fromRgba(CThumbnailBoard::kBackground).rgb());
}

TEST(ThumbnailBoard, APressThatWandersStartsNoReorder) {
    BoardFixture f(4);
    const qsizetype undoBefore = f.presentation()->commandBuffer()->Local().UndoList().Count();
    QTest::mousePress(&f.board, Qt::LeftButton, {}, f.centreOf(0));
    QTest::mouseMove(&f.board, f.centreOf(0) + QPoint(0, 11));
    f.board.LongPress();
    EXPECT_FALSE(f.board.reordering());
    QTest::mouseRelease(&f.board, Qt::LeftButton, {}, f.centreOf(3));
    EXPECT_EQ(f.presentation()->commandBuffer()->Local().UndoList().Count(), undoBefore);
}

TEST(ThumbnailBoard, ThumbnailsShowTheSlidesAndTheActiveFrame) {
    BoardFixture f(3);
    f.drawWithMouse({{20, 100}, {280, 100}});  // a stroke on slide 0 across the page
    f.board.Refresh();
    const QImage image = f.board.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect r0 = f.board.layout().Rect(0), r1 = f.board.layout().Rect(1);
    auto colourAt = [&](QPoint p) { return image.pixel(p) & 0xFFFFFF; };
    EXPECT_EQ(colourAt(r1.center()), 0xFFFFFFu);                   // an empty white slide
    EXPECT_EQ(colourAt(r0.topLeft() - QPoint(3, 3)), 0xFF0000u);   // the active frame
    EXPECT_EQ(colourAt(r1.topLeft() - QPoint(3, 3)), 0x505050u);   // no frame on another slide
    int ink = 0;  // the stroke, scaled down, in slide 0's thumbnail row y = 100 * 112 / 768
    for (int x = r0.left(); x < r0.right(); ++x)
        for (int dy = -2; dy <= 2; ++dy)
            if ((image.pixel(x, r0.top() + 100 * r0.height() / 768 + dy) & 0xFFFFFF) != 0xFFFFFFu) ++ink;
    EXPECT_GT(ink, 10);
    // Undo takes the stroke off: the thumbnail is drawn again by itself.
    f.presentation()->UndoCommand();
    const QImage after = f.board.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int x = r0.left(); x < r0.right(); ++x)
        ASSERT_EQ(after.pixel(x, r0.top() + 100 * r0.height() / 768) & 0xFFFFFF, 0xFFFFFFu) << x;
}

TEST(ThumbnailBoard, WheelScrollsWithinTheRange) {
    BoardFixture f(10);
    f.board.resize(170, 300);  // two rows of one column
    const struct {
        int delta;
        int first;
    } steps[] = {{-120, 1}, {-120, 2}, {120, 1}, {120, 0}, {120, 0}};
    for (const auto& s : steps) {
        QWheelEvent wheel(QPointF(50, 50), f.board.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, s.delta), Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.board, &wheel);
        EXPECT_EQ(f.board.layout().first, s.first);
    }
    f.board.ScrollRows(100);
    EXPECT_EQ(f.board.layout().first, 9);
}
