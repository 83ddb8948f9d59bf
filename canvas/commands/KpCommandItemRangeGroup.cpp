/*
 * Swaps a set of items for one group item in the shown list and back again. SetParameters only
 * checks and stores the range and the group; DoExecute gives the group its NetID, builds m_ids and
 * makes the items its children. From then on everything is found by NetID: entry 0 is the slide,
 * entry 1 the group, entries from 2 on the children. Undo and redo change only the shown list, so
 * the parent links and the whole list entries made at execution must stay in place for them to
 * work. Playback picks one of the same two steps from the execute type.
 */
#include "canvas/commands/KpCommandItemRangeGroup.h"

#include "helpers/KpHelperSystem.h"

#include <QRectF>

#include <cstring>

using kp::ComPtr;
using namespace kp::commands;

HRESULT CKpCommandItemRangeGroup::SetParameters(IKpPrimitiveItemRange* range, IKpPrimitiveItem* group) {
    // The group and each item go through the same query, so that the pointer comparison below
    // compares like with like.
    ComPtr<IKpPrimitiveItem> g = kp::query<IKpPrimitiveItem>(group);
    const auto items = rangeItems(range);
    if (!g || items.size() < 2) return E_INVALIDARG;
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    for (size_t i = 0; i < items.size(); ++i) {
        IKpPrimitiveItem* item = items[i].get();
        if (kp::query<IKpPrimitiveItem>(item).get() == g.get()) return E_INVALIDARG;  // a group never holds itself
        // Each item is compared with those before it, so a range that names one item twice is
        // refused.
        for (size_t j = 0; j < i; ++j)
            if (items[j].get() == item) return E_INVALIDARG;
        ComPtr<IKpPrimitiveItem> parent;
        item->get_ParentGroup(parent.put());
        if (parent) return E_INVALIDARG;
        // Only items the user sees on the slide can be grouped: anything
        // else would end up inside a group without being part of the slide.
        if (!findItem(m_services, slide.get(), itemListShown, netIdOf(item))) return E_INVALIDARG;
    }
    // The members are set only after every item has passed, so a refused range leaves the earlier
    // range and group in place.
    m_range = ComPtr<IKpPrimitiveItemRange>(range);
    m_group = g;
    return S_OK;
}

QRectF CKpCommandItemRangeGroup::groupBox(IKpPrimitiveItem* group) const {
    float x = 0, y = 0, w = 0, h = 0;
    if (group) group->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

void CKpCommandItemRangeGroup::adopt(IKpSlide* slide, IKpPrimitiveItemRange* range, IKpPrimitiveItem* group) {
    for (const ComPtr<IKpPrimitiveItem>& item : rangeItems(range)) {
        // Only the shown list loses the item. Its entry in the whole list is what undo later uses
        // to find it.
        item->put_ParentGroup(group);
        LONG index = -1;
        // The index is fetched for each item because the removals shift it; an item that is not
        // shown just gets its parent.
        if (findItem(m_services, slide, itemListShown, netIdOf(item.get()), &index))
            m_services->RemoveItemAt(slide, itemListShown, index);
    }
}

void CKpCommandItemRangeGroup::DoExecute() {
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!slide || !m_services || !m_group || !m_range) return;
    uint64_t slideNetId = 0;
    slide->get_NetID(&slideNetId);
    m_ids = {slideNetId};
    const uint64_t groupNetId = KpHelperSystem::GetTimeNanoseconds();
    m_group->put_NetID(groupNetId);
    ULONG number = 0;
    // The running number is local: it is not put in m_ids, and a peer that creates the group takes
    // one of its own.
    m_services->TakeRunningItemNumber(&number);
    m_group->put_ID(number);
    m_ids.append(groupNetId);
    // With slide 10, group 50 and items 21 and 22, m_ids ends as 10, 50, 21, 22. The other methods
    // rely on these positions.
    for (const ComPtr<IKpPrimitiveItem>& item : rangeItems(m_range.get())) m_ids.append(netIdOf(item.get()));
    adopt(slide.get(), m_range.get(), m_group.get());
    m_group->put_GroupItems(m_range.get());
    // The whole list entry is what lets regroup find the group again after an undo has taken it
    // off the shown list.
    m_services->InsertItemAt(slide.get(), m_group.get(), -1, itemListWhole);
    m_services->InsertItemAt(slide.get(), m_group.get(), -1, itemListShown);
    m_services->DrawItemAndNotifySlide(slide.get(), m_group.get(), VARIANT_TRUE);
}

void CKpCommandItemRangeGroup::DoNetExecute() {
    if (m_ids.size() < 2 || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!slide) return;
    ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(m_presentation->GetCommandItemRange(range.put())) || !range) return;
    // Items that are missing here or not shown are left out, so the peer's group may hold fewer
    // children than m_ids names.
    for (qsizetype i = 2; i < m_ids.size(); ++i)
        if (ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListShown, m_ids[i]))
            range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    // There are three cases: the group is already shown and only the items still beside it are
    // adopted; it is held but hidden and is shown first; or it is unknown here and is created.
    if (ComPtr<IKpPrimitiveItem> shown = findItem(m_services, slide.get(), itemListShown, m_ids[1])) {
        adopt(slide.get(), range.get(), shown.get());
        return;
    }
    if (ComPtr<IKpPrimitiveItem> held = findItem(m_services, slide.get(), itemListWhole, m_ids[1])) {
        m_services->InsertItemAt(slide.get(), held.get(), -1, itemListShown);
        adopt(slide.get(), range.get(), held.get());  // the group keeps its own children
        return;
    }
    ComPtr<IKpPrimitiveItem> group;
    if (FAILED(m_services->CreateItemByName(QStringLiteral("KpGroupItem"), group.put())) || !group) return;
    // The group takes the sender's NetID, since later undo, redo and playback look it up by
    // m_ids[1].
    group->put_NetID(m_ids[1]);
    ULONG number = 0;
    m_services->TakeRunningItemNumber(&number);
    group->put_ID(number);
    adopt(slide.get(), range.get(), group.get());
    group->put_GroupItems(range.get());
    m_services->InsertItemAt(slide.get(), group.get(), -1, itemListWhole);
    m_services->InsertItemAt(slide.get(), group.get(), -1, itemListShown);
    m_services->DrawItemAndNotifySlide(slide.get(), group.get(), VARIANT_TRUE);
}

void CKpCommandItemRangeGroup::DoUndo() { ungroupAgain(); }

void CKpCommandItemRangeGroup::ungroupAgain() {
    if (m_ids.size() < 2 || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    LONG index = -1;
    ComPtr<IKpPrimitiveItem> group = findItem(m_services, slide.get(), itemListShown, m_ids[1], &index);
    // A group that is not shown counts as already undone, which makes a second undo or a repeated
    // playback harmless.
    if (!group) return;
    m_services->RemoveItemAt(slide.get(), itemListShown, index);
    for (qsizetype i = 2; i < m_ids.size(); ++i) {
        // Children already shown are skipped and the others go to the end in m_ids order. With A,
        // B, C, D shown, grouping B and C gives A, D, group, and undo gives A, D, B, C.
        if (findItem(m_services, slide.get(), itemListShown, m_ids[i])) continue;
        if (ComPtr<IKpPrimitiveItem> child = findItem(m_services, slide.get(), itemListWhole, m_ids[i]))
            m_services->InsertItemAt(slide.get(), child.get(), -1, itemListShown);
    }
    // The group's box is used as the area to redraw for all the children at once; the group still
    // exists, it is only off the shown list.
    const QRectF box = groupBox(group.get());
    m_services->InvalidateSlideRect(slide.get(), float(box.x()), float(box.y()), float(box.width()),
                                    float(box.height()), VARIANT_TRUE);
}

void CKpCommandItemRangeGroup::DoRedo() { regroup(); }

void CKpCommandItemRangeGroup::regroup() {
    if (m_ids.size() < 2 || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    // A group that is already shown means there is nothing to redo; inserting it again would list
    // it twice.
    if (!slide || findItem(m_services, slide.get(), itemListShown, m_ids[1])) return;
    ComPtr<IKpPrimitiveItem> group = findItem(m_services, slide.get(), itemListWhole, m_ids[1]);
    if (!group) return;
    m_services->InsertItemAt(slide.get(), group.get(), -1, itemListShown);
    // Parent links need no work here because ungroupAgain leaves them set; the children only have
    // to leave the shown list.
    for (qsizetype i = 2; i < m_ids.size(); ++i) {
        LONG index = -1;
        if (findItem(m_services, slide.get(), itemListShown, m_ids[i], &index))
            m_services->RemoveItemAt(slide.get(), itemListShown, index);
    }
    const QRectF box = groupBox(group.get());
    m_services->InvalidateSlideRect(slide.get(), float(box.x()), float(box.y()), float(box.width()),
                                    float(box.height()), VARIANT_TRUE);
}

bool CKpCommandItemRangeGroup::playsWith(const LONG* list) const {
    const KpNetIDList player = KpPlayerNetIDs::read(list);
    if (player.isEmpty()) return !m_ids.isEmpty();
    // One match is enough, because regroup and ungroupAgain act on the whole group and not on
    // single children.
    for (uint64_t id : player)
        if (m_ids.contains(id)) return true;
    return false;
}

HRESULT CKpCommandItemRangeGroup::PlayBackRedo(LONG* list) {
    if (!list || !playsWith(list)) return S_FALSE;
    switch (m_executeType) {
    case cmdExecuteYes:
    case cmdExecuteRedo: regroup(); break;
    // Playing a recorded undo forward means ungrouping. An execute type outside these three
    // changes nothing and still returns S_OK.
    case cmdExecuteUndo: ungroupAgain(); break;
    default: break;
    }
    return S_OK;
}

HRESULT CKpCommandItemRangeGroup::PlayBackUndo(LONG* list) {
    if (!list || !playsWith(list)) return S_FALSE;
    switch (m_executeType) {
    case cmdExecuteYes:
    case cmdExecuteRedo: ungroupAgain(); break;
    // The reverse of PlayBackRedo: stepping back over a recorded undo puts the group back.
    case cmdExecuteUndo: regroup(); break;
    default: break;
    }
    return S_OK;
}

HRESULT CKpCommandItemRangeGroup::LocalPlayBack(LONG* list, IKpCommandsPlayer*) { return PlayBackRedo(list); }
