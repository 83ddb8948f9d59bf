/*
 * Turns axis settings and expressions into arrays of ArtVpath records ending in ART_END, with
 * coordinates relative to the plot's origin and y growing downwards. The axes path and its tick
 * labels come from the same tick counts, so they stay in step; only the labels are shifted by the
 * centre cx, cy. The three curve builders sample fxyt at fixed steps, drop samples that are not
 * finite or fail their range tests, and hand the rest to CurveWriter, which decides where the line
 * breaks. A returned path comes from malloc, so its new owner releases it with std::free.
 */
#include "plugins/mathematics/plots/KpPlotGeometry.h"

#include "art/ArtMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kp::numerion::plots {

namespace {

// Clamps before the cast, because converting a double outside the int32_t range is undefined.
// Infinities and NaN give 0.
int32_t truncInt(double v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Tick count |extent / spacing|, truncated and bounded; -1 (no tick at
// all) for a spacing that is 0 or not a number.
int64_t tickCount(int32_t extent, double spacing) {
    if (!(std::fabs(spacing) > 0) || !std::isfinite(spacing)) return -1;
    const double n = std::fabs(double(extent) / spacing);
    if (!std::isfinite(n)) return -1;
    return std::min<int64_t>(kMaxTicksPerSide, int64_t(n));
}

// Asks for at least one record, so malloc never sees a size of zero. The records are uninitialised
// until written.
ArtVpath* allocPath(int64_t records) {
    return static_cast<ArtVpath*>(std::malloc(size_t(std::max<int64_t>(1, records)) * sizeof(ArtVpath)));
}

} // namespace

std::vector<char16_t> EvaluationBuffer(const QString& expression) {
    const qsizetype n = expression.size();
    // The n + 2 leaves room for '#' and at least one '$' after the longest text: "x+1" becomes
    // "x+1#$...$" and then a zero unit.
    const qsizetype units = std::max<qsizetype>(kEvaluationBufferUnits, n + 2);
    std::vector<char16_t> buffer(size_t(units) + 1, u'$');
    std::copy(expression.utf16(), expression.utf16() + n, buffer.begin());
    buffer[size_t(n)] = u'#';
    buffer[size_t(units)] = 0;
    return buffer;
}

int32_t BoundedHalf(int32_t v) {
    // Widened before negation, since -INT32_MIN does not fit in int32_t.
    const int64_t m = v < 0 ? -int64_t(v) : int64_t(v);
    return int32_t(std::min<int64_t>(m, kMaxHalfExtent));
}

// k counts quarter turns of π/2, so even values reduce to whole multiples of π: 4 gives "2π" and 3
// gives "3π/2".
QString RadianLabel(int k) {
    if (k == 0) return QStringLiteral("0");
    if (k % 2 == 0) {
        const int m = k / 2;
        if (m == 1) return QStringLiteral("\u03c0");
        if (m == -1) return QStringLiteral("-\u03c0");
        return QString::number(m) + QStringLiteral("\u03c0");
    }
    if (k == 1) return QStringLiteral("\u03c0/2");
    return QString::number(k) + QStringLiteral("\u03c0/2");
}

LabelBox PlotLabelBox(const AxesInput& placed) {
    AxesInput in = placed;
    // With the centre at zero the box is relative to the origin, wherever the plot is placed.
    in.cx = in.cy = 0;
    std::vector<TickLabel> xLabels, yLabels;
    // Only the labels are wanted here, so the path is released at once.
    std::free(BuildAxesPath(in, xLabels, yLabels));
    // Arial at 8 px draws no character wider than 8 px nor a line taller
    // than 10 px; at 12 px, 12 and 15.
    constexpr double kTickWidth = 8, kTickHeight = 10, kNameWidth = 12, kNameHeight = 15;
    LabelBox box{0, 0, 0, 0};
    bool first = true;
    auto unite = [&](double x, double y, double w, double h) {
        // The first label replaces the zero box instead of being merged with it, which would pull
        // the origin into the result.
        if (first) box = LabelBox{x, y, x + w, y + h};
        else box = LabelBox{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + w), std::max(box.bottom, y + h)};
        first = false;
    };
    for (const auto* labels : {&xLabels, &yLabels})
        for (const TickLabel& l : *labels) unite(l.x, l.y, kTickWidth * double(l.text.size()), kTickHeight);
    // The axis names, where DrawPlotLabels puts them.
    unite(double(in.halfWidth) - 8, 5, kNameWidth, kNameHeight);
    unite(10, -(double(in.halfHeight) + 3), kNameWidth, kNameHeight);
    return box;
}

ArtVpath* BuildAxesPath(const AxesInput& in, std::vector<TickLabel>& xLabels, std::vector<TickLabel>& yLabels) {
    xLabels.clear();
    yLabels.clear();
    // The axes keep the sign of the stored half sizes (the arrows follow
    // them) but never reach past the bounded extent.
    const int32_t W = std::clamp(in.halfWidth, -kMaxHalfExtent, kMaxHalfExtent);
    const int32_t H = std::clamp(in.halfHeight, -kMaxHalfExtent, kMaxHalfExtent);
    const float sx = float(in.scale * in.xStep);
    const float sy = float(in.scale * in.yStep);
    // Both counts are per side: W = 200 with a spacing of 30 gives 6, hence 13 ticks from -180 to
    // 180.
    const int64_t nx = tickCount(W, sx), ny = tickCount(H, sy);
    // Room for ten axis and arrow records, two per tick, the end record and a little spare. A
    // count of -1 makes its tick term zero. put does not check bounds, so any record added below
    // must be counted here.
    ArtVpath* p = allocPath(14 + 2 * (2 * nx + 2) + 2 * (2 * ny + 2) + 1);
    int64_t i = 0;
    auto put = [&](ArtPathcode code, double x, double y) { p[i++] = ArtVpath{code, x, y}; };
    put(ART_MOVETO, -W, 0);
    put(ART_LINETO, W, 0);
    put(ART_MOVETO, 0, -H);
    put(ART_LINETO, 0, H);
    // The arrowheads use integer division: W = 200 and H = 100 put the tip at 201 and the barbs at
    // 190, 4 above and below the axis.
    put(ART_MOVETO, W - W / 20, H / 25);
    put(ART_LINETO, W + 1, 0);
    put(ART_LINETO, W - W / 20, H / -25);
    put(ART_MOVETO, W / -25, H / 20 - H);
    put(ART_LINETO, 0, -H - 1);
    put(ART_LINETO, W / 25, H / 20 - H);
    for (int64_t k = -nx; k <= nx; ++k) {
        put(ART_MOVETO, double(k * double(sx)), 0);
        put(ART_LINETO, double(k * double(sx)), -2);
    }
    for (int64_t k = -ny; k <= ny; ++k) {
        put(ART_MOVETO, 0, double(k * double(sy)));
        put(ART_LINETO, 2, double(k * double(sy)));
    }
    put(ART_END, 0, 0);

    const int32_t xUnit = truncInt(in.xStep), yUnit = truncInt(in.yStep);
    xLabels.reserve(size_t(2 * nx + 2));
    for (int64_t k = -nx; k <= nx; ++k) {
        TickLabel l;
        if (k == 0) l.x = truncInt(in.cx - 6);
        else l.x = truncInt(double(k) * double(sx) + in.cx - 5) - (in.radian ? 2 : 0);
        l.y = truncInt(in.cy + 2);
        l.text = in.radian ? RadianLabel(int(k)) : QString::number(int64_t(k) * xUnit);
        xLabels.push_back(std::move(l));
    }
    yLabels.reserve(size_t(2 * ny + 2));
    for (int64_t k = -ny; k <= ny; ++k) {
        // The origin is labelled once, by the x labels.
        if (k == 0) continue;
        TickLabel l;
        l.x = truncInt(in.cx + 2);
        l.y = truncInt(in.cy + double(k) * double(sy));
        // Negated because rows grow downwards: k = -2 lies above the axis and, with a unit of 1,
        // reads "2".
        l.text = QString::number(-(int64_t(k) * yUnit));
        yLabels.push_back(std::move(l));
    }
    return p;
}

CurveWriter::CurveWriter(int64_t capacity) : m_capacity(std::max<int64_t>(1, capacity)) {
    m_path = allocPath(m_capacity);
}

CurveWriter::~CurveWriter() { std::free(m_path); }

// Joins a point to the last stored one only if both distances are strictly below the limits;
// otherwise it starts a new subpath. Dropped samples leave the previous point unchanged, so a
// short gap is bridged and a long one breaks the line. Points beyond the capacity are ignored.
void CurveWriter::add(double x, double y, double joinDx, double joinDy) {
    // One record stays free for the end.
    if (!m_path || m_count + 1 >= m_capacity) return;
    const bool join = m_havePrevious && std::fabs(x - m_px) < joinDx && std::fabs(y - m_py) < joinDy;
    m_path[m_count++] = ArtVpath{join ? ART_LINETO : ART_MOVETO, x, y};
    m_havePrevious = true;
    m_px = x;
    m_py = y;
}

// Passes ownership to the caller. Clearing m_path keeps the destructor from freeing the array and
// makes later add calls do nothing and a second finish return null.
ArtVpath* CurveWriter::finish() {
    if (!m_path) return nullptr;
    m_path[m_count] = ArtVpath{ART_END, 0, 0};
    ArtVpath* p = m_path;
    m_path = nullptr;
    return p;
}

ArtVpath* BuildFunctionCurve(const char16_t* buffer, int32_t halfWidth, int32_t halfHeight, double scale) {
    const int32_t W = BoundedHalf(halfWidth);
    const double H = std::fabs(double(halfHeight));
    CurveWriter out(2 * int64_t(W) + 2);
    // One sample per pixel column, stopping short of the edges: W = 10 covers -8 to 7. A W of 2 or
    // less yields just the end record.
    for (int32_t x = 2 - W; x <= W - 3; ++x) {
        const double y = fxyt(double(x), buffer, scale);
        // The negated comparison also drops points exactly on the edge.
        if (!std::isfinite(y) || !(std::fabs(y) < H)) continue;
        // Rows are screen rows: the plot's +y is drawn upwards.
        out.add(double(x), -y, 5.0, 20.0);
    }
    return out.finish();
}

ArtVpath* BuildPolarCurve(const char16_t* buffer, int32_t halfWidth, int32_t halfHeight, double scale,
                          double degrees) {
    const double A = degrees * 3.141592653589793 / 180.0;
    const double end = A * scale;
    // b is the angle times the scale, stepped by 0.5: 360 degrees at scale 20 end at about 125.66,
    // giving 252 samples. A zero scale gives no samples, so the division by scale below is never
    // reached with it.
    double steps = std::isfinite(end) && end > 0 ? std::ceil(end / 0.5) : 0.0;
    // Bounded while still a double, so the later casts to int64_t stay in range. A longer sweep is
    // cut off at its far end.
    steps = std::min<double>(steps, double(kMaxSamples));
    CurveWriter out(int64_t(steps) + 2);
    for (int64_t i = 0; i < int64_t(steps); ++i) {
        const double b = 0.5 * double(i);
        if (!(b < end)) break;
        const double r = fxyt(b, buffer, scale);
        if (!std::isfinite(r) || !(r < halfHeight) || !(r < halfWidth)) continue;
        const double angle = b / scale;
        out.add(r * std::cos(angle), -(r * std::sin(angle)), 20.0, 20.0);
    }
    return out.finish();
}

// Five samples per scaled unit plus two records: 0 to 10 at scale 1 gives 52. A reversed or
// non-finite range falls back to 2.
int64_t ParametricRecordCount(double minT, double maxT, double scale) {
    const double n = (maxT - minT) * scale * 5.0 + 2.0;
    if (!std::isfinite(n) || n < 2.0) return 2;
    return std::min<int64_t>(kMaxSamples, int64_t(n));
}

ArtVpath* BuildParametricCurve(const char16_t* xBuffer, const char16_t* yBuffer, int32_t halfWidth,
                               int32_t halfHeight, double scale, double minT, double maxT) {
    const int64_t N = ParametricRecordCount(minT, maxT, scale);
    const double W = std::fabs(double(halfWidth)), H = std::fabs(double(halfHeight));
    const double start = scale * minT, end = scale * maxT;
    CurveWriter out(N);
    // The parameter is counted in steps of 0.2 from its start, so the loop
    // ends even where start + 0.2 rounds back to start.
    for (int64_t i = 0; out.count() < N - 1 && i < kMaxSamples; ++i) {
        const double b = start + 0.2 * double(i);
        // Also ends the loop at once for an empty or reversed range, or a NaN bound, leaving a
        // path with only its end record.
        if (!(b < end)) break;
        const double x = fxyt(b, xBuffer, scale);
        const double y = fxyt(b, yBuffer, scale);
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        if (!(std::fabs(y) < H) || !(std::fabs(x) < W)) continue;
        out.add(x, -y, 20.0, 20.0);
    }
    return out.finish();
}

} // namespace kp::numerion::plots
