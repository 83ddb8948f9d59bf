// "Item_Clone": every item of a range makes a copy of itself shifted by an
// offset; the copies join the active slide and a range of them goes back to
// the caller. Undo hides the copies, redo shows them; a peer makes the same
// copies from its own sources under the same NetIDs. IDs: the slide, then
// (source, copy) pairs; WholeNetIDs and "ThisRangeWholeIDs": each copy
// followed by a copied group's members.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandItemsClone : public IKpCommandImpl<CKpCommandItemsClone> {
public:
    static constexpr const char16_t* kName = u"Item_Clone";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // The offsets and the source range; makes the empty range of the copies
    // and hands it to *cloned. E_INVALIDARG without a source range.
    HRESULT SetParameters(float xOffset, float yOffset, IKpPrimitiveItemRange* source, IKpPrimitiveItemRange** cloned);
    // Arguments: objects {source range}, values {x offset, y offset}; the
    // range of the copies comes back as the result.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemsClone& copy) const {
        copy.m_xOffset = m_xOffset;
        copy.m_yOffset = m_yOffset;
        copy.m_cloneNetIds = m_cloneNetIds;
    }

    HRESULT LocalPlayBack(LONG* list, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* list) override;
    HRESULT PlayBackRedo(LONG* list) override;

    float m_xOffset = 0;
    float m_yOffset = 0;
    KpNetIDList m_cloneNetIds;

private:
    kp::ComPtr<IKpPrimitiveItemRange> m_source;
    kp::ComPtr<IKpPrimitiveItemRange> m_cloned;
};
