#include "plugins/effects/ui/KpStoreEdits.h"

#include <chrono>

namespace kp::glamorel {

namespace {

template <class T>
void moveTo(QList<T>& list, int x, int p) {
    const int n = int(list.size());
    if (x < 0 || x >= n) return;
    if (p < 0 || p > n) p = n;
    if (x < p) --p;
    if (p == x) return;
    T element = list.takeAt(x);
    list.insert(p, std::move(element));
}

template <class T>
void insertAt(QList<T>& list, const T& element, int p) {
    if (p < 0 || p >= list.size()) list.append(element);
    else list.insert(p, element);
}

bool entryAt(CKpInteractiveStore& store, int i) { return i >= 0 && i < store.records.size(); }
bool actionAt(CKpInteractiveStore& store, int i, int j) {
    return entryAt(store, i) && j >= 0 && j < store.records[i].actions.size();
}

} // namespace

uint64_t NewInteractionStamp() {
    static uint64_t last = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    uint64_t stamp = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // Two stamps of one tick stay apart: they are keys.
    if (stamp <= last) stamp = last + 1;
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

void MoveEntryUp(CKpInteractiveStore& store, int i) {
    if (entryAt(store, i) && i > 0) store.records.swapItemsAt(i, i - 1);
}
void MoveEntryDown(CKpInteractiveStore& store, int i) {
    if (entryAt(store, i) && i + 1 < store.records.size()) store.records.swapItemsAt(i, i + 1);
}
void MoveEntry(CKpInteractiveStore& store, int i, int p) { moveTo(store.records, i, p); }

void MoveActionUp(CKpInteractiveStore& store, int i, int j) {
    if (actionAt(store, i, j) && j > 0) store.records[i].actions.swapItemsAt(j, j - 1);
}
void MoveActionDown(CKpInteractiveStore& store, int i, int j) {
    if (actionAt(store, i, j) && j + 1 < store.records[i].actions.size()) store.records[i].actions.swapItemsAt(j, j + 1);
}
void MoveAction(CKpInteractiveStore& store, int i, int j, int p) {
    if (entryAt(store, i)) moveTo(store.records[i].actions, j, p);
}

void InsertEntry(CKpInteractiveStore& store, const KpInteractiveItem& entry, int p) { insertAt(store.records, entry, p); }
void InsertAction(CKpInteractiveStore& store, const KpInteractiveAction& action, int i, int p) {
    if (entryAt(store, i)) insertAt(store.records[i].actions, action, p);
}
void RemoveEntry(CKpInteractiveStore& store, int i) {
    if (entryAt(store, i)) store.records.removeAt(i);
}
void RemoveAction(CKpInteractiveStore& store, int i, int j) {
    if (actionAt(store, i, j)) store.records[i].actions.removeAt(j);
}
void SetTriggerItems(CKpInteractiveStore& store, int i, const QList<uint64_t>& ids) {
    if (entryAt(store, i)) store.records[i].triggerIds = ids;
}
void SetResultItems(CKpInteractiveStore& store, int i, int j, const QList<uint64_t>& ids) {
    if (actionAt(store, i, j)) store.records[i].actions[j].targetIds = ids;
}

void InsertNewTrigger(CKpInteractiveStore& store, int p, const QList<uint64_t>& ids) {
    KpInteractiveItem entry;
    entry.triggerIds = ids;
    entry.uuid = NewInteractionStamp();
    entry.actions << NewInteractionAction();
    InsertEntry(store, entry, p);
}

void InsertNewAction(CKpInteractiveStore& store, int i, int p, const QList<uint64_t>& ids) {
    KpInteractiveAction action = NewInteractionAction();
    action.targetIds = ids;
    InsertAction(store, action, i, p);
}

} // namespace kp::glamorel
