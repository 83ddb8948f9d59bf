// Goals: a 1920 x 1080 Window panel repaints within 16 ms on an X display
// (Xvfb); 1000 "onUpdatePen" calls to the pen tube take under 50 ms.
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/panels/KpPenTubePanel.h"
#include "support/XvfbWidgetApp.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTest>

namespace {

// Measures two panels hosted by CFlashControlHost inside a plain frame widget: full repaints of
// the Window panel, and bursts of text calls to the pen tube. Each benchmark first asks for the
// application on Xvfb, then creates its panel from the data folder, and skips with an error if
// either step fails. Set-up lies outside the timed loops.
QString shipped(const QString& movie) {
    return QDir(QStringLiteral(KP_PANEL_DATA_DIR)).filePath(movie);
}

int ignore(int, const wchar_t*, void*) {
    return 0;
}

void BM_WindowPanelRepaint(benchmark::State& state) {
    // Comes before the QWidget below, because Qt needs an application object before a widget is
    // made.
    if (!kptest::xvfbWidgetApp(QSize(1920, 1080))) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    QWidget frame;
    CFlashControlHost host;
    if (!host.CreateFlashWindow(&frame, shipped(QStringLiteral("Window.swf")).toStdWString().c_str(), ignore, &frame, 0,
                                true, QRect(0, 0, 1920, 1080))) {
        state.SkipWithError("no Window panel data in the program folder");
        return;
    }
    QWidget* panel = host.GetHwnd();
    // repaint() does nothing on a widget that is not visible, so the panel has to be on the
    // display before timing starts.
    QTest::qWaitForWindowExposed(panel);
    for (auto _ : state) {
        panel->repaint();
        QApplication::sync();
    }
}
BENCHMARK(BM_WindowPanelRepaint)->Unit(benchmark::kMillisecond);

void BM_PenTubeUpdates(benchmark::State& state) {
    if (!kptest::xvfbWidgetApp(QSize(1920, 1080))) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    QWidget frame;
    CFlashControlHost host;
    if (!host.CreateFlashWindow(&frame, shipped(QStringLiteral("Pentube.swf")).toStdWString().c_str(), ignore, &frame, 4,
                                false, QRect(650, 782, 620, 250))) {
        state.SkipWithError("no pen tube data in the program folder");
        return;
    }
    const QString pen = QStringLiteral("ID_ITEM_STROKE_SMOOTH;<RenderProperty DrawColor=\"255,0,0,255,\" Width=\"8\"/>");
    QString list;
    // Gives eight equal entries, each closed by a bar, the last one included.
    for (int i = 0; i < 8; ++i) list += pen + QLatin1Char('|');
    host.CallFunction(kp::flash::FormatInvoke(QStringLiteral("setPenList"), list));
    // Formatted once here, so the loop does not pay for building the text.
    const QString update = kp::flash::FormatInvoke(QStringLiteral("onUpdatePen"), QLatin1Char(';') + pen);
    for (auto _ : state) {
        // One iteration is the whole burst: 50 ms for it means 50 microseconds a call, painting
        // included.
        for (int i = 0; i < 1000; ++i) host.CallFunction(update);
        QCoreApplication::processEvents();  // the repaints the calls asked for
    }
}
BENCHMARK(BM_PenTubeUpdates)->Unit(benchmark::kMillisecond);

} // namespace
