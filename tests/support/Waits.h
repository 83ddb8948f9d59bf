// Time that passes on purpose, as part of what a test checks. Tests wait for
// events (a window shown, a file written, a signal), bounded generously; the
// pauses here are the few that are no such wait:
//  - letTimePass: the event loop turns for that long so that something that
//    must NOT happen (a timer that must stay quiet, a bar that must not come
//    back, a program that must not be started) has had its chance to;
//  - holdStill: a thread keeps quiet for that long because the quiet is what
//    is simulated (a pen lifted for a moment, a board that answers late).
// Neither ever stands for "the thing is done". `screenAtRest` is a wait for
// an event: the screen painted and no longer changing, for a screenshot;
// `eventsDrained` one for the event queue emptied.
#pragma once

#include <QAbstractEventDispatcher>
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

// The events posted so far delivered, and those their handlers post in
// turn, until a turn of the event loop finds nothing more to do (at most
// `ms`; false then): what a widget test waits for after a change whose
// answer is posted (a layout, a queued call, a repaint). A timer still to
// run is no posted event: a test waits for what it does.
inline bool eventsDrained(int ms = 30000) {
    const QDeadlineTimer end(ms);
    int idle = 0;
    while (!end.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        // Twice in a row nothing: the posted events sent just before may have posted more.
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents)) {
            if (++idle == 2) return true;
        } else {
            idle = 0;
        }
    }
    return false;
}

// The whole screen once two looks at it a moment apart agree (what was
// asked is painted and nothing moves any more) and it has not changed for
// `quietMs`, at most `ms` (then the last look).
inline QImage screenAtRest(int ms = 30000, int quietMs = 0) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QDeadlineTimer end(ms);
    QImage last = screen->grabWindow(0).toImage();
    QDeadlineTimer still(quietMs);
    while (!end.hasExpired()) {
        for (const QDeadlineTimer look(50); !look.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        QImage now = screen->grabWindow(0).toImage();
        if (now != last) {
            last = std::move(now);
            still.setRemainingTime(quietMs);
        } else if (still.hasExpired()) {
            return now;
        }
    }
    return last;
}

} // namespace kptest
