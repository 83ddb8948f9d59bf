/*
 * Builds the closed interior and hairline outline paths of the filled plane figures, converts
 * their colours and reads their stored values. The interior path is made first and the outline is
 * stroked from it, so both follow the same corners. Stored sizes and points pass an extent check,
 * and a refused value leaves the figure as it was, with a log line.
 */
#include "plugins/mathematics/plane/KpMath2DFilledFigure.h"

#include "art/Art2D.h"
#include "art/ArtMath.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpRenderProperty.h"

#include <cstdlib>

namespace kp::plane {

ArtVpath* ClosedPolygonPath(const QList<QPoint>& corners, bool windingCheck) {
    const int n = int(corners.size());
    // Room for the n corners, the closing line and the end mark: four corners take six entries.
    auto* p = static_cast<ArtVpath*>(std::malloc(size_t(n + 2) * sizeof(ArtVpath)));
    if (n == 0) {
        p[0] = {ART_END, 0, 0};
        return p;
    }
    bool forward = true;
    if (windingCheck) {
        std::vector<KpArtPoint> points;
        points.reserve(size_t(n));
        for (const QPoint& c : corners)
            points.push_back(KpArtPoint{c.x(), c.y()});
        forward = PointDirect(points.data(), n) != 0;
    }
    // Forward: c0, c1, ..., c0. Backward: c(n-1), ..., c0, c(n-1).
    for (int i = 0; i < n; ++i) {
        const QPoint& c = corners[forward ? i : n - 1 - i];
        p[i] = {i == 0 ? ART_MOVETO : ART_LINETO, double(c.x()), double(c.y())};
    }
    // Copies the first entry written, not corner 0, so the path also closes when it runs
    // backwards.
    p[n] = {ART_LINETO, p[0].x, p[0].y};
    p[n + 1] = {ART_END, 0, 0};
    return p;
}

ArtVpath* StrokedOutline(CArt2D& art, const ArtVpath* path, int32_t width, int32_t mode) {
    // A solid outline does not use the width at all; with a dashed one, it only sets the size of
    // the dashes.
    if (mode == 0) return art.Stroke(path, 0.1, 0);
    ArtVpath* dashed = art.Dash(path, std::max(width, 1), mode);
    ArtVpath* outline = art.Stroke(dashed, 0.1, 0);
    std::free(dashed);
    return outline;
}

void SetColor(IColor* c, int r, int g, int b, int a) {
    if (!c) return;
    c->setr(r), c->setg(g), c->setb(b), c->seta(a);
}

void SetColorArgb(IColor* c, uint32_t argb) {
    SetColor(c, int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24));
}

uint32_t ColorArgb(const IColor* c) {
    if (!c) return 0;
    return (uint32_t(c->geta() & 0xFF) << 24) | (uint32_t(c->getr() & 0xFF) << 16) | (uint32_t(c->getg() & 0xFF) << 8) |
           uint32_t(c->getb() & 0xFF);
}

int32_t ReadFigureExtent(const kp::xml::Element& e, const char* name, int32_t current) {
    const int32_t v = ReadFigureInt(e, name);
    // Widened to 64 bits because the absolute value of the smallest int32 does not fit in 32.
    // Exactly 1000000 is still accepted, and a missing attribute reads as -1, which passes and is
    // returned instead of the current value.
    if (std::abs(int64_t(v)) > kMaxFigureExtent) {
        qCWarning(kp::numerion::mathLog) << "stored" << name << v << "is beyond any figure; the figure keeps" << current;
        return current;
    }
    return v;
}

void ReadPointWithin(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, IPoint* p) {
    // Taken before the read, which writes straight into the point. One coordinate out of range
    // brings both old ones back.
    const QPoint before = RawPoint(p);
    ReadPointChild(d, e, name, p);
    const QPoint now = RawPoint(p);
    if (std::abs(int64_t(now.x())) > kMaxFigureExtent || std::abs(int64_t(now.y())) > kMaxFigureExtent) {
        qCWarning(kp::numerion::mathLog) << "stored point" << name << "lies beyond any figure; it keeps its place";
        SetRawPoint(p, before);
    }
}

OlderShape ReadOlderShape(const kp::xml::Element& e, const QTransform& matrix, IKpRenderProperty* render) {
    OlderShape s;
    QList<QPointF> points;
    KpHelperXml::GetAttrPointList(e, "Adjusters", points);
    for (const QPointF& p : points)
        s.adjusters.append(matrix.map(p));
    KpHelperXml::GetAttrBoolDefault(e, "NeedFill", s.needFill, false);
    if (render && !e.firstChildElement("RenderProperty").isNull()) {
        // Set once the element exists, even if a getter below fails; that field then keeps its
        // default, such as width 1. TakeOlderShape copies line and fill only when this is set.
        s.hasRender = true;
        float width = 1;
        if (SUCCEEDED(render->GetWidth(&width))) s.width = TruncClamp(width);
        ULONG argb = 0;
        if (SUCCEEDED(render->GetFillColor(&argb))) s.fillArgb = uint32_t(argb);
        if (SUCCEEDED(render->GetDrawColor(&argb))) s.lineArgb = uint32_t(argb);
        int32_t dash = 0;
        if (SUCCEEDED(render->GetDashStyle(&dash))) s.dash = (dash < 0 || dash > 3) ? 3 : dash;
    }
    return s;
}

} // namespace kp::plane
