// The circle item: a circle given by its centre and a point on its rim, with
// an optional filled disc, the radius with its length written beside it,
// the tangent at the rim point and a dot at the centre.
#pragma once

#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

#include <QTransform>

// The shape is held as a vector and not as a number: m_r keeps the rim point relative to the
// centre, and the radius length, its label and the tangent follow from it. The get_ methods answer
// from the fields. The put_ methods written inline hand their DISPID and their field to a shared
// helper instead of assigning directly, so a new property should take the same route. Region
// numbers name the painted parts, and Built remembers the inputs the shapes depend on.
class CKpMath2DCircle : public CDisciplineObject<CKpMath2DCircle, kp::numerion::KindInterface<u"KpMath2DCircle">> {
public:
    // The ids count up from 5201, so DispR is 5203 and DispCircleCenter 5212. A name inserted in
    // the middle renumbers those after it; add new ones at the end. The numbers are distinct
    // within this class only, as the dot starts at 5201 too.
    enum : DISPID {
        DispLineWidth = 5201, DispLineMode, DispR, DispDisplay, DispPrec, DispUnit, DispColor, DispIsFill,
        DispCenterPoint, DispLineColor, DispIsTang, DispCircleCenter
    };
    // The regions, in painting order.
    enum Region { Outline, Disc, Radius, Tangent, CentreDot, RegionCount };

    CKpMath2DCircle();
    ~CKpMath2DCircle() override;
    static const kp::DispatchTable<CKpMath2DCircle>& dispatchTable();

    // --- art part ----------------------------------------------------------------------
    bool initObject() override;
    void releaseObject() override;
    // The rim point is the one handle. Its distance from the centre gives the radius and its
    // direction decides where the tangent touches.
    int32_t getControlCount() override { return 1; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    bool AddPaintKey(kp::numerion::PaintKey& key) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;
    void PreparePickRegions() override;
    int32_t GetRegionFillState(int32_t region) override;
    void SetRegionFillState(int32_t region, int32_t state) override;
    bool KeepsProportions() override { return true; }

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    KP_FIGURE_PROPERTY_BROWSING;
    HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category) override;

    // --- properties -----------------------------------------------------------------------
    HRESULT get_linewidth(int32_t* v) { return give(v, m_lineWidth); }
    HRESULT put_linewidth(int32_t v) { return kp::plane::PutLineWidth(*this, DispLineWidth, m_lineWidth, v); }
    HRESULT get_linemode(int32_t* v) { return give(v, m_lineMode); }
    HRESULT put_linemode(int32_t v) { return PutSharedInt(DispLineMode, m_lineMode, v); }
    HRESULT get_r(IKpPoint** v) { return kp::plane::GivePoint(m_r, v); }
    HRESULT put_r(IKpPoint* v);
    // The field is an int flag while VARIANT_BOOL uses -1 for true, so a stored 1 is answered as
    // -1 and 0 stays 0.
    HRESULT get_display(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_display ? -1 : 0)); }
    HRESULT put_display(VARIANT_BOOL v) { return kp::plane::PutIntFlag(*this, DispDisplay, m_display, v); }
    HRESULT get_prec(int32_t* v) { return give(v, m_prec); }
    HRESULT put_prec(int32_t v);
    HRESULT get_unit(QString* v) { return give(v, m_unit); }
    HRESULT put_unit(const QString& v) { return kp::plane::PutText(*this, DispUnit, m_unit, v); }
    HRESULT get_color(IKpColor** v) { return GetSharedColor(m_fillColor, v); }
    HRESULT put_color(IKpColor* v) { return PutSharedColor(DispColor, m_fillColor, v); }
    HRESULT get_IsFill(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_fill ? -1 : 0)); }
    HRESULT put_IsFill(VARIANT_BOOL v) { return kp::plane::PutIntFlag(*this, DispIsFill, m_fill, v); }
    HRESULT get_CenterPoint(IKpPoint** v) { return kp::plane::GivePoint(m_centreAnswer, v); }
    HRESULT put_CenterPoint(IKpPoint* v);
    HRESULT get_lineColor(IKpColor** v) { return GetSharedColor(m_lineColor, v); }
    HRESULT put_lineColor(IKpColor* v) { return PutSharedColor(DispLineColor, m_lineColor, v); }
    HRESULT get_isTang(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_tangent ? -1 : 0)); }
    HRESULT put_isTang(VARIANT_BOOL v);
    HRESULT get_circlecenter(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_circleCenter ? -1 : 0)); }
    HRESULT put_circlecenter(VARIANT_BOOL v);

    // The radius vector (the rim point relative to the centre).
    QPoint radius() const { return kp::plane::RawPoint(m_r); }
    // Replaces both length and direction at once: (30, 40) means a radius of 50 towards that
    // point. No DISPID is passed here, unlike in the put_ methods.
    void setRadius(const QPoint& r) { kp::plane::SetRawPoint(m_r, r); }
    // The radius as the label shows it: the handle's distance from the centre
    // through the item matrix, or the stored radius.
    double ShownRadius() const;
    QString RadiusLabel() const;

    int32_t m_lineWidth = 1, m_lineMode = 0;
    IColor* m_fillColor = nullptr;
    IColor* m_lineColor = nullptr;
    // m_fill and m_display are flags kept as integers; their getters treat nonzero as true.
    int32_t m_fill = 0, m_display = 0, m_prec = 0;
    IPoint* m_r = nullptr;
    IPoint* m_centreAnswer = nullptr;
    QString m_unit;
    bool m_tangent = false, m_circleCenter = true;
    int32_t m_dotRadius = 2;
    bool m_rebuild = false;
    // The outline as an area of the line's width.
    ArtVpath* m_widthPath = nullptr;

protected:
    void rewriteHandles();

private:
    // A snapshot of what the shapes are built from. The defaulted comparison covers each member,
    // so a new input to the shapes has to be added here to count as a change. The default width of
    // -1 makes a fresh snapshot differ from one taken with a width of 0 or more.
    struct Built {
        int32_t width = -1, mode = 0;
        QPoint r;
        QTransform linear;
        bool operator==(const Built&) const = default;
    };
    Built m_cache;
};
