// A main frame for the effects plug-in's tests and benchmarks that answers
// the two pieces of its diverse information the plug-in reads: the temp
// folder (5) and the product mode (19).
#pragma once

#include "tests/support/KpMainFrameStub.h"

namespace kptest {

class FolderFrame : public kp::ComObject<FolderFrame, kptest::MainFrameStub> {
public:
    QString temp;
    QString mode;
    bool answersMode = true;
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        if (!text) return E_POINTER;
        if (category == 19 && !answersMode) return E_FAIL;
        *text = category == 5 ? temp : category == 19 ? mode : QString();
        return S_OK;
    }
};

} // namespace kptest
