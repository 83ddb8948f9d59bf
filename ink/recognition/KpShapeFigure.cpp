/*
 * Turns a recogniser's result into the arguments of a drawing call. FigureForShape chooses the
 * call by shape type and copies the leading parameters that call needs, straightens segments that
 * are nearly on a snap direction, and writes polylines as text. The call stays NoCall when the
 * type has no case or there are too few parameters or vertices, so check it before the other
 * fields: arrows and index may be set even then.
 */
#include "ink/recognition/KpShapeFigure.h"

#include "helpers/KpHelperGeometry.h"
#include "ink/recognition/KpInkHelperGeometry.h"

namespace {

constexpr float kSnapStep = 0.785f;
constexpr float kSnapTolerance = 0.175f;
constexpr int32_t kCircleForm = -1000;

// Gives all n values or none, so a short parameter list cannot yield a partly filled call.
std::vector<float> firstParams(const KpShapeRecognizer& shape, size_t n) {
    if (shape.Params.size() < n) return {};
    return std::vector<float>(shape.Params.begin(), shape.Params.begin() + std::ptrdiff_t(n));
}

} // namespace

QString PolylineVertexText(const std::vector<QPointF>& vertices) {
    QString text;
    for (const QPointF& p : vertices)
        text += QLatin1Char(' ') + QString::number(p.x(), 'f', 6) + QLatin1Char(' ') + QString::number(p.y(), 'f', 6);
    return text;
}

KpShapeFigure FigureForShape(const KpShapeRecognizer& shape) {
    KpShapeFigure f;
    // Sets the call only once all n arguments are there.
    auto take = [&](KpShapeFigure::Call call, size_t n) {
        f.args = firstParams(shape, n);
        if (f.args.size() == n) f.call = call;
    };
    switch (shape.Type) {
    case KpShapeRecognizer::Segment:
    case KpShapeRecognizer::ArrowSegment:
    case KpShapeRecognizer::DualArrowSegment: {
        take(KpShapeFigure::Segment, 4);
        // Relies on the plain, one-arrow and two-arrow types having consecutive values; the arc
        // case does too.
        f.arrows = shape.Type - KpShapeRecognizer::Segment;
        if (f.call == KpShapeFigure::NoCall) break;
        const float angle = KpHelperGeometry::PointAngle(f.args[0], f.args[1], f.args[2], f.args[3], true);
        float snapped = 0.0f;
        // Only the end point turns, about the start, so start and length are kept. An angle of
        // 0.70 is 0.085 from 0.785 and snaps; 0.50 is 0.285 away and stays.
        if (KpHelperGeometry::SnapAngle(angle, kSnapStep, kSnapTolerance, false, snapped))
            KpHelperGeometry::RotatePoint(f.args[2], f.args[3], angle - snapped, f.args[0], f.args[1]);
        break;
    }
    case KpShapeRecognizer::Arc:
    case KpShapeRecognizer::ArrowArc:
    case KpShapeRecognizer::DualArrowArc:
        take(KpShapeFigure::Arc, 6);
        f.arrows = shape.Type - KpShapeRecognizer::Arc;
        break;
    case KpShapeRecognizer::Ellipse: take(KpShapeFigure::Ellipse, 5); break;
    case KpShapeRecognizer::Circle:
        // Left, top and the diameter (the width of the fitted rectangle).
        take(KpShapeFigure::Circle, 3);
        f.index = kCircleForm;
        break;
    case KpShapeRecognizer::Rectangle:
    case KpShapeRecognizer::Square: take(KpShapeFigure::Rectangle, 4); break;
    case KpShapeRecognizer::Rhombus: take(KpShapeFigure::Rhombus, 8); break;
    case KpShapeRecognizer::Corner: take(KpShapeFigure::Corner, 6); break;
    case KpShapeRecognizer::Triangle: take(KpShapeFigure::Triangle, 6); break;
    case KpShapeRecognizer::Polyline:
        if (shape.PolylinePoints.size() < 2) break;
        f.call = KpShapeFigure::Polyline;
        // The positions travel in the vertex text; these two arguments are zero for every
        // polyline.
        f.args = {0.0f, 0.0f};
        f.vertices = PolylineVertexText(shape.PolylinePoints);
        break;
    default: break;
    }
    if (f.call == KpShapeFigure::NoCall) f.args.clear();
    return f;
}
