// The print preview on a real X display, as a teacher uses it: Zoom out
// pressed through XTest until 10 %, Zoom in back, "Exit" pressed, and the
// preview opened again and closed with Escape. Screenshots in the build's
// screenshot folder.
#include "frame/library/print/KpPrintPreviewDialog.h"
#include "platform/com/KpObject.h"
#include "support/XvfbWidgetApp.h"
#include "tests/support/KpDocumentStubs.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace {

class PaintedSlide : public kp::ComObject<PaintedSlide, kptest::SlideStub> {
public:
    QColor colour;
    // A white page with a coloured block over its middle half: a 100 by 80 page at the origin gets
    // a 50 by 40 block at (25, 20).
    HRESULT DrawPrintViewThumbnail(QPainter* painter, float x, float y, float w, float h) override {
        painter->fillRect(QRectF(x, y, w, h), Qt::white);
        painter->fillRect(QRectF(x + w / 4, y + h / 4, w / 2, h / 2), colour);
        return S_OK;
    }
};

// Holds a reference to each slide and hands callers one of their own through copyTo. Fill the list
// before a dialog uses it: get_ActiveSlide takes the front element and needs at least one.
class PaintedSlides : public kp::ComObject<PaintedSlides, kptest::SlidesStub> {
public:
    std::vector<kp::ComPtr<PaintedSlide>> slides;
    HRESULT get_SlideCount(LONG* c) override { *c = LONG(slides.size()); return S_OK; }
    HRESULT get_ActiveSlide(IKpSlide** s) override { return kp::ComPtr<IKpSlide>(slides.front().get()).copyTo(s); }
    HRESULT get_Slide(LONG i, IKpSlide** s) override {
        *s = nullptr;
        // Indexes run from 0 to size - 1; outside that the caller gets E_FAIL and a null slide.
        if (i < 0 || size_t(i) >= slides.size()) return E_FAIL;
        return kp::ComPtr<IKpSlide>(slides[size_t(i)].get()).copyTo(s);
    }
};

void screenshot(const QString& name) {
    kptest::screenAtRest();
    QGuiApplication::primaryScreen()->grabWindow(0).save(kptest::testOutputFile(name));
}

// Sends real pointer events through the X server, so the click arrives some time after this
// returns. Callers wait for its effect.
void press(kptest::XTestPointer& pointer, QWidget* button) {
    const QPoint at = button->mapToGlobal(button->rect().center());
    pointer.moveTo(at.x(), at.y());
    pointer.press();
    pointer.release();
}

QWidget* buttonOf(kp::print::KpPrintPreviewDialog& dialog, int command) {
    return dialog.findChild<QToolBar*>()->widgetForAction(dialog.action(command));
}

} // namespace

TEST(PrintPreviewXvfb, ATeacherZoomsThroughTheStepsAndLeaves) {
    if (!kptest::xvfbWidgetApp(QSize(1280, 800))) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    auto slides = PaintedSlides::create();
    for (int i = 0; i < 30; ++i) {
        slides->slides.push_back(PaintedSlide::create());
        // Hues 12 degrees apart, from 0 to 348 for 30 slides, so no two slides look the same.
        slides->slides.back()->colour = QColor::fromHsv(i * 12 % 360, 220, 230);
    }
    using D = kp::print::KpPrintPreviewDialog;
    {
        // The inner scope destroys this dialog before the second one opens.
        D dialog(slides.get(), QSize(1280, 800));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
        screenshot(QStringLiteral("print-preview-100.png"));
        ASSERT_FALSE(dialog.action(D::kZoomIn)->isEnabled());
        for (int step = 1; step <= 4; ++step) {
            press(pointer, buttonOf(dialog, D::kZoomOut));
            // Waits for each step before the next press, so no click meets a button still being
            // updated. Index 0 is 100 % and index 4 is 10 %, the last step.
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.zoom().index == step; }, 5000)) << step;
        }
        EXPECT_EQ(dialog.zoomCombo()->currentText(), QStringLiteral("10%"));
        EXPECT_FALSE(dialog.action(D::kZoomOut)->isEnabled());
        const auto& grid = dialog.preview()->layout();
        // Worked through for a client width of 1250: 125 - 20 gives thumbnails 105 wide, and 1250
        // / 115 gives 10 columns.
        EXPECT_EQ(grid.thumbnail.width(), int(grid.client.width() * 0.1 - 20));
        EXPECT_EQ(grid.columns(), grid.client.width() / (grid.thumbnail.width() + 10));
        screenshot(QStringLiteral("print-preview-10.png"));
        press(pointer, buttonOf(dialog, D::kZoomIn));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.zoom().index == 3; }, 5000));
        EXPECT_TRUE(dialog.action(D::kZoomIn)->isEnabled() && dialog.action(D::kZoomOut)->isEnabled());
        screenshot(QStringLiteral("print-preview-25.png"));
        press(pointer, buttonOf(dialog, D::kExit));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000)) << "Exit leaves the preview open";
    }
    // Opened again, Escape from the keyboard closes it.
    D dialog(slides.get(), QSize(1280, 800));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    // The key goes to whichever window has the focus, so the preview must be active before it is
    // sent.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000)) << "the preview does not take the keys";
    // Blocks until xdotool ends. Its result is not looked at; a key that never arrived shows up in
    // the wait below.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000)) << "Escape leaves the preview open";
}
