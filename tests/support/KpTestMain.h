// The shared main of the test programs (KpTestMain.cpp, linked by kp_test):
// the process's one application object and the isolation of its cases.
#pragma once

namespace kptest {

// Set before main by a program that makes its own application object (on a
// private X server): the shared main then makes none.
bool& ownsApplication();

} // namespace kptest
