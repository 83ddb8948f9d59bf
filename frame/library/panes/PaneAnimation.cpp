/*
 * Lists the effects held by one effect list and edits their order. FeedEffectsPane gets the list
 * from a slide and passes it to SetEffectInfos, which keeps it and has RebuildRows read the names
 * into rows. OnCommand changes the list first, then rebuilds the rows and selects again, because
 * the rows are a copy that does not follow the list by itself.
 */
#include "frame/library/panes/PaneAnimation.h"

#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"

#include <QAction>
#include <QComboBox>

namespace kp::panes {

CPaneAnimation::CPaneAnimation(QWidget* parent) : CPaneEntryList(13132, kEffectCategoryRow, parent) {
    setObjectName(QStringLiteral("CPaneAnimation"));
    addListCommands();
    addCommand(kPaneLoop, QStringLiteral("显示特效对象"));
    // Add uses the entry's text, not its index, so changing a name here changes what new effects
    // are called.
    for (int i = 0; i < int(std::size(kPaneEffectNames)); ++i) combo()->addItem(QString::fromUtf16(kPaneEffectNames[i]), i);
    combo()->setCurrentIndex(0);
}

CPaneAnimation::~CPaneAnimation() = default;

HRESULT CPaneAnimation::SetEffectInfos(IUnknown* object) {
    if (busy()) return E_FAIL;
    // Assigned before the test, so an object without effects also drops the previous list, in
    // keeping with the emptied grid.
    m_effects = kp::query<IKpItemEffectInfos>(object);
    if (!m_effects) {
        clearRows();
        return E_FAIL;
    }
    RebuildRows();
    return S_OK;
}

ULONG CPaneAnimation::effectCount() const {
    ULONG count = 0;
    // A missing list and a failing call both count as no effects.
    if (!m_effects || FAILED(m_effects->get_Count(&count))) return 0;
    return count;
}

void CPaneAnimation::RebuildRows() {
    if (busy() || !m_effects) return;
    Busy busy(*this);
    const ULONG count = effectCount();
    QList<std::optional<QString>> names;
    names.reserve(qsizetype(count));
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpItemEffect> effect;
        uint64_t netId = 0;
        QString name;
        // An effect without a readable name still adds an entry, so that list positions and effect
        // indexes stay aligned.
        if (SUCCEEDED(m_effects->GetEffect(LONG(i), &netId, effect.put())) && effect && SUCCEEDED(effect->get_Name(&name)))
            names << name;
        else
            names << std::nullopt;
    }
    fillRows(names);
}

bool CPaneAnimation::OnCommand(int32_t id) {
    // The whole range, both ends included, is claimed by this pane, even ids that have no case
    // below.
    if (id < 37471 || id > 37491) return false;
    if (!m_effects || busy()) return true;
    const int row = selectedRow();
    const int entry = entryOfRow(row);
    // Signed on purpose: with no effects, count - 1 must be -1, while an unsigned 0 - 1 would wrap
    // to a huge number and defeat the check in Down.
    const LONG count = LONG(effectCount());
    switch (id) {
    case kPaneAdd: {
        kp::ComPtr<IKpModules> modules;
        kp::ComPtr<IKpSelection> selection;
        kp::ComPtr<IKpPrimitiveItemRange> range;
        IKpPresentation* p = presentation();
        if (!p || FAILED(p->get_Modules(modules.put())) || !modules ||
            FAILED(modules->get_Selection(-1, selection.put())) || !selection ||
            FAILED(selection->GetItemRange(range.put())) || !range)
            break;
        // An effect of no items would play nothing: without selected items nothing is added.
        ULONG items = 0;
        if (FAILED(range->get_Count(&items)) || items == 0) break;
        // The count before the call is the position after the last effect: with 4 effects at 0 to
        // 3, the new one is added at 4.
        if (FAILED(m_effects->Add(count, combo()->currentText(), range.get()))) break;
        RebuildRows();
        selectRow(rowCount() - 1);
        break;
    }
    case kPaneDelete:
        if (entry < 0 || FAILED(m_effects->Delete(entry))) break;
        RebuildRows();
        // The same row now holds the next effect. If the last row went, the one above is selected:
        // deleting row 5 leaves 5 rows, 5 < 5 is false, and row 4 is chosen.
        selectRow(row < rowCount() ? row : row - 1);
        break;
    case kPaneUp:
        // The first entry stops before ChangePos is called, so no negative position is ever asked
        // for.
        if (entry <= 0 || FAILED(m_effects->ChangePos(entry, entry - 1))) break;
        RebuildRows();
        selectRow(row - 1);
        break;
    case kPaneDown:
        if (entry < 0 || entry >= count - 1 || FAILED(m_effects->ChangePos(entry, entry + 1))) break;
        RebuildRows();
        selectRow(row + 1);
        break;
    default: break; // 37479 has no action of its own
    }
    return true;
}

void CPaneAnimation::updateCommands() {
    // The buttons do not depend on the list or the selection; OnCommand checks both when a command
    // arrives.
    for (int32_t id : {kPaneAdd, kPaneDelete, kPaneUp, kPaneDown, kPaneLoop})
        if (QAction* a = command(id)) a->setEnabled(true);
}

void FeedEffectsPane(CPaneAnimation& pane, IUnknown* slide) {
    kp::ComPtr<IKpSlide> shown = kp::query<IKpSlide>(slide);
    kp::ComPtr<IKpItemEffectInfos> effects;
    // Returns before SetEffectInfos, which would otherwise empty the grid for an object without
    // effects.
    if (!shown || FAILED(shown->get_ItemEffectInfos(effects.put())) || !effects) return;
    pane.SetEffectInfos(effects.get());
}

} // namespace kp::panes
