// The edits the effect list makes to the active slide's interactions, all by
// index and all without effect for an index out of range. Inserting before
// p appends for p at or past the end or -1; moving x to p puts x before the
// element that stood at p (p limited to the count, and one less when x
// stood before it, so a move to x's own place changes nothing).
#pragma once

#include "plugins/effects/education/KpInteractiveStore.h"

namespace kp::glamorel {

// A new time stamp in nanoseconds (the keys of new entries and actions).
uint64_t NewInteractionStamp();
// A new action: fly in on a click, speed 2.5, scale 1.2, a new key.
KpInteractiveAction NewInteractionAction();

void MoveEntryUp(CKpInteractiveStore& store, int i);
void MoveEntryDown(CKpInteractiveStore& store, int i);
void MoveEntry(CKpInteractiveStore& store, int i, int p);
void MoveActionUp(CKpInteractiveStore& store, int i, int j);
void MoveActionDown(CKpInteractiveStore& store, int i, int j);
void MoveAction(CKpInteractiveStore& store, int i, int j, int p);
void InsertEntry(CKpInteractiveStore& store, const KpInteractiveItem& entry, int p);
void InsertAction(CKpInteractiveStore& store, const KpInteractiveAction& action, int i, int p);
void RemoveEntry(CKpInteractiveStore& store, int i);
void RemoveAction(CKpInteractiveStore& store, int i, int j);
void SetTriggerItems(CKpInteractiveStore& store, int i, const QList<uint64_t>& ids);
void SetResultItems(CKpInteractiveStore& store, int i, int j, const QList<uint64_t>& ids);
// An entry with these trigger items and one new action, before p.
void InsertNewTrigger(CKpInteractiveStore& store, int p, const QList<uint64_t>& ids);
// A new action with these result items into entry i, before p.
void InsertNewAction(CKpInteractiveStore& store, int i, int p, const QList<uint64_t>& ids);

} // namespace kp::glamorel
