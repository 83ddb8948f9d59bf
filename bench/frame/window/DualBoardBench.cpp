// The second board's small windows: the pen-state strip painted over a
// 1280-pixel canvas (goal: under 1 ms) and one 500 ms step of the side
// panel's handle with a tucked panel (goal: under 1 ms).
#include "frame/window/KpPaneShapeWnd.h"
#include "frame/window/KpPenStateStrip.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

// Times two small pieces of second-board drawing and movement without a real main frame. The host
// answers each question about the frame with a fixed value and ignores each request, so a tick of
// the handle window always meets the same surroundings and costs nothing on the host's side. The
// strip is painted into an image in memory, which leaves the screen out of the measurement. The
// benchmark calls the tick directly and does not wait for a timer.
class TuckedPanelHost : public kp::frame::PaneShapeHost {
public:
    // Not owned. The benchmark points it at a local widget, which must outlive the use of this
    // host.
    QWidget* panel = nullptr;
    bool frameVisible() const override { return true; }
    QRect canvasRect() const override { return {100, 100, 1280, 720}; }
    QRect aidCanvasRect() const override { return {}; }
    bool aidCanvasVisible() const override { return false; }
    QWidget* sidePanel() const override { return panel; }
    int panelSide() const override { return 1; }
    void setPanelSide(int) override {}
    bool hasAutoHideButton() const override { return true; }
    bool autoHidePressed() const override { return true; }
    // A fixed point outside the canvas rectangle, which starts at 100, 100, so the result does not
    // depend on where the real mouse is.
    QPoint cursor() const override { return {5, 5}; }
    void repaintCanvas(bool) override {}
    bool dualBoardFlag() const override { return false; }
    bool dualBoardLayout() const override { return false; }
    bool dualBoardOption() const override { return false; }
    void fireShapeEvent(int32_t, uint32_t) override {}
    void sendCommand(int32_t) override {}
};

QImage handle() {
    QImage picture(28, 120, QImage::Format_ARGB32);
    picture.fill(QColor(40, 110, 200));
    return picture;
}

} // namespace

static void BM_PenStateStripPaint(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    // Premultiplied ARGB is a format Qt's raster painter handles directly, which keeps pixel
    // conversion out of the measured time.
    QImage canvas(1280, 32, QImage::Format_ARGB32_Premultiplied);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    const kp::frame::PenStateBox first{5, 0xFFFF0000, icon}, second{12.5f, 0xFF000000, icon};
    for (auto _ : state) {
        QPainter painter(&canvas);
        kp::frame::paintPenStateStrip(painter, canvas.width(), first, second);
        // The painter has to be finished before the pixels are read, and ending it here counts its
        // set-up and closing in each iteration.
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_PenStateStripPaint)->Unit(benchmark::kMicrosecond);

static void BM_PaneHandleTick(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    QWidget panel(nullptr, Qt::Tool);
    // The panel starts at x = 2000, well to the right of the canvas, which ends at 100 + 1280 =
    // 1380.
    panel.setGeometry(2000, 100, 200, 600);
    TuckedPanelHost host;
    host.panel = &panel;
    // Declared after the host and the panel, so it is destroyed before both of them.
    kp::frame::CPaneShapeWnd handleWindow(host, handle(), handle());
    // With its own timer stopped, the window moves only when the loop calls tick, so each
    // iteration is exactly one step.
    handleWindow.timer().stop();
    for (auto _ : state) handleWindow.tick();
}
BENCHMARK(BM_PaneHandleTick)->Unit(benchmark::kMicrosecond);
