#include "resources/media/KpVideoFrameQueue.h"

#include "resources/KpStoweryHelpers.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPaintEngine>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <set>

namespace kp::stowery {

namespace {

// Limited-range YCbCr to RGB as Qt converts its frames without a graphics
// backend (QVideoFrame::toImage), so a frame converted here shows the same
// colours as one converted there.
inline uint32_t rgbOf(int y, int u, int v) {
    const int uu = u - 128, vv = v - 128;
    const int rv = 409 * vv + 128, guv = 100 * uu + 208 * vv + 128, bu = 516 * uu + 128;
    const int yy = (y - 16) * 298;
    return 0xFF000000u | uint32_t(std::clamp((yy + rv) >> 8, 0, 255)) << 16 |
           uint32_t(std::clamp((yy - guv) >> 8, 0, 255)) << 8 | uint32_t(std::clamp((yy + bu) >> 8, 0, 255));
}

qint64 steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A turned picture larger than this (a video zoomed far into the page) is
// not made; such a frame is drawn on the page as it comes.
constexpr qint64 kMostTurnedPixels = qint64(4096) * 4096;

// Takes a picture of the given size and format from pictures no one shows
// any more (the last holder let go of it on another thread: its reads come first).
QImage takeUnused(std::vector<QImage>& pictures, QSize size, QImage::Format format) {
    for (QImage& kept : pictures)
        if (kept.isDetached() && kept.size() == size && kept.format() == format) {
            std::atomic_thread_fence(std::memory_order_acquire);
            QImage picture = std::move(kept);
            kept = QImage();
            return picture;
        }
    return {};
}

// Keeps a picture for reuse: a few go round (the one shown, the one waiting,
// the one being made). Pictures of another size or format (the video or its
// place on the page changed) are let go: none would be filled again, and
// while they stayed, no picture of the new size was kept.
void keepForReuse(std::vector<QImage>& pictures, const QImage& picture) {
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [&](const QImage& kept) {
                                      return kept.size() != picture.size() || kept.format() != picture.format();
                                  }),
                   pictures.end());
    for (QImage& kept : pictures)
        if (kept.isNull() || kept.cacheKey() == picture.cacheKey()) {
            kept = picture;
            return;
        }
    if (pictures.size() < 3) pictures.push_back(picture);
}

// Where a frame turned for this place lands on the page, with a pixel round
// it for the smoothed edges.
QRect turnedBounds(const VideoFramePlacement& placement) {
    return placement.device.mapRect(placement.box).toAlignedRect().adjusted(-1, -1, 1, 1);
}

} // namespace

TurnedVideoFrame TurnVideoFrame(const QImage& frame, const VideoFramePlacement& placement, QImage reuse) {
    TurnedVideoFrame turned;
    if (frame.isNull() || placement.box.isEmpty() || !placement.device.isInvertible()) return turned;
    const QRect bounds = turnedBounds(placement);
    if (bounds.isEmpty() || qint64(bounds.width()) * bounds.height() > kMostTurnedPixels) return turned;
    QImage picture = reuse.size() == bounds.size() && reuse.format() == QImage::Format_ARGB32_Premultiplied
                         ? std::move(reuse)
                         : QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return turned;
    picture.fill(Qt::transparent);
    {
        // The page's own drawing, moved by whole pixels: a copy at bounds'
        // corner gives the pixels the frame drawn straight onto the page gives.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, placement.antialiased);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setTransform(placement.device * QTransform::fromTranslate(-bounds.x(), -bounds.y()));
        painter.drawImage(placement.box, frame);
    }
    turned.picture = std::move(picture);
    turned.at = bounds.topLeft();
    turned.placement = placement;
    turned.frameKey = frame.cacheKey();
    return turned;
}

QImage HalfSizeVideoImage(const QVideoFrame& source, QImage reuse) {
    using F = QVideoFrameFormat;
    const F::PixelFormat format = source.pixelFormat();
    const bool planar = format == F::Format_YUV420P || format == F::Format_YV12;
    const bool paired = format == F::Format_NV12 || format == F::Format_NV21;
    const QSize size = source.size();
    const int w = size.width() / 2, h = size.height() / 2;
    if ((!planar && !paired) || w <= 0 || h <= 0) return {};
    QVideoFrame frame(source);
    if (!frame.map(QVideoFrame::ReadOnly)) return {};
    // Every plane must hold the rows and bytes the frame's size asks for.
    const int planes = planar ? 3 : 2;
    bool whole = frame.planeCount() == planes;
    for (int p = 0; whole && p < planes; ++p) {
        const int rows = p == 0 ? size.height() : (size.height() + 1) / 2;
        const int bytes = p == 0 || planar ? (p == 0 ? size.width() : (size.width() + 1) / 2) : 2 * ((size.width() + 1) / 2);
        whole = frame.bits(p) && frame.bytesPerLine(p) >= bytes &&
                qint64(frame.bytesPerLine(p)) * (rows - 1) + bytes <= qint64(frame.mappedBytes(p));
    }
    if (!whole) {
        frame.unmap();
        return {};
    }
    QImage image = reuse.size() == QSize(w, h) && reuse.format() == QImage::Format_RGB32 ? std::move(reuse)
                                                                                            : QImage(w, h, QImage::Format_RGB32);
    if (image.isNull()) {
        frame.unmap();
        return {};
    }
    const uchar* luma = frame.bits(0);
    const int lumaStride = frame.bytesPerLine(0);
    // The chroma planes: Cb and Cr, or the plane of their pairs.
    const bool crFirst = format == F::Format_YV12 || format == F::Format_NV21;
    const uchar* cb = planar ? frame.bits(crFirst ? 2 : 1) : frame.bits(1) + (crFirst ? 1 : 0);
    const uchar* cr = planar ? frame.bits(crFirst ? 1 : 2) : frame.bits(1) + (crFirst ? 0 : 1);
    const int cbStride = planar ? frame.bytesPerLine(crFirst ? 2 : 1) : frame.bytesPerLine(1);
    const int crStride = planar ? frame.bytesPerLine(crFirst ? 1 : 2) : frame.bytesPerLine(1);
    const int step = planar ? 1 : 2;
    for (int y = 0; y < h; ++y) {
        const uchar* top = luma + qsizetype(2 * y) * lumaStride;
        const uchar* bottom = top + lumaStride;
        const uchar* b = cb + qsizetype(y) * cbStride;
        const uchar* r = cr + qsizetype(y) * crStride;
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // One pixel from each 2 x 2 block of luma and the chroma it shares.
        for (int x = 0; x < w; ++x) {
            const int l = (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) >> 2;
            out[x] = rgbOf(l, b[x * step], r[x * step]);
        }
    }
    frame.unmap();
    return image;
}

CKpVideoFrameQueue::CKpVideoFrameQueue(std::function<void(const QImage&)> onFrame, QObject* parent)
    : QObject(parent), m_onFrame(std::move(onFrame)) {}

CKpVideoFrameQueue::~CKpVideoFrameQueue() {
    {
        std::lock_guard<std::mutex> lock(m_rawMutex);
        m_stopping = true;
    }
    m_rawReady.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void CKpVideoFrameQueue::attach(QVideoSink* sink) {
    if (!sink) return;
    // Direct: the frame is converted on the sending thread, the paint waits for nothing.
    QObject::connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) { push(frame); },
                     Qt::DirectConnection);
}

void CKpVideoFrameQueue::push(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    std::unique_lock<std::mutex> lock(m_rawMutex);
    if (m_stopping) return;
    if (m_raw) {
        // Replaced before it was converted.
        QMutexLocker counted(&m_mutex);
        ++m_dropped;
    }
    m_raw = std::make_unique<QVideoFrame>(frame);
    m_rawArrival = steadyNow();
    if (!m_worker.joinable()) m_worker = std::thread([this] { convertLoop(); });
    lock.unlock();
    m_rawReady.notify_one();
}

void CKpVideoFrameQueue::convertLoop() {
    for (;;) {
        std::unique_ptr<QVideoFrame> frame;
        qint64 arrival = 0;
        {
            std::unique_lock<std::mutex> lock(m_rawMutex);
            m_rawReady.wait(lock, [this] { return m_stopping || m_raw; });
            if (m_stopping) return;
            frame = std::move(m_raw);
            arrival = m_rawArrival;
        }
        QSize display;
        std::optional<VideoFramePlacement> placement;
        {
            QMutexLocker lock(&m_mutex);
            display = m_displaySize;
            placement = m_placement;
        }
        bool broken = false;
        QImage image = convert(*frame, display, &broken);
        TurnedVideoFrame turned;
        if (!broken && placement) turned = turn(image, *placement);
        // A broken frame goes through the size check and is counted there.
        post(image, broken ? frame->size() : image.size(), std::move(turned), arrival);
    }
}

QImage CKpVideoFrameQueue::convert(const QVideoFrame& frame, QSize display, bool* broken) {
    // A frame shown at half its size or less (a full-HD video in a slide) is
    // read at half its size straight from its planes: converting the whole
    // frame first took most of the time between a decoded frame and its
    // paint, and a full-size picture per frame. The pictures are reused once
    // nobody shows them any more.
    // (A display a pixel larger than half the frame, as an item's turned
    // size may give, takes the half picture as it is.)
    if (display.isValid() && frame.width() >= 2 * display.width() - 2 && frame.height() >= 2 * display.height() - 2) {
        QImage reuse;
        {
            QMutexLocker lock(&m_mutex);
            reuse = takeUnused(m_halfPictures, frame.size() / 2, QImage::Format_RGB32);
        }
        QImage half = HalfSizeVideoImage(frame, std::move(reuse));
        if (!half.isNull()) {
            *broken = false;
            const QSize shown = display.boundedTo(half.size());
            if (half.size() == shown) {
                keepHalfPicture(half);
                return half;
            }
            return half.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    QImage image = frame.toImage();
    *broken = image.isNull() || image.size() != frame.size();
    if (*broken) return image;
    // A full-HD frame shown in half the size is brought down here once; the
    // paint then draws a picture of its own size.
    if (display.isValid() && (image.width() > display.width() || image.height() > display.height()))
        image = image.scaled(display.boundedTo(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

void CKpVideoFrameQueue::keepHalfPicture(const QImage& picture) {
    QMutexLocker lock(&m_mutex);
    keepForReuse(m_halfPictures, picture);
}

TurnedVideoFrame CKpVideoFrameQueue::turn(const QImage& image, const VideoFramePlacement& placement) {
    const QRect bounds = turnedBounds(placement);
    QImage reuse;
    {
        QMutexLocker lock(&m_mutex);
        reuse = takeUnused(m_turnedPictures, bounds.size(), QImage::Format_ARGB32_Premultiplied);
    }
    TurnedVideoFrame turned = TurnVideoFrame(image, placement, std::move(reuse));
    if (!turned.picture.isNull()) {
        QMutexLocker lock(&m_mutex);
        keepForReuse(m_turnedPictures, turned.picture);
    }
    return turned;
}

void CKpVideoFrameQueue::SetDisplaySize(const QSize& size) {
    QMutexLocker lock(&m_mutex);
    m_displaySize = size;
}

void CKpVideoFrameQueue::SetPlacement(const std::optional<VideoFramePlacement>& placement) {
    QMutexLocker lock(&m_mutex);
    m_placement = placement;
}

void CKpVideoFrameQueue::pushImage(const QImage& image, const QSize& frameSize) {
    post(image, frameSize, {}, steadyNow());
}

void CKpVideoFrameQueue::post(const QImage& image, const QSize& frameSize, TurnedVideoFrame turned, qint64 arrival) {
    QMutexLocker lock(&m_mutex);
    // Qt's frames are top-down: no flip. A picture of another size than its
    // frame (a broken or half-converted frame) is not shown.
    if (image.isNull() || image.size() != frameSize) {
        ++m_dropped;
        return;
    }
    if (!m_pending.isNull()) ++m_dropped;  // replaced before it was painted
    m_pending = image;
    m_pendingTurned = std::move(turned);
    m_pendingArrival = arrival;
    m_pendingReady = steadyNow();
    if (m_posted) return;
    m_posted = true;
    QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

int CKpVideoFrameQueue::dropped() const {
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

qint64 CKpVideoFrameQueue::heldBytes() const {
    QMutexLocker lock(&m_mutex);
    // Each picture once, however many places share it.
    std::set<const uchar*> counted;
    qint64 bytes = 0;
    auto add = [&](const QImage& picture) {
        if (!picture.isNull() && counted.insert(picture.constBits()).second) bytes += picture.sizeInBytes();
    };
    for (const QImage& picture : m_halfPictures) add(picture);
    for (const QImage& picture : m_turnedPictures) add(picture);
    add(m_pending);
    add(m_pendingTurned.picture);
    add(m_latest);
    add(m_latestTurned.picture);
    return bytes;
}

void CKpVideoFrameQueue::deliver() {
    QImage frame;
    TurnedVideoFrame turned;
    qint64 arrival = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_posted = false;
        frame = std::move(m_pending);
        m_pending = QImage();
        turned = std::move(m_pendingTurned);
        m_pendingTurned = TurnedVideoFrame();
        arrival = m_pendingArrival;
        if (frame.isNull()) return;
        // Read under the lock: heldBytes looks at them from other threads.
        m_latest = frame;
        m_latestTurned = std::move(turned);
        m_latestArrival = arrival;
        m_latestReady = m_pendingReady;
    }
    ++m_delivered;
    if (m_onFrame) m_onFrame(m_latest);
}

bool PaintVideoFrame(QPainter* painter, const QTransform& itemMatrix, const QRectF& box, const QImage& frame,
                     const TurnedVideoFrame* turned, std::optional<VideoFramePlacement>* placed) {
    if (placed) placed->reset();
    if (!painter || frame.isNull() || box.isEmpty()) return false;
    painter->save();
    painter->setTransform(itemMatrix, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const VideoFramePlacement here{painter->deviceTransform(), box, painter->testRenderHint(QPainter::Antialiasing)};
    // What the page's device adds to the painter's own matrix: a copy lands
    // where it should only when that is a move by whole pixels.
    const QTransform world = painter->worldTransform();
    const QTransform device = world.isInvertible() ? world.inverted() * here.device : QTransform();
    const bool copies = world.isInvertible() && painter->paintEngine() &&
                        painter->paintEngine()->type() == QPaintEngine::Raster &&
                        painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
                        device.type() <= QTransform::TxTranslate && std::abs(device.dx() - qRound(device.dx())) < 1e-6 &&
                        std::abs(device.dy() - qRound(device.dy())) < 1e-6;
    if (copies && turned && !turned->picture.isNull() && turned->frameKey == frame.cacheKey() &&
        turned->placement == here) {
        // A plain copy: no turn, no scale, nothing for Qt's painting threads.
        painter->setWorldTransform(QTransform::fromTranslate(turned->at.x() - qRound(device.dx()),
                                                             turned->at.y() - qRound(device.dy())));
        painter->drawImage(QPointF(0, 0), turned->picture);
    } else {
        painter->drawImage(box, frame);
    }
    if (placed && copies) *placed = here;
    painter->restore();
    return true;
}

} // namespace kp::stowery
