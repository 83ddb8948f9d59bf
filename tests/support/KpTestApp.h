// One application object per process, made on first use: for tests that need
// timers, the event loop or the clipboard, and for the benchmarks of windows.
// Test programs get theirs from the shared test main (KpTestMain.cpp), which
// makes it through ensureWidgetApp() before the first case, so in a test these
// calls answer the application that is already there.
#pragma once

#include <QApplication>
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

// A widget application object, made on first use (before any other
// application object of the process); null when another kind of application
// object was made first. Offscreen unless the caller chose a platform: a
// display chosen in QT_QPA_PLATFORM is kept, and KP_TEST_SCREEN=1 keeps the
// platform of the environment (to take pictures of a real X server, e.g.
// under xvfb-run).
inline QApplication* ensureWidgetApp(const char* programName = "kptest") {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (QCoreApplication::instance()) return nullptr;
    static int argc = 1;
    static char name[64] = {};
    qstrncpy(name, programName, sizeof name);
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qgetenv("KP_TEST_SCREEN") != "1")
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
}

} // namespace kptest
