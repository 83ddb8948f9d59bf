// The two eraser strokes of the eraser module. Neither lives on a slide:
// the module shows one as a draw item while the pen moves and, at pen-up,
// picks or cuts the slide's items with its outline.
//
// CKpStrokeDelete ("KpStrokeDelete"): the stroke eraser; its trail is drawn
// as a dashed red lasso, and the items its enclosed area picks are deleted.
// CKpStrokeDeletePixel ("KpStrokeDeletePixel"): the pixel eraser; its trail
// shows the slide as it looks once the ink under it is gone, and its
// widened outline is cut out of every ink stroke it touches.
#pragma once

#include "ink/strokes/KpSmoothStrokeProxy.h"
#include "interfaces/IKpPresentation.h"

// {6C7F7F55-6E0B-4C7E-9D2B-7B1E4F4E6A21}
constexpr CLSID CLSID_KpStrokeDelete = kp::guid("6C7F7F55-6E0B-4C7E-9D2B-7B1E4F4E6A21");
// {0E4B7D0A-2C43-4F7C-8E58-3F0A9C1B5D72}
constexpr CLSID CLSID_KpStrokeDeletePixel = kp::guid("0E4B7D0A-2C43-4F7C-8E58-3F0A9C1B5D72");

namespace kp::ink {
// Whether a finished eraser trail was a tap: its path's bounds with the pen
// at most 9 units wide and high.
bool IsEraserTap(const QRectF& penBounds);
} // namespace kp::ink

class CKpStrokeDelete : public CKpSmoothStrokeProxy<CKpStrokeDelete, IKpStroke> {
public:
    using Base = CKpSmoothStrokeProxy<CKpStrokeDelete, IKpStroke>;
    CKpStrokeDelete();

    void BeginStroke(std::vector<KpInkPoint>& points, const KpInkPoint& first, bool repaint) override;
    void EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& last, bool repaint) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;

    // The area the trail encloses, in canvas coordinates.
    QPainterPath EnclosedArea() const;
    bool IsTap() const { return m_tap != 0; }
    int32_t m_tap = 0;
};

class CKpStrokeDeletePixel : public CKpSmoothStrokeProxy<CKpStrokeDeletePixel, IKpStrokeDeletePixel> {
public:
    using Base = CKpSmoothStrokeProxy<CKpStrokeDeletePixel, IKpStrokeDeletePixel>;
    CKpStrokeDeletePixel();

    void BeginStroke(std::vector<KpInkPoint>& points, const KpInkPoint& first, bool repaint) override;
    void EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& last, bool repaint) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;

    // The presentation whose active slide the trail shows; not owned.
    void SetPresentation(IKpPresentation* presentation) { m_presentation = presentation; }
    // The area to cut, in canvas coordinates (the widened outline or the dot).
    QPainterPath CutArea() const;
    bool IsTap() const { return m_tap != 0; }
    int32_t m_tap = 0;

private:
    IKpPresentation* m_presentation = nullptr;
};
