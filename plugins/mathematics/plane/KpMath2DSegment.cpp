/*
 * Keeps a line between two end points, both stored relative to the item origin, and draws it with
 * end dots or with arrowheads at one or both ends. Mouse creation, the property puts and the XML
 * loader change the points and the origin; rewriteHandles then derives the canvas handles from
 * them. UpdateFillRegions turns the same data into five shapes, and drawObject decides by flags
 * which of the conditional ones are painted. initObject has to run before loading, setting the
 * width or drawing, since these work on the point values and region records it creates.
 */
#include "plugins/mathematics/plane/KpMath2DSegment.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

using kp::plane::RawPoint;
using kp::plane::SetRawPoint;
using kp::plane::TruncClamp;

namespace {

// Applied to each side of the line, so an arrowhead opens 40 degrees in all.
constexpr double kWingAngle = 0.3490658503988659; // 20 degrees

// The arrow count is a template argument because the registration takes a plain creation function
// with no room for a parameter.
template <int Arrows>
HRESULT CreateArrowSegment(const IID& iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    CKpMath2DSegment* object = nullptr;
    const HRESULT hr = CKpMath2DSegment::createObject(&object);
    if (FAILED(hr)) return hr;
    object->MakeArrowClass(Arrows);
    const HRESULT query = object->QueryInterface(iid, out);
    // Gives up the reference held here: after a successful query the caller's own reference keeps
    // the object, after a failed one nothing here holds it.
    object->Release();
    return query;
}

} // namespace

// The flags exist only so that their initialisers register the two arrow classes during static
// initialisation. Both are the same C++ class and differ in what MakeArrowClass sets.
[[maybe_unused]] static const bool kpSegmentWith1ArrowRegistered = kp::numerion::RegisterMathClass(
    QString::fromUtf16(kSegmentWith1ArrowType), &CreateArrowSegment<1>, &kp::numerion::PrepareMathItem<CKpMath2DSegment>);
[[maybe_unused]] static const bool kpSegmentWith2ArrowRegistered = kp::numerion::RegisterMathClass(
    QString::fromUtf16(kSegmentWith2ArrowType), &CreateArrowSegment<2>, &kp::numerion::PrepareMathItem<CKpMath2DSegment>);

CKpMath2DSegment::CKpMath2DSegment() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Segment");
    InitArt();
}

CKpMath2DSegment::~CKpMath2DSegment() { releaseObject(); }

// Any count other than 1 gets the type name of the two-arrow class, while m_arrowType keeps the
// count as given.
void CKpMath2DSegment::MakeArrowClass(int32_t arrows) {
    m_arrowType = arrows;
    m_typeName = QString::fromUtf16(arrows == 1 ? kSegmentWith1ArrowType : kSegmentWith2ArrowType);
    // The string tables hold no names for the arrow classes.
    m_name.clear();
}

HRESULT CKpMath2DSegment::Clone(float dx, float dy, IKpPrimitiveItem** copy) {
    return kp::numerion::CopyThroughStoredText(this, QString::fromUtf16(kTypeName), false, Left, dx, dy, copy);
}

const kp::DispatchTable<CKpMath2DSegment>& CKpMath2DSegment::dispatchTable() {
    using T = CKpMath2DSegment;
    // Built once, on the first call, and shared by every segment afterwards.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispP1, u"p1", &T::get_p1, &T::put_p1)
            .property(DispColor, u"color", &T::get_color, &T::put_color)
            .property(DispWidth, u"width", &T::get_width, &T::put_width)
            .property(DispType, u"Type", &T::get_Type, &T::put_Type)
            .property(DispTextA, u"texta", &T::get_texta, &T::put_texta)
            .property(DispTextB, u"textb", &T::get_textb, &T::put_textb)
            .property(DispPSize, u"psize", &T::get_psize, &T::put_psize);
        return t;
    }();
    return table;
}

bool CKpMath2DSegment::initObject() {
    CArtInnerObj::initObject();
    // Values are created only when absent, so CreateStart can run initObject again on a live item:
    // it reuses the points and colour and resets what they hold.
    if (!m_p1) m_p1 = CreatePointValue();
    if (!m_p2) m_p2 = CreatePointValue();
    if (!m_color) m_color = CreateColorValue();
    const int32_t cx = TruncClamp(m_originX), cy = TruncClamp(m_originY);
    SetRawPoint(m_p1, cx + 50, cy + 50);
    SetRawPoint(m_p2, cx - 50, cy - 50);
    if (m_color) {
        m_color->setr(0), m_color->setg(0), m_color->setb(0), m_color->seta(255);
    }
    m_width = 1;
    m_style = 0;
    m_dotRadius = 5;
    // The order is fixed and used by index throughout: 0 the line, 1 and 2 the dots at the first
    // and second point, 3 and 4 the arrowheads at those points.
    m_fillRegions.assign(5, FillRegion{});
    InitFillRegions();
    for (size_t i = 0; i < m_fillRegions.size(); ++i) {
        m_fillRegions[i].m_color = m_color;
        // The dots are filled discs without an outline; the line and the heads follow the line
        // width. Everything but the line is conditional, with its m_filled flag set in drawObject.
        m_fillRegions[i].m_outlineWidth = (i == 1 || i == 2) ? 0 : m_width;
        m_fillRegions[i].m_conditional = i > 0;
    }
    // Forces the next IsGeometryChanged to answer true, whatever the cache still holds.
    m_built = false;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DSegment::releaseObject() {
    ValueManager().ReleaseValue(m_p1);
    ValueManager().ReleaseValue(m_p2);
    m_p1 = m_p2 = nullptr;
    // The line colour is every record's colour: the fill data gives it back.
    bool inRegions = false;
    // Has to be looked up before ReleaseFillData. Without the test, a colour shared with the
    // records would be released twice; without the release below, one that no record holds would
    // never be given back.
    for (const FillRegion& r : m_fillRegions)
        inRegions = inRegions || r.m_color == m_color;
    ReleaseFillData();
    if (!inRegions) ValueManager().ReleaseValue(m_color);
    m_color = nullptr;
}

// Handles are canvas positions: with the origin at (100, 80), a point (50, -50) gives the handle
// (150, 30). The sums are taken in double, so they cannot overflow int32 before TruncClamp.
void CKpMath2DSegment::rewriteHandles() {
    if (m_controlX.size() < 2 || m_controlY.size() < 2) {
        m_controlX.resize(2, 0);
        m_controlY.resize(2, 0);
    }
    const QPoint a = point1(), b = point2();
    m_controlX[0] = TruncClamp(a.x() + double(m_originX));
    m_controlY[0] = TruncClamp(a.y() + double(m_originY));
    m_controlX[1] = TruncClamp(b.x() + double(m_originX));
    m_controlY[1] = TruncClamp(b.y() + double(m_originY));
}

// For the centre, x and y are a canvas position and become the new origin; for handles 0 and 1
// they are relative to the origin. The centre case returns without touching the handle lists.
// Other handle values move nothing and only rewrite the lists, which is why callers send
// HandleRotateCenter with zeros.
void CKpMath2DSegment::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    if (handle == 0) SetRawPoint(m_p1, x, y);
    else if (handle == 1) SetRawPoint(m_p2, x, y);
    rewriteHandles();
}

KpArtRect CKpMath2DSegment::getMinRect() {
    const QPoint a = point1(), b = point2();
    // 20 is the longest wing ArrowWings produces, so the heads stay inside. Ends at (50, 50) and
    // (-50, -50) with width 1 give a rectangle from -71 to 71 both ways, relative to the origin.
    const int32_t grow = m_width + 20;
    return KpArtRect{std::min(a.x(), b.x()) - grow, std::min(a.y(), b.y()) - grow, std::max(a.x(), b.x()) + grow,
                     std::max(a.y(), b.y()) + grow};
}

bool CKpMath2DSegment::mouseMove(KpArtPoint point, uint32_t) {
    if (m_finished) return true;
    SetRawPoint(m_p2, point.x, point.y);
    return true;
}

bool CKpMath2DSegment::mouseDown(KpArtPoint point, uint32_t) {
    if (m_finished) return true;
    if (m_presses == 0) {
        // The first press puts both ends on one spot; mouseMove then pulls the second away.
        setPoints(QPoint(point.x, point.y), QPoint(point.x, point.y));
    } else {
        // The second press moves the origin to the middle without moving the line. With the origin
        // at (100, 100) and ends (0, 0) and (60, 40), the canvas ends are (100, 100) and (160,
        // 140) and the middle is (130, 120), so the ends become (-30, -20) and (30, 20). An odd
        // sum loses its half, but both ends subtract the same middle, so their canvas positions
        // hold. The old origin must be read before the centre event replaces it.
        const QPoint o(TruncClamp(m_originX), TruncClamp(m_originY));
        const QPoint a = point1() + o, b = point2() + o;
        const QPoint c((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        setPoints(a - c, b - c);
        setControlEvent(HandleCenter, c.x(), c.y());
    }
    ++m_presses;
    return true;
}

HRESULT CKpMath2DSegment::CreateStart(float x, float y, uint64_t flags, float pressure, LONG reserved) {
    initObject();
    Discipline::CreateStart(x, y, flags, pressure, reserved);
    // The origin goes to the press position first, so the point handed to mouseDown comes out as
    // (0, 0) and both ends start on the origin. m_presses must be 0 by then to reach the
    // first-press branch.
    setControlEvent(HandleCenter, TruncClamp(x), TruncClamp(y));
    m_finished = 0;
    m_presses = 0;
    mouseDown(KpArtPoint{TruncClamp(x) - TruncClamp(m_originX), TruncClamp(y) - TruncClamp(m_originY)}, 0);
    return S_OK;
}

HRESULT CKpMath2DSegment::CreateDrag(float x, float y, uint64_t, float, LONG) {
    UpdateBoundPoints();
    mouseMove(KpArtPoint{TruncClamp(x) - TruncClamp(m_originX), TruncClamp(y) - TruncClamp(m_originY)}, 0);
    UpdateBoundPoints();
    Refresh();
    return S_OK;
}

HRESULT CKpMath2DSegment::CreateEnd(float x, float y, uint64_t, float, LONG) {
    UpdateBoundPoints();
    setControlEvent(HandleRotateCenter, 0, 0);
    // Makes the mouseDown below take its recentring branch, which ignores the position passed in:
    // the second end stays where the last drag put it.
    m_presses = 1;
    const QPoint d = point2() - point1();
    // A click or tiny drag gets the default diagonal instead. An offset of (15, -19) is replaced,
    // one of (20, 0) is kept.
    if (std::max(std::abs(d.x()), std::abs(d.y())) < 20) setPoints(QPoint(50, 50), QPoint(-50, -50));
    mouseDown(KpArtPoint{TruncClamp(x) - TruncClamp(m_originX), TruncClamp(y) - TruncClamp(m_originY)}, 0);
    // Recentring moved the origin after the handles were last written, so they are derived again
    // here.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    // Set last, because mouseDown and mouseMove do nothing once the item is finished.
    m_finished = 1;
    Refresh();
    return S_OK;
}

void CKpMath2DSegment::ArrowWings(const QPointF& tip, const QPointF& other, QPointF* left, QPointF* right) {
    const double length = std::hypot(other.x() - tip.x(), other.y() - tip.y());
    // Wings take half the line, rounded down, up to 20: a length of 30 gives 15, a length of 100
    // gives 20. Below a length of 2 the wing is 0 and both wing ends fall on the tip.
    const double wing = std::min(20.0, std::floor(length / 2));
    double a = 0;
    if (length > 0) {
        // asin covers only the right half of the circle, so directions to the left are mirrored.
        // From (0, 0) towards (-3, 4) the ratio is 0.8 and asin gives 0.927; pi minus that is
        // 2.214, whose cosine is -0.6 as needed. The clamp keeps rounding from pushing the ratio
        // past 1, where asin yields NaN.
        a = std::asin(std::clamp((other.y() - tip.y()) / length, -1.0, 1.0));
        if (other.x() < tip.x()) a = kp::kPi - a;
    }
    *left = tip + wing * QPointF(std::cos(a - kWingAngle), std::sin(a - kWingAngle));
    *right = tip + wing * QPointF(std::cos(a + kWingAngle), std::sin(a + kWingAngle));
}

void CKpMath2DSegment::UpdateFillRegions() {
    ClearFillRegionBuffers();
    if (m_fillRegions.size() < 5) return;
    CArt2D& art = *GetArt();
    const QPointF a = point1(), b = point2();
    m_fillRegions[0].m_shape = kp::plane::OutlineOf(art, kp::plane::LinePath(a, b), m_width, m_style);
    // The end dots stay round however the figure is scaled.
    m_fillRegions[1].m_shape = kp::plane::RoundDot(art, QPointF(int32_t(a.x()), int32_t(a.y())), m_dotRadius, m_matrix);
    m_fillRegions[2].m_shape = kp::plane::RoundDot(art, QPointF(int32_t(b.x()), int32_t(b.y())), m_dotRadius, m_matrix);
    // Both heads are built whatever the arrow type is, as drawObject picks the ones to fill. The
    // path runs wing, tip, wing, giving an open V.
    for (int head = 0; head < 2; ++head) {
        const QPointF tip = head == 0 ? a : b, other = head == 0 ? b : a;
        QPointF wing[3];
        ArrowWings(tip, other, &wing[0], &wing[2]);
        wing[1] = tip;
        m_fillRegions[3 + head].m_shape =
            kp::plane::OutlineOf(art, kp::plane::PolylinePath(wing, 3), m_width, m_style);
    }
}

// Asking also stores the current state, so a second call with nothing altered in between answers
// false. The translation is zeroed in the key, so that moving the item does not rebuild its
// shapes; scale and rotation stay in it because the dots are built from the matrix.
bool CKpMath2DSegment::IsGeometryChanged() {
    const QTransform& m = m_matrix;
    const Built now{point1(), point2(), m_width, m_style, m_dotRadius, m_arrowType,
                    QTransform(m.m11(), m.m12(), m.m21(), m.m22(), 0, 0)};
    const bool changed = !m_built || !(now == m_cache);
    m_built = true;
    m_cache = now;
    return changed;
}

void CKpMath2DSegment::PreparePickRegions() {
    Discipline::PreparePickRegions();
    // Comes after the base call so that slot 0 ends up with the line's current shape and colour.
    if (!m_fillRegions.empty()) m_pickSlots[0] = FillPickSlot{m_fillRegions[0].m_shape, m_color};
}

bool CKpMath2DSegment::drawObject(int32_t, int32_t, KpArtRect*) {
    if (m_fillRegions.size() < 5) return false;
    // Dots show only on a segment without arrows whose width has not been set through put_width,
    // which turns m_intelligent on. Type 1 fills the head at the first point, type 2 both.
    const bool dots = !(m_arrowType > 0 || m_intelligent);
    m_fillRegions[1].m_filled = m_fillRegions[2].m_filled = dots;
    m_fillRegions[3].m_filled = m_arrowType != 0;
    m_fillRegions[4].m_filled = m_arrowType == 2;
    QPainter* painter = GetArtGraphics();
    if (!painter) return true;
    // OnBeginFillRegion and OnEndFillRegion build their transforms on this one, so it is recorded
    // before the early return for segments without names.
    m_paintBase = painter->worldTransform();
    if ((m_nameA.isEmpty() && m_nameB.isEmpty()) || !kp::plane::CanDrawText()) return true;
    // The names, unrotated, at the end points under the item matrix.
    const QTransform& m = m_matrix;
    const double sa = std::hypot(m.m11(), m.m21()), sb = std::hypot(m.m12(), m.m22());
    QFont font(QStringLiteral("Arial"));
    // The size follows the item's scale: unscaled it is 6 times the root of 2, rounded to 8
    // pixels, and at double scale 17. The floor of 1 is there because QFont does not accept a
    // pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(6 * std::hypot(sa, sb)))));
    painter->save();
    painter->setFont(font);
    painter->setPen(QColor::fromRgba(0xFFFF0000u));
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetricsF metrics(font);
    const QPointF origin(m_originX, m_originY);
    for (int i = 0; i < 2; ++i) {
        const QString& text = i == 0 ? m_nameA : m_nameB;
        if (text.isEmpty()) continue;
        const QPointF at = m.map(QPointF(i == 0 ? point1() : point2()) + origin);
        // drawText places the baseline, so adding the ascent puts the top of the text at the end
        // point.
        painter->drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
    }
    painter->restore();
    return true;
}

void CKpMath2DSegment::OnBeginFillRegion(int32_t region) {
    if (region != 1 && region != 2) return;
    QPainter* painter = GetArtGraphics();
    if (!painter) return;
    const QTransform& m = m_matrix;
    // The mean of the two axis scales serves both directions: an item stretched 3 times across and
    // 1 down gets a zoom of 2.
    const double zoom = (std::hypot(m.m11(), m.m21()) + std::hypot(m.m12(), m.m22())) / 2;
    const QPointF p = QPointF(region == 1 ? point1() : point2()) + QPointF(m_originX, m_originY);
    const QPointF placed = m.map(p);
    // QTransform products apply from left to right: the end point goes to zero, is scaled evenly
    // there, moves to its place under the item matrix, and then passes through the painter's base
    // transform. Scaling before the first shift would move the dot off its point.
    painter->setWorldTransform(QTransform::fromTranslate(-p.x(), -p.y()) * QTransform::fromScale(zoom, zoom) *
                               QTransform::fromTranslate(placed.x(), placed.y()) * m_paintBase);
}

void CKpMath2DSegment::OnEndFillRegion(int32_t region) {
    if (region != 1 && region != 2) return;
    // Puts the full item matrix back after a dot, so that the even zoom does not carry over to
    // what is drawn next.
    if (QPainter* painter = GetArtGraphics()) painter->setWorldTransform(m_matrix * m_paintBase);
}

void CKpMath2DSegment::serialize(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeI32(m_style);
        ar.writeI32(m_width);
        ar.writeString(m_nameA);
        ar.writeString(m_nameB);
        ar.writeI32(m_dotRadius);
    } else {
        // Reads follow the writing order exactly. All fields go into locals first, so a failed
        // read leaves the segment as it was and the points and colour are not read.
        const int32_t style = ar.readI32(), width = ar.readI32();
        const QString a = ar.readString(), b = ar.readString();
        const int32_t radius = ar.readI32();
        if (!ar.ok()) return;
        m_style = style, m_width = width, m_nameA = a, m_nameB = b, m_dotRadius = radius;
    }
    for (IInnerObject* v : {static_cast<IInnerObject*>(m_p1), static_cast<IInnerObject*>(m_p2),
                            static_cast<IInnerObject*>(m_color)})
        if (v) v->serialize(ar);
}

HRESULT CKpMath2DSegment::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WritePointChild(d, e, "ArtObj_Point1", m_p1);
    kp::plane::WritePointChild(d, e, "ArtObj_Point2", m_p2);
    kp::plane::WriteColorChild(d, e, "ArtObj_Color1", m_color);
    SetAttrInt(e, "ArtObj_Style", m_style, -1);
    SetAttrInt(e, "ArtObj_Width", m_width, -1);
    // The names share their keys with the points but do not clash: the points are child elements,
    // the names attributes. The last arguments equal the fallbacks used on loading; change them in
    // pairs.
    SetAttrString(e, "ArtObj_Point1", m_nameA, QString());
    SetAttrString(e, "ArtObj_Point2", m_nameB, QString());
    SetAttrInt(e, "ArtObj_PointWidth", m_dotRadius, -1);
    SetAttrInt(e, "ArtObj_ArrowType", m_arrowType, 0);
    return S_OK;
}

HRESULT CKpMath2DSegment::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    if (e.isNull()) return Discipline::ItemFromXmlElement(d, e, o);
    const QString name = e.tagName();
    const bool own = name == QString::fromUtf16(kTypeName) || name == QString::fromUtf16(kSegmentWith1ArrowType) ||
                     name == QString::fromUtf16(kSegmentWith2ArrowType);
    if (own) {
        // S_FALSE from the base ends the load with success, before any of the segment's own data
        // is read.
        if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
        kp::plane::ReadPointChild(d, e, "ArtObj_Point1", m_p1);
        kp::plane::ReadPointChild(d, e, "ArtObj_Point2", m_p2);
        kp::plane::ReadColorChild(d, e, "ArtObj_Color1", m_color);
        m_style = kp::plane::ReadInt(e, "ArtObj_Style", -1);
        m_width = kp::plane::ReadInt(e, "ArtObj_Width", -1);
        KpHelperXml::GetAttrString(e, "ArtObj_Point1", m_nameA, QString());
        KpHelperXml::GetAttrString(e, "ArtObj_Point2", m_nameB, QString());
        m_dotRadius = kp::plane::ReadInt(e, "ArtObj_PointWidth", -1);
        m_arrowType = kp::plane::ReadInt(e, "ArtObj_ArrowType", 0);
    } else {
        // An older canvas segment: the shared attributes, then its two
        // adjuster points as canvas positions.
        LoadItemAttributes(d, e, o);
        if (int32_t(o) & loadBaseInformation) {
            QList<QPointF> points;
            KpHelperXml::GetAttrPointList(e, "Adjusters", points);
            if (points.size() >= 2) {
                const QPointF origin(m_originX, m_originY);
                const QPointF a = m_matrix.map(points[0]), b = m_matrix.map(points[1]);
                // The mapped adjusters are canvas positions, so the origin is taken off: (160,
                // 140) with the origin at (100, 100) is stored as (60, 40).
                SetRawPoint(m_p1, TruncClamp(a.x() - origin.x()), TruncClamp(a.y() - origin.y()));
                SetRawPoint(m_p2, TruncClamp(b.x() - origin.x()), TruncClamp(b.y() - origin.y()));
            } else {
                qCWarning(kp::numerion::mathLog) << "segment without two adjuster points; its default points stay";
            }
            // The line as the older shape drew it: the render property the
            // shared attributes just read.
            if (!e.firstChildElement("RenderProperty").isNull()) {
                if (auto render = this->template facet<IKpRenderProperty>()) {
                    ULONG argb = 0;
                    const bool coloured = SUCCEEDED(render->GetDrawColor(&argb));
                    kp::plane::ReadOlderLine(render.get(), &m_width, nullptr, &m_style);
                    if (coloured && m_color) {
                        // Unpacks alpha, red, green and blue from the top byte down: 0xFF336699
                        // gives 255, 51, 102 and 153.
                        m_color->seta(int(argb >> 24)), m_color->setr(int((argb >> 16) & 0xFF));
                        m_color->setg(int((argb >> 8) & 0xFF)), m_color->setb(int(argb & 0xFF));
                    }
                }
            } else {
                qCWarning(kp::numerion::mathLog) << "segment without a render property; its line keeps the defaults";
            }
        }
    }
    // The records keep their own copy of the width, so it is passed on to the line and both heads.
    // The dots stay at 0.
    for (int i : {0, 3, 4})
        m_fillRegions[size_t(i)].m_outlineWidth = m_width;
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

// Copies are made under the item's own type name, so that a segment with
// arrows stays one.
HRESULT CKpMath2DSegment::put_p0(IKpPoint* v) {
    return kp::numerion::NotifiedPut(*this, DispP0, true, [&] {
        float x = 0, y = 0;
        // When no point can be read, nothing moves and the put still succeeds. Otherwise the
        // origin itself goes to the new place, and the second point, stored as an offset, travels
        // with it. To place both ends, set p0 first: p0 at (10, 20), then p1 at (40, 60), stores
        // (30, 40).
        if (kp::plane::PointOf(v, &x, &y)) {
            m_originX = x;
            m_originY = y;
            SetRawPoint(m_p1, 0, 0);
        }
        return S_OK;
    });
}

HRESULT CKpMath2DSegment::put_p1(IKpPoint* v) {
    return kp::numerion::NotifiedPut(*this, DispP1, true, [&] {
        float x = 0, y = 0;
        // p1 arrives as a canvas position and leaves the origin alone, unlike p0.
        if (kp::plane::PointOf(v, &x, &y))
            SetRawPoint(m_p2, TruncClamp(double(x) - m_originX), TruncClamp(double(y) - m_originY));
        setControlEvent(HandleRotateCenter, 0, 0);
        UpdateBoundPoints();
        return S_OK;
    });
}

HRESULT CKpMath2DSegment::put_width(int32_t v) {
    // An equal value is refused before NotifiedPut, so E_FAIL here means nothing changed.
    if (v == m_width) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispWidth, true, [&] {
        m_width = v;
        for (int i : {0, 3, 4})
            m_fillRegions[size_t(i)].m_outlineWidth = v;
        // From now on drawObject leaves out the end dots.
        m_intelligent = true;
        return S_OK;
    });
}

// Writes straight into the field passed as stored, so id has to name the property that belongs to
// that field. An unchanged text returns E_FAIL without entering NotifiedPut.
HRESULT CKpMath2DSegment::putText(DISPID id, QString& stored, const QString& value) {
    if (value == stored) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, id, true, [&] {
        stored = value;
        return S_OK;
    });
}
