// The painting of a maths item kept as a picture: once an item has been
// painted twice onto a raster image with nothing changed that its painting
// depends on (its regions, colours, labels, matrix, handles, and the
// painter's transform up to a move by whole pixels), the painting is made
// once more into a transparent layer of the item's size, and later paints
// with the same key only place that layer. A pan moves the view by whole
// pixels, so it only places the layers again; a change of the item, a zoom
// or a turn changes the key and the item is painted afresh. Printers, PDF
// files and other vector devices are always painted directly.
#pragma once

#include <libart_lgpl/art_vpath.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

class IColor;
class QPainter;
class QTransform;

namespace kp::numerion {

// A running 64-bit hash over everything one painting of an item depends on.
class PaintKey {
public:
    void addBytes(const void* data, size_t size);
    template <class V>
        requires std::is_trivially_copyable_v<V>
    void add(const V& value) {
        addBytes(&value, sizeof value);
    }
    void add(const QString& text);
    // The nodes of an art path up to its end (a null path counts as one).
    void add(const ArtVpath* path);
    // The colour's first and second colour, fill, gradient, brush and
    // picture type. False for a picture fill, whose file may change under
    // the same name: such a region is always painted directly.
    bool add(const IColor& color);
    // The painter's transform: its linear part exactly and where its move
    // falls within a pixel, so that a move by whole pixels keeps the key.
    void addPlacement(const QTransform& world);
    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 0x9E3779B97F4A7C15ull;
};

class PaintedLayer {
public:
    PaintedLayer();
    ~PaintedLayer();
    PaintedLayer(const PaintedLayer&) = delete;
    PaintedLayer& operator=(const PaintedLayer&) = delete;

    // Whether a painting onto this painter may be kept: an active painter
    // on a raster image of device pixel ratio 1, fully opaque, composing
    // over, with an affine transform.
    static bool Accepts(const QPainter& painter);

    enum class Step {
        Direct, // paint directly (a key met for the first time, or one whose painting cannot be kept)
        Record, // the key is met again: paint into the layer (Begin / End)
        Show,   // the layer holds this key's painting: Show it
    };
    Step Next(uint64_t key);

    // A painter onto a fresh transparent layer covering `area` (device
    // pixels) with the target's transform moved by the area's corner and
    // its render hints; null when the area is empty or too large to keep.
    QPainter* Begin(const QPainter& target, const QRect& area);
    // Ends the layer's painting and keeps its painted part. False when the
    // painting reached the edge of the area (it may have been cut) or
    // nothing could be kept: the key is then always painted directly.
    bool End();
    // Places the kept layer on the target, within the target's clip.
    void Show(QPainter& target) const;
    // Forgets the kept painting (memory given back).
    void Drop();

    // The bytes all kept layers hold (at most 192 MB: beyond it, items are
    // painted directly).
    static qint64 KeptBytes();

    // The kept layer and its device position (for tests).
    const QImage& image() const { return m_image; }
    QPoint position() const { return m_at; }

private:
    // Holds `image` as the kept layer within the budget of all layers
    // (false, and nothing kept, beyond it).
    bool keep(QImage image);

    uint64_t m_key = 0;
    // The whole-pixel part of the painter's move the layer was painted at.
    QPoint m_moved;
    enum class State { None, Seen, Kept, Refused } m_state = State::None;
    QImage m_image;
    QPoint m_at;
    QImage m_work;
    QPoint m_workAt;
    std::unique_ptr<QPainter> m_painter;
};

// The device rectangle a layer for content within `bounds` (canvas
// coordinates) needs under `world`, with room for what is drawn beside the
// bounds (labels, pens, handles) that grows with the zoom.
QRect LayerArea(const QTransform& world, const QRectF& bounds);

} // namespace kp::numerion
