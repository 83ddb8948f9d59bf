// The screen recorder's sound: the microphone's format chosen from a fixed
// order of PCM formats, and a wave file in the recorder's temporary folder
// that the sound is appended to while the screen is recorded. A short write
// (a full disk) ends the sound; the picture goes on without it.
#pragma once

#include "platform/sound/KpSound.h"
#include "platform/sound/KpWaveFormat.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAudioDevice;

namespace kp::frame {

// The chosen format and its row in the order of preference (1..12; 0 for
// the fallback 8 bits, mono, 22,050 samples per second).
struct RecorderSoundFormat {
    kp::sound::KpWaveFormat format;
    int row = 0;
};

// The first format the device takes, in the order 22,050 Hz, then 11,025 Hz,
// then 44,100 Hz (each: 16-bit mono, 8-bit mono, 8-bit stereo, 16-bit stereo
// at 22,050 Hz; 8/16-bit mono, then 8/16-bit stereo at the other two rates).
RecorderSoundFormat ChooseRecorderSoundFormat(const std::function<bool(int bits, int channels, int rate)>& supported);
RecorderSoundFormat ChooseRecorderSoundFormat(const QAudioDevice& device);

// The sound file of one recording, over the suite's wave file (written
// beside its name and put in place when complete).
class RecorderSoundFile {
public:
    RecorderSoundFile() = default;
    ~RecorderSoundFile() { complete(); }
    RecorderSoundFile(const RecorderSoundFile&) = delete;
    RecorderSoundFile& operator=(const RecorderSoundFile&) = delete;

    // Creates the file (never over an existing one) with the header of an empty sound.
    bool create(const QString& path, const kp::sound::KpWaveFormat& format);
    // Appends sound; a short write ends the sound (the file is completed
    // with what reached it) and answers false.
    bool write(const char* bytes, qint64 length);
    // Writes the RIFF and "data" sizes and closes; true when the file is whole.
    bool complete();
    bool isOpen() const { return m_sound && m_sound->mode() == kp::sound::KpSoundFile::modeWriting; }
    qint64 dataBytes() const { return m_dataBytes; }
    const QString& path() const { return m_path; }
    const kp::sound::KpWaveFormat& format() const { return m_format; }
    // The most sound bytes the file takes (a smaller disk in tests).
    void setDataLimit(qint64 bytes);

private:
    std::unique_ptr<kp::sound::KpSoundFile> m_sound;
    QString m_path;
    kp::sound::KpWaveFormat m_format;
    qint64 m_dataBytes = 0;
    qint64 m_limit = kp::sound::KpSoundFile::kMaxData;
};

// Makes a completed sound file of the recorder last `seconds`, ending as it
// ends: its head is cut, or silence put before it. False when the file
// cannot be read or written again (it is then left as it was).
bool AlignRecorderSound(const QString& path, double seconds);

// Puts the microphone's blocks on the recording's time line, so that the
// sound lasts the recorded time and stays in step with the picture: a block
// is placed where the clock says it was heard (it ended when it arrived);
// what the device never delivered (its start-up, a stall) becomes silence;
// the sound before the picture's first moment (the origin) is left out, and
// at the stop silence fills up to the stop. Times are milliseconds of one
// clock.
class RecorderSoundTimeline {
public:
    explicit RecorderSoundTimeline(RecorderSoundFile& file) : m_file(file) {}
    // The capture starts: the time line's zero until the origin is known.
    void start(qint64 nowMs);
    // The picture's first moment: the sound from here on is written.
    bool setOrigin(qint64 nowMs);
    bool hasOrigin() const { return m_originKnown; }
    // A block that arrived at nowMs; false once the file took no more.
    bool block(const char* bytes, qint64 length, qint64 nowMs);
    // The stop at nowMs: silence up to it (the origin is the start when
    // none was given).
    bool finish(qint64 nowMs);
    // A gap shorter than this is not filled (the device's own jitter).
    static constexpr qint64 kToleranceMs = 30;
    // Blocks arriving within this of each other arrived together.
    static constexpr qint64 kTogetherMs = 5;

private:
    qint64 bytesAt(qint64 ms) const;
    bool flush();
    bool put(const QByteArray& bytes);
    bool silence(qint64 bytes);

    RecorderSoundFile& m_file;
    qint64 m_startMs = 0;
    qint64 m_timeline = 0;  // bytes of the time line so far, from the start
    bool m_originKnown = false;
    QByteArray m_held;      // before the origin is known
    QByteArray m_group;     // blocks that arrived together, not yet placed
    qint64 m_groupLastMs = 0;
    qint64 m_toDrop = 0;    // bytes before the origin still to leave out
};

// The default microphone feeding a sound file; without a microphone, or
// when it takes none of the formats, the recording simply has no sound.
// The blocks go through a time line (above) on the suite's clock.
class RecorderSoundCapture : public QObject {
public:
    explicit RecorderSoundCapture(RecorderSoundFile& file);
    ~RecorderSoundCapture() override;
    // Opens the default input in the file's format and starts it.
    bool start();
    // The picture's first moment (now, on the suite's clock).
    void markOrigin();
    bool hasOrigin() const { return m_timeline.hasOrigin(); }
    // Takes what the device still holds, then fills the sound up to now.
    void stop();
    bool running() const { return m_capture != nullptr; }

private:
    RecorderSoundFile& m_file;
    RecorderSoundTimeline m_timeline;
    std::unique_ptr<kp::sound::KpAudioCapture> m_capture;
};

} // namespace kp::frame
