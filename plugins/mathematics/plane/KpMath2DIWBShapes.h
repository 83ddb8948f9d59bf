// The plain whiteboard shapes of imported lessons: segment, rectangle,
// ellipse, circle, polyline and polygon. Each carries a fixed outline (an
// odd-even filled path whose bounds start at (0, 0), placed by the art
// part's reference point, turn, zoom and flips) and a render property for
// its pen and brush, given once by PostParam or read from the lesson.
#pragma once

#include "interfaces/IKpMath2DShapes.h"
#include "plugins/mathematics/plane/KpMath2DFilledFigure.h"

namespace kp::plane {

enum class IWBShape { Segment, Rectangle, Ellipse, Circle, Polyline, Polygon };

// The points of a points text: blank-separated "x,y" tokens, numbers read in
// the C locale. A token without a comma or with a number that is not one, or
// beyond the integer range, ends the reading (a log line).
QList<QPointF> ParseShapePoints(const QString& text);
// The "%d,%d" text of the points, joined by single blanks.
QString ShapePointsText(const QList<QPoint>& points);
// The matrix of a matrix text; `plain` tells whether the text is six plain
// numbers separated by commas without blanks (else it is written anew).
QTransform ShapeMatrix(const QString& text, bool* plain);
// The matrix as six numbers separated by commas.
QString ShapeMatrixText(const QTransform& m);
// A new render property of the render-property module (null with a log
// line when the module cannot give one).
kp::ComPtr<IKpRenderProperty> NewRenderProperty();

} // namespace kp::plane

template <class T, class I>
class CKpMath2DIWBShapeBase : public CIWBBaseObject<T, I> {
public:
    using Shape = CKpMath2DIWBShapeBase;
    static constexpr DISPID kDispPostParam = 200;
    static kp::DispatchTable<T>& AddShapeMembers(kp::DispatchTable<T>& t) {
        T::AddItemProperties(t);
        return t.method(kDispPostParam, u"PostParam", &T::PostParam);
    }

    bool initObject() override {
        m_painted = QPainterPath();
        m_hasPainted = false;
        return CIWBBaseObject<T, I>::initObject();
    }
    bool ptInObject(KpArtPoint point) override;
    bool drawObject(int32_t x, int32_t y, KpArtRect*) override;
    KpArtRect getMinRect() override;

    HRESULT PostParam(float x1, float y1, float x2, float y2, const QString& text1, const QString& text2,
                      IKpRenderProperty* renderProperty) override;
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    HRESULT ItemUpdateContent(IKpPrimitiveItem* other) override;
    KP_PLANE_ITEM_COPIES;

    // The outline from the shape's points (already placed).
    void SetOutline(const QList<QPointF>& points);
    // Moves the outline so that its bounds start at (0, 0); answers the
    // bounds' left and top before.
    QPoint PlaceOutline();
    static bool Filled() { return T::kShape != kp::plane::IWBShape::Segment && T::kShape != kp::plane::IWBShape::Polyline; }

    kp::ComPtr<IKpRenderProperty> m_shapeRender;
    QPainterPath m_painted;
    bool m_hasPainted = false;
};

#define KP_IWB_SHAPE_CLASS(Name, Shape)                                                                    \
    class CKpMath2DIWB##Name : public CKpMath2DIWBShapeBase<CKpMath2DIWB##Name, IKpMath2DIWB##Name> {    \
    public:                                                                                                \
        KP_MATH_KIND(u"KpMath2DIWB" #Name);                                                               \
        static constexpr kp::plane::IWBShape kShape = kp::plane::IWBShape::Shape;                          \
        CKpMath2DIWB##Name();                                                                              \
        ~CKpMath2DIWB##Name() override;                                                                    \
        static const kp::DispatchTable<CKpMath2DIWB##Name>& dispatchTable();                               \
    };
KP_IWB_SHAPE_CLASS(Segment, Segment)
KP_IWB_SHAPE_CLASS(Rectangle, Rectangle)
KP_IWB_SHAPE_CLASS(Ellipse, Ellipse)
KP_IWB_SHAPE_CLASS(Circle, Circle)
KP_IWB_SHAPE_CLASS(Polyline, Polyline)
KP_IWB_SHAPE_CLASS(Polygon, Polygon)
#undef KP_IWB_SHAPE_CLASS
