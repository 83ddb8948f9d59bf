// IKpVotingSettings: the settings control of classroom voting (the handset
// receiver's device node, the number of handsets and the answering
// options), kept in its folder. Slot order is the order of its dispatch
// members (1..9; 5 and 7 are not used).
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpVotingSettings : IUnknown {
    virtual HRESULT ShowSettings() = 0;                    // (1) load and show
    virtual HRESULT DiscardChanges() = 0;                  // (2)
    virtual HRESULT put_Folder(const QString& folder) = 0; // (3)
    // True when the settings were valid and written.        (4)
    virtual HRESULT Save(VARIANT_BOOL* saved) = 0;
    virtual HRESULT put_Language(int32_t language) = 0;    // (6)
    virtual HRESULT Export() = 0;                          // (8)
    virtual HRESULT Import() = 0;                          // (9)
};
KP_DECLARE_IID(IKpVotingSettings, "453B3FCA-BF06-4173-9542-D8C050D8DB92")

inline constexpr CLSID CLSID_KpVotingSettings = kp::guid("0634D1AA-9568-4AE5-854E-1F58B15558AD");
