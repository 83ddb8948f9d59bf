// "ItemRange_Mirror": every item of a range makes a mirrored copy of itself
// beside the source; the copies join the active slide and a range of them
// goes back to the caller. The sources never change. Undo hides the copies,
// redo shows them; a peer mirrors its own copies of the same sources and
// gives them the sender's NetIDs. IDs: the slide, then (source, copy) pairs;
// WholeNetIDs: the slide, each copy followed by a source group's members.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandItemRangeMirror : public IKpCommandImpl<CKpCommandItemRangeMirror> {
public:
    static constexpr const char16_t* kName = u"ItemRange_Mirror";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // Direction (Left 0 .. Bottom 3), the two reference coordinates and the
    // source range; makes the empty range of the copies and hands it to
    // *mirrored. E_INVALIDARG without a range or with another direction.
    HRESULT SetParameters(DirectionType direction, float xRef, float yRef, IKpPrimitiveItemRange* range,
                          IKpPrimitiveItemRange** mirrored);
    // Arguments: objects {range}, values {direction, x reference, y
    // reference}; the mirrored range comes back as the result.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemRangeMirror& copy) const {
        copy.m_direction = m_direction;
        copy.m_xRef = m_xRef;
        copy.m_yRef = m_yRef;
        copy.m_source = m_source;
    }

    HRESULT LocalPlayBack(LONG* list, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* list) override;
    HRESULT PlayBackRedo(LONG* list) override;

    DirectionType m_direction = Left;
    float m_xRef = 0;
    float m_yRef = 0;

private:
    kp::ComPtr<IKpPrimitiveItemRange> m_source;
    kp::ComPtr<IKpPrimitiveItemRange> m_mirrored;
};
