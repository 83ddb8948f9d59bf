// IKpCommandsRecordingAndPlay: recording a lesson (the commands and the
// sound) into an own command document and playing it back.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpCommandsRecordingAndPlay : IUnknown {
    virtual HRESULT StartDpbRecord() = 0;
    virtual HRESULT StopDpbRecord() = 0;
    virtual HRESULT SaveOwnDefineFile(const QString& fileName) = 0;
    virtual HRESULT StartPlayPreOwnFile(const QString& fileName) = 0;
    virtual HRESULT CommansdPaused() = 0;
    virtual HRESULT CommandsStop() = 0;
    virtual HRESULT ResumePlayBack() = 0;
    virtual HRESULT CommandsSpeedSetting() = 0;
    virtual HRESULT PutAudioRecordingDate(uint32_t waveIn, LONG buffer) = 0;
    // 0 playing, 1 paused, 2 stopped.
    virtual HRESULT GetPlayBackConsoleType(int32_t* type) = 0;
    virtual HRESULT GetCloseDpbFileFlag(LONG* close) = 0;
};
KP_DECLARE_IID(IKpCommandsRecordingAndPlay, "8CC962A4-F3E3-4EB5-BA99-C568515A186C")
