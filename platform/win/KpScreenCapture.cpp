#include "platform/win/KpScreenCapture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace kp::win {

namespace {
ScreenCapture* g_capture = nullptr;
} // namespace

void QtScreenCapture::waitForHiddenWindows() {
    // Let the hide requests reach the window system, then give it the time
    // to repaint what lay under the windows.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
}

QImage QtScreenCapture::grabPrimaryScreen() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_ARGB32);
}

ScreenCapture& currentScreenCapture() {
    static QtScreenCapture qt;
    return g_capture ? *g_capture : qt;
}

void setScreenCapture(ScreenCapture* capture) { g_capture = capture; }

} // namespace kp::win
