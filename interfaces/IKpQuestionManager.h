// IKpQuestionManager: the slide list's place to count, find, insert, edit,
// delete, cut and copy the question items of a lesson. It keeps no list of
// its own: it walks the slides and knows questions by their type name.
// Insertions and deletions go through the lesson's commands, so they are
// undoable and reach peers. Slot order is the DISPID order.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpQuestion;

struct IKpQuestionManager : IUnknown {
    // Questions on all slides; E_FAIL without slide list.                  (1)
    virtual HRESULT GetQuestionCount(int32_t* count) = 0;
    // The last question of slide index (from 0); S_OK and null for none.   (2)
    virtual HRESULT GetQuestionFromSlide(int32_t index, IKpQuestion** question) = 0;
    // Places the question on the active slide ("InsertQuestion_CurrentSlide"). (4)
    virtual HRESULT AddQuestion2CurrentSlide(IKpQuestion* question) = 0;
    // Places it on a new slide behind the active one ("InsertQuestion_NewSlide"). (5)
    virtual HRESULT AddQuestion2NewSlide(IKpQuestion* question) = 0;
    // Question ordinals count, from 1, the slides that hold a question.
    virtual HRESULT DeleteQuestion(int32_t ordinal) = 0;                                    // (6)
    virtual HRESULT ModifyQuestion(int32_t ordinal, IKpQuestion** question) = 0;            // (7)
    virtual HRESULT CutQuestion(int32_t ordinal) = 0;                                       // (8)
    virtual HRESULT CopyQuestion(int32_t ordinal) = 0;                                      // (9)
    // Not available: E_NOTIMPL.                                            (0xa - 0xd)
    virtual HRESULT ExportQuestions(LONG* indexes) = 0;
    virtual HRESULT ImportQuestions(const QString& fileName) = 0;
    virtual HRESULT UpLoadQuestion(LONG* indexes) = 0;
    virtual HRESULT DownLoadQuestion() = 0;
    // A new, empty question bound to the manager's lesson.                 (0xe)
    virtual HRESULT AppendQuestion(IKpQuestion** question) = 0;
};
KP_DECLARE_IID(IKpQuestionManager, "55846EF3-A835-4F9A-8F2A-A9EB8134C9F4")

inline constexpr CLSID CLSID_KpQuestionManager = kp::guid("A3C7E1B9-2D54-4F86-8E0A-6B19D2F47C38");
