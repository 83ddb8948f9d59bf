// The standard frame over real documents, with the two readings the command
// tests make of its current lesson: the pens' tool and the slide count.
#pragma once

#include "interfaces/IKpModules.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <utility>

namespace kptest {

class CommandFrameFixture : public FrameFixture {
protected:
    // The tool module and branch of every pen (0, 0 without a module list).
    std::pair<ULONG, ULONG> penTool() {
        kp::ComPtr<IKpModules> modules;
        ULONG module = 0, branch = 0;
        if (SUCCEEDED(m_frame->currentPresentation()->get_Modules(modules.put())) && modules)
            modules->GetPenModuleID(-1, &module, &branch);
        return {module, branch};
    }
    LONG slideCount() {
        kp::ComPtr<IKpSlides> slides;
        LONG count = -1;
        if (SUCCEEDED(m_frame->currentPresentation()->get_Slides(slides.put())) && slides) slides->get_SlideCount(&count);
        return count;
    }
};

} // namespace kptest
