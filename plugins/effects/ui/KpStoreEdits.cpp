/*
 * Makes new trigger entries and actions with fresh keys and puts them into the interaction store.
 * Both insert functions start from the same default action and add only the item ids, and their
 * keys come from one stamp function that remembers its last value.
 */
#include "plugins/effects/ui/KpStoreEdits.h"

#include <chrono>

namespace kp::glamorel {


uint64_t NewInteractionStamp() {
    static uint64_t last = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    uint64_t stamp = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // Two stamps of one tick stay apart: they are keys.
    if (stamp <= last) stamp = last + 1;
    // The value handed out is kept, not the clock's: with last at 100 and the clock still at 100,
    // two calls give 101 and 102.
    last = stamp;
    return stamp;
}

KpInteractiveAction NewInteractionAction() {
    KpInteractiveAction action;
    action.interactiveType = QStringLiteral("ANIMATION_FLY_LEFT_IN");
    action.activeMode = QStringLiteral("click");
    action.executeState = false;
    action.speed = 2.5f;
    action.scale = 1.2f;
    action.uuid = NewInteractionStamp();
    return action;
}

void InsertNewTrigger(CKpInteractiveStore& store, int p, const QList<uint64_t>& ids) {
    KpInteractiveItem entry;
    entry.triggerIds = ids;
    // The entry and its action take separate stamps, so their keys differ.
    entry.uuid = NewInteractionStamp();
    entry.actions << NewInteractionAction();
    store.InsertActiveItem(entry, p);
}

void InsertNewAction(CKpInteractiveStore& store, int i, int p, const QList<uint64_t>& ids) {
    KpInteractiveAction action = NewInteractionAction();
    action.targetIds = ids;
    store.InsertTarget(i, action, p);
}

} // namespace kp::glamorel
