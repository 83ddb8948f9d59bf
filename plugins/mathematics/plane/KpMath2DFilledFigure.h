// What the outlined, optionally filled plane figures share (rectangle,
// parallelogram, rhombus, trapezoid, plane figure, free quadrilateral and
// pentagon, regular polygons): a line width and line mode, a translucent
// blue fill colour and a black line colour, a fill flag, drawing record 0
// (the outline) and record 1 (the interior, painted while the fill flag is
// set), the shape test over a list of integers each kind gives, the fill
// click on the interior, and the line mode, colour and fill properties.
//
// A kind gives its corners (Corners) or its own interior path
// (InteriorPath), the integers its paths depend on (ShapeKey), and its
// handles; the base builds record 1 as the closed polygon and record 0 as
// its outline, dashed by the line mode.
#pragma once

#include "plugins/mathematics/plane/KpPlaneItem.h"

#include <QList>
#include <QPoint>

#include <vector>

class CArt2D;

namespace kp::plane {

// The closed path through the corners (move, a line to each further corner,
// a line back to the first, end), malloc'd. With `windingCheck` the corners
// run in the order PointDirect finds non-zero for, else from the last corner
// backwards, so either order of the same corners gives the same interior.
ArtVpath* ClosedPolygonPath(const QList<QPoint>& corners, bool windingCheck);
// The outline of a path (not freed): dashed by `mode` with max(width, 1)
// when the mode is not 0, then stroked as a hairline.
ArtVpath* StrokedOutline(CArt2D& art, const ArtVpath* path, int32_t width, int32_t mode);
// A colour value's red, green, blue and alpha.
void SetColor(IColor* c, int r, int g, int b, int a);
void SetColorArgb(IColor* c, uint32_t argb);
uint32_t ColorArgb(const IColor* c);
// A stored integer attribute with -1 as the missing value.
inline int32_t ReadFigureInt(const kp::xml::Element& e, const char* name) { return ReadInt(e, name, -1); }
// The largest side, radius or coordinate a stored figure may have; larger
// stored values are refused (the figure keeps what it had, a log line).
inline constexpr int32_t kMaxFigureExtent = 1000000;
// A stored integer (-1 when missing) within +-kMaxFigureExtent, else `current`.
int32_t ReadFigureExtent(const kp::xml::Element& e, const char* name, int32_t current);
// A stored point child within the figure extent, else the point stays.
void ReadPointWithin(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, IPoint* p);

// What an older canvas shape element carries for the figures read from it:
// the adjuster points through the item matrix (canvas positions), "NeedFill"
// and the line and fill of its render property.
struct OlderShape {
    QList<QPointF> adjusters;
    bool needFill = false;
    bool hasRender = false;
    int32_t width = 1;
    int32_t dash = 0; // above 3 and below 0 read as 3
    uint32_t fillArgb = 0, lineArgb = 0xFF000000u;
};
// Reads the adjusters, "NeedFill" and the render property (already read by
// the shared item attributes into `render`) of an older shape element.
OlderShape ReadOlderShape(const kp::xml::Element& e, const QTransform& matrix, IKpRenderProperty* render);

} // namespace kp::plane

template <class T, class I>
class CKpMath2DFilledFigure : public CDisciplineObject<T, I> {
public:
    using Figure = CKpMath2DFilledFigure;
    using Base = CDisciplineObject<T, I>;
    using Base::m_fillRegions;
    using Base::m_originX;
    using Base::m_originY;

    // The corners of the figure, centre-relative, in path order.
    virtual QList<QPoint> Corners() { return {}; }
    // Whether the interior takes the winding check (the free figures).
    virtual bool ChecksWinding() { return false; }
    // The interior path (record 1); the closed polygon through the corners.
    virtual ArtVpath* InteriorPath() { return kp::plane::ClosedPolygonPath(Corners(), ChecksWinding()); }
    // The integers the paths depend on, besides line width and mode.
    virtual std::vector<int32_t> ShapeKey() = 0;
    // Further records after 0 and 1 (the regular polygon's circles).
    virtual void BuildFurtherRecords(CArt2D&) {}

    // --- records -----------------------------------------------------------------------
    // Creates the two colours (once), gives them their defaults and sizes the
    // records: record 0 the outline, record 1 the interior (conditional).
    void InitFigure(size_t records) {
        CArtInnerObj::initObject();
        if (!m_fillColor) m_fillColor = this->CreateColorValue();
        if (!m_lineColor) m_lineColor = this->CreateColorValue();
        kp::plane::SetColor(m_fillColor, 0, 0, 255, 143);
        kp::plane::SetColor(m_lineColor, 0, 0, 0, 255);
        m_lineWidth = 1;
        m_lineMode = 0;
        m_fill = 0;
        m_fillRegions.assign(std::max<size_t>(records, 2), FillRegion{});
        this->InitFillRegions();
        for (FillRegion& r : m_fillRegions) {
            r.m_color = m_lineColor;
            r.m_outlineWidth = m_lineWidth;
        }
        m_fillRegions[1].m_color = m_fillColor;
        m_fillRegions[1].m_outlineWidth = 0;
        m_fillRegions[1].m_conditional = true;
        m_built = false;
    }
    // The colours go back with the records (both are record colours).
    void ReleaseFigure() {
        this->ReleaseFillData();
        m_fillColor = m_lineColor = nullptr;
    }

    void UpdateFillRegions() override {
        this->ClearFillRegionBuffers();
        if (m_fillRegions.size() < 2) return;
        CArt2D& art = *this->GetArt();
        ArtVpath* interior = InteriorPath();
        m_fillRegions[1].m_shape = interior;
        m_fillRegions[0].m_shape = kp::plane::StrokedOutline(art, interior, m_lineWidth, m_lineMode);
        BuildFurtherRecords(art);
    }
    bool IsGeometryChanged() override {
        std::vector<int32_t> key = ShapeKey();
        key.push_back(m_lineWidth);
        key.push_back(m_lineMode);
        const bool changed = !m_built || key != m_builtKey;
        m_built = true;
        m_builtKey = std::move(key);
        return changed;
    }
    // The interior is the one clickable path, with the fill colour.
    void PreparePickRegions() override {
        Base::PreparePickRegions();
        if (m_fillRegions.size() > 1) this->m_pickSlots[0] = FillPickSlot{m_fillRegions[1].m_shape, m_fillColor};
    }
    int32_t GetRegionFillState(int32_t) override { return Base::GetSingleFillFlag(m_fill); }
    void SetRegionFillState(int32_t, int32_t state) override { Base::SetSingleFillFlag(m_fill, state != 0 ? 1 : 0); }
    // The interior shows while the fill flag is set; no texts.
    bool drawObject(int32_t, int32_t, KpArtRect*) override {
        if (m_fillRegions.size() > 1) m_fillRegions[1].m_filled = m_fill != 0;
        return true;
    }
    // The bound of the corners grown by 5.
    KpArtRect CornerBounds(const QList<QPoint>& points) const {
        if (points.isEmpty()) return KpArtRect{-5, -5, 5, 5};
        int l = points[0].x(), t = points[0].y(), r = l, b = t;
        for (const QPoint& p : points) {
            l = std::min(l, p.x()), t = std::min(t, p.y()), r = std::max(r, p.x()), b = std::max(b, p.y());
        }
        return KpArtRect{l - 5, t - 5, r + 5, b + 5};
    }

    // --- the shared properties --------------------------------------------------------------
    HRESULT get_linewidth(int32_t* v) { return give(v, m_lineWidth); }
    template <DISPID Id>
    HRESULT put_linewidth(int32_t v) {
        if (v == m_lineWidth) return E_FAIL;
        return kp::numerion::NotifiedPut(this->self(), Id, true, [&] {
            m_lineWidth = v;
            m_fillRegions[0].m_outlineWidth = v;
            return S_OK;
        });
    }
    HRESULT get_linemode(int32_t* v) { return give(v, m_lineMode); }
    template <DISPID Id>
    HRESULT put_linemode(int32_t v) {
        return this->PutSharedInt(Id, m_lineMode, v);
    }
    HRESULT get_color(IKpColor** v) { return Base::GetSharedColor(m_fillColor, v); }
    template <DISPID Id>
    HRESULT put_color(IKpColor* v) {
        return this->PutSharedColor(Id, m_fillColor, v);
    }
    HRESULT get_lineColor(IKpColor** v) { return Base::GetSharedColor(m_lineColor, v); }
    template <DISPID Id>
    HRESULT put_lineColor(IKpColor* v) {
        return this->PutSharedColor(Id, m_lineColor, v);
    }
    HRESULT get_IsFill(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_fill ? -1 : 0)); }
    template <DISPID Id>
    HRESULT put_IsFill(VARIANT_BOOL v) {
        if ((v != 0) == (m_fill != 0)) return E_FAIL;
        return kp::numerion::NotifiedPut(this->self(), Id, true, [&] {
            m_fill = v != 0 ? 1 : 0;
            AfterFillChange();
            return S_OK;
        });
    }
    // What a kind does after its fill flag changed through the property.
    virtual void AfterFillChange() {}

    // --- the older shapes' line and fill ----------------------------------------------------------
    // Takes the older shape's fill flag, line width, style and colours.
    void TakeOlderShape(const kp::plane::OlderShape& s, bool lineColour) {
        m_fill = s.needFill ? 1 : 0;
        if (!s.hasRender) return;
        m_lineWidth = s.width;
        m_lineMode = s.dash;
        kp::plane::SetColorArgb(m_fillColor, s.fillArgb);
        if (lineColour) kp::plane::SetColorArgb(m_lineColor, s.lineArgb);
    }

    int32_t m_lineWidth = 1;
    int32_t m_lineMode = 0;
    int32_t m_fill = 0;
    IColor* m_fillColor = nullptr;
    IColor* m_lineColor = nullptr;

protected:
    using CDisciplineObject<T, I>::give;

private:
    bool m_built = false;
    std::vector<int32_t> m_builtKey;
};
