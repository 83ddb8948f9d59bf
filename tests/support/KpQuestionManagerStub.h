// The question manager operations a test's stand-in manager does not use,
// answering E_NOTIMPL: derive a fake from KpQuestionManagerStub<T> and
// override what the test looks at.
#pragma once

#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "platform/com/KpObject.h"

namespace kptest {

template <class T>
class KpQuestionManagerStub : public kp::ComObject<T, IKpQuestionManager> {
public:
    HRESULT GetQuestionCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetQuestionFromSlide(int32_t, IKpQuestion**) override { return E_NOTIMPL; }
    HRESULT AddQuestion2CurrentSlide(IKpQuestion*) override { return E_NOTIMPL; }
    HRESULT AddQuestion2NewSlide(IKpQuestion*) override { return E_NOTIMPL; }
    HRESULT DeleteQuestion(int32_t) override { return E_NOTIMPL; }
    HRESULT ModifyQuestion(int32_t, IKpQuestion**) override { return E_NOTIMPL; }
    HRESULT CutQuestion(int32_t) override { return E_NOTIMPL; }
    HRESULT CopyQuestion(int32_t) override { return E_NOTIMPL; }
    HRESULT ExportQuestions(LONG*) override { return E_NOTIMPL; }
    HRESULT ImportQuestions(const QString&) override { return E_NOTIMPL; }
    HRESULT UpLoadQuestion(LONG*) override { return E_NOTIMPL; }
    HRESULT DownLoadQuestion() override { return E_NOTIMPL; }
    HRESULT AppendQuestion(IKpQuestion**) override { return E_NOTIMPL; }
};

} // namespace kptest
