/*
 * Restacks items by turning an order type into per-item place offsets and then applying those
 * offsets. DoExecute reads the shown list, asks stackingPlaces for the new places and stores the
 * differences in m_moved and m_offsets, two lists that run in parallel. Undo, redo, peers and
 * playback go through apply, which hands the offsets to restack and rewrites the changed end of
 * the list. An order type is therefore needed only for the first execution; the XML carries the
 * offsets instead.
 */
#include "canvas/commands/KpCommandItemsChangePos.h"

#include <algorithm>

using kp::ComPtr;
using namespace kp::commands;

namespace kp::commands {
// The old places must be ascending and free of duplicates, as the loops below compare neighbours.
// An unknown type returns an empty list, which the caller reads as no movement.
QList<int> stackingPlaces(const QList<int>& old, int n, int32_t type) {
    const int m = int(old.size());
    QList<int> out(old);
    switch (type) {
    case ZOrderBringForward:
        // The items fill the last m places in their old order: places {1, 3} on a list of 5 become
        // {3, 4}.
        for (int j = 0; j < m; ++j) out[j] = n - m + j;
        break;
    case ZOrderSendToBack:
        for (int j = 0; j < m; ++j) out[j] = j;
        break;
    case ZOrderBringToFront: {
        // ceiling is the highest place still open to the next item, so the walk runs from the top
        // item down. On a list of 5, {1, 3} becomes {2, 4}. With {2, 4}, the item at 4 cannot rise
        // and lowers the ceiling to 3, so the other still moves and the result is {3, 4}. A block
        // at {3, 4} stays put.
        int ceiling = n - 1;
        for (int j = m - 1; j >= 0; --j) {
            if (old[j] < ceiling) {
                out[j] = old[j] + 1;
                ceiling = old[j];
            } else {
                ceiling = ceiling - 1;
            }
        }
        break;
    }
    case ZOrderSendBackward: {
        // The mirror image of the case above, walked from the bottom: {0, 2} keeps 0, raises the
        // floor to 1 and gives {0, 1}.
        int floor = 0;
        for (int j = 0; j < m; ++j) {
            if (old[j] > floor) {
                out[j] = old[j] - 1;
                floor = old[j];
            } else {
                floor = floor + 1;
            }
        }
        break;
    }
    default: return {};
    }
    return out;
}
} // namespace kp::commands

void CKpCommandItemsChangePos::SetParameters(ZOrderType order, IKpPrimitiveItemRange* range) {
    SetParameters(order, rangeItems(range));
}

void CKpCommandItemsChangePos::SetParameters(ZOrderType order, const ItemList& items) {
    m_order = order;
    appendSetUpIds(m_presentation, items, m_ids, nullptr);
}

HRESULT CKpCommandItemsChangePos::SetArguments(KpCommandArguments& arguments) {
    const ItemList items = argumentItems(arguments);
    bool ok = false;
    const int type = arguments.value(0).toInt(&ok);
    if (items.empty() || !ok || type < ZOrderBringForward || type > ZOrderSendToBack) {
        qCWarning(lcKpCommands) << "Item_Change_Pos refused: it needs items and an order type 0 to 3, not"
                                << arguments.value(0);
        return E_INVALIDARG;
    }
    SetParameters(ZOrderType(type), items);
    return S_OK;
}

// Items missing from the shown list drop out here. The old record is cleared before the new one is
// built, so an execution that moves nothing leaves both lists empty.
void CKpCommandItemsChangePos::DoExecute() {
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    QList<IKpPrimitiveItem*> shown;
    if (!slide || FAILED(m_services->GetItems(slide.get(), itemListShown, &shown))) return;
    QHash<uint64_t, int> placeOf;
    placeOf.reserve(shown.size());
    // Walking backwards lets the lowest place win if a NetID occurs twice, because a later insert
    // overwrites the earlier one.
    for (qsizetype i = shown.size() - 1; i >= 0; --i) placeOf.insert(netIdOf(shown[i]), int(i));
    std::vector<std::pair<int, uint64_t>> sorted;
    for (qsizetype i = 1; i < m_ids.size(); ++i)
        if (const auto at = placeOf.constFind(m_ids[i]); at != placeOf.constEnd()) sorted.emplace_back(*at, m_ids[i]);
    // Sorting gives stackingPlaces its ascending input, and unique removes an item that was named
    // twice.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<int> old;
    for (const auto& [place, id] : sorted) old << place;
    const QList<int> places = stackingPlaces(old, int(shown.size()), m_order);
    m_moved.clear();
    m_offsets.clear();
    for (qsizetype j = 0; j < places.size(); ++j) {
        if (places[j] == old[j]) continue;
        m_moved << sorted[size_t(j)].second;
        m_offsets << places[j] - old[j];
    }
    if (!m_moved.isEmpty()) apply(m_moved, m_offsets, false);
}

// Moves are relative to the present places. On A B C, raising A by 2 gives B C A; negated, A goes
// from 2 back to 0 and the others close up behind it. Items no longer shown are skipped together
// with their offsets, which keeps the two lists aligned.
void CKpCommandItemsChangePos::apply(const KpNetIDList& moved, const QList<int32_t>& offsets, bool negate) {
    if (offsets.isEmpty()) return;
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    QList<IKpPrimitiveItem*> shown;
    if (!slide || FAILED(m_services->GetItems(slide.get(), itemListShown, &shown))) return;
    QList<IKpPrimitiveItem*> items;
    QList<int32_t> steps;
    for (qsizetype j = 0; j < moved.size() && j < offsets.size(); ++j) {
        if (ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListShown, moved[j])) {
            items << item.get();
            steps << (negate ? -offsets[j] : offsets[j]);
        }
    }
    const QList<IKpPrimitiveItem*> restacked = restack(shown, items, steps);
    // Only the part from the first changed place on is taken off and put back.
    qsizetype first = 0;
    while (first < shown.size() && shown[first] == restacked[first]) ++first;
    // Removal runs from the top down so that the indices still to be removed do not shift;
    // insertion then runs upwards to rebuild the order.
    for (qsizetype i = shown.size() - 1; i >= first; --i) m_services->RemoveItemAt(slide.get(), itemListShown, LONG(i));
    for (qsizetype i = first; i < restacked.size(); ++i)
        m_services->InsertItemAt(slide.get(), restacked[i], -1, itemListShown);
    repaint(m_services, slide.get(), unionOf(itemsOf(m_services, slide.get(), m_ids)));
}

// Only recorded moves whose items the request names are applied, and request[0] is passed over as
// the slide. For an undo record the sense of negate is reversed.
HRESULT CKpCommandItemsChangePos::playBack(LONG* pVal, bool undo) {
    if (!pVal) return S_FALSE;
    if (m_offsets.isEmpty()) return S_OK;
    const KpNetIDList request = playbackRequest(m_ids, KpPlayerNetIDs::read(pVal));
    QSet<uint64_t> named;
    for (qsizetype i = 1; i < request.size(); ++i) named.insert(request[i]);
    KpNetIDList moved;
    QList<int32_t> offsets;
    for (qsizetype j = 0; j < m_moved.size() && j < m_offsets.size(); ++j)
        if (named.contains(m_moved[j])) {
            moved << m_moved[j];
            offsets << m_offsets[j];
        }
    switch (m_executeType) {
    case cmdExecuteYes:
    case cmdExecuteRedo: apply(moved, offsets, undo); break;
    case cmdExecuteUndo: apply(moved, offsets, !undo); break;
    default: break;
    }
    return S_OK;
}

HRESULT CKpCommandItemsChangePos::PlayBackUndo(LONG* pVal) { return playBack(pVal, true); }
HRESULT CKpCommandItemsChangePos::PlayBackRedo(LONG* pVal) { return playBack(pVal, false); }

HRESULT CKpCommandItemsChangePos::LocalPlayBack(LONG* pVal, IKpCommandsPlayer*) {
    if (!pVal) return S_FALSE;
    if (!commandSlide(m_services, m_ids)) return S_FALSE;
    return playBack(pVal, false);
}

HRESULT CKpCommandItemsChangePos::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                               SaveFileOption) {
    HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    // Offsets 2 and -1 are written as "2,-1,"; the reader skips the empty part after the last
    // comma.
    QString offsets;
    for (int32_t v : m_offsets) offsets += QString::number(v) + QLatin1Char(',');
    KpHelperXml::SetAttrStringNotEmpty(element, "OffsetPos", offsets);
    if (!m_moved.isEmpty()) KpHelperXml::SetAttrInt64List(element, "ChangeItemsIDs", m_moved);
    return S_OK;
}

HRESULT CKpCommandItemsChangePos::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                 LoadFileOption) {
    HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    QList<int32_t> offsets;
    bool ok = true;
    for (const QString& token : KpHelperXml::GetAttrText(element, "OffsetPos").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool good = false;
        offsets << token.trimmed().toInt(&good);
        ok = ok && good;
    }
    KpNetIDList moved;
    KpHelperXml::GetAttrInt64List(element, "ChangeItemsIDs", moved);
    // Offsets and NetIDs pair up by position, so unequal counts are refused before either member
    // is replaced. Two empty lists pass, standing for an execution that moved nothing.
    if (m_ids.isEmpty() || !ok || offsets.size() != moved.size()) {
        qCWarning(lcKpCommands) << "Item_Change_Pos refused: ids" << m_ids << "moved" << moved << "offsets"
                                << KpHelperXml::GetAttrText(element, "OffsetPos");
        return E_INVALIDARG;
    }
    m_offsets = offsets;
    m_moved = moved;
    return S_OK;
}
