// The product's player: Qt Multimedia's media player on its ffmpeg backend
// (chosen at the first player unless QT_MEDIA_BACKEND says otherwise). Every
// decoded frame reaches a video sink; the video view paints the last one, so
// the frame the item shows on the canvas, in its snapshots and in pictures
// of its host window are the same. An audio output is attached only when
// the machine has an output device.
#pragma once

#include "resources/media/KpMediaBackend.h"

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

class QAudioOutput;

namespace kp::stowery {

// The widget that shows a player's frames, scaled into its rectangle.
class CKpVideoView : public QWidget {
public:
    explicit CKpVideoView(QWidget* parent);
    void setFrame(const QImage& frame);
    const QImage& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_frame;
};

class CKpQtMediaBackend : public QObject, public IKpMediaBackend {
public:
    explicit CKpQtMediaBackend(MediaKind kind);
    ~CKpQtMediaBackend() override;

    bool open(const QString& path) override;
    bool isOpen() const override { return m_open; }
    State state() const override;
    void run() override;
    void pause() override;
    void stop() override;
    double position() const override;
    void setPosition(double seconds) override;
    double length() const override;
    double rate() const override;
    void setRate(double rate) override;
    void setLinearVolume(double volume) override;
    QImage lastFrame() const override;
    QSize videoSize() const override;
    bool waitForFrame() override;
    bool waitForState(State state) override;
    QWidget* createView(QWidget* parent) override;
    QVideoSink* videoSink() override { return m_kind == MediaKind::Video ? &m_sink : nullptr; }
    void setStateListener(std::function<void()> listener) override { m_stateListener = std::move(listener); }

    // Bounds of the waits on the player's signals.
    static constexpr int kLoadWaitMs = 5000;
    static constexpr int kFrameWaitMs = 2000;
    static constexpr int kStateWaitMs = 1000;

private:
    void onFrame(const QVideoFrame& frame);
    template <class Done>
    bool waitUntil(int timeoutMs, Done done);

    MediaKind m_kind;
    QMediaPlayer m_player;
    QVideoSink m_sink;
    QAudioOutput* m_audio = nullptr;
    bool m_open = false;
    // The last frame as a picture, and the newest frame not yet made one:
    // without a view, a frame is converted only when asked for (a full-HD
    // frame takes milliseconds on the user-interface thread, and the video
    // painted into the page reads the sink's frames on its own worker).
    mutable QImage m_lastFrame;
    mutable QVideoFrame m_newest;
    quint64 m_frames = 0;
    double m_volume = 1.0;
    QPointer<CKpVideoView> m_view;
    std::function<void()> m_stateListener;
};

} // namespace kp::stowery
