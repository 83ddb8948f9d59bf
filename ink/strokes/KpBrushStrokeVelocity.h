// CKpBrushStrokeVelocity ("KpBrushStrokeVelocity"): the pen stroke whose
// width follows the writing speed: fast movement thins the line, slow
// movement thickens it, and the end tapers. The sample pressures hold width
// factors (0 to 1) computed from the speed over the tentative piece; each
// committed piece starts from the width at the end of the previous one.
#pragma once

#include "ink/strokes/KpBrushStrokeProxy.h"
#include "ink/strokes/KpDefaultCreatingPainter.h"

// {56CCC8E3-A810-49C4-86FB-7E4C7CFE18F8}
constexpr CLSID CLSID_KpBrushStrokeVelocity = kp::guid("56CCC8E3-A810-49C4-86FB-7E4C7CFE18F8");

namespace kp::ink {

// The speed over a piece normalised by the speed scale: 0.5 when no time
// passed, else ds / dt / scale, at most 1.
float NormalisedSpeed(uint32_t dt, float ds, float speedScale);
// The next width factor from w at normalised speed v: thinner above the
// reference speed, thicker below it (by at most `largestStep`, kept in
// 0 .. 1); the taper loses ten times the speed's distance from the
// reference (at most 10 x largestStep), down to 0.
float NextWidthFactor(float w, float v, float reference, float largestStep, bool taper);
// Spreads the factors over the samples' pressures, linearly between
// neighbouring factors; fewer than two factors leave the samples alone.
void SpreadWidthFactors(const std::vector<float>& factors, std::vector<KpInkPoint>& samples);

} // namespace kp::ink

template <class T, class I, class... Own>
class CKpBrushStrokeVelocityProxy : public CKpBrushStrokeProxy<T, I, Own...> {
public:
    using Base = CKpBrushStrokeProxy<T, I, Own...>;
    using Phase = typename Base::Phase;

    CKpBrushStrokeVelocityProxy() {
        kp::ComPtr<CKpDefaultCreatingPainter> painter = CKpDefaultCreatingPainter::create();
        if (painter) this->m_defaultCreatingPainter = kp::ComPtr<IKpCreatingPainter>(painter.get());
    }

    // The stroke keeps one painter: a new one replaces it.
    HRESULT put_DefaultCreatingPainter(IKpCreatingPainter* painter) override {
        this->m_defaultCreatingPainter = painter ? kp::query<IKpCreatingPainter>(painter) : nullptr;
        return S_OK;
    }

    bool tooClose(float distance) const { return !(distance >= 2.0f); }
    bool copiesFirstPressure() const { return false; }
    bool keepsTangentAtCorner() const { return true; }
    bool storesFactorAndPressure() const { return false; }
    void onBegin() { m_widthFactors.clear(); }
    void onEnd() { m_widthFactors.clear(); }
    void afterSampling(Phase phase, std::vector<KpInkPoint>& points, int a, int b) {
        ComputeSpeedWidths(points, a, b, this->m_pieceSamples, phase == Phase::End, phase == Phase::Commit);
    }

    void ComputeSpeedWidths(const std::vector<KpInkPoint>& points, int a, int b, std::vector<KpInkPoint>& samples,
                            bool taper, bool restart) {
        if (a < 0 || b < a || size_t(b) >= points.size() || size_t(b) >= this->m_arcLengths.size()) return;
        const uint32_t dt = uint32_t(points[size_t(b)].time) - uint32_t(points[size_t(a)].time);
        const float ds = this->m_arcLengths[size_t(b)] - this->m_arcLengths[size_t(a)];
        const float v = kp::ink::NormalisedSpeed(dt, ds, m_speedScale);
        if (restart) m_widthFactors.clear();
        float next;
        if (!m_widthFactors.empty()) {
            next = kp::ink::NextWidthFactor(m_widthFactors.back(), v, m_referenceSpeed, m_largestStep, taper);
        } else if (!this->m_smoothPoints.empty()) {
            const float w = this->m_smoothPoints.back().pressure;
            m_widthFactors.push_back(w);
            next = kp::ink::NextWidthFactor(w, v, m_referenceSpeed, m_largestStep, taper);
        } else {
            m_widthFactors.push_back(0.5f);
            next = 0.5f;
        }
        m_widthFactors.push_back(next);
        m_referenceSpeed = m_referenceValue;
        kp::ink::SpreadWidthFactors(m_widthFactors, samples);
    }

    float m_referenceSpeed = 0.2f;
    std::vector<float> m_widthFactors;
    float m_speedScale = 3.7f;
    float m_largestStep = 0.24f;
    float m_referenceValue = 0.2f;
};

class CKpBrushStrokeVelocity
    : public CKpBrushStrokeVelocityProxy<CKpBrushStrokeVelocity, IKpStrokeBrush,
                                         IKpAttachFileInfoImpl<CKpBrushStrokeVelocity>> {
public:
    CKpBrushStrokeVelocity();
    HRESULT get_Name(QString* name) override;
};
