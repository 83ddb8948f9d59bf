// What the pen modules of the strokes server do with the presentation while
// they make items: prepare a new item like every module item (canvas
// window, a copy of the module's render property, the presentation's
// creating painter), show and hide it as a draw item, put it on the active
// slide, and read the main frame's information texts. Every step does
// nothing when a part of the presentation is missing.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSlide.h"

#include <QString>

namespace kp::ink {

kp::ComPtr<IKpModules> PresentationModules(IKpPresentation* presentation);
// The module's render property as the module list keeps it; null without one.
kp::ComPtr<IKpRenderProperty> ModuleRenderProperty(IKpPresentation* presentation, IKpModule* module);
void InitCreatingItem(IKpPresentation* presentation, IKpModule* module, IKpPrimitiveItem* item);
void AddDrawItem(IKpPresentation* presentation, IKpPrimitiveItem* item);
void RemoveDrawItem(IKpPresentation* presentation, IKpPrimitiveItem* item);
// The presentation's active slide; null without one.
kp::ComPtr<IKpSlide> ActiveSlide(IKpPresentation* presentation);
// Appends the item to the active slide's items; E_FAIL without a slide.
HRESULT AddItemToActiveSlide(IKpPresentation* presentation, IKpPrimitiveItem* item);
// IKpMainFrame::GetDiverseInfo through the presentation's application; empty without one.
QString DiverseInfo(IKpPresentation* presentation, LONG kind);
// The active slide's type text; empty without one.
QString ActiveSlideType(IKpPresentation* presentation);
// The folder of the strokes server's own file, ending in a separator.
QString ServerFolder();

} // namespace kp::ink
