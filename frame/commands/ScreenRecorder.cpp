#include "frame/commands/ScreenRecorder.h"

#include "frame/commands/RecorderMerge.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QAudioDevice>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(recorderLog, "kp.frame.recorder")

namespace kp::frame {

namespace {
bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}
// base + ext in the folder when that file is gone or can go, else base-N + ext.
QString freeName(const QString& folder, const QString& base, const QString& ext) {
    const QDir dir(folder);
    QString path = dir.filePath(base + ext);
    for (int n = 1; QFileInfo::exists(path) && !QFile::remove(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(ext));
    return path;
}
} // namespace

ScreenRecorder::ScreenRecorder() = default;

ScreenRecorder::~ScreenRecorder() { stop(); }

QString ScreenRecorder::findProgram(const QString& configured, const QString& programFolder) {
    if (!configured.isEmpty()) {
        if (isExecutableFile(configured)) return QFileInfo(configured).absoluteFilePath();
        qCWarning(recorderLog) << "the configured recorder" << configured << "is not an executable file by an absolute path";
    }
    if (!programFolder.isEmpty()) {
        const QString own = QDir(programFolder).filePath(QStringLiteral("ffmpeg"));
        if (isExecutableFile(own)) return own;
    }
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return isExecutableFile(found) ? found : QString();
}

QStringList ScreenRecorder::captureArguments(const QRect& screen, const QString& display, const QString& output) {
    return {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
            QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-draw_mouse"), QStringLiteral("1"),
            QStringLiteral("-framerate"), QStringLiteral("20"),
            // The first picture is written at once, not held back to study the input.
            QStringLiteral("-probesize"), QStringLiteral("32"), QStringLiteral("-analyzeduration"), QStringLiteral("0"),
            QStringLiteral("-video_size"), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()),
            QStringLiteral("-i"), QStringLiteral("%1+%2,%3").arg(display).arg(screen.x()).arg(screen.y()),
            QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5"),
            // Every picture reaches the file at once: a recording cut short
            // keeps what was grabbed, and the file grows from the first one.
            QStringLiteral("-flush_packets"), QStringLiteral("1"), output};
}

QString ScreenRecorder::temporaryVideoPath(const QString& folder) {
    return freeName(folder, QStringLiteral("temp"), QStringLiteral(".avi"));
}

QString ScreenRecorder::privateFolder(const QString& folder) {
    if (folder.isEmpty()) return {};
    const QString path = QDir(folder).filePath(QStringLiteral("recorder-%1").arg(getuid()));
    if (!QDir().mkpath(path)) return {};
    // Not a link, a folder of this user, and closed to everybody else: the
    // recording's fixed names cannot be taken over by another user.
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    if ((st.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0) return {};
    return path;
}

QString ScreenRecorder::temporarySoundPath(const QString& folder) {
    return freeName(folder, QStringLiteral("temp001"), QStringLiteral(".wav"));
}

void ScreenRecorder::startSound(const QString& folder) {
    m_lastSound.clear();
    m_soundFromDevice = false;
    m_noMicrophone = false;
    const QAudioDevice device = m_microphone ? QMediaDevices::defaultAudioInput() : QAudioDevice();
    const RecorderSoundFormat chosen = ChooseRecorderSoundFormat(device);
    if (!m_sound.create(temporarySoundPath(folder), chosen.format)) return;
    if (!m_microphone) return;
    m_soundFromDevice = false;
    m_capture = std::make_unique<RecorderSoundCapture>(m_sound);
    if (m_capture->start()) {
        // The sound is kept from the start; the stop cuts it to the picture.
        m_capture->markOrigin();
        m_soundFromDevice = true;
    } else {
        // No microphone, or none taking a format: the picture alone.
        qCInfo(recorderLog) << "no microphone; the screen is recorded without sound";
        m_capture.reset();
        const QString path = m_sound.path();
        m_sound.complete();
        QFile::remove(path);
        m_noMicrophone = true;
    }
}

namespace {
// The length of the recording's picture in seconds by ffprobe beside the
// recorder program; 0 when it cannot be told.
double pictureSeconds(const QString& program, const QString& video) {
    const QString probe = ProbeProgramFor(program);
    if (probe.isEmpty()) return 0;
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(probe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                    QStringLiteral("-show_entries"), QStringLiteral("stream=duration"), QStringLiteral("-of"),
                    QStringLiteral("csv=p=0"), QStringLiteral("file:") + QFileInfo(video).absoluteFilePath()});
    if (!p.waitForStarted(5000) || !p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(1000);
        return 0;
    }
    bool ok = false;
    const double seconds = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok && seconds > 0 && seconds < 24 * 3600 ? seconds : 0;
}
} // namespace

ScreenRecorder::StartResult ScreenRecorder::start(const QString& program, const QRect& screen, const QString& display,
                                                  const QString& folder) {
    if (recording()) return StartResult::AlreadyRecording;
    if (program.isEmpty() || !isExecutableFile(program)) return StartResult::NoProgram;
    if (display.isEmpty()) return StartResult::NoDisplay;
    const QString own = privateFolder(folder);
    if (own.isEmpty()) {
        qCWarning(recorderLog) << "no folder of this user for the recording below" << folder;
        return StartResult::NotStarted;
    }
    m_output = temporaryVideoPath(own);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(program, captureArguments(screen, display, m_output));
    if (!m_process->waitForStarted(5000)) {
        qCWarning(recorderLog) << "the recorder" << program << "did not start:" << m_process->errorString();
        m_process.reset();
        m_output.clear();
        return StartResult::NotStarted;
    }
    m_program = program;
    startSound(own);
    qCInfo(recorderLog) << "recording the screen" << screen << "into" << m_output;
    return StartResult::Started;
}

bool ScreenRecorder::recording() const { return m_process && m_process->state() != QProcess::NotRunning; }

QString ScreenRecorder::stop() {
    if (!m_process) return {};
    if (m_capture) m_capture->stop();
    m_capture.reset();
    if (m_sound.isOpen()) {
        m_sound.complete();
        m_lastSound = m_sound.path();
    } else if (!m_sound.path().isEmpty() && QFileInfo(m_sound.path()).size() > kp::sound::kWaveHeaderBytes) {
        m_lastSound = m_sound.path();  // ended by a full disk: the sound up to there
    }
    if (m_process->state() != QProcess::NotRunning) {
        // "q" ends the recorder's capture and closes the file properly.
        m_process->write("q");
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(5000)) {
            m_process->terminate();
            if (!m_process->waitForFinished(2000)) {
                m_process->kill();
                m_process->waitForFinished(1000);
            }
        }
    }
    m_process.reset();
    const QString recorded = m_output;
    m_output.clear();
    if (!QFileInfo(recorded).isFile() || QFileInfo(recorded).size() == 0) {
        qCWarning(recorderLog) << "the recorder left no recording at" << recorded;
        if (!m_lastSound.isEmpty()) QFile::remove(m_lastSound);
        m_lastSound.clear();
        return {};
    }
    // The picture begins a little after the recorder starts and ends when
    // it is told to stop, as the sound does: the sound's head is cut (or
    // filled) so that it lasts as long as the picture.
    if (!m_lastSound.isEmpty() && m_soundFromDevice) {
        if (const double seconds = pictureSeconds(m_program, recorded); seconds > 0)
            AlignRecorderSound(m_lastSound, seconds);
    }
    return recorded;
}

} // namespace kp::frame
