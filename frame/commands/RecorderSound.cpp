#include "frame/commands/RecorderSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QLoggingCategory>
#include <QMediaDevices>

Q_LOGGING_CATEGORY(recorderSoundLog, "kp.frame.recorder.sound")

namespace kp::frame {

using kp::sound::KpWaveFormat;

namespace {
struct Row {
    int bits, channels, rate;
};
constexpr Row kOrder[] = {{16, 1, 22050}, {8, 1, 22050}, {8, 2, 22050}, {16, 2, 22050},
                          {8, 1, 11025},  {16, 1, 11025}, {8, 2, 11025}, {16, 2, 11025},
                          {8, 1, 44100},  {16, 1, 44100}, {8, 2, 44100}, {16, 2, 44100}};

QAudioFormat audioFormat(int bits, int channels, int rate) {
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return f;
}
} // namespace

RecorderSoundFormat ChooseRecorderSoundFormat(const std::function<bool(int, int, int)>& supported) {
    for (int i = 0; i < int(std::size(kOrder)); ++i) {
        const Row& r = kOrder[i];
        if (supported && supported(r.bits, r.channels, r.rate))
            return {KpWaveFormat::pcm(uint16_t(r.bits), uint16_t(r.channels), uint32_t(r.rate)), i + 1};
    }
    return {KpWaveFormat::pcm(8, 1, 22050), 0};
}

RecorderSoundFormat ChooseRecorderSoundFormat(const QAudioDevice& device) {
    if (device.isNull()) return ChooseRecorderSoundFormat(std::function<bool(int, int, int)>());
    return ChooseRecorderSoundFormat(
        [&device](int bits, int channels, int rate) { return device.isFormatSupported(audioFormat(bits, channels, rate)); });
}

bool RecorderSoundFile::create(const QString& path, const KpWaveFormat& format) {
    complete();
    m_path = path;
    m_format = format;
    m_dataBytes = 0;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCWarning(recorderSoundLog) << "no sound file at" << path << m_file.errorString();
        return false;
    }
    const QByteArray header = kp::sound::WaveHeader(format, 0);
    if (m_file.write(header) != header.size()) {
        m_file.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

bool RecorderSoundFile::write(const char* bytes, qint64 length) {
    if (!m_file.isOpen()) return false;
    const qint64 room = std::max<qint64>(0, m_limit - m_dataBytes);
    const qint64 wanted = std::min(length, room);
    // Whole sample frames only, so a short write leaves a playable file.
    const qint64 align = std::max<qint64>(1, m_format.blockAlign);
    qint64 written = wanted > 0 ? m_file.write(bytes, wanted - wanted % align) : 0;
    if (written < 0) written = 0;
    written -= written % align;
    m_dataBytes += written;
    if (written < length) {
        qCWarning(recorderSoundLog) << "the sound file is full; the recording goes on without sound";
        m_file.resize(kp::sound::kWaveHeaderBytes + m_dataBytes);
        complete();
        return false;
    }
    return true;
}

bool RecorderSoundFile::complete() {
    if (!m_file.isOpen()) return false;
    const QByteArray header = kp::sound::WaveHeader(m_format, uint32_t(m_dataBytes));
    const bool ok = m_file.seek(0) && m_file.write(header) == header.size() && m_file.flush();
    m_file.close();
    return ok;
}

RecorderSoundCapture::RecorderSoundCapture(RecorderSoundFile& file) : m_file(file) {}

RecorderSoundCapture::~RecorderSoundCapture() { stop(); }

bool RecorderSoundCapture::start() {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    const KpWaveFormat& w = m_file.format();
    const QAudioFormat f = audioFormat(w.bitsPerSample, w.channels, int(w.samplesPerSec));
    if (device.isNull() || !m_file.isOpen() || !device.isFormatSupported(f)) return false;
    m_source = std::make_unique<QAudioSource>(device, f);
    // Three blocks of 1,000 sample frames queued, as the device's buffer.
    m_source->setBufferSize(int(3 * 1000 * std::max<int>(1, w.blockAlign)));
    m_io = m_source->start();
    if (!m_io) {
        m_source.reset();
        return false;
    }
    connect(m_io, &QIODevice::readyRead, this, &RecorderSoundCapture::drain);
    return true;
}

void RecorderSoundCapture::drain() {
    if (!m_io) return;
    const QByteArray bytes = m_io->readAll();
    // A short write ends the sound; stopping the device waits for the event
    // loop, never inside the device's own notification.
    if (!bytes.isEmpty() && !m_file.write(bytes.constData(), bytes.size()))
        QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
}

void RecorderSoundCapture::stop() {
    if (!m_source) return;
    if (m_io) drain();
    m_source->stop();
    m_source.reset();
    m_io = nullptr;
}

} // namespace kp::frame
