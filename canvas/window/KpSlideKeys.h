// The slide navigation keys shared by the canvas and the thumbnail board:
// Page Up and Page Down show the previous and next slide, Ctrl+Home and
// Ctrl+End the first and last one (when there are slides).
#pragma once

#include "platform/com/KpUnknown.h"

class CKpSlides;
class QKeyEvent;

namespace kp::canvas {

// S_FALSE when the key is none of these; else the slide list's answer.
HRESULT NavigateSlides(CKpSlides* slides, const QKeyEvent& key);

} // namespace kp::canvas
