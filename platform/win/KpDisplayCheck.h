// Whether the window system can be reached before a QApplication is made: a
// program without a display says so in one sentence and exits, instead of
// the toolkit aborting (and leaving a core file) on "could not connect to
// display".
#pragma once

#include <QString>

namespace kp::win {

// Why the window system cannot be reached; empty when it can, when it cannot
// be told, or when a platform plug-in that needs no display is chosen
// (QT_QPA_PLATFORM or a "-platform" argument, e.g. offscreen).
QString displayProblem(int argc, char** argv);

} // namespace kp::win
