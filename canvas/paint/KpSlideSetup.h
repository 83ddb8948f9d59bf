// The slide operations that lay a page out, capture the screen as its
// background and answer its size parameters.
#pragma once

#include "platform/com/KpVariant.h"

#include <QRectF>
#include <QString>

class CKpSlide;

namespace kp::paint {

// Lays the slide rectangle out from the slide list's page and the canvas
// client size (a slide rectangle that is already set stays), and takes the
// snapshot mode from the build option. The slide list runs it when a slide
// joins a presentation and when the page size changes.
void LayoutSlideRect(CKpSlide& slide);

// Hides the application's windows, copies the primary screen into the
// slide's background picture and saves it (an empty path: a new file named
// by the clock in the presentation's media folder). windowRelative places the
// picture at minus the canvas origin on the screen; hideWindows false copies
// the screen with the windows as they are. False when nothing was captured or
// saved.
bool CaptureScreenAsBackground(CKpSlide& slide, const QString& ext, const QString& path, bool windowRelative,
                               const QPoint& canvasOrigin = {}, bool hideWindows = true);

// The folder captured backgrounds are saved in; empty when the presentation has no data folder.
QString MediaFolder(CKpSlide& slide);

// "EditMode-SlideSize", "ShowMode-SlideSize" and "ScrollRange" as four texts
// x, y, width and height ("%f"); false (value untouched) for any other name.
bool SlideParameter(CKpSlide& slide, const QString& name, KpVariant* value);

} // namespace kp::paint
