// The document-camera item's commands of the standard frame (43046 play,
// 43047 stop, 43050 next camera, 43051 save the picture, 43058 recognise its text): they
// act on the edited item when it is a document camera ("KpVisualizer"), and
// do nothing otherwise.
#pragma once

#include <cstdint>

namespace kp::frame {

class CKpMFCMainFrame;

// True when the id is one of the five item commands (handled or not).
bool RunVisualizerItemCommand(CKpMFCMainFrame& frame, int32_t id);

} // namespace kp::frame
