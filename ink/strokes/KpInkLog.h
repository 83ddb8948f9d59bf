// The log category of the strokes server.
#pragma once

#include <QLoggingCategory>

namespace kp::ink {
Q_DECLARE_LOGGING_CATEGORY(inkLog)
} // namespace kp::ink
