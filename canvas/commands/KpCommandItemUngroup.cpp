/*
 * Dissolves a group by moving items in and out of a slide's shown list, and reverses or repeats
 * that for undo, redo and playback. SetParameters has to succeed before DoExecute, which does
 * nothing without a group. DoExecute fills m_ids, and the later steps work from those IDs alone,
 * looking up slide and items afresh each time. Undo and redo ignore a list of fewer than two IDs.
 */
#include "canvas/commands/KpCommandItemUngroup.h"

#include <QRectF>

using kp::ComPtr;
using namespace kp::commands;

namespace {
// Whether the slide has an item list at all (the lookup fails without one).
bool hasItemList(IKpDocumentServices* services, IKpSlide* slide) {
    if (!services || !slide) return false;
    ComPtr<IKpPrimitiveItem> item;
    // Only the return code counts. Whatever item the lookup for ID 0 yields is released on return.
    return SUCCEEDED(services->FindItemByNetID(slide, itemListShown, 0, item.put(), nullptr));
}
} // namespace

HRESULT CKpCommandItemUngroup::SetParameters(IKpPrimitiveItem* group, IKpPrimitiveItemRange** range) {
    if (range) *range = nullptr;
    ComPtr<IKpPrimitiveItem> g = kp::query<IKpPrimitiveItem>(group);
    if (!isGroup(g.get())) return E_INVALIDARG;
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!findItem(m_services, slide.get(), itemListShown, netIdOf(g.get()))) return E_INVALIDARG;
    ComPtr<IKpPrimitiveItemRange> made;
    if (!m_presentation || FAILED(m_presentation->GetCommandItemRange(made.put())) || !made) return E_FAIL;
    // The members change only after every check has passed, so a failed call leaves an earlier
    // group and range in place.
    m_group = g;
    m_range = made;
    if (range) *range = made.detach();
    return S_OK;
}

void CKpCommandItemUngroup::showChildren(IKpSlide* slide, IKpPrimitiveItem* group, IKpPrimitiveItemRange* range) {
    for (const ComPtr<IKpPrimitiveItem>& child : groupMembers(group)) {
        const uint64_t id = netIdOf(child.get());
        // A shown item is no longer part of a group: it can be grouped anew.
        child->put_ParentGroup(nullptr);
        // A child already shown is neither inserted a second time nor recorded in the range, so
        // the range lists just the items this call made visible.
        if (findItem(m_services, slide, itemListShown, id)) continue;
        if (!findItem(m_services, slide, itemListWhole, id)) continue;
        m_services->InsertItemAt(slide, child.get(), -1, itemListShown);
        if (range) range->AddPrimitiveItem(VARIANT_TRUE, child.get());
    }
}

// UndoUngroup can pass a null group, and the rectangle then stays 0,0,0,0. m_services is used
// unchecked, so callers test it first.
void CKpCommandItemUngroup::repaint(IKpSlide* slide, IKpPrimitiveItem* group) {
    float x = 0, y = 0, w = 0, h = 0;
    if (group) group->GetBoundingBox(&x, &y, &w, &h);
    m_services->InvalidateSlideRect(slide, x, y, w, h, VARIANT_TRUE);
}

void CKpCommandItemUngroup::DoExecute() {
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!slide || !m_services || !m_group) return;
    uint64_t slideNetId = 0;
    slide->get_NetID(&slideNetId);
    // The list starts over on each execution. If the slide has no item list it keeps this single
    // entry, which undo and redo reject as too short.
    m_ids = {slideNetId};
    if (!hasItemList(m_services, slide.get())) return;
    m_ids.append(netIdOf(m_group.get()));
    LONG index = -1;
    if (findItem(m_services, slide.get(), itemListShown, m_ids[1], &index))
        m_services->RemoveItemAt(slide.get(), itemListShown, index);
    // All members are recorded in group order, including those showChildren skips. Slide 7 with
    // group 20 of items 21 and 22 gives {7, 20, 21, 22}.
    for (const ComPtr<IKpPrimitiveItem>& child : groupMembers(m_group.get())) m_ids.append(netIdOf(child.get()));
    showChildren(slide.get(), m_group.get(), m_range.get());
}

// Needs only the slide and group IDs, since the children come from the group found on this side.
// No range is passed because no caller waits for one.
void CKpCommandItemUngroup::DoNetExecute() {
    if (m_ids.size() < 2 || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!hasItemList(m_services, slide.get())) return;
    LONG index = -1;
    ComPtr<IKpPrimitiveItem> group = findItem(m_services, slide.get(), itemListShown, m_ids[1], &index);
    if (!group) return;  // the group is not shown here: there is nothing to dissolve
    m_services->RemoveItemAt(slide.get(), itemListShown, index);
    showChildren(slide.get(), group.get(), nullptr);
}

// With {7, 20, 21, 22}, group 20 goes back to the end of the shown list, then 21 and 22 leave it
// and get 20 as their parent again.
void CKpCommandItemUngroup::UndoUngroup(KpNetIDList list) {
    if (list.size() < 2 || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, list[0]);
    if (!hasItemList(m_services, slide.get())) return;
    ComPtr<IKpPrimitiveItem> group = findItem(m_services, slide.get(), itemListWhole, list[1]);
    // The group is taken from the whole list because ungrouping hid it. The second lookup prevents
    // a double entry if it is shown already.
    if (group && !findItem(m_services, slide.get(), itemListShown, list[1]))
        m_services->InsertItemAt(slide.get(), group.get(), -1, itemListShown);
    for (qsizetype i = 2; i < list.size(); ++i) {
        LONG index = -1;
        // The index is looked up anew for each child, because every removal shifts the items
        // behind it.
        if (ComPtr<IKpPrimitiveItem> child = findItem(m_services, slide.get(), itemListShown, list[i], &index)) {
            m_services->RemoveItemAt(slide.get(), itemListShown, index);
            if (group) child->put_ParentGroup(group.get());
        }
    }
    repaint(slide.get(), group.get());
}

void CKpCommandItemUngroup::RedoUngroup(KpNetIDList list) {
    if (list.size() < 2 || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, list[0]);
    if (!hasItemList(m_services, slide.get())) return;
    LONG index = -1;
    ComPtr<IKpPrimitiveItem> group = findItem(m_services, slide.get(), itemListShown, list[1], &index);
    if (group) m_services->RemoveItemAt(slide.get(), itemListShown, index);
    else group = findItem(m_services, slide.get(), itemListWhole, list[1]);
    for (qsizetype i = 2; i < list.size(); ++i) {
        if (findItem(m_services, slide.get(), itemListShown, list[i])) continue;
        if (ComPtr<IKpPrimitiveItem> child = findItem(m_services, slide.get(), itemListWhole, list[i])) {
            m_services->InsertItemAt(slide.get(), child.get(), -1, itemListShown);
            child->put_ParentGroup(nullptr);
        }
    }
    if (group) repaint(slide.get(), group.get());
}

void CKpCommandItemUngroup::DoUndo() { UndoUngroup(m_ids); }
void CKpCommandItemUngroup::DoRedo() { RedoUngroup(m_ids); }

// The last execute state picks the direction: after an execute or redo the group is dissolved, so
// this restores it, and after an undo it dissolves it again. The list is only tested for null and
// its entries are not read.
HRESULT CKpCommandItemUngroup::PlayBackUndo(LONG* list) {
    if (!list) return S_FALSE;
    switch (m_executeType) {
    case cmdExecuteYes:
    case cmdExecuteRedo: UndoUngroup(m_ids); break;
    case cmdExecuteUndo: RedoUngroup(m_ids); break;
    default: break;
    }
    return S_OK;
}

// Mirrors PlayBackUndo with the two directions swapped. In any other execute state nothing changes
// and the answer is still S_OK.
HRESULT CKpCommandItemUngroup::PlayBackRedo(LONG* list) {
    if (!list) return S_FALSE;
    switch (m_executeType) {
    case cmdExecuteYes:
    case cmdExecuteRedo: RedoUngroup(m_ids); break;
    case cmdExecuteUndo: UndoUngroup(m_ids); break;
    default: break;
    }
    return S_OK;
}

// Playback is a plain redo, so it follows the same execute state and null rule, and the player is
// not used.
HRESULT CKpCommandItemUngroup::LocalPlayBack(LONG* list, IKpCommandsPlayer*) { return PlayBackRedo(list); }
