// The frame's way to keep the current page as a slide template until the
// resource library exists: Page > "Add to slide templates" (36602) writes the
// active slide's background as a kst file into the user's slide-template
// folder ("<data folder>/Users/<user, or "Default">/Template/SlideTemplate/").
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpPresentation;

namespace kp::frame {

class CommandFrame;

// The slide-template folder of the user below the lesson's data folder, made
// when missing; empty when the lesson has no data folder.
QString UserSlideTemplateFolder(IKpPresentation* lesson, const QString& userName);
// Writes the active slide of the lesson as a slide template there: S_OK;
// E_FAIL (logged) when nothing was written.
HRESULT AddSlideToUserTemplates(CommandFrame& frame, IKpPresentation* lesson);

} // namespace kp::frame
