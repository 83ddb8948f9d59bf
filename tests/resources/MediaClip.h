// Real media clips made by the ffmpeg program, for the media tests and
// benchmarks: a moving test picture of a size and frame rate, with or
// without a tone.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kpmedia {

struct ClipSettings {
    QSize size;              // empty: only the tone
    double seconds = 1;
    int rate = 10;           // frames a second
    bool tone = true;        // a 440 Hz sine beside the picture
    QString codec = QStringLiteral("libx264");
    QString preset;          // the encoder's preset, when given
    int timeoutMs = 60000;
};

inline bool makeClip(const QString& path, const ClipSettings& clip) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y")};
    const QString duration = QString::number(clip.seconds);
    const bool picture = clip.size.isValid();
    if (picture)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=%4")
                    .arg(clip.size.width())
                    .arg(clip.size.height())
                    .arg(clip.rate)
                    .arg(duration);
    if (clip.tone)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:duration=%1").arg(duration);
    if (picture) {
        args << QStringLiteral("-c:v") << clip.codec;
        if (!clip.preset.isEmpty()) args << QStringLiteral("-preset") << clip.preset;
        args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    }
    if (clip.tone)
        args << QStringLiteral("-c:a")
             << (path.endsWith(QLatin1String(".wav")) ? QStringLiteral("pcm_s16le") : QStringLiteral("aac"));
    args << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(clip.timeoutMs)) return false;
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// A moving test picture of the size with a tone, or only the tone (size
// empty), or only the picture (tone false), ten frames a second.
inline bool makeClip(const QString& path, QSize size, double seconds, bool tone = true,
                     const QString& codec = QStringLiteral("libx264")) {
    ClipSettings clip;
    clip.size = size;
    clip.seconds = seconds;
    clip.tone = tone;
    clip.codec = codec;
    return makeClip(path, clip);
}

} // namespace kpmedia
