// CKpSmoothStrokeProxy<T, I, Own...>: the strokes whose ink is a smoothed
// pen path. Points are fitted piece by piece into cubic Bezier pieces while
// they arrive: a tentative piece is refitted at every point and committed
// once the pen has travelled splitLength or turned a corner.
//
// Two modes: an opaque, solid, round-capped pen draws incrementally (the
// live path holds only the tentative piece, committed pieces go to the
// painter's picture once), any other pen in whole-path mode (the live path
// holds the whole curve, kept as committed pieces plus the tentative ones).
#pragma once

#include "ink/strokes/KpCurveFit.h"
#include "ink/strokes/KpInkGeometry.h"
#include "ink/strokes/KpInkStroke.h"

template <class T, class I, class... Own>
class CKpSmoothStrokeProxy : public CKpInkStroke<T, I, Own...> {
public:
    using Stroke = CKpInkStroke<T, I, Own...>;
    using Item = typename Stroke::Item;
    using Stroke::m_canvasWnd;
    using Stroke::m_cornerFactor;
    using Stroke::m_dashStyle;
    using Stroke::m_defaultCreatingPainter;
    using Stroke::m_drawColorTransparency;
    using Stroke::m_endCap;
    using Stroke::m_fillAreas;
    using Stroke::m_fitError;
    using Stroke::m_isFill;
    using Stroke::m_lock;
    using Stroke::m_marginX;
    using Stroke::m_marginY;
    using Stroke::m_matrix;
    using Stroke::m_outlinePath;
    using Stroke::m_points;
    using Stroke::m_splitLength;
    using Stroke::m_startCap;
    using Stroke::m_visible;

    // --- the family operations ------------------------------------------------------------
    void BeginStroke(std::vector<KpInkPoint>& points, const KpInkPoint& first, bool) override {
        m_outlinePending = false;
        m_fitDeferred = false;
        m_marginX = m_marginY = 3.0f;
        m_arcLengths.clear();
        resetLivePath();
        m_splitIndex = 0;
        m_continueTangent = false;
        m_committedPoints.clear();
        m_tentativePoints.clear();
        m_committedBounds = QRectF();
        m_tentativeStart = 0;
        m_liveInSync = true;
        points.clear();
        points.push_back(first);
        m_arcLengths.push_back(0.0f);
        m_wholePathMode = (m_drawColorTransparency >= 255 && m_dashStyle == kp::kDashStyleSolid &&
                           m_startCap == kp::kLineCapRound && m_endCap == kp::kLineCapRound)
                              ? 0
                              : 1;
    }

    void AddStrokePoint(std::vector<KpInkPoint>& points, const KpInkPoint& p, bool repaint) override {
        if (points.empty()) return;
        const float d = kp::ink::Distance(points.back(), p);
        if (d <= 1e-6f) return;
        points.push_back(p);
        m_arcLengths.push_back(m_arcLengths.back() + d);
        const int n = int(points.size());
        const float travelled = m_arcLengths.back() - m_arcLengths[size_t(m_splitIndex)];
        bool commit = false, keepTangent = false;
        if (travelled >= m_splitLength) {
            commit = true;
            keepTangent = true;
        } else if (m_committedPoints.size() >= 2) {
            const KpInkPoint& e = m_committedPoints[m_committedPoints.size() - 1];
            const KpInkPoint& h = m_committedPoints[m_committedPoints.size() - 2];
            const float angle = kp::ink::VertexAngle(e.x, e.y, h.x, h.y, p.x, p.y);
            if (angle == angle && double(angle) <= double(m_cornerFactor) * 3.141592653589793) commit = true;
        }

        if (m_wholePathMode) {
            if (commit) {
                catchUpFit(points);
                commitTentative();
                m_splitIndex = n - 2;
                m_continueTangent = keepTangent;
            }
            fitTentative(points, repaint);
            if (repaint) {
                extendWholeLivePath(commit);
                showArea(currentBounds());
            } else {
                m_liveInSync = false;
            }
            return;
        }

        QRectF oldBounds;
        if (commit) {
            catchUpFit(points);
            commitTentative();
            if (repaint) {
                // The live path still holds the piece just committed: the
                // painter draws it once into its picture.
                if (m_defaultCreatingPainter) m_defaultCreatingPainter->LocalPaint(self());
                oldBounds = currentBounds();
            }
            m_splitIndex = n - 2;
            m_continueTangent = keepTangent;
        }
        fitTentative(points, repaint);
        if (repaint) {
            resetLivePath();
            appendPieces(*m_outlinePath, m_tentativePoints);
            const QRectF bounds = currentBounds();
            showArea(commit ? oldBounds.united(bounds) : bounds);
        }
    }

    void EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& lastIn, bool repaint) override {
        if (points.empty()) return;
        KpInkPoint last = lastIn;
        if (points.size() == 1 && kp::ink::Distance(points.front(), last) <= 1e-6f) {
            last.x += 1.0f;
            last.y += 1.0f;
        }
        const float d = kp::ink::Distance(points.back(), last);
        points.push_back(last);
        m_arcLengths.push_back((m_arcLengths.empty() ? 0.0f : m_arcLengths.back()) + d);
        m_fitDeferred = false;  // fitted here anew
        kp::ink::FitPiece(points, m_splitIndex, m_tentativePoints, m_committedPoints, m_continueTangent, m_fitError);
        commitTentative();
        resetLivePath();
        appendPieces(*m_outlinePath, m_committedPoints);
        if (repaint && m_arcLengths.back() <= 5.0f) {
            QRectF box;
            this->GetBoundRect(&box);
            showArea(box);
        }
        m_arcLengths.clear();
        m_committedPoints.clear();
        m_tentativePoints.clear();
        m_committedBounds = QRectF();
        m_tentativeStart = 0;
        m_marginX = m_marginY = 0.0f;
    }

    // --- painting -------------------------------------------------------------------------------
    HRESULT PerformItemPaint(QPainter* painter, float, float, float, float) override {
        if (!painter) return E_POINTER;
        if (!m_visible) return S_FALSE;
        this->PaintStroke(*painter);
        return S_OK;
    }
    HRESULT PaintThumbnailImage(QPainter* painter, float, float, float, float) override {
        if (!painter) return E_POINTER;
        EnsureOutline();
        if (!m_wholePathMode && !m_arcLengths.empty()) {
            resetLivePath();
            appendPieces(*m_outlinePath, m_committedPoints);
            appendPieces(*m_outlinePath, m_tentativePoints);
        }
        this->PaintStroke(*painter);
        return S_OK;
    }
    HRESULT IsGlobalUpdate(LONG* value) override {
        if (!value) return E_POINTER;
        *value = m_wholePathMode;
        return S_OK;
    }

    // --- storage: read, then played into the stroke again ---------------------------------------
    // The families that say so (kFitWhenShown) play the points in only when
    // the outline is first needed: a lesson opens without fitting the
    // strokes of pages nobody looks at. The outline is the same either way.
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override {
        const HRESULT hr = Stroke::ItemFromXmlElement(document, element, option);
        if ((int32_t(option) & loadBaseInformation) && !m_points.empty()) {
            if constexpr (requires { T::kFitWhenShown; }) {
                if (T::kFitWhenShown) {
                    QMutexLocker<QRecursiveMutex> locker(&m_lock);
                    // No outline at all until then (not even an empty one's
                    // storage); the fitting sets it up as a drawn stroke's.
                    *m_outlinePath = QPainterPath();
                    m_outlinePending = true;
                    return hr;
                }
            }
            Rebuild();
        }
        return hr;
    }
    void EnsureOutline() override {
        if (!m_outlinePending) return;
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        if (!m_outlinePending) return;
        m_outlinePending = false;
        Rebuild();
    }


    // Plays the points into the stroke again without repainting.
    // While the points are played in, the tentative piece is fitted only
    // when a commit takes it (nothing shows it in between): the fit is a
    // function of the points since the split, the committed pieces and the
    // tangent flag alone, so the pieces are those of a fit at every point.
    void Rebuild() {
        m_outlinePending = false;
        const std::vector<KpInkPoint> copy = m_points;
        m_replaying = true;
        BeginStroke(m_points, copy.front(), false);
        for (size_t i = 1; i + 1 < copy.size(); ++i) AddStrokePoint(m_points, copy[i], false);
        EndStroke(m_points, copy.back(), false);
        m_replaying = false;
        m_fitDeferred = false;
        if (m_isFill) this->BuildFillAreas();
    }

    // --- state, readable by tests and the pen modules ------------------------------------------
    bool m_continueTangent = false;
    int32_t m_splitIndex = 0;
    std::vector<KpInkPoint> m_committedPoints;
    std::vector<KpInkPoint> m_tentativePoints;
    std::vector<float> m_arcLengths;
    int32_t m_wholePathMode = 1;

protected:
    IKpPrimitiveItem* self() { return static_cast<IKpPrimitiveItem*>(static_cast<T*>(this)); }

    // The tentative piece of the points so far, or, while the points are
    // played in without repainting, a note that it is due.
    void fitTentative(std::vector<KpInkPoint>& points, bool repaint) {
        if (m_replaying && !repaint) {
            m_fitDeferred = true;
            return;
        }
        m_fitDeferred = false;
        kp::ink::FitPiece(points, m_splitIndex, m_tentativePoints, m_committedPoints, m_continueTangent, m_fitError);
    }
    // Before a commit: the due fit, of the points before the one just added.
    void catchUpFit(std::vector<KpInkPoint>& points) {
        if (!m_fitDeferred) return;
        m_fitDeferred = false;
        const KpInkPoint added = points.back();
        points.pop_back();
        kp::ink::FitPiece(points, m_splitIndex, m_tentativePoints, m_committedPoints, m_continueTangent, m_fitError);
        points.push_back(added);
    }

    void resetLivePath() {
        *m_outlinePath = QPainterPath();
        m_outlinePath->setFillRule(Qt::OddEvenFill);
    }

    // One Bezier piece per group of four control points, joined to the
    // figure so far.
    static void appendPieces(QPainterPath& path, const std::vector<KpInkPoint>& control, size_t from = 0) {
        for (size_t i = from; i + 3 < control.size(); i += 4) {
            const QPointF p0(control[i].x, control[i].y);
            // An empty path may still hold Qt's implicit start at the origin:
            // the first piece starts with a move, never a line from there.
            if (path.isEmpty()) path.moveTo(p0);
            else if (path.currentPosition() != p0) path.lineTo(p0);
            path.cubicTo(QPointF(control[i + 1].x, control[i + 1].y), QPointF(control[i + 2].x, control[i + 2].y),
                         QPointF(control[i + 3].x, control[i + 3].y));
        }
    }

    // The tentative pieces join the committed ones; whole-path mode keeps
    // the bounds of the committed curve, so that adding a point never walks
    // the whole stroke again.
    void commitTentative() {
        const size_t from = m_committedPoints.size();
        m_committedPoints.insert(m_committedPoints.end(), m_tentativePoints.begin(), m_tentativePoints.end());
        if (m_wholePathMode) {
            QPainterPath piece;
            appendPieces(piece, m_committedPoints, from);
            if (!piece.isEmpty()) {
                const QRectF r = piece.boundingRect();
                m_committedBounds = m_committedBounds.isNull() ? r : m_committedBounds.united(r);
            }
        }
    }

    // The whole curve from the committed and tentative pieces; remembers
    // where the tentative pieces begin.
    void rebuildWholeLivePath() {
        resetLivePath();
        appendPieces(*m_outlinePath, m_committedPoints);
        m_tentativeStart = m_outlinePath->elementCount();
        if (m_committedPoints.empty()) m_tentativeStart = 0;
        appendPieces(*m_outlinePath, m_tentativePoints);
        m_liveInSync = true;
    }

    // Whole-path mode after a refit: the committed part of the live path
    // stays as it is, and the tentative pieces at its end are moved to
    // their new control points in place (pieces are only added, never
    // taken away, at the end), so the cost does not grow with the stroke.
    // A refit with fewer pieces than before, or a live path that missed
    // a refit, is rebuilt whole.
    void extendWholeLivePath(bool committed) {
        QPainterPath& path = *m_outlinePath;
        if (!m_liveInSync) {
            rebuildWholeLivePath();
            return;
        }
        // The tentative pieces the path held are the ones just committed.
        if (committed) m_tentativeStart = path.isEmpty() ? 0 : path.elementCount();
        const int count = path.isEmpty() ? 0 : path.elementCount();
        const size_t pieces = m_tentativePoints.size() / 4;
        const int needed = (m_tentativeStart == 0 ? 1 : 0) + 3 * int(pieces);
        if (needed < count - m_tentativeStart || pieces == 0) {
            rebuildWholeLivePath();
            return;
        }
        int e = m_tentativeStart;
        auto at = [&](const KpInkPoint& p) { return QPointF(p.x, p.y); };
        if (m_tentativeStart == 0) {
            if (e < count) path.setElementPositionAt(0, m_tentativePoints[0].x, m_tentativePoints[0].y);
            else path.moveTo(at(m_tentativePoints[0]));
            e = 1;
        }
        for (size_t k = 0; k < pieces; ++k) {
            const KpInkPoint* c = &m_tentativePoints[4 * k];
            if (e + 2 < count) {
                path.setElementPositionAt(e, c[1].x, c[1].y);
                path.setElementPositionAt(e + 1, c[2].x, c[2].y);
                path.setElementPositionAt(e + 2, c[3].x, c[3].y);
            } else {
                path.cubicTo(at(c[1]), at(c[2]), at(c[3]));
            }
            e += 3;
        }
        m_liveInSync = true;
    }

    // The bounds of what the live path shows now: in whole-path mode the
    // committed bounds kept so far joined with the tentative piece's.
    QRectF currentBounds() {
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        if (!m_wholePathMode) {
            QRectF box;
            this->GetBoundRect(&box);
            return box;
        }
        QPainterPath tentative;
        appendPieces(tentative, m_tentativePoints);
        QRectF r = tentative.isEmpty() ? QRectF() : tentative.boundingRect();
        if (!m_committedBounds.isNull()) r = r.isNull() ? m_committedBounds : r.united(m_committedBounds);
        r = m_matrix.mapRect(r);
        const qreal half = this->m_pen.widthF() > 0 ? this->m_pen.widthF() / 2 : 0.5;
        return this->marginsAdded(r.adjusted(-half, -half, half, half));
    }

    void showArea(const QRectF& r) {
        if (!m_defaultCreatingPainter) return;
        m_defaultCreatingPainter->PaintScreen(self(), m_canvasWnd, float(r.x()), float(r.y()), float(r.width()),
                                              float(r.height()));
    }

    QRectF m_committedBounds;
    int m_tentativeStart = 0;   // first element of the tentative pieces in the live path
    bool m_liveInSync = true;   // the live path holds the current committed and tentative pieces
    bool m_outlinePending = false;  // read from storage; the outline is made when first needed
    bool m_replaying = false;       // Rebuild() is playing the points in
    bool m_fitDeferred = false;     // the tentative piece lags the points by one (see catchUpFit)
};
