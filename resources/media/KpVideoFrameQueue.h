// The frames of a video painted into the page: a player's video sink hands
// its frames over on the decoder's thread, the queue keeps only the newest
// one and hands it to the user-interface thread once (a slow paint drops
// frames instead of piling them up, so memory stays flat however long the
// clip plays). A frame whose picture does not have the frame's own size is
// dropped. PaintVideoFrame draws a frame in an item's box under the item's
// matrix, so the video turns and scales with the slide like a picture.
// Once a paint has told the queue where the frames stand on the page, the
// worker also draws each frame turned and scaled for that place, so the
// user-interface thread only copies it: drawing a turned picture there made
// it wait for Qt's painting threads, which a busy machine serves late.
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
#include <optional>
#include <thread>
#include <vector>

class QPainter;
class QVideoFrame;
class QVideoSink;

namespace kp::stowery {

// Where a frame lands on the page: the box (item coordinates) under the
// whole matrix from the item to the page's pixels, and whether the box's
// edges are smoothed.
struct VideoFramePlacement {
    QTransform device;
    QRectF box;
    bool antialiased = false;
    bool operator==(const VideoFramePlacement& other) const {
        return device == other.device && box == other.box && antialiased == other.antialiased;
    }
};

// A frame already drawn for a placement: a premultiplied picture, clear
// outside the turned box, that lands on the page as a plain copy at `at`
// (page pixels). `frameKey` is the cache key of the frame it was drawn from.
struct TurnedVideoFrame {
    QImage picture;
    QPoint at;
    VideoFramePlacement placement;
    qint64 frameKey = 0;
};

// Draws frame turned for placement (null for an empty or oversized place).
// `reuse` is filled again when it has the needed size.
TurnedVideoFrame TurnVideoFrame(const QImage& frame, const VideoFramePlacement& placement, QImage reuse = QImage());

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
    // Where the frames are painted (the placement a paint reported):
    // frames from now on also come turned for it. Empty: they do not.
    // Thread-safe.
    void SetPlacement(const std::optional<VideoFramePlacement>& placement);
    void pushImage(const QImage& image, const QSize& frameSize);
    // The last delivered frame (null before the first).
    const QImage& latest() const { return m_latest; }
    // The last delivered frame drawn for the placement (a null picture when
    // there was none, or it could not be drawn).
    const TurnedVideoFrame& latestTurned() const { return m_latestTurned; }
    // When the last delivered frame reached the queue (steady clock, ns).
    qint64 latestArrival() const { return m_latestArrival; }
    // When its pictures were ready to be painted (same clock).
    qint64 latestReady() const { return m_latestReady; }
    int delivered() const { return m_delivered; }
    int dropped() const;
    // The bytes of the pictures the queue holds: the ones shown, waiting
    // and kept for reuse.
    qint64 heldBytes() const;

private:
    void deliver();
    void convertLoop();
    QImage convert(const QVideoFrame& frame, QSize display, bool* broken);
    void keepHalfPicture(const QImage& picture);
    TurnedVideoFrame turn(const QImage& image, const VideoFramePlacement& placement);
    void post(const QImage& image, const QSize& frameSize, TurnedVideoFrame turned, qint64 arrival);

    std::function<void(const QImage&)> m_onFrame;
    mutable QMutex m_mutex;
    QSize m_displaySize;
    std::optional<VideoFramePlacement> m_placement;
    // The newest frame not yet converted, and the worker converting it.
    std::mutex m_rawMutex;
    std::condition_variable m_rawReady;
    std::unique_ptr<QVideoFrame> m_raw;
    qint64 m_rawArrival = 0;
    bool m_stopping = false;
    std::thread m_worker;
    // Pictures of frames read at half their size, for the worker to fill again.
    std::vector<QImage> m_halfPictures;
    // Turned pictures, likewise (worker only).
    std::vector<QImage> m_turnedPictures;
    QImage m_pending;
    TurnedVideoFrame m_pendingTurned;
    qint64 m_pendingArrival = 0;
    qint64 m_pendingReady = 0;
    bool m_posted = false;
    int m_dropped = 0;
    QImage m_latest;
    TurnedVideoFrame m_latestTurned;
    qint64 m_latestArrival = 0;
    qint64 m_latestReady = 0;
    int m_delivered = 0;
};

// A YCbCr 4:2:0 frame (three planes, or luma and a plane of chroma pairs)
// read at half its size (each dimension rounded down): a pixel from the mean
// of each 2 x 2 block of luma and the chroma sample the block shares, in the
// colours QVideoFrame::toImage gives. `reuse` is filled when it has that size.
// Null for other formats and for a frame whose planes are short of its size.
QImage HalfSizeVideoImage(const QVideoFrame& frame, QImage reuse = QImage());

// Draws the frame into box (item coordinates) under the item's matrix.
// False, drawing nothing, for a null frame or an empty box. A turned frame
// drawn from this frame for this very placement is copied onto the page
// instead (the same pixels). `placed`, when given, receives the placement
// of this paint, empty when the painter cannot take such a copy (another
// engine than Qt's raster one, a composition other than source-over, or a
// device that scales).
bool PaintVideoFrame(QPainter* painter, const QTransform& itemMatrix, const QRectF& box, const QImage& frame,
                     const TurnedVideoFrame* turned = nullptr, std::optional<VideoFramePlacement>* placed = nullptr);

} // namespace kp::stowery
