#include "plugins/mathematics/framework/KpPaintedLayer.h"

#include "art/ArtValues.h"

#include <QHashFunctions>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kp::numerion {

namespace {

// A layer beyond this many pixels (a figure zoomed far beyond the screen)
// is not kept: it is painted directly.
constexpr qint64 kLargestLayer = qint64(2048) * 2048;

// The room beside an item's bounds a layer gives at 1:1 (the labels at the
// corners of a triangle reach out of its bounds).
constexpr double kRoom = 64;

// All layers kept at once stay under this many bytes; beyond it further
// items are painted directly (a long lesson of figures visited page after
// page keeps the pages' layers only so far).
constexpr qint64 kKeptBudget = qint64(192) << 20;
std::atomic<qint64> g_keptBytes{0};

double fraction(double v) { return v - std::floor(v); }
QPoint wholeMove(const QTransform& world) { return QPoint(int(std::floor(world.dx())), int(std::floor(world.dy()))); }

} // namespace

void PaintKey::addBytes(const void* data, size_t size) {
    m_hash = uint64_t(qHashBits(data, size, size_t(m_hash)));
    m_hash ^= m_hash >> 29;
    m_hash *= 0xBF58476D1CE4E5B9ull;
}

void PaintKey::add(const QString& text) {
    add(text.size());
    addBytes(text.constData(), size_t(text.size()) * sizeof(QChar));
}

void PaintKey::add(const ArtVpath* path) {
    size_t n = 0;
    if (path)
        while (path[n].code != ART_END)
            ++n;
    add(n);
    if (n) addBytes(path, n * sizeof(ArtVpath));
}

bool PaintKey::add(const IColor& color) {
    if (color.getFillType() == 3) return false;
    const int32_t values[] = {color.getr(),         color.getg(),        color.getb(),        color.geta(),
                              color.getFillType(),  int32_t(color.getScdRGBA()), color.getGradientType(),
                              color.getBrushType(), color.getPictureType()};
    add(values);
    return true;
}

void PaintKey::addPlacement(const QTransform& world) {
    const double values[] = {world.m11(), world.m12(), world.m21(), world.m22(), fraction(world.dx()),
                             fraction(world.dy())};
    add(values);
}

PaintedLayer::PaintedLayer() = default;
PaintedLayer::~PaintedLayer() { keep(QImage()); }

qint64 PaintedLayer::KeptBytes() { return g_keptBytes.load(); }

bool PaintedLayer::keep(QImage image) {
    const qint64 before = m_image.sizeInBytes(), after = image.sizeInBytes();
    if (after > before && g_keptBytes.load() + after - before > kKeptBudget) {
        g_keptBytes -= before;
        m_image = QImage();
        return false;
    }
    g_keptBytes += after - before;
    m_image = std::move(image);
    return true;
}

bool PaintedLayer::Accepts(const QPainter& painter) {
    if (!painter.isActive() || !painter.device() || !painter.paintEngine()) return false;
    if (painter.device()->devType() != QInternal::Image || painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    if (painter.device()->devicePixelRatio() != 1) return false;
    if (painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const QTransform& world = painter.worldTransform();
    if (world.type() == QTransform::TxProject) return false;
    return std::isfinite(world.dx()) && std::isfinite(world.dy()) && std::fabs(world.dx()) < 1e7 &&
           std::fabs(world.dy()) < 1e7;
}

PaintedLayer::Step PaintedLayer::Next(uint64_t key) {
    if (key != m_key || m_state == State::None) {
        // A change: what was kept shows an earlier state.
        m_key = key;
        m_state = State::Seen;
        keep(QImage());
        return Step::Direct;
    }
    switch (m_state) {
    case State::Kept: return Step::Show;
    case State::Seen: return Step::Record;
    default: return Step::Direct;
    }
}

QPainter* PaintedLayer::Begin(const QPainter& target, const QRect& area) {
    m_painter.reset();
    if (area.isEmpty() || qint64(area.width()) * area.height() > kLargestLayer) {
        m_state = State::Refused;
        return nullptr;
    }
    m_work = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (m_work.isNull()) {
        m_state = State::Refused;
        return nullptr;
    }
    m_work.fill(Qt::transparent);
    m_workAt = area.topLeft();
    m_moved = wholeMove(target.worldTransform());
    m_painter = std::make_unique<QPainter>(&m_work);
    m_painter->setRenderHints(target.renderHints());
    m_painter->setWorldTransform(target.worldTransform() * QTransform::fromTranslate(-area.left(), -area.top()));
    return m_painter.get();
}

bool PaintedLayer::End() {
    if (!m_painter) return false;
    m_painter->end();
    m_painter.reset();
    // The painted part: the box of the pixels that are not transparent.
    const int w = m_work.width(), h = m_work.height();
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(m_work.constScanLine(y));
        int first = 0;
        while (first < w && !line[first])
            ++first;
        if (first == w) continue;
        int last = w - 1;
        while (!line[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    const bool empty = right < 0;
    // Paint that reaches the edge may have gone on beyond it.
    if (!empty && (left == 0 || top == 0 || right == w - 1 || bottom == h - 1)) {
        m_work = QImage();
        m_state = State::Refused;
        return false;
    }
    const bool kept = keep(empty ? QImage() : m_work.copy(QRect(QPoint(left, top), QPoint(right, bottom))));
    m_at = empty ? m_workAt : m_workAt + QPoint(left, top);
    m_work = QImage();
    m_state = kept ? State::Kept : State::Refused;
    return kept;
}

void PaintedLayer::Show(QPainter& target) const {
    if (m_image.isNull()) return;
    // The view moved by whole pixels since the layer was painted (a pan).
    const QPoint at = m_at + wholeMove(target.worldTransform()) - m_moved;
    QRect part(at, m_image.size());
    // Only what the target's clip lets through is placed.
    if (target.hasClipping()) {
        const QRectF clip = target.clipBoundingRect();
        part = part.intersected(target.worldTransform().mapRect(clip).toAlignedRect());
        if (part.isEmpty()) return;
    }
    target.save();
    target.resetTransform();
    target.drawImage(part.topLeft(), m_image, part.translated(-at));
    target.restore();
}

void PaintedLayer::Drop() {
    m_painter.reset();
    m_work = QImage();
    keep(QImage());
    m_state = State::None;
}

QRect LayerArea(const QTransform& world, const QRectF& bounds) {
    if (!bounds.isValid() && !(bounds.width() >= 0 && bounds.height() >= 0)) return QRect();
    const QRectF device = world.mapRect(bounds);
    const double scale = std::sqrt(std::fabs(world.determinant()));
    const double room = kRoom * std::max(1.0, std::isfinite(scale) ? scale : 1.0);
    const QRectF grown = device.adjusted(-room, -room, room, room);
    if (!std::isfinite(grown.left()) || !std::isfinite(grown.top()) || !std::isfinite(grown.right()) ||
        !std::isfinite(grown.bottom()) || grown.width() > 1e6 || grown.height() > 1e6)
        return QRect();
    return grown.toAlignedRect();
}

} // namespace kp::numerion
