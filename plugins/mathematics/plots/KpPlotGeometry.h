// How the plot items turn their fields into paths: the axes with arrow heads
// and ticks, their tick labels, and the curves sampled from expression text
// through the art library's evaluator fxyt. Everything is in the item's own
// pixels with the plot's origin at (0, 0) and the plot's +y drawn upwards.
#pragma once

#include <QString>

#include <libart_lgpl/art_vpath.h>

#include <cstdint>
#include <vector>

namespace kp::numerion::plots {

// The largest half size, tick count per side and sample count a rebuild
// uses, so that a document's extreme values cannot make a rebuild unbounded.
inline constexpr int32_t kMaxHalfExtent = 1 << 16;
inline constexpr int64_t kMaxTicksPerSide = 4096;
inline constexpr int64_t kMaxSamples = 1 << 21;
// The initial scale (pixels per unit) and tick step.
inline constexpr float kInitialScale = 15.0f;
inline constexpr double kInitialStep = 1.0;
inline constexpr double kHalfPi = 1.5707963267948966;
// The evaluation buffer's least size (UTF-16 units).
inline constexpr int kEvaluationBufferUnits = 80;

struct TickLabel {
    int32_t x = 0, y = 0;
    QString text;
};

// The expression prepared for fxyt: the text, "#", then "$" up to at least
// 80 units and at least one "$" after the "#", then a zero. The buffer is
// sized from the text, so text of any length is read once and never past
// its end.
std::vector<char16_t> EvaluationBuffer(const QString& expression);

// A half size as the builders use it: its magnitude, at most kMaxHalfExtent.
int32_t BoundedHalf(int32_t v);

struct AxesInput {
    int32_t halfWidth = 150, halfHeight = 150;
    double scale = kInitialScale;
    double xStep = kInitialStep;
    // The y tick step; the x step unless a function plot is in radian mode.
    double yStep = kInitialStep;
    bool radian = false;
    // The centre the labels are placed around.
    double cx = 0, cy = 0;
};
// The axes path (malloc'd, ends with ART_END) and both label lists.
ArtVpath* BuildAxesPath(const AxesInput& in, std::vector<TickLabel>& xLabels, std::vector<TickLabel>& yLabels);
// The box the tick labels and the axis names take when painted (the labels
// in 8 px and the names in 12 px Arial, each placed by the top-left of its
// box), relative to the centre the labels are placed around; measured with
// the widest and tallest those fonts draw, so that it holds what is painted.
struct LabelBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};
LabelBox PlotLabelBox(const AxesInput& in);
// The text of the radian tick k (ticks pi/2 apart).
QString RadianLabel(int k);

// y = f(x) over the whole columns 2 - |W| .. |W| - 3, kept inside the height.
ArtVpath* BuildFunctionCurve(const char16_t* buffer, int32_t halfWidth, int32_t halfHeight, double scale);
// r = r(angle) over the angle range in degrees.
ArtVpath* BuildPolarCurve(const char16_t* buffer, int32_t halfWidth, int32_t halfHeight, double scale,
                          double degrees);
// (x(t), y(t)) over [minimum t, maximum t].
ArtVpath* BuildParametricCurve(const char16_t* xBuffer, const char16_t* yBuffer, int32_t halfWidth,
                               int32_t halfHeight, double scale, double minT, double maxT);
// The parametric record count N (at least 2, at most kMaxSamples).
int64_t ParametricRecordCount(double minT, double maxT, double scale);

// The joining rule of the sampled curves: appends (x, y) as a move-to or
// line-to after the previous kept point, given the largest gaps that join.
class CurveWriter {
public:
    explicit CurveWriter(int64_t capacity);
    ~CurveWriter();
    void add(double x, double y, double joinDx, double joinDy);
    // Ends the path and hands it over.
    ArtVpath* finish();
    int64_t count() const { return m_count; }

private:
    ArtVpath* m_path = nullptr;
    int64_t m_capacity = 0, m_count = 0;
    bool m_havePrevious = false;
    double m_px = 0, m_py = 0;
};

} // namespace kp::numerion::plots
