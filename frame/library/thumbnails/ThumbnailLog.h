// The log category of the resource library's thumbnails and previews.
#pragma once

#include <QLoggingCategory>

namespace kp::frame {
Q_DECLARE_LOGGING_CATEGORY(thumbnailLog)
}
