// The creating painter a canvas gives its presentation: the items a pen is
// drawing show themselves through it while they grow. It keeps those items
// and asks for a repaint of the area that changed; the canvas draws them over
// the slide's picture at its next paint. An item leaves the list once it is
// on the slide (it has its NetID) or when the canvas lets go of the painter.
// Items whose look changes without the slide knowing (a formula leaving its
// edit state) have the slide paint their area again through it.
#pragma once

#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSlideAreaRedraw.h"
#include "platform/com/KpObject.h"

#include <QImage>
#include <QRectF>

#include <vector>

class CKpPresentation;
class CKpPrimitiveItems;
class QPainter;

class CKpCanvasLivePainter : public kp::ComObject<CKpCanvasLivePainter, IKpCreatingPainter, IKpSlideAreaRedraw> {
public:
    // The presentation whose canvas repaints (not owned; null detaches).
    void SetPresentation(CKpPresentation* presentation);

    HRESULT LocalPaint(IKpPrimitiveItem* item) override;
    HRESULT PaintScreen(IKpPrimitiveItem* item, LONG canvasWnd, float x, float y, float width, float height) override;
    HRESULT UpdateScreen(LONG canvasWnd, float x, float y, float width, float height) override;
    HRESULT SetContextImage(LONG*) override { return S_OK; }
    // The slide of the presentation that holds the item (found by its NetID)
    // paints the area again: the active one at once, another when next shown.
    // S_FALSE when no slide holds it.
    HRESULT RedrawItemArea(IKpPrimitiveItem* item, float x, float y, float width, float height) override;

    // Paints the items still being drawn that meet the area.
    void PaintLive(QPainter* painter, const QRectF& area);
    size_t liveCount() const { return m_live.size(); }
    // A pen left the board, or its stroke was taken back: what was shown of
    // the items no pen draws any more goes (a finished stroke is on the slide
    // by now; an eraser's trail or a dropped stroke leaves nothing behind).
    // Strokes other pens are still drawing keep what they show.
    void EndContact();

private:
    // One item being drawn and the finished pieces it has drawn so far.
    struct Live {
        kp::ComPtr<IKpPrimitiveItem> item;
        QImage picture;
    };
    Live& keep(IKpPrimitiveItem* item);
    void repaint(const QRectF& area);

    CKpPresentation* m_presentation = nullptr;
    std::vector<Live> m_live;
    // The item list and its revision the live items were last checked against.
    const CKpPrimitiveItems* m_checkedList = nullptr;
    uint64_t m_checkedRevision = 0;
    size_t m_checkedCount = 0;
};
