// Sound of the suite: a wave file written and read by hand (RIFF "WAVE"
// with an 18-byte "fmt " chunk and a "data" chunk), the recorder that
// captures the microphone into it block by block, and the output a player
// plays it through. The devices sit behind two small interfaces: Qt
// Multimedia in the product, and a capture and an output of our own that
// tests feed and read. One shared library, so the canvas's lesson sound and
// the frame's screen recorder use one copy.
#pragma once

#include "platform/sound/KpWaveFormat.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace kp::sound {

// One block of sound bytes; frees them only when it owns them.
class KpBuffer {
public:
    KpBuffer() = default;
    KpBuffer(char* bytes, qint64 length, bool owns) : m_bytes(bytes), m_length(length), m_owns(owns) {}
    explicit KpBuffer(qint64 length) : m_bytes(new char[size_t(length)]()), m_length(length), m_owns(true) {}
    ~KpBuffer() {
        if (m_owns) delete[] m_bytes;
    }
    KpBuffer(const KpBuffer&) = delete;
    KpBuffer& operator=(const KpBuffer&) = delete;
    char* data() const { return m_bytes; }
    qint64 length() const { return m_length; }
    bool owns() const { return m_owns; }

private:
    char* m_bytes = nullptr;
    qint64 m_length = 0;
    bool m_owns = false;
};

// The format of a sound file, by default 22,050 samples per second.
class KpSoundBase {
public:
    virtual ~KpSoundBase() = default;
    const KpWaveFormat& format() const { return m_format; }
    int blockCount() const { return m_blockCount; }

protected:
    KpWaveFormat m_format;
    int m_blockCount = 1000;
};

// A wave file. Constructed with a format it is created for writing (into a
// name beside the path, renamed into place when it is completed); without
// one it is opened for reading and checked: every chunk length must fit in
// the file.
class KpSoundFile : public KpSoundBase {
public:
    enum Mode { modeFailed = 0, modeReading = 1, modeWriting = 2 };
    // The longest "data" chunk a RIFF file can describe.
    static constexpr qint64 kMaxData = qint64(0xFFFFFFFFu) - 46;

    KpSoundFile(const QString& path, const KpWaveFormat* format);
    // Completes (chunk sizes written) and closes.
    ~KpSoundFile() override;
    KpSoundFile(const KpSoundFile&) = delete;
    KpSoundFile& operator=(const KpSoundFile&) = delete;

    Mode mode() const { return m_mode; }
    const QString& path() const { return m_path; }
    // Appends sound bytes (writing mode only); answers the bytes written,
    // which is fewer when the disk or the data limit is reached.
    qint64 Write(const char* bytes, qint64 length);
    // As Write, but whole sample frames only: a write cut short by the disk
    // or the limit keeps the file ending on a whole frame.
    qint64 WriteWholeFrames(const char* bytes, qint64 length);
    // Reads from the "data" chunk (reading mode only).
    qint64 Read(char* bytes, qint64 length);
    qint64 dataBytes() const { return m_dataBytes; }
    // The data limit (for a file that must stay small).
    void SetDataLimit(qint64 bytes) { m_limit = std::min(bytes, kMaxData); }
    // Writes the chunk sizes and puts the file in place; done by the destructor.
    bool Complete();

private:
    bool openForReading();
    QString m_path;
    Mode m_mode = modeFailed;
    QFile m_file;
    qint64 m_dataStart = 0;
    qint64 m_dataBytes = 0;
    qint64 m_readPos = 0;
    qint64 m_limit = kMaxData;
};

// --- capture ------------------------------------------------------------------------------

// The input device: filled blocks go to `filled` on the user-interface thread.
class KpAudioCapture {
public:
    virtual ~KpAudioCapture() = default;
    virtual bool Open(const KpWaveFormat& format, qint64 blockBytes, std::function<void(KpBuffer&)> filled) = 0;
    // Hands back every queued block without filling it.
    virtual bool Reset() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual int Queued() const = 0;
};

// The default microphone through Qt Multimedia.
std::unique_ptr<KpAudioCapture> CreateDeviceCapture();
// True when the machine has an audio input.
bool HasAudioInput();
bool HasAudioOutput();

// A capture the caller feeds: Feed cuts the bytes into blocks of the opened
// size and hands each over as the device would.
class KpTestAudioCapture final : public KpAudioCapture {
public:
    bool refuseOpen = false;
    bool Open(const KpWaveFormat& format, qint64 blockBytes, std::function<void(KpBuffer&)> filled) override;
    bool Reset() override;
    void Stop() override { m_started = false; }
    void Close() override;
    int Queued() const override { return m_open ? m_queued : 0; }
    // Feeds bytes; answers the blocks handed over.
    int Feed(const QByteArray& bytes);
    bool isOpen() const { return m_open; }
    qint64 blockBytes() const { return m_block; }
    KpWaveFormat openedFormat() const { return m_format; }
    int resets = 0;

private:
    bool m_open = false;
    bool m_started = false;
    int m_queued = 0;
    qint64 m_block = 0;
    KpWaveFormat m_format;
    QByteArray m_pending;
    std::function<void(KpBuffer&)> m_filled;
};

// Captures into a wave file, block by block (1,000 sample frames each).
class KpAudioRecorder {
public:
    explicit KpAudioRecorder(std::unique_ptr<KpAudioCapture> capture = nullptr);
    virtual ~KpAudioRecorder();

    // Prepares a recording into a new file at `path` (an old one is deleted).
    bool Start(const QString& path);
    // Opens the input and starts capturing; false without a device.
    bool Open();
    // A filled block: written while recording; a short write stops capturing.
    void OnData(KpBuffer& buffer);
    // Stops capturing and completes the file.
    void StopRecording();

    bool isRecording() const { return m_recording; }
    int buffersQueued() const { return m_capture ? m_capture->Queued() : 0; }
    int samplesPerBuffer() const { return m_samplesPerBuffer; }
    const KpWaveFormat& format() const { return m_format; }
    KpSoundFile* soundFile() const { return m_file.get(); }
    KpAudioCapture* capture() const { return m_capture.get(); }
    // A data limit for the next file (tests of a full disk).
    void SetDataLimit(qint64 bytes) { m_limit = bytes; }

private:
    void stopCapture();
    std::unique_ptr<KpAudioCapture> m_capture;
    std::unique_ptr<KpSoundFile> m_file;
    KpWaveFormat m_format = KpWaveFormat::recorder();
    QString m_path;
    bool m_recording = false;
    int m_samplesPerBuffer = 1000;
    qint64 m_limit = KpSoundFile::kMaxData;
};

// --- playback -----------------------------------------------------------------------------

// The output device for one sound file.
class KpAudioOutput {
public:
    virtual ~KpAudioOutput() = default;
    virtual bool Load(const QString& path) = 0;
    virtual void Run() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Hundredths of a decibel: 0 full, -10000 silent.
    virtual long Volume() const = 0;
    virtual void SetVolume(long volume) = 0;
    virtual void SetRate(double rate) = 0;
    // 100-ns units.
    virtual void SetPosition(int64_t position) = 0;
    virtual void Release() = 0;
};

std::unique_ptr<KpAudioOutput> CreateDeviceOutput();

// An output that only records what it was told.
class KpTestAudioOutput final : public KpAudioOutput {
public:
    bool Load(const QString& path) override {
        loaded = path;
        return true;
    }
    void Run() override { ++runs, playing = true; }
    void Pause() override { ++pauses, playing = false; }
    void Stop() override { ++stops, playing = false; }
    long Volume() const override { return volume; }
    void SetVolume(long v) override { volume = v; }
    void SetRate(double r) override { rate = r; }
    void SetPosition(int64_t p) override { position = p; }
    void Release() override { ++releases; }

    QString loaded;
    int runs = 0, pauses = 0, stops = 0, releases = 0;
    bool playing = false;
    long volume = -300;
    double rate = 1.0;
    int64_t position = -1;
};

} // namespace kp::sound
