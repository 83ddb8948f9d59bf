// IKpCommandsPlayer: the player one playing command (or item) is given; it
// binds to the playback and makes the pauses between recorded steps.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpCommandsPlayer : IUnknown {
    // Binds the player to the playback state and to that entry.
    virtual HRESULT put_CommandsPlayBackInfo(LONG* playBackInfo, int32_t entryIndex) = 0;
    // The pause between two steps of an animation, in milliseconds.
    virtual HRESULT WaitTime(ULONG milliseconds) = 0;
};
KP_DECLARE_IID(IKpCommandsPlayer, "FE79C8C1-B94D-4A28-B494-80C118DB9AFC")
