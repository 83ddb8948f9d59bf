/*
 * Builds the outlines of six whiteboard shapes from numbers or a points text, paints them with a
 * render property and restores them from XML. PostParam makes a new shape: it checks its input,
 * maps the outline through the given matrix, shifts it to the origin, moves the item to the place
 * it came from and keeps a text in m_text. ItemFromXmlElement rebuilds the outline from that text
 * alone, so the writing and reading of the text must agree. drawObject keeps the mapped outline
 * for ptInObject, which finds nothing until a paint has happened.
 */
#include "plugins/mathematics/plane/KpMath2DIWBShapes.h"

#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using kp::plane::IWBShape;

namespace kp::plane {

namespace {
// Refuses infinities, not-a-numbers and values past 2147483647, which could not be turned into
// whole pixels later.
bool withinInt(double v) { return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<int32_t>::max()); }
} // namespace

// Reads "10,20 30,40" as two points. Reading ends at the first bad token and keeps what came
// before, so "10,20 x 30,40" gives only (10, 20); an empty text gives an empty list, which callers
// must check for.
QList<QPointF> ParseShapePoints(const QString& text) {
    QList<QPointF> points;
    const QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        const qsizetype comma = token.indexOf(u',');
        bool okX = false, okY = false;
        // The comma must have at least one character before it. Without one okX stays false, and
        // the token is refused below.
        const double x = comma > 0 ? token.left(comma).toDouble(&okX) : 0;
        const double y = comma > 0 ? token.mid(comma + 1).toDouble(&okY) : 0;
        if (!okX || !okY || !withinInt(x) || !withinInt(y)) {
            qCWarning(kp::numerion::mathLog) << "shape points text: reading stops at" << token.left(40);
            break;
        }
        points.append(QPointF(x, y));
    }
    return points;
}

// The counterpart of ParseShapePoints: a comma within a point, a space between points. (10, 20)
// and (30, 40) become "10,20 30,40".
QString ShapePointsText(const QList<QPoint>& points) {
    QStringList parts;
    for (const QPoint& p : points)
        parts << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    return parts.join(u' ');
}

// Returns the matrix and tells through plain whether the text is exactly six comma-separated
// numbers. PostParam stores the text as it came only when it is plain: a matrix text with a space
// in it would be cut apart when the ellipse text is split on reading.
QTransform ShapeMatrix(const QString& text, bool* plain) {
    static const QRegularExpression sixNumbers(
        QStringLiteral("^[-+0-9.eE]+(,[-+0-9.eE]+){5}$"));
    QTransform m;
    KpHelperString::ParseMatrix(text, m);
    bool numbers = sixNumbers.match(text).hasMatch();
    if (numbers) {
        // The pattern checks only the characters, so a part such as "-" or "1e" passes it; the
        // conversion here sorts those out.
        for (const QString& part : text.split(u',')) {
            bool ok = false;
            part.toDouble(&ok);
            numbers = numbers && ok;
        }
    }
    if (plain) *plain = numbers;
    // One element that is not finite would spoil every mapped point, so the unchanged matrix is
    // returned in its place, and plain is cleared so that the bad text is not stored.
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        if (!std::isfinite(v)) {
            qCWarning(kp::numerion::mathLog) << "shape matrix text" << text.left(80) << "gives no usable matrix";
            if (plain) *plain = false;
            return QTransform();
        }
    return m;
}

// Six numbers with commas and no spaces, so that the text stays one token inside an ellipse text.
// The unchanged matrix reads "1,0,0,1,0,0".
QString ShapeMatrixText(const QTransform& m) {
    QStringList parts;
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        parts << QString::number(v, 'g', 15);
    return parts.join(u',');
}

// Gives an empty pointer when creation fails, or when it reports success without an object.
// PostParam then refuses the shape, while ItemFromXmlElement goes on without one and drawObject
// paints nothing.
kp::ComPtr<IKpRenderProperty> NewRenderProperty() {
    IKpRenderProperty* raw = nullptr;
    if (KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"), QStringLiteral("Bedrove.KpRenderProperty"),
                                               &raw) != S_OK ||
        !raw) {
        qCWarning(kp::numerion::mathLog) << "whiteboard shape without a render property: the render-property module gave none";
        return {};
    }
    return kp::ComPtr<IKpRenderProperty>::adopt(raw);
}

} // namespace kp::plane

namespace {

// Ellipse and circle are not listed because they are kept as a box text and never pass through the
// points code that asks this.
bool closedShape(IWBShape s) { return s == IWBShape::Rectangle || s == IWBShape::Polygon; }

// The points of a path, as integers, without the closing point of a closed
// figure.
QList<QPoint> pathPoints(const QPainterPath& path, bool closed) {
    QList<QPoint> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        points.append(QPoint(kp::plane::RoundHalfAway(e.x), kp::plane::RoundHalfAway(e.y)));
    }
    // A closed path ends on its starting point again, so a rectangle has five elements and gives
    // four points. The size test keeps a figure of one point from losing it, as its first and last
    // are the same.
    if (closed && points.size() > 1 && points.last() == points.first()) points.removeLast();
    return points;
}

// The "%f %f %f %f %s" text of an ellipse or circle, in the C locale.
QString boxText(float x1, float y1, float x2, float y2, const QString& matrix) {
    return QString::asprintf("%f %f %f %f ", double(x1), double(y1), double(x2), double(y2)) + matrix;
}

} // namespace

template <class T, class I>
void CKpMath2DIWBShapeBase<T, I>::SetOutline(const QList<QPointF>& points) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (!points.isEmpty()) {
        path.moveTo(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        if (closedShape(T::kShape)) path.closeSubpath();
    }
    this->m_shapePath = path;
}

template <class T, class I>
QPoint CKpMath2DIWBShapeBase<T, I>::PlaceOutline() {
    const QRectF box = this->m_shapePath.boundingRect();
    const QPoint at(kp::plane::TruncClamp(std::floor(box.left())), kp::plane::TruncClamp(std::floor(box.top())));
    this->m_shapePath.translate(-at.x(), -at.y());
    return at;
}

template <class T, class I>
HRESULT CKpMath2DIWBShapeBase<T, I>::PostParam(float x1, float y1, float x2, float y2, const QString& text1,
                                               const QString& text2, IKpRenderProperty* renderProperty) {
    if (!renderProperty) {
        qCWarning(kp::numerion::mathLog) << "whiteboard shape given no render property; nothing is added";
        return E_FAIL;
    }
    // All input is checked before any member changes, so a refused call leaves the former shape as
    // it was.
    for (float v : {x1, y1, x2, y2})
        if (!std::isfinite(v) || std::fabs(v) > float(kp::plane::kMaxFigureExtent)) {
            qCWarning(kp::numerion::mathLog) << "whiteboard shape given a number beyond any figure; nothing is added";
            return E_FAIL;
        }
    QList<QPointF> points;
    const bool polyline = T::kShape == IWBShape::Polyline || T::kShape == IWBShape::Polygon;
    if (polyline) {
        points = kp::plane::ParseShapePoints(text1);
        if (points.isEmpty()) {
            qCWarning(kp::numerion::mathLog) << "whiteboard shape given no points; nothing is added";
            return E_FAIL;
        }
    }
    // An existing render property is used again and only its content replaced; a new one is kept
    // only once it is known to exist.
    kp::ComPtr<IKpRenderProperty> render = m_shapeRender ? m_shapeRender : kp::plane::NewRenderProperty();
    if (!render) return E_FAIL;
    m_shapeRender = render;
    m_shapeRender->CopyFrom(renderProperty);
    bool plain = false;
    const QTransform matrix = kp::plane::ShapeMatrix(text2, &plain);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    switch (T::kShape) {
    case IWBShape::Segment:
        path.moveTo(x1, y1);
        path.lineTo(x2, y2);
        break;
    case IWBShape::Rectangle: path.addRect(QRectF(x1, y1, x2, y2)); break;
    case IWBShape::Ellipse: path.addEllipse(QRectF(x1, y1, x2, y2)); break;
    case IWBShape::Circle: path.addEllipse(QRectF(x1, y1, x2, x2)); break;
    case IWBShape::Polyline:
    case IWBShape::Polygon: break;
    }
    this->m_shapePath = path;
    if (polyline) SetOutline(points);
    // The matrix is worked into the outline before placing, because the place of the item is that
    // of the mapped box.
    this->m_shapePath = matrix.map(this->m_shapePath);
    this->m_shapePath.setFillRule(Qt::OddEvenFill);
    const QPoint at = PlaceOutline();
    // The offset taken off the outline becomes the item's place, so the shape appears where the
    // numbers put it.
    this->setControlEvent_A(CArtInnerObj::HandleCenter, at.x(), at.y());
    // The numbers are stored as given, before matrix and placing, since whole-pixel points could
    // not describe the curve; reading repeats both steps.
    if (T::kShape == IWBShape::Ellipse || T::kShape == IWBShape::Circle)
        this->m_text = boxText(x1, y1, x2, y2, plain ? text2 : kp::plane::ShapeMatrixText(matrix));
    else {
        // The points text keeps whole pixels: the outline becomes the one the
        // text gives back, so that the shape stands after a save and a
        // reopen where and as large as it stood when it was made.
        const QList<QPoint> placed = pathPoints(this->m_shapePath, closedShape(T::kShape));
        this->m_text = kp::plane::ShapePointsText(placed);
        SetOutline(QList<QPointF>(placed.begin(), placed.end()));
    }
    // m_painted still shows the former outline, so hits are refused until the next paint.
    m_hasPainted = false;
    return S_OK;
}

template <class T, class I>
bool CKpMath2DIWBShapeBase<T, I>::drawObject(int32_t x, int32_t y, KpArtRect*) {
    double m[6];
    this->getMatrix(m);
    const QTransform matrix(m[0], m[1], m[2], m[3], m[4] + x, m[5] + y);
    m_painted = matrix.map(this->m_shapePath);
    m_painted.setFillRule(Qt::OddEvenFill);
    m_hasPainted = true;
    QPainter* painter = this->GetArtGraphics();
    if (!painter || !m_shapeRender) return true;
    QPen* pen = nullptr;
    QBrush* brush = nullptr;
    m_shapeRender->GetDrawPen(&pen);
    m_shapeRender->GetFillBrush(&brush);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The surface goes first, so that the stroke lies on top of it and its inner half is not
    // covered.
    if (Filled() && brush && brush->style() != Qt::NoBrush) painter->fillPath(m_painted, *brush);
    if (pen) painter->strokePath(m_painted, *pen);
    painter->restore();
    return true;
}

// The painted outline taken as closed contains the point (the pen plays no
// part); nothing before the first paint.
template <class T, class I>
bool CKpMath2DIWBShapeBase<T, I>::ptInObject(KpArtPoint point) {
    if (!m_hasPainted) return false;
    int32_t cx = 0, cy = 0;
    this->getControlEvent(CArtInnerObj::HandleCenter, &cx, &cy);
    return m_painted.contains(QPointF(double(point.x) + cx, double(point.y) + cy));
}

template <class T, class I>
KpArtRect CKpMath2DIWBShapeBase<T, I>::getMinRect() {
    const QRectF box = this->m_shapePath.boundingRect();
    const int32_t l = kp::plane::TruncClamp(std::floor(box.left())), t = kp::plane::TruncClamp(std::floor(box.top()));
    const int32_t w = kp::plane::TruncClamp(std::ceil(box.width())), h = kp::plane::TruncClamp(std::ceil(box.height()));
    return KpArtRect{l, t, kp::plane::TruncClamp(double(l) + w), kp::plane::TruncClamp(double(t) + h)};
}

template <class T, class I>
HRESULT CKpMath2DIWBShapeBase<T, I>::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                      SaveFileOption o) {
    CArtObject<T, I>::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    if (m_shapeRender) m_shapeRender->RenderPropertyToXmlElement(d, e, o);
    KpHelperXml::SetAttrString(e, "ArtObj_Points", this->m_text, QString());
    return S_OK;
}

template <class T, class I>
HRESULT CKpMath2DIWBShapeBase<T, I>::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                        LoadFileOption o) {
    if (CArtObject<T, I>::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
    if (e.isNull()) return S_OK;
    if (!m_shapeRender) m_shapeRender = kp::plane::NewRenderProperty();
    if (m_shapeRender) m_shapeRender->RenderPropertyFromXmlElement(d, e, o);
    QString text;
    KpHelperXml::GetAttrString(e, "ArtObj_Points", text, QString());
    this->m_text = text;
    m_hasPainted = false;
    if (T::kShape != IWBShape::Ellipse && T::kShape != IWBShape::Circle) {
        // The points are placed already.
        const QList<QPointF> points = kp::plane::ParseShapePoints(text);
        if (!points.isEmpty()) SetOutline(points);
        return S_OK;
    }
    const QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
    if (tokens.size() < 5) {
        qCWarning(kp::numerion::mathLog) << "whiteboard" << this->m_typeName << "points text" << text.left(80)
                                         << "has fewer than five parts; no outline";
        return E_FAIL;
    }
    double box[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        box[i] = tokens[i].toDouble(&ok);
        if (!ok || !std::isfinite(box[i]) || std::fabs(box[i]) > kp::plane::kMaxFigureExtent) {
            qCWarning(kp::numerion::mathLog) << "whiteboard" << this->m_typeName << "points text has no usable number"
                                             << tokens[i].left(40);
            return E_FAIL;
        }
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // The circle takes its width as its height too, as PostParam does. "0 0 100 50 1,0,0,1,0,0"
    // gives 100 by 50 for an ellipse and 100 by 100 for a circle.
    path.addEllipse(QRectF(box[0], box[1], box[2], T::kShape == IWBShape::Circle ? box[2] : box[3]));
    this->m_shapePath = kp::plane::ShapeMatrix(tokens[4], nullptr).map(path);
    this->m_shapePath.setFillRule(Qt::OddEvenFill);
    // The offset is dropped: only the outline is shifted to the origin here, and the item is not
    // moved.
    PlaceOutline();
    return S_OK;
}

// Only the placement is taken from another shape of the same type, through
// an art archive in memory; 1 (changing nothing) for another type.
template <class T, class I>
HRESULT CKpMath2DIWBShapeBase<T, I>::ItemUpdateContent(IKpPrimitiveItem* other) {
    if (!other) return S_FALSE;
    QString type;
    other->get_Type(&type);
    if (type != this->m_typeName) return S_FALSE;
    void* object = nullptr;
    other->GetCOMObj(&object);
    if (!object) return S_OK;
    T* source = static_cast<T*>(object);
    // The cast from a bare pointer is confirmed by comparing the item interface it yields with the
    // one queried from the other item; a mismatch, or the item itself as source, ends the call
    // without a change.
    if (static_cast<IKpPrimitiveItem*>(source) != kp::query<IKpPrimitiveItem>(other).get() || source == this) return S_OK;
    QByteArray bytes;
    bytes.reserve(kp::numerion::kContentArchiveSize);
    {
        // The inner block ends the storing archive before its bytes are read back. The qualified
        // call writes only the CArtInnerObj part and passes over the shape's own override, so
        // outline and text stay as they are.
        KpArchive store(&bytes);
        source->serializeClass(store);
        source->CArtInnerObj::serialize(store);
    }
    if (!kp::numerion::ReadArtArchive(*this, bytes)) return S_OK;
    static_cast<IKpPrimitiveItem*>(this)->Refresh();
    return S_OK;
}

// The base's members are defined in this source file, so each shape needs the explicit
// instantiation here for other files to link against it. The macro also supplies the constructor,
// the destructor and the dispatch table.
#define KP_IWB_SHAPE_BODY(Name, Title)                                                                    \
    template class CKpMath2DIWBShapeBase<CKpMath2DIWB##Name, IKpMath2DIWB##Name>;                          \
    CKpMath2DIWB##Name::CKpMath2DIWB##Name() {                                                           \
        m_typeName = QString::fromUtf16(kTypeName);                                                       \
        InitArt();                                                                                        \
    }                                                                                                     \
    CKpMath2DIWB##Name::~CKpMath2DIWB##Name() { releaseObject(); }                                        \
    const kp::DispatchTable<CKpMath2DIWB##Name>& CKpMath2DIWB##Name::dispatchTable() {                   \
        static const kp::DispatchTable<CKpMath2DIWB##Name> table = [] {                                   \
            kp::DispatchTable<CKpMath2DIWB##Name> t;                                                      \
            AddShapeMembers(t);                                                                           \
            return t;                                                                                     \
        }();                                                                                              \
        return table;                                                                                     \
    }
// The name is joined to fixed prefixes, so Segment needs both a class CKpMath2DIWBSegment and an
// interface IKpMath2DIWBSegment. A further shape needs its line here as well as its cases in
// PostParam.
KP_IWB_SHAPE_BODY(Segment, "Segment")
KP_IWB_SHAPE_BODY(Rectangle, "Rectangle")
KP_IWB_SHAPE_BODY(Ellipse, "Ellipse")
KP_IWB_SHAPE_BODY(Circle, "Circle")
KP_IWB_SHAPE_BODY(Polyline, "Polyline")
KP_IWB_SHAPE_BODY(Polygon, "Polygon")
#undef KP_IWB_SHAPE_BODY
