/*
 * Lists the actions one item runs on the trigger picked in the combo, and edits that list.
 * SetActionItem takes the item's action settings, FillTriggers fills the combo, and RebuildRows
 * reads the descriptions into grid rows. Add, Delete, Up, Down and the expand button change the
 * settings, record the change for undo and rebuild; each reads storedItem before its change,
 * because recordChange needs the earlier state. The rows are a snapshot, so m_shownCount keeps the
 * count they were built from and a timer compares it with the item. While a Busy guard is alive,
 * calls that would replace the item or the rows are turned away.
 */
#include "frame/library/panes/PaneAction.h"

#include "interfaces/IKpModules.h"
#include "interfaces/KpContentChange.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"

#include <QAction>
#include <QComboBox>
#include <QLoggingCategory>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <iterator>

Q_LOGGING_CATEGORY(actionPaneLog, "kp.frame.actionpane")

namespace kp::panes {

namespace {
// The action kinds the Add menu never offers: no action, and the effect
// action the effects pane places itself.
bool offeredByAdd(IKpActionSetting* action) {
    QString type;
    // A type that cannot be read, or is empty, counts as no action and is left out of the menu.
    if (FAILED(action->get_Action(&type)) || type.isEmpty()) type = QStringLiteral("actionNone");
    return type != u"actionNone" && type != u"actionEffect";
}
} // namespace

CPaneAction::CPaneAction(QWidget* parent) : CPaneEntryList(13128, kActionCategoryRow, parent) {
    setObjectName(QStringLiteral("CPaneAction"));
    addListCommands();
    addCommand(kPaneSingleStep, QStringLiteral("Single step"))->setCheckable(true);
    addCommand(kPaneLoop, QStringLiteral("Loop"))->setCheckable(true);
    // Only the click trigger is edited here: the trigger list and Single step stay hidden.
    command(kPaneSingleStep)->setVisible(false);
    command(kPaneCombo)->setVisible(false);
    // A trigger picked by the user rebuilds the rows; FillTriggers blocks this signal and rebuilds
    // once itself.
    connect(combo(), &QComboBox::currentIndexChanged, this, [this] { RebuildRows(); });
    // While shown, the pane follows what an undo or redo did to its item and
    // the selection its Add depends on.
    auto* follow = new QTimer(this);
    connect(follow, &QTimer::timeout, this, [this] {
        // A hidden pane does no work; it catches up on the first tick after it is shown again.
        if (!isVisible()) return;
        refreshIfChanged();
        updateCommands();
    });
    follow->start(400);
    updateCommands();
}

CPaneAction::~CPaneAction() = default;

HRESULT CPaneAction::SetActionItem(IUnknown* item) {
    // Tested before anything is dropped, so a refused call keeps the shown item and its rows.
    if (busy()) return E_FAIL;
    // The old settings go first: an item without actions then leaves the pane empty instead of
    // still editing the previous item.
    m_settings.reset();
    if (!item) {
        clearRows();
        m_shownCount = 0;
        updateCommands();
        return S_FALSE;
    }
    m_settings = kp::query<IKpActionSettings>(item);
    // FillTriggers selects the first trigger, so setting the same item again also returns the
    // combo to it.
    if (m_settings && FillTriggers()) {
        updateCommands();
        return S_OK;
    }
    m_settings.reset();
    clearRows();
    m_shownCount = 0;
    updateCommands();
    return E_FAIL;
}

void CPaneAction::Clear() {
    if (busy()) return;
    m_settings.reset();
    clearRows();
    m_shownCount = 0;
    updateCommands();
}

bool CPaneAction::FillTriggers() {
    if (busy()) return false;
    {
        // The inner scope matters: the guard must be gone before RebuildRows below, which returns
        // at once while the pane is busy and would leave the old rows standing.
        Busy busy(*this);
        // Clearing and refilling the combo would otherwise emit currentIndexChanged along the way.
        const QSignalBlocker block(combo());
        combo()->clear();
        for (const PaneTrigger& t : kPaneTriggers) combo()->addItem(QString::fromUtf16(t.text), t.trigger);
        combo()->setCurrentIndex(0);
    }
    RebuildRows();
    return true;
}

int32_t CPaneAction::trigger() const {
    const QVariant data = combo()->currentData();
    // An empty combo has no valid data and counts as trigger 0.
    return data.isValid() ? data.toInt() : 0;
}

int32_t CPaneAction::actionCount() const {
    int32_t count = 0;
    // No item and a failing call both give 0, so callers simply find no actions.
    if (!m_settings || FAILED(m_settings->GetActionCount(trigger(), &count))) return 0;
    return count;
}

void CPaneAction::RebuildRows() {
    // Without settings the rows are left as they are; whoever drops the item has to call clearRows
    // as well.
    if (busy() || !m_settings) return;
    Busy busy(*this);
    const int32_t t = trigger();
    const int32_t count = actionCount();
    const uint16_t language = languageId();
    QList<std::optional<QString>> texts;
    texts.reserve(count);
    // An unreadable action still takes its place in the list, so positions keep matching action
    // indexes: with the second of three unreadable, the list is text, nullopt, text.
    for (int32_t i = 0; i < count; ++i) {
        kp::ComPtr<IKpActionSetting> action;
        QString text;
        if (SUCCEEDED(m_settings->GetAction(t, KpVariant::fromInt(i), action.put())) && action &&
            SUCCEEDED(action->get_Description(language, &text)))
            texts << text;
        else
            texts << std::nullopt;
    }
    fillRows(texts);
    m_shownCount = count;
}

void CPaneAction::refreshIfChanged() {
    // After an undo that leaves 2 actions behind 3 rows, the counts differ and the rows are
    // rebuilt. With equal counts nothing is touched, so the timer does not disturb the user's
    // selected row.
    if (m_settings && !busy() && actionCount() != m_shownCount) RebuildRows();
}

// Null when any step on the way from the presentation fails; callers take that as a pane that
// cannot be used now.
kp::ComPtr<IKpActionPool> CPaneAction::pool() const {
    kp::ComPtr<IKpActionPool> pool;
    kp::ComPtr<IKpModules> modules;
    if (IKpPresentation* p = presentation(); p && SUCCEEDED(p->get_Modules(modules.put())) && modules)
        modules->GetActionPool(pool.put());
    return pool;
}

QString CPaneAction::storedItem() const { return kp::StoredItemText(m_settings.get()); }

void CPaneAction::recordChange(const QString& before) {
    // A failure is only logged: the edit itself has already been made and stays.
    if (!kp::RecordItemContentChange(presentation(), m_settings.get(), before))
        qCInfo(actionPaneLog) << "the change of the item's actions is not recorded for undo";
}

void CPaneAction::add() {
    kp::ComPtr<IKpActionPool> actions = pool();
    if (!actions) return;
    LONG count = 0;
    actions->get_Count(&count);
    const uint16_t language = languageId();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ActionPaneAddMenu"));
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpActionSetting> action;
        if (FAILED(actions->GetActionFromPoolByIndex(KpVariant::fromInt(int32_t(i)), action.put())) || !action ||
            !offeredByAdd(action.get()))
            continue;
        QString text;
        action->get_Description(language, &text);
        // The data is the pool index plus one, because zero or less means no choice below: pool
        // index 3 carries 4 and is read back as 4 - 1. Actions skipped above leave gaps but do not
        // shift the numbers.
        menu.addAction(text)->setData(int(i + 1));
    }
    if (menu.isEmpty()) return;
    const int chosen = trackMenu(&menu);
    if (chosen <= 0 || chosen > count) return;
    kp::ComPtr<IKpActionSetting> prototype, clone;
    // The chosen action is fetched and tested afresh after the menu closes. The parameter dialog
    // then runs on a clone, not on the pool's own action.
    if (FAILED(actions->GetActionFromPoolByIndex(KpVariant::fromInt(chosen - 1), prototype.put())) || !prototype ||
        !offeredByAdd(prototype.get()) || FAILED(prototype->Clone(clone.put())) || !clone)
        return;
    // The pane may be given another item while the dialog runs: the item it was opened for keeps the action.
    kp::ComPtr<IKpActionSettings> settings = m_settings;
    // Read before the dialog, so the action goes to the trigger that was selected when Add was
    // pressed.
    const int32_t t = trigger();
    // The comparison is with S_OK on purpose: another success code, such as S_FALSE, adds nothing.
    if (clone->ShowSetParamDlg(language) != S_OK || !settings) return;
    // Reads the item shown now, which may no longer be the one in settings; the text is used below
    // only when the two are the same.
    const QString before = storedItem();
    if (FAILED(settings->AddAction(t, clone.get()))) return;
    if (settings == m_settings) {
        recordChange(before);
        RebuildRows();
        selectRow(rowCount() - 1);
    }
}

bool CPaneAction::OnCommand(int32_t id) {
    const int32_t ids[] = {kPaneAdd, kPaneDelete, kPaneUp, kPaneDown, kPaneSingleStep, kPaneLoop};
    // False means the id is not one of this pane's commands. An id of its own is answered with
    // true even when nothing could be done.
    if (std::find(std::begin(ids), std::end(ids), id) == std::end(ids)) return false;
    if (!pool() || !m_settings || busy()) return true;
    const int32_t t = trigger();
    const int row = selectedRow();
    // Row and entry are different numbers: the grid counts rows, the settings count actions, and a
    // negative entry means the row stands for no action.
    const int entry = entryOfRow(row);
    switch (id) {
    case kPaneAdd: add(); break;
    case kPaneDelete: {
        if (entry < 0) break;
        const QString before = storedItem();
        if (FAILED(m_settings->RemoveAction(t, KpVariant::fromInt(entry)))) break;
        recordChange(before);
        RebuildRows();
        selectRow(row - 1);
        break;
    }
    case kPaneUp: {
        // Entry 0 is already first, so there is nothing to move it past.
        if (entry <= 0) break;
        const QString before = storedItem();
        // Up is asked for as bring forward: an action at entry 2 goes to entry 1, and the
        // selection follows it one row up.
        if (FAILED(m_settings->MoveAction(t, KpVariant::fromInt(entry), ZOrderBringForward))) break;
        recordChange(before);
        RebuildRows();
        selectRow(row - 1);
        break;
    }
    case kPaneDown: {
        // With 3 actions, entry 2 is the last and stops here. The count is read from the item, not
        // taken from the rows.
        if (entry < 0 || entry >= actionCount() - 1) break;
        const QString before = storedItem();
        if (FAILED(m_settings->MoveAction(t, KpVariant::fromInt(entry), ZOrderSendBackward))) break;
        recordChange(before);
        RebuildRows();
        selectRow(row + 1);
        break;
    }
    // Writes the opposite of the current flag. Since a failing getter counts as set, the toggle
    // then writes VARIANT_FALSE.
    case kPaneSingleStep: m_settings->PutExecuteOneAction(t, flag(false) ? VARIANT_FALSE : VARIANT_TRUE); break;
    case kPaneLoop: m_settings->PutLoopExecute(t, flag(true) ? VARIANT_FALSE : VARIANT_TRUE); break;
    default: break;
    }
    return true;
}

bool CPaneAction::flag(bool loop) const {
    VARIANT_BOOL value = VARIANT_TRUE;
    if (!m_settings) return true;
    const HRESULT hr = loop ? m_settings->GetLoopExecute(trigger(), &value)
                            : m_settings->GetExecuteOneAction(trigger(), &value);
    if (FAILED(hr)) return true; // a failing getter counts as set
    return value == VARIANT_TRUE;
}

void CPaneAction::onExpandButton(int row) {
    const int entry = entryOfRow(row);
    if (entry < 0 || !pool() || !m_settings || busy()) return;
    kp::ComPtr<IKpActionSetting> action;
    if (FAILED(m_settings->GetAction(trigger(), KpVariant::fromInt(entry), action.put())) || !action) return;
    // Taken before the dialog, because the dialog changes the item's own action in place, unlike
    // the clone in add().
    const QString before = storedItem();
    const HRESULT hr = action->ShowSetParamDlg(languageId());
    if (FAILED(hr)) return;
    // Accepting the dialog without changing anything leaves the stored text equal, and no empty
    // undo step is recorded.
    if (hr == S_OK && storedItem() != before) recordChange(before);
    RebuildRows();
    selectRow(row);
}

void CPaneAction::updateCommands() {
    kp::ComPtr<IKpActionPool> actions = pool();
    // Both are needed: OnCommand does nothing without a pool or an item, so the buttons are
    // disabled to match.
    const bool usable = actions && m_settings;
    for (int32_t id : {kPaneAdd, kPaneDelete, kPaneUp, kPaneDown, kPaneSingleStep, kPaneLoop})
        if (QAction* a = command(id)) a->setEnabled(usable);
    if (!usable) {
        command(kPaneSingleStep)->setChecked(false);
        command(kPaneLoop)->setChecked(false);
        return;
    }
    LONG poolCount = 0;
    actions->get_Count(&poolCount);
    // Stays 0 when a step below fails, which disables Add.
    LONG selected = 0;
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpSelection> selection;
    if (IKpPresentation* p = presentation(); p && SUCCEEDED(p->get_Modules(modules.put())) && modules &&
                                             SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection)
        selection->Count(&selected);
    // Narrows what the loop above enabled: Add also needs a pool with at least one action and
    // exactly one selected item.
    command(kPaneAdd)->setEnabled(poolCount > 0 && selected == 1);
    // Both toggles stay enabled either way, so that a flag switched off can be switched on again.
    command(kPaneSingleStep)->setChecked(flag(false));
    command(kPaneLoop)->setChecked(flag(true));
}

void FeedActionPane(CPaneAction& pane, IUnknown* owner) {
    if (!owner) {
        pane.SetActionItem(nullptr);
        return;
    }
    kp::ComPtr<IKpSelection> selection = kp::query<IKpSelection>(owner);
    LONG count = 0;
    kp::ComPtr<IKpPrimitiveItem> item;
    // The item is read only at a count of exactly 1; with 0 or 2 selected, or an owner that is no
    // selection, control falls through to Clear.
    if (selection && SUCCEEDED(selection->Count(&count)) && count == 1 &&
        SUCCEEDED(selection->GetItem(0, item.put())) && item) {
        pane.SetActionItem(item.get());
        return;
    }
    pane.Clear();
}

} // namespace kp::panes
