// One widget application object per test process (offscreen platform), for
// tests of widgets; null when a plain application object was made first.
// KP_TEST_SCREEN=1 keeps the platform of the environment (to take pictures
// of a real X server, e.g. under xvfb-run).
#pragma once

#include <QApplication>

namespace kptest {

inline QApplication* ensureWidgetApp() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "kptest";
        static char* argv[] = {name, nullptr};
        if (qgetenv("KP_TEST_SCREEN") != "1") qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace kptest
