/*
 * Hides and shows a recorded set of items by moving them in and out of the shown list, while the
 * whole list keeps them findable. SetParameters fixes the record once: entry 0 of m_ids is the
 * slide and the rest are items. Execute, undo, redo and a peer's run then work from NetIDs alone,
 * through removeItems and restoreItems. Playback uses the same two helpers on the part of
 * m_wholeNetIds that the player's list names. Both helpers skip items already in the wanted state,
 * so a repeated step changes nothing.
 */
#include "canvas/commands/KpCommandItemRangeDelete.h"

#include "canvas/commands/KpCommandItemsShow.h"

using kp::ComPtr;
using namespace kp::commands;

namespace {

// The slide that holds the item: the active one when it does, else the first
// shown slide that has it among all its items; null when none has it.
ComPtr<IKpSlide> slideHolding(IKpDocumentServices* services, IKpPresentation* presentation, IKpPrimitiveItem* item) {
    ComPtr<IKpSlide> active = activeSlide(presentation);
    // An empty range arrives here as a null item and gets the active slide, so SetParameters then
    // succeeds with a record that holds only the slide.
    if (!item || !services) return active;
    const uint64_t id = netIdOf(item);
    if (active && findItem(services, active.get(), itemListWhole, id)) return active;
    for (int i = 0, n = visibleCount(services); i < n; ++i)
        if (ComPtr<IKpSlide> slide = visibleSlide(services, i); slide && findItem(services, slide.get(), itemListWhole, id))
            return slide;
    return active;
}

} // namespace

HRESULT CKpCommandItemRangeDelete::SetParameters(IKpPrimitiveItemRange* range) {
    if (!range) return E_INVALIDARG;
    const std::vector<ComPtr<IKpPrimitiveItem>> items = rangeItems(range);
    // The items leave the slide they stand on, whether or not it is shown.
    ComPtr<IKpSlide> slide = slideHolding(m_services, m_presentation, items.empty() ? nullptr : items.front().get());
    if (!slide) return E_INVALIDARG;
    m_ids = {netIdOf(slide.get())};
    m_wholeNetIds = m_ids;
    for (const ComPtr<IKpPrimitiveItem>& item : items) {
        // This runs before the parent test, so an item inside a group also leaves the pens'
        // selections although it is not recorded itself.
        if (m_services && FAILED(m_services->RemoveItemFromPenSelections(item.get()))) continue;
        ComPtr<IKpPrimitiveItem> parent;
        item->get_ParentGroup(parent.put());
        if (parent) continue;  // an item inside a group goes only with its group
        m_ids.append(netIdOf(item.get()));
        // For a range of group 20 (members 21 and 22) and item 30 on slide 10, m_ids becomes 10,
        // 20, 30 and m_wholeNetIds 10, 20, 21, 22, 30.
        appendWithMembers(m_services, item.get(), m_wholeNetIds);
    }
    return S_OK;
}

void CKpCommandItemRangeDelete::removeItems(const KpNetIDList& ids) {
    if (ids.isEmpty() || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, ids[0]);
    if (!slide) return;
    for (qsizetype i = 1; i < ids.size(); ++i) {
        if (!findItem(m_services, slide.get(), itemListWhole, ids[i])) continue;
        LONG index = -1;
        // The index is looked up anew for each item because every removal shifts the later ones:
        // of two items at 3 and 4, the second stands at 3 once the first is gone.
        ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListShown, ids[i], &index);
        if (!item) continue;
        hideWithChildren(m_services, slide.get(), item.get(), index);
        m_services->InvalidateCanvas(VARIANT_FALSE);
    }
}

void CKpCommandItemRangeDelete::restoreItems(const KpNetIDList& ids) {
    if (ids.isEmpty() || !m_services) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, ids[0]);
    if (!slide) return;
    for (qsizetype i = 1; i < ids.size(); ++i) {
        // An item that is already shown is skipped, otherwise it would stand in the shown list
        // twice.
        if (findItem(m_services, slide.get(), itemListShown, ids[i])) continue;
        ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListWhole, ids[i]);
        if (!item) continue;
        // Old positions are not recorded. With A, B, C, D shown and A and C deleted, undo gives B,
        // D, A, C.
        showWithChildren(m_services, slide.get(), item.get(), -1);
    }
}

// The thumbnail of the command's slide is drawn again (it need not be shown).
void CKpCommandItemRangeDelete::notifyThumbnail() {
    LONG index = -1;
    if (!m_ids.isEmpty() && m_services && !findSlide(m_services, slideListVisible, m_ids[0], &index)) index = -1;
    notifySlideThumbnail(m_services, index);
}

void CKpCommandItemRangeDelete::DoExecute() {
    removeItems(m_ids);
    notifyThumbnail();
}

void CKpCommandItemRangeDelete::DoNetExecute() {
    // The slide is checked before the pens are touched, so a record for a slide that is not in the
    // visible list leaves the local selections and tools as they are.
    if (m_ids.isEmpty() || !m_services || !findSlide(m_services, slideListVisible, m_ids[0])) return;
    if (m_ids.size() > 1) {
        m_services->ClearEveryPenSelection();
        m_services->ResetPenTools();
    }
    removeItems(m_ids);
}

void CKpCommandItemRangeDelete::DoUndo() {
    if (m_services) m_services->ClearEveryPenSelection();
    restoreItems(m_ids);
    notifyThumbnail();
}

void CKpCommandItemRangeDelete::DoRedo() {
    // Items brought back by undo may have been selected since, and redo does not pass through
    // SetParameters, which took them out of the selections the first time.
    if (m_services) m_services->ClearEveryPenSelection();
    removeItems(m_ids);
    notifyThumbnail();
}

HRESULT CKpCommandItemRangeDelete::FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                  LoadFileOption option) {
    const HRESULT hr = IKpCommandImpl::FromXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    // Playback matches the player's list against m_wholeNetIds, so the list must be filled even
    // for a record that carries only IDs.
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuiltWholeNetIDs(m_services, m_ids);
    return S_OK;
}

HRESULT CKpCommandItemRangeDelete::play(LONG* list, bool undo) {
    if (!list) return E_FAIL;
    const KpNetIDList played = playedItems(m_ids, m_wholeNetIds, list);
    switch (m_executeType) {
    // A recorded undo is itself a restore, so playing it forward restores the items and playing it
    // backward removes them; the other two types work the other way round.
    case cmdExecuteUndo: undo ? removeItems(played) : restoreItems(played); break;
    case cmdExecuteYes:
    case cmdExecuteRedo: undo ? restoreItems(played) : removeItems(played); break;
    default: break;
    }
    return S_OK;
}

HRESULT CKpCommandItemRangeDelete::PlayBackUndo(LONG* list) { return play(list, true); }
HRESULT CKpCommandItemRangeDelete::PlayBackRedo(LONG* list) { return play(list, false); }
HRESULT CKpCommandItemRangeDelete::LocalPlayBack(LONG* list, IKpCommandsPlayer*) { return play(list, false); }
