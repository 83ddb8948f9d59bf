// "Item_Align": aligns the items of a range along one edge or centre line
// of the rectangle that encloses them all, by moving each item. Every
// item's offset is worked out once, on the first execution, and kept per
// NetID, so undo moves each item back by exactly that amount and redo
// forward again, wherever the items went in between. The first execution
// also makes the aligned items the current pen's selection.
//
// Align types: 0 left edges, 1 right edges, 2 top edges, 3 bottom edges,
// 4 centres on one horizontal line, 5 centres on one vertical line.
// The command is not made by name from records (a peer is not moved by it).
//
// IDs: [0] the active slide, [1..] the range's items; WholeNetIDs the same
// with each group followed by its members.
#pragma once

#include "canvas/commands/KpCommandItemWalk.h"

#include <QHash>
#include <QPointF>

namespace kp::commands {
// The offset that aligns an item's box with the reference box; (0, 0) for
// a type outside 0..5.
QPointF alignOffset(int32_t type, const QRectF& reference, const QRectF& item);
} // namespace kp::commands

class CKpCommandItemRangeAlign : public IKpCommandImpl<CKpCommandItemRangeAlign> {
public:
    static constexpr const char16_t* kName = u"Item_Align";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    void SetParameters(int32_t alignType, IKpPrimitiveItemRange* range);
    void SetParameters(int32_t alignType, const kp::commands::ItemList& items);
    // Arguments: the items (or a range first); values {align type 0..5}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override { align(m_ids, false); }
    void DoNetExecute() override {}
    void DoUndo() override;
    void DoRedo() override;

    HRESULT LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* pVal) override;
    HRESULT PlayBackRedo(LONG* pVal) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    // The copy holds the negated offsets of the items IDs names.
    void CopyOwnTo(CKpCommandItemRangeAlign& copy) const;

    const QHash<uint64_t, QPointF>& Offsets() const { return m_offsets; }
    QRectF Reference() const { return m_reference; }

private:
    void moveOne(IKpSlide* slide, uint64_t netId, bool backward);
    void align(const KpNetIDList& list, bool backward);
    KpNetIDList targets(const LONG* pVal) const;
    void clearSelections() const;

    int32_t m_type = 0;
    QRectF m_reference;
    QHash<uint64_t, QPointF> m_offsets;
    bool m_reselect = false;
};
