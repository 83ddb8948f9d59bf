// Built into the main-frame module: the frame windows it creates.
#include "frame/window/KpMFCMainFrame.h"

namespace {
const bool registered = [] {
    kp::frame::setFrameWindowFactory([](kp::frame::FrameWindowKind kind) -> std::unique_ptr<kp::frame::KpFrameWindow> {
        // The young-pupil frame shares the standard window until it has its own.
        (void)kind;
        return std::make_unique<kp::frame::CKpMFCMainFrame>();
    });
    return true;
}();
} // namespace
