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

void CKpVideoFrameQueue::attach(QVideoSink* sink) {
    if (!sink) return;
    // Direct: the frame is converted on the sending thread, the paint waits for nothing.
    QObject::connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) { push(frame); },
                     Qt::DirectConnection);
}

void CKpVideoFrameQueue::push(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    pushImage(frame.toImage(), frame.size());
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
