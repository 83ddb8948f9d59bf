// Launcher start-up time, offscreen, in the standard mode (--mode 0): from
// starting Marmalo until its main frame window exists (the launcher has
// installed the crash reporter, parsed its command line, taken the
// single-instance lock, created the application object from Keystane.so,
// registered the document types and created the main frame). The frame
// window is found over the window-message layer, as a second start finds it;
// closing the program afterwards is not measured.
#include "bench/support/BenchApp.h"
#include "launcher/KpHandOver.h"

#include "platform/win/KpWindowMessages.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <cstdlib>

namespace {

using namespace kp::launcher;

// The frame window of the launcher process, once it is there; null when the
// process ended first or `limitMs` passed.
HWND frameWindowOf(QProcess& launcher, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (launcher.state() == QProcess::Running && waited.elapsed() < limitMs) {
        DWORD pid = 0;
        HWND frame = kp::win::FindWindow(QString::fromLatin1(kFrameWindowClass), QString());
        if (frame) kp::win::GetWindowThreadProcessId(frame, &pid);
        if (frame && qint64(pid) == launcher.processId()) return frame;
        QThread::msleep(2);
    }
    return nullptr;
}

void BM_LauncherStartToFrameCreation(benchmark::State& state) {
    // The launcher and this process share the data root, so that the
    // launcher's frame window is found in the runtime folder below it.
    const kpbench::ScopedDataRoot root;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kpbench::EnsureApp<QGuiApplication>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kp.*=false"));
    const QString program = QStringLiteral(KP_BIN_DIR "/Marmalo");
    for (auto _ : state) {
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        const auto started = std::chrono::steady_clock::now();
        launcher.start(program, {QStringLiteral("--mode"), QStringLiteral("0")});
        const HWND frame = launcher.waitForStarted(30000) ? frameWindowOf(launcher, 30000) : nullptr;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (frame) kp::win::PostMessage(frame, 0x0010 /* WM_CLOSE */, 0, 0);
        if (!launcher.waitForFinished(30000)) {
            launcher.kill();
            launcher.waitForFinished();
        }
        if (!frame) {
            state.SkipWithError("the launcher made no frame window");
            break;
        }
        if (launcher.exitStatus() != QProcess::NormalExit || launcher.exitCode() != 0) {
            state.SkipWithError("the launcher did not end normally after its frame was closed");
            break;
        }
    }
    kp::win::shutdownMessageBus();
}
BENCHMARK(BM_LauncherStartToFrameCreation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
