// A second start handing a lesson to the running instance: from starting the
// second launcher until the running instance has the path and the open
// request, offscreen. The running instance is this process.
#include "bench/support/BenchApp.h"
#include "launcher/KpHandOver.h"

#include "platform/win/KpNamedMutex.h"
#include "platform/win/KpWindowMessages.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

namespace {

using namespace kp::launcher;

// Takes the part of the running instance: it holds the single-instance mutex and owns a message
// window with the frame's class and marker property, then starts one child launcher per iteration
// with the lesson's path. The window's callback counts the request messages and quits the event
// loop in which the iteration waits. Mutex, window and marker are in place before the first child
// starts.
void BM_SecondStartHandsOverALesson(benchmark::State& state) {
    const kpbench::ScopedDataRoot root;
    // The second start (a child process) runs offscreen too.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kpbench::EnsureApp<QGuiApplication>();
    const QString lesson = root.filePath(QStringLiteral("lesson.tev"));
    // Opening for writing creates an empty file, and the temporary QFile closes it when the
    // statement ends.
    QFile(lesson).open(QIODevice::WriteOnly);
    {
        kp::win::NamedMutex mutex(QString::fromLatin1(kSingleInstanceMutex));
        // Points to the current iteration's loop, which lives on the stack; it is null in between,
        // so a late request is counted but touches no dead loop.
        QEventLoop* waiting = nullptr;
        int requests = 0;
        HWND window = kp::win::CreateMessageWindow(QString::fromLatin1(kFrameWindowClass), QStringLiteral("A"),
                                                   [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
                                                       if (msg == kRequestMessage) {
                                                           ++requests;
                                                           if (waiting) waiting->quit();
                                                       }
                                                       return 1;
                                                   });
        kp::win::SetProp(window, QString::fromLatin1(kFrameMarkerProperty), 1);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kp.*=false"));
        for (auto _ : state) {
            QProcess b;
            b.setProcessEnvironment(env);
            QEventLoop loop;
            waiting = &loop;
            const int before = requests;
            // Ends the wait after 20 seconds if no request comes; the count is then unchanged and
            // the check below reports it.
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            b.start(QStringLiteral(KP_BIN_DIR "/Marmalo"), {lesson});
            loop.exec();
            waiting = nullptr;
            b.waitForFinished(20000);
            if (requests != before + 1 || b.exitCode() != 0) {
                state.SkipWithError("the lesson was not handed over");
                break;
            }
        }
        // The callback refers to locals of this block, so the window goes before they do.
        kp::win::DestroyWindow(window);
        kp::win::shutdownMessageBus();
    }
}
BENCHMARK(BM_SecondStartHandsOverALesson)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
