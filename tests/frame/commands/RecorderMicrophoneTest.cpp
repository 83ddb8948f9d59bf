// The screen recorder with a real microphone: a private PulseAudio server
// whose null sink's monitor is remapped into a source, the default source,
// which Qt sees as a microphone. A quiet tone plays all along and a loud
// beep one second after the first picture; the recording of a private X
// display then has a sound that lasts as long as its picture and holds the
// beep where it reached the microphone (a listener beside the recorder tells
// when: the null sink passes its sound on with a latency of its own).
// Without the sound server (or when Qt sees no microphone through it) the
// case skips and says why.
#include "frame/commands/ScreenRecorder.h"
#include "tests/support/XvfbServer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

using namespace kp::frame;

namespace {

// A sound server of the test's own, on a socket in a temporary folder.
class PrivateSoundServer {
public:
    ~PrivateSoundServer() {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) m_daemon.kill();
            m_daemon.waitForFinished(2000);
        }
    }
    static QString missing() {
        for (const char* program : {"pulseaudio", "pactl", "pacat"})
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
        return {};
    }
    // Starts the server and waits until it answers; the error when it does not.
    QString start() {
        if (!m_dir.isValid()) return QStringLiteral("no temporary folder");
        const QString socket = m_dir.filePath(QStringLiteral("native"));
        QFile script(m_dir.filePath(QStringLiteral("default.pa")));
        if (!script.open(QIODevice::WriteOnly)) return QStringLiteral("no server script");
        script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                                    "load-module module-null-sink sink_name=kpnull\n"
                                    "load-module module-remap-source source_name=kpmic master=kpnull.monitor\n"
                                    "set-default-sink kpnull\n"
                                    "set-default-source kpmic\n")
                         .arg(socket)
                         .toUtf8());
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("state")));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(QStandardPaths::findExecutable(QStringLiteral("pulseaudio")),
                       {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                        QStringLiteral("--log-target=stderr")});
        if (!m_daemon.waitForStarted(10000)) return QStringLiteral("pulseaudio did not start: ") + m_daemon.errorString();
        m_server = QStringLiteral("unix:") + socket;
        // Ready when it answers a client.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            if (m_daemon.state() == QProcess::NotRunning)
                return QStringLiteral("pulseaudio ended: ") + QString::fromLocal8Bit(m_daemon.readAll()).left(400);
            QProcess info;
            info.start(QStandardPaths::findExecutable(QStringLiteral("pactl")),
                       {QStringLiteral("-s"), m_server, QStringLiteral("info")});
            if (info.waitForFinished(5000) && info.exitCode() == 0) return {};
            m_daemon.waitForReadyRead(100);
        }
        return QStringLiteral("pulseaudio did not answer");
    }
    const QString& server() const { return m_server; }

    // A recording stream of the microphone, read from its standard output:
    // when the beep reaches any listener (the null sink hands its sound on
    // with a latency of its own, which the recorder cannot know).
    std::unique_ptr<QProcess> listener() const {
        auto p = std::make_unique<QProcess>();
        p->start(QStandardPaths::findExecutable(QStringLiteral("pacat")),
                 {QStringLiteral("-s"), m_server, QStringLiteral("--record"), QStringLiteral("-d"), QStringLiteral("kpmic"),
                  QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                  QStringLiteral("--latency-msec=10")});
        return p;
    }

    // A playback stream into the null sink, fed through its standard input.
    std::unique_ptr<QProcess> player() const {
        auto p = std::make_unique<QProcess>();
        p->start(QStandardPaths::findExecutable(QStringLiteral("pacat")),
                 {QStringLiteral("-s"), m_server, QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("kpnull"),
                  QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                  QStringLiteral("--latency-msec=10")});
        return p;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_server;
};

QByteArray tone(double seconds, double hertz, int amplitude) {
    const int frames = int(seconds * 22050);
    QByteArray out(frames * 2, '\0');
    for (int i = 0; i < frames; ++i)
        qToLittleEndian<int16_t>(int16_t(amplitude * std::sin(2 * M_PI * hertz * i / 22050.0)), out.data() + 2 * i);
    return out;
}

QString probe(const QStringList& arguments) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")), arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(ScreenRecorderMicrophone, TheSoundLastsThePicturesTimeAndABeepSitsWhereItWasHeard) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    if (!kptest::XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (const QString why = PrivateSoundServer::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    PrivateSoundServer sound;
    if (const QString why = sound.start(); !why.isEmpty())
        GTEST_SKIP() << "no sound server can run here: " << why.toStdString();
    // Before Qt first asks for its audio devices.
    ::setenv("PULSE_SERVER", sound.server().toLocal8Bit().constData(), 1);
    if (QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "Qt sees no microphone through the sound server";
    kptest::XvfbServer x;
    ASSERT_TRUE(x.start(QSize(320, 240)));

    // The quiet tone all along (played as it is fed, in real time).
    std::unique_ptr<QProcess> hum = sound.player();
    ASSERT_TRUE(hum->waitForStarted(5000));
    hum->write(tone(12.0, 440, 2000));
    // The beep's stream, connected and waiting.
    std::unique_ptr<QProcess> beep = sound.player();
    ASSERT_TRUE(beep->waitForStarted(5000));

    // The listener beside the recorder: when the beep reaches the microphone.
    std::unique_ptr<QProcess> ear = sound.listener();
    ASSERT_TRUE(ear->waitForStarted(5000));
    qint64 reached = -1;
    QByteArray heardBytes;
    QTemporaryDir dir;
    ScreenRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(recorder.start(ffmpeg, QRect(0, 0, 320, 240), x.name(), dir.filePath(QStringLiteral("Temp"))),
              ScreenRecorder::StartResult::Started);
    ASSERT_FALSE(recorder.withoutMicrophone());
    // The first picture: the recording's file grows from it on.
    while (QFileInfo(recorder.output()).size() == 0 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 first = clock.elapsed();
    ASSERT_GT(QFileInfo(recorder.output()).size(), 0) << "the recorder did not start grabbing";
    qint64 beeped = -1;
    const auto listen = [&] {
        heardBytes += ear->readAllStandardOutput();
        if (reached >= 0 || beeped < 0) {
            heardBytes.clear();
            return;
        }
        for (qsizetype i = 0; i + 1 < heardBytes.size(); i += 2)
            if (std::abs(qFromLittleEndian<int16_t>(heardBytes.constData() + i)) > 10000) {
                // The block ends now: the beep began that much of it earlier.
                reached = clock.elapsed() - (heardBytes.size() - i) / 2 * 1000 / 22050;
                break;
            }
        heardBytes = heardBytes.right(heardBytes.size() % 2);
    };
    while (clock.elapsed() - first < 4300) {
        if (beeped < 0 && clock.elapsed() - first >= 1000) {
            ear->readAllStandardOutput();
            beep->write(tone(0.3, 1000, 20000));
            beeped = clock.elapsed() - first;
        }
        listen();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_GE(reached, 0) << "the beep never reached the microphone";
    const qint64 stopAsked = clock.elapsed();
    const QString video = recorder.stop();
    ASSERT_FALSE(video.isEmpty());
    const QString wave = recorder.soundOutput();
    ASSERT_FALSE(wave.isEmpty()) << "the recording has no sound";
    for (QProcess* p : {hum.get(), beep.get(), ear.get()}) {
        p->kill();
        p->waitForFinished(2000);
    }

    QFile file(wave);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 46);
    ASSERT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 34), 16) << "16-bit sound is chosen first";
    ASSERT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 22), 1);
    const int rate = int(qFromLittleEndian<uint32_t>(bytes.constData() + 24));
    const QByteArray data = bytes.mid(46);
    const double soundSeconds = double(data.size() / 2) / rate;
    qsizetype loud = -1;
    for (qsizetype i = 0; i + 1 < data.size() && loud < 0; i += 2)
        if (std::abs(qFromLittleEndian<int16_t>(data.constData() + i)) > 10000) loud = i / 2;
    ASSERT_GE(loud, 0) << "the beep is not in the sound";
    const double beepAt = double(loud) / rate;

    const double videoSeconds =
        probe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
               QStringLiteral("-show_entries"), QStringLiteral("stream=duration"), QStringLiteral("-of"),
               QStringLiteral("csv=p=0"), video})
            .toDouble();
    const double recorded = (stopAsked - first) / 1000.0;
    // The picture ends at the stop; it began that long before it (a little
    // before its file first grew).
    const double played = (reached - stopAsked) / 1000.0 + videoSeconds;
    std::cerr << "grabbed for " << recorded << " s after the file grew, video " << videoSeconds << " s, sound "
              << soundSeconds << " s, beep reached the microphone at " << played << " s of the picture (played "
              << (first + beeped - stopAsked) / 1000.0 + videoSeconds << "), in the sound at " << beepAt << " s\n";
    EXPECT_NEAR(soundSeconds, videoSeconds, 0.1) << "sound and picture last alike";
    EXPECT_GE(soundSeconds, recorded - 0.1) << "the sound lasts the recorded time";
    EXPECT_NEAR(beepAt, played, 0.1) << "the beep sits where it reached the microphone";

}
