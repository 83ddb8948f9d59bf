// The lesson sound's devices through Qt Multimedia: the default microphone
// (QAudioSource, pull of whole blocks on the user-interface thread) and a
// media player for the wave file.
#include "platform/sound/KpSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <cmath>

namespace kp::sound {
namespace {

// Runs the microphone in pull mode: readyRead leads to drain, which cuts the byte stream into
// blocks of m_block bytes and passes them to the callback. A non-null m_source marks the capture
// as open, and code that runs after a callback tests it again, since the callback may have closed
// the capture.
class KpDeviceCapture final : public KpAudioCapture {
public:
    bool Open(const KpWaveFormat& format, qint64 blockBytes, std::function<void(KpBuffer&)> filled) override {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull() || blockBytes <= 0) return false;
        QAudioFormat f;
        f.setSampleRate(int(format.samplesPerSec));
        f.setChannelCount(format.channels);
        // Eight bits means unsigned samples, as PCM wave files store them; any other depth is
        // captured as signed 16-bit.
        f.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        if (!device.isFormatSupported(f)) return false;
        m_block = blockBytes;
        m_filled = std::move(filled);
        m_source = std::make_unique<QAudioSource>(device, f);
        // The size is set before start, because Qt ignores a change made once the source is
        // running.
        m_source->setBufferSize(int(blockBytes * 3));  // three blocks queued, as the recorder asks
        m_io = m_source->start();
        if (!m_io) {
            m_source.reset();
            return false;
        }
        // The device m_io belongs to the source, so this connection ends when the source is
        // destroyed.
        QObject::connect(m_io, &QIODevice::readyRead, [this] { drain(); });
        return true;
    }
    bool Reset() override {
        if (!m_source) return false;
        m_source->reset();
        m_pending.clear();
        return true;
    }
    void Stop() override {
        if (!m_source) return;
        // The blocks the device still holds are handed over first: a stop
        // discards what was not read.
        drain();
        // Tested again because a block handed over by drain may have led to Close.
        if (m_source) m_source->stop();
    }
    void Close() override {
        m_io = nullptr;
        m_source.reset();
        m_filled = nullptr;
    }
    int Queued() const override { return m_source ? 3 : 0; }

private:
    // Hands over whole blocks only. With 2,000-byte blocks and 4,500 bytes pending, two blocks go
    // out and 500 bytes wait for the next read.
    void drain() {
        if (!m_io) return;
        m_pending += m_io->readAll();
        while (m_pending.size() >= m_block && m_filled) {
            // The buffer lives for one pass of the loop, so the receiver has to use or copy the
            // bytes before it returns.
            KpBuffer buffer(m_block);
            memcpy(buffer.data(), m_pending.constData(), size_t(m_block));
            m_pending.remove(0, m_block);
            // A copy is called, since Close clears m_filled and would otherwise destroy the
            // function while it runs.
            auto filled = m_filled;
            filled(buffer);
            if (!m_source) return;  // the block stopped the capture
        }
    }

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_io = nullptr;
    qint64 m_block = 0;
    QByteArray m_pending;
    std::function<void(KpBuffer&)> m_filled;
};

class KpDeviceOutput final : public KpAudioOutput {
public:
    bool Load(const QString& path) override {
        if (QMediaDevices::defaultAudioOutput().isNull()) return false;
        m_audio = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_audio.get());
        m_player->setSource(QUrl::fromLocalFile(path));
        // The source loads asynchronously, so true means only that no error has been reported yet.
        return m_player->error() == QMediaPlayer::NoError;
    }
    void Run() override {
        if (m_player) m_player->play();
    }
    void Pause() override {
        if (m_player) m_player->pause();
    }
    void Stop() override {
        if (m_player) m_player->stop();
    }
    // Turns the linear gain into hundredths of a decibel: 0.5 gives 2000 * log10(0.5), about -602.
    // Zero gain has no logarithm and maps to -10000, as does a missing output.
    long Volume() const override {
        if (!m_audio) return -10000;
        const float v = m_audio->volume();
        return v <= 0.0f ? -10000 : long(std::lround(2000.0 * std::log10(double(v))));
    }
    // The inverse of Volume: -2000 gives a gain of 0.1, and -10000 or lower gives exact silence.
    void SetVolume(long volume) override {
        if (m_audio) m_audio->setVolume(volume <= -10000 ? 0.0f : float(std::pow(10.0, double(volume) / 2000.0)));
    }
    void SetRate(double rate) override {
        if (m_player) m_player->setPlaybackRate(rate);
    }
    void SetPosition(int64_t position) override {
        // From 100-ns units to the player's milliseconds: 15,000,000 becomes 1500.
        if (m_player) m_player->setPosition(position / 10000);
    }
    // The player goes first because it still refers to the audio output.
    void Release() override {
        m_player.reset();
        m_audio.reset();
    }

private:
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<QMediaPlayer> m_player;
};

} // namespace

std::unique_ptr<KpAudioCapture> CreateDeviceCapture() { return std::make_unique<KpDeviceCapture>(); }
std::unique_ptr<KpAudioOutput> CreateDeviceOutput() { return std::make_unique<KpDeviceOutput>(); }
bool HasAudioInput() { return !QMediaDevices::defaultAudioInput().isNull(); }
bool HasAudioOutput() { return !QMediaDevices::defaultAudioOutput().isNull(); }

} // namespace kp::sound
