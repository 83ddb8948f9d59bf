#include "plugins/mathematics/plane/KpMath2DPolyline.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <limits>

using kp::plane::ReadFigureInt;
using kp::plane::RoundHalfAway;
using kp::plane::TruncClamp;


namespace {

// The number pairs of a vertex text: numbers separated by blanks or commas,
// read in the C locale. Reading stops at the first text that is no number,
// at a number beyond the integer range (refused, not converted) and at an
// incomplete last pair, each with a log line.
QList<QPointF> numberPairs(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    QList<double> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const double v = part.toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            qCWarning(kp::numerion::mathLog) << "polyline vertex text: reading stops at" << part.left(40);
            break;
        }
        if (std::fabs(v) > double(std::numeric_limits<int32_t>::max())) {
            qCWarning(kp::numerion::mathLog) << "polyline vertex text: number" << part.left(40)
                                             << "is beyond the integer range; reading stops";
            break;
        }
        numbers.append(v);
    }
    if (numbers.size() % 2 != 0)
        qCWarning(kp::numerion::mathLog) << "polyline vertex text: the last number has no partner and is dropped";
    QList<QPointF> pairs;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        pairs.append(QPointF(numbers[i], numbers[i + 1]));
    return pairs;
}

} // namespace

CKpMath2DPolyline::CKpMath2DPolyline() {
    m_typeName = QString::fromUtf16(kTypeName);
    InitArt();
}

CKpMath2DPolyline::~CKpMath2DPolyline() { releaseObject(); }

const kp::DispatchTable<CKpMath2DPolyline>& CKpMath2DPolyline::dispatchTable() {
    using T = CKpMath2DPolyline;
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.propertyPut(DispVertices, u"vecvertex", &T::put_vecvertex)
            .property(DispColor, u"color", &T::get_lineColor, &T::put_lineColor<DispColor>)
            .property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_width)
            .property(DispFillColor, u"FillColor", &T::get_FillColor, &T::put_FillColor)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill<DispIsFill>);
        return t;
    }();
    return table;
}

// The line is opaque blue.
bool CKpMath2DPolyline::initObject() {
    InitFigure(2);
    kp::plane::SetColor(m_lineColor, 0, 0, 255, 255);
    m_vertices.clear();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DPolyline::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
    } else if (handle == HandleRotateCenter) {
        for (QList<int32_t>* list : {&m_controlX, &m_controlY, &m_screenX, &m_screenY})
            list->resize(getControlCount());
    } else if (handle >= 0 && handle < m_controlX.size() && handle < m_controlY.size()) {
        m_controlX[handle] = x;
        m_controlY[handle] = y;
    }
}

void CKpMath2DPolyline::getControlEvent(int32_t handle, int32_t* x, int32_t* y) {
    if (handle >= 0 && handle < m_controlX.size() && handle < m_controlY.size()) {
        if (x) *x = m_controlX[handle];
        if (y) *y = m_controlY[handle];
        return;
    }
    Figure::getControlEvent(handle, x, y);
}

// The vertices' bounds grown by 10; empty for fewer than two vertices (which
// are kept).
KpArtRect CKpMath2DPolyline::getMinRect() {
    if (m_vertices.size() < 2) return KpArtRect{0, 0, 0, 0};
    const KpArtRect r = CornerBounds(m_vertices);
    return KpArtRect{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5};
}

// The open chain through the vertices; none for fewer than two.
ArtVpath* CKpMath2DPolyline::InteriorPath() {
    if (m_vertices.size() < 2) return nullptr;
    std::vector<QPointF> points(m_vertices.begin(), m_vertices.end());
    return kp::plane::PolylinePath(points.data(), int(points.size()));
}

void CKpMath2DPolyline::UpdateFillRegions() {
    ClearFillRegionBuffers();
    ArtVpath* chain = InteriorPath();
    if (!chain) return;
    m_fillRegions[1].m_shape = chain;
    m_fillRegions[0].m_shape = kp::plane::StrokedOutline(*GetArt(), chain, m_lineWidth, m_lineMode);
}

std::vector<int32_t> CKpMath2DPolyline::ShapeKey() {
    std::vector<int32_t> key;
    key.reserve(size_t(m_vertices.size()) * 2);
    for (const QPoint& v : m_vertices)
        key.push_back(v.x()), key.push_back(v.y());
    return key;
}

bool CKpMath2DPolyline::AppendVertices(const QString& text) {
    const QList<QPointF> pairs = numberPairs(text);
    if (pairs.isEmpty()) return false;
    qsizetype next = 0;
    // A polyline without vertices takes its centre from the first pair; one
    // with vertices keeps its centre, so that the earlier ones stay put.
    if (m_vertices.isEmpty()) {
        m_originX = float(pairs[0].x());
        m_originY = float(pairs[0].y());
        m_vertices.append(QPoint(0, 0));
        next = 1;
    }
    const int64_t ox = TruncClamp(m_originX), oy = TruncClamp(m_originY);
    for (; next < pairs.size(); ++next)
        m_vertices.append(QPoint(TruncClamp(double(RoundHalfAway(pairs[next].x())) - double(ox)),
                                 TruncClamp(double(RoundHalfAway(pairs[next].y())) - double(oy))));
    if (m_vertices.size() >= 3) {
        const QPoint d = m_vertices.last() - m_vertices.first();
        if (std::hypot(double(d.x()), double(d.y())) < kClosingDistance) m_vertices.append(m_vertices.first());
    }
    return true;
}

HRESULT CKpMath2DPolyline::put_vecvertex(const QString& text) {
    if (text.isNull()) return S_FALSE;
    if (numberPairs(text).isEmpty()) {
        qCWarning(kp::numerion::mathLog) << "polyline vertex text without a number pair; nothing is added";
        return E_FAIL;
    }
    return kp::numerion::NotifiedPut(*this, DispVertices, true, [&] {
        AppendVertices(text);
        UpdateBoundPoints();
        return S_OK;
    });
}

HRESULT CKpMath2DPolyline::put_width(int32_t v) {
    const HRESULT hr = put_linewidth<DispLineWidth>(v);
    if (hr == S_OK) m_intelligent = true;
    return hr;
}

HRESULT CKpMath2DPolyline::get_FillColor(IKpColor** v) {
    if (!v) return E_POINTER;
    if (m_fillRegions.size() < 2 || !m_fillRegions[1].m_color) {
        *v = nullptr;
        return S_FALSE;
    }
    return GetSharedColor(m_fillRegions[1].m_color, v);
}

HRESULT CKpMath2DPolyline::put_FillColor(IKpColor* v) {
    if (m_fillRegions.size() != 2 || !m_fillRegions[1].m_color) return S_FALSE;
    return PutSharedColor(DispFillColor, m_fillRegions[1].m_color, v);
}

QString CKpMath2DPolyline::VertexText() const {
    QString text;
    char buffer[64];
    for (const QPoint& v : m_vertices) {
        std::snprintf(buffer, sizeof buffer, "%4.1f,%4.1f,", double(v.x()), double(v.y()));
        text += QLatin1String(buffer);
    }
    return text;
}

void CKpMath2DPolyline::ReadVertexText(const QString& text) {
    for (const QPointF& p : numberPairs(text))
        m_vertices.append(QPoint(RoundHalfAway(p.x()), RoundHalfAway(p.y())));
}

// The shared writer stores one handle (1, 1); the lists are empty again after.
HRESULT CKpMath2DPolyline::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    m_controlX = {1};
    m_controlY = {1};
    Discipline::ItemToXmlElement(d, e, o);
    m_controlX.clear();
    m_controlY.clear();
    if (e.isNull()) return S_OK;
    if (m_fillRegions.size() > 0 && m_fillRegions[0].m_color)
        kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_fillRegions[0].m_color);
    if (m_fillRegions.size() > 1 && m_fillRegions[1].m_color)
        kp::plane::WriteColorChild(d, e, "ArtObj_FillColor", m_fillRegions[1].m_color);
    for (const auto& [name, value] :
         {std::pair{"ArtObj_Fill", m_fill}, std::pair{"ArtObj_Width", m_lineWidth}, std::pair{"ArtObj_Mode", m_lineMode}})
        KpHelperXml::SetAttrInt(e, name, value, -1);
    const QString vertices = VertexText();
    if (!vertices.isEmpty()) {
        kp::xml::Element xy = e.appendChildElement(QStringLiteral("XY"));
        if (!xy.isNull()) xy.setAttribute("Value", vertices.toLatin1().constData());
    }
    return S_OK;
}

HRESULT CKpMath2DPolyline::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    m_vertices.clear();
    m_controlX = {0};
    m_controlY = {0};
    const HRESULT shared = Discipline::ItemFromXmlElement(d, e, o);
    m_controlX.clear();
    m_controlY.clear();
    if (shared == S_FALSE || e.isNull()) return S_OK;
    kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_fillRegions[0].m_color);
    kp::plane::ReadColorChild(d, e, "ArtObj_FillColor", m_fillRegions[1].m_color);
    m_fill = kp::plane::ReadInt(e, "ArtObj_Fill", 0);
    m_lineWidth = ReadFigureInt(e, "ArtObj_Width");
    m_fillRegions[0].m_outlineWidth = m_lineWidth;
    m_lineMode = ReadFigureInt(e, "ArtObj_Mode");
    const kp::xml::Element xy = e.firstChildElement("XY");
    if (!xy.isNull()) {
        const char* value = xy.attributeUtf8("Value");
        if (value) ReadVertexText(QString::fromUtf8(value));
    }
    UpdateBoundPoints();
    return S_OK;
}

