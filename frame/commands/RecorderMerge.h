// Picture and sound of a screen recording into one AVI file, and the AVI
// converted to what a target's extension names, both by ffmpeg started with
// argument lists (never a shell: a path with spaces or quotes stays one
// argument, and "file:" keeps a name from being read as an option or a
// protocol). Every run has a time limit.
#pragma once

#include <QString>
#include <QStringList>

namespace kp::frame {

// How a merge went.
enum MergeResult {
    MergeWritten = 0,     // the merged file is written
    MergeNoVideo = 1,     // the video cannot be read or has no video stream
    MergeNoSound = 2,     // the sound cannot be read
    MergeFirstNotVideo = 3,
    MergeFirstNotSound = 4,
    MergeWriteFailed = 5, // no merged file could be written
};

// The sound codecs tried in order: Microsoft ADPCM, IMA ADPCM, the recorded PCM.
QStringList MergeSoundCodecs();
QStringList MergeArguments(const QString& video, const QString& sound, const QString& output, const QString& soundCodec);
// `-threads 0 -i <merged> -qscale 10 <target>`, with the common options.
QStringList ConversionArguments(const QString& merged, const QString& target);
QStringList ProbeArguments(const QString& path);
// ffprobe beside the given ffmpeg, else on the search path; empty for none.
QString ProbeProgramFor(const QString& ffmpeg);

// The stream types of a media file ("video", "audio", ...) in order; empty
// when the file cannot be read or the probe fails.
QStringList ProbeStreamTypes(const QString& ffprobe, const QString& path, int timeLimitMs = 20000);

// Merges the recorded video (copied) and sound into `output`; a failed or
// missing `output` is removed. Each ffmpeg run ends within `timeLimitMs`.
int MergeVideoAudio(const QString& ffmpeg, const QString& ffprobe, const QString& video, const QString& sound,
                    const QString& output, int timeLimitMs = 120000);

} // namespace kp::frame
