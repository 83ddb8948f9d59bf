// CKpDefaultCreatingPainter: the strokes server's own creating painter. It
// works on a context picture (what the canvas shows, not owned): finished
// parts of a stroke are drawn into it once (LocalPaint), the part still
// changing is composed over a copy of the picture and put on the canvas
// window at every point (PaintScreen). Every failure is silent: nothing to
// do answers S_FALSE and leaves the picture and the screen as they were.
#pragma once

#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "platform/com/KpObject.h"

#include <QImage>

class CKpDefaultCreatingPainter : public kp::ComObject<CKpDefaultCreatingPainter, IKpCreatingPainter> {
public:
    HRESULT LocalPaint(IKpPrimitiveItem* item) override;
    HRESULT PaintScreen(IKpPrimitiveItem* item, LONG canvasWnd, float x, float y, float width,
                        float height) override;
    HRESULT UpdateScreen(LONG canvasWnd, float x, float y, float width, float height) override;
    // The pointer is a QImage; the caller keeps it alive while the painter uses it.
    HRESULT SetContextImage(LONG* bitmapContext) override;

    QImage* ContextImage() const { return m_context; }

private:
    QImage* m_context = nullptr;
};
