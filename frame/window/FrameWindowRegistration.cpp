// Built into the main-frame module: the frame windows it creates.
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpPreschoolEducationFrame.h"

namespace {
const bool registered = [] {
    kp::frame::setFrameWindowFactory([](kp::frame::FrameWindowKind kind) -> std::unique_ptr<kp::frame::KpFrameWindow> {
        // The young-pupil frame builds on the standard window.
        if (kind == kp::frame::FrameWindowKind::YoungPupil)
            return std::make_unique<kp::frame::CPreschoolEducationFrame>();
        return std::make_unique<kp::frame::CKpMFCMainFrame>();
    });
    return true;
}();
} // namespace
