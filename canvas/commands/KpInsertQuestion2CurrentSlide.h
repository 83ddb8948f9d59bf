// "InsertQuestion_CurrentSlide": a question item goes onto the active
// slide in place of the first question already shown there. Undo hides the
// new question (with its child items) and shows the replaced one again; redo
// the reverse; the thumbnail boards hear of each change of the slide. The
// active slide's background picture travels with the record as its
// attached file; a peer's record changes nothing. IDs: the slide, the
// replaced question when there was one, the new question.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpAttachFileInfo.h"

namespace kp::commands {
// Gives a question the canvas window, the default creating painter, a fresh
// NetID and the next item number, and puts it on the slide (both lists)
// with its child items.
void placeQuestion(IKpPresentation* presentation, IKpDocumentServices* services, IKpSlide* slide,
                   IKpPrimitiveItem* question, int32_t invalidate);
} // namespace kp::commands

class CKpInsertQuestion2CurrentSlide : public IKpCommandImpl<CKpInsertQuestion2CurrentSlide, IKpAttachFileInfo> {
public:
    static constexpr const char16_t* kName = u"InsertQuestion_CurrentSlide";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::SecondID;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    // E_INVALIDARG without a question.
    HRESULT SetParameters(IKpPrimitiveItem* question, int32_t invalidate);
    // Arguments: objects {question}, values {invalidate (1)}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        return SetParameters(arguments.object<IKpPrimitiveItem>(0).get(), arguments.value(0, 1).toInt());
    }

    void DoExecute() override;
    void DoNetExecute() override {}
    void DoUndo() override;
    void DoRedo() override;
    void CopyOwnTo(CKpInsertQuestion2CurrentSlide& copy) const {
        copy.m_question = m_question;
        copy.m_invalidate = m_invalidate;
    }

    // IKpAttachFileInfo: the active slide's background picture (the record
    // itself names no file).
    HRESULT GetAttachFileCount(int32_t* count) override;
    HRESULT GetAttachFile(int32_t index, QString* path) override;
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) override;
    const QString& receivedFileName() const { return m_uniqueFileName; }

    int32_t m_invalidate = 0;

private:
    // The new question's and the replaced question's NetIDs (0 for none);
    // false when IDs has neither two nor three entries.
    bool questions(uint64_t* added, uint64_t* replaced) const;

    kp::ComPtr<IKpPrimitiveItem> m_question;
    int32_t m_attachFileCount = 0;
    QString m_attachFile;
    QString m_uniqueFileName;
};
