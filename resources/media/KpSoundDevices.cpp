/*
 * Asks Qt for the default audio output; a null device means none.
 */
#include "resources/media/KpSoundDevices.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace kp::stowery {

bool HasAudioOutputDevice() { return !QMediaDevices::defaultAudioOutput().isNull(); }

} // namespace kp::stowery
