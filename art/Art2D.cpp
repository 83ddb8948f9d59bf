/*
 * Builds vector outlines with libart, paints them with QPainter and answers whether a point lies
 * inside them. Shapes become ArtVpath arrays that end with ART_END; these can be dashed, outlined
 * or transformed, and VPToSVP wraps them for rendering and hit tests. An InitArt2D call must come
 * first, because the surface height is needed for the hit-test shape and the drawing calls need a
 * target. Paths come back as new memory that the caller frees with Delete, and wrappers have their
 * own Delete overload.
 */
#include "art/Art2D.h"

#include "art/ArtMath.h"
#include "art/ArtValues.h"

#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_svp_point.h>
#include <libart_lgpl/art_svp_vpath.h>
#include <libart_lgpl/art_svp_vpath_stroke.h>
#include <libart_lgpl/art_svp_wind.h>
#include <libart_lgpl/art_vpath_bpath.h>
#include <libart_lgpl/art_vpath_dash.h>

#include <QImage>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

Q_LOGGING_CATEGORY(lcArt2D, "kp.art.art2d")

namespace {

using kp::art::truncToInt;

ArtVpath* endOnlyPath() {
    auto* p = art_new(ArtVpath, 1);
    p->code = ART_END;
    p->x = p->y = 0;
    return p;
}

// The closing ART_END is not counted, so copies need room for one element more.
int vpathLength(const ArtVpath* p) {
    if (!p) return 0;
    int n = 0;
    while (p[n].code != ART_END) ++n;
    return n;
}

ArtVpath* copyPath(const ArtVpath* p) {
    const int n = vpathLength(p);
    auto* out = art_new(ArtVpath, n + 1);
    for (int i = 0; i < n; ++i) out[i] = p[i];
    out[n].code = ART_END;
    out[n].x = out[n].y = 0;
    return out;
}

bool isMove(ArtPathcode c) { return c == ART_MOVETO || c == ART_MOVETO_OPEN; }

// Mirrors a page path to y upwards about the line y = height, reversing every
// subpath so that its winding direction stays the same. A subpath that starts
// with a (closed) move-to but does not come back to its start is closed here:
// the sorted path would otherwise lack that edge and answer wrongly which
// points are inside.
ArtVpath* mirroredPath(const ArtVpath* p, int height) {
    const int n = vpathLength(p);
    // A subpath gains at most one closing point, and only if it has two or more, so twice the
    // length plus the end mark is always enough.
    auto* out = art_new(ArtVpath, 2 * n + 1);
    int o = 0;
    int start = 0;
    while (start < n) {
        // Starting one past the first element makes every round advance, even if the path does not
        // begin with a move.
        int end = start + 1;
        while (end < n && !isMove(p[end].code)) ++end;
        for (int i = start; i < end; ++i) {
            // Reads the subpath backwards. With height 100, the closed subpath (0,0), (10,0),
            // (10,20) comes out as (10,80), (10,100), (0,100), and the step below adds (10,80) to
            // close it.
            const ArtVpath& src = p[end - 1 - (i - start)];
            out[o].code = i == start ? p[start].code : ART_LINETO;
            out[o].x = src.x;
            out[o].y = height - src.y;
            ++o;
        }
        const ArtVpath& first = out[o - (end - start)];
        // An open move-to is left open, and a subpath whose ends match exactly needs no further
        // edge.
        if (p[start].code == ART_MOVETO && end - start > 1 &&
            (p[start].x != p[end - 1].x || p[start].y != p[end - 1].y)) {
            out[o] = ArtVpath{ART_LINETO, first.x, first.y};
            ++o;
        }
        start = end;
    }
    out[o].code = ART_END;
    out[o].x = out[o].y = 0;
    return out;
}

// Packed colour (blue, green, red, alpha from the high byte down) to QColor.
QColor packedToColor(uint32_t c) {
    // For example 0xFF000080 is blue 255, green 0, red 0 and alpha 128, a half-transparent blue.
    return QColor(int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), int((c >> 24) & 0xFF), int(c & 0xFF));
}

QPainterPath toPainterPath(const ArtVpath* p) {
    QPainterPath path;
    // Winding fill keeps overlapping parts of one outline filled, where Qt's default odd-even rule
    // would leave holes.
    path.setFillRule(Qt::WindingFill);
    if (!p) return path;
    for (int i = 0; p[i].code != ART_END; ++i) {
        // The first point always becomes a move, since a line on an empty QPainterPath would start
        // at (0,0).
        if (isMove(p[i].code) || path.elementCount() == 0) path.moveTo(p[i].x, p[i].y);
        else path.lineTo(p[i].x, p[i].y);
    }
    return path;
}

// Integer box of the path's points: minimum from 10000 and maximum from
// -10000 per axis; one unit larger than the difference of the extremes.
QRectF gradientBox(const ArtVpath* p) {
    int minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    for (int i = 0; p && p[i].code != ART_END; ++i) {
        const int x = truncToInt(p[i].x), y = truncToInt(p[i].y);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // Points from x = 2 to x = 12 give a width of 11, and a vertical line still gets a width of 1,
    // so the gradient scale is not zero. The subtraction runs in double so that extreme
    // coordinates cannot overflow an int.
    return QRectF(minX, minY, double(maxX) - minX + 1, double(maxY) - minY + 1);
}

// Qt pattern closest to a hatch style of the 53 standard 8x8 hatches.
Qt::BrushStyle hatchPattern(int style) {
    switch (style) {
    case 0: case 25: case 27: case 29: case 32: return Qt::HorPattern;
    case 1: case 24: case 26: case 28: case 33: return Qt::VerPattern;
    case 2: case 18: case 20: case 22: case 30: return Qt::FDiagPattern;
    case 3: case 19: case 21: case 23: case 31: return Qt::BDiagPattern;
    case 4: case 39: case 41: case 43: case 48: return Qt::CrossPattern;
    case 5: case 38: case 44: case 46: case 51: return Qt::DiagCrossPattern;
    case 6: return Qt::Dense7Pattern;
    case 7: return Qt::Dense6Pattern;
    case 8: case 9: return Qt::Dense5Pattern;
    case 10: case 11: return Qt::Dense4Pattern;
    case 12: case 13: return Qt::Dense3Pattern;
    case 14: case 15: return Qt::Dense2Pattern;
    case 16: case 17: return Qt::Dense1Pattern;
    default: return Qt::Dense4Pattern;
    }
}

// Fills a painter path with an IColor fill description within the given
// gradient box. Returns false when the fill type draws nothing.
void fillWithColor(QPainter& p, const QPainterPath& path, const IColor& color, const QRectF& box) {
    const QColor first(color.getr(), color.getg(), color.getb(), color.geta());
    const QColor second = packedToColor(color.getScdRGBA());
    switch (color.getFillType()) {
    case 0:
        p.fillPath(path, first);
        break;
    case 1: {
        // Gradients are defined in a unit square and stretched to the box. With a box at (10,20)
        // of 100 by 50, the unit point (1,0) lands on (110,20) and the centre on (60,45).
        QTransform toBox;
        toBox.translate(box.x(), box.y());
        toBox.scale(box.width(), box.height());
        QBrush brush;
        const int g = color.getGradientType();
        if (g >= 0 && g <= 3) {
            // In order: left to right, top to bottom, top left to bottom right, and top right to
            // bottom left.
            static const QLineF lines[4] = {QLineF(0, 0, 1, 0), QLineF(0, 0, 0, 1), QLineF(0, 0, 1, 1),
                                            QLineF(1, 0, 0, 1)};
            QLinearGradient lg(lines[g].p1(), lines[g].p2());
            lg.setColorAt(0, first);
            lg.setColorAt(1, second);
            lg.setSpread(QGradient::RepeatSpread);
            brush = QBrush(lg);
        } else if (g == 4) {
            // The scaling turns the circle into an ellipse that touches the box sides; the corners
            // beyond it keep the second colour.
            QRadialGradient rg(QPointF(0.5, 0.5), 0.5);
            rg.setColorAt(0, first);
            rg.setColorAt(1, second);
            brush = QBrush(rg);
        } else {
            return;
        }
        brush.setTransform(toBox);
        p.fillPath(path, brush);
        break;
    }
    case 2:
        // The second colour is the ground and has to be painted first, as the hatch brush leaves
        // its gaps unpainted.
        p.fillPath(path, second);
        p.fillPath(path, QBrush(first, hatchPattern(color.getBrushType())));
        break;
    case 3: {
        // The picture is loaded anew at each fill. It is tiled from the painter's origin and takes
        // no notice of the box.
        const QImage picture(color.getPicturePath());
        if (picture.isNull()) {
            qCDebug(lcArt2D) << "picture fill without picture" << color.getPicturePath();
            return;
        }
        p.fillPath(path, QBrush(picture));
        break;
    }
    default:
        break;
    }
}

// A width of zero selects filling; any other value draws the outline with a pen of that width.
void strokeOrFill(QPainter& p, const QPainterPath& path, const QColor& c, double width) {
    if (width != 0) {
        QPen pen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.strokePath(path, pen);
    } else {
        p.fillPath(path, c);
    }
}

// A painting rectangle cut to the surface (nothing for none).
void clampToSurface(KpArtRect* rect, int width, int height) {
    if (!rect) return;
    // On a surface 800 wide, left -5 and right 900 become 0 and 800. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow.
    rect->left = std::clamp(rect->left, 0, std::max(0, width));
    rect->right = std::clamp(rect->right, 0, std::max(0, width));
    rect->top = std::clamp(rect->top, 0, std::max(0, height));
    rect->bottom = std::clamp(rect->bottom, 0, std::max(0, height));
}

} // namespace

CArt2D::CArt2D() = default;
CArt2D::~CArt2D() = default;

// Keeps the pointers only, so device and buffer must outlive the drawing. A painter bound earlier
// stays bound and is preferred by withPainter until ReleaseArt2D drops it.
void CArt2D::InitArt2D(QPaintDevice* dc, uint8_t* buffer, int32_t width, int32_t height, int32_t stride) {
    m_dc = dc;
    m_buffer = buffer;
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_clip = nullptr;
}

void CArt2D::InitArt2D(QPainter* graphics, const float matrix[6], int32_t width, int32_t height) {
    m_graphics = graphics;
    // The six values are copied, so the caller's array may go away; a null matrix keeps the
    // previous values.
    if (matrix) std::copy(matrix, matrix + 6, m_xform);
    m_width = width;
    m_height = height;
}

// Forgets the target without freeing it, as nothing bound here is owned. The height also becomes
// zero, so shapes for hit tests have to be made before this call.
void CArt2D::ReleaseArt2D() {
    m_graphics = nullptr;
    m_dc = nullptr;
    m_buffer = nullptr;
    m_width = m_height = m_stride = 0;
}

// Runs the drawing code on the first usable target, in the order painter, device, buffer. Without
// one, the drawing code is not called and only a debug line is written.
template <class Fn>
void CArt2D::withPainter(Fn&& fn) {
    if (m_graphics && m_graphics->isActive()) {
        // The painter belongs to the caller, so the clip and render hints set while drawing must
        // not stay behind.
        m_graphics->save();
        fn(*m_graphics);
        m_graphics->restore();
        return;
    }
    if (m_dc) {
        QPainter p(m_dc);
        if (p.isActive()) fn(p);
        return;
    }
    // A pixel takes four bytes, so a width of 100 needs a stride of at least 400. The QImage below
    // works directly on the caller's memory, and what is painted appears there without a copy.
    if (m_buffer && m_width > 0 && m_height > 0 && m_stride >= m_width * 4) {
        QImage img(m_buffer, m_width, m_height, m_stride, QImage::Format_ARGB32);
        QPainter p(&img);
        if (p.isActive()) fn(p);
        return;
    }
    qCDebug(lcArt2D) << "nothing bound to draw on";
}

// Memory from here must go back through Delete(void*), which uses the matching libart release.
void* CArt2D::New(size_t size) { return art_alloc(size); }

// The kind tells what the wrapper owns: 0 has a path and a sorted shape, 1 has a sorted shape
// alone. Other kinds are left untouched.
void CArt2D::Delete(ArtSvpWrapper* w) {
    if (!w) return;
    if (w->kind == 0) {
        art_free(w->vpath);
        if (w->svp) art_svp_free(w->svp);
    } else if (w->kind == 1) {
        if (w->svp) art_svp_free(w->svp);
    } else {
        return;
    }
    delete w;
}

void CArt2D::Delete(void* memory) {
    if (memory) art_free(memory);
}

// The sorted shape is built from a mirrored copy with y upwards, while the kept path stays in page
// coordinates for painting. The given path is only read and remains the caller's.
ArtSvpWrapper* CArt2D::VPToSVP(const ArtVpath* path) {
    ArtVpath* mirrored = mirroredPath(path, m_height);
    auto* w = new ArtSvpWrapper;
    w->svp = art_svp_from_vpath(mirrored);
    art_free(mirrored);
    if (m_keepPath) {
        w->kind = 0;
        w->vpath = copyPath(path);
    } else {
        // Without the path the wrapper serves only hit tests and Uncross; the Render methods
        // return at once for kind 1.
        w->kind = 1;
    }
    return w;
}

ArtVpath* CArt2D::BPToVP(const ArtBpath* path, double flatness) {
    if (!path) return endOnlyPath();
    // A smaller flatness follows the curve more closely and produces more points.
    return art_bez_path_to_vec(path, flatness);
}

ArtVpath* CArt2D::Dash(const ArtVpath* path, double w, int32_t style) {
    if (!path) return endOnlyPath();
    double dashes[4];
    const int n = dashArray(style, w, dashes);
    // The total also exposes a bad width: NaN makes it NaN, which fails the "greater than zero"
    // test below.
    double total = 0;
    for (int i = 0; i < n; ++i) total += dashes[i];
    // No dashes, or dashes without length (which would never advance along the
    // path), leave the path solid.
    if (n == 0 || !(total > 0) || !std::isfinite(total)) return copyPath(path);
    // The dash array is a local, which is enough because libart reads it only during the call.
    ArtVpathDash dash{0.0, n, dashes};
    return art_vpath_dash(path, &dash);
}

ArtVpath* CArt2D::Stroke(const ArtVpath* path, double width, uint32_t join) {
    (void)width; // the outline always has the fine width 0.1
    (void)join;
    // A single point has no direction, so there is no outline to build from it.
    if (vpathLength(path) < 2) return endOnlyPath();
    return art_svp_vpath_stroke_raw(const_cast<ArtVpath*>(path), ART_PATH_STROKE_JOIN_MITER,
                                    ART_PATH_STROKE_CAP_SQUARE, 0.1, 0.0, 0.0);
}

// Unlike Stroke, this uses the given width. The result is an outline to be filled, so it is
// rendered with width zero.
ArtVpath* CArt2D::StrokeAsWidth(const ArtVpath* path, double width, uint32_t join) {
    (void)join;
    if (vpathLength(path) < 2 || !std::isfinite(width)) return endOnlyPath();
    return art_svp_vpath_stroke_raw(const_cast<ArtVpath*>(path), ART_PATH_STROKE_JOIN_MITER,
                                    ART_PATH_STROKE_CAP_SQUARE, width, 0.0, 0.0);
}

// Returns how many entries of out are set, with lengths that alternate between drawn and skipped.
// Zero stands for a solid line, which Dash turns into a plain copy.
int CArt2D::dashArray(int32_t style, double w, double out[4]) {
    switch (style) {
    case 1:
        out[0] = 10 * w; out[1] = 2 * w; out[2] = 2 * w; out[3] = 2 * w;
        return 4;
    case 2:
        // With w = 3 this draws 15 units and skips 15.
        out[0] = 5 * w; out[1] = 5 * w;
        return 2;
    case 3:
        // An odd count makes drawn and skipped lengths swap on each round: 10w drawn, 2w skipped,
        // 10w drawn, then 10w skipped, 2w drawn, 10w skipped.
        out[0] = 10 * w; out[1] = 2 * w; out[2] = 10 * w;
        return 3;
    default:
        return 0;
    }
}

void CArt2D::ellipsePoints(int32_t cx, int32_t cy, int32_t rx, int32_t ry, KpArtPoint out[13]) {
    constexpr double k = 0.5566502463054187;
    const int32_t kx = truncToInt(k * rx), ky = truncToInt(k * ry);
    // Thirteen points are one start and four curves of three points each. With both radii 100, kx
    // and ky are 55, and the last point repeats the first so that the outline closes.
    const KpArtPoint rel[13] = {{-rx, 0}, {-rx, ky}, {-kx, ry}, {0, ry},   {kx, ry},   {rx, ky},  {rx, 0},
                                {rx, -ky}, {kx, -ry}, {0, -ry}, {-kx, -ry}, {-rx, -ky}, {-rx, 0}};
    for (int i = 0; i < 13; ++i) out[i] = {rel[i].x + cx, rel[i].y + cy};
}

ArtVpath* CArt2D::Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, double flatness) {
    KpArtPoint p[13];
    ellipsePoints(cx, cy, rx, ry, p);
    return Bezier(p, 13, flatness);
}

// The first point is not repeated at the end. The closed move-to tells mirroredPath to add the
// missing edge for hit tests, and filling closes the shape by itself.
ArtVpath* CArt2D::Polygon(const KpArtPoint* points, int32_t n) {
    if (!points || n <= 0) return endOnlyPath();
    auto* out = art_new(ArtVpath, n + 1);
    for (int32_t i = 0; i < n; ++i) {
        out[i].code = i == 0 ? ART_MOVETO : ART_LINETO;
        out[i].x = points[i].x;
        out[i].y = points[i].y;
    }
    out[n].code = ART_END;
    out[n].x = out[n].y = 0;
    return out;
}

ArtVpath* CArt2D::Bezier(const KpArtPoint* points, int32_t n, double flatness) {
    if (!points || n <= 0) return endOnlyPath();
    // Each curve takes three points after the start: 13 points give 4 curves, while 6 points give
    // 1 and leave the last two unused.
    const int curves = (n - 1) / 3;
    std::vector<ArtBpath> bp(size_t(curves) + 2);
    bp[0] = ArtBpath{ART_MOVETO, 0, 0, 0, 0, double(points[0].x), double(points[0].y)};
    for (int i = 0; i < curves; ++i) {
        // Curve 1 reads points 4, 5 and 6; its start is point 3, where the curve before it ended.
        const KpArtPoint* q = points + 1 + 3 * i;
        bp[size_t(i) + 1] = ArtBpath{ART_CURVETO, double(q[0].x), double(q[0].y), double(q[1].x),
                                     double(q[1].y), double(q[2].x), double(q[2].y)};
    }
    bp[size_t(curves) + 1] = ArtBpath{ART_END, 0, 0, 0, 0, 0, 0};
    // The vector may end with this method, since BPToVP returns a path in memory of its own.
    return BPToVP(bp.data(), flatness);
}

// Needs the path in page coordinates, so only wrappers of kind 0 are drawn. The caller's rectangle
// is itself cut to the surface and keeps the new values.
void CArt2D::Render(ArtSvpWrapper* w, const IColor& color, KpArtRect* rect, double width) {
    if (!w || w->kind != 0) return;
    clampToSurface(rect, m_width, m_height);
    Rendergdiplus(w->vpath, color, rect, width);
}

void CArt2D::Render(ArtSvpWrapper* w, const IColor& color, double width) {
    if (!w || w->kind != 0) return;
    Rendergdiplus(w->vpath, color, width);
}

// Same steps as the IColor version, but the packed colour can only give a plain fill or stroke.
void CArt2D::Render(ArtSvpWrapper* w, uint32_t color, KpArtRect* rect, double width) {
    if (!w || w->kind != 0) return;
    clampToSurface(rect, m_width, m_height);
    Rendergdiplus(w->vpath, color, rect, width);
}

void CArt2D::Render(ArtSvpWrapper* w, uint32_t color, double width) {
    if (!w || w->kind != 0) return;
    Rendergdiplus(w->vpath, color, width);
}

void CArt2D::Rendergdiplus(const ArtVpath* path, const IColor& color, const KpArtRect* rect, double width) {
    if (!path) return;
    const QPainterPath pp = toPainterPath(path);
    withPainter([&](QPainter& p) {
        // The right and bottom edges of the rectangle lie outside it, whereas QRect includes its
        // corner points, hence the minus one: 10 to 20 covers the pixels 10 to 19.
        if (rect) p.setClipRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
        else p.setClipping(false);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The width counts only for the plain fill type; gradients, hatches and pictures always
        // fill the shape.
        if (color.getFillType() == 0) {
            strokeOrFill(p, pp, QColor(color.getr(), color.getg(), color.getb(), color.geta()), width);
        } else {
            fillWithColor(p, pp, color, gradientBox(path));
        }
    });
}

void CArt2D::Rendergdiplus(const ArtVpath* path, const IColor& color, double width) {
    Rendergdiplus(path, color, nullptr, width);
}

void CArt2D::Rendergdiplus(const ArtVpath* path, uint32_t color, const KpArtRect* rect, double width) {
    if (!path) return;
    const QPainterPath pp = toPainterPath(path);
    withPainter([&](QPainter& p) {
        if (rect) p.setClipRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
        else p.setClipping(false);
        p.setRenderHint(QPainter::Antialiasing, true);
        strokeOrFill(p, pp, packedToColor(color), width);
    });
}

void CArt2D::Rendergdiplus(const ArtVpath* path, uint32_t color, double width) {
    Rendergdiplus(path, color, nullptr, width);
}

// Leaves the clip of a bound painter in force, unlike Rendergdiplus, and takes the exact bounds of
// the path as gradient box.
void CArt2D::RenderGraphicsPath(QPainterPath* path, const IColor& color) {
    if (!path) return;
    withPainter([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        fillWithColor(p, *path, color, path->boundingRect());
    });
}

void CArt2D::GetBoundRect(const ArtVpath* path, ArtIRect* rect) {
    if (!rect) return;
    // Null counts as empty here, so libart is asked only about paths with at least one point.
    if (vpathLength(path) == 0) {
        *rect = ArtIRect{0, 0, 0, 0};
        return;
    }
    art_vpath_bbox_irect(path, rect);
}

void CArt2D::GetCenterPoint(const ArtVpath*, KpArtPoint*) {}

void CArt2D::Identity(double m[6]) { art_affine_identity(m); }
void CArt2D::Scale(double m[6], double sx, double sy) { my_art_affine_scale(m, sx, sy); }
void CArt2D::Rotate(double m[6], double degrees) { art_affine_rotate(m, degrees); }
// The result applies a first and then b, so the order of the arguments matters.
void CArt2D::Mult(double out[6], const double a[6], const double b[6]) { art_affine_multiply(out, a, b); }

// Gives a new path and leaves the original as it was, so both have to be freed.
ArtVpath* CArt2D::Transform(const ArtVpath* path, const double m[6]) {
    if (!path) return endOnlyPath();
    return art_vpath_affine_transform(path, m);
}

// The y value counts upwards from the bottom, as in the mirrored shape: with height 100, a page
// point at y = 20 is asked for as 80. Any winding number other than zero is inside, whichever way
// the outline runs.
int32_t CArt2D::ptInSVP(ArtSvpWrapper* w, double x, double y) {
    if (!w || (w->kind != 0 && w->kind != 1) || !w->svp) return 0;
    return art_svp_point_wind(w->svp, x, y) != 0 ? 1 : 0;
}

// Resolves crossings into a new wrapper of kind 1 and leaves the given one to its owner. For null
// or another kind the argument itself comes back, so a caller must compare the two before deleting
// both.
ArtSvpWrapper* CArt2D::Uncross(ArtSvpWrapper* w) {
    if (!w || (w->kind != 0 && w->kind != 1)) return w;
    auto* out = new ArtSvpWrapper;
    out->kind = 1;
    out->svp = w->svp ? art_svp_uncross(w->svp) : nullptr;
    return out;
}
