// Sound files for the tests and benchmarks of sound items: a mono PCM
// wave file around the samples given.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace kptest {

// The bytes of a mono PCM wave file: `rate` samples a second of
// `bitsPerSample` bits (8 or 16), the samples as they are stored.
inline QByteArray monoPcmWave(int rate, int bitsPerSample, const QByteArray& samples) {
    QByteArray w("RIFF");
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        w.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        w.append(b, 2);
    };
    const int blockAlign = bitsPerSample / 8;
    u32(quint32(36 + samples.size()));
    w.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(rate));
    u32(quint32(rate * blockAlign));
    u16(quint16(blockAlign));
    u16(quint16(bitsPerSample));
    w.append("data");
    u32(quint32(samples.size()));
    return w + samples;
}

} // namespace kptest
