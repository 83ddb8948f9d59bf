// Key and button synthesis on the X display through the XTest extension, so
// that shortcuts reach the desktop without access to /dev/uinput.
#pragma once

#include <QString>

#include <memory>

namespace kp::input {
class InputBackend;
}

namespace kp::frame {

// Null (and the reason) when there is no X display or it lacks XTest.
std::unique_ptr<kp::input::InputBackend> createXTestBackend(QString* why);

// The X keysym of a Windows virtual-key code (0 when it has none).
unsigned long keysymOfVirtualKey(int virtualKey);

} // namespace kp::frame
