// The screen recorder's grab and encode of a 1920 x 1080 screen that changes
// every picture, on an X server of the benchmark's own, for each encoder the
// recorder could use: the recorder's own capture arguments with the encoder
// swapped in, run for KP_BENCH_RECORDER_SECONDS (30 by default). Counters:
// the pictures written, the ones skipped against 20 a second, and the
// processor time of grab and encode a picture (goal: under 50 ms with the
// encoder the recorder uses).
#include "frame/commands/ScreenRecorder.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using kp::frame::ScreenRecorder;

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kPicturesASecond = 20;

// A full-screen window whose stripes move every 50 ms, so every picture differs.
class MovingScreen : public QWidget {
public:
    MovingScreen() {
        setGeometry(0, 0, kWidth, kHeight);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.start(1000 / kPicturesASecond);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int x = -80; x < kWidth; x += 80)
            p.fillRect(x + (m_step * 7) % 80, 0, 40, kHeight, QColor::fromHsv((x / 80 * 23 + m_step) % 360, 200, 220));
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 48));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_step));
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

struct Screen {
    kptest::XvfbServer server;
    QApplication* app = nullptr;
    MovingScreen* window = nullptr;
    bool up = false;
};

Screen& screen() {
    static Screen s;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!s.server.start(QSize(kWidth, kHeight))) return s;
        qputenv("DISPLAY", s.server.name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "bench_recorder_encoders";
        static char* argv[] = {name, nullptr};
        s.app = new QApplication(argc, argv);
        s.window = new MovingScreen;
        s.window->show();
        s.up = true;
    }
    return s;
}

double childSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int seconds() {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("KP_BENCH_RECORDER_SECONDS", &ok);
    return ok && value > 0 ? value : 30;
}

// The pictures of the video stream, as ffprobe counts them; -1 when unreadable.
int picturesIn(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                             QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                             QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                             QStringLiteral("-of"), QStringLiteral("csv=p=0"), QStringLiteral("file:") + path});
    if (!probe.waitForFinished(120000)) return -1;
    bool ok = false;
    const int count = QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? count : -1;
}

// The recorder's capture arguments with another encoder, limited to `length` seconds.
QStringList argumentsFor(const QString& display, const QString& output, const QStringList& encoder, int length) {
    QStringList arguments = ScreenRecorder::captureArguments(QRect(0, 0, kWidth, kHeight), display, output);
    const qsizetype codec = arguments.indexOf(QStringLiteral("-c:v"));
    // The recorder's encoder and its quality ("-c:v mpeg4 -q:v 5") give way to the one measured.
    arguments.remove(codec, 4);
    for (qsizetype i = 0; i < encoder.size(); ++i) arguments.insert(codec + i, encoder[i]);
    arguments.insert(arguments.size() - 1, QStringLiteral("-t"));
    arguments.insert(arguments.size() - 1, QString::number(length));
    return arguments;
}

void runEncoder(benchmark::State& state, const QStringList& encoder) {
    Screen& s = screen();
    if (!s.up) {
        state.SkipWithError("Xvfb does not start");
        return;
    }
    const QString ffmpeg = ScreenRecorder::findProgram(QString(), QString());
    if (ffmpeg.isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    QTemporaryDir dir;
    const int length = seconds();
    int pictures = 0;
    double cpu = 0;
    for (auto _ : state) {
        const QString output = dir.filePath(QStringLiteral("grab.avi"));
        QFile::remove(output);
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const double before = childSeconds();
        run.start(ffmpeg, argumentsFor(s.server.name(), output, encoder, length));
        QElapsedTimer waited;
        waited.start();
        // The screen keeps moving while ffmpeg grabs it.
        while (run.state() != QProcess::NotRunning && waited.elapsed() < (length + 60) * 1000)
            s.app->processEvents(QEventLoop::AllEvents, 20);
        if (run.state() != QProcess::NotRunning) {
            run.kill();
            run.waitForFinished(5000);
            state.SkipWithError("ffmpeg did not end in time");
            return;
        }
        cpu = childSeconds() - before;
        pictures = picturesIn(output);
        if (run.exitCode() != 0 || pictures <= 0) {
            state.SkipWithError("ffmpeg wrote no readable video");
            return;
        }
    }
    const int expected = length * kPicturesASecond;
    state.counters["pictures"] = pictures;
    state.counters["skipped"] = std::max(0, expected - pictures);
    state.counters["cpu_ms_a_picture"] = cpu * 1000.0 / pictures;
}

void BM_GrabAndEncodeMpeg4(benchmark::State& state) {
    runEncoder(state, {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5")});
    state.SetLabel("the recorder's encoder; goal: under 50 ms a picture");
}
BENCHMARK(BM_GrabAndEncodeMpeg4)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_GrabAndEncodeMsvideo1(benchmark::State& state) {
    runEncoder(state, {QStringLiteral("-c:v"), QStringLiteral("msvideo1"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb555le")});
    state.SetLabel("the older AVI encoder, for comparison");
}
BENCHMARK(BM_GrabAndEncodeMsvideo1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
