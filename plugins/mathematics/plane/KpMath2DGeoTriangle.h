// The measured triangle: a triangle of a chosen kind (arbitrary,
// equilateral, isosceles, right) that writes each side's length and each
// vertex's angle beside it; its handles keep the kind's shape.
#pragma once

#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

#include <QStringList>

// Vertex 0 and vertex 2 are the ends of the base and vertex 1 is the apex; the rules of the kinds,
// the handle order and the label order all build on this numbering.
class CKpMath2DGeoTriangle
    : public CDisciplineObject<CKpMath2DGeoTriangle, kp::numerion::KindInterface<u"KpMath2DGeoTriangle">> {
public:
    // The ids count up from 5201, so DispP1 is 5205 and DispLineColor 5215. An entry inserted in
    // the middle would shift those after it; new ones belong at the end.
    enum : DISPID {
        DispLineWidth = 5201, DispLineMode, DispDisplayDistant, DispDisplayAngle, DispP1, DispP2, DispColor, DispIsFill,
        DispIType, DispBUnit, DispJUnit, DispBPrec, DispJPrec, DispP0, DispLineColor
    };
    // The numbers are written to archives and XML, and setControlEvent tests the range from
    // Arbitrary to Right, so the order must stay.
    enum Kind { Arbitrary, Equilateral, Isosceles, Right };

    CKpMath2DGeoTriangle();
    ~CKpMath2DGeoTriangle() override;
    static const kp::DispatchTable<CKpMath2DGeoTriangle>& dispatchTable();

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override;
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    bool AddPaintKey(kp::numerion::PaintKey& key) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    void UpdateFillRegions() override;
    // Answers true once for each change, since the state compared is renewed by the call.
    bool IsGeometryChanged() override;
    void PreparePickRegions() override;
    int32_t GetRegionFillState(int32_t region) override;
    void SetRegionFillState(int32_t region, int32_t state) override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    KP_FIGURE_PROPERTY_BROWSING;

    HRESULT get_linewidth(int32_t* v) { return give(v, m_lineWidth); }
    HRESULT put_linewidth(int32_t v) { return kp::plane::PutLineWidth(*this, DispLineWidth, m_lineWidth, v); }
    HRESULT get_linemode(int32_t* v) { return give(v, m_lineMode); }
    HRESULT put_linemode(int32_t v) { return PutSharedInt(DispLineMode, m_lineMode, v); }
    // True is given as -1, the value COM uses for a VARIANT_BOOL; the member itself may hold any
    // non-zero number.
    HRESULT get_displaydistant(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_showSides ? -1 : 0)); }
    HRESULT put_displaydistant(VARIANT_BOOL v) { return kp::plane::PutIntFlag(*this, DispDisplayDistant, m_showSides, v); }
    HRESULT get_displayangle(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_showAngles ? -1 : 0)); }
    HRESULT put_displayangle(VARIANT_BOOL v) { return kp::plane::PutIntFlag(*this, DispDisplayAngle, m_showAngles, v); }
    HRESULT get_p0(IKpPoint** v) { return kp::plane::GivePoint(m_v[0], v); }
    // The triangle moves with vertex 0, which becomes the centre point.
    HRESULT put_p0(IKpPoint* v) { return putVertex(DispP0, 0, v); }
    HRESULT get_p1(IKpPoint** v) { return kp::plane::GivePoint(m_v[1], v); }
    HRESULT put_p1(IKpPoint* v) { return putVertex(DispP1, 1, v); }
    HRESULT get_p2(IKpPoint** v) { return kp::plane::GivePoint(m_v[2], v); }
    HRESULT put_p2(IKpPoint* v) { return putVertex(DispP2, 2, v); }
    HRESULT get_color(IKpColor** v) { return GetSharedColor(m_fillColor, v); }
    HRESULT put_color(IKpColor* v) { return PutSharedColor(DispColor, m_fillColor, v); }
    HRESULT get_IsFill(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_fill ? -1 : 0)); }
    HRESULT put_IsFill(VARIANT_BOOL v) { return kp::plane::PutIntFlag(*this, DispIsFill, m_fill, v); }
    HRESULT get_itype(int32_t* v) { return give(v, m_kind); }
    HRESULT put_itype(int32_t v) { return putShaped(DispIType, m_kind, v); }
    HRESULT get_bunit(QString* v) { return give(v, m_sideUnit); }
    HRESULT put_bunit(const QString& v) { return kp::plane::PutText(*this, DispBUnit, m_sideUnit, v); }
    HRESULT get_junit(int32_t* v) { return give(v, m_angleUnit); }
    // Goes through putShaped like the kind does, so a change of unit or precision also lays the
    // triangle out anew.
    HRESULT put_junit(int32_t v) { return putShaped(DispJUnit, m_angleUnit, v); }
    HRESULT get_bprec(int32_t* v) { return give(v, m_sidePrec); }
    HRESULT put_bprec(int32_t v) { return putShaped(DispBPrec, m_sidePrec, v); }
    HRESULT get_jprec(int32_t* v) { return give(v, m_anglePrec); }
    HRESULT put_jprec(int32_t v) { return putShaped(DispJPrec, m_anglePrec, v); }
    HRESULT get_lineColor(IKpColor** v);
    HRESULT put_lineColor(IKpColor* v);

    QPoint vertex(int i) const { return kp::plane::RawPoint(m_v[i]); }
    // Moves one vertex only; the caller has to follow with rewriteHandles, and with
    // UpdateBoundPoints where the bounds matter.
    void setVertex(int i, const QPoint& p) { kp::plane::SetRawPoint(m_v[i], p); }
    // Lays the triangle into its kind's shape, then refreshes handles and bounds.
    void ApplyShapeRule();
    // The texts as painted now: the sides 0-1, 1-2, 0-2 and the angles at
    // vertices 0, 1, 2, measured on the canvas through the item matrix.
    QStringList SideLabels() const;
    QStringList AngleLabels() const;
    // The angles at the three vertices in degrees.
    void Angles(double (&degrees)[3]) const;
    // The labels' pixel size: 12 times half the matrix's overall scale.
    double LabelPixelSize() const;

    int32_t m_lineWidth = 1, m_lineMode = 0;
    // Created by initObject and set to null by releaseObject; vertex and setVertex go through
    // these pointers and need them filled.
    IPoint* m_v[3] = {};
    IColor* m_fillColor = nullptr;
    // Handed to the outline record in initObject. The colour property and the XML methods work on
    // that record's pointer from then on, so read the record for the present line colour.
    IColor* m_lineColor = nullptr;
    // Kept as int32_t because serialize writes them as 32-bit numbers; drawObject treats any
    // non-zero value as on.
    int32_t m_fill = 0, m_showSides = 1, m_showAngles = 1, m_circleDisplay = 0;
    QString m_sideUnit;
    // The angle unit is 0 for degrees and 1 for radians; m_kind holds a Kind value.
    int32_t m_sidePrec = 1, m_anglePrec = 1, m_angleUnit = 0, m_kind = 0;

protected:
    HRESULT putShaped(DISPID id, int32_t& stored, int32_t value);
    HRESULT putVertex(DISPID id, int i, IKpPoint* v);
    // Sizes the handle lists by getControlCount and places them on the vertices; needed after each
    // change of kind or vertex.
    void rewriteHandles();
    // The vertices on the canvas.
    void Mapped(QPointF (&out)[3]) const;

private:
    // What the shapes were last built from. A member that influences UpdateFillRegions must be
    // added here, or its change would not be noticed.
    struct Built {
        // Width -1 marks a state that has not been compared yet.
        int32_t width = -1, mode = 0, kind = 0;
        QPoint v[3];
        bool operator==(const Built&) const = default;
    };
    Built m_cache;
};
