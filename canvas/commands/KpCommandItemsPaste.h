// "Item_Paste": puts the items of a copied item range (its XML text) on the
// active slide as new items with fresh NetIDs, moved so that the top-left
// corner of their joint box lands on the paste position; their range goes
// back to the caller. Undo hides them (and takes them out of every pen's
// selection), redo shows them; a peer makes the same items by copying the
// source items it already has. IDs: the slide, then the new items;
// WholeNetIDs the same with each group's members.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandItemsPaste : public IKpCommandImpl<CKpCommandItemsPaste> {
public:
    static constexpr const char16_t* kName = u"Item_Paste";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // The copied text and the paste position; makes the range that receives
    // the new items and hands it to *range. E_INVALIDARG for an empty text.
    HRESULT SetParameters(const QString& text, IKpPrimitiveItemRange** range, float x, float y);
    // Arguments: values {text, x, y}; the range of the new items comes back as the result.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemsPaste& copy) const {
        copy.m_text = m_text;
        copy.m_x = m_x;
        copy.m_y = m_y;
        copy.m_sourceNetIds = m_sourceNetIds;
    }

    HRESULT LocalPlayBack(LONG* list, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* list) override;
    HRESULT PlayBackRedo(LONG* list) override;

    QString m_text;
    float m_x = 0;
    float m_y = 0;
    KpNetIDList m_sourceNetIds;

private:
    // Moves the range's items so that their joint box starts at the paste
    // position; locked items move too and stay locked.
    void place(IKpPrimitiveItemRange* range);
    // Makes the items of the text into the range; false when it does not parse.
    bool readText(IKpPrimitiveItemRange* range);

    kp::ComPtr<IKpPrimitiveItemRange> m_range;
};
