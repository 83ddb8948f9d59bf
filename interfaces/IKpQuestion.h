// IKpQuestion: a classroom question on a slide (title, kind, right answer,
// responses, time, score), with its description, option texts and attached
// media made as child items of the question. The voting side reads
// questions through it.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

enum QuestionType : int32_t {
    MultiSelect = 0,
    SingleSelect = 1,
    TureOrFalse = 2,
    Subjective = 3,
    NumberFill = 4,
    CharFill = 5,
};

enum QuestionReturnType : int32_t {
    MustAnswer = 0,
    Lightning = 1,
    GrabPower = 2,
};

namespace kp {
// The most options a question offers (its response count), wherever a count
// is read: the question item, the voting question file and the answer file.
inline constexpr int32_t kMaxResponseNum = 100;
inline constexpr bool ResponseNumInRange(int64_t count) { return count >= 0 && count <= kMaxResponseNum; }

constexpr DISPID DISPID_GetQuestionTitle = 0x66;
constexpr DISPID DISPID_PutQuestionTitle = 0x67;
constexpr DISPID DISPID_GetQuestionType = 0x68;
constexpr DISPID DISPID_PutQuestionType = 0x69;
constexpr DISPID DISPID_GetReturnType = 0x6a;
constexpr DISPID DISPID_PutReturnType = 0x6b;
constexpr DISPID DISPID_GetRightAnswer = 0x6c;
constexpr DISPID DISPID_PutRightAnswer = 0x6d;
constexpr DISPID DISPID_GetResponseNum = 0x6e;
constexpr DISPID DISPID_PutResponseNum = 0x6f;
constexpr DISPID DISPID_GetResponseType = 0x70;
constexpr DISPID DISPID_PutResponseType = 0x71;
constexpr DISPID DISPID_GetQuestionTime = 0x72;
constexpr DISPID DISPID_PutQuestionTime = 0x73;
constexpr DISPID DISPID_GetQuestionScore = 0x74;
constexpr DISPID DISPID_PutQuestionScore = 0x75;
constexpr DISPID DISPID_GetQuestionDescription = 0x76;
constexpr DISPID DISPID_PutQuestionDescription = 0x77;
constexpr DISPID DISPID_GetQuestionOption = 0x78;
constexpr DISPID DISPID_PutQuestionOption = 0x79;
constexpr DISPID DISPID_GetAttachFiles = 0x7a;
constexpr DISPID DISPID_PutAttachFiles = 0x7b;
} // namespace kp

struct IKpQuestion : IKpItemProperties {
    // A null text when never set.
    virtual HRESULT GetQuestionTitle(QString* title) = 0;
    virtual HRESULT PutQuestionTitle(const QString& title) = 0;
    virtual HRESULT GetQuestionType(QuestionType* type) = 0;
    virtual HRESULT PutQuestionType(QuestionType type) = 0;
    // The question keeps no return type: the getter writes nothing.
    virtual HRESULT GetReturnType(QuestionReturnType* type) = 0;
    virtual HRESULT PutReturnType(QuestionReturnType type) = 0;
    virtual HRESULT GetRightAnswer(QString* answer) = 0;
    virtual HRESULT PutRightAnswer(const QString& answer) = 0;
    virtual HRESULT GetResponseNum(int32_t* count) = 0;
    virtual HRESULT PutResponseNum(int32_t count) = 0;
    // True: options made later are labelled with letters, else numbers.
    virtual HRESULT GetResponseType(VARIANT_BOOL* letters) = 0;
    virtual HRESULT PutResponseType(VARIANT_BOOL letters) = 0;
    virtual HRESULT GetQuestionTime(int32_t* time) = 0;
    virtual HRESULT PutQuestionTime(int32_t time) = 0;
    virtual HRESULT GetQuestionScore(float* score) = 0;
    virtual HRESULT PutQuestionScore(float score) = 0;
    // The text of the first child; E_FAIL without it.
    virtual HRESULT GetQuestionDescription(QString* text) = 0;
    // Makes a further text box for the description on the active slide.
    virtual HRESULT PutQuestionDescription(const QString& text) = 0;
    // The text of child index (the description is child 0, option i child i).
    virtual HRESULT GetQuestionOption(int32_t index, QString* text) = 0;
    // Makes the labelled text box of option index.
    virtual HRESULT PutQuestionOption(int32_t index, const QString& text) = 0;
    // The attached paths, each followed by "|".
    virtual HRESULT GetAttachFiles(QString* files) = 0;
    // Stores the list and makes one picture, Flash or media child per path.
    virtual HRESULT PutAttachFiles(const QString& files) = 0;
};
KP_DECLARE_IID(IKpQuestion, "E1A5C0D2-4B7F-4C1E-9E63-2F0B7D5A8C41")

inline constexpr CLSID CLSID_KpQuestion = kp::guid("5B2E9F47-7C31-4A8D-B6E2-91D04C3F7A15");
