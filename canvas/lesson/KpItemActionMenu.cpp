/*
 * Builds the menu for the selected items, carries out its action and effect entries, and runs an
 * item's own actions when it is clicked. An action entry works on a single item and goes through a
 * parameter dialog; an effect entry takes all selected items and adds one effect to the active
 * slide. The finished menu is either popped up at once or offered through a property for the frame
 * to take. A click is first announced to the presentation's sinks, and the item's actions run only
 * if no sink has claimed it.
 */
#include "canvas/lesson/KpItemActionMenu.h"
#include "canvas/lesson/KpTemplateActions.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpLessonStrings.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/KpContentChange.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QTimer>

Q_LOGGING_CATEGORY(lcActionMenu, "kp.lesson.menu")

namespace kp::lesson {

namespace {
kp::ComPtr<IKpActionPool> poolOf(CKpPresentation* presentation) {
    kp::ComPtr<IKpActionPool> pool;
    if (presentation && presentation->modules()) presentation->modules()->GetActionPool(pool.put());
    return pool;
}
} // namespace

// The dialog fills a clone, so the pool's prototype keeps its own parameters for the next use.
// Returns E_FAIL when there is no pool, no matching prototype or an item without actions, S_FALSE
// when the dialog does not end with S_OK, and otherwise the result of AddAction.
HRESULT AddActionThroughDialog(CKpPresentation* presentation, IKpPrimitiveItem* item, const QString& kind) {
    kp::ComPtr<IKpActionPool> pool = poolOf(presentation);
    kp::ComPtr<IKpActionSettings> settings = kp::query<IKpActionSettings>(item);
    if (!pool || !settings) {
        qCWarning(lcActionMenu) << "no action can be added here (no action pool or an item without actions)";
        return E_FAIL;
    }
    kp::ComPtr<IKpActionSetting> prototype;
    if (pool->GetActionFromPoolByType(kind, prototype.put()) != S_OK || !prototype) return E_FAIL;
    kp::ComPtr<IKpActionSetting> setting;
    if (FAILED(prototype->Clone(setting.put())) || !setting) return E_FAIL;
    // The dialog comes before any change to the item, so leaving it without S_OK needs no undo.
    // The item's text is stored after the dialog and before AddAction, because the undo record
    // needs the state just before the addition.
    if (setting->ShowSetParamDlg(kLanguageEnglish) != S_OK) return S_FALSE;
    // The item takes its own reference; the addition is one undoable step.
    const QString before = kp::StoredItemText(item);
    const HRESULT hr = settings->AddAction(0, setting.get());
    if (SUCCEEDED(hr) && !kp::RecordItemContentChange(static_cast<IKpPresentation*>(presentation), item, before))
        qCInfo(lcActionMenu) << "the added action is not recorded for undo";
    return hr;
}

QMenu* MakeSelectionActionMenu(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items,
                               QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("SelectionActionMenu"));
    // Actions belong to one item, so with several selected the entries still appear but are
    // disabled.
    const bool usable = items.size() == 1 && poolOf(presentation) && kp::query<IKpActionSettings>(items.front().get());
    kp::ComPtr<IKpPrimitiveItem> item = items.size() == 1 ? items.front() : kp::ComPtr<IKpPrimitiveItem>();
    // The menu holds the item; it lives only while it is shown.
    for (const ActionMenuEntry& entry : kActionMenuEntries) {
        QAction* action = menu->addAction(QString::fromLatin1(entry.text));
        action->setEnabled(usable);
        const QString kind = QString::fromLatin1(entry.kind);
        // The timer call has its own copies of the item and the kind and no context object, so it
        // still runs when the menu has been deleted in the meantime.
        QObject::connect(action, &QAction::triggered, menu, [presentation, item, kind] {
            // The dialog runs once the menu has closed.
            QTimer::singleShot(0, [presentation, item, kind] { AddActionThroughDialog(presentation, item.get(), kind); });
        });
    }
    AddEffectMenuEntries(menu, presentation, items);
    AddTemplateMenuEntries(menu, presentation, items);
    return menu;
}

// All items go into one range and so share a single effect. Without items, an active slide, its
// effect list or a range the call fails before anything is added.
HRESULT AddEffectToItems(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items,
                         const QString& kind) {
    CKpSlide* slide = presentation && presentation->slides() ? presentation->slides()->activeSlide() : nullptr;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (items.empty() || !slide || !slide->effectList() || FAILED(presentation->GetCommandItemRange(range.put())) ||
        !range)
        return E_FAIL;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : items) range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    const HRESULT hr = slide->effectList()->Add(-1, kind, range.get());
    if (hr != S_OK) qCInfo(lcActionMenu) << "the effect was not added";
    return hr;
}

void AddEffectMenuEntries(QMenu* menu, CKpPresentation* presentation,
                          const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items) {
    if (!menu) return;
    LONG canvasWnd = 0;
    // Unlike the action entries, these accept several items, but they need a canvas window and an
    // active slide. The slide's effect list is checked only when an entry is chosen.
    const bool usable = !items.empty() && presentation && SUCCEEDED(presentation->get_CanvasWnd(&canvasWnd)) &&
                        canvasWnd && presentation->slides() && presentation->slides()->activeSlide();
    menu->addSeparator();
    for (const EffectMenuEntry& entry : kEffectMenuEntries) {
        QAction* action = menu->addAction(QString::fromLatin1(entry.text));
        action->setEnabled(usable);
        const QString kind = QString::fromUtf16(entry.kind);
        QObject::connect(action, &QAction::triggered, menu,
                         [presentation, items, kind] { AddEffectToItems(presentation, items, kind); });
    }
}

void PopupSelectionActionMenu(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items,
                              const QPoint& screenPoint) {
    // Menus are widgets and need a QApplication; in a process with only a core application, or
    // none, nothing is shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMenu* menu = MakeSelectionActionMenu(presentation, items, nullptr);
    // popup() returns at once and the menu has no parent, so it has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(screenPoint);
}

void OfferSelectionActionMenu(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMenu* menu = MakeSelectionActionMenu(presentation, items, nullptr);
    menu->setProperty(kOfferedMenu, true);
    // The frame's item menu looks for it once the canvas's mouse handling is
    // done (a call queued before this one); untaken it goes after that.
    QTimer::singleShot(0, menu, [menu] {
        // Whoever sets the taken property owns the menu from then on and must delete it. The menu
        // is also the timer's context object, so the call is dropped if the menu is already gone.
        if (!menu->property(kTakenMenu).toBool()) menu->deleteLater();
    });
}

// Works in two passes over the shown items, both from the top down: the first announces the click,
// the second looks for actions to run. S_FALSE means that nothing here handled the click.
HRESULT RunClickedItemAction(CKpPresentation* presentation, float x, float y) {
    if (!presentation || !presentation->slides() || !presentation->slides()->activeSlide()) return S_FALSE;
    CKpPrimitiveItems* list = presentation->slides()->activeSlide()->itemList();
    if (!list) return S_FALSE;
    const auto items = list->items(CKpPrimitiveItems::List::Shown);
    // The click is announced for the topmost item under it: the lesson
    // interactions of a slide show start from it.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(*it);
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (!pick || FAILED(pick->HitTest(x, y, &hit)) || !hit) continue;
        kp::ComPtr<IKpPrimitiveItem> clicked(*it);  // a sink may change the slide
        // The sinks get the address of this local and may write to it while Fire runs. It starts
        // at -1, so a 0 afterwards can only come from a sink.
        int32_t hide = -1;
        presentation->Fire(kp::presentation_events::ClickSelectionItem,
                           {KpVariant(static_cast<IUnknown*>(clicked.get())),
                            KpVariant::fromI8(static_cast<int64_t>(reinterpret_cast<intptr_t>(&hide)))});
        // A sink that played the click's interactions says so with 0: the
        // item's own actions (which an older lesson's interactions were made
        // from) do not run a second time.
        if (hide == 0) return S_OK;
        // Just the topmost hit item is announced, even when others lie under the point.
        break;
    }
    // When this switch is answered with 1, the item's actions are not run from here; the
    // announcement has already gone out by then.
    QString route;
    if (presentation->QueryConfigSwitch(QStringLiteral("BO_Slatewell_UseNewEvent_Active_EffectAndAction"), &route) ==
            S_OK &&
        route.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0)
        return E_FAIL;
    if (!presentation->slides() || !presentation->slides()->activeSlide() ||
        presentation->slides()->activeSlide()->itemList() != list)
        return S_FALSE;  // the click went to another slide
    // This pass does not stop at the topmost hit. An item without actions lets the click through,
    // so a plain picture lying over an item with an action does not block it. The first item that
    // has actions decides the result, even if they are refused.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(*it);
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (!pick || FAILED(pick->HitTest(x, y, &hit)) || !hit) continue;
        kp::ComPtr<IKpActionSettings> settings = kp::query<IKpActionSettings>(*it);
        int32_t count = 0;
        if (!settings || FAILED(settings->GetActionCount(0, &count)) || count == 0) continue;
        const HRESULT hr = settings->ExecuteActions(0);
        if (FAILED(hr)) qCInfo(lcActionMenu) << "the item's action is refused (one still runs)";
        return hr;
    }
    return S_FALSE;
}

} // namespace kp::lesson
