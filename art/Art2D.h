// Vector-path toolkit of the art library: builds ellipse, polygon, Bezier and
// text-outline paths, dashes and strokes them, sorts them for point-in-path
// tests and paints them with QPainter (a packed colour or an IColor fill:
// solid, gradient, hatch, picture). The path geometry is libart's.
#pragma once

#include "art/ArtTypes.h"
#include "platform/com/KpTypes.h"

#include <libart_lgpl/art_bpath.h>
#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_vpath.h>

#include <QTransform>

class IColor;
class QImage;
class QPainter;
class QPainterPath;
class QPaintDevice;

// Wrapper of a sorted path. Kind 0 keeps a copy of the unflipped vector path
// (the render operations draw it) and the sorted path of the flipped path;
// kind 1 holds the sorted path only.
struct ArtSvpWrapper {
    int32_t kind = 1;
    ArtVpath* vpath = nullptr;
    ArtSVP* svp = nullptr;
};

class KP_EXPORT CArt2D {
public:
    CArt2D();
    CArt2D(const CArt2D&) = default;
    CArt2D& operator=(const CArt2D&) = default;
    virtual ~CArt2D();

    // Binds a paint device (drawn on through a painter made for each drawing)
    // or, without one, a pixel buffer in 32-bit ARGB; clears the clip.
    void InitArt2D(QPaintDevice* dc, uint8_t* buffer, int32_t width, int32_t height, int32_t stride);
    // Binds a painter and records its six matrix elements and the area size.
    void InitArt2D(QPainter* graphics, const float matrix[6], int32_t width, int32_t height);
    void ReleaseArt2D();
    void SetClip(KpArtRect* rect) { m_clip = rect; }

    QPainter* graphics() const { return m_graphics; }
    const float* worldTransform() const { return m_xform; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    bool keepsPath() const { return m_keepPath != 0; }
    void setKeepPath(bool keep) { m_keepPath = keep ? 1 : 0; }

    virtual void* New(size_t size);
    virtual void Delete(ArtSvpWrapper* wrapper);
    virtual void Delete(void* memory);
    virtual ArtSvpWrapper* VPToSVP(const ArtVpath* path);
    virtual ArtVpath* BPToVP(const ArtBpath* path, double flatness);
    // Glyph outlines of UTF-8 text; mode >= 1 the polygonal form, else curves.
    // Null when a glyph outline cannot be read or the font is not found.
    virtual ArtBpath* Text(const char* text, int32_t x, int32_t y, const KpLogFont& font, int32_t spacing, int32_t mode);
    virtual ArtVpath* Dash(const ArtVpath* path, double w, int32_t style);
    virtual ArtVpath* Stroke(const ArtVpath* path, double width, uint32_t join);
    virtual ArtVpath* StrokeAsWidth(const ArtVpath* path, double width, uint32_t join);
    virtual ArtVpath* Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, double flatness);
    virtual ArtVpath* Polygon(const KpArtPoint* points, int32_t n);
    virtual ArtVpath* Bezier(const KpArtPoint* points, int32_t n, double flatness);
    virtual void Render(ArtSvpWrapper* wrapper, const IColor& color, KpArtRect* rect, double width);
    virtual void Render(ArtSvpWrapper* wrapper, const IColor& color, double width);
    virtual void Render(ArtSvpWrapper* wrapper, uint32_t color, KpArtRect* rect, double width);
    virtual void Render(ArtSvpWrapper* wrapper, uint32_t color, double width);
    virtual void Rendergdiplus(const ArtVpath* path, const IColor& color, const KpArtRect* rect, double width);
    virtual void Rendergdiplus(const ArtVpath* path, const IColor& color, double width);
    virtual void Rendergdiplus(const ArtVpath* path, uint32_t color, const KpArtRect* rect, double width);
    virtual void Rendergdiplus(const ArtVpath* path, uint32_t color, double width);
    virtual void RenderGraphicsPath(QPainterPath* path, const IColor& color);
    virtual void GetBoundRect(const ArtVpath* path, ArtIRect* rect);
    virtual void GetCenterPoint(const ArtVpath* path, KpArtPoint* point);
    virtual void Identity(double m[6]);
    virtual void Scale(double m[6], double sx, double sy);
    virtual void Rotate(double m[6], double degrees);
    virtual void Mult(double out[6], const double a[6], const double b[6]);
    virtual ArtVpath* Transform(const ArtVpath* path, const double m[6]);
    virtual int32_t ptInSVP(ArtSvpWrapper* wrapper, double x, double y);
    virtual ArtSvpWrapper* Uncross(ArtSvpWrapper* wrapper);

    // Dash array of a dash style for width w (empty for style 0 and unknown styles).
    static int dashArray(int32_t style, double w, double out[4]);
    // The 13 integer control points of the ellipse chain.
    static void ellipsePoints(int32_t cx, int32_t cy, int32_t rx, int32_t ry, KpArtPoint out[13]);

private:
    // Runs fn with a painter for the bound graphics, device or pixel buffer.
    template <class Fn> void withPainter(Fn&& fn);

    int32_t m_keepPath = 1;
    QPainter* m_graphics = nullptr;
    float m_xform[6] = {1, 0, 0, 1, 0, 0};
    uint8_t* m_buffer = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    QPaintDevice* m_dc = nullptr;
    KpArtRect* m_clip = nullptr;
};
