/*
 * Backs the three plot items with their property tables, captions, label drawing, steps, curve
 * inputs and storage, on top of the template base that holds the shared fields. A property put or
 * a load changes those fields; at the next paint the base compares them with its copies, and on a
 * difference asks the item for its axes input and its curve path and strokes both. The tick labels
 * made in that rebuild are then drawn over the axes while these are shown. The step takes no part
 * in the comparison, so code that changes it has to raise m_changed itself. Loading works from XML
 * attributes or from an archived record, and for the function plot also from older simple-function
 * elements.
 */
#include "plugins/mathematics/plots/KpMathPlots.h"

#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/framework/KpMathRoutines.h"
#include "plugins/mathematics/shell/KpMathElementProxy.h"

#include <QFontMetrics>

#include <cstring>

namespace kp::numerion::plots {

// The ids are the ones the CaptionId methods return. GetPropertyDisplayName fails only for id 0,
// so a new id in CaptionId without a row here would give a property with an empty name instead of
// an error.
QString PlotPropertyCaption(int id) {
    static const struct {
        int id;
        const char* text;
    } kCaptions[] = {
        {197, "Coordinate width"},
        {198, "Coordinate height"},
        {199, "y = f(x) function"},
        {200, "Line width"},
        {201, "Colors of points and lines"},
        {202, "Hidding axis"},
        {203, "r = r(x) function"},
        {204, "Variable angle"},
        {205, "x(t) expression"},
        {206, "y(t) expression"},
        {207, "Minimum value of t (radian)"},
        {208, "Maximum value of t (radian)"},
        {344, "Step size"},
        {345, "Radian step size"},
    };
    for (const auto& c : kCaptions)
        if (c.id == id) return QString::fromUtf8(c.text);
    return {};
}

QString PlotItemName(int id) { return MathCaption(id, MathCaptionLanguage()); }

// Leaves its own fonts, pen and render hints on the painter; drawObject wraps the call in save and
// restore and has already applied the item matrix, so the positions here are in item space.
void DrawPlotLabels(QPainter& painter, const std::vector<TickLabel>& xLabels, const std::vector<TickLabel>& yLabels,
                    const QColor& labelColor, double cx, double cy, int32_t halfWidth, int32_t halfHeight) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Each text is placed by the top-left of its box.
    auto draw = [&](const QFont& font, double x, double y, const QString& text) {
        const QFontMetricsF m(font);
        // drawText takes the baseline, so the ascent is added to y: a box top at 20 with an ascent
        // of 7 puts the baseline at 27.
        painter.drawText(QPointF(x, y + m.ascent()), text);
    };
    QFont names(QStringLiteral("Arial"));
    names.setPixelSize(12);
    painter.setFont(names);
    // The axis names stay black whatever the axes colour; labelColor applies to the tick labels
    // below.
    painter.setPen(QColor(0, 0, 0));
    draw(names, cx + halfWidth - 8, cy + 5, QStringLiteral("x"));
    // With the centre at (0, 0) and half sizes of 150, "x" has its box corner at (142, 5) and "y"
    // at (10, -153). The half height becomes a double before 3 is added, so a huge stored value
    // cannot overflow an int.
    draw(names, cx + 10, cy - (double(halfHeight) + 3), QStringLiteral("y"));
    QFont ticks(QStringLiteral("Arial"));
    ticks.setPixelSize(8);
    painter.setFont(ticks);
    painter.setPen(labelColor);
    for (const TickLabel& l : xLabels)
        draw(ticks, l.x, l.y, l.text);
    for (const TickLabel& l : yLabels)
        draw(ticks, l.x, l.y, l.text);
}

} // namespace kp::numerion::plots

using namespace kp::numerion::plots;

// --- function plot -------------------------------------------------------------------------

const kp::DispatchTable<CKpMathToolCoordinateFunct>& CKpMathToolCoordinateFunct::dispatchTable() {
    using C = CKpMathToolCoordinateFunct;
    // Built once, on the first call, and shared by all items of the kind. The ids of line width,
    // colour and hide must equal kDispLineWidth, kDispColor and kDispHide, because the shared
    // setters notify with those constants.
    static const kp::DispatchTable<C> table = [] {
        kp::DispatchTable<C> t;
        AddItemProperties(t);
        t.property(5201, u"width", &C::get_width, &C::put_width)
            .property(5202, u"heigh", &C::get_heigh, &C::put_heigh)
            .property(5203, u"fx", &C::get_fx, &C::put_fx)
            .property(5204, u"linewidth", &C::get_linewidth, &C::put_linewidth)
            .property(5205, u"color", &C::get_color, &C::put_color)
            .property(5206, u"hideframe", &C::get_hideframe, &C::put_hideframe)
            .property(5207, u"StepUnit", &C::get_StepUnit, &C::put_StepUnit)
            .property(5208, u"ShowRad", &C::get_ShowRad, &C::put_ShowRad);
        return t;
    }();
    return table;
}

// The result 0 means no caption and makes GetPropertyDisplayName answer E_FAIL.
int CKpMathToolCoordinateFunct::CaptionId(DISPID id) {
    switch (id) {
    case 5201: return 197;
    case 5202: return 198;
    case 5203: return 199;
    case 5204: return 200;
    case 5205: return 201;
    case 5206: return 202;
    case 5207: return 344;
    case 5208: return 345;
    default: return 0;
    }
}

HRESULT CKpMathToolCoordinateFunct::put_StepUnit(int32_t v) {
    // The comparison uses the stored step, not m_xStep, which is pi/2 in radian mode and says
    // nothing about the step the user chose.
    if (v <= 0 || std::fabs(double(v) - m_storedStep) < 1e-6) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, 5207, true, [&] {
        m_storedStep = v;
        // In radian mode the x ticks stay pi/2 apart and the new step reaches the y axis through
        // AxesOf. With radian on, putting 2 gives x ticks every pi/2 and y ticks every 2.
        if (!m_radian) m_xStep = v;
        m_changed = true;
        return S_OK;
    });
}

HRESULT CKpMathToolCoordinateFunct::put_ShowRad(VARIANT_BOOL v) {
    // VARIANT_BOOL is -1 for true, so the flag is converted before the comparison; putting the
    // current mode again is refused.
    if (v == VARIANT_BOOL(m_radian ? -1 : 0)) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, 5208, true, [&] {
        m_radian = v != 0;
        ApplyRadianMode(false);
        m_changed = true;
        return S_OK;
    });
}

// keepScale matters only when radian mode is off. A switch by the user passes false and goes back
// to the initial scale; a load passes true, since the scale just read from the document would
// otherwise be lost.
void CKpMathToolCoordinateFunct::ApplyRadianMode(bool keepScale) {
    if (m_radian) {
        m_xStep = kHalfPi;
    } else {
        m_xStep = m_storedStep;
        if (!keepScale) m_scale = m_initialScale;
    }
    // This handle changes no size or scale; it recomputes the control points, so the unit mark at
    // twice the scale follows a scale reset above.
    setControlEvent(HandleRotateCenter, 0, 0);
}

AxesInput CKpMathToolCoordinateFunct::AxesOf() const {
    AxesInput in = PlainAxes();
    // PlainAxes puts m_xStep on both axes, which in radian mode would also space the y ticks by
    // pi/2; the stored step replaces it there.
    in.yStep = m_radian ? m_storedStep : m_xStep;
    in.radian = m_radian;
    return in;
}

ArtVpath* CKpMathToolCoordinateFunct::BuildCurve() {
    // The builder gets a bare pointer into this buffer, so the buffer needs a name that lives
    // until the call returns. UpdateFillRegions frees the returned path.
    const std::vector<char16_t> buffer = EvaluationBuffer(m_expression);
    return BuildFunctionCurve(buffer.data(), m_halfWidth, m_halfHeight, m_scale);
}

HRESULT CKpMathToolCoordinateFunct::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                       LoadFileOption o) {
    // A foreign tag name marks an older simple-function shape. A null element has no tag to
    // compare and goes the normal way.
    if (!e.isNull() && e.tagName() != QString::fromUtf16(kTypeName)) return ReadSimpleFunction(d, e, o);
    const HRESULT hr = ReadPlotAttributes(d, e, o);
    m_changed = true;
    // S_FALSE means the item came from the archived record and no plot attributes were read, so
    // the mode is not applied. Otherwise this also restores the exact pi/2, because the XML keeps
    // the step as a float.
    if (hr != S_FALSE) ApplyRadianMode(true);
    UpdateBoundPoints();
    return hr == S_FALSE ? S_OK : hr;
}

HRESULT CKpMathToolCoordinateFunct::ReadSimpleFunction(const kp::xml::Document& d, const kp::xml::Element& e,
                                                       LoadFileOption o) {
    LoadItemAttributes(d, e, o);
    // Without option bit 1 or with fewer than four corners there is no placement to convert, and
    // the plot keeps its current size and expression.
    if (!(int32_t(o) & 1) || m_boundPoints.size() < 4) return S_OK;
    // The corners as placed on the slide; the plot is placed there with
    // its own identity matrix.
    QPointF c[4];
    // The corners must be mapped before m_matrix is reset below, or the old placement would be
    // lost.
    for (int i = 0; i < 4; ++i)
        c[i] = m_matrix.map(m_boundPoints[i]);
    const double d03 = QLineF(c[0], c[3]).length(), d01 = QLineF(c[0], c[1]).length();
    // The midpoint of one diagonal is the starting value and remains if no crossing is written. In
    // a parallelogram the diagonals halve each other, so both ways give the same point.
    QPointF centre = (c[0] + c[2]) / 2.0;
    LinesIntersect(c[0], c[2], c[1], c[3], &centre);
    m_matrix = QTransform();
    FreezeEvents(true);
    setControlEvent(HandleCenter, kp::art::truncToInt(centre.x()), kp::art::truncToInt(centre.y()));
    put_width(kp::art::truncToInt(d03 * 0.5));
    // Sine and cosine take a quarter of the 0-1 edge as half height, the other kinds half of it.
    // Edges of 300 (0-3) and 200 (0-1) give a half width of 150 and a half height of 50 for sine,
    // 100 for tangent.
    put_heigh(kp::art::truncToInt(d01 * 0.25));
    const QString name = e.tagName();
    const int32_t fullHeight = kp::art::truncToInt(d01 * 0.5);
    // A tag name not listed here keeps the quarter height and the expression the item already had.
    if (name == u"KpSimpleFunctionSin") {
        put_fx(QStringLiteral("sin(x)"));
    } else if (name == u"KpSimpleFunctionCos") {
        put_fx(QStringLiteral("cos(x)"));
    } else if (name == u"KpSimpleFunctionTan") {
        put_heigh(fullHeight);
        put_fx(QStringLiteral("tg(x)"));
    } else if (name == u"KpSimpleFunctionExponent") {
        put_heigh(fullHeight);
        put_fx(QStringLiteral("2^(x)"));
    } else if (name == u"KpSimpleFunctionLn") {
        put_heigh(fullHeight);
        put_fx(QStringLiteral("ln(x)"));
    } else if (name == u"KpSimpleFunctionSquare") {
        put_heigh(fullHeight);
        put_fx(QStringLiteral("x^(2)"));
    }
    // Ends the freeze begun before the puts; a return added between the two calls would leave
    // events frozen.
    FreezeEvents(false);
    if (!e.firstChildElement("RenderProperty").isNull()) {
        if (auto render = facet<IKpRenderProperty>()) {
            float width = 1.0f;
            // The fraction is dropped: 2.7 becomes 2, and 0.5 becomes 0, for which
            // UpdateFillRegions still sets an outline width of 1. A width that is not finite keeps
            // the current one.
            if (render->GetWidth(&width) == S_OK && std::isfinite(width))
                m_lineWidth = kp::art::truncToInt(width);
        }
    }
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

// The steps and the radian flag are not part of this record; they are stored in the XML
// attributes.
void CKpMathToolCoordinateFunct::serialize(KpArchive& ar) {
    SerializeRecord(
        ar,
        [&] {
            ar.writeString(m_expression);
            ar.writeI32(m_kind);
            ar.writeI32(m_hideAxes ? 1 : 0);
            ar.writeI32(m_lineWidth);
        },
        [&] {
            const QString fx = ar.readString();
            // The reads must follow the order of the writes above. Declarators in one declaration
            // are evaluated left to right, which call arguments would not guarantee.
            const int32_t kind = ar.readI32(), hide = ar.readI32(), line = ar.readI32();
            // Runs after this reader has returned, so the values are captured by copy; capturing
            // the locals by reference would leave them dangling.
            return [=, this] {
                m_expression = fx;
                m_kind = kind;
                m_hideAxes = hide != 0;
                m_lineWidth = line;
            };
        });
}

// --- polar plot ------------------------------------------------------------------------------

const kp::DispatchTable<CKpMathToolCoordinatePolar>& CKpMathToolCoordinatePolar::dispatchTable() {
    using C = CKpMathToolCoordinatePolar;
    // The ids differ from the function plot's: 5205 is the angle range here and the colour there,
    // so the kDisp constants of the two classes differ as well.
    static const kp::DispatchTable<C> table = [] {
        kp::DispatchTable<C> t;
        AddItemProperties(t);
        t.property(5201, u"width", &C::get_width, &C::put_width)
            .property(5202, u"heigh", &C::get_heigh, &C::put_heigh)
            .property(5203, u"r", &C::get_r, &C::put_r)
            .property(5204, u"linewidth", &C::get_linewidth, &C::put_linewidth)
            .property(5205, u"du", &C::get_du, &C::put_du)
            .property(5206, u"color", &C::get_color, &C::put_color)
            .property(5207, u"hideframe", &C::get_hideframe, &C::put_hideframe)
            .property(5208, u"StepUnit", &C::get_StepUnit, &C::put_StepUnit);
        return t;
    }();
    return table;
}

int CKpMathToolCoordinatePolar::CaptionId(DISPID id) {
    switch (id) {
    case 5201: return 197;
    case 5202: return 198;
    case 5203: return 203;
    case 5204: return 200;
    case 5205: return 204;
    case 5206: return 201;
    case 5207: return 202;
    case 5208: return 344;
    default: return 0;
    }
}

// The polar and parametric step: refused when not positive or equal to the
// whole part of the current step.
template <class Item>
static HRESULT putPlainStep(Item& item, DISPID dispid, int32_t v) {
    // get_StepUnit reports the whole part, so a step of 1.5 reads as 1; putting that 1 back counts
    // as no change and keeps the 1.5, while 2 is taken.
    if (v <= 0 || double(v) == std::trunc(item.m_xStep)) return E_FAIL;
    return kp::numerion::NotifiedPut(item, dispid, true, [&] {
        item.m_xStep = v;
        // IsGeometryChanged does not compare the step, so without this flag the old ticks would
        // stay.
        item.m_changed = true;
        return S_OK;
    });
}

HRESULT CKpMathToolCoordinatePolar::put_StepUnit(int32_t v) { return putPlainStep(*this, 5208, v); }

AxesInput CKpMathToolCoordinatePolar::AxesOf() const { return PlainAxes(); }

ArtVpath* CKpMathToolCoordinatePolar::BuildCurve() {
    const std::vector<char16_t> buffer = EvaluationBuffer(m_expression);
    // The range is passed in degrees although the expression's variable is in radians; the initial
    // 720 is two full turns.
    return BuildPolarCurve(buffer.data(), m_halfWidth, m_halfHeight, m_scale, m_degrees);
}

void CKpMathToolCoordinatePolar::ReadRanges(const kp::xml::Element& e) {
    double du = 1.0;
    // WriteRanges passes the same default of 1.0, and the two have to stay alike.
    KpHelperXml::GetAttrDouble(e, "ArtObj_Du", du, 1.0);
    // A stored range outside 0..3600 degrees keeps the current one.
    if (std::isfinite(du) && du >= 0 && du <= kMaxDegrees) m_degrees = du;
}

HRESULT CKpMathToolCoordinatePolar::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                       LoadFileOption o) {
    return ReadPlotItem(d, e, o);
}

void CKpMathToolCoordinatePolar::serialize(KpArchive& ar) {
    SerializeRecord(
        ar,
        [&] {
            ar.writeString(m_expression);
            ar.writeI32(m_kind);
            ar.writeI32(m_hideAxes ? 1 : 0);
            // The angle range sits between the hide flag and the line width, unlike the function
            // plot's record, and the reader below keeps to that order.
            ar.writeDouble(m_degrees);
            ar.writeI32(m_lineWidth);
        },
        [&] {
            const QString r = ar.readString();
            const int32_t kind = ar.readI32(), hide = ar.readI32();
            const double du = ar.readDouble();
            const int32_t line = ar.readI32();
            return [=, this] {
                m_expression = r;
                m_kind = kind;
                m_hideAxes = hide != 0;
                // Same limits as put_du. An archived 7200 leaves the current range alone while the
                // other fields of the record are still taken.
                if (std::isfinite(du) && du >= 0 && du <= kMaxDegrees) m_degrees = du;
                m_lineWidth = line;
            };
        });
}

// --- parametric plot -------------------------------------------------------------------------

const kp::DispatchTable<CKpMathToolCoordinateParam>& CKpMathToolCoordinateParam::dispatchTable() {
    using C = CKpMathToolCoordinateParam;
    // Two expressions and two limits push line width, colour and hide to 5207, 5208 and 5209,
    // matching this class's kDisp constants.
    static const kp::DispatchTable<C> table = [] {
        kp::DispatchTable<C> t;
        AddItemProperties(t);
        t.property(5201, u"width", &C::get_width, &C::put_width)
            .property(5202, u"heigh", &C::get_heigh, &C::put_heigh)
            .property(5203, u"tx", &C::get_tx, &C::put_tx)
            .property(5204, u"ty", &C::get_ty, &C::put_ty)
            .property(5205, u"mint", &C::get_mint, &C::put_mint)
            .property(5206, u"maxt", &C::get_maxt, &C::put_maxt)
            .property(5207, u"linewidth", &C::get_linewidth, &C::put_linewidth)
            .property(5208, u"color", &C::get_color, &C::put_color)
            .property(5209, u"hideframe", &C::get_hideframe, &C::put_hideframe)
            .property(5210, u"StepUnit", &C::get_StepUnit, &C::put_StepUnit);
        return t;
    }();
    return table;
}

int CKpMathToolCoordinateParam::CaptionId(DISPID id) {
    switch (id) {
    case 5201: return 197;
    case 5202: return 198;
    case 5203: return 205;
    case 5204: return 206;
    case 5205: return 207;
    case 5206: return 208;
    case 5207: return 200;
    case 5208: return 201;
    case 5209: return 202;
    case 5210: return 344;
    default: return 0;
    }
}

HRESULT CKpMathToolCoordinateParam::put_StepUnit(int32_t v) { return putPlainStep(*this, 5210, v); }

AxesInput CKpMathToolCoordinateParam::AxesOf() const { return PlainAxes(); }

ArtVpath* CKpMathToolCoordinateParam::BuildCurve() {
    // Both buffers stay alive until the builder returns, as it receives pointers into them.
    const std::vector<char16_t> x = EvaluationBuffer(m_xExpression), y = EvaluationBuffer(m_yExpression);
    return BuildParametricCurve(x.data(), y.data(), m_halfWidth, m_halfHeight, m_scale, m_minT, m_maxT);
}

// A stored parameter range keeps the current one unless it is an interval
// inside [-10 pi, 10 pi].
static bool soundParameterRange(double lo, double hi) {
    // The strict lo < hi rejects an empty interval, so a pair read as 0 and 0 leaves the current
    // range in place.
    return std::isfinite(lo) && std::isfinite(hi) && lo < hi && lo >= -kTenPi && hi <= kTenPi;
}

void CKpMathToolCoordinateParam::ReadRanges(const kp::xml::Element& e) {
    double lo = 0.0, hi = 0.0;
    KpHelperXml::GetAttrDouble(e, "ArtObj_MinT", lo, 0.0);
    KpHelperXml::GetAttrDouble(e, "ArtObj_MaxT", hi, 0.0);
    // Both limits are checked and taken as a pair. The single setters check against the other
    // current limit, so their order matters: from 0..2 pi to 10..20, a put of the minimum 10 is
    // refused until the maximum is raised.
    if (soundParameterRange(lo, hi)) {
        m_minT = lo;
        m_maxT = hi;
    }
}

HRESULT CKpMathToolCoordinateParam::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                       LoadFileOption o) {
    return ReadPlotItem(d, e, o);
}

void CKpMathToolCoordinateParam::serialize(KpArchive& ar) {
    SerializeRecord(
        ar,
        [&] {
            ar.writeString(m_xExpression);
            ar.writeString(m_yExpression);
            ar.writeI32(m_kind);
            ar.writeI32(m_hideAxes ? 1 : 0);
            ar.writeI32(m_lineWidth);
            ar.writeDouble(m_minT);
            ar.writeDouble(m_maxT);
        },
        [&] {
            const QString tx = ar.readString(), ty = ar.readString();
            const int32_t kind = ar.readI32(), hide = ar.readI32(), line = ar.readI32();
            const double lo = ar.readDouble(), hi = ar.readDouble();
            return [=, this] {
                m_xExpression = tx;
                m_yExpression = ty;
                m_kind = kind;
                m_hideAxes = hide != 0;
                m_lineWidth = line;
                // An unsound range is dropped alone; the expressions and the other fields are
                // already taken.
                if (soundParameterRange(lo, hi)) {
                    m_minT = lo;
                    m_maxT = hi;
                }
            };
        });
}

