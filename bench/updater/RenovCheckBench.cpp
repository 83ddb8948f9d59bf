// One whole update check against a loopback server: the request, the signed
// answer read and verified. The goal is well under 2 s per check.
#include "tests/updater/RenovTestServer.h"
#include "updater/RenovCore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Google Benchmark calls this function several times, so the application object is created only
// when none exists. QCoreApplication keeps references to argc and argv, which is why they are
// static. Key, server and configuration are built before the timed loop, so only runCheck is
// measured.
void BM_UpdateCheckOnLoopback(benchmark::State& state) {
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    kp::updater::test::SigningKey key;
    kp::updater::test::RawHttpServer server;
    const QByteArray hash(64, 'a');
    // The answer is signed once and served unchanged to every iteration. The argument sets the
    // length of the 'n' filler, so the second run verifies a body about 512 KB larger than its
    // entries.
    server.response = kp::updater::test::RawHttpServer::answer(
        200, key.signedBody("https://dl.example.org/a.exe " + hash + "&&https://dl.example.org/b.zip " + hash,
                            QByteArray(state.range(0), 'n')));
    kp::updater::RenovConfig config;
    config.productNo = QStringLiteral("AB 12");
    config.currentVersion = QStringLiteral("3.2.10.1234");
    config.softwareName = QStringLiteral("Board");
    config.url = QStringLiteral("127.0.0.1");
    config.port = server.port();
    for (auto _ : state) {
        const auto outcome = kp::updater::runCheck(config, key.publicBytes(), 1033, {5000, 1});
        if (outcome.kind != kp::updater::CheckOutcome::Kind::Entries) state.SkipWithError("no entries");
        benchmark::DoNotOptimize(outcome.entries.size());
    }
}
BENCHMARK(BM_UpdateCheckOnLoopback)->Arg(100)->Arg(512 * 1024)->Unit(benchmark::kMillisecond);

} // namespace
