// "Slide_Change_Show": shows another slide. IDs[0] names the slide shown
// before, IDs[1] the slide to show; undo shows the first again. A slide that
// is only in the pool (deleted meanwhile) is put back after the current one.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandSlideChange : public IKpCommandImpl<CKpCommandSlideChange> {
public:
    static constexpr const char16_t* kName = u"Slide_Change_Show";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::Never;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Never;

    // The slide shown now and the slide to show, by NetID.
    void SetParameters(uint64_t sourceNetId, uint64_t targetNetId) { m_ids = {sourceNetId, targetNetId}; }
    // Arguments: netIds {shown now, to show}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        if (arguments.netIds.size() != 2) return E_INVALIDARG;
        SetParameters(arguments.netIds[0], arguments.netIds[1]);
        return S_OK;
    }

    void DoExecute() override { show(1); }
    void DoNetExecute() override { show(1); }
    void DoUndo() override { show(0); }
    void DoRedo() override { show(1); }

private:
    void show(int which);
};
