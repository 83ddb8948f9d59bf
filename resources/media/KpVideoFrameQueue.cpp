#include "resources/media/KpVideoFrameQueue.h"

#include "resources/KpStoweryHelpers.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace kp::stowery {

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

QImage CKpVideoFrameQueue::convert(const QVideoFrame& frame, QSize display, bool* broken) const {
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
