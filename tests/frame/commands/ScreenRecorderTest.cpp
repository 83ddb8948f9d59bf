// The screen recorder's sound, merge and save: the microphone format order,
// the wave file's bytes, ffmpeg's argument lists (a fake ffmpeg records what
// it got), the save flow's questions and files, and a real recording of an
// X display of the test's own with a generated tone.
#include "frame/commands/RecorderMerge.h"
#include "frame/commands/RecorderSave.h"
#include "frame/commands/RecorderSound.h"
#include "frame/commands/ScreenRecorder.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/TempRoot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <tuple>

using namespace kp::frame;
using kp::sound::KpWaveFormat;

namespace {

QByteArray hexBytes(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A file that can't be opened reads as empty, the same as a file with no bytes, so a caller that
// goes on to index the result has to check the size first.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RecorderSound, FormatFollowsTheOrderAndFallsBack) {
    using Offer = std::set<std::tuple<int, int, int>>;
    // The row counts from 1 in the order the formats are asked for; 0 marks the fallback, taken
    // when nothing was accepted.
    struct Case {
        Offer offer;
        int row, bits, channels, rate;
    };
    const Case cases[] = {
        {{{16, 2, 44100}}, 12, 16, 2, 44100},             // only 44.1 kHz 16-bit stereo: the twelfth row
        {{}, 0, 8, 1, 22050},                            // nothing: 8 bits, mono, 22,050 Hz
        {{{16, 2, 44100}, {8, 1, 11025}}, 5, 8, 1, 11025}, // the earlier row wins
        {{{16, 2, 22050}, {16, 1, 22050}}, 1, 16, 1, 22050},
        {{{8, 2, 22050}, {16, 2, 22050}}, 3, 8, 2, 22050},
    };
    for (const Case& c : cases) {
        // The callback plays the device and accepts just the formats of this case. With 16-bit
        // stereo at 44,100 Hz and 8-bit mono at 11,025 Hz both on offer, row 5 comes before row 12
        // and wins, although the later row sounds better.
        const RecorderSoundFormat chosen = ChooseRecorderSoundFormat(
            [&](int bits, int channels, int rate) { return c.offer.count({bits, channels, rate}) > 0; });
        EXPECT_EQ(chosen.row, c.row);
        EXPECT_EQ(chosen.format, KpWaveFormat::pcm(uint16_t(c.bits), uint16_t(c.channels), uint32_t(c.rate)));
        // The derived fields have to agree with the chosen format: 16-bit stereo at 44,100 Hz
        // gives 16 / 8 * 2 = 4 bytes a frame and 176,400 bytes a second.
        EXPECT_EQ(chosen.format.blockAlign, c.bits / 8 * c.channels);
        EXPECT_EQ(chosen.format.avgBytesPerSec, uint32_t(c.rate * c.bits / 8 * c.channels));
    }
}

TEST(RecorderSound, WaveFileHasTheKnownHeaderAndMatchingSizes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("temp001.wav"));
    const KpWaveFormat format = KpWaveFormat::pcm(16, 1, 22050);
    {
        RecorderSoundFile file;
        ASSERT_TRUE(file.create(path, format));
        // Three seconds in blocks of 1,000 sample frames and one shorter tail.
        const QByteArray block(2000, '\x11');
        // 66 blocks of 2,000 bytes and the tail of 300 make 132,300 bytes, which is 3 seconds *
        // 22,050 frames * 2 bytes.
        for (int i = 0; i < 66; ++i) ASSERT_TRUE(file.write(block.constData(), block.size()));
        ASSERT_TRUE(file.write(block.constData(), 300));
        // Completed before the bytes are read back, since the sizes in the header depend on how
        // much was written.
        EXPECT_TRUE(file.complete());
    }
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 46 + 132300);
    // The numbers are little-endian. F2 04 02 00 at offset 4 is 132,338, the data plus the 38
    // header bytes that follow this field; the last four bytes, CC 04 02 00, are the 132,300 data
    // bytes. The format chunk is 18 bytes long, so the header has 12 + 8 + 18 + 8 = 46. Both sides
    // pass through toHex(' ') so that a mismatch prints readably.
    EXPECT_EQ(bytes.left(46).toHex(' '),
              hexBytes("52 49 46 46 F2 04 02 00 57 41 56 45 66 6D 74 20 12 00 00 00 01 00 01 00 22 56 00 00 "
                       "44 AC 00 00 02 00 10 00 00 00 64 61 74 61 CC 04 02 00")
                  .toHex(' '));
    // A file that already exists is never written over.
    RecorderSoundFile again;
    EXPECT_FALSE(again.create(path, format));
    EXPECT_EQ(readAll(path).size(), 46 + 132300);
}

TEST(RecorderSound, ShortWriteEndsTheSoundWithAWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.wav"));
    RecorderSoundFile file;
    ASSERT_TRUE(file.create(path, KpWaveFormat::pcm(16, 2, 44100)));
    file.setDataLimit(1001);  // a disk that fills in the middle of a sample frame
    const QByteArray block(4000, '\x22');
    // The limit lets 1,001 bytes in, but a frame of 16-bit stereo has 4, so the sound is cut back
    // to 250 whole frames, 1,000 bytes. The short write also closes the file, and the write after
    // it is refused.
    EXPECT_FALSE(file.write(block.constData(), block.size()));
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.write(block.constData(), block.size()));
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 46 + 1000);
    // The header describes what was kept, not what was handed in: 1,000 data bytes at offset 42,
    // and 1,000 + 38 at offset 4.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 42), 1000u);
    EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 4), 1038u);
}

// The microphone's blocks on the recording's time line, with the times a
// real device gives them: its first second never delivered, a stall in the
// middle, the picture's first moment later than the capture's start, and the
// stop. The sound lasts from the first picture to the stop, each block sits
// where it was heard, and the gaps are silence.
TEST(RecorderSound, BlocksSitWhereTheyWereHeardFromTheFirstPictureToTheStop) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timeline.wav"));
    const KpWaveFormat format = KpWaveFormat::pcm(16, 1, 22050);
    RecorderSoundFile file;
    ASSERT_TRUE(file.create(path, format));
    RecorderSoundTimeline line(file);
    const qint64 start = 5000;  // the clock's time when the capture started
    line.start(start);
    // 1,000-frame blocks (45 ms), each marked with its number.
    const auto block = [&](int n) { return QByteArray(2000, char(n)); };
    // Times are given from the capture's start. A block is handed over once it is full, so this is
    // the moment its sound ended, not the moment it began.
    const auto arrive = [&](int n, qint64 at) {
        const QByteArray b = block(n);
        return line.block(b.constData(), b.size(), start + at);
    };
    // Nothing for the device's first second; then blocks in step with the clock.
    int n = 1;
    // The silent first second plus one block. The clock steps by 45 ms while 1,000 frames last
    // 45.35 ms, so by their arrival times neighbouring blocks overlap by a fraction of a
    // millisecond.
    qint64 at = 1045;
    for (; at < 2000; at += 45) ASSERT_TRUE(arrive(n++, at));
    // By now 22 blocks have been handed in, at 1,045 to 1,990 ms, so the time line must also place
    // blocks that it got before it knew where its zero lies.
    ASSERT_TRUE(line.setOrigin(start + 300));  // the first picture, 0.3 s after the start
    // The number of the first block after the stall, 23. It arrives at 1,045 + 22 * 45 + 500 =
    // 2,535 ms.
    const int beforeStall = n;
    at += 500;  // the device stalls half a second
    for (; at < 4300; at += 45) ASSERT_TRUE(arrive(n++, at));
    ASSERT_TRUE(line.finish(start + 4600));
    ASSERT_TRUE(file.complete());
    const QByteArray data = readAll(path).mid(46);
    // 16-bit mono has two bytes a frame, so byte 44,100 is frame 22,050, or 1,000 ms.
    const auto msOf = [&](qsizetype byte) { return double(byte / 2) * 1000.0 / 22050.0; };
    // The stop at 4,600 ms less the origin at 300 ms gives 4,300 ms, however many blocks were
    // delivered in between.
    EXPECT_NEAR(msOf(data.size()), 4300.0, 2.0) << "the sound lasts from the first picture to the stop";
    // Searches for a whole block of the mark's byte. The marks start at 1, so the zero bytes of
    // silence can't be taken for a block.
    const auto firstOf = [&](int mark) { return data.indexOf(block(mark)); };
    // Block k ended when it arrived: it began 45 ms earlier, on the time line from the first picture.
    EXPECT_NEAR(msOf(firstOf(1)), 1045 - 45.35 - 300, 5.0);
    // Block 23 ended at 2,535 ms, began 45.35 ms earlier and is counted from the origin at 300 ms,
    // so it sits at about 2,190 ms. Were the stall not filled with silence, it would come half a
    // second too early.
    EXPECT_NEAR(msOf(firstOf(beforeStall)), 1045 + 45 * (beforeStall - 1) + 500 - 45.35 - 300, 5.0);
    EXPECT_EQ(data.left(firstOf(1)), QByteArray(firstOf(1), '\0')) << "silence before the first block";
    EXPECT_EQ(data.right(10), QByteArray(10, '\0')) << "silence up to the stop";
}

// --- the merge ----------------------------------------------------------------------------

namespace {

// Both programs are needed: the merge looks at its inputs with ffprobe before it runs ffmpeg, and
// the tests read the results with ffprobe.
bool haveFfmpeg() {
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

// Runs the real ffmpeg to make a test input.
bool makeMedia(const QStringList& arguments) {
    QProcess p;
    // An empty standard input together with -nostdin keeps ffmpeg from reading the terminal the
    // tests run in, where it could wait for a key.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
            QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-y")} + arguments);
    // A run that takes longer than 60 seconds counts as failed, like one with a nonzero exit code.
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// One second of a generated picture at 20 pictures a second, as the recorder writes it.
bool makeVideo(const QString& path, int seconds = 1) {
    // The codec matters: the merge copies the picture unchanged, so the tests look for
    // "mpeg4,video" in the merged file.
    return makeMedia({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=320x240:rate=20:duration=%1").arg(seconds), QStringLiteral("-c:v"),
                      QStringLiteral("mpeg4"), path});
}

// A tone of 440 Hz in the recorder's wave file.
bool makeTone(const QString& path, const KpWaveFormat& format, double seconds) {
    // Written through the same class as a recording, so the merge tests also show that ffmpeg can
    // read its header. One second of 16-bit mono at 22,050 Hz comes to 44,100 bytes.
    RecorderSoundFile file;
    if (!file.create(path, format)) return false;
    const int frames = int(seconds * format.samplesPerSec);
    QByteArray bytes;
    for (int i = 0; i < frames; ++i) {
        const double v = std::sin(2 * M_PI * 440 * i / double(format.samplesPerSec));
        for (int c = 0; c < format.channels; ++c) {
            // 8-bit wave samples are unsigned around 128, here from 28 to 228; 16-bit samples are
            // signed and stored low byte first. Mixing the two up would give noise instead of the
            // tone.
            if (format.bitsPerSample == 8) {
                bytes.append(char(uint8_t(128 + 100 * v)));
            } else {
                const int16_t s = int16_t(12000 * v);
                bytes.append(char(s & 0xFF)).append(char((s >> 8) & 0xFF));
            }
        }
    }
    return file.write(bytes.constData(), bytes.size()) && file.complete();
}

QString probe(const QStringList& arguments) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")), arguments);
    // Neither a timeout nor the exit code is reported. A failed probe gives back whatever text
    // there was, often none, and shows up in the caller's comparison.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One entry for each stream in the file's order, joined by semicolons, so a comparison checks the
// order too: "mpeg4,video;adpcm_ms,audio".
QString streamCodecs(const QString& path) {
    return probe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                  QStringLiteral("stream=codec_type,codec_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
        .replace('\n', ';');
}

// A program that appends its arguments (each ended by a NUL, each run by a
// newline) to a log and exits with the given code; "hang" makes it sleep.
QString writeFakeTool(const QString& folder, const QString& name, const QString& log, const QString& behaviour) {
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    // An argument can't contain a NUL, so the NUL marks its end where a space or a quote inside a
    // path would mislead. Appending with >> keeps earlier runs, which lets a test count them. The
    // log's path stands in single quotes in the script and so must not contain one itself.
    QString body = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '%1'\nprintf '\\n' >> '%1'\n").arg(log);
    body += behaviour + QStringLiteral("\n");
    f.write(body.toUtf8());
    // Closed before anyone starts it, since Linux refuses to run a program file that is still open
    // for writing.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

std::vector<QStringList> loggedRuns(const QString& log) {
    std::vector<QStringList> runs;
    for (const QByteArray& run : readAll(log).split('\n')) {
        // The log ends with a newline, so the last piece of the split is empty. A run without
        // arguments would be skipped in the same way.
        if (run.isEmpty()) continue;
        QStringList args;
        for (const QByteArray& a : run.split('\0')) args << QString::fromUtf8(a);
        args.removeLast();  // after the last NUL
        runs.push_back(args);
    }
    return runs;
}

} // namespace

TEST(RecorderMerge, ResultsFromTheRunAndTheProbe) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString ffprobe = ProbeProgramFor(ffmpeg);
    const QString video = dir.filePath(QStringLiteral("temp.avi"));
    const QString sound = dir.filePath(QStringLiteral("temp001.wav"));
    const QString audioThenVideo = dir.filePath(QStringLiteral("swapped.mkv"));
    ASSERT_TRUE(makeVideo(video));
    ASSERT_TRUE(makeTone(sound, KpWaveFormat::pcm(16, 1, 22050), 1.0));
    // Mapping the sound before the picture makes a file that does have a video stream, only not as
    // its first one. That is what separates MergeFirstNotVideo from MergeNoVideo.
    ASSERT_TRUE(makeMedia({QStringLiteral("-i"), sound, QStringLiteral("-i"), video, QStringLiteral("-map"),
                           QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-c"),
                           QStringLiteral("copy"), audioThenVideo}));
    const QString out = dir.filePath(QStringLiteral("merged.avi"));
    struct Case {
        QString video, sound;
        int result;
    };
    // On the video side a missing file and a file without a picture give the same result,
    // MergeNoVideo. On the sound side a missing file is MergeNoSound, while a film given as the
    // sound is MergeFirstNotSound.
    const Case cases[] = {
        {video, sound, MergeWritten},
        {dir.filePath(QStringLiteral("missing.avi")), sound, MergeNoVideo},
        {sound, sound, MergeNoVideo},
        {audioThenVideo, sound, MergeFirstNotVideo},
        {video, dir.filePath(QStringLiteral("missing.wav")), MergeNoSound},
        {video, video, MergeFirstNotSound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QFileInfo(c.video).fileName().toStdString() + " + " + QFileInfo(c.sound).fileName().toStdString());
        EXPECT_EQ(MergeVideoAudio(ffmpeg, ffprobe, c.video, c.sound, out), c.result);
        // The target exists exactly when the merge reports that it was written, so a refused input
        // leaves no file behind.
        EXPECT_EQ(QFileInfo::exists(out), c.result == MergeWritten);
        if (c.result == MergeWritten) {
            // The picture is copied as recorded, the sound is Microsoft ADPCM.
            EXPECT_EQ(streamCodecs(out), QStringLiteral("mpeg4,video;adpcm_ms,audio"));
        }
        // The first case leaves a merged film, which would otherwise make the existence check of
        // the next cases fail.
        QFile::remove(out);
    }
    // A failing ffmpeg: result 5 and nothing left behind.
    const QString failing = writeFakeTool(dir.path(), QStringLiteral("ffmpeg"), dir.filePath(QStringLiteral("log")),
                                          QStringLiteral("exit 1"));
    // ffprobe is the real one here, so both inputs pass the stream checks and the failure comes
    // from the ffmpeg run itself.
    EXPECT_EQ(MergeVideoAudio(failing, ffprobe, video, sound, out), MergeWriteFailed);
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(RecorderMerge, PathsWithSpacesAndQuotesStayOneArgument) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("argv.log"));
    const QString fake = writeFakeTool(dir.path(), QStringLiteral("ffmpeg"), log, QStringLiteral("exit 1"));
    // The fake probe goes by the text of its arguments: "audio" when a .wav is named, "video"
    // otherwise. That takes the merge past its stream checks and on to the ffmpeg runs, so this
    // test works without ffmpeg installed.
    const QString probeFake =
        writeFakeTool(dir.path(), QStringLiteral("ffprobe"), dir.filePath(QStringLiteral("probe.log")),
                      QStringLiteral("case \"$*\" in *.wav*) echo audio;; *) echo video;; esac"));
    // The probe program is the ffprobe beside the given ffmpeg; with any other one the fake's
    // answers would not be used.
    ASSERT_EQ(ProbeProgramFor(fake), probeFake);
    // A shell would split this path at its spaces, expand $HOME and end the command at the
    // semicolon. Passed as an argument list it has to arrive as it stands.
    const QString folder = dir.filePath(QStringLiteral("my \"class\" 'films' $HOME; rm -rf x"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString video = QDir(folder).filePath(QStringLiteral("temp.avi"));
    const QString sound = QDir(folder).filePath(QStringLiteral("-i temp001.wav"));
    const QString out = QDir(folder).filePath(QStringLiteral("clip \"one\".avi"));
    // Empty files will do, since neither fake opens them. The temporary QFile closes again at the
    // end of the statement.
    QFile(video).open(QIODevice::WriteOnly);
    QFile(sound).open(QIODevice::WriteOnly);
    // The fake fails on each run, so the merge works through its sound codecs, adpcm_ms,
    // adpcm_ima_wav and a plain copy, and gives up after the third.
    EXPECT_EQ(MergeVideoAudio(fake, probeFake, video, sound, out, 10000), MergeWriteFailed);
    const auto runs = loggedRuns(log);
    ASSERT_EQ(runs.size(), 3u);
    const QStringList codecs{QStringLiteral("adpcm_ms"), QStringLiteral("adpcm_ima_wav"), QStringLiteral("copy")};
    for (size_t i = 0; i < runs.size(); ++i) {
        const QStringList& args = runs[i];
        // Ties the logged run to MergeArguments; the checks that follow hold that list itself to
        // its rules. The "file:" prefix makes ffmpeg take a path as a file, whatever characters it
        // contains.
        EXPECT_EQ(args, MergeArguments(video, sound, out, codecs[int(i)]));
        EXPECT_TRUE(args.contains(QStringLiteral("-nostdin")));
        EXPECT_TRUE(args.contains(QStringLiteral("file:") + video));
        EXPECT_TRUE(args.contains(QStringLiteral("file:") + sound));
        EXPECT_EQ(args.last(), QStringLiteral("file:") + out);
        EXPECT_EQ(args[args.indexOf(QStringLiteral("-c:a")) + 1], codecs[int(i)]);
        EXPECT_EQ(args[args.indexOf(QStringLiteral("-c:v")) + 1], QStringLiteral("copy"));
    }
    // The conversion's list: threads, input, quality, target.
    const QStringList conversion = ConversionArguments(out, QDir(folder).filePath(QStringLiteral("clip.mp4")));
    // Compared from -threads on, so options placed before it can change without breaking the test.
    const int at = conversion.indexOf(QStringLiteral("-threads"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(conversion.mid(at), (QStringList{QStringLiteral("-threads"), QStringLiteral("0"), QStringLiteral("-i"),
                                               QStringLiteral("file:") + out, QStringLiteral("-qscale"),
                                               QStringLiteral("10"),
                                               QStringLiteral("file:") + QDir(folder).filePath(QStringLiteral("clip.mp4"))}));
}

// --- the save flow ------------------------------------------------------------------------

namespace {

// A test plays the user through the scripted hooks, runs a save and then looks at the files. The
// recording and target folders are separate, so what is left in one can't be mistaken for what is
// left in the other.
struct RecorderSaveFlow : ::testing::Test {
    QTemporaryDir dir;
    QString recFolder, targetFolder, video, sound;
    QStringList told, offered;
    QStringList answers;  // the save dialog's answers in turn
    bool overwrite = false;
    // hooks() copies this function when it is called, so a test has to set it before it builds the
    // saver. The answers and the overwrite flag are read when a hook runs and can still change
    // later.
    std::function<qint64(const QString&)> freeBytes;
    int progressShown = 0, progressGone = 0;

    void SetUp() override {
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        recFolder = dir.filePath(QStringLiteral("Temp"));
        targetFolder = dir.filePath(QStringLiteral("my lessons"));
        QDir().mkpath(recFolder);
        QDir().mkpath(targetFolder);
        video = QDir(recFolder).filePath(QStringLiteral("temp.avi"));
        sound = QDir(recFolder).filePath(QStringLiteral("temp001.wav"));
        ASSERT_TRUE(makeVideo(video));
        ASSERT_TRUE(makeTone(sound, KpWaveFormat::pcm(16, 1, 22050), 1.0));
        // The last folder belongs to the class and not to one saver, so its value outlives a test
        // and has to be set again for each.
        RecorderSave::lastFolder() = targetFolder;
    }
    QString inTarget(const QString& name) const { return QDir(targetFolder).filePath(name); }

    RecorderSave::Hooks hooks() {
        RecorderSave::Hooks h;
        h.chooseTarget = [this](const QString& suggested) {
            offered << suggested;
            // When the answers run out the dialog returns an empty path, which counts as a cancel.
            // A flow that asks more often than planned therefore ends instead of asking for ever.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        h.confirmOverwrite = [this](const QString&) { return overwrite; };
        h.tell = [this](const QString& text) { told << text; };
        h.freeBytes = freeBytes;
        // Showing and hiding are counted apart, so a progress window that is never taken down, or
        // is taken down twice, can be noticed.
        h.converting = [this](bool shown) { ++(shown ? progressShown : progressGone); };
        return h;
    }
    // Runs a save to its end (bounded).
    RecorderSave::Outcome save(RecorderSave& saver, std::function<void()> whileConverting = nullptr) {
        std::optional<RecorderSave::Outcome> outcome;
        // The callback may run before start() returns, so the outcome's variable exists first and
        // the loop below is then skipped.
        saver.start(video, sound, [&](RecorderSave::Outcome o) { outcome = o; });
        QElapsedTimer waited;
        waited.start();
        bool poked = false;
        // Events are processed while waiting so that a conversion in the background and its
        // callback get their turn. After 90 seconds the wait gives up.
        while (!outcome && waited.elapsed() < 90000) {
            // The action runs once, in the first round that finds a conversion under way; a save
            // that never converts never runs it.
            if (!poked && whileConverting && saver.converting()) {
                poked = true;
                whileConverting();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_TRUE(outcome.has_value()) << "the save did not end";
        // No test here expects Failed, so a save that didn't end also fails the caller's own
        // comparison.
        return outcome.value_or(RecorderSave::Outcome::Failed);
    }
    // Files the save left in the target folder besides the expected ones.
    QStringList leftovers() const {
        // Hidden files are listed too, so a work file with a leading dot would show. The names
        // come sorted, which the expected lists rely on.
        return QDir(targetFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// An ffmpeg that merges with the real one and fails (or hangs) converting:
// it leaves junk in the file it was given first.
QString writeFailingConverter(const QString& folder, const QString& behaviour) {
    const QString real = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString path = QDir(folder).filePath(QStringLiteral("ffmpeg"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // An argument list with -qscale is a conversion; any other run goes on to the real ffmpeg. The
    // empty loop leaves the last argument, the output, in "last", and ${last#file:} takes off the
    // prefix to give a plain path for the junk.
    f.write(QStringLiteral("#!/bin/sh\ncase \"$*\" in *-qscale*) for last; do :; done; echo junk > \"${last#file:}\"; %1;; esac\n"
                           "exec '%2' \"$@\"\n")
                .arg(behaviour, real)
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

} // namespace

TEST_F(RecorderSaveFlow, CancelDeletesBothTemporaryFiles) {
    RecorderSave saver(hooks(), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), recFolder);
    // No answers are scripted, so the first dialog already returns an empty path.
    EXPECT_EQ(save(saver), RecorderSave::Outcome::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(video));
    EXPECT_FALSE(QFileInfo::exists(sound));
    ASSERT_EQ(offered.size(), 1);
    // The suggested name lies in the folder remembered from the last save, not in the recording
    // folder.
    EXPECT_EQ(QFileInfo(offered[0]).absolutePath(), targetFolder);
    EXPECT_TRUE(offered[0].endsWith(QStringLiteral(".avi")));
}

TEST_F(RecorderSaveFlow, AviTargetGetsPictureAndSoundAfterTheDiskAndOverwriteQuestions) {
    // Worked out before the save, which deletes both files. The space asked for is 1.2 times their
    // sizes together: 100,000 bytes of picture and sound would need 120,000.
    const qint64 needed = qint64(1.2 * double(QFileInfo(video).size() + QFileInfo(sound).size()));
    // One byte too few, then exactly enough, so the limit itself has to be accepted.
    QList<qint64> free{needed - 1, needed};
    freeBytes = [&](const QString& folder) {
        EXPECT_EQ(folder, targetFolder);
        return free.isEmpty() ? needed : free.takeFirst();
    };
    QFile existing(inTarget(QStringLiteral("old.avi")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    // Three rounds: "clip" meets too little space, "old.avi" has room but exists and overwriting
    // is declined, and the second "clip" goes through and gains its .avi ending.
    answers = {inTarget(QStringLiteral("clip")), inTarget(QStringLiteral("old.avi")), inTarget(QStringLiteral("clip"))};
    RecorderSave saver(hooks(), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), recFolder);
    EXPECT_EQ(save(saver), RecorderSave::Outcome::Saved);
    // Too little space asked again; the existing file was not replaced.
    EXPECT_EQ(told, QStringList{RecorderSave::insufficientSpaceText()});
    EXPECT_EQ(offered.size(), 3);
    EXPECT_EQ(readAll(inTarget(QStringLiteral("old.avi"))), QByteArray("old"));
    EXPECT_EQ(saver.mergeResult(), MergeWritten);
    EXPECT_EQ(streamCodecs(inTarget(QStringLiteral("clip.avi"))), QStringLiteral("mpeg4,video;adpcm_ms,audio"));
    EXPECT_FALSE(QFileInfo::exists(video));
    EXPECT_FALSE(QFileInfo::exists(sound));
    EXPECT_TRUE(QDir(recFolder).entryList(QDir::Files).isEmpty());
    // The list is complete: the finished film and the untouched old one, with no work file beside
    // them.
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("clip.avi"), QStringLiteral("old.avi")}));
}

TEST_F(RecorderSaveFlow, OtherExtensionIsConvertedInTheBackground) {
    answers = {inTarget(QStringLiteral("clip.mp4"))};
    RecorderSave saver(hooks(), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), recFolder);
    EXPECT_EQ(save(saver), RecorderSave::Outcome::Saved);
    // Shown once and taken down once, so no window outlasts a conversion that worked.
    EXPECT_EQ(progressShown, 1);
    EXPECT_EQ(progressGone, 1);
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    // Asks for the container by content, since the file's ending alone would not prove that
    // anything was converted.
    EXPECT_TRUE(probe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                       QStringLiteral("format=format_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                       inTarget(QStringLiteral("clip.mp4"))})
                    .contains(QStringLiteral("mp4")));
    EXPECT_TRUE(streamCodecs(inTarget(QStringLiteral("clip.mp4"))).contains(QStringLiteral("video")));
    EXPECT_TRUE(streamCodecs(inTarget(QStringLiteral("clip.mp4"))).contains(QStringLiteral("audio")));
    // The AVI merged on the way to the MP4 is gone once the conversion has worked; it is kept only
    // when the conversion doesn't finish.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("clip.mp4")});
}

TEST_F(RecorderSaveFlow, FailedHungOrCancelledConversionKeepsTheTargetAndTheAvi) {
    struct Case {
        const char* name;
        QString behaviour;
        bool cancel;
    };
    // With exec the sleep takes over the shell's own process, so stopping that process ends the
    // sleep as well. A child of the shell could live on for the full minute.
    const Case cases[] = {{"fails", QStringLiteral("exit 1"), false},
                          {"hangs", QStringLiteral("exec sleep 60"), false},
                          {"cancelled", QStringLiteral("exec sleep 60"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The save of the round before has deleted the recording, so both files are made anew.
        if (!QFileInfo::exists(video)) {
            ASSERT_TRUE(makeVideo(video));
            ASSERT_TRUE(makeTone(sound, KpWaveFormat::pcm(16, 1, 22050), 1.0));
        }
        // Removes the film kept by the round before, so that finding clip.avi below proves that
        // this round wrote it.
        QFile::remove(inTarget(QStringLiteral("clip.avi")));
        QFile existing(inTarget(QStringLiteral("clip.mkv")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
        existing.write("the old lesson film");
        existing.close();
        told.clear();
        // The user even agrees to replace clip.mkv, and still its old content must survive,
        // because the conversion never finished.
        overwrite = true;
        answers = {inTarget(QStringLiteral("clip.mkv"))};
        // Declared before the saver and so destroyed after it: the script's folder is there for as
        // long as the saver may use it.
        QTemporaryDir tools;
        RecorderSave saver(hooks(), writeFailingConverter(tools.path(), c.behaviour), recFolder);
        // The hanging run is ended by the short limit. The cancelled one gets a minute, so that it
        // is the cancel and not the limit that ends it.
        saver.setConversionTimeLimit(c.cancel ? 60000 : 1500);
        EXPECT_EQ(save(saver, c.cancel ? std::function<void()>([&] { saver.cancel(); }) : nullptr),
                  RecorderSave::Outcome::KeptAvi);
        EXPECT_EQ(readAll(inTarget(QStringLiteral("clip.mkv"))), QByteArray("the old lesson film"));
        EXPECT_EQ(saver.keptAvi(), inTarget(QStringLiteral("clip.avi")));
        EXPECT_EQ(streamCodecs(saver.keptAvi()), QStringLiteral("mpeg4,video;adpcm_ms,audio"));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(saver.keptAvi())) << told[0].toStdString();
        // The converter left junk in the file it was given. That file was not the target, and it
        // has been cleared away.
        EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("clip.avi"), QStringLiteral("clip.mkv")}));
        EXPECT_TRUE(QDir(recFolder).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(RecorderSaveFlow, WithoutFfmpegTheAviIsKeptAndTheUserTold) {
    answers = {inTarget(QStringLiteral("clip.mp4"))};
    // An empty program path means that there is no ffmpeg, so neither the merge nor the conversion
    // can run.
    RecorderSave saver(hooks(), QString(), recFolder);
    EXPECT_EQ(save(saver), RecorderSave::Outcome::KeptAvi);
    EXPECT_EQ(saver.keptAvi(), inTarget(QStringLiteral("clip.avi")));
    // startsWith checks the picture alone and leaves open whether a sound stream follows.
    EXPECT_TRUE(streamCodecs(saver.keptAvi()).startsWith(QStringLiteral("mpeg4,video")));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("ffmpeg is not installed")));
    EXPECT_FALSE(QFileInfo::exists(inTarget(QStringLiteral("clip.mp4"))));
    EXPECT_FALSE(QFileInfo::exists(sound));
}

// --- a real recording ---------------------------------------------------------------------

TEST(ScreenRecorderWithSound, ThreeSecondsOfAnXDisplayAndAToneGiveOneAvi) {
    if (!haveFfmpeg() || !kptest::XvfbServer::installed()) GTEST_SKIP() << "ffmpeg or Xvfb is not installed";
    kptest::XvfbServer x;
    ASSERT_TRUE(x.start(QSize(640, 480)));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Temp"));
    const QString lessons = dir.filePath(QStringLiteral("lessons"));
    QDir().mkpath(lessons);
    ScreenRecorder recorder;
    recorder.setMicrophoneEnabled(false);  // the tone below stands in for the microphone
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QElapsedTimer running;
    running.start();
    ASSERT_EQ(recorder.start(ffmpeg, QRect(0, 0, 640, 480), x.name(), folder), ScreenRecorder::StartResult::Started);
    // A second start during a recording is turned down, and the first recording goes on
    // undisturbed, as the rest of the test needs it.
    EXPECT_EQ(recorder.start(ffmpeg, QRect(0, 0, 640, 480), x.name(), folder),
              ScreenRecorder::StartResult::AlreadyRecording);
    // The recorder grabs once it has written its file's head (the first picture).
    qint64 beforeFirst = 0;
    // beforeFirst is the last look that found the file empty and "first" is taken right after the
    // look that found bytes. The first picture lies between the two, normally some 10 ms apart.
    while (QFileInfo(recorder.output()).size() == 0 && running.elapsed() < 20000) {
        beforeFirst = running.elapsed();
        QThread::msleep(10);
    }
    const qint64 first = running.elapsed();
    ASSERT_GT(QFileInfo(recorder.output()).size(), 0) << "the recorder did not start grabbing";
    ASSERT_TRUE(recorder.soundFile().isOpen());
    const KpWaveFormat format = recorder.soundFile().format();
    EXPECT_EQ(format, KpWaveFormat::pcm(8, 1, 22050));  // no microphone: the fallback format
    // Three seconds of 440 Hz fed in blocks as the device would, in step with the clock.
    const int blockFrames = 1000;
    int fed = 0;
    const int total = 3 * int(format.samplesPerSec);
    // 3 * 22,050 = 66,150 samples go in as 66 blocks of 1,000 and one of 150. After each block the
    // loop waits for the clock, 45 ms after the first 1,000 samples, so the recording really lasts
    // three seconds.
    while (fed < total) {
        QByteArray block;
        for (int i = 0; i < blockFrames && fed < total; ++i, ++fed)
            block.append(char(uint8_t(128 + 100 * std::sin(2 * M_PI * 440 * fed / double(format.samplesPerSec)))));
        ASSERT_TRUE(recorder.soundFile().write(block.constData(), block.size()));
        while (running.elapsed() - first < qint64(fed) * 1000 / format.samplesPerSec) QThread::msleep(5);
    }
    // stop() takes time of its own, and pictures may still be grabbed meanwhile. The moments
    // before and after it enclose the true end.
    const qint64 stopAsked = running.elapsed();
    const QString video = recorder.stop();
    const qint64 stopped = running.elapsed();
    const QString sound = recorder.soundOutput();
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(sound.isEmpty());
    EXPECT_EQ(QFileInfo(sound).size(), 46 + fed);  // 8-bit mono: one byte a sample

    QStringList told;
    RecorderSave::Hooks hooks;
    hooks.chooseTarget = [&](const QString&) { return QDir(lessons).filePath(QStringLiteral("clip.avi")); };
    hooks.tell = [&](const QString& text) { told << text; };
    // The files lie in a private folder inside the given one, and the saver is handed that folder,
    // not the outer one.
    EXPECT_EQ(QFileInfo(video).absolutePath(), ScreenRecorder::privateFolder(folder));
    RecorderSave saver(hooks, ffmpeg, QFileInfo(video).absolutePath());
    std::optional<RecorderSave::Outcome> outcome;
    saver.start(video, sound, [&](RecorderSave::Outcome o) { outcome = o; });
    while (!outcome && running.elapsed() < stopped + 90000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(outcome, RecorderSave::Outcome::Saved) << told.join('\n').toStdString();
    const QString saved = QDir(lessons).filePath(QStringLiteral("clip.avi"));
    EXPECT_EQ(probe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                     QStringLiteral("stream=codec_type"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), saved})
                  .replace('\n', ';'),
              QStringLiteral("video;audio"));
    // -count_frames decodes the film and counts its pictures instead of relying on the header. An
    // ideal run prints "20/1,60".
    const QStringList v = probe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                 QStringLiteral("stream=r_frame_rate,nb_read_frames"), QStringLiteral("-of"),
                                 QStringLiteral("csv=p=0"), saved})
                              .split(',');
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0], QStringLiteral("20/1"));
    // Pictures are placed by time: the file covers the grabbing, from the
    // first picture to the stop, at 20 a second (a loaded machine skips
    // pictures, it does not stretch the film). Unloaded this is 60 +/- 3.
    const int frames = v[1].toInt();
    // The least the film can cover is from "first" to the stop request, the most from beforeFirst
    // to the end of stop(), each with three pictures to spare. For 3,000 ms the lower bound is 60
    // - 3 = 57.
    EXPECT_GE(frames, int((stopAsked - first) * 20 / 1000) - 3);
    EXPECT_LE(frames, int((stopped - beforeFirst) * 20 / 1000) + 3);
    // A floor that doesn't rest on the measured times: the paced tone alone keeps the recording
    // going for three seconds.
    EXPECT_GE(frames, 57);
    EXPECT_TRUE(QDir(QFileInfo(video).absolutePath()).entryList(QDir::Files).isEmpty());
}

TEST_F(RecorderSaveFlow, WithoutMicrophoneOrUsableSoundThePictureIsSavedAndTheUserTold) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // The first round passes an empty sound path, although the sound file from SetUp still lies in
    // the folder. The second passes a file that begins like a wave file but has no usable format
    // or data.
    for (const bool noMicrophone : {true, false}) {
        SCOPED_TRACE(noMicrophone ? "no microphone" : "a broken sound file");
        if (!QFileInfo::exists(video)) ASSERT_TRUE(makeVideo(video));
        if (!noMicrophone) {
            QFile broken(sound);
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write("RIFF....WAVEjunk");
        }
        told.clear();
        answers = {inTarget(noMicrophone ? QStringLiteral("silent.avi") : QStringLiteral("broken.avi"))};
        RecorderSave saver(hooks(), ffmpeg, recFolder);
        std::optional<RecorderSave::Outcome> outcome;
        saver.start(video, noMicrophone ? QString() : sound, [&](RecorderSave::Outcome o) { outcome = o; });
        // Checked without running the event loop: with an AVI target the whole save ends inside
        // start().
        ASSERT_EQ(outcome, RecorderSave::Outcome::Saved);
        EXPECT_EQ(saver.mergeResult(), MergeNoSound);
        // A leftover answer would mean that the dialog was not asked; the empty path then gives no
        // codecs and the comparison fails.
        EXPECT_EQ(streamCodecs(answers.isEmpty() ? saver.target() : QString()), QStringLiteral("mpeg4,video"));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QStringLiteral("without sound")));
        EXPECT_FALSE(QFileInfo::exists(video));
    }
}

TEST_F(RecorderSaveFlow, TheProgressWindowClosesWithEscapeAndStopsTheConversion) {
    answers = {inTarget(QStringLiteral("clip.mp4"))};
    QTemporaryDir tools;
    // The dialog hooks need the saver and the saver needs hooks, so it starts with none and gets
    // them through setHooks() before the save begins.
    RecorderSave saver({}, writeFailingConverter(tools.path(), QStringLiteral("exec sleep 60")), recFolder);
    RecorderSave::Hooks h = RecorderSave::dialogHooks(nullptr, saver);
    const RecorderSave::Hooks scripted = hooks();
    h.chooseTarget = scripted.chooseTarget;  // the file dialog and the message box are Qt's own
    h.tell = scripted.tell;
    saver.setHooks(h);
    // A QPointer turns null when its dialog is deleted, so it can still be looked at after the
    // save has closed the window.
    QPointer<QProgressDialog> shown;
    const auto outcome = save(saver, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) shown = p;
        ASSERT_TRUE(shown) << "no progress window while converting";
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the window, so the test doesn't depend on which window has the keyboard
        // focus.
        QApplication::sendEvent(shown.data(), &escape);
    });
    EXPECT_EQ(outcome, RecorderSave::Outcome::KeptAvi);
    ASSERT_EQ(told.size(), 1);
    // A failed or timed-out conversion keeps the AVI too, so the text has to show that it was the
    // cancel that ended this one.
    EXPECT_TRUE(told[0].contains(QStringLiteral("cancelled"))) << told[0].toStdString();
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("clip.avi")});
    QCoreApplication::processEvents();
    // processEvents() may leave deletions asked for with deleteLater() pending, so they are
    // delivered here before the window is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull() || !shown->isVisible()) << "the progress window stayed";
}

TEST(ScreenRecorderFiles, TheRecordingFolderIsTheUsersOwn) {
    QTemporaryDir dir;
    const QString own = ScreenRecorder::privateFolder(dir.path());
    ASSERT_FALSE(own.isEmpty());
    // Masks out the rights of the group and of others, which must be empty; the owner's own rights
    // are not looked at.
    EXPECT_EQ(QFileInfo(own).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup),
              QFileDevice::Permissions());
    // Opened up by someone: closed again.
    QFile::setPermissions(own, QFileDevice::Permissions(0x7777));
    // Asking again gives the same folder and takes the extra rights back, so the check is made on
    // a folder that exists already as well as on a new one.
    EXPECT_EQ(ScreenRecorder::privateFolder(dir.path()), own);
    EXPECT_FALSE(QFileInfo(own).permissions() & QFileDevice::WriteOther);
    // A link put in its place (pointing at someone else's folder) is refused.
    QTemporaryDir other, elsewhere;
    // The link gets the very name that privateFolder() uses inside its parent, so it is met where
    // the folder would be.
    const QString linked = QDir(other.path()).filePath(QFileInfo(own).fileName());
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked));
    EXPECT_TRUE(ScreenRecorder::privateFolder(other.path()).isEmpty());
    ScreenRecorder recorder;
    // sh exists and can be run, so the refusal comes from the folder and not from a missing
    // program.
    EXPECT_EQ(recorder.start(QStandardPaths::findExecutable(QStringLiteral("sh")), QRect(0, 0, 64, 64),
                             QStringLiteral(":0"), other.path()),
              ScreenRecorder::StartResult::NotStarted);
    // Taken names (here by folders nobody can remove as a file): the next free one.
    ASSERT_TRUE(QDir().mkpath(QDir(own).filePath(QStringLiteral("temp001.wav/x"))));
    // The inner x keeps the folder from being empty, so the name can't be freed by removing a file
    // or an empty folder either.
    ASSERT_TRUE(QDir().mkpath(QDir(own).filePath(QStringLiteral("temp.avi/x"))));
    // The number goes in front of the ending: temp001.wav is taken, so temp001-1.wav comes next,
    // still recognisable as a wave file.
    EXPECT_EQ(ScreenRecorder::temporarySoundPath(own), QDir(own).filePath(QStringLiteral("temp001-1.wav")));
    EXPECT_EQ(ScreenRecorder::temporaryVideoPath(own), QDir(own).filePath(QStringLiteral("temp-1.avi")));
}

TEST(ScreenRecorderWithSound, AStopInTheFirstFrameKeepsARecordingOrLeavesNothing) {
    if (!haveFfmpeg() || !kptest::XvfbServer::installed()) GTEST_SKIP() << "ffmpeg or Xvfb is not installed";
    kptest::XvfbServer x;
    ASSERT_TRUE(x.start(QSize(320, 240)));
    QTemporaryDir dir;
    ScreenRecorder recorder;
    recorder.setMicrophoneEnabled(false);
    ASSERT_EQ(recorder.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), QRect(0, 0, 320, 240), x.name(),
                             dir.path()),
              ScreenRecorder::StartResult::Started);
    // The stop follows the start at once and may fall before or after the first picture. Both
    // endings are allowed; a half-finished state is not.
    const QString video = recorder.stop();
    EXPECT_FALSE(recorder.recording());
    const QStringList left = QDir(ScreenRecorder::privateFolder(dir.path())).entryList(QDir::Files);
    // Without a picture nothing may remain: no file in the folder, and no path reported for the
    // sound either.
    if (video.isEmpty()) {
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        EXPECT_TRUE(recorder.soundOutput().isEmpty());
    } else {
        // If a film is reported, it must be one that ffprobe can read, even when it holds hardly a
        // picture.
        EXPECT_TRUE(streamCodecs(video).startsWith(QStringLiteral("mpeg4,video")));
        EXPECT_EQ(QFileInfo(recorder.soundOutput()).size(), 46);  // an empty sound, whole
    }
}
