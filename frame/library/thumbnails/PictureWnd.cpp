/*
 * Shows a still picture or plays a list of decoded frames, scaled into the window. SetImage and
 * SetImageFile both end in startFrames, which replaces the list, resets the indexes and starts the
 * timer when there is more than one frame. Each timer tick calls AdvanceFrame, which picks the
 * frame and asks for a redraw; DrawBuffer then paints it into PictureRect.
 */
#include "frame/library/thumbnails/PictureWnd.h"

#include "frame/library/thumbnails/ThumbnailLog.h"
#include "resources/KpStoweryHelpers.h"

#include <QImageReader>
#include <QPainter>

#include <cstdlib>

namespace kp::frame {

CPictureWnd::CPictureWnd(QWidget* parent) : CDoubleDCBufferWnd(parent) {
    connect(&m_timer, &QTimer::timeout, this, &CPictureWnd::AdvanceFrame);
}

// Both indexes go back to 0 with the new list; an index left from a longer list would be out of
// range in PictureRect and DrawBuffer. An empty list stops the timer and clears the picture.
void CPictureWnd::startFrames(QList<QImage> frames, int delayMs) {
    m_timer.stop();
    m_frames = std::move(frames);
    m_current = 0;
    m_shown = 0;
    m_delayMs = delayMs > 0 ? delayMs : kDefaultFrameDelayMs;
    if (m_frames.size() > 1) m_timer.start(m_delayMs);
    Redraw();
}

void CPictureWnd::SetImage(const QImage& image) {
    QList<QImage> frames;
    if (!image.isNull()) frames.append(image);
    startFrames(std::move(frames), 0);
}

bool CPictureWnd::SetImageFile(const QString& path) {
    if (path.toLower().endsWith(QStringLiteral(".image"))) {
        const QImage image = stowery::LoadTevResourceImage(path);
        SetImage(image);
        return !image.isNull();
    }
    QImageReader reader(path);
    QList<QImage> frames;
    int delay = 0;
    qint64 bytes = 0;
    while (frames.size() < kMaxPictureFrames) {
        QImage frame = reader.read();
        if (frame.isNull()) break;
        // Counted before the frame is kept, so the list stays within the limit. Frames of 1920 by
        // 1080 at 4 bytes a pixel take 8294400 bytes each, so 32 are kept and the 33rd ends the
        // loop.
        bytes += frame.sizeInBytes();
        if (bytes > kMaxPictureFrameBytes) {
            qCInfo(thumbnailLog) << "picture" << path << "keeps its first" << frames.size() << "frames";
            break;
        }
        if (frames.isEmpty()) delay = reader.nextImageDelay();
        frames.append(std::move(frame));
        // A format without animation gives one frame, even if its file holds several images.
        if (!reader.supportsAnimation() || !reader.canRead()) break;
    }
    if (frames.isEmpty()) qCInfo(thumbnailLog) << "picture" << path << "cannot be shown:" << reader.errorString();
    // Taken before the list is moved into startFrames, since a moved-from list no longer tells
    // whether there were frames.
    const bool ok = !frames.isEmpty();
    startFrames(std::move(frames), delay);
    return ok;
}

void CPictureWnd::AdvanceFrame() {
    if (m_frames.isEmpty()) return;
    // m_current is the frame the next tick shows, m_shown the one being painted. With three frames
    // the ticks show 0, 1, 2 and then 0 again.
    m_shown = m_current;
    m_current = (m_current + 1) % int(m_frames.size());
    Redraw();
}

// The picture is centred in an area 8 pixels smaller than the window each way, offset by 3. A 200
// by 50 picture in a 108 by 58 window has the area 100 by 50 and the scale 0.5, which gives 100 by
// 25 at (3, 15).
QRect CPictureWnd::PictureRect() const {
    if (m_frames.isEmpty()) return {};
    const QImage& picture = m_frames.at(m_shown);
    const int w = width() - 8;
    const int h = height() - 8;
    if (w <= 0 || h <= 0 || picture.width() <= 0 || picture.height() <= 0) return {};
    const double scale = std::min(double(w) / picture.width(), double(h) / picture.height());
    const int dw = int(picture.width() * scale);
    const int dh = int(picture.height() * scale);
    return QRect(std::abs((w - dw) / 2) + 3, std::abs((h - dh) / 2) + 3, dw, dh);
}

void CPictureWnd::DrawBuffer(QPainter& painter) {
    CDoubleDCBufferWnd::DrawBuffer(painter);
    const QRect target = PictureRect();
    if (target.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frames.at(m_shown));
}

} // namespace kp::frame
