// The sound devices of this machine, as the media players need them: a
// player gets an audio output only when a default output device exists
// (Qt Multimedia's output without a device brings the player down).
#pragma once

namespace kp::stowery {

bool HasAudioOutputDevice();

} // namespace kp::stowery
