// Time that passes on purpose, as part of what a test checks. Tests wait for
// events (a window shown, a file written, a signal), bounded generously; the
// pauses here are the few that are no such wait:
//  - letTimePass: the event loop turns for that long so that something that
//    must NOT happen (a timer that must stay quiet, a bar that must not come
//    back, a program that must not be started) has had its chance to;
//  - holdStill: a thread keeps quiet for that long because the quiet is what
//    is simulated (a pen lifted for a moment, a board that answers late).
// Neither ever stands for "the thing is done". `screenAtRest` is a wait for
// an event: the screen painted and no longer changing, for a screenshot.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <thread>

namespace kptest {

inline void letTimePass(int ms) {
    const QDeadlineTimer end(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, end.remainingTime())));
        if (!end.hasExpired()) QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, end.remainingTime())));
    } while (!end.hasExpired());
}

template <typename Rep, typename Period> void holdStill(std::chrono::duration<Rep, Period> quiet) {
    std::this_thread::sleep_for(quiet);
}

// The whole screen once two looks at it a moment apart agree (what was
// asked is painted and nothing moves any more), at most `ms` (then the last look).
inline QImage screenAtRest(int ms = 30000) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QDeadlineTimer end(ms);
    QImage last = screen->grabWindow(0).toImage();
    while (!end.hasExpired()) {
        for (const QDeadlineTimer look(50); !look.hasExpired();) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QImage now = screen->grabWindow(0).toImage();
        if (now == last) return now;
        last = std::move(now);
    }
    return last;
}

} // namespace kptest
