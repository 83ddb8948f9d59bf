// The polyline: an open or closed chain of straight pieces through a list
// of vertices given as text ("vecvertex"), drawn with a line (record 0) and
// optionally filled (record 1). It has no shape handles; it moves, turns and
// zooms as a whole through the item matrix.
#pragma once

#include "plugins/mathematics/plane/KpMath2DFilledFigure.h"

class CKpMath2DPolyline
    : public CKpMath2DFilledFigure<CKpMath2DPolyline, kp::numerion::KindInterface<u"KpMath2DPolyline">> {
public:
    enum : DISPID { DispVertices = 5201, DispColor, DispLineWidth, DispFillColor, DispIsFill };
    // A chain of three or more vertices whose last lies nearer than this to
    // its first is closed.
    static constexpr double kClosingDistance = 50;

    CKpMath2DPolyline();
    ~CKpMath2DPolyline() override;
    static const kp::DispatchTable<CKpMath2DPolyline>& dispatchTable();

    bool initObject() override;
    void releaseObject() override { ReleaseFigure(); }
    int32_t getControlCount() override { return 0; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override;
    KpArtRect getMinRect() override;

    ArtVpath* InteriorPath() override;
    void UpdateFillRegions() override;
    std::vector<int32_t> ShapeKey() override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    HRESULT put_vecvertex(const QString& text);
    HRESULT put_width(int32_t v);
    HRESULT get_FillColor(IKpColor** v);
    HRESULT put_FillColor(IKpColor* v);

    // Appends the vertices of a "vecvertex" text (numbers separated by
    // blanks or commas, in pairs); false when no pair could be read.
    bool AppendVertices(const QString& text);
    // The "%4.1f,%4.1f," text of the vertices, in the C locale.
    QString VertexText() const;
    // Reads a stored vertex text, each vertex rounded to the nearest integer.
    void ReadVertexText(const QString& text);

    QList<QPoint> m_vertices;
};
