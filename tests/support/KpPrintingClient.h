// A stand-in for the application in a child process of a service test: a
// message window that prints every message posted to it ("M msg wParam
// lParam") and ends the event loop on the quit message, and the wait for
// the service's window.
#pragma once

#include "platform/win/KpWindowMessages.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace kptest {

// The quit message of the printing client.
constexpr UINT kPrintingClientQuit = WM_USER + 16;

inline HWND createPrintingClientWindow() {
    using namespace kp::win;
    return CreateMessageWindow(QStringLiteral("KpTestApp"), QStringLiteral("Test App"),
                               [](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == kPrintingClientQuit) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return 1;
        }
        std::printf("M %u %lld %lld\n", msg, (long long)wp, (long long)lp);
        std::fflush(stdout);
        return 0;
    });
}

// The window titled title, looked for every 10 ms up to tries times; null
// when it does not come.
inline HWND waitForWindowTitled(const QString& title, int tries) {
    HWND found = nullptr;
    for (int i = 0; i < tries && !found; ++i) {
        found = kp::win::FindWindow(QString(), title);
        if (!found) QThread::msleep(10);
    }
    return found;
}

} // namespace kptest
