#include "plugins/mathematics/shell/KpMathPropertyPages.h"

#include <QFontMetrics>

#include <cmath>

namespace kp::numerion {

QSize DialogUnitsToPixels(QSize dialogUnits, const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseX = std::max(1, int(std::lround(metrics.horizontalAdvance(letters) / 52.0)));
    const int baseY = std::max(1, metrics.height());
    return {dialogUnits.width() * baseX / 4, dialogUnits.height() * baseY / 8};
}

QString MathPageText(int id) {
    switch (id) {
    case 151: return QStringLiteral("Title");
    case 152: return QStringLiteral("Help file name");
    case 153: return QStringLiteral("Help string");
    default: return {};
    }
}

QStringList GeoSegmentUnitTexts() { return {QStringLiteral("m"), QStringLiteral("dm"), QStringLiteral("cm")}; }

QStringList GeoSegmentPrecisionTexts() {
    return {QStringLiteral("Unit"), QStringLiteral("Deci"), QStringLiteral("Percent"), QStringLiteral("Milli")};
}

GeoSegmentDialogStart::GeoSegmentDialogStart(const GeoSegmentSettings& segment, WriteSwitch write)
    : m_values(segment), m_write(std::move(write)) {}

int GeoSegmentDialogStart::unitIndex() const {
    return m_values.unit >= 0 && m_values.unit < GeoSegmentUnitTexts().size() ? m_values.unit : 0;
}

int GeoSegmentDialogStart::precisionIndex() const {
    return m_values.precision >= 0 && m_values.precision < GeoSegmentPrecisionTexts().size() ? m_values.precision : 0;
}

void GeoSegmentDialogStart::ClickExtraSwitch(bool checked) {
    m_values.extraSwitch = checked;
    if (m_write) m_write(checked);
}

} // namespace kp::numerion
