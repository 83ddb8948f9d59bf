// Plane geometry, the line routine and the skin loader the tools share. The
// geometry works in 32-bit floats, each step's value kept as a float; points
// are in one coordinate system (screen pixels for the instruments). Point
// angles, distances, the path extension and creation by name are the
// helpers' (KpHelperGeometry, KpHelperPath, KpHelperSystem).
#pragma once

#include <QImage>
#include <QLine>
#include <QPoint>
#include <QPointF>

#include <optional>

class QPainter;

namespace kp::gizmark {

// The angle at the vertex V between the rays to P2 and P3, by the law of
// cosines: 0 to pi (0 when a side is zero long and the cosine is not below 1).
float VertexAngle(float xv, float yv, float x2, float y2, float x3, float y3);

// A x + B y + C = 0 through both points.
struct LineCoefficients {
    float a = 0, b = 0, c = 0;
};
LineCoefficients LineCoefficientsOf(float x1, float y1, float x2, float y2);

// The foot of the perpendicular from P on the line P1P2; P1 when the two
// points coincide.
QPointF PerpendicularFoot(float x1, float y1, float x2, float y2, float px, float py);

// The crossing of the infinite lines P1P2 and P3P4; false (out untouched)
// when they are parallel.
bool LineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, QPointF* out);

// 1 when the segments cross, else 0. The crossing of the two lines is
// written as whole numbers (truncated toward zero) whether or not the
// segments cross; parallel segments leave it untouched.
int SegmentIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, QPoint* out);

// Draws a line with the painter's pen between the truncated points. With
// shorten, the end is moved 6 pixels back toward the start, and nothing is
// drawn when the truncated points coincide. Answers the line drawn.
std::optional<QLine> DrawLine(QPainter* painter, float x1, float y1, float x2, float y2, bool shorten);

// A skin of the tools by its number (":/Gizmark/<number>.png"): 0 when the
// resource is missing, else 1 with the picture (null when the bytes are no picture).
int LoadSkin(int number, QImage* skin);

} // namespace kp::gizmark
