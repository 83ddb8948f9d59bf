// CPaneAction, the action panel (pane 38444): the actions one selected item
// runs on a trigger, listed as grid rows, with Add (a pool action cloned and
// set through its dialog, recorded as one undoable step), Delete, Up, Down,
// Single step and Loop.
#pragma once

#include "frame/library/panes/PaneEntryList.h"
#include "interfaces/IKpActionSettings.h"

namespace kp::panes {

// The item id of the action pane's category row.
inline constexpr int32_t kActionCategoryRow = 45454545;

// The triggers of the combo, in order; the data is the trigger index.
struct PaneTrigger {
    const char16_t* text;
    int32_t trigger;
};
inline constexpr PaneTrigger kPaneTriggers[] = {{u"单击", 0}, {u"HoverIn", 1}, {u"HoverOut", 2}, {u"双击", 3}};

class CPaneAction : public CPaneEntryList {
    Q_OBJECT
public:
    explicit CPaneAction(QWidget* parent = nullptr);
    ~CPaneAction() override;

    // Shows the item's actions: S_OK with them, S_FALSE for a null item (the
    // grid emptied), E_FAIL while busy or for an item without actions.
    HRESULT SetActionItem(IUnknown* item);
    // Drops the shown item and empties the grid (a selection of another size).
    void Clear();
    IKpActionSettings* shownSettings() const { return m_settings.get(); }

    // Empties the combo, fills the four triggers, selects the first, rebuilds.
    bool FillTriggers();
    void RebuildRows();
    // The trigger of the selected combo entry.
    int32_t trigger() const;

    bool OnCommand(int32_t id) override;
    void updateCommands() override;
    // Rebuilds when the item's action count no longer matches the rows (an
    // undo or redo changed the item behind the pane).
    void refreshIfChanged();

protected:
    void onExpandButton(int row) override;

private:
    kp::ComPtr<IKpActionPool> pool() const;
    void add();
    // Records the item's change since `before` as one undoable step.
    void recordChange(const QString& before);
    QString storedItem() const;
    int32_t actionCount() const;
    bool flag(bool loop) const;

    kp::ComPtr<IKpActionSettings> m_settings;
    int m_shownCount = 0;
};

// The presentation's property owner reaches the pane: a selection of exactly
// one item shows that item, any other owner empties the pane (unless it is
// busy), a null owner is SetActionItem(null).
void FeedActionPane(CPaneAction& pane, IUnknown* owner);

} // namespace kp::panes
