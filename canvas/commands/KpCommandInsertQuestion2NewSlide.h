// "InsertQuestion_NewSlide": a question item goes onto a new slide made
// after the active one, which becomes active. Undo takes the slide out of
// the visible list (it stays in the pool) and hides the question with its
// child items; redo puts both back, the question at its former place in the
// shown list. The new slide's background picture travels with the record
// as its attached file; a peer's record changes nothing. The thumbnail
// boards are refreshed whenever the slide comes or goes. IDs: the new
// slide, the slide that was active before (0 for none), the question.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpAttachFileInfo.h"

class CKpCommandInsertQuestion2NewSlide
    : public IKpCommandImpl<CKpCommandInsertQuestion2NewSlide, IKpAttachFileInfo> {
public:
    static constexpr const char16_t* kName = u"InsertQuestion_NewSlide";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::SecondID;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    // The question, the new slide's place in the visible list and whether
    // the question's first drawing repaints its area at once. E_INVALIDARG
    // without a question.
    HRESULT SetParameters(IKpPrimitiveItem* question, LONG insertIndex, int32_t invalidate);
    // Arguments: objects {question}, values {insert index, invalidate (1)}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        return SetParameters(arguments.object<IKpPrimitiveItem>(0).get(), LONG(arguments.value(0, 0).toInt()),
                             arguments.value(1, 1).toInt());
    }

    void DoExecute() override;
    void DoNetExecute() override {}
    void DoUndo() override;
    void DoRedo() override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandInsertQuestion2NewSlide& copy) const;

    // IKpAttachFileInfo: the background picture of the new slide.
    HRESULT GetAttachFileCount(int32_t* count) override;
    HRESULT GetAttachFile(int32_t index, QString* path) override;
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) override;

    QString m_slideType = QStringLiteral("Normal");
    uint32_t m_slideBackColor = 0xFFFFFFFFu;
    QString m_bstrFileName;
    QString m_uniqueFileName;
    LONG m_insertIndex = 0;
    int32_t m_attachFileCount = 0;
    bool m_removedAtFront = false;
    int32_t m_invalidate = 0;
    LONG m_questionPosition = 0;

private:
    kp::ComPtr<IKpPrimitiveItem> m_question;
};
