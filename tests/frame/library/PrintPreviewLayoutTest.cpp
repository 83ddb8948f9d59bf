// The print preview's grid: thumbnail sizes and gaps per zoom step in a
// 1000-pixel client area, the zoom buttons' states, the scroll maximum, and
// the wheel and scroll steps that keep the last full page in view.
#include "frame/library/print/KpPrintPreviewLayout.h"

#include <gtest/gtest.h>

using kp::print::PreviewLayout;
using kp::print::PreviewZoom;

TEST(PrintPreviewLayout, ZoomStepsGiveThumbnailsGapsAndColumns) {
    struct Case { double factor; int width, height, columns, gap; };
    // A 4:3 slide in a 1000 x 700 client area.
    const Case cases[] = {
        {1.0, 980, 735, 1, 10}, {0.75, 730, 547, 1, 135}, {0.5, 480, 360, 2, 13}, {0.25, 230, 172, 4, 16},
        {0.1, 80, 60, 11, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        const PreviewLayout l = PreviewLayout::forZoom(QSize(1000, 700), QSizeF(1024, 768), 40, c.factor);
        EXPECT_EQ(l.thumbnail, QSize(c.width, c.height));
        EXPECT_EQ(l.columns(), c.columns);
        EXPECT_EQ(l.gap, c.gap);
        EXPECT_EQ(l.slideRect(0, 0).topLeft(), QPoint(c.gap, 10));
        // The last column ends inside the client area.
        EXPECT_LE(l.slideRect(c.columns - 1, 0).right(), 999);
    }
    // 10 %: eleven thumbnails 80 wide, 10 apart; the twelfth starts the next row.
    const PreviewLayout small = PreviewLayout::forZoom(QSize(1000, 700), QSizeF(1024, 768), 40, 0.1);
    EXPECT_EQ(small.slideRect(10, 0), QRect(910, 10, 80, 60));
    EXPECT_EQ(small.slideRect(11, 0), QRect(10, 80, 80, 60));
    // Slides before the first visible one and below the client area are not drawn.
    EXPECT_TRUE(small.slideRect(3, 11).isEmpty());
    EXPECT_FALSE(small.slideRect(39, 0).isEmpty());
    const PreviewLayout large = PreviewLayout::forZoom(QSize(1000, 700), QSizeF(1024, 768), 40, 1.0);
    EXPECT_TRUE(large.slideRect(1, 0).isEmpty());
    // No picture: nothing is laid out.
    EXPECT_TRUE(PreviewLayout::forZoom(QSize(1000, 700), QSizeF(), 40, 1.0).slideRect(0, 0).isEmpty());
    // Fewer slides than columns: the gap spreads them.
    EXPECT_EQ(PreviewLayout::forZoom(QSize(1000, 700), QSizeF(1024, 768), 2, 0.1).gap, 280);
}

TEST(PrintPreviewLayout, ZoomButtonsFollowTheStep) {
    PreviewZoom zoom;
    EXPECT_FALSE(zoom.canZoomIn());
    EXPECT_TRUE(zoom.canZoomOut());
    EXPECT_FALSE(zoom.zoomIn());
    EXPECT_TRUE(zoom.choose(3));
    EXPECT_EQ(kp::print::previewZoomText(zoom.index), QStringLiteral("25%"));
    EXPECT_TRUE(zoom.canZoomIn() && zoom.canZoomOut());
    EXPECT_FALSE(zoom.choose(3));
    EXPECT_FALSE(zoom.choose(5));
    EXPECT_TRUE(zoom.zoomOut());
    EXPECT_DOUBLE_EQ(zoom.factor(), 0.1);
    EXPECT_FALSE(zoom.canZoomOut());
    EXPECT_FALSE(zoom.zoomOut());
}

TEST(PrintPreviewLayout, ScrollingKeepsTheLastFullPageInView) {
    // 22 slides in 11 columns: two rows, the scroll maximum one row smaller.
    PreviewLayout l = PreviewLayout::forZoom(QSize(1000, 140), QSizeF(1024, 768), 22, 0.1);
    ASSERT_EQ(l.columns(), 11);
    EXPECT_EQ(l.scrollMaximum(), 1);
    EXPECT_EQ(l.rowsPerPage(), 2);
    EXPECT_EQ(l.lastFirst(), 0);
    EXPECT_EQ(l.wheel(0, -120 * 5), 0); // both rows are already shown
    // 23 slides, one row per page: three rows, the wheel stops at the last one.
    l = PreviewLayout::forZoom(QSize(1000, 75), QSizeF(1024, 768), 23, 0.1);
    EXPECT_EQ(l.scrollMaximum(), 2);
    EXPECT_EQ(l.wheel(0, -120), 11);
    EXPECT_EQ(l.wheel(1, -120 * 10), 22);
    EXPECT_EQ(l.wheel(2, 120 * 10), 0);
    EXPECT_EQ(l.step(22, true), 22);
    EXPECT_EQ(l.step(11, false), 0);
    EXPECT_EQ(l.step(0, false), 0);
    // One column: the wheel ends with the last slide at the top, never past it.
    l = PreviewLayout::forZoom(QSize(1000, 800), QSizeF(1024, 768), 5, 1.0);
    EXPECT_EQ(l.wheel(3, -120 * 9), 4);
    // A first slide from a finer grid counts in rows of this one.
    l = PreviewLayout::forZoom(QSize(1000, 300), QSizeF(1024, 768), 40, 0.25);
    EXPECT_EQ(l.columns(), 4);
    EXPECT_EQ(l.clampFirst(33), 32);
    EXPECT_EQ(l.clampFirst(99), 36); // ten rows, one a page: the last row
    EXPECT_EQ(l.clampFirst(13), 12);
}
