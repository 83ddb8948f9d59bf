// The suite's version: the date the build was made, "YY.MM.DD" (for example
// 26.12.30). The board service gives it as its driver version, the
// application as its version when its configuration names none, so both
// halves of one build say the same.
#pragma once

#include <QString>

namespace kp::win {

// The build's date as the compiler gives it ("Dec 30 2026").
const char* BuildDateText();
// "YY.MM.DD" of the build's date.
QString BuildDateVersion();

} // namespace kp::win
