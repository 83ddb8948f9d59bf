// The shared main of the test programs (KpTestMain.cpp, linked by kp_test):
// the process's one application object and the isolation of its cases.
#pragma once

class QApplication;

namespace kptest {

// The widget application the shared main made for the process (offscreen
// unless the caller chose a platform); made here when there is none yet;
// null when the program made another kind of application object itself.
QApplication* processApplication();

// Set before main by a program that makes its own application object (on a
// private X server): the shared main then makes none.
bool& ownsApplication();

} // namespace kptest
