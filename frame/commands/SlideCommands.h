// Slide commands of the standard frame: new slides of a kind, background
// ruling lines, the slide operations (previous, next, clipboard, order,
// background, transformer tools, playback, size) and the slide show.
#pragma once

#include "frame/commands/CommandFrame.h"

namespace kp::frame {

// 36303 .. 36352.
void OnSlideNew(CommandFrame& frame, int32_t id);
// 36353 .. 36502.
void OnSlideBackgroundLines(CommandFrame& frame, int32_t id);
// Update UI of 36353 .. 36502: whether the control of the id is checked.
bool OnUpdateSlideBackgroundLines(CommandFrame& frame, int32_t id);
// 36503 .. 36622.
void OnSlideCommand(CommandFrame& frame, int32_t id);
// 36623 .. 36632.
void OnSlideShowCommand(CommandFrame& frame, int32_t id);

} // namespace kp::frame
