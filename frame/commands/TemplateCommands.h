// The frame's ways to keep material as templates: Page > "Add to slide
// templates" (36602) writes the active slide's background as a kst file into
// the user's slide-template folder ("<data folder>/Users/<user, or
// "Default">/Template/SlideTemplate/"); "Add to Templates" (36838) writes the
// selected items as a kit file into the user's item-template folder, which
// the subject pane's template tab then lists.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpPresentation;
struct IKpPrimitiveItemRange;

namespace kp::frame {

class CommandFrame;

// The slide-template folder of the user below the lesson's data folder, made
// when missing; empty when the lesson has no data folder.
QString UserSlideTemplateFolder(IKpPresentation* lesson, const QString& userName);
// Writes the active slide of the lesson as a slide template there: S_OK;
// E_FAIL (logged) when nothing was written.
HRESULT AddSlideToUserTemplates(CommandFrame& frame, IKpPresentation* lesson);
// Writes the items of the range as "<nanoseconds>.kit" into the current
// user's item-template folder (made when missing) and has the template tab
// list that folder: S_OK with the file; E_FAIL (logged, told in the status
// bar) when nothing was written.
HRESULT AddSelectionToItemTemplates(CommandFrame& frame, IKpPresentation* lesson, IKpPrimitiveItemRange* range,
                                    QString* written = nullptr);

} // namespace kp::frame
