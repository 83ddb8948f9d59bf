/*
 * Probes a recorded picture and its sound with ffprobe, then has ffmpeg join them into one AVI
 * file, trying one sound codec after another until a run leaves a file that is not empty. The
 * argument builders only make lists; one helper starts the programs and waits for them, so a merge
 * blocks its caller. ConversionArguments is not part of the merge: it serves a caller that runs
 * ffmpeg itself. Nothing is remembered between calls.
 */
#include "frame/commands/RecorderMerge.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(recorderMergeLog, "kp.frame.recorder.merge")

namespace kp::frame {

namespace {

// Absolute, so the result does not depend on the working directory, and not percent-encoded: a
// space in the path goes in as a space.
QString fileUrl(const QString& path) { return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath(); }

QStringList common() {
    // "-y" matters for conversions too: RecorderSave has already created the output as an empty
    // file, and ffmpeg would otherwise refuse to write over it.
    return {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
            QStringLiteral("error"), QStringLiteral("-y")};
}

// Runs a program to its end within the limit; false when it did not start,
// failed or had to be stopped.
bool runBounded(const QString& program, const QStringList& arguments, int timeLimitMs, QByteArray* out = nullptr) {
    if (program.isEmpty()) return false;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    if (!out) process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        qCWarning(recorderMergeLog) << program << "did not start:" << process.errorString();
        return false;
    }
    if (!process.waitForFinished(timeLimitMs)) {
        qCWarning(recorderMergeLog) << program << "took longer than" << timeLimitMs << "ms and was stopped";
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    // Filled before the exit code is checked, so a caller must go by the return value and not by
    // the bytes.
    if (out) *out = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCWarning(recorderMergeLog) << program << "failed:" << process.exitCode() << errors.left(400);
        return false;
    }
    return true;
}

} // namespace

QStringList MergeSoundCodecs() {
    return {QStringLiteral("adpcm_ms"), QStringLiteral("adpcm_ima_wav"), QStringLiteral("copy")};
}

QStringList MergeArguments(const QString& video, const QString& sound, const QString& output, const QString& soundCodec) {
    // The maps take the first video stream of the first input and the first audio stream of the
    // second, so sound inside the video file is left out.
    return common() + QStringList{QStringLiteral("-i"), fileUrl(video), QStringLiteral("-i"), fileUrl(sound),
                                  QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-map"),
                                  QStringLiteral("1:a:0"), QStringLiteral("-c:v"), QStringLiteral("copy"),
                                  QStringLiteral("-c:a"), soundCodec, QStringLiteral("-f"), QStringLiteral("avi"),
                                  fileUrl(output)};
}

QStringList ConversionArguments(const QString& merged, const QString& target) {
    // Without "-f", ffmpeg takes the format from the target's extension, so the name passed in
    // must already end in it.
    return common() + QStringList{QStringLiteral("-threads"), QStringLiteral("0"), QStringLiteral("-i"), fileUrl(merged),
                                  QStringLiteral("-qscale"), QStringLiteral("10"), fileUrl(target)};
}

QStringList ProbeArguments(const QString& path) {
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_type"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), fileUrl(path)};
}

QString ProbeProgramFor(const QString& ffmpeg) {
    if (!ffmpeg.isEmpty()) {
        const QFileInfo beside(QFileInfo(ffmpeg).dir().filePath(QStringLiteral("ffprobe")));
        if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QStringList ProbeStreamTypes(const QString& ffprobe, const QString& path, int timeLimitMs) {
    if (!QFileInfo(path).isFile()) return {};
    QByteArray out;
    if (!runBounded(ffprobe, ProbeArguments(path), timeLimitMs, &out)) return {};
    QStringList types;
    // One stream per line: "video\naudio\n" gives video, audio, and the empty piece after the last
    // line break is skipped.
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty()) types << QString::fromUtf8(line.trimmed()).section(',', 0, 0);
    return types;
}

int MergeVideoAudio(const QString& ffmpeg, const QString& ffprobe, const QString& video, const QString& sound,
                    const QString& output, int timeLimitMs) {
    const QStringList videoStreams = ProbeStreamTypes(ffprobe, video);
    // A probe that fails gives an empty list and ends here as well. A list of audio alone also
    // gives MergeNoVideo, while audio followed by video gives MergeFirstNotVideo.
    if (!videoStreams.contains(QStringLiteral("video"))) return MergeNoVideo;
    if (videoStreams.first() != QStringLiteral("video")) return MergeFirstNotVideo;
    const QStringList soundStreams = ProbeStreamTypes(ffprobe, sound);
    if (soundStreams.isEmpty()) return MergeNoSound;
    if (soundStreams.first() != QStringLiteral("audio")) return MergeFirstNotSound;
    for (const QString& codec : MergeSoundCodecs()) {
        // Each try starts without an output file, so the size test below sees only what this run
        // wrote.
        QFile::remove(output);
        if (runBounded(ffmpeg, MergeArguments(video, sound, output, codec), timeLimitMs) && QFileInfo(output).size() > 0)
            return MergeWritten;
        qCInfo(recorderMergeLog) << "merging with the sound codec" << codec << "failed";
    }
    QFile::remove(output);
    return MergeWriteFailed;
}

} // namespace kp::frame
