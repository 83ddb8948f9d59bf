// "Item_Content_Change": one edit of an item's content made in a dialog
// (the formula editor's OK, the geometric segment's settings). The item has
// already changed when the command is added: the command holds the item's
// stored form from before the edit and takes the one after it, so undo and
// redo put either back through the item's ItemUpdateContent, a lesson file
// keeps both, and a peer takes the new content over.
//
// IDs: [0] the slide that holds the item, [1] the item.
// Attributes: "Before" and "After", the item's stored texts.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpContentChangeCommand.h"

class CKpCommandItemContentChange
    : public IKpCommandImpl<CKpCommandItemContentChange, IKpContentChangeCommand> {
public:
    static constexpr const char16_t* kName = u"Item_Content_Change";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::SecondID;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // IKpContentChangeCommand
    HRESULT SetContentChange(IKpPrimitiveItem* item, const QString& before) override;
    // Arguments: objects {item}; values {the stored text before the edit}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    // Takes the item's stored form after the edit (the edit itself is done).
    void DoExecute() override;
    void DoNetExecute() override { apply(m_after); }
    void DoUndo() override { apply(m_before); }
    void DoRedo() override { apply(m_after); }

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemContentChange& copy) const {
        copy.m_before = m_before;
        copy.m_after = m_after;
    }

    const QString& Before() const { return m_before; }
    const QString& After() const { return m_after; }

private:
    // Gives the item the content of the stored text and repaints where it
    // was and where it is now; a text that does not read changes nothing.
    void apply(const QString& text);

    QString m_before;
    QString m_after;
};
