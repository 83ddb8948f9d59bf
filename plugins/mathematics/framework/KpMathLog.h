// The logging category of the maths plug-in and its item framework.
#pragma once

#include <QLoggingCategory>

namespace kp::numerion {
Q_DECLARE_LOGGING_CATEGORY(mathLog)
} // namespace kp::numerion
