/*
 * Paints a stroke by sweeping a flat nib along its samples and stores the nib with the item. After
 * a piece is sampled, the angles of its two end input points are interpolated into the sample
 * pressures. Painting then reads those pressures as degrees, places the nib at each pair of
 * neighbouring samples and fills the area between. Painting and the reach calculation share the
 * nib outline and the scale m_width / 30, so a change to the scale must be made in both.
 */
#include "ink/strokes/KpCombineStroke.h"

#include <QPolygonF>

namespace kp::ink {

QPainterPath DefaultCombineNib() {
    QPainterPath nib;
    nib.moveTo(5, 30);
    nib.lineTo(-5, 30);
    nib.lineTo(-5, -30);
    nib.lineTo(5, -30);
    nib.lineTo(5, 30);
    return nib;
}

void AssignNibAngles(float a0, float a1, std::vector<KpInkPoint>& samples) {
    const size_t m = samples.size();
    if (m == 0) return;
    // A lone sample takes the end angle; the step below would divide by m - 1 = 0.
    if (m == 1) {
        samples[0].pressure = a1;
        return;
    }
    auto in = [](float a, float lo, float hi) { return a >= lo && a <= hi; };
    double d = double(a1) - double(a0);
    // The difference is taken across 0 degrees. From 350 to 10 it is 10 + 360 - 350 = 20, so 5
    // samples get 350, 355, 360, 5 and 10; without this the nib would turn back through 180.
    if (in(a0, 0, 90) && in(a1, 270, 360)) d = double(a1) - 360.0 - double(a0);
    else if (in(a1, 0, 90) && in(a0, 270, 360)) d = double(a1) + 360.0 - double(a0);
    const double step = d / double(m - 1);
    for (size_t i = 0; i < m; ++i) {
        double angle = double(a0) + step * double(i);
        if (angle > 360.0) angle -= 360.0;
        else if (angle < 0.0) angle += 360.0;
        samples[i].pressure = float(angle);
    }
}

namespace {
QPolygonF placedNib(const QPainterPath& nib, const KpInkPoint& s, float scale) {
    QTransform m;
    m.rotate(std::isfinite(s.pressure) ? double(s.pressure) : 0.0);
    QTransform sc;
    sc.scale(scale, scale);
    QTransform t;
    t.translate(s.x, s.y);
    // QTransform applies the leftmost factor first: the nib is turned and scaled about its own
    // origin, then moved to the sample. With the translation earlier, the sample position would be
    // turned and scaled too.
    const QTransform all = m * sc * t;
    QPolygonF out;
    out.reserve(nib.elementCount());
    for (int i = 0; i < nib.elementCount(); ++i) out.append(all.map(QPointF(nib.elementAt(i))));
    return out;
}
} // namespace

void SweepNib(QPainter& painter, const QPainterPath& nib, const KpInkPoint& a, const KpInkPoint& b, float scale) {
    if (nib.elementCount() == 0) return;
    const QPolygonF na = placedNib(nib, a, scale), nb = placedNib(nib, b, scale);
    // The two nib images fill the interior at both ends. If the samples coincide with equal
    // angles, the quadrilaterals collapse and only these images paint.
    painter.drawPolygon(na, Qt::WindingFill);
    painter.drawPolygon(nb, Qt::WindingFill);
    // There is one quadrilateral per pair of consecutive points and none from the last back to the
    // first, so the outline must repeat its first point. The default nib has 5 points, giving 4
    // edges.
    for (qsizetype k = 1; k < na.size(); ++k) {
        const QPointF quad[4] = {na[k - 1], na[k], nb[k], nb[k - 1]};
        painter.drawPolygon(quad, 4, Qt::WindingFill);
    }
}

} // namespace kp::ink

CKpCombineStroke::CKpCombineStroke() { m_typeName = QStringLiteral("KpCombineStroke"); }

HRESULT CKpCombineStroke::get_Name(QString* name) { return nameFromTable(kp::ink::kStringBambooPen, name); }

void CKpCombineStroke::afterSampling(Phase, std::vector<KpInkPoint>& points, int a, int b) {
    // The indices address the input points, while the results go to the samples of the current
    // piece.
    if (a < 0 || b < a || size_t(b) >= points.size()) return;
    kp::ink::AssignNibAngles(points[size_t(a)].pressure, points[size_t(b)].pressure, m_pieceSamples);
}

// Turning the nib about its origin keeps each point's distance, so one maximum holds for every
// angle. The default nib gives hypot(5, 30), about 30.4, which at m_width 3 becomes about 3.04.
float CKpCombineStroke::inkReach() const {
    if (!m_nib) return 0.0f;
    double reach = 0;
    for (int i = 0; i < m_nib->elementCount(); ++i) {
        const QPainterPath::Element e = m_nib->elementAt(i);
        reach = std::max(reach, std::hypot(e.x, e.y));
    }
    return float(reach * m_width / 30.0);
}

void CKpCombineStroke::paintSamples(QPainter& painter, const std::vector<KpInkPoint>& samples, const QBrush& brush) {
    if (!m_nib || m_nib->elementCount() == 0) return;
    const float scale = m_width / 30.0f;
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    // Neighbouring sweeps share a sample, so they join without a gap. Writing i + 1 < size() also
    // keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < samples.size(); ++i) kp::ink::SweepNib(painter, *m_nib, samples[i], samples[i + 1], scale);
}

HRESULT CKpCombineStroke::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                           SaveFileOption option) {
    const HRESULT hr = CKpBrushStrokeProxy::ItemToXmlElement(document, element, option);
    if (FAILED(hr) || !(int32_t(option) & saveBaseInformation)) return hr;
    while (kp::xml::Element old = element.firstChildElement(QStringLiteral("PathPoints"))) element.removeChild(old);
    // Earlier PathPoints are already gone here, so saving again into the same element leaves one
    // copy at most, and none when there is no nib.
    if (m_nib) {
        std::vector<KpInkPoint> points;
        for (int i = 0; i < m_nib->elementCount(); ++i) {
            const QPainterPath::Element e = m_nib->elementAt(i);
            // Reading the nib back uses x and y only; the other two values are constants.
            points.emplace_back(float(e.x), float(e.y), 0, 0.5f);
        }
        kp::xml::Element path = document.createElement(QStringLiteral("PathPoints"));
        element.appendChild(path);
        replaceChild(document, path, QStringLiteral("XY"), kp::ink::FormatPointList(points));
    }
    return hr;
}

HRESULT CKpCombineStroke::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                             LoadFileOption option) {
    const HRESULT hr = CKpBrushStrokeProxy::ItemFromXmlElement(document, element, option);
    if (FAILED(hr) || element.isNull() || !(int32_t(option) & loadBaseInformation)) return hr;
    // The current nib is dropped before the element is searched, so an item without stored points
    // ends with an empty nib, which paints nothing and has reach 0.
    m_nib = std::make_unique<QPainterPath>();
    if (kp::xml::Element path = element.firstChildElement(QStringLiteral("PathPoints"))) {
        if (kp::xml::Element xy = path.firstChildElement(QStringLiteral("XY"))) {
            const std::vector<KpInkPoint> points =
                kp::ink::ParsePointList(KpHelperXml::GetAttrText(xy, QStringLiteral("Value")));
            for (size_t i = 0; i < points.size(); ++i) {
                if (i == 0) m_nib->moveTo(points[i].x, points[i].y);
                else m_nib->lineTo(points[i].x, points[i].y);
            }
        }
    }
    return hr;
}
