// The logging category of the formula model.
#pragma once

#include <QLoggingCategory>

namespace kp::formula {
Q_DECLARE_LOGGING_CATEGORY(formulaLog)
} // namespace kp::formula
