// The print preview dialog on the offscreen platform: slides that paint
// themselves in a colour of their own, the grid read back from the dialog's
// picture at 100 % and 10 %, the zoom toolbar's states, the combo, the wheel,
// and Escape closing it.
#include "frame/library/print/KpPrintPreviewDialog.h"
#include "platform/com/KpObject.h"
#include "tests/support/KpDocumentStubs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class PaintedSlide : public kp::ComObject<PaintedSlide, kptest::SlideStub> {
public:
    QColor colour;
    QImage content{QSize(1024, 768), QImage::Format_RGB32};
    HRESULT get_ContentImage(QImage** image) override { *image = &content; return S_OK; }
    int draws = 0;
    HRESULT DrawPrintViewThumbnail(QPainter* painter, float x, float y, float w, float h) override {
        ++draws;
        painter->fillRect(QRectF(x, y, w, h), colour);
        return S_OK;
    }
};

class PaintedSlides : public kp::ComObject<PaintedSlides, kptest::SlidesStub> {
public:
    std::vector<kp::ComPtr<PaintedSlide>> slides;
    void fill(int count) {
        for (int i = 0; i < count; ++i) {
            slides.push_back(PaintedSlide::create());
            slides.back()->colour = QColor::fromHsv(i * 7 % 360, 255, 255);
        }
    }
    HRESULT get_SlideCount(LONG* c) override { *c = LONG(slides.size()); return S_OK; }
    HRESULT get_ActiveSlide(IKpSlide** s) override { return kp::ComPtr<IKpSlide>(slides.front().get()).copyTo(s); }
    HRESULT get_Slide(LONG i, IKpSlide** s) override {
        *s = nullptr;
        if (i < 0 || size_t(i) >= slides.size()) return E_FAIL;
        return kp::ComPtr<IKpSlide>(slides[size_t(i)].get()).copyTo(s);
    }
};


// The thumbnails of one row in the grid's picture (left of the scroll bar): the runs off the grey background.
QList<QPair<int, int>> runsAlong(const QImage& picture, int y, int width) {
    QList<QPair<int, int>> runs;
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    int start = -1;
    for (int x = 0; x <= width; ++x) {
        const bool inside = x < width && picture.pixel(x, y) != grey;
        if (inside && start < 0) start = x;
        if (!inside && start >= 0) { runs.append({start, x - start}); start = -1; }
    }
    return runs;
}

} // namespace

TEST(PrintPreviewDialog, ShowsTheGridAtEachZoomAndClosesWithEscape) {
    auto slides = PaintedSlides::create();
    slides->fill(40);
    kp::print::KpPrintPreviewDialog dialog(slides.get(), QSize(1200, 300));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    auto* preview = dialog.preview();
    const int client = preview->layout().client.width();
    ASSERT_GT(client, 900);
    // 100 %: one thumbnail, 10 pixels in, as wide as the grid less 20.
    QImage shot = preview->grab().toImage();
    auto runs = runsAlong(shot, 20, client);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], qMakePair(10, client - 20));
    EXPECT_FALSE(dialog.action(kp::print::KpPrintPreviewDialog::kZoomIn)->isEnabled());
    EXPECT_TRUE(dialog.action(kp::print::KpPrintPreviewDialog::kZoomOut)->isEnabled());
    // The combo's "25%" enables both buttons.
    dialog.zoomCombo()->setCurrentIndex(3);
    emit dialog.zoomCombo()->activated(3);
    EXPECT_TRUE(dialog.action(kp::print::KpPrintPreviewDialog::kZoomIn)->isEnabled());
    EXPECT_TRUE(dialog.action(kp::print::KpPrintPreviewDialog::kZoomOut)->isEnabled());
    // Zoom out to 10 %: as many thumbnails in a row as the layout says, each in its slide's colour.
    dialog.action(kp::print::KpPrintPreviewDialog::kZoomOut)->trigger();
    EXPECT_EQ(dialog.zoomCombo()->currentText(), QStringLiteral("10%"));
    EXPECT_FALSE(dialog.action(kp::print::KpPrintPreviewDialog::kZoomOut)->isEnabled());
    shot = preview->grab().toImage();
    const auto& l = preview->layout();
    runs = runsAlong(shot, 20, client);
    ASSERT_EQ(runs.size(), l.columns());
    for (int c = 0; c < runs.size(); ++c) {
        EXPECT_EQ(runs[c], qMakePair(l.gap + c * (l.thumbnail.width() + l.gap), l.thumbnail.width())) << c;
        EXPECT_EQ(shot.pixel(runs[c].first + 2, 20), slides->slides[size_t(c)]->colour.rgb()) << c;
    }
    // The wheel moves a row down, and the first slide of the second row is now at the top.
    const int columns = l.columns();
    QWheelEvent down(QPointF(50, 50), preview->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview, &down);
    EXPECT_EQ(preview->first(), columns);
    EXPECT_EQ(preview->scrollBar()->value(), 1);
    shot = preview->grab().toImage();
    EXPECT_EQ(shot.pixel(l.gap + 2, 20), slides->slides[size_t(columns)]->colour.rgb());
    // Far down, the wheel stops with the last full page in view.
    QWheelEvent far(QPointF(50, 50), preview->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -1200), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview, &far);
    EXPECT_EQ(preview->first(), l.lastFirst());
    EXPECT_FALSE(l.slideRect(39, preview->first()).isEmpty()) << "the last slide is out of view";
    // Escape closes it.
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PrintPreviewDialog, ThumbnailsArePaintedOncePerZoom) {
    auto slides = PaintedSlides::create();
    slides->fill(60);
    kp::print::KpPrintPreviewDialog dialog(slides.get(), QSize(1200, 300));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    auto* preview = dialog.preview();
    auto total = [&] {
        int n = 0;
        for (const auto& s : slides->slides) n += s->draws;
        return n;
    };
    const int at100 = total();
    dialog.applyZoom(4);
    QImage shot = preview->grab().toImage();
    const auto& l = preview->layout();
    const int columns = l.columns(), visible = columns * l.rowsPerPage();
    ASSERT_GT(columns, 1);
    const int first = total() - at100;
    EXPECT_GE(first, visible);
    EXPECT_LE(first, visible + columns) << "only what is in view is painted";
    QWheelEvent down(QPointF(50, 50), preview->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview, &down);
    shot = preview->grab().toImage();
    const int afterDown = total() - at100;
    EXPECT_LE(afterDown - first, columns) << "a row down paints at most the row that came into view";
    QWheelEvent up(QPointF(50, 50), preview->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview, &up);
    shot = preview->grab().toImage();
    EXPECT_EQ(total() - at100, afterDown) << "the rows seen before are kept";
    EXPECT_EQ(shot.pixel(l.gap + 2, 20), slides->slides[0]->colour.rgb());
    // Another zoom paints the thumbnails again at their new size.
    dialog.applyZoom(3);
    shot = preview->grab().toImage();
    EXPECT_GT(total() - at100, afterDown);
    EXPECT_EQ(shot.pixel(preview->layout().gap + 2, 20), slides->slides[0]->colour.rgb());
}
