/*
 * Moves a set of items so that an edge or centre line of each meets that of a reference rectangle,
 * the union of their bounds at set-up. SetParameters records type, ids and reference; align then
 * runs moveOne for the ids after the slide and repaints the area. The offset found for an item is
 * kept in m_offsets, and undo applies it negated. Playback goes the same way with the ids that
 * targets lets through.
 */
#include "canvas/commands/KpCommandItemRangeAlign.h"

#include "interfaces/IKpModules.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpTransform.h"

using kp::ComPtr;
using namespace kp::commands;

namespace kp::commands {
// Types 0 to 3 align left, right, top and bottom edges, 4 the vertical centres and 5 the
// horizontal ones; only one axis ever moves. For type 1, a reference with x 10 and width 100 ends
// at 110, and an item with x 20 and width 30 ends at 50, so the offset is (60, 0). Any other type
// gives no movement.
QPointF alignOffset(int32_t type, const QRectF& r, const QRectF& b) {
    const double X = r.x(), Y = r.y(), W = r.width(), H = r.height();
    const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    switch (type) {
    case 0: return {X - x, 0};
    case 1: return {(W + X) - (x + w), 0};
    case 2: return {0, Y - y};
    case 3: return {0, (H + Y) - (y + h)};
    case 4: return {0, (H * 0.5 + Y) - (h * 0.5 + y)};
    case 5: return {(W * 0.5 + X) - (w * 0.5 + x), 0};
    default: return {};
    }
}
} // namespace kp::commands

void CKpCommandItemRangeAlign::SetParameters(int32_t alignType, IKpPrimitiveItemRange* range) {
    if (!range) return;
    SetParameters(alignType, rangeItems(range));
}

void CKpCommandItemRangeAlign::SetParameters(int32_t alignType, const ItemList& items) {
    m_type = alignType;
    m_reselect = true;
    if (!appendSetUpIds(m_presentation, items, m_ids, &m_wholeNetIds)) return;
    m_reference = unionOf(items);
}

HRESULT CKpCommandItemRangeAlign::SetArguments(KpCommandArguments& arguments) {
    const ItemList items = argumentItems(arguments);
    bool ok = false;
    const int type = arguments.value(0).toInt(&ok);
    if (items.empty() || !ok || type < 0 || type > 5) {
        qCWarning(lcKpCommands) << "Item_Align refused: it needs items and an align type 0 to 5, not"
                                << arguments.value(0);
        return E_INVALIDARG;
    }
    SetParameters(type, items);
    return S_OK;
}

void CKpCommandItemRangeAlign::moveOne(IKpSlide* slide, uint64_t netId, bool backward) {
    ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide, itemListWhole, netId);
    if (!item) return;
    // Only the first computation for an item counts.
    auto at = m_offsets.constFind(netId);
    // The offset has to be kept, because an item that has already moved would yield a different
    // one: once aligned it computes as zero, and undo would leave it in place.
    if (at == m_offsets.constEnd()) at = m_offsets.insert(netId, alignOffset(m_type, m_reference, boundsOf(item.get())));
    QPointF d = *at;
    if (backward) d = -d;
    if (ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) {
        t->BeginTransform(translateTransform, 0);
        t->Translate(float(d.x()), float(d.y()), 1);
        t->EndTransform(translateTransform, 0);
    }
}

void CKpCommandItemRangeAlign::align(const KpNetIDList& list, bool backward) {
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return;
    const QRectF before = unionOf(itemsOf(m_services, slide.get(), list));
    // Entry 0 is the slide's id, so the items start at 1.
    for (qsizetype i = 1; i < list.size(); ++i) moveOne(slide.get(), list[i], backward);
    const ItemList after = itemsOf(m_services, slide.get(), list);
    // The repaint covers old and new positions plus 30 units on each side: an area of 100 by 50 at
    // (10, 10) becomes 160 by 110 at (-20, -20).
    const QRectF area = before.united(unionOf(after)).adjusted(-30, -30, 30, 30);
    m_services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()),
                                    float(area.height()), VARIANT_TRUE);
    // SetParameters sets this flag, and the first run clears it. Later undo and redo runs
    // therefore do not select the moved items again.
    if (!m_reselect) return;
    m_reselect = false;
    ComPtr<IKpModules> modules;
    ComPtr<IKpSelection> selection;
    if (m_presentation && SUCCEEDED(m_presentation->get_Modules(modules.put())) && modules &&
        SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection) {
        selection->ClearItems();
        for (const ComPtr<IKpPrimitiveItem>& item : after) selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
    }
}

void CKpCommandItemRangeAlign::clearSelections() const {
    if (m_services) m_services->ClearEveryPenSelection();
}

void CKpCommandItemRangeAlign::DoUndo() {
    clearSelections();
    align(m_ids, true);
}

void CKpCommandItemRangeAlign::DoRedo() {
    clearSelections();
    align(m_ids, false);
}

KpNetIDList CKpCommandItemRangeAlign::targets(const LONG* pVal) const {
    return filterByAllowed(m_ids, playbackRequest(m_ids, KpPlayerNetIDs::read(pVal)), m_wholeNetIds);
}

HRESULT CKpCommandItemRangeAlign::PlayBackUndo(LONG* pVal) {
    if (!pVal) return E_FAIL;
    clearSelections();
    align(targets(pVal), true);
    return S_OK;
}

HRESULT CKpCommandItemRangeAlign::PlayBackRedo(LONG* pVal) {
    if (!pVal) return E_FAIL;
    align(targets(pVal), false);
    return S_OK;
}

HRESULT CKpCommandItemRangeAlign::LocalPlayBack(LONG* pVal, IKpCommandsPlayer*) { return PlayBackRedo(pVal); }

HRESULT CKpCommandItemRangeAlign::FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                 LoadFileOption option) {
    HRESULT hr = IKpPureCommandImpl::FromXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    // The list is rebuilt only when reading left it empty, because targets needs it to filter the
    // ids for playback.
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuildWholeNetIds(m_services, m_ids);
    return S_OK;
}

void CKpCommandItemRangeAlign::CopyOwnTo(CKpCommandItemRangeAlign& copy) const {
    for (uint64_t id : m_ids)
        if (const auto at = m_offsets.constFind(id); at != m_offsets.constEnd()) copy.m_offsets.insert(id, -*at);
}
