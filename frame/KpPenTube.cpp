/*
 * Keeps an ordered list of pens, each owning its render property, and turns them into text. A pen
 * asks a separate module for its property when it is constructed; if that fails the pen still
 * exists with its kind alone, which is why the pen's methods test m_property. The tube owns its
 * pens and copies them by constructing new ones from kind and property.
 */
#include "frame/KpPenTube.h"

#include "frame/young/dialogs/PenKinds.h"
#include "helpers/KpHelperSystem.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace kp::frame {

namespace {
kp::ComPtr<IKpRenderProperty> newRenderProperty() {
    IKpRenderProperty* raw = nullptr;
    if (KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"), QStringLiteral("Bedrove.KpRenderProperty"),
                                               &raw) < 0 ||
        !raw) {
        qCWarning(frameLog) << "a pen has no render property: the render-property module did not load";
        return {};
    }
    // adopt takes over the reference received from creation, so none is added here.
    return kp::ComPtr<IKpRenderProperty>::adopt(raw);
}
} // namespace

KpPen::KpPen() : m_property(newRenderProperty()) {}

// The given property is copied into the pen's own, so later changes to the source do not reach
// this pen.
KpPen::KpPen(const QString& type, IKpRenderProperty* renderProperty) : m_property(newRenderProperty()) {
    Assign(type, renderProperty);
}

void KpPen::Assign(const QString& type, IKpRenderProperty* renderProperty) {
    m_type = type;
    if (m_property && renderProperty) m_property->CopyFrom(renderProperty);
}

QString KpPen::GetRenderPropertyText() const {
    QString text;
    if (m_property) m_property->RenderPropertyToString(SaveFileOption(saveBaseInformation | saveDefaultInformation), &text);
    return text;
}

void KpPen::SetRenderPropertyText(const QString& text) {
    if (m_property) m_property->RenderPropertyFromString(text, loadBaseInformation);
}

QString KpPen::ToString() const {
    if (!m_property) return {};
    return m_type + u';' + GetRenderPropertyText();
}

// The pointer is lent. It survives MovePen, which moves only the owning pointers, but not the
// pen's removal, Clear or CopyFrom.
KpPen* KpPenTube::GetPen(int index) const {
    return index >= 0 && index < count() ? m_pens[size_t(index)].get() : nullptr;
}

void KpPenTube::AddPen(std::unique_ptr<KpPen> pen) {
    // Refusing null keeps the list free of empty entries, which CopyFrom and ToString rely on when
    // they dereference each pen.
    if (pen) m_pens.push_back(std::move(pen));
}

void KpPenTube::MovePen(int index, int offset) {
    if (index < 0 || index >= count()) return;
    std::unique_ptr<KpPen> pen = std::move(m_pens[size_t(index)]);
    m_pens.erase(m_pens.begin() + index);
    // The target counts in the list already shortened by one. From A B C D, MovePen(1, 1) leaves A
    // C D and inserts at 2, giving A C B D; offset 2 gives target 3, equal to the count, so B goes
    // last.
    const int target = std::max(0, index + offset);
    if (target < count()) m_pens.insert(m_pens.begin() + target, std::move(pen));
    else m_pens.push_back(std::move(pen));
}

void KpPenTube::RemovePenAt(int index) {
    if (index >= 0 && index < count()) m_pens.erase(m_pens.begin() + index);
}

void KpPenTube::CopyFrom(const KpPenTube* other) {
    if (!other) return;
    // The copies are complete before the old list is dropped, so copying a tube onto itself works
    // too.
    std::vector<std::unique_ptr<KpPen>> copies;
    for (const auto& pen : other->m_pens) copies.push_back(std::make_unique<KpPen>(pen->GetType(), pen->renderProperty()));
    m_pens = std::move(copies);
}

QString KpPenTube::ToString() const {
    QString text;
    // A pen without a render property adds just the bar, so its place in the list still shows.
    for (const auto& pen : m_pens) text += pen->ToString() + u'|';
    return text;
}

uint32_t penModuleOfType(const QString& type) {
    return kp::young::PenModuleIdFromTypeName(type);
}

} // namespace kp::frame
