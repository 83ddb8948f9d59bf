// IKpVotingAnswer: the answer control of classroom voting. It reads the
// question file of its folder, starts and stops answering and roll call on
// the handset receiver, reports the teacher handset's key layout and keys to
// its message window (message 2025: wParam 254 with the layout, else the key
// code) and writes the pupils' answers to the answer file. Slot order is the
// order of its dispatch members (1..11; 7 is not used).
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct HWND__;

struct IKpVotingAnswer : IUnknown {
    virtual HRESULT StartRollCall() = 0;                          // (1)
    virtual HRESULT StopRollCall() = 0;                           // (2)
    // The window that receives message 2025.                       (3)
    virtual HRESULT put_MessageWindow(HWND__* window) = 0;
    // Starts answering the question with that "ID" of the question file;
    // E_FAIL (and a notice to the teacher) without a receiver.     (4)
    virtual HRESULT StartAnswer(const QString& questionId) = 0;
    // The folder of the question and answer files.                 (5)
    virtual HRESULT put_Folder(const QString& folder) = 0;
    // Asked before the control goes; true when it may.             (6)
    virtual HRESULT CanClose(VARIANT_BOOL* canClose) = 0;
    virtual HRESULT StopAnswer() = 0;                             // (8)
    virtual HRESULT put_Language(int32_t language) = 0;           // (9)
    virtual HRESULT get_Answering(VARIANT_BOOL* answering) = 0;   // (10)
    virtual HRESULT get_RollCalling(VARIANT_BOOL* rollCalling) = 0; // (11)
};
KP_DECLARE_IID(IKpVotingAnswer, "43619C04-24CD-4008-9D5C-7C84D6881F93")

inline constexpr CLSID CLSID_KpVotingAnswer = kp::guid("A69217D9-5D23-45B8-9E48-90410B356EAB");
