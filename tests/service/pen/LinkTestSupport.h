// A pen layer wired to the real link parts (recording input backend, own
// signal bridge), with fixed screens and a manual clock.
#pragma once

#include "PenTestSupport.h"

#include "service/pen/ServiceLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace linktest {

// Builds a pen layer on the real link parts and lets a test drive it without hardware.
// Constructing a LinkRig makes sure a Qt application exists, then wires store, clock and screens
// into pub; connect() plugs in a board, advance() moves the manual clock, and spinUntil() runs the
// event loop, in real time, until posted messages have arrived.
inline QCoreApplication* app() {
    // QCoreApplication keeps using argc and argv for its whole life, so they are static.
    static int argc = 1;
    static char name[] = "test_service_pen";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    return QCoreApplication::instance();
}

// The predicate is tested before the deadline, so an already true condition returns at once; a
// predicate that stays false turns this into a plain timed run of the event loop.
template <typename Pred> bool spinUntil(Pred pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct LinkRig {
    pentest::MemoryStore store;
    kp::win::ManualClock clock{1000ull * 1000000ull};
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    Pub pub;
    kp::input::RecordingBackend input;
    PUBComClass bridge;
    // Takes pub, input and bridge by reference or address, so it is declared after them and
    // destroyed before them.
    CServiceLink link{pub, &input, &bridge};

    LinkRig() {
        app();
        PubDeps d;
        link.fill(d);
        d.calibrations = &store;
        d.clock = &clock;
        d.screens = &screens;
        d.sleeps = false;
        pub.setDeps(d);
        pub.FreshScreenInfo();
        pub.PubInit();
        link.injection.setSleeps(false);
        link.injection.InitMT();
    }
    void advance(int ms) { clock.advanceMilliseconds(ms); }

    // A calibrated board on the whole primary screen; answers its slot.
    int connect(int comNo, int boardType, int expressKey = 0) {
        POINT p[KP_CAL_POINTS];
        pentest::gridPoints(p);
        const CONNECTINFO c = pentest::board(comNo, boardType, "");
        // The points go into the store before BoardConnected, so the calibration is there when the
        // board connects; a negative record number means there is no place for them.
        const int rec = pub.pool().GetCalibrateSeq(c);
        if (rec >= 0)
            store.setFamilyPoints(rec, p);
        HOTKEYINFO hot{};
        hot.expressKey = expressKey;
        pub.BoardConnected(c, hot, FREQINFO{});
        const int seq = pub.pool().GetSeq(comNo);
        if (seq >= 0) {
            // Pins the board to the full 1920x1080 screen, so tests can count on fixed pixels:
            // board x 32768 of 65536 gives 960.
            CONNECTINFO& ci = pub.pool().ConInfo[seq];
            ci.ActScreenX = 1920;
            ci.ActScreenY = 1080;
            ci.ActScreenStartX = 0;
            ci.ActScreenStartY = 0;
            pub.pool().HotInfo[seq].expressKey = expressKey;
        }
        return seq;
    }
};

} // namespace linktest
