// The triangle item: three freely movable vertices, an optional filled
// interior and, on demand, the circumscribed circle, the inscribed circle
// or both.
#pragma once

#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

namespace kp::plane {
// The circle through the three vertices (`exists` false for a degenerate
// triangle) and the circle touching the three sides, centres and radii as
// computed (not yet truncated).
struct TriangleCircles {
    // Centre and radius mean something only while their flag is true. The flags are independent,
    // so test the one for the circle in use.
    bool circumExists = false, inExists = false;
    QPointF circumCentre, inCentre;
    double circumRadius = 0, inRadius = 0;
};
// Centres and radii are in the same coordinates as the vertices passed in.
TriangleCircles CirclesOf(const QPoint (&v)[3]);
} // namespace kp::plane

class CKpMath2DTriangle
    : public CDisciplineObject<CKpMath2DTriangle, kp::numerion::KindInterface<u"KpMath2DTriangle">> {
public:
    // The ids run on from 5201 in the order written, ending with DispCircle at 5209. A new entry
    // anywhere but at the end would renumber the ones behind it.
    enum : DISPID { DispLineWidth = 5201, DispLineMode, DispP0, DispP1, DispP2, DispColor, DispIsFill, DispLineColor, DispCircle };
    // These are indices into the fill regions. The fill state methods test for the literal 1, so
    // Interior has to stay second.
    enum Region { Outline, Interior, Unused, Circumcircle, Incircle, WidthPath, RegionCount };

    CKpMath2DTriangle();
    ~CKpMath2DTriangle() override;
    static const kp::DispatchTable<CKpMath2DTriangle>& dispatchTable();

    bool initObject() override;
    void releaseObject() override;
    // Handle i belongs to vertex i.
    int32_t getControlCount() override { return 3; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;
    void PreparePickRegions() override;
    int32_t GetRegionFillState(int32_t region) override;
    void SetRegionFillState(int32_t region, int32_t state) override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    KP_FIGURE_PROPERTY_BROWSING;
    HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category) override;

    HRESULT get_linewidth(int32_t* v) { return give(v, m_lineWidth); }
    HRESULT put_linewidth(int32_t v) { return kp::plane::PutLineWidth(*this, DispLineWidth, m_lineWidth, v); }
    HRESULT get_linemode(int32_t* v) { return give(v, m_lineMode); }
    HRESULT put_linemode(int32_t v) { return PutSharedInt(DispLineMode, m_lineMode, v); }
    HRESULT get_p0(IKpPoint** v) { return kp::plane::GivePoint(m_v[0], v); }
    // The triangle moves with vertex 0, which becomes the centre point.
    HRESULT put_p0(IKpPoint* v) { return putVertex(DispP0, 0, v); }
    HRESULT get_p1(IKpPoint** v) { return kp::plane::GivePoint(m_v[1], v); }
    HRESULT put_p1(IKpPoint* v) { return putVertex(DispP1, 1, v); }
    HRESULT get_p2(IKpPoint** v) { return kp::plane::GivePoint(m_v[2], v); }
    HRESULT put_p2(IKpPoint* v) { return putVertex(DispP2, 2, v); }
    HRESULT get_color(IKpColor** v) { return GetSharedColor(m_fillColor, v); }
    HRESULT put_color(IKpColor* v) { return PutSharedColor(DispColor, m_fillColor, v); }
    // Any non-zero fill value is reported as -1, the automation form of true.
    HRESULT get_IsFill(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_fill ? -1 : 0)); }
    HRESULT put_IsFill(VARIANT_BOOL v) { return kp::plane::PutIntFlag(*this, DispIsFill, m_fill, v); }
    HRESULT get_lineColor(IKpColor** v) { return GetSharedColor(m_lineColor, v); }
    HRESULT put_lineColor(IKpColor* v) { return PutSharedColor(DispLineColor, m_lineColor, v); }
    HRESULT get_circle(int32_t* v) { return give(v, m_circle); }
    // The circumscribed circle reaches beyond the vertices: the bounds follow.
    HRESULT put_circle(int32_t v) { return PutSharedIntWithBounds(DispCircle, m_circle, v); }

    // Relative to the item's origin, not to the canvas. An item whose points do not exist yet
    // answers (0,0).
    QPoint vertex(int i) const { return kp::plane::RawPoint(m_v[i]); }
    // Stores the vertex alone: the caller must still refresh the handles and, where needed, the
    // bounds.
    void setVertex(int i, const QPoint& p) { kp::plane::SetRawPoint(m_v[i], p); }

    int32_t m_lineWidth = 1, m_lineMode = 0;
    // Created by initObject and released by releaseObject; null before and after.
    IPoint* m_v[3] = {};
    // The fill regions hold these two colour pointers as well.
    IColor* m_fillColor = nullptr;
    IColor* m_lineColor = nullptr;
    // The circle choice is 0 for none, 1 for the circumscribed, 2 for the inscribed and 3 for
    // both.
    int32_t m_fill = 0, m_circle = 0;

protected:
    HRESULT putVertex(DISPID id, int i, IKpPoint* v);
    void rewriteHandles();

private:
    // Everything the shapes are computed from. A new property that alters a shape must be added
    // here, or changing it would not trigger a rebuild.
    struct Built {
        // The -1 makes a fresh cache differ from an item with an ordinary line width.
        int32_t width = -1, mode = 0;
        QPoint v[3];
        bool operator==(const Built&) const = default;
    };
    Built m_cache;
};
