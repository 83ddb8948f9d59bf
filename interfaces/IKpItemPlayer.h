// IKpItemPlayer: an item that replays its own creation with a player's
// timing (ink strokes draw themselves again point by point).
#pragma once

#include "interfaces/IKpCommandsPlayer.h"

struct IKpItemPlayer : IUnknown {
    virtual HRESULT PlayBack(IKpCommandsPlayer* player) = 0;
};
KP_DECLARE_IID(IKpItemPlayer, "3B3195AD-5FFC-4EE9-A5B0-44ECACE1EAF9")
