// Launcher start-up time, offscreen, in the standard mode (--mode 0).
//
// The main frame is not built yet, so a start ends where the frame would be
// created: the launcher has installed the crash reporter, parsed its command
// line, taken the single-instance lock, created the application object from
// Keystane.so, registered the document types and asked for the main frame
// (which fails with exit code 3). Once the frame exists this measures to the
// frame's first paint instead.
#include "bench/support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QCoreApplication* app() { return kpbench::EnsureApp<QCoreApplication>(); }

void BM_LauncherStartToFrameCreation(benchmark::State& state) {
    app();
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KP_DATA_ROOT"), root.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kp.*=false"));
    const QString program = QStringLiteral(KP_BIN_DIR "/Marmalo");
    for (auto _ : state) {
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        launcher.start(program, {QStringLiteral("--mode"), QStringLiteral("0")});
        if (!launcher.waitForFinished(30000) || launcher.exitCode() != 3) {
            state.SkipWithError("the launcher did not stop at the frame creation");
            break;
        }
    }
}
BENCHMARK(BM_LauncherStartToFrameCreation)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
