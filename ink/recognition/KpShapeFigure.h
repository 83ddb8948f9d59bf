// KpShapeFigure: which figure call of a slide's item list a recognised shape
// becomes, with its arguments. A straight segment within 0.175 rad of a
// multiple of 0.785 rad is turned about its start to lie exactly on it; a
// circle asks for the item list's circle form (index -1000) with its
// diameter; a polyline's vertices become the text " x y" per vertex.
#pragma once

#include "ink/recognition/KpShapeRecognizer.h"

#include <QString>

#include <cstdint>
#include <vector>

struct KpShapeFigure {
    enum Call : int32_t { NoCall, Segment, Arc, Ellipse, Circle, Rectangle, Rhombus, Corner, Triangle, Polyline };

    Call call = NoCall;
    std::vector<float> args;
    // 0 plain, 1 one arrow, 2 two arrows (segments and arcs).
    int32_t arrows = 0;
    int32_t index = -1;
    QString vertices;
};

// The figure for the recogniser's last result; NoCall for no shape or a
// polyline of fewer than two vertices.
KpShapeFigure FigureForShape(const KpShapeRecognizer& shape);
// The vertex text: " %f %f" per vertex in the C locale.
QString PolylineVertexText(const std::vector<QPointF>& vertices);
