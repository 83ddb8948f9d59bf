// The one application object of the effects plug-in's benchmarks (offscreen
// widgets: the workspace's windows are widgets).
#pragma once

#include <QApplication>

inline void ensureBenchApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}
