// The lesson sound: the wave file written by hand (checked byte by byte and
// by Python's own wave reader), the recorder fed through the test capture,
// bad sound files, and the player's calls on its output.
#include "canvas/commands/KpSound.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace kp::sound;

namespace {

// The bytes step by 7 modulo 256, and since 7 is odd the pattern repeats only after 256 bytes. A
// capture block of 2,000 bytes is not a multiple of 256, so a lost, doubled or swapped block
// changes the data and fails the comparison.
QByteArray ramp(qint64 bytes) {
    QByteArray b(bytes, '\0');
    for (qint64 i = 0; i < bytes; ++i) b[i] = char(i * 7);
    return b;
}

// A file that can't be opened gives an empty array, the same as an empty file, so callers check
// the size or ask QFile::exists separately.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(LessonSound, OneSecondCaptureGivesTheKnownWaveHeader) {
    kptest::TempRoot root;
    const QString path = root.file(QStringLiteral("Unique.wav"));
    KpAudioRecorder recorder(std::make_unique<KpTestAudioCapture>());
    ASSERT_TRUE(recorder.Start(path));
    ASSERT_TRUE(recorder.Open());
    // The recorder owns the capture and this is a borrowed pointer. The cast holds because the
    // recorder was built with a KpTestAudioCapture just above.
    auto* capture = static_cast<KpTestAudioCapture*>(recorder.capture());
    EXPECT_EQ(capture->blockBytes(), 2000) << "1,000 frames of 2 bytes: 125 ms";
    EXPECT_EQ(capture->openedFormat(), KpWaveFormat::recorder());
    EXPECT_EQ(recorder.buffersQueued(), 3);
    const QByteArray sound = ramp(16000);
    // Feed returns the number of blocks delivered: 16,000 bytes in blocks of 2,000 make 8. At
    // 8,000 frames of 2 bytes that is one second.
    EXPECT_EQ(capture->Feed(sound), 8);
    recorder.StopRecording();

    const QByteArray bytes = fileBytes(path);
    // The header takes 46 bytes: 12 for RIFF and WAVE, 8 + 18 for the format chunk, and 8 for the
    // data chunk's name and length. The format chunk is 18 bytes, not 16, because it ends with a
    // two-byte extra size of zero.
    ASSERT_EQ(bytes.size(), 46 + 16000);
    const QByteArray expected = QByteArray::fromHex(
        "52494646" "a63e0000" "57415645"                    // "RIFF", 16,038 (the file less 8), "WAVE"
        "666d7420" "12000000"                               // "fmt ", 18
        "0100" "0100" "401f0000" "803e0000" "0200" "1000" "0000"  // PCM, mono, 8000, 16000, 2, 16, 0
        "64617461" "803e0000");                             // "data", 16,000
    // Compared as hex strings so that a failure prints a readable difference.
    EXPECT_EQ(bytes.left(46).toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(bytes.mid(46), sound);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part"))) << "the file was put in place whole";

    // Our reader and Python's agree on what was written.
    KpSoundFile reader(path, nullptr);
    ASSERT_EQ(reader.mode(), KpSoundFile::modeReading);
    EXPECT_EQ(reader.format(), KpWaveFormat::recorder());
    EXPECT_EQ(reader.dataBytes(), 16000);
    QByteArray back(16000, '\0');
    // The request is larger than both the data and the buffer, so Read has to cap it at the 16,000
    // bytes of the data chunk; a higher count would run past the end of back.
    EXPECT_EQ(reader.Read(back.data(), 20000), 16000);
    EXPECT_EQ(back, sound);
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import wave,sys;w=wave.open(sys.argv[1]);"
                                 "print(w.getnchannels(),w.getsampwidth(),w.getframerate(),w.getnframes())"),
                  path});
    // This is false when python3 can't be started as well as on a timeout, so the test needs
    // python3 on the path. The 8,000 frames expected below are 16,000 bytes at 2 bytes a frame.
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "1 2 8000 8000");
}

TEST(LessonSound, StoppingHandsBackQueuedBlocksAndAShortWriteStopsCapture) {
    kptest::TempRoot root;
    {
        const QString path = root.file(QStringLiteral("stop.wav"));
        KpAudioRecorder recorder(std::make_unique<KpTestAudioCapture>());
        recorder.Start(path);
        recorder.Open();
        auto* capture = static_cast<KpTestAudioCapture*>(recorder.capture());
        capture->Feed(ramp(3000));  // one block written, half a block waiting
        recorder.StopRecording();
        EXPECT_EQ(capture->resets, 1);
        EXPECT_FALSE(capture->isOpen());
        // The capture is still read and fed after StopRecording, so the recorder must keep the
        // object alive until it is itself destroyed.
        EXPECT_EQ(capture->Feed(ramp(4000)), 0) << "nothing is captured after stop";
        EXPECT_EQ(fileBytes(path).size(), 46 + 2000) << "the waiting half block is not written";
    }
    {
        const QString path = root.file(QStringLiteral("full.wav"));
        KpAudioRecorder recorder(std::make_unique<KpTestAudioCapture>());
        recorder.SetDataLimit(5000);  // the disk holds two and a half blocks
        recorder.Start(path);
        recorder.Open();
        auto* capture = static_cast<KpTestAudioCapture*>(recorder.capture());
        // Of the five blocks offered, two are written whole and the third only by half: 2,000 +
        // 2,000 + 1,000 = 5,000. The short block counts as delivered, and the last two are never
        // taken.
        EXPECT_EQ(capture->Feed(ramp(10000)), 3) << "the third block's short write stops the capture";
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_FALSE(capture->isOpen());
        // The recorder has let go of its file by now, which is why the path can be read back while
        // the recorder still exists.
        EXPECT_EQ(recorder.soundFile(), nullptr);
        KpSoundFile reader(path, nullptr);
        ASSERT_EQ(reader.mode(), KpSoundFile::modeReading) << "what was written is a complete file";
        EXPECT_EQ(reader.dataBytes(), 5000);
    }
    {
        KpAudioRecorder recorder(std::make_unique<KpTestAudioCapture>());
        // Set before Open, which is where the refusal shows: the result of Start is not checked
        // here.
        static_cast<KpTestAudioCapture*>(recorder.capture())->refuseOpen = true;
        recorder.Start(root.file(QStringLiteral("none.wav")));
        EXPECT_FALSE(recorder.Open()) << "no input device";
    }
}

TEST(LessonSound, MissingOrCorruptFilesLeaveThePlayerSilent) {
    kptest::TempRoot root;
    const QByteArray good = WaveHeader(KpWaveFormat::recorder(), 4) + QByteArray("abcd");
    // Patches a copy of the good file with a little-endian 32-bit value. Offset 16 holds the
    // format chunk's length and offset 42 the data chunk's length.
    auto withLength = [&](int offset, uint32_t value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + offset);
        return b;
    };
    // The missing and the empty file share the same empty bytes and differ only in exists. Cutting
    // at 38 bytes ends the file exactly after the format chunk (12 + 8 + 18). The length
    // 0xFFFFFFF0 also tests for wrapping: added to the chunk's start at 20 in 32 bits it would
    // give 4, which looks like a position inside the file. Byte 22 is the low byte of the channel
    // count, whose high byte is already zero.
    const struct {
        const char* name;
        QByteArray bytes;
        bool exists;
    } cases[] = {
        {"missing", {}, false},
        {"empty", {}, true},
        {"not RIFF", QByteArray("RIFX") + good.mid(4), true},
        {"not WAVE", good.left(8) + "AVI " + good.mid(12), true},
        {"data longer than the file", withLength(42, 0x7FFFFFFF), true},
        {"format too short", withLength(16, 8), true},
        {"format chunk past the end", withLength(16, 0xFFFFFFF0u), true},
        {"no data chunk", good.left(38), true},
        {"zero channels", [&] { QByteArray b = good; b[22] = 0; return b; }(), true},
    };
    for (const auto& c : cases) {
        const QString path = root.file(QString::fromLatin1(c.name) + QStringLiteral(".wav"));
        if (c.exists) {
            // The file object lives only in this inner scope, so its buffered bytes are flushed
            // before the reader opens the path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        KpSoundFile reader(path, nullptr);
        EXPECT_EQ(reader.mode(), KpSoundFile::modeFailed) << c.name;
        char buffer[16];
        EXPECT_EQ(reader.Read(buffer, 16), 0) << c.name;
        auto output = std::make_unique<KpTestAudioOutput>();
        // Taken before the move, because output is null afterwards. It stays valid as long as the
        // player keeps the object.
        KpTestAudioOutput* out = output.get();
        KpRenderAudio player(std::move(output));
        EXPECT_FALSE(player.Load(path)) << c.name;
        // After a failed Load these calls must be accepted and go no further: the counters only
        // count up, so a sum of zero means none of them reached the output.
        player.Run();
        player.ApplySpeed(2.0f);
        player.SetPosition(100);
        player.Stop();
        EXPECT_EQ(out->runs + out->stops + out->pauses, 0) << c.name;
        EXPECT_TRUE(out->loaded.isEmpty()) << c.name;
    }
    // The counterpart to the cases above: the unaltered bytes do open, so each failure comes from
    // the one thing its row changed.
    const QString path = root.file(QStringLiteral("good.wav"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(good);
    // Here the file object is still in scope when the reader opens the path, so it has to be
    // closed by hand or the bytes could still sit in its buffer.
    f.close();
    KpSoundFile reader(path, nullptr);
    EXPECT_EQ(reader.mode(), KpSoundFile::modeReading);
}

TEST(LessonSound, PlayerRewindsOnStopAndIsSilentAwayFromNormalSpeed) {
    kptest::TempRoot root;
    const QString path = root.file(QStringLiteral("a.wav"));
    const KpWaveFormat format = KpWaveFormat::recorder();
    {
        // Passing a format opens the file for writing, while the readers pass null. The inner
        // scope destroys the writer before the player loads the path.
        KpSoundFile file(path, &format);
        file.Write(ramp(800).constData(), 800);
    }
    auto output = std::make_unique<KpTestAudioOutput>();
    KpTestAudioOutput* out = output.get();
    KpRenderAudio player(std::move(output));
    ASSERT_TRUE(player.Load(path));
    EXPECT_EQ(out->loaded, path);
    EXPECT_EQ(player.savedVolume(), -300);
    player.Run();
    EXPECT_TRUE(out->playing);
    player.Stop();
    EXPECT_EQ(out->position, 0);
    EXPECT_FALSE(out->playing) << "cued at the start, paused";
    // The rows run in order on one player. The rate is the reciprocal of the speed, and the final
    // 1.0 checks that the saved volume comes back after the silent rows.
    const struct {
        float speed;
        long volume;
        double rate;
    } speeds[] = {{1.0f, -300, 1.0}, {2.0f, -10000, 0.5}, {0.5f, -10000, 2.0}, {1.0f, -300, 1.0}};
    for (const auto& s : speeds) {
        player.ApplySpeed(s.speed);
        EXPECT_EQ(out->volume, s.volume) << s.speed;
        EXPECT_DOUBLE_EQ(out->rate, s.rate) << s.speed;
    }
    player.ClearRender();
    EXPECT_EQ(out->releases, 1);
    player.Run();
    // The one run counted is the call made before Stop. Reading the counters here also relies on
    // ClearRender keeping the output object itself alive.
    EXPECT_EQ(out->runs, 1) << "a released player is silent";
}

TEST(LessonSound, DeviceCaptureOpensOnARealMicrophone) {
    // GTEST_SKIP returns from the test, so nothing below runs without a device.
    if (!HasAudioInput()) GTEST_SKIP() << "this machine has no audio input device";
    kptest::TempRoot root;
    KpAudioRecorder recorder;  // the device capture
    ASSERT_TRUE(recorder.Start(root.file(QStringLiteral("mic.wav"))));
    EXPECT_TRUE(recorder.Open());
    recorder.StopRecording();
    // Only the file's presence is checked, since how many blocks arrive between Open and
    // StopRecording depends on the device.
    EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("mic.wav"))));
}
