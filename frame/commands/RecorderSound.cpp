#include "frame/commands/RecorderSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QFileInfo>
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
    // Never over an existing file.
    if (QFileInfo::exists(path)) {
        qCWarning(recorderSoundLog) << "no sound file at" << path << "(it exists)";
        return false;
    }
    m_sound = std::make_unique<kp::sound::KpSoundFile>(path, &format);
    if (m_sound->mode() != kp::sound::KpSoundFile::modeWriting) {
        m_sound.reset();
        qCWarning(recorderSoundLog) << "no sound file at" << path;
        return false;
    }
    m_sound->SetDataLimit(m_limit);
    return true;
}

void RecorderSoundFile::setDataLimit(qint64 bytes) {
    m_limit = bytes;
    if (m_sound) m_sound->SetDataLimit(bytes);
}

bool RecorderSoundFile::write(const char* bytes, qint64 length) {
    if (!isOpen()) return false;
    const qint64 written = m_sound->WriteWholeFrames(bytes, length);
    m_dataBytes = m_sound->dataBytes();
    if (written < length) {
        qCWarning(recorderSoundLog) << "the sound file is full; the recording goes on without sound";
        complete();
        return false;
    }
    return true;
}

bool RecorderSoundFile::complete() {
    if (!m_sound) return false;
    const bool ok = m_sound->Complete();
    m_sound.reset();
    return ok;
}

RecorderSoundCapture::RecorderSoundCapture(RecorderSoundFile& file) : m_file(file) {}

RecorderSoundCapture::~RecorderSoundCapture() { stop(); }

bool RecorderSoundCapture::start() {
    stop();
    if (!m_file.isOpen()) return false;
    const KpWaveFormat& w = m_file.format();
    m_capture = kp::sound::CreateDeviceCapture();
    // Blocks of 1,000 sample frames, three queued, as the device's buffer.
    const qint64 block = 1000 * std::max<qint64>(1, w.blockAlign);
    const bool opened = m_capture->Open(w, block, [this](kp::sound::KpBuffer& buffer) {
        // A short write ends the sound; stopping the device waits for the
        // event loop, never inside the device's own notification.
        if (m_capture && !m_file.write(buffer.data(), buffer.length()))
            QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
    });
    if (!opened) {
        m_capture.reset();
        return false;
    }
    return true;
}

void RecorderSoundCapture::stop() {
    if (!m_capture) return;
    std::unique_ptr<kp::sound::KpAudioCapture> capture = std::move(m_capture);
    capture->Stop();
    capture->Close();
}

} // namespace kp::frame
