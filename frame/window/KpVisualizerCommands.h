// The document-camera item's commands of the standard frame (43046 play,
// 43047 stop, 43050 next camera, 43051 save the picture, 43058 recognise its text): they
// act on the edited item when it is a document camera ("KpVisualizer"), and
// do nothing otherwise.
#pragma once

#include <cstdint>

struct IKpVisualizer;

namespace kp::frame {

class CKpMFCMainFrame;
class CommandFrame;

// True when the id is one of the five item commands (handled or not).
bool RunVisualizerItemCommand(CKpMFCMainFrame& frame, int32_t id);
// The same five on a given camera (null: nothing, no dialog); both frames
// find their camera their own way.
bool RunVisualizerCameraCommand(CommandFrame& frame, IKpVisualizer* camera, int32_t id);

} // namespace kp::frame
