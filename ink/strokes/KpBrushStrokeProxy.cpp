/*
 * Turns pressures into text and back, sizes the discs, and merges a fitted Bezier chain with the
 * input points into the samples that are painted. SamplePieces projects the input points first,
 * then walks the flattened curve alongside them with one cursor, so both sequences must rise in
 * parameter.
 */
#include "ink/strokes/KpBrushStrokeProxy.h"

namespace kp::ink {

// Pressures 0.50, 0.75, 0.70 give "0.50,0.25,-0.05,". Each difference is rounded separately, so
// rounding errors can add up when the list is summed again.
QString FormatPressureList(const std::vector<KpInkPoint>& points) {
    QString text;
    text.reserve(int(points.size()) * 6);
    for (size_t i = 0; i < points.size(); ++i) {
        const float v = i == 0 ? points[i].pressure : points[i].pressure - points[i - 1].pressure;
        text += QString::asprintf("%4.2f,", double(v));
    }
    return text;
}

void ParsePressureList(const QString& text, std::vector<KpInkPoint>& points) {
    const QStringList numbers = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (size_t(numbers.size()) > points.size())
        qCWarning(inkLog) << "stroke pressure list holds" << numbers.size() << "values for" << points.size()
                          << "points: the rest ignored";
    const size_t n = std::min(points.size(), size_t(numbers.size()));
    double p = 0;
    for (size_t i = 0; i < n; ++i) {
        bool ok = false;
        const double v = numbers[qsizetype(i)].trimmed().toDouble(&ok);
        const double next = i == 0 ? v : p + v;
        // The bound keeps the cast to float finite. Points already read keep their new pressure,
        // the rest their old one.
        if (!ok || !std::isfinite(next) || std::fabs(next) > 1e30) {
            qCWarning(inkLog) << "stroke pressure list ends at an unreadable number, point" << i;
            return;
        }
        p = next;
        points[i].pressure = float(p);
    }
}

// Pressure 0.5, width 4 and factor 0.55 give 0.935 with anti-aliasing, 1.935 without. A NaN result
// becomes 0.
float DiscRadius(float pressure, float width, float factor, bool antialiased) {
    const float r = ((pressure + 0.1f) * width + 1.0f) * 0.5f * factor + (antialiased ? 0.0f : 1.0f);
    return std::isfinite(r) && r > 0.0f ? r : 0.0f;
}

void SamplePieces(const std::vector<KpInkPoint>& points, int a, int b, const std::vector<KpInkPoint>& control,
                  std::vector<float>& parameters, std::vector<KpInkPoint>& samples) {
    parameters.clear();
    samples.clear();
    if (points.empty() || a < 0 || b >= int(points.size()) || a > b) return;
    ProjectPointsOnPieces(points, a, b, control, parameters, samples);
    size_t cursor = 0;
    for (size_t k = 0; k + 3 < control.size(); k += 4) {
        const std::vector<QPointF> flat = FlattenCubic(&control[k], 1.0);
        // Parameters by length along the flattened polyline.
        std::vector<double> along(flat.size(), 0.0);
        for (size_t j = 1; j < flat.size(); ++j)
            along[j] = along[j - 1] + std::hypot(flat[j].x() - flat[j - 1].x(), flat[j].y() - flat[j - 1].y());
        const double total = along.back();
        const double piece = double(k / 4);
        for (size_t j = 0; j < flat.size(); ++j) {
            // The whole part is the piece index, the fraction the share of its length: halfway
            // along piece 1 is 1.5.
            const float u = float((total > 0 ? along[j] / total : 0.0) + piece);
            while (cursor < parameters.size()) {
                const float t = parameters[cursor];
                // This also drops the joint shared by two pieces, which comes up twice with the
                // same parameter.
                if (std::fabs(u - t) <= 0.01f) break;  // close to a projected point: dropped
                if (u < t) {
                    KpInkPoint f(float(flat[j].x()), float(flat[j].y()), samples[cursor].time,
                                 samples[cursor].pressure);
                    if (cursor > 0) {
                        const float t0 = parameters[cursor - 1];
                        if (std::fabs(t - t0) > 1e-6f) {
                            // Between 0.4 at 1.2 and 0.8 at 1.6, a point at 1.3 has w = 0.25 and
                            // pressure 0.5.
                            const float w = (u - t0) / (t - t0);
                            f.pressure = samples[cursor - 1].pressure + (samples[cursor].pressure -
                                                                         samples[cursor - 1].pressure) * w;
                        }
                    }
                    // The cursor stays on the inserted sample, so the next flattened point is
                    // compared with it first.
                    parameters.insert(parameters.begin() + ptrdiff_t(cursor), u);
                    samples.insert(samples.begin() + ptrdiff_t(cursor), f);
                    break;
                }
                ++cursor;
            }
        }
    }
}

} // namespace kp::ink
