/*
 * Opens the formula editor from a property page and prepares what the geometric segment dialog
 * shows first. The formula page works in two steps: SetObjects picks an item and a presentation
 * from the objects handed over, then Activate builds the page widget and InitDialog passes both to
 * EditMathItemContent. SetObjects must therefore come before Activate. The segment dialog's start
 * works on its own copy of the values and writes back a single switch.
 */
#include "plugins/mathematics/shell/KpMathPropertyPages.h"

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"

#include <QFontMetrics>

#include <cmath>

namespace kp::numerion {

QSize DialogUnitsToPixels(QSize dialogUnits, const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The floor of 1 keeps a font that reports no width from shrinking the result to nothing.
    const int baseX = std::max(1, int(std::lround(metrics.horizontalAdvance(letters) / 52.0)));
    const int baseY = std::max(1, metrics.height());
    // Multiplying before dividing rounds only once: at a base of 7 x 16, 271 x 105 units become
    // 474 x 210 pixels.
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
    // A stored 3 has no text among the three units and shows as entry 0; m_values still holds the
    // 3.
    return m_values.unit >= 0 && m_values.unit < GeoSegmentUnitTexts().size() ? m_values.unit : 0;
}

int GeoSegmentDialogStart::precisionIndex() const {
    return m_values.precision >= 0 && m_values.precision < GeoSegmentPrecisionTexts().size() ? m_values.precision : 0;
}

void GeoSegmentDialogStart::ClickExtraSwitch(bool checked) {
    m_values.extraSwitch = checked;
    // Calling an empty std::function would throw, so a dialog without a writer only changes its
    // copy.
    if (m_write) m_write(checked);
}

HRESULT CKpMathToolExpressionsPropPage::SetObjects(uint32_t count, IUnknown** objects) {
    // Both are dropped first, so a count of 0 clears the page and a failed call leaves no earlier
    // object behind.
    m_item.reset();
    m_presentation.reset();
    if (count && !objects) return E_POINTER;
    for (uint32_t i = 0; i < count; ++i) {
        if (!objects[i]) continue;
        if (!m_item)
            if (kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(objects[i]))
                m_item = kp::ComPtr<IUnknown>(static_cast<IUnknown*>(item.get()));
        if (!m_presentation)
            if (kp::ComPtr<IKpPresentation> presentation = kp::query<IKpPresentation>(objects[i]))
                m_presentation = kp::ComPtr<IUnknown>(static_cast<IUnknown*>(presentation.get()));
    }
    return S_OK;
}

HRESULT CKpMathToolExpressionsPropPage::Activate(intptr_t parent, const QRect* rect, bool modal) {
    const HRESULT hr = CKpMathPropPageBase::Activate(parent, rect, modal);
    if (FAILED(hr)) return hr;
    // The answer is ignored: activation succeeds without an item too, and with a formula it
    // returns only once the editor has closed.
    InitDialog();
    return S_OK;
}

int CKpMathToolExpressionsPropPage::InitDialog() {
    kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(m_item.get());
    if (!item) return 0;
    QString type;
    item->get_Type(&type);
    if (type != QLatin1String("KpMathToolExpressions")) return 1;  // this page edits formulas only
    kp::ComPtr<IKpPresentation> presentation = kp::query<IKpPresentation>(m_presentation.get());
    LONG window = 0;
    item->get_CanvasWnd(&window);
    // A null presentation still allows the edit, but no undo step is recorded.
    EditMathItemContent(presentation.get(), item.get(), window);
    return 1;
}

} // namespace kp::numerion
