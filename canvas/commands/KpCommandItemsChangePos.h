// "Item_Change_Pos": the stacking order of items on a slide (their places
// in the shown list, painted bottom first). The first execution works out
// where each item goes and records, for every item that moves, its NetID
// and how many places it moves; undo, redo, peers and playback only apply
// (or negate) these recorded moves.
//
// Order types: 0 all to the top ("Top"), 1 each one place up ("Up"), 2 each
// one place down ("Down"), 3 all to the bottom ("Bottom"); items keep their
// order among themselves, and a block already at the top (bottom) stays.
//
// IDs: [0] the active slide, [1..] the range's items.
#pragma once

#include "canvas/commands/KpCommandItemWalk.h"

namespace kp::commands {
// The new places of m items at the ascending old places, on a list of n, for
// the order type (an empty list for an unknown type).
QList<int> stackingPlaces(const QList<int>& oldPlaces, int n, int32_t orderType);
// The list with each entry of moved put at its place plus its offset when
// that lies on the list and no earlier entry took it; the free places keep
// the other entries in their order.
template <class T>
QList<T> restack(const QList<T>& list, const QList<T>& moved, const QList<int32_t>& offsets);
} // namespace kp::commands

class CKpCommandItemsChangePos : public IKpCommandImpl<CKpCommandItemsChangePos> {
public:
    static constexpr const char16_t* kName = u"Item_Change_Pos";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    void SetParameters(ZOrderType order, IKpPrimitiveItemRange* range);
    void SetParameters(ZOrderType order, const kp::commands::ItemList& items);
    // Arguments: the items (or a range first); values {order type 0..3}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override;
    void DoNetExecute() override { apply(m_moved, m_offsets, false); }
    void DoUndo() override { apply(m_moved, m_offsets, true); }
    void DoRedo() override { DoNetExecute(); }

    HRESULT LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* pVal) override;
    HRESULT PlayBackRedo(LONG* pVal) override;
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemsChangePos& copy) const {
        copy.m_moved = m_moved;
        copy.m_offsets = m_offsets;
    }

    const KpNetIDList& MovedItems() const { return m_moved; }
    const QList<int32_t>& PlaceOffsets() const { return m_offsets; }

private:
    void apply(const KpNetIDList& moved, const QList<int32_t>& offsets, bool negate);
    HRESULT playBack(LONG* pVal, bool undo);

    ZOrderType m_order = ZOrderBringForward;
    KpNetIDList m_moved;
    QList<int32_t> m_offsets;
};

template <class T>
QList<T> kp::commands::restack(const QList<T>& list, const QList<T>& moved, const QList<int32_t>& offsets) {
    const qsizetype n = list.size();
    QList<T> out(n);
    std::vector<char> taken(size_t(n), 0), placed(size_t(n), 0);
    QHash<T, qsizetype> placeOf;
    placeOf.reserve(n);
    for (qsizetype i = n - 1; i >= 0; --i) placeOf.insert(list[i], i);  // the first place of each entry
    for (qsizetype j = 0; j < moved.size() && j < offsets.size(); ++j) {
        const auto at = placeOf.constFind(moved[j]);
        if (at == placeOf.constEnd() || placed[size_t(*at)]) continue;
        const qsizetype target = *at + offsets[j];
        if (target < 0 || target >= n || taken[size_t(target)]) continue;
        out[target] = moved[j];
        taken[size_t(target)] = 1;
        placed[size_t(*at)] = 1;
    }
    qsizetype slot = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (placed[size_t(i)]) continue;
        while (taken[size_t(slot)]) ++slot;
        out[slot++] = list[i];
    }
    return out;
}
