// Reading a full-size serverconfig.dat key by key, as the service's start-up
// does (every key opens and parses the file anew).
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/ServerConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

// Shared by the three benchmarks: the constructor builds the configuration in a temporary folder,
// which QTemporaryDir removes when the object is destroyed.
struct Setup {
    QTemporaryDir root;
    QByteArray user;
    Setup() {
        ::setenv("KP_DATA_ROOT", root.path().toLocal8Bit().constData(), 1);
        SetServiceAppDir(root.path() + "/app");
        QDir().mkpath(root.path() + "/app/Config");
        g_nDebugLevel = 0;
        CheckDefaultCfgFile();
        SetConfigDirPath();
        // Kept as bytes because the config calls take a char pointer, which stays valid as long as
        // this object does.
        user = UserCfgFilePath().toLocal8Bit();
        // Fill the rest of a full file: every group a running service writes.
        for (int n = 1; n <= 8; ++n) {
            // The temporary key lives until the call returns. The comma in the value matters to
            // BM_GetConfigStringWithComma: n = 8 stores "Room 8, board" under Class8/name.
            ChangeConfigInfo(QByteArray("Class" + QByteArray::number(n) + "/name").constData(),
                             QStringLiteral("Room %1, board").arg(n), user.constData());
        }
        SaveConfigToFile();
    }
};

Setup& setup() {
    // Built on the first call and then reused, so whichever benchmark runs first pays for the
    // setup.
    static Setup s;
    return s;
}

void BM_ReadCfgValue(benchmark::State& state) {
    // Called ahead of the loop to keep building the file out of the measured time.
    setup();
    for (auto _ : state) benchmark::DoNotOptimize(ReadCfgValue());
    state.counters["file_bytes"] = double(QFile(UserCfgFilePath()).size());
}
BENCHMARK(BM_ReadCfgValue)->Unit(benchmark::kMillisecond);

void BM_GetConfigValue(benchmark::State& state) {
    const QByteArray& user = setup().user;
    for (auto _ : state) benchmark::DoNotOptimize(GetConfigValue("PointInfo5/py16", user.constData()));
}
BENCHMARK(BM_GetConfigValue)->Unit(benchmark::kMicrosecond);

void BM_GetConfigStringWithComma(benchmark::State& state) {
    const QByteArray& user = setup().user;
    // Reads the entry written by the last pass of the loop in Setup.
    for (auto _ : state) benchmark::DoNotOptimize(GetConfigString("Class8/name", user.constData()));
}
BENCHMARK(BM_GetConfigStringWithComma)->Unit(benchmark::kMicrosecond);

} // namespace
