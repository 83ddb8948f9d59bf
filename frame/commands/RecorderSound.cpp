/*
 * Picks a recording format the microphone supports, records into a wave file and keeps that sound
 * in step with the picture. Device blocks go from RecorderSoundCapture to the time line, which
 * turns clock times into byte positions, fills gaps with silence, cuts what came before the
 * picture's first moment and writes the rest to the RecorderSoundFile. The order is create, start,
 * markOrigin, stop, then complete on the file, which stop leaves open. AlignRecorderSound works
 * apart from this, on a finished file.
 */
#include "frame/commands/RecorderSound.h"

#include "platform/win/KpClock.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

Q_LOGGING_CATEGORY(recorderSoundLog, "kp.frame.recorder.sound")

namespace kp::frame {

using kp::sound::KpWaveFormat;

namespace {
struct Row {
    int bits, channels, rate;
};
// The order is the preference, and the place in it is returned as a number, so moving a row
// changes that number too.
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

// The first supported row wins: 16-bit mono at 22050 gives 1, 8-bit mono at 44100 gives 9. The
// number 0 marks the fallback, whose format is the same as row 2, so only the number tells them
// apart.
RecorderSoundFormat ChooseRecorderSoundFormat(const std::function<bool(int, int, int)>& supported) {
    for (int i = 0; i < int(std::size(kOrder)); ++i) {
        const Row& r = kOrder[i];
        if (supported && supported(r.bits, r.channels, r.rate))
            return {KpWaveFormat::pcm(uint16_t(r.bits), uint16_t(r.channels), uint32_t(r.rate)), i + 1};
    }
    return {KpWaveFormat::pcm(8, 1, 22050), 0};
}

RecorderSoundFormat ChooseRecorderSoundFormat(const QAudioDevice& device) {
    // The empty function is spelled out to reach the other overload; it supports nothing and so
    // yields the fallback.
    if (device.isNull()) return ChooseRecorderSoundFormat(std::function<bool(int, int, int)>());
    return ChooseRecorderSoundFormat(
        [&device](int bits, int channels, int rate) { return device.isFormatSupported(audioFormat(bits, channels, rate)); });
}

bool RecorderSoundFile::create(const QString& path, const KpWaveFormat& format) {
    // Ends a file still open from an earlier recording before its path and format are replaced.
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
    // Read before complete() drops m_sound, so the count stays available after the file is closed.
    m_dataBytes = m_sound->dataBytes();
    if (written < length) {
        qCWarning(recorderSoundLog) << "the sound file is full; the recording goes on without sound";
        complete();
        return false;
    }
    return true;
}

// Returns true only for the call that really ends the file; with no file open it returns false.
bool RecorderSoundFile::complete() {
    if (!m_sound) return false;
    const bool ok = m_sound->Complete();
    m_sound.reset();
    return ok;
}

// Changes the front of the sound so that it lasts `seconds` and its end meets the end of the
// picture: silence is put before a short sound, and the beginning of a long one is cut. At 22050
// Hz, 16-bit mono, 10 seconds are 441,000 bytes; if 400,000 are held, 41,000 bytes of silence go
// in front.
bool AlignRecorderSound(const QString& path, double seconds) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.size() < kp::sound::kWaveHeaderBytes) return false;
    const QByteArray header = in.read(kp::sound::kWaveHeaderBytes);
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(header.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(header.constData() + at); };
    // Only PCM with an 18-byte format chunk passes: that puts "data" at 38 and its length at 42.
    if (!header.startsWith("RIFF") || header.mid(38, 4) != "data" || u16(20) != 1) return false;
    const KpWaveFormat format = KpWaveFormat::pcm(u16(34), u16(22), u32(24));
    const qint64 align = std::max<qint64>(1, format.blockAlign);
    // The smaller of the stated and the real length, cut to whole frames: 1001 bytes with 2-byte
    // frames count as 1000.
    const qint64 held = std::min<qint64>(u32(42), in.size() - kp::sound::kWaveHeaderBytes) / align * align;
    const qint64 wanted = qint64(seconds * format.samplesPerSec) * align;
    if (std::llabs(wanted - held) < align * qint64(format.samplesPerSec) / 100) return true; // within 10 ms
    const QString aligned = path + QStringLiteral(".aligned");
    // A leftover must go, since create refuses a path that exists.
    QFile::remove(aligned);
    RecorderSoundFile out;
    if (!out.create(aligned, format)) return false;
    bool ok = true;
    if (wanted > held) {
        const QByteArray quiet(qsizetype(std::min<qint64>(wanted - held, 1 << 24)), format.bitsPerSample == 8 ? char(0x80) : char(0));
        for (qint64 left = wanted - held; left > 0 && ok; left -= quiet.size())
            ok = out.write(quiet.constData(), std::min<qint64>(left, quiet.size()) / align * align);
    } else {
        in.seek(kp::sound::kWaveHeaderBytes + (held - wanted));
    }
    for (qint64 left = std::min(held, wanted); left > 0 && ok;) {
        const QByteArray chunk = in.read(std::min<qint64>(left, 1 << 20));
        if (chunk.isEmpty()) break;
        ok = out.write(chunk.constData(), chunk.size());
        left -= chunk.size();
    }
    // complete() stands first so that it runs even after a failed write.
    ok = out.complete() && ok;
    in.close();
    // Put in place in one step: the sound is whole, old or new.
    if (!ok || std::rename(QFile::encodeName(aligned).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(aligned);
        qCWarning(recorderSoundLog) << "the sound" << path << "could not be fitted to the picture";
        return false;
    }
    return true;
}

// --- the time line -----------------------------------------------------------------------

namespace {
qint64 nowMs() { return qint64(kp::win::currentClock().nanoseconds() / 1000000u); }
} // namespace

// Cut to whole frames before multiplying, so a position never splits a frame: 15 ms at 22050 Hz,
// 16-bit mono, is 330 frames or 660 bytes. Times before the start count as 0.
qint64 RecorderSoundTimeline::bytesAt(qint64 ms) const {
    const KpWaveFormat& w = m_file.format();
    const qint64 frames = std::max<qint64>(0, ms) * qint64(w.samplesPerSec) / 1000;
    return frames * std::max<qint64>(1, w.blockAlign);
}

// Does not move m_timeline; silence and flush do. Until the origin is known, m_held therefore
// holds exactly the bytes m_timeline has counted, which lets setOrigin cut by position.
bool RecorderSoundTimeline::put(const QByteArray& bytes) {
    if (!m_originKnown) {
        // Held until the picture's first moment; a picture that never comes
        // leaves the stop to take the start as the origin.
        m_held += bytes;
        return true;
    }
    qsizetype from = 0;
    // Sound from before the origin that had not arrived when the origin was set is dropped as it
    // comes.
    if (m_toDrop > 0) {
        from = qsizetype(std::min<qint64>(m_toDrop, bytes.size()));
        m_toDrop -= from;
    }
    return from >= bytes.size() || m_file.write(bytes.constData() + from, bytes.size() - from);
}

bool RecorderSoundTimeline::silence(qint64 bytes) {
    const KpWaveFormat& w = m_file.format();
    const qint64 align = std::max<qint64>(1, w.blockAlign);
    bytes -= bytes % align;
    // 8-bit sound is unsigned: its silence is the middle value.
    const char quiet = w.bitsPerSample == 8 ? char(0x80) : char(0);
    constexpr qint64 kChunk = 64 * 1024;
    bool ok = true;
    while (bytes > 0 && ok) {
        const qint64 n = std::min(bytes, kChunk - kChunk % align);
        ok = put(QByteArray(qsizetype(n), quiet));
        m_timeline += n;
        bytes -= n;
    }
    return ok;
}

void RecorderSoundTimeline::start(qint64 now) {
    m_startMs = now;
    m_timeline = 0;
    m_originKnown = false;
    m_held.clear();
    m_toDrop = 0;
    m_group.clear();
}

bool RecorderSoundTimeline::setOrigin(qint64 now) {
    if (m_originKnown) return true;
    // Brings the waiting group into m_held first, so that the cut covers all sound received so
    // far.
    if (!flush()) return false;
    m_originKnown = true;
    const qint64 origin = bytesAt(now - m_startMs);
    const qsizetype taken = qsizetype(std::min<qint64>(origin, m_held.size()));
    // With an origin 500 ms after the start, 22,050 bytes must go at 22050 Hz, 16-bit mono. If
    // 20,000 are held, all are dropped and 2,050 remain to be dropped later.
    m_toDrop = origin - taken;
    const QByteArray rest = m_held.mid(taken);
    m_held.clear();
    return put(rest);
}

// Only collects the bytes; they are passed on when a later block starts a new group, or by
// setOrigin or finish. The result therefore speaks of the previous group, not of this block.
bool RecorderSoundTimeline::block(const char* bytes, qint64 length, qint64 now) {
    if (length <= 0) return true;
    // Blocks that arrive together (the device hands over what it held) are
    // one stretch of sound that ended when the last of them arrived.
    bool ok = true;
    if (!m_group.isEmpty() && now - m_groupLastMs > kTogetherMs) ok = flush();
    m_group.append(bytes, qsizetype(length));
    m_groupLastMs = now;
    return ok;
}

bool RecorderSoundTimeline::flush() {
    if (m_group.isEmpty()) return true;
    const QByteArray group = std::exchange(m_group, QByteArray());
    // A later start than the time line has reached means sound the device
    // never handed over.
    const qint64 began = bytesAt(m_groupLastMs - m_startMs) - group.size();
    // A group of 2,000 bytes ending at 500 ms began at 20,050; with the time line at 10,000, a gap
    // of 10,050 is filled if it exceeds the tolerance. A group that seems to begin early is not
    // cut but simply follows on.
    if (began - m_timeline > bytesAt(kToleranceMs) && !silence(began - m_timeline)) return false;
    m_timeline += group.size();
    return put(group);
}

bool RecorderSoundTimeline::finish(qint64 now) {
    // Without a picture the start becomes the origin, so nothing is cut and the held sound is
    // written.
    bool ok = flush() && (m_originKnown || setOrigin(m_startMs));
    const qint64 end = bytesAt(now - m_startMs);
    if (ok && end > m_timeline) ok = silence(end - m_timeline);
    return ok;
}

// --- the microphone ------------------------------------------------------------------------

RecorderSoundCapture::RecorderSoundCapture(RecorderSoundFile& file) : m_file(file), m_timeline(file) {}

RecorderSoundCapture::~RecorderSoundCapture() { stop(); }

bool RecorderSoundCapture::start() {
    stop();
    if (!m_file.isOpen()) return false;
    const KpWaveFormat& w = m_file.format();
    m_capture = kp::sound::CreateDeviceCapture();
    // Before Open, because blocks may arrive as soon as the device is open.
    m_timeline.start(nowMs());
    // Blocks of 1,000 sample frames, three queued, as the device's buffer.
    const qint64 block = 1000 * std::max<qint64>(1, w.blockAlign);
    const bool opened = m_capture->Open(w, block, [this](kp::sound::KpBuffer& buffer) {
        // A short write ends the sound; stopping the device waits for the
        // event loop, never inside the device's own notification.
        // Blocks the device hands over while it stops are taken too.
        if (m_file.isOpen() && !m_timeline.block(buffer.data(), buffer.length(), nowMs()))
            QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
    });
    if (!opened) {
        m_capture.reset();
        return false;
    }
    return true;
}

void RecorderSoundCapture::markOrigin() {
    if (m_capture && m_file.isOpen()) m_timeline.setOrigin(nowMs());
}

void RecorderSoundCapture::stop() {
    if (!m_capture) return;
    // Moved out first, so a stop that was queued meanwhile finds nothing left to do.
    std::unique_ptr<kp::sound::KpAudioCapture> capture = std::move(m_capture);
    // What the device still holds arrives during its stop, then the
    // silence up to now.
    capture->Stop();
    capture->Close();
    // After Stop, so that the last blocks are counted before silence is added behind them.
    if (m_file.isOpen()) m_timeline.finish(nowMs());
}

} // namespace kp::frame
