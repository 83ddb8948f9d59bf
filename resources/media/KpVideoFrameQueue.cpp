#include "resources/media/KpVideoFrameQueue.h"

#include "resources/KpStoweryHelpers.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <atomic>
#include <cstdint>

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

} // namespace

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
    if (!m_worker.joinable()) m_worker = std::thread([this] { convertLoop(); });
    lock.unlock();
    m_rawReady.notify_one();
}

void CKpVideoFrameQueue::convertLoop() {
    for (;;) {
        std::unique_ptr<QVideoFrame> frame;
        {
            std::unique_lock<std::mutex> lock(m_rawMutex);
            m_rawReady.wait(lock, [this] { return m_stopping || m_raw; });
            if (m_stopping) return;
            frame = std::move(m_raw);
        }
        QSize display;
        {
            QMutexLocker lock(&m_mutex);
            display = m_displaySize;
        }
        bool broken = false;
        QImage image = convert(*frame, display, &broken);
        // A broken frame goes through the size check and is counted there.
        pushImage(image, broken ? frame->size() : image.size());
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
        for (QImage& kept : m_halfPictures)
            if (kept.isDetached() && kept.size() == frame.size() / 2) {
                // The last holder let go of it on another thread: its reads come first.
                std::atomic_thread_fence(std::memory_order_acquire);
                reuse = std::move(kept);
                kept = QImage();
                break;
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
    // A few pictures go round: the one shown, the one waiting, the one being made.
    for (QImage& kept : m_halfPictures)
        if (kept.isNull() || kept.cacheKey() == picture.cacheKey()) {
            kept = picture;
            return;
        }
    if (m_halfPictures.size() < 3) m_halfPictures.push_back(picture);
}

void CKpVideoFrameQueue::SetDisplaySize(const QSize& size) {
    QMutexLocker lock(&m_mutex);
    m_displaySize = size;
}

void CKpVideoFrameQueue::pushImage(const QImage& image, const QSize& frameSize) {
    QMutexLocker lock(&m_mutex);
    // Qt's frames are top-down: no flip. A picture of another size than its
    // frame (a broken or half-converted frame) is not shown.
    if (image.isNull() || image.size() != frameSize) {
        ++m_dropped;
        return;
    }
    if (!m_pending.isNull()) ++m_dropped;  // replaced before it was painted
    m_pending = image;
    if (m_posted) return;
    m_posted = true;
    QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

int CKpVideoFrameQueue::dropped() const {
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

void CKpVideoFrameQueue::deliver() {
    QImage frame;
    {
        QMutexLocker lock(&m_mutex);
        m_posted = false;
        frame = std::move(m_pending);
        m_pending = QImage();
    }
    if (frame.isNull()) return;
    m_latest = frame;
    ++m_delivered;
    if (m_onFrame) m_onFrame(m_latest);
}

bool PaintVideoFrame(QPainter* painter, const QTransform& itemMatrix, const QRectF& box, const QImage& frame) {
    if (!painter || frame.isNull() || box.isEmpty()) return false;
    painter->save();
    painter->setTransform(itemMatrix, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(box, frame);
    painter->restore();
    return true;
}

} // namespace kp::stowery
