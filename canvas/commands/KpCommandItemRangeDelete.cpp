#include "canvas/commands/KpCommandItemRangeDelete.h"

#include "canvas/commands/KpCommandItemsShow.h"

using kp::ComPtr;
using namespace kp::commands;

HRESULT CKpCommandItemRangeDelete::SetParameters(IKpPrimitiveItemRange* range) {
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!range || !slide) return E_INVALIDARG;
    m_ids = {netIdOf(slide.get())};
    m_wholeNetIds = m_ids;
    for (const ComPtr<IKpPrimitiveItem>& item : rangeItems(range)) {
        if (m_services && FAILED(m_services->RemoveItemFromPenSelections(item.get()))) continue;
        ComPtr<IKpPrimitiveItem> parent;
        item->get_ParentGroup(parent.put());
        if (parent) continue;  // an item inside a group goes only with its group
        m_ids.append(netIdOf(item.get()));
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
        if (findItem(m_services, slide.get(), itemListShown, ids[i])) continue;
        ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListWhole, ids[i]);
        if (!item) continue;
        showWithChildren(m_services, slide.get(), item.get(), -1);
    }
}

void CKpCommandItemRangeDelete::DoExecute() {
    removeItems(m_ids);
    notifySlideThumbnail(m_services);
}

void CKpCommandItemRangeDelete::DoNetExecute() {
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
    notifySlideThumbnail(m_services);
}

void CKpCommandItemRangeDelete::DoRedo() {
    if (m_services) m_services->ClearEveryPenSelection();
    removeItems(m_ids);
    notifySlideThumbnail(m_services);
}

HRESULT CKpCommandItemRangeDelete::FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                  LoadFileOption option) {
    const HRESULT hr = IKpCommandImpl::FromXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuiltWholeNetIDs(m_services, m_ids);
    return S_OK;
}

HRESULT CKpCommandItemRangeDelete::play(LONG* list, bool undo) {
    if (!list) return E_FAIL;
    const KpNetIDList played = playedItems(m_ids, m_wholeNetIds, list);
    switch (m_executeType) {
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
