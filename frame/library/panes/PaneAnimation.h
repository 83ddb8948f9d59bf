// CPaneAnimation, the effects panel (pane 38445): the item effects of the
// active slide in playing order; Add gives the selected items the effect
// named in the combo, Delete, Up and Down edit the list.
#pragma once

#include "frame/library/panes/PaneEntryList.h"
#include "interfaces/IKpItemEffect.h"

namespace kp::panes {

inline constexpr int32_t kEffectCategoryRow = 12345;
// The effect names of the combo, in order (data 0 to 3); the name is what an added effect stores.
inline constexpr const char16_t* kPaneEffectNames[] = {u"飞入", u"飞出", u"旋转", u"渐现"};

class CPaneAnimation : public CPaneEntryList {
    Q_OBJECT
public:
    explicit CPaneAnimation(QWidget* parent = nullptr);
    ~CPaneAnimation() override;

    // S_OK for an object with an effect list (now shown), E_FAIL otherwise
    // (the grid emptied) and while busy.
    HRESULT SetEffectInfos(IUnknown* object);
    IKpItemEffectInfos* shownEffects() const { return m_effects.get(); }
    void RebuildRows();

    bool OnCommand(int32_t id) override;
    void updateCommands() override;

private:
    ULONG effectCount() const;

    kp::ComPtr<IKpItemEffectInfos> m_effects;
};

// A slide became active: the pane shows its effect list; a slide without one
// leaves the pane as it was.
void FeedEffectsPane(CPaneAnimation& pane, IUnknown* slide);

} // namespace kp::panes
