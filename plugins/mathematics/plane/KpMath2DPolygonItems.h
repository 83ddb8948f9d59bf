// The polygon figures: the free quadrilateral and pentagon, whose vertices
// are each a handle, and the regular polygon (3 to 100 sides) turned and
// sized by its first vertex, with its circumscribed and inscribed circles.
#pragma once

#include "plugins/mathematics/plane/KpMath2DFilledFigure.h"

#include <array>

// --- the free quadrilateral and pentagon -----------------------------------------------------------
template <class T, class I, int N>
class CKpMath2DFreePolygon : public CKpMath2DFilledFigure<T, I> {
public:
    enum : DISPID { DispLineWidth = 5201, DispLineMode, DispP0, DispColor = DispP0 + N, DispIsFill };
    static constexpr int kVertices = N;

    static const kp::DispatchTable<T>& dispatchTable();
    // The vertices at creation, centre-relative.
    static std::array<QPoint, N> StartVertices();

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return N; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    KpArtRect getMinRect() override { return this->CornerBounds(Corners()); }
    void serialize(KpArchive& ar) override;

    QList<QPoint> Corners() override;
    bool ChecksWinding() override { return true; }
    std::vector<int32_t> ShapeKey() override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    // The line width also makes the item draw its pen at full width.
    template <DISPID Id>
    HRESULT put_width(int32_t v) {
        const HRESULT hr = this->template put_linewidth<Id>(v);
        if (hr == S_OK) this->m_intelligent = true;
        return hr;
    }
    template <int K>
    HRESULT getVertex(IKpPoint** v) { return kp::plane::GivePoint(m_vertex[K], v); }
    template <int K>
    HRESULT putVertex(IKpPoint* v);

    QPoint vertex(int i) const { return kp::plane::RawPoint(m_vertex[i]); }
    void setVertex(int i, const QPoint& p) { kp::plane::SetRawPoint(m_vertex[i], p); }

    IPoint* m_vertex[N] = {};

protected:
    // Whether an element of this name is an older canvas shape of the kind.
    virtual bool ReadsOlderShape(const QString& name) = 0;
    void rewriteHandles();
};

class CKpMath2DQuadrangle
    : public CKpMath2DFreePolygon<CKpMath2DQuadrangle, kp::numerion::KindInterface<u"KpMath2DQuadrangle">, 4> {
public:
    CKpMath2DQuadrangle();
    ~CKpMath2DQuadrangle() override;

protected:
    bool ReadsOlderShape(const QString& name) override { return name != QString::fromUtf16(kTypeName); }
};

class CKpMath2DPentagon
    : public CKpMath2DFreePolygon<CKpMath2DPentagon, kp::numerion::KindInterface<u"KpMath2DPentagon">, 5> {
public:
    CKpMath2DPentagon();
    ~CKpMath2DPentagon() override;

protected:
    bool ReadsOlderShape(const QString&) override { return false; }
};

// --- the regular polygon ---------------------------------------------------------------------------
// Centred on the item origin; the first vertex is the one handle. Records:
// 0 outline, 1 interior, 2 the circumscribed circle, 3 the inscribed circle.
// The six kinds with a fixed starting number of sides are this class under
// their own type names (MakeNormalClass).
class CKpMath2DPolygon
    : public CKpMath2DFilledFigure<CKpMath2DPolygon, kp::numerion::KindInterface<u"KpMath2DPolygon">> {
public:
    enum : DISPID { DispLineWidth = 5201, DispLineMode, DispCircle, DispP0, DispLn, DispColor, DispIsFill };

    CKpMath2DPolygon();
    ~CKpMath2DPolygon() override;
    static const kp::DispatchTable<CKpMath2DPolygon>& dispatchTable();
    // Gives the polygon the type name and starting sides of a fixed-sided
    // kind, its first vertex turned so that it stands on its lowest side.
    void MakeNormalClass(const QString& typeName, int32_t sides);

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 1; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;
    bool KeepsProportions() override { return true; }

    QList<QPoint> Corners() override;
    std::vector<int32_t> ShapeKey() override;
    void BuildFurtherRecords(CArt2D& art) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    HRESULT put_width(int32_t v);
    HRESULT get_circle(int32_t* v) { return give(v, m_circle); }
    HRESULT put_circle(int32_t v) { return PutSharedInt(DispCircle, m_circle, v); }
    HRESULT get_p0(IKpPoint** v) { return kp::plane::GivePoint(m_first, v); }
    HRESULT put_p0(IKpPoint* v);
    HRESULT get_ln(int32_t* v) { return give(v, m_sides); }
    HRESULT put_ln(int32_t v);

    QPoint first() const { return kp::plane::RawPoint(m_first); }
    // The circumradius and the inscribed radius.
    double Circumradius() const;
    double Inradius() const;

    int32_t m_sides = 5;
    int32_t m_circle = 0;
    IPoint* m_first = nullptr;

private:
    void rewriteHandles();
};
