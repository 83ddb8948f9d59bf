/*
 * Turns writing speed into width factors stored as sample pressures. The velocity stroke
 * normalises a piece's speed, then steps from the last factor to the next. It spreads the whole
 * factor list again each time, so earlier pressures shift as the list grows.
 */
#include "ink/strokes/KpBrushStrokeVelocity.h"

namespace kp::ink {

float NormalisedSpeed(uint32_t dt, float ds, float speedScale) {
    if (dt == 0) return 0.5f;
    const float v = ds / float(dt) / speedScale;
    if (!(v == v)) return 0.5f;  // a scale of 0 over no distance
    return std::min(1.0f, v);
}

float NextWidthFactor(float w, float v, float reference, float largestStep, bool taper) {
    if (!std::isfinite(w)) w = 0.5f;
    if (taper) return std::max(0.0f, w - 10.0f * std::min(largestStep, std::fabs(reference - v)));
    if (v > reference) return std::max(0.0f, w - std::min(largestStep, v - reference));
    return std::min(1.0f, w + std::min(largestStep, reference - v));
}

void SpreadWidthFactors(const std::vector<float>& factors, std::vector<KpInkPoint>& samples) {
    const size_t n = factors.size(), m = samples.size();
    if (n < 2 || m == 0) return;
    for (size_t i = 1; i < n; ++i) {
        // Factor i lands on sample (m - 1) * i / (n - 1), so 3 factors over 5 samples sit at 0, 2
        // and 4.
        const size_t from = (m - 1) * (i - 1) / (n - 1);
        const size_t to = (m - 1) * i / (n - 1);
        // With more factors than samples, neighbours share a sample: the later one wins, and the
        // division by to - from = 0 is avoided.
        if (from == to) {
            samples[from].pressure = factors[i];
            continue;
        }
        for (size_t j = from; j <= to; ++j)
            samples[j].pressure =
                factors[i - 1] + (factors[i] - factors[i - 1]) * float(j - from) / float(to - from);
    }
}

} // namespace kp::ink

CKpBrushStrokeVelocity::CKpBrushStrokeVelocity() { m_typeName = QStringLiteral("KpBrushStrokeVelocity"); }

HRESULT CKpBrushStrokeVelocity::get_Name(QString* name) { return nameFromTable(kp::ink::kStringBrush, name); }
