// Fill regions of the discipline items: parts of a figure shown as coloured
// areas or outlines (the inside of a circle, a sector, the faces of a solid,
// the area between a curve and an axis). The kind computes each region's
// shape from its geometry; the base paints the regions with solid, gradient,
// hatch or picture fills, clips band regions and keeps the painted shapes for
// picking.
#pragma once

#include "plugins/mathematics/framework/KpMathRoutines.h"

#include <libart_lgpl/art_vpath.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

class IColor;
class QBrush;
class QPainter;

// One region of an item. The shape is an art path in figure coordinates
// (relative to the item origin), allocated by the kind with malloc and freed
// by the region with free; the colour object is one of the item's value
// objects (IManager), possibly shared by several regions.
struct FillRegion {
    ArtVpath* m_shape = nullptr;
    IColor* m_color = nullptr;
    // 0: an area, filled. Otherwise an outline drawn with a pen this wide.
    int32_t m_outlineWidth = 1;
    // -1: a plain region. Otherwise a band region: the fill is clipped below
    // the horizontal line through this control point, or to the band.
    int32_t m_linkedControlPoint = -1;
    // A region that is not active is not painted and leaves an empty path
    // for picking (also met as the "fresh-path flag").
    bool m_active = true;
    // The band in item coordinates: with any value not 0 the fill of a band
    // region is limited to the strip between the two points' canvas heights.
    int32_t m_bandX1 = 0, m_bandY1 = 0, m_bandX2 = 0, m_bandY2 = 0;
    // A conditional region is painted only while its filled byte is set.
    bool m_conditional = false;
    bool m_filled = false;

    bool hasBand() const { return m_bandX1 || m_bandY1 || m_bandX2 || m_bandY2; }
};

// One of the six slots through which the click protocol finds regions: a
// region shape (not owned) and its colour object.
struct FillPickSlot {
    ArtVpath* m_shape = nullptr;
    IColor* m_color = nullptr;
};
constexpr int kFillPickSlots = 6;

namespace kp::numerion {

// What painting one region needs of its item.
struct RegionPaintContext {
    QTransform matrix;              // the item matrix
    float originX = 0, originY = 0; // the item origin
    const QList<int32_t>* controlX = nullptr;
    const QList<int32_t>* controlY = nullptr;
    bool intelligent = false;
    bool outlineStyleA = false, outlineStyleB = true;
    float penWidthFactor = 1.0f;
    QString documentFolder; // the only folder texture pictures are read from
};

// A colour object's first and second colour.
QColor FirstColorOf(const IColor& color);
QColor SecondColorOf(const IColor& color);
void SetSecondColor(IColor& color, const QColor& value);
// The uniform scale of an outline pen: 0.5 for an item that is not
// intelligent with either outline-style flag set; else 1 for an intelligent
// item, or the item's pen-width factor.
float OutlinePenScale(const RegionPaintContext& context);

// The brush that fills a region of the colour over the path's bounds: fill
// type 1 a linear gradient, 2 a hatch of the brush type (first colour in
// front, second behind), 3 the picture (tiled), anything else solid.
QBrush RegionBrush(const IColor& color, const QPainterPath& path, const QString& documentFolder);

// The picture file a texture fill may read: the picture path resolved inside
// the document's folder (relative paths against it, either separator),
// or empty with a log line for a path outside it or without a folder.
QString TexturePathInside(const QString& picturePath, const QString& documentFolder);
// The picture of a texture file, read once per file and change time.
QImage CachedTexture(const QString& path);

// Paints one region whose shape is set and which is active, on a painter that
// already carries the item matrix (appended to the painting's transform
// `base`); `entryClip` / `entryHasClip` are the clip the painting came with.
// Returns the region's path (figure coordinates plus origin).
QPainterPath PaintRegion(QPainter& painter, const FillRegion& region, const RegionPaintContext& context,
                         const QTransform& base, bool entryHasClip, const QPainterPath& entryClip);

} // namespace kp::numerion
