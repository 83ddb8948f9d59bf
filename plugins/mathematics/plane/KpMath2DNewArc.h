// The arc tool item: one arc of the ellipse inscribed in an axis-parallel
// rectangle of item space, open (with no, one or two arrow heads), closed by
// its chord or closed through the ellipse's centre into a sector; chord and
// sector can be filled. It sits on the item control directly (no art part):
// its geometry is one path in item space drawn through the item matrix, and
// the transforms change only that matrix.
#pragma once

#include "interfaces/IKpAdjustments.h"
#include "interfaces/IKpMath2DShapes.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"
#include "plugins/mathematics/framework/KpDisciplineObject.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>

#include <memory>

class KpFillAreaSingleStroke;

namespace kp::plane {
// The arc of the ellipse in `rect` from `start` through the signed `sweep`
// (degrees, clockwise on screen from the positive x axis).
QPainterPath ArcPath(const QRectF& rect, double start, double sweep);
// The points of a path in path order, its curves cut into straight steps
// that stay within `flatness` of the curve.
QPolygonF FlattenPath(const QPainterPath& path, double flatness);
// The two head lines of an arrow at `tip` aimed back at `aim`: `aim` turned
// about the tip by +45 and -45 degrees, each line `length` long from the tip.
void ArrowHeadLines(const QPointF& tip, const QPointF& aim, double length, QPointF* left, QPointF* right);
} // namespace kp::plane

class CKpMath2DNewArc
    : public CKpComItemControl<CKpMath2DNewArc, IKpMath2DNewArc, IKpRenderPropertyImpl<CKpMath2DNewArc, false>> {
public:
    KP_MATH_KIND(u"KpMath2DNewArc");
    enum : DISPID { DispKindType = 5201, DispLineMode, DispIsFill, DispFillColor, DispArrowNum, DispLineColor, DispLineWidth };
    static constexpr DISPID DispCreateNewArc = 100;

    CKpMath2DNewArc();
    ~CKpMath2DNewArc() override;
    static const kp::DispatchTable<CKpMath2DNewArc>& dispatchTable();

    // --- IKpMath2DNewArc ----------------------------------------------------------------
    HRESULT get_KindType(int32_t* v) override { return kp::plane::Give(v, m_kind); }
    HRESULT put_KindType(int32_t v) override { return putInt(DispKindType, m_kind, v); }
    HRESULT get_linemode(int32_t* v) override { return kp::plane::Give(v, m_lineMode); }
    HRESULT put_linemode(int32_t v) override { return putInt(DispLineMode, m_lineMode, v); }
    HRESULT get_IsFill(VARIANT_BOOL* v) override { return kp::plane::Give(v, m_isFill); }
    HRESULT put_IsFill(VARIANT_BOOL v) override;
    HRESULT get_FillColor(IKpColor** v) override { return giveColor(m_fillColor.get(), v); }
    HRESULT put_FillColor(IKpColor* v) override { return putColor(DispFillColor, m_fillColor.get(), v); }
    HRESULT get_ArrowNum(int32_t* v) override { return kp::plane::Give(v, m_arrows); }
    HRESULT put_ArrowNum(int32_t v) override { return putInt(DispArrowNum, m_arrows, v); }
    HRESULT get_lineColor(IKpColor** v) override { return giveColor(m_lineColor.get(), v); }
    HRESULT put_lineColor(IKpColor* v) override { return putColor(DispLineColor, m_lineColor.get(), v); }
    HRESULT get_linewidth(int32_t* v) override { return kp::plane::Give(v, m_lineWidth); }
    HRESULT put_linewidth(int32_t v) override { return putInt(DispLineWidth, m_lineWidth, v); }
    HRESULT CreateNewArc(float x, float y, float width, float height, float start, float sweep) override;

    // --- painting, bounds, picking --------------------------------------------------------
    HRESULT PerformItemPaint(QPainter* graphics, float, float, float, float) override;
    HRESULT PaintThumbnailImage(QPainter* graphics, float, float, float, float) override;
    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;

    // --- creation by pen --------------------------------------------------------------------
    HRESULT CreateStart(float x, float y, uint64_t, float, LONG) override;
    HRESULT CreateDrag(float x, float y, uint64_t, float, LONG) override;
    HRESULT CreateEnd(float x, float y, uint64_t, float, LONG) override;

    // --- storage, copies --------------------------------------------------------------------
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    KP_PLANE_ITEM_COPIES;

    // --- property browsing ----------------------------------------------------------------
    // The list labels of the own properties; the value names of the kind,
    // the line style and the arrows; a fresh colour object for either colour.
    HRESULT GetPropertyDisplayName(DISPID id, QString* name) override;
    HRESULT GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) override;
    HRESULT GetPredefinedValue(DISPID id, DWORD cookie, KpVariant* value) override;
    HRESULT CreatePropertyValue(DISPID id, IUnknown** value) override;

    // --- the adjustments part: no handles ------------------------------------------------------
    IKpAdjustments* Adjustments() { return &m_adjustments; }
    HRESULT GetAdjusterCount(int32_t* count) { return kp::plane::Give(count, int32_t(0)); }
    HRESULT FindAdjuster(float, float, int32_t* index) { return kp::plane::Give(index, int32_t(-1)); }
    HRESULT StartAdjust(int32_t, float, float, int32_t) { return S_OK; }
    // A caller that asks anyway moves nothing.
    HRESULT Adjust(int32_t, float, float, int32_t) { return S_OK; }
    HRESULT EndAdjust(int32_t, float, float, int32_t) { return S_OK; }

    // --- geometry (item space) -------------------------------------------------------------
    // The arc path for the rectangle and the current angles; nothing usable
    // (an empty path) for a rectangle or angles that are not finite.
    void RebuildArc(const QRectF& rect);
    // The arc path, closed by the chord or through the centre for kinds 1 and 2.
    QPainterPath ClosedOutline(bool closeSubpath) const;
    // The pen of the lines: line colour, width and (0..3) style; any other
    // line mode keeps the style it had.
    QPen LinePen();
    // The arc as the flattened polyline (item space).
    QPolygonF FlatArc() const { return kp::plane::FlattenPath(m_arcPath, 0.25); }
    // The head lines of the arrows in canvas space: at the arc's end aimed
    // back along its last flattened step, for two arrows also at its start;
    // none unless an open arc (kind 0) carries arrows.
    QList<QLineF> HeadLines();
    // The last painted fill areas (canvas space), null before a filled paint.
    const KpFillAreaSingleStroke* FillAreas() const { return m_fillAreas.get(); }

    QPainterPath m_arcPath;
    QPointF m_createOrigin;
    float m_startAngle = 0.0f;
    float m_sweepAngle = -90.0f;
    float m_createMargin = 4.0f;
    int32_t m_clickSize = 100;
    int32_t m_kind = 0;
    QPointF m_center;
    int32_t m_lineMode = 0;
    VARIANT_BOOL m_isFill = VARIANT_FALSE;
    kp::ComPtr<IKpColor> m_fillColor;
    int32_t m_arrows = 0;
    kp::ComPtr<IKpColor> m_lineColor;
    int32_t m_lineWidth = 2;

private:
    static HRESULT giveColor(IKpColor* color, IKpColor** out);
    HRESULT putInt(DISPID id, int32_t& stored, int32_t value);
    HRESULT putColor(DISPID id, IKpColor* target, IKpColor* value);
    void paint(QPainter* graphics);
    QPainterPath pickOutline() const;
    QRectF itemBounds();
    void notifyRepaint(const QRectF& area, bool withItem);

    Qt::PenStyle m_penStyle = Qt::SolidLine;
    std::unique_ptr<KpFillAreaSingleStroke> m_fillAreas;
    kp::numerion::MathAdjustmentsPart<CKpMath2DNewArc> m_adjustments{this};
};
