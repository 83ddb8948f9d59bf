/*
 * Builds, edits, draws and stores two sorts of polygon: free ones, which keep a point value per
 * corner, and a regular one, which keeps a single vertex and a side count and works out the rest.
 * Stored points are relative to the item origin, while m_controlX and m_controlY hold the same
 * points with the origin added. Those handle positions are derived data, so code that moves a
 * point calls rewriteHandles and then UpdateBoundPoints. Corners and ShapeKey describe the current
 * shape from the stored points. The fixed-sided kinds are registered during static initialisation
 * and share the regular polygon's class.
 */
#include "plugins/mathematics/plane/KpMath2DPolygonItems.h"

#include "art/Art2D.h"
#include "art/ArtMath.h"
#include "helpers/KpHelperXml.h"

#include <cmath>
#include <cstdlib>
#include <utility>

using kp::plane::ReadFigureInt;
using kp::plane::TruncClamp;

namespace {

void WriteInts(const kp::xml::Element& e, std::initializer_list<std::pair<const char*, int32_t>> values) {
    for (const auto& [name, value] : values)
        KpHelperXml::SetAttrInt(e, name, value, -1);
}

// The three fixed-sided polygon factories: the polygon class under the
// kind's type name with its starting sides.
template <int Sides>
struct NormalPolygon;
// The primary template is declared without a body, so asking for a side count with no entry below
// fails to compile instead of registering a nameless kind. Names exist for 3 to 8 sides.
#define KP_NORMAL_POLYGON(Sides, Name)                                                                             \
    template <>                                                                                                   \
    struct NormalPolygon<Sides> {                                                                                 \
        static constexpr char16_t kName[] = Name;                                                                 \
    };
KP_NORMAL_POLYGON(3, u"KpMath2DNormalTrilateral")
KP_NORMAL_POLYGON(4, u"KpMath2DNormalQuadrilateral")
KP_NORMAL_POLYGON(5, u"KpMath2DNormalPentagon")
KP_NORMAL_POLYGON(6, u"KpMath2DNormalHexagon")
KP_NORMAL_POLYGON(7, u"KpMath2DNormalHeptagon")
KP_NORMAL_POLYGON(8, u"KpMath2DNormalOctagon")
#undef KP_NORMAL_POLYGON

template <int Sides>
HRESULT CreateNormalPolygon(const IID& iid, void** out) {
    // The result is cleared before anything can fail, so a failed creation leaves the caller with
    // null and not a stale pointer.
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    CKpMath2DPolygon* object = nullptr;
    const HRESULT hr = CKpMath2DPolygon::createObject(&object);
    if (FAILED(hr)) return hr;
    // This replaces the five sides and the vertex that initObject sets, so it has to follow that
    // start state and precede handing the object out.
    object->MakeNormalClass(QString::fromUtf16(NormalPolygon<Sides>::kName), Sides);
    // The caller's reference comes from QueryInterface. Release then gives up the one held here,
    // so a refused interface leaves no reference behind.
    const HRESULT query = object->QueryInterface(iid, out);
    object->Release();
    return query;
}

template <int Sides>
bool RegisterNormalPolygon() {
    return kp::numerion::RegisterMathClass(QString::fromUtf16(NormalPolygon<Sides>::kName), &CreateNormalPolygon<Sides>,
                                           &kp::numerion::PrepareMathItem<CKpMath2DPolygon>);
}

// pi as the stored polygons were drawn with.
constexpr double kPolygonPi = 3.14159265358;

} // namespace

// The variable exists for the side effect of its initialiser. The && chain registers in order and
// stops at the first false, so a kind that fails to register also keeps the later ones from being
// tried.
[[maybe_unused]] static const bool kpNormalPolygonsRegistered = RegisterNormalPolygon<3>() && RegisterNormalPolygon<4>() &&
                                                                RegisterNormalPolygon<5>() && RegisterNormalPolygon<6>() &&
                                                                RegisterNormalPolygon<7>() && RegisterNormalPolygon<8>();

// ============================================================================================
// free quadrilateral and pentagon

template <class T, class I, int N>
const kp::DispatchTable<T>& CKpMath2DFreePolygon<T, I, N>::dispatchTable() {
    // Built once, on the first call, and then shared by the objects of class T.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        T::AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::template put_width<DispLineWidth>)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::template put_linemode<DispLineMode>);
        static const char16_t* const kNames[] = {u"p0", u"p1", u"p2", u"p3", u"p4"};
        // Expands to one property call per vertex, K running from 0 to N-1, because the accessors
        // take the index as a template argument. The name list has five entries, so a larger N
        // needs more names. Ids follow from N: with 4 vertices p0 to p3 are 5203 to 5206 and color
        // is 5207; with 5 vertices color moves to 5208.
        [&]<size_t... K>(std::index_sequence<K...>) {
            (t.property(DISPID(DispP0 + K), kNames[K], &T::template getVertex<int(K)>, &T::template putVertex<int(K)>),
             ...);
        }(std::make_index_sequence<N>{});
        t.property(DispColor, u"color", &T::get_color, &T::template put_color<DispColor>)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::template put_IsFill<DispIsFill>);
        return t;
    }();
    return table;
}

template <class T, class I, int N>
bool CKpMath2DFreePolygon<T, I, N>::initObject() {
    this->InitFigure(2);
    const std::array<QPoint, N> start = StartVertices();
    for (int i = 0; i < N; ++i) {
        // A point that already exists is reused and just given its starting position, so a
        // repeated initialisation does not replace it.
        if (!m_vertex[i]) m_vertex[i] = this->CreatePointValue();
        setVertex(i, start[size_t(i)]);
    }
    // Handles are computed from the vertices, so this must come after the loop has placed all of
    // them.
    rewriteHandles();
    this->UpdateBoundPoints();
    return true;
}

template <>
std::array<QPoint, 4>
CKpMath2DFreePolygon<CKpMath2DQuadrangle, kp::numerion::KindInterface<u"KpMath2DQuadrangle">, 4>::StartVertices() {
    // A trapezoid with its base on the origin line: the base runs from x 0 to 100, the top edge
    // from 20 to 80, and y is negative upwards.
    return {QPoint(0, 0), QPoint(20, -100), QPoint(80, -100), QPoint(100, 0)};
}

template <>
std::array<QPoint, 5>
CKpMath2DFreePolygon<CKpMath2DPentagon, kp::numerion::KindInterface<u"KpMath2DPentagon">, 5>::StartVertices() {
    return {QPoint(0, 0), QPoint(0, -120), QPoint(120, 0), QPoint(100, 20), QPoint(50, 40)};
}

template <class T, class I, int N>
void CKpMath2DFreePolygon<T, I, N>::releaseObject() {
    // Clearing each pointer lets initObject see that the point is gone and create a new one.
    for (IPoint*& p : m_vertex) {
        ValueManager().ReleaseValue(p);
        p = nullptr;
    }
    this->ReleaseFigure();
}

// Adds the origin to each vertex: origin (200, 300) and vertex (20, -100) give the handle (220,
// 200). The sum is made in double, so large coordinates cannot overflow an int before the
// conversion.
template <class T, class I, int N>
void CKpMath2DFreePolygon<T, I, N>::rewriteHandles() {
    this->m_controlX.resize(N, 0);
    this->m_controlY.resize(N, 0);
    for (int i = 0; i < N; ++i) {
        this->m_controlX[i] = TruncClamp(double(vertex(i).x()) + this->m_originX);
        this->m_controlY[i] = TruncClamp(double(vertex(i).y()) + this->m_originY);
    }
}

template <class T, class I, int N>
void CKpMath2DFreePolygon<T, I, N>::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    // Moving the centre changes the origin alone. The vertices are relative to it and need no
    // change, but the handle arrays keep their old values until the next rewriteHandles.
    if (handle == CArtInnerObj::HandleCenter) {
        this->m_originX = float(x);
        this->m_originY = float(y);
        return;
    }
    // x and y are taken as item-relative and stored without subtracting the origin. A handle
    // outside 0 to N-1 changes no vertex and just has the handles recomputed.
    if (handle >= 0 && handle < N) setVertex(handle, QPoint(x, y));
    rewriteHandles();
}

template <class T, class I, int N>
QList<QPoint> CKpMath2DFreePolygon<T, I, N>::Corners() {
    QList<QPoint> corners;
    for (int i = 0; i < N; ++i)
        corners.append(vertex(i));
    return corners;
}

// Flattens the corners to x0, y0, x1, y1 and so on. Origin, colour and line settings are left out,
// so moving the whole item gives the same key.
template <class T, class I, int N>
std::vector<int32_t> CKpMath2DFreePolygon<T, I, N>::ShapeKey() {
    std::vector<int32_t> key;
    for (int i = 0; i < N; ++i)
        key.push_back(vertex(i).x()), key.push_back(vertex(i).y());
    return key;
}

template <class T, class I, int N>
void CKpMath2DFreePolygon<T, I, N>::serialize(KpArchive& ar) {
    // Colour, then points, then the three integers is the stream layout, and reading follows the
    // same order. A missing colour or point writes nothing, so both sides must hold the same
    // objects for the data to line up.
    if (this->m_fillColor) this->m_fillColor->serialize(ar);
    for (IPoint* p : m_vertex)
        if (p) p->serialize(ar);
    if (ar.IsStoring()) {
        ar.writeI32(this->m_lineWidth);
        ar.writeI32(this->m_lineMode);
        ar.writeI32(this->m_fill);
        return;
    }
    // Read into locals so that a short or damaged archive leaves the old integers in place.
    // Declarators are evaluated from left to right, which keeps the reads in the order they were
    // written.
    const int32_t width = ar.readI32(), mode = ar.readI32(), fill = ar.readI32();
    if (!ar.ok()) return;
    this->m_lineWidth = width, this->m_lineMode = mode, this->m_fill = fill;
}

template <class T, class I, int N>
HRESULT CKpMath2DFreePolygon<T, I, N>::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                        SaveFileOption o) {
    CKpMath2DFilledFigure<T, I>::Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", this->m_fillColor);
    for (int i = 0; i < N; ++i) {
        // The name is kept in a local because constData points into it and must stay valid during
        // the call. The loader builds the same names, ArtObj_Point0 upwards.
        const QByteArray name = "ArtObj_Point" + QByteArray::number(i);
        kp::plane::WritePointChild(d, e, name.constData(), m_vertex[i]);
    }
    WriteInts(e, {{"ArtObj_Width", this->m_lineWidth}, {"ArtObj_Mode", this->m_lineMode}, {"ArtObj_Fill", this->m_fill}});
    return S_OK;
}

template <class T, class I, int N>
HRESULT CKpMath2DFreePolygon<T, I, N>::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                          LoadFileOption o) {
    // Without an element the base class does all the work, and neither handles nor bounds are
    // refreshed here.
    if (e.isNull()) return CKpMath2DFilledFigure<T, I>::Discipline::ItemFromXmlElement(d, e, o);
    // The quadrilateral answers true for every element name but its own type name; the pentagon
    // always answers false and so takes this first branch.
    if (!ReadsOlderShape(e.tagName())) {
        // S_FALSE from the base ends the load with the figure's own values untouched, and is
        // reported to the caller as S_OK.
        if (CKpMath2DFilledFigure<T, I>::Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
        kp::plane::ReadColorChild(d, e, "ArtObj_Color", this->m_fillColor);
        for (int i = 0; i < N; ++i) {
            const QByteArray name = "ArtObj_Point" + QByteArray::number(i);
            kp::plane::ReadPointWithin(d, e, name.constData(), m_vertex[i]);
        }
        this->m_lineWidth = ReadFigureInt(e, "ArtObj_Width");
        // The outline record keeps its own copy of the line width, so it has to follow each load
        // of m_lineWidth.
        this->m_fillRegions[0].m_outlineWidth = this->m_lineWidth;
        this->m_lineMode = ReadFigureInt(e, "ArtObj_Mode");
        this->m_fill = ReadFigureInt(e, "ArtObj_Fill");
    } else {
        // An older canvas shape (an isosceles trapezoid, a rhombus, a
        // plane): its first adjusters are the corners on the canvas.
        this->LoadItemAttributes(d, e, o);
        if (int32_t(o) & loadBaseInformation) {
            const kp::plane::OlderShape s =
                kp::plane::ReadOlderShape(e, this->m_matrix, this->template facet<IKpRenderProperty>().get());
            // Surplus adjusters are ignored. Each one used becomes origin-relative: origin (50,
            // 60) and adjuster (70, 10) give the vertex (20, -50).
            if (s.adjusters.size() >= N) {
                // The corners are canvas positions: the item matrix is left plain.
                this->m_matrix = QTransform();
                for (int i = 0; i < N; ++i)
                    setVertex(i, QPoint(TruncClamp(s.adjusters[i].x() - this->m_originX),
                                        TruncClamp(s.adjusters[i].y() - this->m_originY)));
            } else {
                qCWarning(kp::numerion::mathLog) << "older shape" << e.tagName() << "has" << s.adjusters.size()
                                                 << "adjuster points, not" << N << "; the starting corners stay";
            }
            this->TakeOlderShape(s, false);
            this->m_fillRegions[0].m_outlineWidth = this->m_lineWidth;
        }
    }
    // Called for its rewriteHandles step, since both branches may have changed the vertices. The
    // bounds are updated after it.
    this->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    this->UpdateBoundPoints();
    return S_OK;
}

// The vertex takes the point's x and y, item-relative; no unchanged test.
template <class T, class I, int N>
template <int K>
HRESULT CKpMath2DFreePolygon<T, I, N>::putVertex(IKpPoint* v) {
    return kp::numerion::NotifiedPut(this->self(), DISPID(DispP0 + K), true, [&] {
        float x = 0, y = 0;
        // When no coordinates can be taken from v the vertex stays as it is, yet the handles and
        // bounds are still refreshed and the put returns S_OK.
        if (kp::plane::PointOf(v, &x, &y)) setVertex(K, QPoint(TruncClamp(x), TruncClamp(y)));
        rewriteHandles();
        this->UpdateBoundPoints();
        return S_OK;
    });
}

// The template's members are defined in this source file, so other units link against these two
// instantiations. They must stay below the StartVertices specialisations, because initObject uses
// those and a specialisation has to be declared before its first use.
template class CKpMath2DFreePolygon<CKpMath2DQuadrangle, kp::numerion::KindInterface<u"KpMath2DQuadrangle">, 4>;
template class CKpMath2DFreePolygon<CKpMath2DPentagon, kp::numerion::KindInterface<u"KpMath2DPentagon">, 5>;

CKpMath2DQuadrangle::CKpMath2DQuadrangle() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Arbitrary quadrilateral");
    // Called from the most derived constructor, so a virtual call made during InitArt reaches the
    // overrides of this class.
    InitArt();
}

// Released here and not in a base destructor, where virtual calls would no longer reach the
// overrides of the polygon classes.
CKpMath2DQuadrangle::~CKpMath2DQuadrangle() { releaseObject(); }

CKpMath2DPentagon::CKpMath2DPentagon() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Arbitrary pentagon");
    InitArt();
}

CKpMath2DPentagon::~CKpMath2DPentagon() { releaseObject(); }

// ============================================================================================
// regular polygon

CKpMath2DPolygon::CKpMath2DPolygon() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Regular polygon");
    InitArt();
}

CKpMath2DPolygon::~CKpMath2DPolygon() { releaseObject(); }

const kp::DispatchTable<CKpMath2DPolygon>& CKpMath2DPolygon::dispatchTable() {
    using T = CKpMath2DPolygon;
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_width)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode<DispLineMode>)
            .property(DispCircle, u"circle", &T::get_circle, &T::put_circle)
            .property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispLn, u"ln", &T::get_ln, &T::put_ln)
            .property(DispColor, u"color", &T::get_color, &T::put_color<DispColor>)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill<DispIsFill>);
        return t;
    }();
    return table;
}

void CKpMath2DPolygon::MakeNormalClass(const QString& typeName, int32_t sides) {
    m_typeName = typeName;
    // The string tables hold no names for the fixed-sided kinds.
    m_name.clear();
    m_sides = sides;
    const QPoint v = first();
    // The turn takes v.x as the radius, which holds only while the vertex lies on the horizontal
    // axis. A vertex already off the axis is kept, and a side count of 0 is kept out of the
    // division.
    if (v.y() == 0 && v.x() != 0 && sides != 0) {
        // The vertex goes half a central angle away from straight down, which makes the lowest
        // side level. For 4 sides the angle is 45 degrees and (100, 0) becomes (71, 71); for 3
        // sides it is 30 degrees and gives (87, 50). The added 0.5 turns the truncation into
        // rounding for these positive values.
        const double angle = (90.0 - 180.0 / sides) * kp::kPi / 180.0;
        kp::plane::SetRawPoint(m_first, TruncClamp(v.x() * std::cos(angle) + 0.5),
                               TruncClamp(v.x() * std::sin(angle) + 0.5));
    }
    rewriteHandles();
    UpdateBoundPoints();
}

bool CKpMath2DPolygon::initObject() {
    // The 4 matches the size that BuildFurtherRecords and drawObject check for before they touch
    // records 2 and 3, the two circles.
    InitFigure(4);
    if (!m_first) m_first = CreatePointValue();
    kp::plane::SetRawPoint(m_first, 100, 0);
    m_sides = 5;
    m_circle = 0;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DPolygon::releaseObject() {
    ValueManager().ReleaseValue(m_first);
    m_first = nullptr;
    ReleaseFigure();
}

void CKpMath2DPolygon::rewriteHandles() {
    m_controlX.resize(1, 0);
    m_controlY.resize(1, 0);
    m_controlX[0] = TruncClamp(double(first().x()) + m_originX);
    m_controlY[0] = TruncClamp(double(first().y()) + m_originY);
}

void CKpMath2DPolygon::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    // As with the free polygons, the handle arrays are not rewritten on this path; put_p0 makes a
    // second call to refresh them.
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    if (handle == 0) kp::plane::SetRawPoint(m_first, x, y);
    rewriteHandles();
}

double CKpMath2DPolygon::Circumradius() const {
    const QPoint v = first();
    return std::hypot(double(v.x()), double(v.y()));
}

// The circumradius is truncated first, so the inscribed circle fits the whole-number circle that
// is drawn. With 5 sides and radius 100 the result is about 80.9. A count of 0 or below is treated
// as 1, and fabs keeps the radius from going negative there, where the cosine is -1.
double CKpMath2DPolygon::Inradius() const {
    const double n = m_sides > 0 ? m_sides : 1;
    return std::fabs(std::cos(kp::kPi / n)) * std::trunc(Circumradius());
}

// A square round the circumscribed circle with 5 units to spare: radius 100 gives -105 to 105 both
// ways. It depends on neither the side count nor the circle option.
KpArtRect CKpMath2DPolygon::getMinRect() {
    const double r = std::trunc(Circumradius());
    return KpArtRect{TruncClamp(-r - 5), TruncClamp(-r - 5), TruncClamp(r + 5), TruncClamp(r + 5)};
}

// The vertices round the centre from the first one, each truncated toward
// zero. A stored polygon of one side has the first vertex only.
QList<QPoint> CKpMath2DPolygon::Corners() {
    const QPoint v = first();
    const double radius = Circumradius();
    const double start = CalAngle(v.x(), v.y());
    // Clamped again here, so the division and the list size hold whatever value m_sides has been
    // given.
    const int n = std::clamp(m_sides, 1, 100);
    QList<QPoint> corners;
    corners.reserve(n);
    for (int i = 0; i < n; ++i) {
        // The sine is negated below because y grows downwards. With a start angle of 0, radius 100
        // and 5 sides, the second vertex is at 72 degrees and becomes (30, -95). Since the
        // products are truncated, a slightly different pi can shift a vertex by one unit where a
        // product lies close to a whole number.
        const double theta = (start + i * (360.0 / n)) / 180.0 * kPolygonPi;
        corners.append(QPoint(TruncClamp(radius * std::cos(theta)), TruncClamp(-radius * std::sin(theta))));
    }
    return corners;
}

// The circle option and the line settings are not part of the key, so changing them leaves it the
// same.
std::vector<int32_t> CKpMath2DPolygon::ShapeKey() { return {first().x(), first().y(), m_sides}; }

void CKpMath2DPolygon::BuildFurtherRecords(CArt2D& art) {
    if (m_fillRegions.size() < 4) return;
    // Index 0 is the circumscribed circle and goes to record 2; index 1 is the inscribed one and
    // goes to record 3.
    const int32_t radii[2] = {TruncClamp(std::trunc(Circumradius())), TruncClamp(std::trunc(Inradius()))};
    for (int k = 0; k < 2; ++k) {
        ArtVpath* circle = art.Ellipse(0, 0, radii[k], radii[k], 0.2);
        m_fillRegions[size_t(2 + k)].m_shape = kp::plane::StrokedOutline(art, circle, m_lineWidth, m_lineMode);
        // The path belongs to this loop and is freed once the outline has been made from it.
        std::free(circle);
    }
}

// The circles show by the circle option; another option leaves them as they are.
bool CKpMath2DPolygon::drawObject(int32_t a, int32_t b, KpArtRect* rect) {
    Figure::drawObject(a, b, rect);
    // Option 0 shows neither circle, 1 the circumscribed one, 2 the inscribed one and 3 both. The
    // flags are set after the base call, whose result is not passed on.
    if (m_fillRegions.size() >= 4 && m_circle >= 0 && m_circle <= 3) {
        m_fillRegions[2].m_active = m_circle == 1 || m_circle == 3;
        m_fillRegions[3].m_active = m_circle == 2 || m_circle == 3;
    }
    return true;
}

void CKpMath2DPolygon::serialize(KpArchive& ar) {
    if (m_fillColor) m_fillColor->serialize(ar);
    if (m_first) m_first->serialize(ar);
    // Writing and reading both walk this list, so its order is the stream layout. The 5 in the
    // read buffer and in the copy loop must match its length.
    int32_t* values[] = {&m_lineWidth, &m_lineMode, &m_sides, &m_circle, &m_fill};
    if (ar.IsStoring()) {
        for (int32_t* v : values)
            ar.writeI32(*v);
        return;
    }
    int32_t read[5];
    for (int32_t& v : read)
        v = ar.readI32();
    // A failed read leaves all five integers as they were, although the colour and the first
    // vertex have already been through their own serialize.
    if (!ar.ok()) return;
    for (int i = 0; i < 5; ++i)
        *values[i] = read[i];
    // Stored counts are brought into the range Corners works with: 0 becomes 1 and 500 becomes
    // 100.
    m_sides = std::clamp(m_sides, 1, 100);
}

HRESULT CKpMath2DPolygon::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_fillColor);
    kp::plane::WritePointChild(d, e, "ArtObj_Point", m_first);
    WriteInts(e, {{"ArtObj_Width", m_lineWidth}, {"ArtObj_Mode", m_lineMode}, {"ArtObj_Fill", m_fill},
                  {"ArtObj_DisplayCircle", m_circle}});
    // Written apart from the group above because it passes 1 as the last argument, the same value
    // the loader passes when reading this attribute.
    KpHelperXml::SetAttrInt(e, "ArtObj_Ln", m_sides, 1);
    return S_OK;
}

// Any element name. The number of sides is kept within 1 to 100 (the
// vertex list has one vertex per side; a count of 0 or below has none to
// draw, a huge one would build billions), a log line when it was not.
HRESULT CKpMath2DPolygon::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
    if (!e.isNull()) {
        kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_fillColor);
        kp::plane::ReadPointWithin(d, e, "ArtObj_Point", m_first);
        m_lineWidth = ReadFigureInt(e, "ArtObj_Width");
        m_fillRegions[0].m_outlineWidth = m_lineWidth;
        m_lineMode = ReadFigureInt(e, "ArtObj_Mode");
        m_fill = ReadFigureInt(e, "ArtObj_Fill");
        m_circle = ReadFigureInt(e, "ArtObj_DisplayCircle");
        const int32_t sides = kp::plane::ReadInt(e, "ArtObj_Ln", 1);
        m_sides = std::clamp(sides, 1, 100);
        if (m_sides != sides)
            qCWarning(kp::numerion::mathLog) << "regular polygon of" << sides << "sides read as one of" << m_sides;
    }
    // Unlike the free polygons, this also runs when the element is null, so the handles and bounds
    // are refreshed then too.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

HRESULT CKpMath2DPolygon::put_width(int32_t v) {
    const HRESULT hr = put_linewidth<DispLineWidth>(v);
    // Set only after an accepted width; this method does not clear it again.
    if (hr == S_OK) m_intelligent = true;
    return hr;
}

// Values outside 3 to 100 are not taken; the change is still notified.
HRESULT CKpMath2DPolygon::put_ln(int32_t v) {
    // With 5 sides, putting 5 fails without a notification, putting 2 returns S_OK and keeps 5,
    // and putting 8 takes effect. Handles and bounds need no refresh, because they depend on the
    // first vertex and not on the side count.
    if (v == m_sides) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispLn, true, [&] {
        if (v >= 3 && v <= 100) m_sides = v;
        return S_OK;
    });
}

// A canvas position: the centre goes to the place RectLeft / RectTop last
// gave (through the item matrix), the first vertex to the point.
HRESULT CKpMath2DPolygon::put_p0(IKpPoint* v) {
    return kp::numerion::NotifiedPut(*this, DispP0, true, [&] {
        float x = 0, y = 0;
        // Without coordinates nothing moves and the refresh below is skipped, yet the put still
        // counts as a success.
        if (!kp::plane::PointOf(v, &x, &y)) return S_OK;
        bool invertible = false;
        const QTransform inverse = m_matrix.inverted(&invertible);
        // A matrix that cannot be inverted leaves the centre and the vertex where they were; the
        // handles and bounds are refreshed all the same.
        if (invertible) {
            const QPointF centre = inverse.map(QPointF(m_rectLeft, m_rectTop));
            const QPointF point = inverse.map(QPointF(x, y));
            // The centre must be set before the vertex, because the next line subtracts the new
            // origin. With a plain matrix, a rectangle corner at (200, 100) and a point at (300,
            // 100), the origin becomes (200, 100) and the first vertex (100, 0).
            setControlEvent(HandleCenter, TruncClamp(centre.x()), TruncClamp(centre.y()));
            kp::plane::SetRawPoint(m_first, TruncClamp(point.x() - m_originX), TruncClamp(point.y() - m_originY));
        }
        setControlEvent(HandleRotateCenter, 0, 0);
        UpdateBoundPoints();
        return S_OK;
    });
}
