// The frames of a video painted into the page: a player's video sink hands
// its frames over on the decoder's thread, the queue keeps only the newest
// one and hands it to the user-interface thread once (a slow paint drops
// frames instead of piling them up, so memory stays flat however long the
// clip plays). A frame whose picture does not have the frame's own size is
// dropped. PaintVideoFrame draws a frame in an item's box under the item's
// matrix, so the video turns and scales with the slide like a picture.
#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QTransform>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QPainter;
class QVideoFrame;
class QVideoSink;

namespace kp::stowery {

class CKpVideoFrameQueue : public QObject {
public:
    // onFrame runs on the thread the queue lives on, once per delivered frame.
    explicit CKpVideoFrameQueue(std::function<void(const QImage&)> onFrame, QObject* parent = nullptr);
    ~CKpVideoFrameQueue() override;
    // Takes the sink's frames from now on (on whatever thread it sends them).
    void attach(QVideoSink* sink);
    // Thread-safe: a new frame replaces one not yet delivered. The player may
    // send its frames from the user-interface thread: they are converted (and
    // brought down to the display size, when one is set and the frame is
    // larger) on the queue's own worker thread, so that thread only draws.
    void push(const QVideoFrame& frame);
    // The size the frames are shown at (empty: as they come). Thread-safe.
    void SetDisplaySize(const QSize& size);
    void pushImage(const QImage& image, const QSize& frameSize);
    // The last delivered frame (null before the first).
    const QImage& latest() const { return m_latest; }
    int delivered() const { return m_delivered; }
    int dropped() const;

private:
    void deliver();
    void convertLoop();
    QImage convert(const QVideoFrame& frame, QSize display, bool* broken);
    void keepHalfPicture(const QImage& picture);

    std::function<void(const QImage&)> m_onFrame;
    mutable QMutex m_mutex;
    QSize m_displaySize;
    // The newest frame not yet converted, and the worker converting it.
    std::mutex m_rawMutex;
    std::condition_variable m_rawReady;
    std::unique_ptr<QVideoFrame> m_raw;
    bool m_stopping = false;
    std::thread m_worker;
    // Pictures of frames read at half their size, for the worker to fill again.
    std::vector<QImage> m_halfPictures;
    QImage m_pending;
    bool m_posted = false;
    int m_dropped = 0;
    QImage m_latest;
    int m_delivered = 0;
};

// A YCbCr 4:2:0 frame (three planes, or luma and a plane of chroma pairs)
// read at half its size (each dimension rounded down): a pixel from the mean
// of each 2 x 2 block of luma and the chroma sample the block shares, in the
// colours QVideoFrame::toImage gives. `reuse` is filled when it has that size.
// Null for other formats and for a frame whose planes are short of its size.
QImage HalfSizeVideoImage(const QVideoFrame& frame, QImage reuse = QImage());

// Draws the frame into box (item coordinates) under the item's matrix.
// False, drawing nothing, for a null frame or an empty box.
bool PaintVideoFrame(QPainter* painter, const QTransform& itemMatrix, const QRectF& box, const QImage& frame);

} // namespace kp::stowery
