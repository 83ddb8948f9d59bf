// One GUI application object per test process (offscreen platform), made on
// first use, for tests that need timers, the event loop or the clipboard.
#pragma once

#include <QGuiApplication>

namespace kptest {

inline QGuiApplication* ensureGuiApp() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return app;
    static int argc = 1;
    static char name[] = "kptest";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}

} // namespace kptest
