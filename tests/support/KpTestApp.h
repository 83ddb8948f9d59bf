// One GUI application object per test process (offscreen platform), made on
// first use, for tests that need timers, the event loop or the clipboard.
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

// The same for tests of widgets: a widget application object, made on
// first use (before any other application object of the process);
// offscreen unless the caller chose a platform.
inline QApplication* ensureWidgetApp(const char* programName = "kptest") {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    static int argc = 1;
    static char name[64] = {};
    qstrncpy(name, programName, sizeof name);
    static char* argv[] = {name, nullptr};
    // A display chosen by the caller (an X server for screenshots) is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
}

} // namespace kptest
