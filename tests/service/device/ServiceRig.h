// The pen layer with the service's real link parts (recording input
// backend, own signal bridge), every board family calibrated over the whole
// 1920 x 1080 screen, installed as the device layer's board host: simulated
// boards scanned by the device layer draw through it as in the service.
#pragma once

#include "DeviceTestSupport.h"
#include "../pen/LinkTestSupport.h"

namespace devtest {

struct ServiceRig {
    pentest::MemoryStore store;
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    Pub pub;
    kp::input::RecordingBackend input;
    PUBComClass bridge;
    CServiceLink link{pub, &input, &bridge};

    // sleeps: the short waits of mode switches and presses, as in the service.
    void install(bool sleeps) {
        linktest::app();
        PubDeps d;
        link.fill(d);
        d.calibrations = &store;
        d.screens = &screens;
        d.sleeps = sleeps;
        pub.setDeps(d);
        pub.FreshScreenInfo();
        pub.PubInit();
        link.injection.setSleeps(sleeps);
        link.injection.InitMT();
        POINT p[KP_CAL_POINTS];
        pentest::gridPoints(p);
        for (int r = 0; r < 6; ++r)
            store.setFamilyPoints(r, p);
        kp::device::setBoardHost(&pub);
    }
    // Stops the readers and gives the device layer back to `host`.
    void uninstall(kp::device::IBoardHost* host) {
        pub.pool().CloseAllConnect(3000);
        kp::device::setBoardHost(host);
    }
};

} // namespace devtest
