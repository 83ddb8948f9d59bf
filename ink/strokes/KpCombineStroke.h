// CKpCombineStroke ("KpCombineStroke"): the calligraphic pen. The path is
// fitted and resampled as for the pen stroke, but a flat nib (a closed
// outline in nib coordinates) is swept from sample to sample, turned at
// every sample by an angle in degrees that the input points carry in their
// pressure field, interpolated along each piece (across 0 the short way).
#pragma once

#include "ink/strokes/KpBrushStrokeProxy.h"

#include <memory>

// {71F8DA04-383C-46EF-BA2B-F7ADFB0BA818}
constexpr CLSID CLSID_KpCombineStroke = kp::guid("71F8DA04-383C-46EF-BA2B-F7ADFB0BA818");

namespace kp::ink {

// The nib the combine pen gives every new stroke: the four lines (5, 30) to
// (-5, 30) to (-5, -30) to (5, -30) and back to (5, 30).
QPainterPath DefaultCombineNib();
// The nib angles of the samples from a0 (the piece's first input point) to
// a1 (its last): linear, across 0 degrees when one end lies in 0 .. 90 and
// the other in 270 .. 360; a result beyond 360 or below 0 is brought back
// by one turn.
void AssignNibAngles(float a0, float a1, std::vector<KpInkPoint>& samples);
// The area the nib covers moving from sample a to sample b (each turned by
// its angle, scaled and placed at the sample), filled with the painter's
// brush: both nib images and the quadrilaterals between their edges.
void SweepNib(QPainter& painter, const QPainterPath& nib, const KpInkPoint& a, const KpInkPoint& b, float scale);

} // namespace kp::ink

class CKpCombineStroke
    : public CKpBrushStrokeProxy<CKpCombineStroke, IKpStrokeCombine, IKpAttachFileInfoImpl<CKpCombineStroke>> {
public:
    CKpCombineStroke();
    HRESULT get_Name(QString* name) override;

    bool copiesFirstPressure() const { return false; }
    bool keepsTangentAtCorner() const { return true; }
    bool storesFactorAndPressure() const { return false; }
    bool storesSmoothPressure() const { return false; }
    void afterSampling(Phase phase, std::vector<KpInkPoint>& points, int a, int b);
    // The nib's farthest point from its centre at the pen's scale.
    float inkReach() const;
    void paintSamples(QPainter& painter, const std::vector<KpInkPoint>& samples, const QBrush& brush);

    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    void SetNib(const QPainterPath& nib) { m_nib = std::make_unique<QPainterPath>(nib); }
    const QPainterPath* Nib() const { return m_nib.get(); }

private:
    std::unique_ptr<QPainterPath> m_nib;  // null until the module sets it or the item is read
};
