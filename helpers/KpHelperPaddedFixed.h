// The fixed-point text of stored point lists ("%4.1f,"): written as Qt's
// own formatter writes it, without its general path.
#pragma once

#include <string>

namespace KpHelperString::Utf8 {

// Appends "%<width>.<decimals>f" of the value exactly as QString::asprintf
// writes it (exact halves away from zero, "-" for negative values that
// round to zero but not for -0, blanks in front up to the width). Answers
// the value of the written text, as a reader of it gets it.
double AppendPaddedFixed(std::string& out, double value, int decimals, int width);

} // namespace KpHelperString::Utf8
