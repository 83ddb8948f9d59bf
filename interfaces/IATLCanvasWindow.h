#pragma once

#include "platform/com/KpUnknown.h"

class QWidget;
struct IKpPresentation;

// The canvas window control: the presentation it shows and writes on, and
// the widget a host puts in its window.
struct IATLCanvasWindow : IUnknown {
    // E_FAIL when there is no presentation.
    virtual HRESULT get_Presentation(IKpPresentation** presentation) = 0;
    // The canvas widget, made on the first call (which also makes the
    // presentation's module list when it has none); the host parents it.
    virtual HRESULT get_CanvasWidget(QWidget** widget) = 0;
    // The canvas window the host made for the widget, as the number the
    // presentation answers in get_CanvasWnd (0: none). Board devices and the
    // frame's pen routing find the canvas by it.
    virtual HRESULT put_CanvasWnd(LONG window) = 0;
    // The thumbnail board of the same presentation (the strip of slide
    // pictures of the frame's slide pane), made on the first call; it follows
    // the canvas: a changed slide is drawn again shortly after the canvas
    // painted it. The host parents it.
    virtual HRESULT get_ThumbnailWidget(QWidget** widget) = 0;
};
KP_DECLARE_IID(IATLCanvasWindow, "1BB4C23F-94C3-4796-88D0-6F064A3122EE")
