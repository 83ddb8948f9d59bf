// KpShapeRecognizer: turns one or more freehand strokes into one shape - a
// plain or arrowed segment or arc, an ellipse, a circle, a rectangle, a
// square, a rhombus, a corner or a triangle - or, when none fits, a coarse
// polyline. The result is plain data that the shape pen turns into an item.
// Strokes holding a non-finite coordinate are refused (Type 0).
#pragma once

#include "helpers/KpInkPoint.h"

#include <QPointF>

#include <cstdint>
#include <vector>

class KpShapeRecognizer {
public:
    // The shapes of Type and what Params holds for each (points x then y,
    // rectangles left, top, width, height; arc angles in degrees clockwise
    // from the x axis, the ellipse's angle in radians).
    enum ShapeType : int32_t {
        None = 0,
        Segment = 1,           // start, end
        ArrowSegment = 2,      // tail, tip
        DualArrowSegment = 3,  // the two shaft ends
        Arc = 4,               // bounding rectangle of the ellipse, start angle, sweep
        ArrowArc = 5,          // as Arc, sweeping from the free end towards the arrow
        DualArrowArc = 6,      // as Arc
        Ellipse = 7,           // bounding rectangle of the unrotated ellipse, angle
        Circle = 8,            // bounding rectangle
        Rectangle = 9,         // bounding rectangle
        Square = 10,           // bounding rectangle
        Rhombus = 11,          // four vertices along the outline
        Corner = 12,           // end of the first leg, vertex, end of the second leg
        Triangle = 13,         // three vertices
        Polyline = 19,         // vertices in PolylinePoints
    };

    // Fixed thresholds.
    const float LinearRate = 0.9f;
    const float EllipseAxisRate = 0.2f;
    const float EllipseFitError = 2.5f;
    const float ArcMaxTransverseAngle = 5.834386f;     // 13 pi / 7
    const float EllipseMaxTransverseAngle = 8.975980f; // 20 pi / 7
    const float ClosureThreshold = 50.0f;

    // One stroke: single-stroke recognition; two or more: the strokes are
    // joined first; none: nothing. Type and Params are cleared first.
    void Recognize(const std::vector<std::vector<KpInkPoint>>& strokes);
    void RecognizePoints(const std::vector<KpInkPoint>& points);
    // Only the single-arrow segment test, on points taken as simplified
    // already: true with Type ArrowSegment and Params tail, tip. Params is
    // left alone when the test fails.
    bool RecognizeArrowSegment(const std::vector<KpInkPoint>& points);

    float Param(int index) const { return Params[size_t(index)]; }

    int32_t Type = None;
    std::vector<float> Params;
    std::vector<QPointF> PolylinePoints;

private:
    struct Context;
    bool squareOrRectangle(const Context& c, bool square);
    bool rhombus(const Context& c);
    bool triangle(const Context& c);
    bool segment(const Context& c);
    bool arrowSegment(const Context& c);
    bool dualArrowSegment(const Context& c);
    bool circleOrEllipse(const Context& c, bool circle);
    bool arc(const Context& c);
    bool dualArrowArc(const Context& c);
    bool arrowArc(const Context& c);
    bool corner(const Context& c);
    bool arcParams(const Context& c, int i, int j, int startIndex, float sign);
    void recognizeJoined(const std::vector<std::vector<KpInkPoint>>& strokes);
};
