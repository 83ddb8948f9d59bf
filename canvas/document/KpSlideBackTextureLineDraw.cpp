// Drawing of the background line patterns. Every pattern is laid out over
// the given area only: the repetitions start one period before the area and
// end one period after it, so the work follows the visible area, not the page.
#include "canvas/document/KpSlideBackTextureLine.h"

#include <QLoggingCategory>
#include <QPainter>
#include <cmath>

// Logs both cases where a pattern is left out, an unusable spacing and too many repetitions; the
// two share the one budget in g_reportsLeft.
Q_LOGGING_CATEGORY(lcTextureLine, "kp.canvas.textureline")

namespace {

// More repetitions than this along one axis means a spacing far below a
// pixel: the pattern is left out rather than drawing millions of lines.
constexpr long kMaxRepetitions = 20000;
// A pattern that cannot be drawn is reported this many times, not on every repaint.
int g_reportsLeft = 20;

// Aligned start s and count n of a period p for origin o over [c, c + e].
// The repetitions stand at s - p + k * p for k = 0 .. n.
struct Run {
    double s = 0;
    // With -1, a run that align has not filled gives no turn to a loop over k = 0 .. n.
    long n = -1;
    double at(long k) const { return s - p + double(k) * p; }
    double p = 0;
};

// Moves o by whole periods until it lies less than one period from c, so the pattern stays fixed
// to the origin while the area moves. With o = 0, c = 100, e = 200 and p = 30, s is 90 and n is 8,
// and the repetitions stand at 60, 90 .. 300. On false, run is left as it was.
bool align(double o, double c, double e, double p, Run& run) {
    if (!(p > 0.0) || !std::isfinite(p) || !std::isfinite(o)) return false;
    const double s = o > c ? o - p * std::trunc((o - c) / p) : o + p * std::trunc((c - o) / p);
    const double n = std::trunc((c + e - s) / p + 1.0);
    // The negated comparison also turns away a NaN count, which a non-finite area would give,
    // before the cast to long.
    if (!(n >= 0.0) || n > double(kMaxRepetitions)) return false;
    run.s = s;
    run.n = long(n);
    run.p = p;
    return true;
}

Qt::PenStyle dashOf(int32_t dash) {
    switch (dash) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// Alpha is left out because Draw replaces it with its own value.
bool sameRgb(uint32_t a, uint32_t b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }

// Draws in the area's coordinates: h and v span the whole area, seg takes its own end points. Each
// call sets its pen first, so no call depends on the one before it.
struct Lines {
    QPainter* g;
    QRectF a;
    void h(const QPen& pen, double y) const {
        g->setPen(pen);
        g->drawLine(QPointF(a.left(), y), QPointF(a.right(), y));
    }
    void v(const QPen& pen, double x) const {
        g->setPen(pen);
        g->drawLine(QPointF(x, a.top()), QPointF(x, a.bottom()));
    }
    void seg(const QPen& pen, double x1, double y1, double x2, double y2) const {
        g->setPen(pen);
        g->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
};

} // namespace

void KpSlideBackTextureLine::Draw(const QTransform& lineMatrix, int32_t type, uint32_t pageColor, float xScale,
                                  float yScale, QPainter* g, const QRectF& area) const {
    if (!g || !g->isActive()) return;
    const KpBackTextureLineProperty* found = FindProperty(type);
    if (!found) return;
    const KpBackTextureLineProperty entry = *found; // drawing never changes the stored values

    uint32_t color = entry.Color;
    // A line in the page's own colour would vanish, so it turns red on a black page and black on
    // any other: red lines on a red page become black.
    if (sameRgb(color, pageColor)) color = (pageColor & 0xFFFFFFu) == 0 ? 0xFFFF0000u : 0xFF000000u;
    // The stored alpha is dropped; all lines get 0xB2, 178 of 255, about 70 percent opaque.
    color = (color & 0xFFFFFFu) | 0xB2000000u;
    const QColor qc = QColor::fromRgba(color);

    const double H = double(entry.HorizonRange) * double(xScale);
    double V = double(entry.VerticalRange) * double(yScale);
    // Types 4 and 5 need square cells, also when xScale and yScale differ; the diagonals of type 5
    // count their steps in H along both axes.
    if (type == 4 || type == 5) V = H;
    if (!(H > 0.0) || !(V > 0.0) || !std::isfinite(H) || !std::isfinite(V)) {
        if (g_reportsLeft > 0 && g_reportsLeft--)
            qCWarning(lcTextureLine) << "line pattern" << type << "has no usable spacing" << H << V << "; not drawn";
        return;
    }
    // Just the point the matrix gives for (0, 0) is used, as the phase of the pattern. Rotation or
    // scale in the matrix does not reach the lines; the spacings come from xScale and yScale.
    const QPointF origin = lineMatrix.map(QPointF(0, 0));
    const double ox = origin.x(), oy = origin.y();
    const double ax = area.x(), ay = area.y(), aw = area.width(), ah = area.height();

    QPen thin(qc, 1.0, Qt::SolidLine);
    QPen dashed(qc, 1.0, Qt::DashLine);
    QPen thick(qc, 3.0, Qt::SolidLine);
    const Lines L{g, area};
    auto tooDense = [&] {
        if (g_reportsLeft > 0 && g_reportsLeft--)
            qCWarning(lcTextureLine) << "line pattern" << type << "too dense for the area" << area << "; not drawn";
    };

    // Pairs with the restore after the switch. A pattern that is too dense leaves by break, not
    // return, so that the painter gets its pen back.
    g->save();
    switch (type) {
    case 1:
    case 2:
    case 3: {
        // Types 1 to 3 are the ones that use the stored width and dash; the others draw with the
        // fixed pens above.
        QPen pen(qc, double(entry.Width), dashOf(entry.Dash));
        if (type != 2) {
            Run r;
            if (!align(oy, ay, ah, V, r)) { tooDense(); break; }
            for (long k = 0; k <= r.n; ++k) L.h(pen, r.at(k));
        }
        if (type != 1) {
            Run r;
            if (!align(ox, ax, aw, H, r)) { tooDense(); break; }
            for (long k = 0; k <= r.n; ++k) L.v(pen, r.at(k));
        }
        break;
    }
    case 4:
    case 5: {
        Run rx, ry;
        if (!align(ox, ax, aw, H, rx) || !align(oy, ay, ah, V, ry)) { tooDense(); break; }
        const QPen& half = type == 4 ? dashed : thin;
        // The half lines go first, so that the thick cell borders drawn last cover them where they
        // cross.
        for (long k = 0; k <= ry.n; ++k) L.h(half, ry.at(k) + V / 2);
        for (long k = 0; k <= rx.n; ++k) L.v(half, rx.at(k) + H / 2);
        if (type == 5) {
            const double xs = rx.s - H, ys = ry.s - H;
            // Cells along the side of a square that starts at (xs, ys) and reaches past the area
            // on both axes. With H = 50, both starts at 0 and an area of 100 by 100, m is 4 and
            // the square runs from -50 to 150.
            const long m = std::max(long(std::trunc((ay + ah - ry.s) / H + 2)), long(std::trunc((ax + aw - rx.s) / H + 2)));
            for (long j = 0; j <= m; ++j) L.seg(dashed, xs + j * H, ys, xs + m * H, ys + (m - j) * H);
            // Starts at 1 because the main diagonal was already drawn with j = 0 in the loop
            // above. The next two loops do the same for the rising diagonals, first from the
            // bottom edge, then from the left.
            for (long j = 1; j <= m; ++j) L.seg(dashed, xs, ys + j * H, xs + (m - j) * H, ys + m * H);
            for (long j = 0; j <= m; ++j) L.seg(dashed, xs + j * H, ys + m * H, xs + m * H, ys + j * H);
            for (long k = m - 1; k >= 0; --k) L.seg(dashed, xs, ys + k * H, xs + k * H, ys);
        }
        for (long k = 0; k <= ry.n; ++k) L.h(thick, ry.at(k));
        for (long k = 0; k <= rx.n; ++k) L.v(thick, rx.at(k));
        break;
    }
    case 6:
    case 9: {
        const int lines = type == 6 ? 4 : 5;
        Run r;
        if (!align(oy, ay, ah, H + (lines - 1) * V, r)) { tooDense(); break; }
        // b is the last line of the group before. With H = 20, V = 10 and four lines, the next
        // ones stand at b + 20, 30, 40 and 50, and b moves on by 50, exactly the period given to
        // align.
        double b = r.s - r.p;
        for (long k = 0; k <= r.n; ++k) {
            double y = b + H;
            L.h(thin, y);
            for (int i = 1; i < lines; ++i) L.h(thin, y += V);
            b = y;
        }
        break;
    }
    case 10: {
        Run rows, cols;
        // A row is a gap of H and then a band of height V. The columns also step by V, not H,
        // which makes the cells square.
        if (!align(oy, ay, ah, H + V, rows) || !align(ox, ax, aw, V, cols)) { tooDense(); break; }
        const double x0 = cols.s - V;
        double b = rows.s - rows.p;
        for (long k = 0; k <= rows.n; ++k) {
            const double y1 = b + H, y2 = y1 + V;
            L.h(thin, y1);
            L.h(thin, y2);
            for (long i = 0; i <= cols.n; ++i) L.seg(thin, x0 + i * V, y1, x0 + i * V, y2);
            b = y2;
        }
        break;
    }
    case 7:
    case 8: {
        // Type 8 spreads its boxes of side H over columns of 1.5 H; in type 7 the boxes touch.
        const double Q = type == 7 ? H : 1.5 * H;
        Run rows, cols;
        // The period must equal what one turn adds to b: three spaces of V, two fixed gaps of 2
        // and the box height H. If one changes without the other, the rows drift from the aligned
        // start.
        if (!align(oy, ay, ah, 3 * V + 4 + H, rows) || !align(ox, ax, aw, Q, cols)) { tooDense(); break; }
        const double x0 = cols.s - Q;
        double b = rows.s - rows.p;
        for (long k = 0; k <= rows.n; ++k) {
            const double y1 = b + 2, y2 = y1 + V, y3 = y2 + V, y4 = y3 + V;
            L.h(thin, y1);
            L.h(dashed, y2);
            L.h(dashed, y3);
            L.h(thin, y4);
            const double y5 = y4 + 2;
            if (type == 7) {
                const double y6 = y5 + H / 2, y7 = y6 + H / 2;
                L.h(thick, y5);
                L.h(dashed, y6);
                L.h(thick, y7);
                for (long i = 0; i <= cols.n; ++i) {
                    const double x = x0 + i * H;
                    L.seg(thick, x, y7 - H, x, y7);
                    L.seg(dashed, x + H / 2, y7 - H, x + H / 2, y7);
                }
                b = y7;
            } else {
                const double y6 = y5 + H;
                L.h(thick, y5);
                L.h(thick, y6);
                for (long i = 0; i <= cols.n; ++i) {
                    // Centres the box in its column: with H = 80 the column is 120 wide and the
                    // box runs from xi + 20 to xi + 100.
                    const double xi = x0 + i * Q, l = xi + H / 4;
                    L.seg(thin, xi, y1, xi, y4);
                    L.seg(thin, l + H / 2, y6 - H, l + H / 2, y6);
                    L.seg(thin, l, y6 - H / 2, l + H, y6 - H / 2);
                    L.seg(dashed, l, y6 - H, l + H, y6);
                    L.seg(dashed, l, y6, l + H, y6 - H);
                    L.seg(thick, l, y6 - H, l, y6);
                    L.seg(thick, l + H, y6 - H, l + H, y6);
                }
                b = y6;
            }
        }
        break;
    }
    default: break;
    }
    g->restore();
}
