#include "plugins/mathematics/plane/KpMath2DQuadItems.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"

#include <cmath>
#include <cstdlib>

using kp::plane::RawPoint;
using kp::plane::ReadFigureInt;
using kp::plane::SetRawPoint;
using kp::plane::TruncClamp;

namespace {

// The half of an integer as the figures take it: truncated toward zero.
constexpr int32_t half(int64_t v) { return int32_t(v / 2); }
QPoint mid(const QPoint& a, const QPoint& b) {
    return QPoint(half(int64_t(a.x()) + b.x()), half(int64_t(a.y()) + b.y()));
}

// Writes the integer attributes in order, each left out when -1.
void WriteInts(const kp::xml::Element& e, std::initializer_list<std::pair<const char*, int32_t>> values) {
    for (const auto& [name, value] : values)
        KpHelperXml::SetAttrInt(e, name, value, -1);
}

// Writes the line colour attribute, left out for opaque black.
void WriteLineColorAttribute(const kp::xml::Element& e, const IColor* c) {
    KpHelperXml::SetAttrColor(e, "LineColor", kp::plane::ColorArgb(c), 0xFF000000u);
}
void ReadLineColorAttribute(const kp::xml::Element& e, IColor* c) {
    kp::plane::SetColorArgb(c, KpHelperXml::GetAttrColor(e, "LineColor", 0xFF000000u));
}

// The point where segments a0-a2 and a1-a3 cross, (0, 0) when they do not.
QPointF crossing(const QPointF& a0, const QPointF& a1, const QPointF& a2, const QPointF& a3) {
    const double d1x = a2.x() - a0.x(), d1y = a2.y() - a0.y();
    const double d2x = a3.x() - a1.x(), d2y = a3.y() - a1.y();
    const double den = d1x * d2y - d1y * d2x;
    if (std::fabs(den) < 1e-9) return QPointF();
    const double t = ((a1.x() - a0.x()) * d2y - (a1.y() - a0.y()) * d2x) / den;
    const double u = ((a1.x() - a0.x()) * d1y - (a1.y() - a0.y()) * d1x) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1) return QPointF();
    return QPointF(a0.x() + t * d1x, a0.y() + t * d1y);
}

double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

// ============================================================================================
// rectangle

CKpMath2DRectangle::CKpMath2DRectangle() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Square, rectangle");
    InitArt();
}

CKpMath2DRectangle::~CKpMath2DRectangle() { releaseObject(); }

const kp::DispatchTable<CKpMath2DRectangle>& CKpMath2DRectangle::dispatchTable() {
    using T = CKpMath2DRectangle;
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth<DispLineWidth>)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode<DispLineMode>)
            .property(DispW, u"w", &T::get_w, &T::put_w)
            .property(DispH, u"h", &T::get_h, &T::put_h)
            .property(DispColor, u"color", &T::get_color, &T::put_color<DispColor>)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill<DispIsFill>)
            .property(DispFrame, u"buttontype", &T::get_buttontype, &T::put_buttontype)
            .property(DispMr, u"mr", &T::get_mr, &T::put_mr)
            .property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor<DispLineColor>);
        return t;
    }();
    return table;
}

bool CKpMath2DRectangle::initObject() {
    InitFigure(2);
    if (!m_p0) m_p0 = CreatePointValue();
    SetRawPoint(m_p0, 0, 0);
    m_mw = m_mh = 70;
    m_frame = 0;
    m_radius = 10;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DRectangle::releaseObject() {
    ValueManager().ReleaseValue(m_p0);
    m_p0 = nullptr;
    ReleaseFigure();
}

void CKpMath2DRectangle::rewriteHandles() {
    if (m_controlX.size() < 2 || m_controlY.size() < 2) {
        m_controlX.resize(2, 0);
        m_controlY.resize(2, 0);
    }
    m_controlX[0] = TruncClamp(double(m_originX) + m_mw);
    m_controlY[0] = TruncClamp(m_originY);
    m_controlX[1] = TruncClamp(m_originX);
    m_controlY[1] = TruncClamp(double(m_originY) + m_mh);
}

void CKpMath2DRectangle::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    if (handle != HandleRotateCenter && (x < 0 || y < 0)) return;
    if (handle == 0) m_mw = x;
    else if (handle == 1) m_mh = y;
    rewriteHandles();
}

KpArtRect CKpMath2DRectangle::getMinRect() {
    const int64_t w = std::abs(int64_t(m_mw)), h = std::abs(int64_t(m_mh));
    return KpArtRect{-5, -5, TruncClamp(double(w) + 5), TruncClamp(double(h) + 5)};
}

// Square corners (frame types other than 1), or the rounded outline with
// its control points half a radius from each corner.
ArtVpath* CKpMath2DRectangle::InteriorPath() {
    const double W = std::fabs(double(m_mw)), H = std::fabs(double(m_mh));
    std::vector<ArtBpath> p;
    auto move = [&](double x, double y) { p.push_back(ArtBpath{ART_MOVETO, 0, 0, 0, 0, x, y}); };
    auto line = [&](double x, double y) { p.push_back(ArtBpath{ART_LINETO, 0, 0, 0, 0, x, y}); };
    auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        p.push_back(ArtBpath{ART_CURVETO, x1, y1, x2, y2, x3, y3});
    };
    if (m_frame != 1) {
        move(0, 0);
        line(0, H);
        line(W, H);
        line(W, 0);
        line(0, 0);
    } else {
        const double r = m_radius, h = double(m_radius / 2);
        move(0, r);
        line(0, H - r);
        curve(0, H - h, h, H, r, H);
        line(W - r, H);
        curve(W - h, H, W, H - h, W, H - r);
        line(W, r);
        curve(W, h, W - h, 0, W - r, 0);
        line(r, 0);
        curve(h, 0, 0, h, 0, r);
        line(0, r);
    }
    p.push_back(ArtBpath{ART_END, 0, 0, 0, 0, 0, 0});
    return GetArt()->BPToVP(p.data(), 0.2);
}

void CKpMath2DRectangle::PreparePickRegions() {
    Discipline::PreparePickRegions();
    m_pickSlots[0] = FillPickSlot{m_fillRegions[0].m_shape, m_lineColor};
    m_pickSlots[1] = FillPickSlot{m_fillRegions[1].m_shape, m_fillColor};
}

void CKpMath2DRectangle::serialize(KpArchive& ar) {
    if (m_fillColor) m_fillColor->serialize(ar);
    int32_t* values[] = {&m_lineWidth, &m_lineMode, &m_mw, &m_mh, &m_fill, &m_frame, &m_radius};
    if (ar.IsStoring()) {
        for (int32_t* v : values)
            ar.writeI32(*v);
        return;
    }
    int32_t read[7];
    for (int32_t& v : read)
        v = ar.readI32();
    if (!ar.ok()) return;
    for (int i = 0; i < 7; ++i)
        *values[i] = read[i];
}

HRESULT CKpMath2DRectangle::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_fillColor);
    WriteInts(e, {{"ArtObj_Width", m_lineWidth}, {"ArtObj_Mode", m_lineMode}, {"ArtObj_Mw", m_mw}, {"ArtObj_Mh", m_mh},
                  {"ArtObj_Fill", m_fill}, {"ArtObj_Type", m_frame}, {"ArtObj_Mr", m_radius}});
    WriteLineColorAttribute(e, m_lineColor);
    return S_OK;
}

HRESULT CKpMath2DRectangle::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    if (e.isNull()) return Discipline::ItemFromXmlElement(d, e, o);
    if (e.tagName() == QString::fromUtf16(kTypeName)) {
        if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
        kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_fillColor);
        m_lineWidth = ReadFigureInt(e, "ArtObj_Width");
        m_fillRegions[0].m_outlineWidth = m_lineWidth;
        m_lineMode = ReadFigureInt(e, "ArtObj_Mode");
        m_mw = kp::plane::ReadFigureExtent(e, "ArtObj_Mw", m_mw);
        m_mh = kp::plane::ReadFigureExtent(e, "ArtObj_Mh", m_mh);
        m_fill = ReadFigureInt(e, "ArtObj_Fill");
        m_frame = ReadFigureInt(e, "ArtObj_Type");
        m_radius = kp::plane::ReadFigureExtent(e, "ArtObj_Mr", m_radius);
        ReadLineColorAttribute(e, m_lineColor);
    } else {
        // An older canvas rectangle: its four adjusters give the sides, the
        // centre and (with the stored angle) the turn.
        LoadItemAttributes(d, e, o);
        if (int32_t(o) & loadBaseInformation) {
            const kp::plane::OlderShape s =
                kp::plane::ReadOlderShape(e, m_matrix, this->template facet<IKpRenderProperty>().get());
            if (s.adjusters.size() >= 4) {
                const QPointF* a = s.adjusters.constData();
                const double W = distance(a[0], a[3]), H = distance(a[0], a[1]);
                const QPointF c = crossing(a[0], a[1], a[2], a[3]);
                m_originX = float(TruncClamp(c.x() - W / 2));
                m_originY = float(TruncClamp(c.y() - H / 2));
                m_mw = TruncClamp(W);
                m_mh = TruncClamp(H);
                // The adjusters are canvas positions: the item matrix keeps only the turn about the centre.
                m_matrix = QTransform();
                if (std::isfinite(m_rotateAngle) && m_rotateAngle != 0.0f)
                    m_matrix = QTransform::fromTranslate(-c.x(), -c.y()) *
                               QTransform().rotate(TruncClamp(double(m_rotateAngle) * 180.0 / kp::kPi)) *
                               QTransform::fromTranslate(c.x(), c.y());
            } else {
                qCWarning(kp::numerion::mathLog) << "rectangle without four adjuster points; its default sides stay";
            }
            TakeOlderShape(s, true);
        }
    }
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

HRESULT CKpMath2DRectangle::put_RectLeft(float v) {
    using Properties = IKpItemPropertiesImpl<CKpMath2DRectangle, kp::numerion::KindInterface<u"KpMath2DRectangle">>;
    const HRESULT hr = Properties::put_RectLeft(v);
    if (hr == S_OK) m_placed = true;
    return hr;
}

HRESULT CKpMath2DRectangle::put_RectTop(float v) {
    using Properties = IKpItemPropertiesImpl<CKpMath2DRectangle, kp::numerion::KindInterface<u"KpMath2DRectangle">>;
    const HRESULT hr = Properties::put_RectTop(v);
    if (hr == S_OK) m_placed = true;
    return hr;
}

// The height; right after the item was placed by RectLeft / RectTop (the
// item list's AddRectangle) the top-left corner goes to that place on the
// canvas, so that the rectangle, not its margin, lands there.
HRESULT CKpMath2DRectangle::put_h(int32_t v) {
    if (v == m_mh) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispH, true, [&] {
        m_mh = v;
        if (m_placed) {
            bool invertible = false;
            const QTransform inverse = m_matrix.inverted(&invertible);
            if (invertible) {
                const QPointF at = inverse.map(QPointF(m_rectLeft, m_rectTop));
                setControlEvent(HandleCenter, TruncClamp(at.x()), TruncClamp(at.y()));
            }
            m_placed = false;
        }
        setControlEvent(HandleRotateCenter, 0, 0);
        UpdateBoundPoints();
        return S_OK;
    });
}

HRESULT CKpMath2DRectangle::get_p0(IKpPoint** v) {
    SetRawPoint(m_p0, 0, 0);
    return kp::plane::GivePoint(m_p0, v);
}

// ============================================================================================
// parallelogram

CKpMath2DParallelogram::CKpMath2DParallelogram() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Parallelogram, rhombus");
    InitArt();
}

CKpMath2DParallelogram::~CKpMath2DParallelogram() { releaseObject(); }

const kp::DispatchTable<CKpMath2DParallelogram>& CKpMath2DParallelogram::dispatchTable() {
    using T = CKpMath2DParallelogram;
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth<DispLineWidth>)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode<DispLineMode>)
            .property(DispW, u"w", &T::get_w, &T::put_w)
            .property(DispH, u"h", &T::get_h, &T::put_h)
            .property(DispD, u"d", &T::get_d, &T::put_d)
            .property(DispColor, u"color", &T::get_color, &T::put_color<DispColor>)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill<DispIsFill>)
            .property(DispCenter, u"CenterPoint", &T::get_CenterPoint, &T::put_CenterPoint)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor<DispLineColor>);
        return t;
    }();
    return table;
}

bool CKpMath2DParallelogram::initObject() {
    InitFigure(2);
    m_mw = m_mh = 70;
    m_d = 20;
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return true;
}

QList<QPoint> CKpMath2DParallelogram::Corners() {
    return {QPoint(m_d - m_mw, -m_mh), QPoint(-m_d - m_mw, m_mh), QPoint(m_mw - m_d, m_mh), QPoint(m_mw + m_d, -m_mh)};
}

void CKpMath2DParallelogram::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    if (handle == 0 && x > 0) m_mw = x;
    else if (handle == 1 && y > 0) m_mh = y;
    else if (handle == 2 && x < m_mw) m_d = TruncClamp(double(x) + m_mw);
    const QPoint handles[3] = {QPoint(m_mw, 0), QPoint(-m_d, m_mh), QPoint(m_d - m_mw, -m_mh)};
    m_controlX.resize(3, 0);
    m_controlY.resize(3, 0);
    for (int i = 0; i < 3; ++i) {
        m_controlX[i] = TruncClamp(double(handles[i].x()) + m_originX);
        m_controlY[i] = TruncClamp(double(handles[i].y()) + m_originY);
    }
}

KpArtRect CKpMath2DParallelogram::getMinRect() {
    const double across = double(m_mw) + std::fabs(double(m_d)) + 5, down = std::fabs(double(m_mh)) + 5;
    return KpArtRect{TruncClamp(-across), TruncClamp(-down), TruncClamp(across), TruncClamp(down)};
}

void CKpMath2DParallelogram::serialize(KpArchive& ar) {
    if (m_fillColor) m_fillColor->serialize(ar);
    int32_t* values[] = {&m_lineWidth, &m_lineMode, &m_mw, &m_mh, &m_fill, &m_d};
    if (ar.IsStoring()) {
        for (int32_t* v : values)
            ar.writeI32(*v);
        return;
    }
    int32_t read[6];
    for (int32_t& v : read)
        v = ar.readI32();
    if (!ar.ok()) return;
    for (int i = 0; i < 6; ++i)
        *values[i] = read[i];
}

HRESULT CKpMath2DParallelogram::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                 SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_fillColor);
    WriteInts(e, {{"ArtObj_Width", m_lineWidth}, {"ArtObj_Mode", m_lineMode}, {"ArtObj_Fill", m_fill},
                  {"ArtObj_Drew", m_d}, {"ArtObj_Mw", m_mw}, {"ArtObj_Mh", m_mh}});
    WriteLineColorAttribute(e, m_lineColor);
    return S_OK;
}

// Only its own element is read: no older shape is a parallelogram.
HRESULT CKpMath2DParallelogram::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                   LoadFileOption o) {
    if (!e.isNull() && e.tagName() == QString::fromUtf16(kTypeName)) {
        if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
        kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_fillColor);
        m_lineWidth = ReadFigureInt(e, "ArtObj_Width");
        m_fillRegions[0].m_outlineWidth = m_lineWidth;
        m_lineMode = ReadFigureInt(e, "ArtObj_Mode");
        m_fill = ReadFigureInt(e, "ArtObj_Fill");
        m_d = kp::plane::ReadFigureExtent(e, "ArtObj_Drew", m_d);
        m_mw = kp::plane::ReadFigureExtent(e, "ArtObj_Mw", m_mw);
        m_mh = kp::plane::ReadFigureExtent(e, "ArtObj_Mh", m_mh);
        ReadLineColorAttribute(e, m_lineColor);
    } else if (!e.isNull()) {
        qCWarning(kp::numerion::mathLog) << "parallelogram element named" << e.tagName() << "is not read";
    }
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

// A tilt of twice the half length or more is not taken; the handles, the
// bounds and the notifications follow all the same.
HRESULT CKpMath2DParallelogram::put_d(int32_t v) {
    if (v == m_d) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispD, true, [&] {
        if (int64_t(v) < 2 * int64_t(m_mw)) m_d = v;
        setControlEvent(HandleRotateCenter, 0, 0);
        UpdateBoundPoints();
        return S_OK;
    });
}

// A new point holding the art part's own centre (not the origin).
HRESULT CKpMath2DParallelogram::get_CenterPoint(IKpPoint** v) {
    if (!v) return E_POINTER;
    kp::ComPtr<IKpPoint> p;
    if (FAILED(ValueManager().CreateValueInterface(p.putVoid(), kp::numerion::kValuePoint)) || !p) return E_FAIL;
    p->put_X(float(getCenterPointX()));
    p->put_Y(float(getCenterPointY()));
    *v = p.detach();
    return S_OK;
}

// ============================================================================================
// rhombus and trapezoid

template <class T, class I>
kp::DispatchTable<T>& CKpMath2DBoxQuad<T, I>::AddBoxProperties(kp::DispatchTable<T>& t) {
    T::AddItemProperties(t);
    return t.property(DispLineMode, u"linemode", &T::get_linemode, &T::template put_linemode<DispLineMode>)
        .property(DispColor, u"color", &T::get_color, &T::template put_color<DispColor>)
        .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::template put_IsFill<DispIsFill>)
        .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::template put_lineColor<DispLineColor>);
}

template <class T, class I>
void CKpMath2DBoxQuad<T, I>::rewriteHandles() {
    const QList<QPoint> points = HandlePoints();
    this->m_controlX.resize(points.size(), 0);
    this->m_controlY.resize(points.size(), 0);
    for (qsizetype i = 0; i < points.size(); ++i) {
        this->m_controlX[i] = TruncClamp(double(points[i].x()) + this->m_originX);
        this->m_controlY[i] = TruncClamp(double(points[i].y()) + this->m_originY);
    }
}

template <class T, class I>
void CKpMath2DBoxQuad<T, I>::getControlEvent(int32_t handle, int32_t* x, int32_t* y) {
    const QList<QPoint> points = HandlePoints();
    if (handle >= 0 && handle < points.size()) {
        if (x) *x = points[handle].x();
        if (y) *y = points[handle].y();
        return;
    }
    CKpMath2DFilledFigure<T, I>::getControlEvent(handle, x, y);
}

template <class T, class I>
HRESULT CKpMath2DBoxQuad<T, I>::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                 SaveFileOption o) {
    CKpMath2DFilledFigure<T, I>::Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    kp::plane::WriteColorChild(d, e, "ArtObj_FillColor", this->m_fillColor);
    kp::plane::WriteColorChild(d, e, "ArtObj_LineColor", this->m_lineColor);
    WriteInts(e, {{"ArtObj_Width", this->m_lineWidth}, {"ArtObj_Mode", this->m_lineMode}, {"ArtObj_Fill", this->m_fill},
                  {"ArtObj_Left", m_left}, {"ArtObj_Top", m_top}, {"ArtObj_Right", m_right}, {"ArtObj_Bottom", m_bottom}});
    return S_OK;
}

// Any element name is read. The stored width also reaches the outline.
template <class T, class I>
HRESULT CKpMath2DBoxQuad<T, I>::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                   LoadFileOption o) {
    if (CKpMath2DFilledFigure<T, I>::Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
    if (!e.isNull()) {
        kp::plane::ReadColorChild(d, e, "ArtObj_FillColor", this->m_fillColor);
        kp::plane::ReadColorChild(d, e, "ArtObj_LineColor", this->m_lineColor);
        this->m_lineWidth = ReadFigureInt(e, "ArtObj_Width");
        this->m_fillRegions[0].m_outlineWidth = this->m_lineWidth;
        this->m_lineMode = ReadFigureInt(e, "ArtObj_Mode");
        this->m_fill = ReadFigureInt(e, "ArtObj_Fill");
        m_left = kp::plane::ReadFigureExtent(e, "ArtObj_Left", m_left);
        m_top = kp::plane::ReadFigureExtent(e, "ArtObj_Top", m_top);
        m_right = kp::plane::ReadFigureExtent(e, "ArtObj_Right", m_right);
        m_bottom = kp::plane::ReadFigureExtent(e, "ArtObj_Bottom", m_bottom);
    }
    this->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    this->UpdateBoundPoints();
    return S_OK;
}

template class CKpMath2DBoxQuad<CKpMath2DRhombus, kp::numerion::KindInterface<u"KpMath2DRhombus">>;
template class CKpMath2DBoxQuad<CKpMath2DTrapezoid, kp::numerion::KindInterface<u"KpMath2DTrapezoid">>;

CKpMath2DRhombus::CKpMath2DRhombus() {
    m_typeName = QString::fromUtf16(kTypeName);
    // The string tables hold no name for the rhombus.
    InitArt();
}

CKpMath2DRhombus::~CKpMath2DRhombus() { releaseObject(); }

const kp::DispatchTable<CKpMath2DRhombus>& CKpMath2DRhombus::dispatchTable() {
    static const kp::DispatchTable<CKpMath2DRhombus> table = [] {
        kp::DispatchTable<CKpMath2DRhombus> t;
        AddBoxProperties(t);
        return t;
    }();
    return table;
}

bool CKpMath2DRhombus::initObject() {
    InitFigure(2);
    m_top = 0, m_bottom = 60, m_left = 0, m_right = 60;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

QList<QPoint> CKpMath2DRhombus::Corners() {
    const int32_t mx = half(int64_t(m_left) + m_right), my = half(int64_t(m_top) + m_bottom);
    return {QPoint(mx, m_top), QPoint(m_right, my), QPoint(mx, m_bottom), QPoint(m_left, my)};
}

// Any value is taken: a corner dragged past its opposite mirrors the figure.
// Negative handles change no value.
void CKpMath2DRhombus::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == 0) m_top = y;
    else if (handle == 1) m_right = x;
    else if (handle == 2) m_bottom = y;
    else if (handle == 3) m_left = x;
    rewriteHandles();
}

KpArtRect CKpMath2DRhombus::getMinRect() {
    return KpArtRect{TruncClamp(double(std::min(m_left, m_right)) - 5), TruncClamp(double(std::min(m_top, m_bottom)) - 5),
                     TruncClamp(double(std::max(m_left, m_right)) + 5), TruncClamp(double(std::max(m_top, m_bottom)) + 5)};
}

CKpMath2DTrapezoid::CKpMath2DTrapezoid() {
    m_typeName = QString::fromUtf16(kTypeName);
    InitArt();
}

CKpMath2DTrapezoid::~CKpMath2DTrapezoid() { releaseObject(); }

const kp::DispatchTable<CKpMath2DTrapezoid>& CKpMath2DTrapezoid::dispatchTable() {
    static const kp::DispatchTable<CKpMath2DTrapezoid> table = [] {
        kp::DispatchTable<CKpMath2DTrapezoid> t;
        AddBoxProperties(t);
        return t;
    }();
    return table;
}

bool CKpMath2DTrapezoid::initObject() {
    InitFigure(2);
    m_top = -30, m_bottom = 30, m_left = 30, m_right = 60;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

QList<QPoint> CKpMath2DTrapezoid::Corners() {
    return {QPoint(TruncClamp(-double(m_left)), m_top), QPoint(m_left, m_top), QPoint(m_right, m_bottom),
            QPoint(TruncClamp(-double(m_right)), m_bottom)};
}

QList<QPoint> CKpMath2DTrapezoid::HandlePoints() {
    return {QPoint(0, m_top), QPoint(m_left, m_top), QPoint(m_right, m_bottom), QPoint(0, m_bottom)};
}

// Both half lengths stay at zero or more; the top may pass below the bottom.
void CKpMath2DTrapezoid::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == 0) m_top = y;
    else if (handle == 1 && x >= 0) m_left = x;
    else if (handle == 2 && x >= 0) m_right = x;
    else if (handle == 3) m_bottom = y;
    rewriteHandles();
}

KpArtRect CKpMath2DTrapezoid::getMinRect() {
    const double m = std::max(std::fabs(double(m_left)), std::fabs(double(m_right)));
    return KpArtRect{TruncClamp(-m - 5), TruncClamp(double(std::min(m_top, m_bottom)) - 5), TruncClamp(m + 5),
                     TruncClamp(double(std::max(m_top, m_bottom)) + 5)};
}

// ============================================================================================
// plane figure

namespace {
const char* const kPlanePoints[] = {"ArtObj_Point1", "ArtObj_Point2", "ArtObj_Point3", "ArtObj_Point4", "ArtObj_Point5"};
} // namespace

CKpMath2DPlane::CKpMath2DPlane() {
    m_typeName = QString::fromUtf16(kTypeName);
    InitArt();
}

CKpMath2DPlane::~CKpMath2DPlane() { releaseObject(); }

const kp::DispatchTable<CKpMath2DPlane>& CKpMath2DPlane::dispatchTable() {
    using T = CKpMath2DPlane;
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode<DispLineMode>)
            .property(DispColor, u"color", &T::get_color, &T::put_color<DispColor>)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill<DispIsFill>)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor<DispLineColor>);
        return t;
    }();
    return table;
}

bool CKpMath2DPlane::initObject() {
    InitFigure(2);
    for (IPoint*& p : m_pt)
        if (!p) p = CreatePointValue();
    const QPoint start[5] = {{50, 0}, {300, 0}, {275, 50}, {250, 100}, {0, 100}};
    for (int i = 0; i < 5; ++i)
        setPt(i, start[i]);
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DPlane::releaseObject() {
    for (IPoint*& p : m_pt) {
        ValueManager().ReleaseValue(p);
        p = nullptr;
    }
    ReleaseFigure();
}

std::vector<int32_t> CKpMath2DPlane::ShapeKey() {
    std::vector<int32_t> key;
    for (int i = 0; i < 5; ++i)
        key.push_back(pt(i).x()), key.push_back(pt(i).y());
    return key;
}

void CKpMath2DPlane::rewriteHandles() {
    m_controlX.resize(5, 0);
    m_controlY.resize(5, 0);
    for (int i = 0; i < 5; ++i) {
        m_controlX[i] = TruncClamp(double(pt(i).x()) + m_originX);
        m_controlY[i] = TruncClamp(double(pt(i).y()) + m_originY);
    }
}

// The corner handles slide their whole side; the middle handle lengthens
// or shortens both sides together. Negative handles change no point.
void CKpMath2DPlane::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    const QPoint to(x, y);
    switch (handle) {
    case 0:
        setPt(1, pt(1) + (to - pt(0)));
        setPt(2, mid(pt(3), pt(1)));
        setPt(0, to);
        break;
    case 1:
        setPt(0, pt(0) + (to - pt(1)));
        setPt(1, to);
        setPt(2, mid(pt(3), pt(1)));
        break;
    case 2: {
        const int dx = x - pt(2).x();
        setPt(1, pt(1) + QPoint(dx, 0));
        setPt(3, pt(3) + QPoint(dx, 0));
        setPt(2, QPoint(x, pt(2).y()));
        break;
    }
    case 3:
        setPt(4, pt(4) + (to - pt(3)));
        setPt(3, to);
        setPt(2, mid(pt(3), pt(1)));
        break;
    case 4:
        setPt(3, pt(3) + (to - pt(4)));
        setPt(2, mid(pt(3), pt(1)));
        setPt(4, to);
        break;
    default: break;
    }
    rewriteHandles();
}

void CKpMath2DPlane::getControlEvent(int32_t handle, int32_t* x, int32_t* y) {
    if (handle >= 0 && handle < 5) {
        if (x) *x = pt(handle).x();
        if (y) *y = pt(handle).y();
        return;
    }
    Figure::getControlEvent(handle, x, y);
}

KpArtRect CKpMath2DPlane::getMinRect() { return CornerBounds({pt(0), pt(1), pt(2), pt(3), pt(4)}); }

void CKpMath2DPlane::AfterFillChange() {
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
}

HRESULT CKpMath2DPlane::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    kp::plane::WriteColorChild(d, e, "ArtObj_FillColor", m_fillColor);
    kp::plane::WriteColorChild(d, e, "ArtObj_LineColor", m_lineColor);
    for (int i = 0; i < 5; ++i)
        kp::plane::WritePointChild(d, e, kPlanePoints[i], m_pt[i]);
    WriteInts(e, {{"ArtObj_Width", m_lineWidth}, {"ArtObj_Mode", m_lineMode}, {"ArtObj_Fill", m_fill}});
    return S_OK;
}

HRESULT CKpMath2DPlane::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
    if (!e.isNull()) {
        kp::plane::ReadColorChild(d, e, "ArtObj_FillColor", m_fillColor);
        kp::plane::ReadColorChild(d, e, "ArtObj_LineColor", m_lineColor);
        for (int i = 0; i < 5; ++i)
            kp::plane::ReadPointWithin(d, e, kPlanePoints[i], m_pt[i]);
        m_lineWidth = ReadFigureInt(e, "ArtObj_Width");
        m_fillRegions[0].m_outlineWidth = m_lineWidth;
        m_lineMode = ReadFigureInt(e, "ArtObj_Mode");
        m_fill = ReadFigureInt(e, "ArtObj_Fill");
    }
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

