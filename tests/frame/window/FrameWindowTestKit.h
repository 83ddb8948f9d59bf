// The widget application the frame window tests need (offscreen unless the
// test runs on a real display).
#pragma once

#include <QApplication>

namespace kptest {
inline QApplication* frameWindowApp() {
    static int argc = 1;
    static char arg0[] = "test_frame_window";
    static char* argv[] = {arg0, nullptr};
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return a;
    return new QApplication(argc, argv);
}
} // namespace kptest
