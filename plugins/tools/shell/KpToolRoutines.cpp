/*
 * Turns pairs of points into angles, line equations, crossings and drawn lines, and loads the
 * tools' pictures. The perpendicular's foot is worked out from the line coefficients, and the two
 * crossing routines share one determinant step that refuses parallel lines before dividing.
 * Nothing is kept between calls, and degenerate input gives a fallback value or a refusal.
 */
#include "plugins/tools/shell/KpToolRoutines.h"

#include "helpers/KpHelperGraphics.h"

#include <QPainter>

#include <cmath>

namespace kp::gizmark {

namespace {
constexpr float kPi = 3.1415927f;
float length(float dx, float dy) {
    const float squared = dx * dx + dy * dy;
    return std::sqrt(squared);
}
} // namespace

float VertexAngle(float xv, float yv, float x2, float y2, float x3, float y3) {
    const float a = length(x2 - xv, y2 - yv);
    const float b = length(x3 - xv, y3 - yv);
    const float d = length(x3 - x2, y3 - y2);
    const float numerator = a * a + b * b - d * d;
    const float denominator = 2 * a * b;
    const float c = numerator / denominator; // a zero side gives no number: not below 1, so 0
    // Rounding can lift the cosine of nearly equal directions just above 1, where acos has no
    // answer. Written as "not below", the test catches that case and the not-a-number case
    // together.
    if (!(c < 1)) return 0.0f;
    if (c <= -1) return kPi;
    return std::acos(c);
}

LineCoefficients LineCoefficientsOf(float x1, float y1, float x2, float y2) {
    LineCoefficients l;
    l.a = y2 - y1;
    l.b = x1 - x2;
    const float first = y2 * (x2 - x1);
    const float second = (y2 - y1) * x2;
    l.c = first - second;
    return l;
}

QPointF PerpendicularFoot(float x1, float y1, float x2, float y2, float px, float py) {
    const LineCoefficients l = LineCoefficientsOf(x1, y1, x2, y2);
    const float r = l.a * l.a + l.b * l.b;
    if (std::fabs(r) <= 1e-6f) return QPointF(x1, y1);
    // The foot solves two equations: it lies on the line, and a*y - b*x has the same value u there
    // as at P. For the line (0,0)-(10,0) and P (3,4): a = 0, b = -10, c = 0, r = 100, u = 30, so
    // the foot is (3,0).
    const float u = l.a * py - l.b * px;
    const float x = -(l.b * u + l.a * l.c) / r;
    const float y = (l.a * u - l.b * l.c) / r;
    return QPointF(x, y);
}

namespace {
// The determinant and the parameter on P1P2; false when parallel.
bool crossing(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float* det, float* t) {
    const float d = (x2 - x1) * (y3 - y4) - (y2 - y1) * (x3 - x4);
    if (std::fabs(d) < 1e-6f) return false;
    *det = d;
    *t = ((y3 - y4) * (x3 - x1) - (x3 - x4) * (y3 - y1)) / d;
    return true;
}
} // namespace

bool LineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, QPointF* out) {
    float d = 0, t = 0;
    if (!crossing(x1, y1, x2, y2, x3, y3, x4, y4, &d, &t)) return false;
    if (out) *out = QPointF(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
    return true;
}

int SegmentIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, QPoint* out) {
    float d = 0, t = 0;
    if (!crossing(x1, y1, x2, y2, x3, y3, x4, y4, &d, &t)) return 0;
    const float x = x1 + t * (x2 - x1);
    const float y = y1 + t * (y2 - y1);
    if (out) *out = QPoint(int(std::trunc(x)), int(std::trunc(y)));
    // The parameter on P3P4, the partner of t on P1P2. Both must lie in 0 to 1, ends included, so
    // segments that just touch count as crossing.
    const float s = -((y2 - y1) * (x3 - x1) - (x2 - x1) * (y3 - y1)) / d;
    return t >= 0 && t <= 1 && s >= 0 && s <= 1 ? 1 : 0;
}

std::optional<QLine> DrawLine(QPainter* painter, float x1, float y1, float x2, float y2, bool shorten) {
    const int ix1 = int(std::trunc(x1)), iy1 = int(std::trunc(y1));
    int ix2 = int(std::trunc(x2)), iy2 = int(std::trunc(y2));
    if (shorten) {
        const float dx = float(ix1 - ix2), dy = float(iy1 - iy2);
        const float l = length(dx, dy);
        // The differences are whole numbers, so a length below 1 means the same pixel; leaving
        // here also avoids dividing by zero.
        if (l < 1) return std::nullopt;
        // Each axis gets its share of the 6 pixels, truncated: from (0,0) to (10,10) each share is
        // -4.24, so the end moves to (6,6).
        ix2 += int(std::trunc(6 * dx / l));
        iy2 += int(std::trunc(6 * dy / l));
    }
    const QLine line(ix1, iy1, ix2, iy2);
    if (painter && painter->isActive()) painter->drawLine(line);
    return line;
}

int LoadSkin(int number, QImage* skin) {
    // Cleared first, so a failed load never leaves the caller with an earlier picture.
    if (skin) *skin = QImage();
    return KpHelperGraphics::LoadBitmapFromResource(QStringLiteral(":/Gizmark/%1.png").arg(number), skin);
}

} // namespace kp::gizmark
