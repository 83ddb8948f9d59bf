// The piecewise fitting of pen points into chains of cubic Bezier pieces
// (least-squares handles with a chord-length start, Newton refinement and
// splitting at the worst point), and the projection of points onto such a
// chain. Every index is an index into the point list; pieces are four
// control points each, the end of one piece repeated as the start of the next.
#pragma once

#include "helpers/KpInkPoint.h"

#include <vector>

namespace kp::ink {

using InkPoints = std::vector<KpInkPoint>;

// Fills `tentative` with the pieces fitted to points first .. last point;
// with continueTangent and at least two committed points the fit starts in
// the direction in which the committed curve ends.
void FitPiece(const InkPoints& points, int first, InkPoints& tentative, const InkPoints& committed,
              bool continueTangent, float fitError);
void FitPieceFree(const InkPoints& points, int first, int last, float fitError, InkPoints& out);
void FitPieceWithStartTangent(const InkPoints& points, int first, int last, float fitError,
                              const KpInkPoint& startTangent, InkPoints& out);
// Appends four control points per piece to out.
void FitCubic(const InkPoints& points, int first, int last, const KpInkPoint& tangent1, const KpInkPoint& tangent2,
              float fitError, InkPoints& out);

// The steps of FitCubic.
std::vector<float> ChordLengthParameterize(const InkPoints& points, int first, int last);
void GenerateBezier(const InkPoints& points, int first, int last, const std::vector<float>& u,
                    const KpInkPoint& tangent1, const KpInkPoint& tangent2, KpInkPoint bezier[4]);
struct MaxError {
    float distance = 0.0f;
    int split = 0;
};
MaxError ComputeMaxError(const InkPoints& points, int first, int last, const KpInkPoint bezier[4],
                         const std::vector<float>& u);
std::vector<float> Reparameterize(const InkPoints& points, int first, int last, const std::vector<float>& u,
                                  const KpInkPoint bezier[4]);
float NewtonRaphsonRootFind(const KpInkPoint bezier[4], const KpInkPoint& point, float u);
KpInkPoint ComputeLeftTangent(const InkPoints& points, int index);
KpInkPoint ComputeRightTangent(const InkPoints& points, int index);
KpInkPoint ComputeCenterTangent(const InkPoints& points, int index);

// Matches points first .. last to the pieces in order: each gets k + t (its
// piece's number plus its parameter) and its nearest curve point; a piece is
// left only when a point projects onto its very end.
void ProjectPointsOnPieces(const InkPoints& points, int first, int last, const InkPoints& pieces,
                           std::vector<float>& outParameters, InkPoints& outNearest);

} // namespace kp::ink
