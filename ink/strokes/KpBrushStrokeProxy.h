// CKpBrushStrokeProxy<T, I, Own...>: the disc-chain pen strokes. The input
// points are fitted into cubic Bezier pieces while they arrive (a tentative
// piece refitted at every point, committed after splitLength of travel or at
// a corner) and resampled into sample points that keep the pen pressure;
// the stroke paints a filled disc at every sample, joined to the next one by
// the two discs' outer tangents, the radius following the pressure.
//
// The speed stroke and the combined stroke share this base; the hooks
// (tooClose, copiesFirstPressure, keepsTangentAtCorner, afterSampling,
// paintSamples) are where they differ.
#pragma once

#include "ink/strokes/KpBrushGeometry.h"
#include "ink/strokes/KpCurveFit.h"
#include "ink/strokes/KpInkGeometry.h"
#include "ink/strokes/KpInkStroke.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kp::ink {

// Reads a pressure list ("%4.2f," first value, then differences) into the
// points' pressures; a value that is not a number or not finite ends the
// list, values beyond the points are ignored.
void ParsePressureList(const QString& text, std::vector<KpInkPoint>& points);
QString FormatPressureList(const std::vector<KpInkPoint>& points);

// The radius of the disc of a sample with pressure p: ((p + 0.1) x width +
// 1) x 0.5 x factor, plus 1 on a surface without anti-aliasing; never
// negative.
float DiscRadius(float pressure, float width, float factor, bool antialiased);

// The samples of a tentative Bezier chain: the input points a .. b projected
// onto the chain, merged with the chain flattened at flatness 1.0 (points
// within 0.01 of a projected parameter dropped, others inserted in order
// with a pressure interpolated by parameter).
void SamplePieces(const std::vector<KpInkPoint>& points, int a, int b, const std::vector<KpInkPoint>& control,
                  std::vector<float>& parameters, std::vector<KpInkPoint>& samples);

} // namespace kp::ink

template <class T, class I, class... Own>
class CKpBrushStrokeProxy : public CKpInkStroke<T, I, Own...> {
public:
    using Stroke = CKpInkStroke<T, I, Own...>;
    using Item = typename Stroke::Item;
    using Stroke::m_canvasWnd;
    using Stroke::m_cornerFactor;
    using Stroke::m_defaultCreatingPainter;
    using Stroke::m_drawColor;
    using Stroke::m_factor;
    using Stroke::m_fillAreas;
    using Stroke::m_fillBrush;
    using Stroke::m_fitError;
    using Stroke::m_isFill;
    using Stroke::m_lock;
    using Stroke::m_matrix;
    using Stroke::m_outlinePath;
    using Stroke::m_pen;
    using Stroke::m_penType;
    using Stroke::m_points;
    using Stroke::m_splitLength;
    using Stroke::m_visible;
    using Stroke::m_width;

    enum class Phase { Commit, Refit, End };

    // --- drawing ------------------------------------------------------------------------------
    void BeginStroke(std::vector<KpInkPoint>& points, const KpInkPoint& first, bool) override {
        m_drawing = true;
        m_arcLengths.clear();
        m_committedPoints.clear();
        m_smoothPoints.clear();
        m_tentativePoints.clear();
        m_pieceParameters.clear();
        m_pieceSamples.clear();
        m_splitIndex = 0;
        m_continueTangent = false;
        m_maxPressure = 0.0f;
        resetOutline();
        points.clear();
        points.push_back(first);
        m_outlinePath->moveTo(first.x, first.y);
        m_arcLengths.push_back(0.0f);
        self()->onBegin();
    }

    void AddStrokePoint(std::vector<KpInkPoint>& points, const KpInkPoint& p, bool repaint) override {
        if (points.empty()) return;
        const float d = kp::ink::Distance(points.back(), p);
        if (self()->tooClose(d)) return;
        m_outlinePath->lineTo(p.x, p.y);
        points.push_back(p);
        m_arcLengths.push_back(m_arcLengths.back() + d);
        if (points.size() == 2 && self()->copiesFirstPressure()) points[0].pressure = p.pressure;
        const int n = int(points.size());
        if (m_arcLengths.back() - m_arcLengths[size_t(m_splitIndex)] >= m_splitLength) {
            CommitPiece(repaint, points, n, true);
            return;
        }
        if (m_committedPoints.size() > 1) {
            const KpInkPoint& e = m_committedPoints[m_committedPoints.size() - 1];
            const KpInkPoint& h = m_committedPoints[m_committedPoints.size() - 2];
            const float angle = kp::ink::VertexAngle(e.x, e.y, h.x, h.y, p.x, p.y);
            if (angle == angle && double(angle) <= double(m_cornerFactor) * 3.141592653589793) {
                CommitPiece(repaint, points, n, self()->keepsTangentAtCorner());
                return;
            }
        }
        RefitPiece(repaint, points);
    }

    void EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& lastIn, bool repaint) override {
        if (points.empty()) return;
        KpInkPoint last = lastIn;
        if (points.size() == 1) {
            if (kp::ink::Distance(points.front(), last) <= 1e-6f) {
                last.x += 1.0f;
                last.y += 1.0f;
            }
            if (self()->copiesFirstPressure()) points.front().pressure = last.pressure;
        }
        const float d = kp::ink::Distance(points.back(), last);
        m_outlinePath->lineTo(last.x, last.y);
        points.push_back(last);
        m_arcLengths.push_back((m_arcLengths.empty() ? 0.0f : m_arcLengths.back()) + d);
        const int n = int(points.size());
        kp::ink::FitPiece(points, m_splitIndex, m_tentativePoints, m_committedPoints, m_continueTangent, m_fitError);
        kp::ink::SamplePieces(points, m_splitIndex, n - 1, m_tentativePoints, m_pieceParameters, m_pieceSamples);
        self()->afterSampling(Phase::End, points, m_splitIndex, n - 1);
        AppendPiece();
        if (repaint && m_arcLengths.back() <= 5.0f) showArea(kp::ink::PieceBounds(m_smoothPoints, m_width));
        m_arcLengths.clear();
        m_committedPoints.clear();
        m_tentativePoints.clear();
        m_pieceParameters.clear();
        m_pieceSamples.clear();
        m_drawing = false;
        self()->onEnd();
    }

    // The piece samples join the smoothed points (the junction sample not
    // doubled) and the tentative control points the committed ones.
    void AppendPiece() {
        const size_t skip = !m_smoothPoints.empty() && !m_pieceSamples.empty() ? 1 : 0;
        notePressures(m_pieceSamples);
        m_smoothPoints.insert(m_smoothPoints.end(), m_pieceSamples.begin() + ptrdiff_t(skip), m_pieceSamples.end());
        m_committedPoints.insert(m_committedPoints.end(), m_tentativePoints.begin(), m_tentativePoints.end());
    }

    void CommitPiece(bool repaint, std::vector<KpInkPoint>& points, int n, bool keepTangent) {
        AppendPiece();
        QRectF oldBounds;
        if (repaint) {
            if (m_defaultCreatingPainter) m_defaultCreatingPainter->LocalPaint(primitive());
            oldBounds = kp::ink::PieceBounds(m_pieceSamples, m_width);
        }
        m_continueTangent = keepTangent;
        m_splitIndex = n - 2;
        kp::ink::FitPiece(points, m_splitIndex, m_tentativePoints, m_committedPoints, m_continueTangent, m_fitError);
        kp::ink::SamplePieces(points, m_splitIndex, n - 1, m_tentativePoints, m_pieceParameters, m_pieceSamples);
        self()->afterSampling(Phase::Commit, points, m_splitIndex, n - 1);
        if (repaint) showArea(oldBounds.united(kp::ink::PieceBounds(m_pieceSamples, m_width)));
    }

    void RefitPiece(bool repaint, std::vector<KpInkPoint>& points) {
        const int last = int(points.size()) - 1;
        kp::ink::FitPiece(points, m_splitIndex, m_tentativePoints, m_committedPoints, m_continueTangent, m_fitError);
        kp::ink::SamplePieces(points, m_splitIndex, last, m_tentativePoints, m_pieceParameters, m_pieceSamples);
        self()->afterSampling(Phase::Refit, points, m_splitIndex, last);
        if (repaint) showArea(kp::ink::PieceBounds(m_pieceSamples, m_width));
    }

    // --- bounds -------------------------------------------------------------------------------
    // The outline's bounds grown by how far the ink reaches beyond the pen's
    // half width (a full-pressure disc, a nib), so a repaint of the box
    // never cuts the ink's edge.
    HRESULT GetBoundRect(QRectF* result) override {
        const HRESULT hr = Stroke::GetBoundRect(result);
        if (FAILED(hr) || !result || result->isNull()) return hr;
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        const double half = m_pen.widthF() > 0 ? m_pen.widthF() / 2 : 0.5;
        const double scale = std::sqrt(std::fabs(m_matrix.determinant()));
        const double grow = (double(self()->inkReach()) - half) * (std::isfinite(scale) ? scale : 1.0);
        if (grow > 0 && std::isfinite(grow)) *result = result->adjusted(-grow, -grow, grow, grow);
        return hr;
    }
    // How far the ink reaches from a sample, in item units.
    float inkReach() const {
        const float maxPressure = std::max(m_maxPressure, 1.0f);
        return kp::ink::DiscRadius(maxPressure, m_width, m_factor, false);
    }

    // --- hooks of the families ----------------------------------------------------------------
    // Whether a point this far from the last one is ignored while drawing.
    bool tooClose(float distance) const { return !(distance > 1e-6f); }
    // The second point's pressure (or a one-point stroke's last) is given to the first.
    bool copiesFirstPressure() const { return true; }
    // Whether a corner commit keeps the tangent of the committed curve.
    bool keepsTangentAtCorner() const { return false; }
    // Runs after every resampling of the tentative piece.
    void afterSampling(Phase, std::vector<KpInkPoint>&, int, int) {}
    void onBegin() {}
    void onEnd() {}
    // Paints one chain of samples with the brush, in item coordinates.
    void paintSamples(QPainter& painter, const std::vector<KpInkPoint>& samples, const QBrush& brush) {
        const bool aa = painter.testRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        for (size_t i = 0; i + 1 < samples.size(); ++i) {
            const KpInkPoint& a = samples[i];
            const KpInkPoint& b = samples[i + 1];
            QPainterPath outline;
            kp::ink::AddTwoCircleOutline(a.x, a.y, kp::ink::DiscRadius(a.pressure, m_width, m_factor, aa), b.x, b.y,
                                         kp::ink::DiscRadius(b.pressure, m_width, m_factor, aa), outline);
            painter.drawPath(outline);
        }
    }

    // --- painting -------------------------------------------------------------------------------
    HRESULT PerformItemPaint(QPainter* painter, float, float, float, float) override {
        if (!painter) return E_POINTER;
        if (!m_visible) return S_FALSE;
        paintChains(*painter, false);
        return S_OK;
    }
    HRESULT PaintThumbnailImage(QPainter* painter, float, float, float, float) override {
        if (!painter) return E_POINTER;
        paintChains(*painter, true);
        return S_OK;
    }
    HRESULT IsGlobalUpdate(LONG* value) override {
        if (!value) return E_POINTER;
        *value = 0;
        return S_OK;
    }

    // The fill areas from the smoothed points through the item matrix.
    void BuildFillAreas() override {
        QPainterPath polyline;
        polyline.setFillRule(Qt::OddEvenFill);
        const std::vector<KpInkPoint>& source = m_smoothPoints.empty() ? m_points : m_smoothPoints;
        if (!source.empty()) {
            polyline.moveTo(source.front().x, source.front().y);
            for (size_t i = 1; i < source.size(); ++i) polyline.lineTo(source[i].x, source[i].y);
        }
        m_fillAreas = std::make_unique<KpFillAreaSingleStroke>(polyline, &m_matrix);
        this->noteFillAreasMatrix();
    }

    // --- storage -------------------------------------------------------------------------------
    // Which children the family stores: the "Factor" attribute and the input
    // pressures (pen stroke), the smoothed points' pressures (pen and speed).
    bool storesFactorAndPressure() const { return true; }
    bool storesSmoothPressure() const { return true; }

    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override {
        const HRESULT hr = Stroke::ItemToXmlElement(document, element, option);
        if (FAILED(hr) || !(int32_t(option) & saveBaseInformation)) return hr;
        using namespace KpHelperXml;
        if (self()->storesFactorAndPressure()) {
            SetAttrFloat(element, QStringLiteral("Factor"), m_factor, 0.55f);
            this->replaceChild(document, element, QStringLiteral("Pressure"), kp::ink::FormatPressureList(m_points));
        } else {
            element.removeAttribute(QStringLiteral("Factor"));
        }
        while (kp::xml::Element old = element.firstChildElement(QStringLiteral("SmoothPoints")))
            element.removeChild(old);
        kp::xml::Element smooth = document.createElement(QStringLiteral("SmoothPoints"));
        element.appendChild(smooth);
        this->replaceChild(document, smooth, QStringLiteral("XY"), kp::ink::FormatPointList(m_smoothPoints));
        if (self()->storesSmoothPressure())
            this->replaceChild(document, smooth, QStringLiteral("Pressure"),
                               kp::ink::FormatPressureList(m_smoothPoints));
        return hr;
    }

    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override {
        const float ownFactor = m_factor;
        const HRESULT hr = Stroke::ItemFromXmlElement(document, element, option);
        if (FAILED(hr) || element.isNull() || !(int32_t(option) & loadBaseInformation)) return hr;
        using namespace KpHelperXml;
        // A family that stores no factor keeps its own: one found in the
        // text would be lost at the next save and change the ink's reach.
        if (!self()->storesFactorAndPressure()) m_factor = ownFactor;
        if (self()->storesFactorAndPressure()) {
            GetAttrFloat(element, QStringLiteral("Factor"), m_factor, 0.55f);
            if (!std::isfinite(m_factor) || m_factor <= 0.0f) {
                qCWarning(kp::ink::inkLog) << "stroke factor not a positive number: 0.55 taken";
                m_factor = 0.55f;
            }
            if (kp::xml::Element pressure = element.firstChildElement(QStringLiteral("Pressure")))
                kp::ink::ParsePressureList(GetAttrText(pressure, QStringLiteral("Value")), m_points);
        }
        m_smoothPoints.clear();
        if (kp::xml::Element smooth = element.firstChildElement(QStringLiteral("SmoothPoints"))) {
            if (kp::xml::Element xy = smooth.firstChildElement(QStringLiteral("XY")))
                m_smoothPoints = kp::ink::ParsePointList(GetAttrText(xy, QStringLiteral("Value")));
            if (self()->storesSmoothPressure())
                if (kp::xml::Element pressure = smooth.firstChildElement(QStringLiteral("Pressure")))
                    kp::ink::ParsePressureList(GetAttrText(pressure, QStringLiteral("Value")), m_smoothPoints);
        }
        m_drawing = false;
        m_pieceSamples.clear();
        m_pieceParameters.clear();
        m_maxPressure = 0.0f;
        notePressures(m_smoothPoints);
        resetOutline();
        if (!m_points.empty()) {
            m_outlinePath->moveTo(m_points.front().x, m_points.front().y);
            for (size_t i = 1; i < m_points.size(); ++i) m_outlinePath->lineTo(m_points[i].x, m_points[i].y);
        }
        if (m_isFill) this->BuildFillAreas();
        return hr;
    }

    // --- state, readable by tests and the pen modules ------------------------------------------
    std::vector<KpInkPoint> m_committedPoints;
    std::vector<KpInkPoint> m_smoothPoints;
    std::vector<KpInkPoint> m_tentativePoints;
    std::vector<float> m_pieceParameters;
    std::vector<KpInkPoint> m_pieceSamples;
    int32_t m_splitIndex = 0;
    bool m_continueTangent = false;
    std::vector<float> m_arcLengths;
    bool m_drawing = false;
    float m_maxPressure = 0.0f;  // largest finite pressure among the smoothed points

protected:
    void notePressures(const std::vector<KpInkPoint>& samples) {
        for (const KpInkPoint& s : samples)
            if (std::isfinite(s.pressure)) m_maxPressure = std::max(m_maxPressure, s.pressure);
    }
    T* self() { return static_cast<T*>(this); }
    const T* self() const { return static_cast<const T*>(this); }
    IKpPrimitiveItem* primitive() { return static_cast<IKpPrimitiveItem*>(self()); }

    void resetOutline() {
        *m_outlinePath = QPainterPath();
        m_outlinePath->setFillRule(Qt::OddEvenFill);
    }

    void showArea(const QRectF& itemRect) {
        if (!m_defaultCreatingPainter || itemRect.isNull()) return;
        const QRectF r = m_matrix.mapRect(itemRect);
        m_defaultCreatingPainter->PaintScreen(primitive(), m_canvasWnd, float(r.x()), float(r.y()), float(r.width()),
                                              float(r.height()));
    }

    // The brush of the ink: the draw colour fully opaque for a solid pen,
    // the draw-texture brush for a texture pen, none otherwise.
    bool inkBrush(QBrush& brush) const {
        if (m_penType == kp::kPenTypeSolidColor) {
            brush = QBrush(QColor::fromRgba(m_drawColor | 0xFF000000u));
            return true;
        }
        if (m_penType == kp::kPenTypeTextureFill) {
            brush = m_pen.brush();
            return true;
        }
        return false;
    }

    void paintChains(QPainter& painter, bool thumbnail) {
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        painter.save();
        const QTransform world = painter.worldTransform();
        painter.setWorldTransform(m_matrix * world);
        if (this->m_clipRegion && this->m_appliedIndex >= 0)
            painter.setClipPath(*this->m_clipRegion, Qt::IntersectClip);
        if (m_isFill) {
            painter.setWorldTransform(world);
            BuildFillAreas();
            if (m_fillBrush) m_fillAreas->Fill(painter, *m_fillBrush);
            painter.setWorldTransform(m_matrix * world);
        }
        QBrush brush;
        if (inkBrush(brush)) {
            if (thumbnail) {
                self()->paintSamples(painter, m_smoothPoints, brush);
                self()->paintSamples(painter, m_pieceSamples, brush);
            } else {
                self()->paintSamples(painter, m_drawing ? m_pieceSamples : m_smoothPoints, brush);
            }
        }
        painter.restore();
    }
};
