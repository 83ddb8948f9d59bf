// "Item_Flip": mirrors items left-right or top-bottom, each about its own
// centre line or about a common line (x = xRef or y = yRef). A mirror
// applied twice gives back the start, so execute, a peer's execute, undo,
// redo and every playback perform the same mirror. Locked items stay.
// The record carries "InPlace" for a flip about each item's own centre, so
// a peer turns its items over where they stand (records without it mirror
// about the lines).
//
// IDs: [0] the active slide, [1..] the range's items; WholeNetIDs the same
// with each group followed by its members.
#pragma once

#include "canvas/commands/KpCommandItemWalk.h"

class CKpCommandItemsFlip : public IKpCommandImpl<CKpCommandItemsFlip> {
public:
    static constexpr const char16_t* kName = u"Item_Flip";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    void SetParameters(VARIANT_BOOL inPlace, IKpPrimitiveItemRange* range, VARIANT_BOOL horizontal, float xRef,
                       float yRef);
    void SetParameters(VARIANT_BOOL inPlace, const kp::commands::ItemList& items, VARIANT_BOOL horizontal, float xRef,
                       float yRef);
    // Arguments: the items (or a range first); values {horizontal, in place, xRef, yRef}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override { mirror(m_ids); }
    void DoNetExecute() override { mirror(m_ids); }
    void DoUndo() override { mirror(m_ids); }
    void DoRedo() override { mirror(m_ids); }

    HRESULT LocalPlayBack(LONG* pVal, IKpCommandsPlayer*) override { return playBack(pVal); }
    HRESULT PlayBackUndo(LONG* pVal) override { return playBack(pVal); }
    HRESULT PlayBackRedo(LONG* pVal) override { return playBack(pVal); }
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemsFlip& copy) const {
        copy.m_horizontal = m_horizontal;
        copy.m_inPlace = m_inPlace;
        copy.m_xRef = m_xRef;
        copy.m_yRef = m_yRef;
    }
    bool InPlace() const { return m_inPlace != 0; }

private:
    void mirror(const KpNetIDList& list);
    HRESULT playBack(LONG* pVal);

    VARIANT_BOOL m_horizontal = 0;
    VARIANT_BOOL m_inPlace = 0;
    float m_xRef = 0;
    float m_yRef = 0;
};
