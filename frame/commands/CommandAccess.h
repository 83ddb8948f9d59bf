// Short ways from a presentation to the objects the command handlers act
// on; each answers null when a step is missing.
#pragma once

#include "interfaces/IKpModules.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlides.h"

namespace kp::frame {

inline kp::ComPtr<IKpSlides> slidesOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpSlides> slides;
    if (presentation && FAILED(presentation->get_Slides(slides.put()))) slides = nullptr;
    return slides;
}

inline kp::ComPtr<IKpSlide> activeSlideOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpSlide> slide;
    if (auto slides = slidesOf(presentation))
        if (FAILED(slides->get_ActiveSlide(slide.put()))) slide = nullptr;
    return slide;
}

inline kp::ComPtr<IKpModules> modulesOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpModules> modules;
    if (presentation && FAILED(presentation->get_Modules(modules.put()))) modules = nullptr;
    return modules;
}

// The selection of all pens.
inline kp::ComPtr<IKpSelection> selectionOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpSelection> selection;
    if (auto modules = modulesOf(presentation))
        if (FAILED(modules->get_Selection(-1, selection.put()))) selection = nullptr;
    return selection;
}

// The Office document shown under the presentation's see-through pages.
inline kp::ComPtr<IKpOfficeDocOperating> officeDocumentOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpOfficeDocOperating> office;
    if (presentation && FAILED(presentation->GetOfficeDocOperating(office.put()))) office = nullptr;
    return office;
}

} // namespace kp::frame
