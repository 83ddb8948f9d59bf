// CKpQuestionManager: counts, finds, inserts, edits, deletes, cuts and
// copies the question items of one lesson. It keeps no list: every call
// walks the slides and knows questions by their type name "KpQuestion".
// Insertions go through "InsertQuestion_CurrentSlide" and
// "InsertQuestion_NewSlide", deletions through the lesson's item range, so
// each is one undo step and reaches the peers. The slide list makes one
// manager and gives it the lesson; a manager without lesson fails every
// call that needs one (E_FAIL).
#pragma once

#include "interfaces/IKpQuestionManager.h"
#include "platform/com/KpObject.h"

class CKpPresentation;
struct IKpSlide;

class CKpQuestionManager : public kp::ComObject<CKpQuestionManager, IKpQuestionManager> {
public:
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    CKpPresentation* presentation() const { return m_presentation; }

    HRESULT GetQuestionCount(int32_t* count) override;
    HRESULT GetQuestionFromSlide(int32_t index, IKpQuestion** question) override;
    HRESULT AddQuestion2CurrentSlide(IKpQuestion* question) override;
    HRESULT AddQuestion2NewSlide(IKpQuestion* question) override;
    HRESULT DeleteQuestion(int32_t ordinal) override;
    HRESULT ModifyQuestion(int32_t ordinal, IKpQuestion** question) override;
    HRESULT CutQuestion(int32_t ordinal) override;
    HRESULT CopyQuestion(int32_t ordinal) override;
    HRESULT ExportQuestions(LONG*) override { return E_NOTIMPL; }
    HRESULT ImportQuestions(const QString&) override { return E_NOTIMPL; }
    HRESULT UpLoadQuestion(LONG*) override { return E_NOTIMPL; }
    HRESULT DownLoadQuestion() override { return E_NOTIMPL; }
    HRESULT AppendQuestion(IKpQuestion** question) override;

private:
    enum class RangeAction { Delete, Cut, Copy };
    // The question with the ordinal and its slide; S_FALSE when none has it.
    HRESULT findQuestion(int32_t ordinal, IKpQuestion** question, IKpSlide** slide);
    HRESULT onRange(int32_t ordinal, RangeAction action);
    void fireActivate(IKpSlide* slide);

    CKpPresentation* m_presentation = nullptr;  // not owned
};
