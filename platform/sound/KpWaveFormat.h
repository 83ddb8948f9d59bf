// The wave format of a sound file (WAVEFORMATEX as the file stores it) and
// the 46-byte header of a PCM wave file: RIFF "WAVE", an 18-byte "fmt "
// chunk and the "data" chunk's head. Header-only, so the lesson sound and
// the frame's screen recorder write the same bytes from one definition.
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kp::sound {

struct KpWaveFormat {
    uint16_t formatTag = 1;  // PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;

    // The lesson recorder's format: 8,000 samples per second, mono, 16 bits.
    static KpWaveFormat recorder() { return {1, 1, 8000, 16000, 2, 16, 0}; }
    // A PCM format: block align and bytes per second follow from the rest.
    static KpWaveFormat pcm(uint16_t bits, uint16_t channels, uint32_t rate) {
        const uint16_t align = uint16_t(bits / 8 * channels);
        return {1, channels, rate, rate * align, align, bits, 0};
    }
    bool operator==(const KpWaveFormat&) const = default;
};

// Bytes before the sound in a PCM wave file: RIFF(12) + "fmt "(8 + 18) + "data"(8).
inline constexpr qint64 kWaveHeaderBytes = 46;

inline QByteArray WaveHeader(const KpWaveFormat& f, uint32_t dataBytes) {
    QByteArray h(kWaveHeaderBytes, '\0');
    char* p = h.data();
    const auto put16 = [](char* at, uint16_t v) { qToLittleEndian(v, at); };
    const auto put32 = [](char* at, uint32_t v) { qToLittleEndian(v, at); };
    memcpy(p, "RIFF", 4);
    put32(p + 4, uint32_t(std::min<qint64>(qint64(dataBytes) + kWaveHeaderBytes - 8, 0xFFFFFFFFll)));
    memcpy(p + 8, "WAVE", 4);
    memcpy(p + 12, "fmt ", 4);
    put32(p + 16, 18);  // the format with its extra-size field, no extra bytes
    put16(p + 20, f.formatTag);
    put16(p + 22, f.channels);
    put32(p + 24, f.samplesPerSec);
    put32(p + 28, f.avgBytesPerSec);
    put16(p + 32, f.blockAlign);
    put16(p + 34, f.bitsPerSample);
    put16(p + 36, 0);
    memcpy(p + 38, "data", 4);
    put32(p + 42, dataBytes);
    return h;
}

} // namespace kp::sound
