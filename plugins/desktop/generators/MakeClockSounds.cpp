// Writes the desktop clock's sounds into a folder: Clock.wav, a short
// wooden tick, and Ring.wav, a bell ringing three times. 16-bit mono PCM
// at 22,050 samples a second.
#include "platform/sound/KpWaveFormat.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kRate = 22050;

void put(QByteArray& pcm, double v) {
    const int16_t s = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
    char b[2];
    qToLittleEndian(s, b);
    pcm.append(b, 2);
}

QByteArray tick() {
    QByteArray pcm;
    const int n = int(kRate * 0.04);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        put(pcm, 0.6 * std::exp(-t * 180) * std::sin(2 * M_PI * 1800 * t));
    }
    return pcm;
}

QByteArray ring() {
    QByteArray pcm;
    for (int strike = 0; strike < 3; ++strike) {
        const int n = int(kRate * 0.5);
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            const double e = std::exp(-t * 6);
            put(pcm, e * (0.5 * std::sin(2 * M_PI * 880 * t) + 0.25 * std::sin(2 * M_PI * 1760 * t) +
                          0.12 * std::sin(2 * M_PI * 2640 * t)));
        }
    }
    return pcm;
}

bool write(const QString& path, const QByteArray& pcm) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray header = kp::sound::WaveHeader(kp::sound::KpWaveFormat::pcm(16, 1, kRate), uint32_t(pcm.size()));
    return f.write(header) == header.size() && f.write(pcm) == pcm.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) return 1;
    if (!write(folder.filePath(QStringLiteral("Clock.wav")), tick()) || !write(folder.filePath(QStringLiteral("Ring.wav")), ring())) {
        std::fprintf(stderr, "could not write the clock sounds into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
