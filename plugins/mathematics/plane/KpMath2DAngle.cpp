/*
 * Draws an angle as two arms that meet at a vertex, with its measured size as text beside the
 * vertex. The three points are kept relative to the item's origin, so moving the origin moves the
 * whole figure. The arms become one stroked fill region, rebuilt from points, width and line mode,
 * while drawObject adds only the label. Loading and the point properties change the raw values
 * first and then refresh handles and bound points, in that order. The line colour is one object
 * shared by the item and its fill region, which matters when it is released.
 */
#include "plugins/mathematics/plane/KpMath2DAngle.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

using kp::plane::RawPoint;
using kp::plane::SetRawPoint;
using kp::plane::TruncClamp;


namespace {
// Packs the channels as alpha, red, green, blue from the top byte down; a missing colour counts as
// opaque black.
uint32_t argbOf(const IColor* c) {
    if (!c) return 0xFF000000u;
    return (uint32_t(c->geta() & 0xFF) << 24) | (uint32_t(c->getr() & 0xFF) << 16) | (uint32_t(c->getg() & 0xFF) << 8) |
           uint32_t(c->getb() & 0xFF);
}
void setArgb(IColor* c, uint32_t argb) {
    if (!c) return;
    c->seta(int(argb >> 24)), c->setr(int((argb >> 16) & 0xFF)), c->setg(int((argb >> 8) & 0xFF)),
        c->setb(int(argb & 0xFF));
}
} // namespace

CKpMath2DAngle::CKpMath2DAngle() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Angle");
    InitArt();
}

CKpMath2DAngle::~CKpMath2DAngle() { releaseObject(); }

const kp::DispatchTable<CKpMath2DAngle>& CKpMath2DAngle::dispatchTable() {
    using T = CKpMath2DAngle;
    // Built once, at the first call, and shared by all items of the class.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode)
            .property(DispDisplay, u"displayangle", &T::get_displayangle, &T::put_displayangle)
            .property(DispP1, u"p1", &T::get_p1, &T::put_p1)
            .property(DispP2, u"p2", &T::get_p2, &T::put_p2)
            .property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispUnit, u"unit", &T::get_unit, &T::put_unit)
            .property(DispPrec, u"prec", &T::get_prec, &T::put_prec)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor);
        return t;
    }();
    return table;
}

bool CKpMath2DAngle::initObject() {
    CArtInnerObj::initObject();
    // Points and colour are made only where missing, so a second call resets the existing objects
    // instead of leaking them.
    for (IPoint** p : {&m_p0, &m_p1, &m_p2})
        if (!*p) *p = CreatePointValue();
    if (!m_lineColor) m_lineColor = CreateColorValue();
    m_lineWidth = 1;
    m_lineMode = 0;
    SetRawPoint(m_p0, 0, 0);
    // With y pointing down, the first arm goes up to the right and the second lies flat, which
    // makes 45 degrees.
    SetRawPoint(m_p1, 100, -100);
    SetRawPoint(m_p2, 100, 0);
    m_display = m_display2 = true;
    m_prec = 0;
    m_unit = 0;
    setArgb(m_lineColor, 0xFF000000u);
    m_fillRegions.assign(1, FillRegion{});
    InitFillRegions();
    // The region gets the same colour object, not a copy, so a change made through m_lineColor
    // reaches the fill too. The width beside it is a copy and has to be set again wherever
    // m_lineWidth changes.
    m_fillRegions[0].m_color = m_lineColor;
    m_fillRegions[0].m_outlineWidth = m_lineWidth;
    // Makes the next IsGeometryChanged report a change even if the values equal the cached ones.
    m_built = false;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

// May run more than once: the pointers are cleared here, and ReleaseValue ignores null.
void CKpMath2DAngle::releaseObject() {
    for (IPoint** p : {&m_p0, &m_p1, &m_p2}) {
        ValueManager().ReleaseValue(*p);
        *p = nullptr;
    }
    // Has to be read before ReleaseFillData, which takes care of the colours the regions hold. The
    // line colour is released separately only if region 0 does not share it; otherwise it would be
    // given back twice.
    const bool inRegions = !m_fillRegions.empty() && m_fillRegions[0].m_color == m_lineColor;
    ReleaseFillData();
    if (!inRegions) ValueManager().ReleaseValue(m_lineColor);
    m_lineColor = nullptr;
}

// Handles 0 and 1 are the arm ends with the origin added, so they must be written again after a
// change of either. The vertex has no entry here; it is moved through HandleCenter.
void CKpMath2DAngle::rewriteHandles() {
    m_controlX.resize(2, 0);
    m_controlY.resize(2, 0);
    const QPoint a = arm1(), b = arm2();
    m_controlX[0] = TruncClamp(a.x() + double(m_originX));
    m_controlY[0] = TruncClamp(a.y() + double(m_originY));
    m_controlX[1] = TruncClamp(b.x() + double(m_originX));
    m_controlY[1] = TruncClamp(b.y() + double(m_originY));
}

// Moving the centre changes only the origin and returns before the handles are rewritten, so
// put_p0 follows it with a HandleRotateCenter call. That handle changes no point and serves as a
// plain refresh. For handles 0 and 1 the position is stored as given, so it must already be
// relative to the origin.
void CKpMath2DAngle::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    if (handle == 0) SetRawPoint(m_p1, x, y);
    else if (handle == 1) SetRawPoint(m_p2, x, y);
    rewriteHandles();
}

// The box around the three points, without the origin, widened by 15 on each side. The default
// points (0, 0), (100, -100) and (100, 0) give left -15, top -115, right 115, bottom 15.
KpArtRect CKpMath2DAngle::getMinRect() {
    const QPoint p[3] = {vertex(), arm1(), arm2()};
    int32_t left = p[0].x(), top = p[0].y(), right = left, bottom = top;
    for (const QPoint& q : p) {
        left = std::min(left, q.x()), top = std::min(top, q.y());
        right = std::max(right, q.x()), bottom = std::max(bottom, q.y());
    }
    return KpArtRect{left - 15, top - 15, right + 15, bottom + 15};
}

void CKpMath2DAngle::UpdateFillRegions() {
    ClearFillRegionBuffers();
    if (m_fillRegions.empty()) return;
    // The vertex stands in the middle so that both arms form one path, joined at the corner.
    const QPointF arms[3] = {QPointF(arm1()), QPointF(vertex()), QPointF(arm2())};
    CArt2D& art = *GetArt();
    // A width of 0 or less, such as the -1 read for a missing attribute, is still stroked as 1.
    const int32_t w = std::max(m_lineWidth, 1);
    ArtVpath* line = kp::plane::PolylinePath(arms, 3);
    if (m_lineMode != 0) {
        // Dash returns a separate path, so the dashed and the plain one are each freed here; only
        // the stroked outline stays, held by the region.
        ArtVpath* dashed = art.Dash(line, w, m_lineMode);
        m_fillRegions[0].m_shape = art.Stroke(dashed, w, 0);
        std::free(dashed);
    } else {
        m_fillRegions[0].m_shape = art.Stroke(line, w, 2);
    }
    std::free(line);
}

// Asking also stores the present values, so a second call without a change in between returns
// false. Origin and matrix are not compared: the arms are built relative to the origin.
bool CKpMath2DAngle::IsGeometryChanged() {
    const Built now{vertex(), arm1(), arm2(), m_lineWidth, m_lineMode};
    const bool changed = !m_built || !(now == m_cache);
    m_built = true;
    m_cache = now;
    return changed;
}

void CKpMath2DAngle::PreparePickRegions() {
    Discipline::PreparePickRegions();
    // The slot takes the shape region 0 has at this moment, so the stroke must have been built
    // before.
    if (!m_fillRegions.empty()) m_pickSlots[0] = FillPickSlot{m_fillRegions[0].m_shape, m_lineColor};
}

// Applies the law of cosines to the points after the item matrix, so an uneven scale or a shear
// changes the result. The value lies between 0 and pi, whichever arm comes first. For the default
// points under an identity matrix the sides are a = 141.42, b = 100, c = 100, the cosine is 20000
// / 28284 = 0.7071, and the angle is 45 degrees.
double CKpMath2DAngle::MeasuredAngle() const {
    const QPointF origin(m_originX, m_originY);
    const QPointF v = m_matrix.map(QPointF(vertex()) + origin);
    const QPointF e1 = m_matrix.map(QPointF(arm1()) + origin);
    const QPointF e2 = m_matrix.map(QPointF(arm2()) + origin);
    const double a = std::hypot(e1.x() - v.x(), e1.y() - v.y());
    const double b = std::hypot(e2.x() - v.x(), e2.y() - v.y());
    const double c = std::hypot(e1.x() - e2.x(), e1.y() - e2.y());
    // Written as a negated comparison so that NaN is caught along with an arm of length 0, which
    // would otherwise divide by zero.
    if (!(a * b > 0) || !std::isfinite(a * b)) return 0;
    // Rounding can carry the cosine just past 1 for arms that nearly coincide.
    return std::acos(std::clamp((b * b + a * a - c * c) / (2 * a * b), -1.0, 1.0));
}

// A unit other than degrees and radians shows the degrees without a text; a
// precision outside 0 to 4 (as a stored -1) is held in that range.
QString CKpMath2DAngle::Label() const {
    const double radians = MeasuredAngle();
    if (m_unit == 1) return kp::plane::MeasureLabel(radians, m_prec, QStringLiteral("弧度"));
    return kp::plane::MeasureLabel(radians * 180.0 / kp::kPi, m_prec,
                                   m_unit == 0 ? QStringLiteral("°") : QString());
}

bool CKpMath2DAngle::drawObject(int32_t, int32_t, KpArtRect*) {
    // Cleared first, so it stays empty whenever no label is drawn.
    m_drawnLabel.clear();
    QPainter* painter = GetArtGraphics();
    if (!m_display || !painter || !kp::plane::CanDrawText()) return true;
    const QTransform& m = m_matrix;
    const double s = std::hypot(m.m11(), m.m21()), t = std::hypot(m.m12(), m.m22());
    QFont font(QStringLiteral("Arial"));
    // s and t are the lengths the matrix gives to the unit axes. Without zoom 6 * 1.414 rounds to
    // 8 pixels, at double zoom to 17; the lower bound of 1 covers a matrix that shrinks to
    // nothing.
    font.setPixelSize(std::max(1, int(std::lround(6 * std::hypot(s, t)))));
    m_drawnLabel = Label();
    painter->save();
    painter->setFont(font);
    painter->setPen(QColor::fromRgba(0xFFFF0000u));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // Upright at the vertex, not turned or zoomed by the item matrix.
    const QPointF at = m.map(QPointF(vertex()) + QPointF(m_originX, m_originY));
    // drawText places the baseline, so the ascent is added to put the top of the text at the
    // vertex.
    painter->drawText(QPointF(at.x(), at.y() + QFontMetricsF(font).ascent()), m_drawnLabel);
    painter->restore();
    return true;
}

// The order is the stored format: points 0, 1 and 2, then six integers, read back in the same
// sequence. Changing it on one side breaks existing data.
void CKpMath2DAngle::serialize(KpArchive& ar) {
    for (IInnerObject* v :
         {static_cast<IInnerObject*>(m_p0), static_cast<IInnerObject*>(m_p1), static_cast<IInnerObject*>(m_p2)})
        if (v) v->serialize(ar);
    if (ar.IsStoring()) {
        for (int32_t v : {m_lineWidth, m_lineMode, int32_t(m_display), int32_t(m_display2), m_prec, m_unit})
            ar.writeI32(v);
        return;
    }
    int32_t v[6];
    for (int32_t& x : v)
        x = ar.readI32();
    // The integers are read into a local array first, so an archive that ends early leaves these
    // six fields as they were.
    if (!ar.ok()) return;
    m_lineWidth = v[0], m_lineMode = v[1], m_display = v[2] != 0, m_display2 = v[3] != 0, m_prec = v[4], m_unit = v[5];
    if (!m_fillRegions.empty()) m_fillRegions[0].m_outlineWidth = m_lineWidth;
}

HRESULT CKpMath2DAngle::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WritePointChild(d, e, "ArtObj_Point0", m_p0);
    kp::plane::WritePointChild(d, e, "ArtObj_Point1", m_p1);
    kp::plane::WritePointChild(d, e, "ArtObj_Point2", m_p2);
    // The defaults given here match those in ItemFromXmlElement and have to be changed together.
    SetAttrInt(e, "ArtObj_Mode", m_lineMode, -1);
    SetAttrInt(e, "ArtObj_Width", m_lineWidth, -1);
    SetAttrBoolDefault(e, "ArtObj_Display", m_display, true);
    SetAttrBoolDefault(e, "ArtObj_DisplayAngle", m_display2, true);
    SetAttrInt(e, "ArtObj_Unit", m_unit, -1);
    SetAttrInt(e, "ArtObj_Prec", m_prec, -1);
    SetAttrColor(e, "LineColor", argbOf(m_lineColor), 0xFF000000u);
    return S_OK;
}

HRESULT CKpMath2DAngle::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    if (e.isNull()) return Discipline::ItemFromXmlElement(d, e, o);
    using namespace KpHelperXml;
    if (e.tagName() == QString::fromUtf16(kTypeName)) {
        // S_FALSE from the base class ends the load here with success; none of the angle's own
        // attributes are read then.
        if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
        kp::plane::ReadPointChild(d, e, "ArtObj_Point0", m_p0);
        kp::plane::ReadPointChild(d, e, "ArtObj_Point1", m_p1);
        kp::plane::ReadPointChild(d, e, "ArtObj_Point2", m_p2);
        m_lineMode = kp::plane::ReadInt(e, "ArtObj_Mode", -1);
        m_lineWidth = kp::plane::ReadInt(e, "ArtObj_Width", -1);
        m_display = GetAttrBoolDefault(e, "ArtObj_Display", true);
        m_display2 = GetAttrBoolDefault(e, "ArtObj_DisplayAngle", true);
        m_unit = kp::plane::ReadInt(e, "ArtObj_Unit", -1);
        m_prec = kp::plane::ReadInt(e, "ArtObj_Prec", -1);
        setArgb(m_lineColor, GetAttrColor(e, "LineColor", 0xFF000000u));
    } else {
        // An older canvas corner: the shared attributes, then its three
        // adjuster points as canvas positions (first arm end, vertex,
        // second arm end).
        LoadItemAttributes(d, e, o);
        if (int32_t(o) & loadBaseInformation) {
            QList<QPointF> points;
            GetAttrPointList(e, "Adjusters", points);
            if (points.size() >= 3) {
                const QPointF origin(m_originX, m_originY);
                IPoint* targets[3] = {m_p1, m_p0, m_p2};
                for (int i = 0; i < 3; ++i) {
                    // The arms are kept relative to the origin, so it is taken off after mapping:
                    // with an identity matrix and origin (50, 50), an adjuster at (150, 50)
                    // becomes (100, 0).
                    const QPointF p = m_matrix.map(points[i]) - origin;
                    SetRawPoint(targets[i], TruncClamp(p.x()), TruncClamp(p.y()));
                }
            } else {
                qCWarning(kp::numerion::mathLog) << "corner with" << points.size()
                                                 << "adjuster points; its default arms stay";
            }
            m_display = GetAttrBoolDefault(e, "ShowInformation", false);
            if (!e.firstChildElement("RenderProperty").isNull()) {
                uint32_t argb = argbOf(m_lineColor);
                kp::plane::ReadOlderLine(this->template facet<IKpRenderProperty>().get(), &m_lineWidth, &argb,
                                         &m_lineMode);
                setArgb(m_lineColor, argb);
            }
        }
    }
    // Both branches may have set m_lineWidth directly, so the region's copy follows here, and the
    // handles after it.
    if (!m_fillRegions.empty()) m_fillRegions[0].m_outlineWidth = m_lineWidth;
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

// --- property browsing ---------------------------------------------------------------------

namespace {
using T = CKpMath2DAngle;
// The vertex, property p0, is shown as the third control point, after the two arm ends.
constexpr kp::plane::PropertyLabel kLabels[] = {
    {T::DispLineWidth, "Width"},          {T::DispLineMode, "Line style"}, {T::DispDisplay, "Show angle"},
    {T::DispP1, "Control point1"},        {T::DispP2, "Control point2"},   {T::DispP0, "Control point3"},
    {T::DispUnit, "Angle units"},         {T::DispPrec, "Angle display accuracy"}, {T::DispLineColor, "Color"}};
constexpr kp::plane::PropertyValueName kValueNames[] = {
    KP_PLANE_LINE_STYLE_NAMES(T::DispLineMode),
    {T::DispUnit, 0, "Degree"},
    {T::DispUnit, 1, "Radian"},
    {T::DispPrec, 0, "Unit"},
    {T::DispPrec, 1, "Deci"},
    {T::DispPrec, 2, "Percent"},
    {T::DispPrec, 3, "Milli"},
    {T::DispPrec, 4, "Ten-thousandth"},
};
} // namespace

HRESULT CKpMath2DAngle::GetPropertyDisplayName(DISPID id, QString* name) {
    return kp::plane::PropertyDisplayName(kLabels, id, name);
}

HRESULT CKpMath2DAngle::GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) {
    return kp::plane::PredefinedStrings(kValueNames, id, strings, cookies);
}

HRESULT CKpMath2DAngle::GetPredefinedValue(DISPID id, DWORD cookie, KpVariant* value) {
    return kp::plane::PredefinedValue(kValueNames, id, cookie, value);
}

HRESULT CKpMath2DAngle::CreatePropertyValue(DISPID id, IUnknown** value) {
    // Cleared before the id is examined, so a refused id leaves null in the caller's pointer.
    if (value) *value = nullptr;
    if (id == DispLineColor) return kp::plane::FreshValue(kp::numerion::kValueColor, value);
    if (id == DispP0 || id == DispP1 || id == DispP2) return kp::plane::FreshValue(kp::numerion::kValuePoint, value);
    return E_FAIL;
}

// --- properties ------------------------------------------------------------------------------

HRESULT CKpMath2DAngle::put_linewidth(int32_t v) {
    // An unchanged value is answered with E_FAIL, before any notification starts.
    if (v == m_lineWidth) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispLineWidth, true, [&] {
        m_lineWidth = v;
        if (!m_fillRegions.empty()) m_fillRegions[0].m_outlineWidth = v;
        m_built = false;
        return S_OK;
    });
}

HRESULT CKpMath2DAngle::put_prec(int32_t v) {
    if (v == m_prec) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispPrec, true, [&] {
        // A precision outside 0 to 4 is ignored, yet the call still returns S_OK.
        if (v >= 0 && v <= 4) m_prec = v;
        return S_OK;
    });
}

// The arm end is given in item space and kept relative to the origin.
HRESULT CKpMath2DAngle::putArmEnd(DISPID id, IPoint* target, IKpPoint* value) {
    return kp::numerion::NotifiedPut(*this, id, true, [&] {
        float x = 0, y = 0;
        // With origin (50, 50), a given (150, 50) is stored as (100, 0). If no point can be read
        // from the value, the arm stays, and handles and bound points are refreshed all the same.
        if (kp::plane::PointOf(value, &x, &y))
            SetRawPoint(target, TruncClamp(double(x) - m_originX), TruncClamp(double(y) - m_originY));
        setControlEvent(HandleRotateCenter, 0, 0);
        UpdateBoundPoints();
        return S_OK;
    });
}

HRESULT CKpMath2DAngle::put_p0(IKpPoint* v) {
    // Putting the vertex moves the origin and leaves m_p0 alone, so both arms travel along and the
    // angle keeps its size.
    return kp::numerion::NotifiedPut(*this, DispP0, true, [&] {
        float x = 0, y = 0;
        if (kp::plane::PointOf(v, &x, &y)) setControlEvent(HandleCenter, TruncClamp(x), TruncClamp(y));
        setControlEvent(HandleRotateCenter, 0, 0);
        UpdateBoundPoints();
        return S_OK;
    });
}
