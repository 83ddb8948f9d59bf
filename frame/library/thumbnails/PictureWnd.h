// A window that shows one picture scaled to fit (a small picture is
// enlarged) and plays animated pictures (GIF, animated PNG): every frame is
// shown for the first frame's delay, in turn, from a GUI-thread timer.
#pragma once

#include "frame/library/thumbnails/DoubleDCBufferWnd.h"

#include <QList>
#include <QTimer>

namespace kp::frame {

// Bounds of the frames kept of one animated picture.
constexpr int kMaxPictureFrames = 1000;
constexpr qint64 kMaxPictureFrameBytes = 256ll * 1024 * 1024;
// The delay of a frame that gives none (or zero).
constexpr int kDefaultFrameDelayMs = 100;

class CPictureWnd : public CDoubleDCBufferWnd {
    Q_OBJECT
public:
    explicit CPictureWnd(QWidget* parent = nullptr);

    void DrawBuffer(QPainter& painter) override;
    // Shows one still picture.
    virtual void SetImage(const QImage& image);
    // Shows a picture file with its frames; false (the window left empty)
    // when the file gives no picture.
    bool SetImageFile(const QString& path);
    // Shows the current frame and moves to the next (the timer's step).
    void AdvanceFrame();

    int FrameCount() const { return int(m_frames.size()); }
    // The frame shown last.
    int ShownFrame() const { return m_shown; }
    int FrameDelay() const { return m_delayMs; }
    bool IsAnimating() const { return m_timer.isActive(); }
    // The rectangle the picture is drawn into.
    QRect PictureRect() const;

private:
    void startFrames(QList<QImage> frames, int delayMs);

    QList<QImage> m_frames;
    int m_current = 0;
    int m_shown = 0;
    int m_delayMs = 0;
    QTimer m_timer;
};

} // namespace kp::frame
