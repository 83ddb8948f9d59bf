// Where the canvas gives items their actions and runs them, until the frame
// has its action pane: the selection's operations menu offers "Open file...",
// "Hyperlink..." and "Turn to slide...", which run the pane's steps (clone the
// pool's prototype, show its dialog, add it to the item's first trigger);
// and a click with the selection tool runs the clicked item's first trigger.
#pragma once

#include "platform/com/KpObject.h"

#include <QPoint>
#include <QString>

#include <vector>

class CKpPresentation;
class QMenu;
class QWidget;
struct IKpPrimitiveItem;

namespace kp::lesson {

// The menu entries and the action kind each adds.
struct ActionMenuEntry {
    const char* text;
    const char* kind;
};
inline constexpr ActionMenuEntry kActionMenuEntries[] = {
    {"Open file...", "actionOpen"},
    {"Hyperlink...", "actionHyperlink"},
    {"Turn to slide...", "actionGotoSlide"},
};

// The effect entries of the menu and the effect kind each adds.
struct EffectMenuEntry {
    const char* text;
    const char16_t* kind;
};
inline constexpr EffectMenuEntry kEffectMenuEntries[] = {
    {"Fly in", u"飞入"},
    {"Fly out", u"飞出"},
    {"Rotate", u"旋转"},
    {"Fade in", u"渐现"},
};

// Gives the selected items an effect of the kind on the active slide's
// effect list (its button placed beside them): S_OK when added, S_FALSE
// when the list refused it (no canvas window, no effect action), E_FAIL
// without items or an active slide.
HRESULT AddEffectToItems(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items,
                         const QString& kind);
// Appends the effect entries to the operations menu; greyed without items
// or without a canvas window.
void AddEffectMenuEntries(QMenu* menu, CKpPresentation* presentation,
                          const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items);

// Gives the item a new action of the kind through its dialog: S_OK when the
// user confirmed and the action was added, S_FALSE when the dialog ended with
// Cancel, E_FAIL when the presentation has no action pool or the item takes
// no actions.
HRESULT AddActionThroughDialog(CKpPresentation* presentation, IKpPrimitiveItem* item, const QString& kind);

// The operations menu for the selected items; its action entries are greyed
// unless exactly one item is selected and the lesson has its action pool,
// and the effect entries follow them.
QMenu* MakeSelectionActionMenu(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items,
                               QWidget* parent);
// Shows that menu at the screen point (it deletes itself when closed).
void PopupSelectionActionMenu(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items,
                              const QPoint& screenPoint);
// Makes that menu without showing it, for the frame's item menu of a right
// click to take in (as it takes the one the menu handle shows): the menu
// carries the property kOfferedMenu; the frame sets kTakenMenu on it and
// deletes it when done. One nobody took goes at the next turn of the event loop.
inline constexpr const char* kOfferedMenu = "kpOfferedSelectionMenu";
inline constexpr const char* kTakenMenu = "kpTakenSelectionMenu";
void OfferSelectionActionMenu(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items);

// A click at the canvas point: the topmost shown item under it is announced
// to the presentation's sinks (ClickSelectionItem, with a hide-handle flag
// preset to -1; a sink that played the click sets it to 0, and nothing more
// runs); then, unless the lesson hands clicks to that route alone, the
// topmost shown item under it whose first
// trigger has actions runs that trigger. S_OK when one ran, S_FALSE when no
// such item is there, E_FAIL when it refused (an action of it still runs) or
// the lesson hands clicks to another route.
HRESULT RunClickedItemAction(CKpPresentation* presentation, float x, float y);

} // namespace kp::lesson
