// The kept command: a record of a command file whose name no command factory
// of this program knows (a plug-in's command, another edition's). The record
// is kept as it was read, with its attributes in order and its children, and
// written back as it stands when the commands are saved, so that a lesson's
// history keeps it. Performing, undoing, redoing and playing it do nothing;
// it is never sent to a peer.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandKept : public IKpCommandImpl<CKpCommandKept> {
public:
    static constexpr const char16_t* kName = u"";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    // A kept command of the stored name, bound to the presentation.
    static HRESULT Create(IKpPresentation* presentation, IKpDocumentServices* services, const QString& name,
                          IKpCommand** command);

    void DoExecute() override {}
    void DoNetExecute() override {}
    void DoUndo() override {}
    void DoRedo() override {}
    HRESULT LocalPlayBack(LONG*, IKpCommandsPlayer*) override { return S_OK; }
    HRESULT PlayBackUndo(LONG*) override { return S_OK; }
    HRESULT PlayBackRedo(LONG*) override { return S_OK; }

    // The slide of the record is the first of its "IDs" when the document
    // has a slide of that NetID; a record naming none belongs to every
    // slide, so that it is saved with the commands of any of them.
    HRESULT IsNeedSlideCommands(uint64_t slideNetId, LONG* need) override;
    HRESULT IsNeedToSaveCommands(uint64_t slideNetId, LONG* need) override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    // Reads the common attributes (E_INVALIDARG as they refuse) and keeps the element.
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    // Never published: a peer would not know it either.
    HRESULT GetCopyCommand(IKpCommand** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        return E_NOTIMPL;
    }

    kp::xml::Element keptElement() const { return m_kept.documentElement(); }

private:
    bool belongsTo(uint64_t slideNetId);

    kp::xml::Document m_kept;
};
