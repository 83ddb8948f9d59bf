// The time from a board frame written to the pseudo-terminal of a simulated
// serial EM board to the stroke's ink on the screen: the board service and
// the whiteboard application run as the user starts them, on an X server of
// our own; after each frame the row's band of the screen is watched until
// it holds more red ink.
// Reports the median and the 99th percentile over 1,000 points (goal: a
// median under 16 ms). Needs Xvfb.
#include "bench/e2e/BoardServiceRun.h"
#include "e2e/E2eKit.h"
#include "platform/win/KpWindowMessages.h"

#include "bench/support/OffscreenMain.h"
#include <QImage>
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace e2e;

// Red ink pixels in a band of the screen.
int inkCount(Display* d, int x, int y, int w, int h) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return 0;
    int n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (r > 150 && g < 110 && b < 110) ++n;
        }
    XDestroyImage(image);
    return n;
}

void BM_BoardFrameToPixels(benchmark::State& state) {
    if (xServer().name().isEmpty()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    BoardServiceRun run;
    if (!run.start()) return state.SkipWithError("the board service did not find the board");
    QProcess app;
    app.setProcessEnvironment(run.applicationEnvironment());
    app.start(QStringLiteral(KP_MARMALO), {QStringLiteral("--mode"), QStringLiteral("0")});
    HWND frame = nullptr;
    waitFor([&] { return (frame = kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString())) != nullptr; }, 30000);
    waitFor([] { return false; }, 1500);
    Display* display = XOpenDisplay(xServer().name().toLocal8Bit().constData());
    if (!frame || !display) {
        state.SkipWithError("the whiteboard application did not start");
        app.kill();
        app.waitForFinished(5000);
        return;
    }

    std::vector<double> ms;
    int missed = 0;
    for (auto _ : state) {
        ms.clear();
        // 20 rows of 50 points, 12 screen pixels apart; after each frame the
        // row's band of the screen is watched until it holds more ink.
        for (int row = 0; row < 20; ++row) {
            const int screenY = 120 + row * 30;
            const int boardY = screenY * 65536 / kScreen.height();
            for (int k = 0; k < 50; ++k) {
                const int screenX = 330 + 12 * k;
                const int boardX = (screenX * 65536 + kScreen.width() / 2) / kScreen.width();
                const int before = inkCount(display, 320, screenY - 4, 640, 9);
                const auto t0 = std::chrono::steady_clock::now();
                run.board.send(devtest::penFrame(0x11, boardX, boardY, 21000));
                // The first point of a row only puts the pen down.
                if (k == 0) {
                    for (int i = 0; i < 8; ++i) {
                        waitFor([] { return false; }, 4);
                        run.board.send(devtest::penFrame(0x11, boardX, boardY, 21000));
                    }
                    continue;
                }
                // The board keeps reporting the pen where it is (every 4 ms,
                // as a real board does); a silent board means the pen left.
                auto last = std::chrono::steady_clock::now();
                const bool seen = waitFor(
                    [&] {
                        if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(4)) {
                            run.board.send(devtest::penFrame(0x11, boardX, boardY, 21000));
                            last = std::chrono::steady_clock::now();
                        }
                        return inkCount(display, 320, screenY - 4, 640, 9) > before;
                    },
                    300);
                if (seen)
                    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                else if (++missed > 40) break;
            }
            if (missed > 40) break;
            waitFor([] { return false; }, 300); // the pen leaves the board
        }
    }
    if (qEnvironmentVariableIsSet("KP_E2E_SHOT")) {
        XImage* im = XGetImage(display, DefaultRootWindow(display), 0, 0, kScreen.width(), kScreen.height(), AllPlanes, ZPixmap);
        QImage shot(kScreen, QImage::Format_RGB32);
        for (int y = 0; y < kScreen.height(); ++y)
            for (int x = 0; x < kScreen.width(); ++x) shot.setPixel(x, y, uint(XGetPixel(im, x, y)) | 0xFF000000u);
        XDestroyImage(im);
        shot.save(qEnvironmentVariable("KP_E2E_SHOT"));
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
    state.counters["points_seen"] = double(ms.size());
    state.counters["points_missed"] = double(missed);
    XCloseDisplay(display);
    kp::win::PostMessage(frame, 0x0010 /* WM_CLOSE */, 0, 0);
    if (!app.waitForFinished(15000)) app.kill();
    run.stop();
}
BENCHMARK(BM_BoardFrameToPixels)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// The benchmark's own Qt connection stays offscreen: Xlib reads the screen.
int main(int argc, char** argv) { return kpbench::RunOffscreen(argc, argv); }
