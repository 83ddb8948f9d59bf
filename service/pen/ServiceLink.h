// The parts of the service between the pen layer and the outside: injection,
// the application window and socket links, the board event signals and the
// hotkeys, made together and handed to a Pub object.
#pragma once

#include "service/pen/AppSocket.h"
#include "service/pen/PUBComClass.h"
#include "service/pen/Pub.h"
#include "service/pen/PubInjection.h"
#include "service/pen/PubKeys.h"
#include "service/pen/WinAPP.h"

class CServiceLink {
public:
    // backend null: the uinput backend (or nothing, said once in the log).
    CServiceLink(Pub& pub, kp::input::InputBackend* backend = nullptr, PUBComClass* bridge = g_pub_com_class)
        : injection(pub, backend), events(bridge), app(pub, &injection, bridge), socket(pub, &app),
          keys(pub, &injection, &app, bridge) {
        injection.setAppLink(&app);
        injection.setCalibrate([bridge](int comNo) { bridge->EmitDoCalibrate(comNo); });
        app.setSocket(&socket);
        pub.pool().setAppLink(&app);
    }
    // Puts the link's parts into the dependencies of the pen layer.
    void fill(PubDeps& deps) {
        deps.injection = &injection;
        deps.app = &app;
        deps.events = &events;
        deps.keys = &keys;
    }

    CPubInjection injection;
    PubEventSignals events;
    CWinAppLink app;
    CAppSocket socket;
    CPubKeys keys;
};
