/*
 * Works out line crossings, arrow heads and touch tests for the maths items, and moves point lists
 * and numbers to and from XML attributes. The routines keep no state and narrow coordinates to
 * 32-bit floats before calculating. ArrowHeadPoints builds on PointToward, and ArtPathContains
 * tests the painter path that ArtPathToPainterPath makes. PointsToString and GetAttrPointList are
 * the two halves of one text format and must change together. The logging category used across the
 * framework is also defined here.
 */
#include "plugins/mathematics/framework/KpMathRoutines.h"

#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperString.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <QPainterPathStroker>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kp::numerion {
// The single definition behind the declaration in KpMathLog.h; it must stay in the same namespace,
// and a second one would not link.
Q_LOGGING_CATEGORY(mathLog, "kp.numerion")
} // namespace kp::numerion

namespace {
// Compared with the cross product of the two directions, which is 0 for parallel lines and also
// when either line's two points coincide.
constexpr float kParallel = 1e-6f;
} // namespace

// Solves for m, the position along the first line, by dividing two cross products. For (0,0)-(4,0)
// and (1,-1)-(1,1), r is -8 and m is -2 / -8 = 0.25, so the crossing is (1, 0). m is not limited
// to 0..1, because the lines are infinite.
bool LinesIntersect(const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2, QPointF* out) {
    const float a = float(a1.x()), b = float(a1.y()), c = float(a2.x()), d = float(a2.y());
    const float e = float(b1.x()), f = float(b1.y()), g = float(b2.x()), h = float(b2.y());
    const float r = (c - a) * (f - h) - (d - b) * (e - g);
    if (std::fabs(r) < kParallel) return false;
    const float m = ((f - h) * (e - a) - (e - g) * (f - b)) / r;
    if (out) *out = QPointF(a + (c - a) * m, b + (d - b) * m);
    return true;
}

QString PointsToString(const QList<QPointF>& points) {
    std::string text;
    text.reserve(size_t(points.size()) * 24);
    // The widest float in this form takes 47 characters: a sign, 39 digits, the point and six
    // decimals.
    char buffer[64];
    // Six decimals and a comma after each number, in the C locale's form
    // whatever the process locale is.
    auto append = [&](float v) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, double(v), std::chars_format::fixed, 6);
        if (r.ec == std::errc()) text.append(buffer, r.ptr);
        text.push_back(',');
    };
    for (const QPointF& p : points) {
        append(float(p.x()));
        append(float(p.y()));
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

namespace KpHelperGeometry {

// The same solution as LinesIntersect, with the position on B as well. For (0,0)-(4,0) and
// (1,-1)-(1,1), t is -8, s is 0.25 and u is 0.5, so the answer is true. A false answer alone does
// not tell a parallel pair from a crossing beyond the ends; a caller who needs to know must preset
// the outputs.
bool SegmentIntersectionParams(const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2,
                               QPointF* point, float* s, float* u) {
    const float a = float(a1.x()), b = float(a1.y()), c = float(a2.x()), d = float(a2.y());
    const float e = float(b1.x()), f = float(b1.y()), g = float(b2.x()), h = float(b2.y());
    const float t = (f - h) * (c - a) - (d - b) * (e - g);
    if (std::fabs(t) < kParallel) return false;
    const float sv = ((f - h) * (e - a) - (e - g) * (f - b)) / t;
    const float uv = -((d - b) * (e - a) - (c - a) * (f - b)) / t;
    if (point) *point = QPointF(a + (c - a) * sv, b + (d - b) * sv);
    if (s) *s = sv;
    if (u) *u = uv;
    return sv >= 0.0f && sv <= 1.0f && uv >= 0.0f && uv <= 1.0f;
}

void PointToward(const QPointF& start, const QPointF& aim, float distance, QPointF* out) {
    if (!out) return;
    const float a = float(start.x()), b = float(start.y()), c = float(aim.x()), d = float(aim.y());
    const float squared = (b - d) * (b - d) + (a - c) * (a - c);
    // Equal points give no direction: the start itself.
    if (!(squared > 0.0f)) {
        *out = QPointF(a, b);
        return;
    }
    // Squaring the distance is what drops its sign: from (0,0) toward (3,4) with -10, k is
    // sqrt(100 / 25) = 2 and the point is (6, 8).
    const float k = std::sqrt(distance * distance / squared);
    *out = QPointF(a + (c - a) * k, b + (d - b) * k);
}

void PointTowardSigned(const QPointF& start, const QPointF& aim, float distance, QPointF* out) {
    if (!out) return;
    const float a = float(start.x()), b = float(start.y()), c = float(aim.x()), d = float(aim.y());
    const float length = Distance(start, aim);
    if (!(length > 0.0f)) {
        *out = QPointF(a, b);
        return;
    }
    // Dividing by the plain length keeps the sign: from (0,0) toward (3,4) with -10, k is -2 and
    // the point is (-6, -8).
    const float k = distance / length;
    *out = QPointF(float(a + (c - a) * k), float(b + (d - b) * k));
}

// Turns the shaft point about the tip by 45 degrees each way, then uses PointToward to set the
// wing length, so the shaft's own length does not matter. With the tip at (0,0), shaft (10,0) and
// length 4, the wings end near (2.83, 2.83) and (2.83, -2.83). If tip and shaft coincide, both
// wings fall on the tip. The inputs are read again for the right wing, so `left` must not point at
// either of them.
void ArrowHeadPoints(const QPointF& tip, const QPointF& shaft, float length, QPointF* left, QPointF* right) {
    constexpr float kQuarter = 0.7853982f;
    auto rotated = [&](float angle) {
        const float c = float(std::cos(angle)), s = float(std::sin(angle));
        const float dx = float(shaft.x()) - float(tip.x()), dy = float(shaft.y()) - float(tip.y());
        return QPointF(float(tip.x()) + c * dx - s * dy, float(tip.y()) + s * dx + c * dy);
    };
    if (left) PointToward(tip, rotated(kQuarter), length, left);
    if (right) PointToward(tip, rotated(-kQuarter), length, right);
}

QPainterPath ArtPathToPainterPath(const ArtVpath* path, float dx, float dy, int maxRecords) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    if (!path) return out;
    int end = 0;
    // The end is found before anything is drawn, so an unterminated path gives no half figure. The
    // count is tested before the record is read, which keeps the scan within maxRecords.
    while (end < maxRecords && path[end].code != ART_END)
        ++end;
    if (end == maxRecords) {
        qCWarning(kp::numerion::mathLog) << "art path without an end record; drawn as empty";
        return out;
    }
    for (int i = 0; i < end; ++i) {
        const QPointF p(float(path[i].x) + dx, float(path[i].y) + dy);
        const int code = path[i].code;
        // A first record that is not a move-to still starts a figure; QPainterPath would otherwise
        // draw a line to it from (0, 0).
        if (code == ART_MOVETO || code == ART_MOVETO_OPEN || out.elementCount() == 0)
            out.moveTo(p);
        else
            out.lineTo(p);
    }
    return out;
}

bool ArtPathContains(const ArtVpath* path, float x, float y) {
    const QPainterPath area = ArtPathToPainterPath(path);
    if (area.isEmpty()) return false;
    const QPointF point(x, y);
    // Inside the area the figures enclose (open figures closed by a straight
    // line, as a fill takes them)...
    if (area.contains(point)) return true;
    // ...or within 5 units of the outline: the outline widened by 10.
    QPainterPathStroker stroker;
    stroker.setWidth(10.0);
    stroker.setCurveThreshold(0.25);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath widened = stroker.createStroke(area);
    // The widened outline overlaps itself at joins and crossings; under the odd-even rule such
    // overlaps could count as holes.
    widened.setFillRule(Qt::WindingFill);
    return widened.contains(point);
}

} // namespace KpHelperGeometry

namespace KpHelperXml {

// Numbers are paired in order and empty pieces are skipped, so "1,,2," gives (1, 2). A last x
// without its y gets y 0: "1,2,3," gives (1, 2) and (3, 0).
void GetAttrPointList(const kp::xml::Element& element, const char* name, QList<QPointF>& points) {
    points.clear();
    if (element.isNull()) return;
    const char* text = element.attributeUtf8(name);
    if (!text || !*text) return;
    std::string token;
    bool haveX = false;
    float x = 0.0f;
    auto take = [&](const std::string& t) {
        // Text that is no number reads 0, as the decimal reader gives.
        double v = KpHelperString::Utf8::StringToDouble(t.c_str());
        if (!std::isfinite(v)) v = 0.0;
        if (!haveX) {
            x = float(v);
            haveX = true;
        } else {
            points.append(QPointF(x, float(v)));
            haveX = false;
        }
    };
    // The loop has no end condition because the closing zero must also finish a number, as in
    // "1,2" without a last comma.
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!token.empty()) take(token);
            token.clear();
            if (*p == '\0') break;
        } else {
            token.push_back(*p);
        }
    }
    if (haveX) points.append(QPointF(x, 0.0f));
}

void GetAttrLong(const kp::xml::Element& element, const char* name, int32_t& value, int32_t defaultValue) {
    // Set first, so that each early return below leaves the default in place.
    value = defaultValue;
    if (element.isNull()) return;
    const char* text = element.attributeUtf8(name);
    if (!text || !*text) return;
    value = KpHelperString::Utf8::StringToInt(text);
}

// A missing attribute stands for the default, so whoever reads it must use the same default, or
// the value changes on reload.
void SetAttrUInt(const kp::xml::Element& element, const char* name, uint32_t value, uint32_t defaultValue) {
    if (element.isNull()) return;
    if (value == defaultValue)
        element.removeAttribute(name);
    else
        element.setAttributeUInt32(name, value);
}

void SetAttrInt64Default(const kp::xml::Element& element, const char* name, int64_t value, int64_t defaultValue) {
    if (element.isNull()) return;
    if (value == defaultValue)
        element.removeAttribute(name);
    else
        element.setAttributeInt64(name, value);
}

} // namespace KpHelperXml
