// CKpQuestion: a classroom question on a slide. The question item paints
// nothing and is never picked by an area; what the class sees are its child
// items (a description text box, option text boxes, attached pictures,
// Flash and media items), which it makes, keeps in order and owns. While the
// question is on a slide its children are also items of that slide, put
// there through IKpCommonParent. They are stored only inside the
// question's "ParentSons" element.
#pragma once

#include "interfaces/IKpCommonParent.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"

#include <QList>
#include <QRectF>

#include <optional>

class CKpPresentation;
struct IKpSlide;

class CKpQuestion : public CKpComItemControl<CKpQuestion, IKpQuestion, IKpRenderPropertyImpl<CKpQuestion, false>,
                                             IKpCommonParent> {
public:
    static constexpr const char* kTypeName = "KpQuestion";
    // Children read from one "ParentSons" element at most; a question holds
    // a description, six options and a few attachments.
    static constexpr int kMaxChildren = 256;

    CKpQuestion();
    ~CKpQuestion() override;

    // A question without presentation link (E_INVALIDARG for a null out).
    static HRESULT CreateItem(IKpPrimitiveItem** item);

    // The lesson the question makes and reads its children in (not owned).
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    CKpPresentation* presentation() const { return m_presentation; }
    // Gives every child a fresh NetID (a pasted or cloned copy).
    void RenewChildNetIDs();

    // --- IKpQuestion -------------------------------------------------------------------
    HRESULT GetQuestionTitle(QString* title) override;
    HRESULT PutQuestionTitle(const QString& title) override;
    HRESULT GetQuestionType(QuestionType* type) override;
    HRESULT PutQuestionType(QuestionType type) override;
    HRESULT GetReturnType(QuestionReturnType* type) override;
    HRESULT PutReturnType(QuestionReturnType type) override;
    HRESULT GetRightAnswer(QString* answer) override;
    HRESULT PutRightAnswer(const QString& answer) override;
    HRESULT GetResponseNum(int32_t* count) override;
    HRESULT PutResponseNum(int32_t count) override;
    HRESULT GetResponseType(VARIANT_BOOL* letters) override;
    HRESULT PutResponseType(VARIANT_BOOL letters) override;
    HRESULT GetQuestionTime(int32_t* time) override;
    HRESULT PutQuestionTime(int32_t time) override;
    HRESULT GetQuestionScore(float* score) override;
    HRESULT PutQuestionScore(float score) override;
    HRESULT GetQuestionDescription(QString* text) override;
    HRESULT PutQuestionDescription(const QString& text) override;
    HRESULT GetQuestionOption(int32_t index, QString* text) override;
    HRESULT PutQuestionOption(int32_t index, const QString& text) override;
    HRESULT GetAttachFiles(QString* files) override;
    HRESULT PutAttachFiles(const QString& files) override;

    // --- IKpCommonParent ---------------------------------------------------------------
    HRESULT GetChild(int32_t index, IKpPrimitiveItem** child) override;
    HRESULT AddChild(IKpPrimitiveItem* child) override;
    HRESULT GetChildCount(int32_t* count) override;
    HRESULT AttachChildrenToSlide(IUnknown* slide) override;
    HRESULT HideChildren(IUnknown* slide) override;
    HRESULT ShowChildren(IUnknown* slide) override;
    HRESULT AddChildrenToItems(IUnknown* items) override;

    // --- the item ----------------------------------------------------------------------
    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    // The option label for index: letters "A.  " to "F.  " or the number.
    static QString OptionLabel(int32_t index, bool letters);

private:
    // Makes a child of the type in the lesson, parented to the question and
    // appended to the list at once; null when it cannot be made.
    kp::ComPtr<IKpPrimitiveItem> makeChild(const QString& type);
    // The active slide's edit-mode origin: E_FAIL without active slide,
    // S_FALSE when its size parameter is not four numbers.
    HRESULT placementOrigin(double* x, double* y);
    // The text box of a new child, filled with the text in Arial 30.
    static HRESULT fillText(IKpPrimitiveItem* child, const QString& text);
    void releaseChildren();
    HRESULT copyThroughXml(CKpQuestion** copy);

    QList<IKpPrimitiveItem*> m_children;  // one reference each
    QString m_questionTitle;
    QuestionType m_questionType = MultiSelect;
    VARIANT_BOOL m_responseType = VARIANT_FALSE;
    QString m_rightAnswer;
    int32_t m_responseNum = 0;
    int32_t m_questionTime = 0;
    float m_questionScore = 0.0f;
    QString m_attachFiles;
    CKpPresentation* m_presentation = nullptr;  // not owned
};
