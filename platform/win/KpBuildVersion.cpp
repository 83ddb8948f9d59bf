#include "platform/win/KpBuildVersion.h"

#include <QDate>

namespace kp::win {

const char* BuildDateText() { return __DATE__; }

QString BuildDateVersion() {
    // The day is padded with a space below 10 ("Dec  3 2026").
    const QDate date = QDate::fromString(QString::fromLatin1(BuildDateText()).simplified(), QStringLiteral("MMM d yyyy"));
    if (!date.isValid()) return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(date.year() - 2000, 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace kp::win
