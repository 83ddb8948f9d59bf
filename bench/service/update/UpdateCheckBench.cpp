// Verifying and hashing a 50 MB update package as the online update does it
// (md5, then the prehashed signature), beside b2sum on the same file. The
// peak-memory counter is the process's high-water mark growth in kB. The
// check's row carries its reference, b2sum on the same file in the same run
// ("b2sum_ms", the best of three), and "x_b2sum", the check's mean over it.
#include "bench/support/BestOf.h"
#include "bench/support/Reference.h"
#include "service/tools/update/UpdateSignature.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sys/resource.h>

namespace {

struct Package {
    QTemporaryDir dir;
    QString path;
    QByteArray key;
    QByteArray signature;
    Package() {
        (void)sodium_init();
        path = dir.filePath("Gallion.7z");
        QFile f(path);
        (void)f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < 50; ++i) {
            randombytes_buf(block.data(), size_t(block.size()));
            f.write(block);
        }
        f.close();
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        const QByteArray id(8, '\1');
        key = QByteArray("Ed") + id + QByteArray(reinterpret_cast<char*>(pk), sizeof pk);
        // The prehashed kind: the digest of the file is signed.
        crypto_generichash_state st;
        crypto_generichash_init(&st, nullptr, 0, crypto_generichash_BYTES_MAX);
        (void)f.open(QIODevice::ReadOnly);
        while (!f.atEnd()) {
            const QByteArray part = f.read(1 << 16);
            crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(part.constData()), size_t(part.size()));
        }
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&st, digest, sizeof digest);
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr, digest, sizeof digest, sk);
        const QByteArray comment = "timestamp:1";
        const QByteArray both = sig + comment;
        QByteArray global(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(global.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(both.constData()), size_t(both.size()), sk);
        signature = "untrusted comment: bench\n" + (QByteArray("ED") + id + sig).toBase64() + "\ntrusted comment: " +
                    comment + "\n" + global.toBase64() + "\n";
    }
};

Package& package() {
    static Package p;
    return p;
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// b2sum over the package, once; false when the tool is missing or fails.
bool runB2sum(const Package& p) {
    QProcess b2;
    b2.start("b2sum", {p.path});
    return b2.waitForFinished(60000) && b2.exitStatus() == QProcess::NormalExit && b2.exitCode() == 0;
}

void BM_VerifyAndHashPackage(benchmark::State& state) {
    Package& p = package();
    const long before = peakKb();
    const auto start = kpbench::Clock::now();
    for (auto _ : state) {
        QByteArray md5;
        if (!kp::update::VerifyFileSignature(p.path, p.signature, p.key, &md5)) state.SkipWithError("signature refused");
        benchmark::DoNotOptimize(md5);
    }
    const double ours = kpbench::secondsSince(start) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["peak_growth_kB"] = double(peakKb() - before);
    bool b2sumRan = true;
    const double b2sum = kpbench::bestOf([&] { b2sumRan = runB2sum(p) && b2sumRan; }, 3);
    if (b2sumRan) {
        state.counters["b2sum_ms"] = b2sum * 1000.0;
        state.counters["x_b2sum"] = ours / b2sum;
        kpbench::reference(state, "b2sum_ms (b2sum on the same file)");
    } else {
        kpbench::reference(state, "b2sum (not run: the tool is missing or failed)");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 50 * (1 << 20));
}
BENCHMARK(BM_VerifyAndHashPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_B2sumTool(benchmark::State& state) {
    Package& p = package();
    for (auto _ : state) {
        if (!runB2sum(p)) state.SkipWithError("b2sum failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 50 * (1 << 20));
}
BENCHMARK(BM_B2sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
