// New entries and actions of the effect list: the keys are time stamps, a
// new action flies in on a click (speed 2.5, scale 1.2); they go into the
// store by its operations (inserting before p appends for p outside).
#pragma once

#include "plugins/effects/education/KpInteractiveStore.h"

namespace kp::glamorel {

// A new time stamp in nanoseconds (the keys of new entries and actions).
uint64_t NewInteractionStamp();
// A new action: fly in on a click, speed 2.5, scale 1.2, a new key.
KpInteractiveAction NewInteractionAction();
// An entry with these trigger items and one new action, before p.
void InsertNewTrigger(CKpInteractiveStore& store, int p, const QList<uint64_t>& ids);
// A new action with these result items into entry i, before p.
void InsertNewAction(CKpInteractiveStore& store, int i, int p, const QList<uint64_t>& ids);

} // namespace kp::glamorel
