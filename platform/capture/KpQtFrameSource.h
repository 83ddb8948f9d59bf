// The frame source of the real capture devices, over Qt Multimedia: the
// devices of QMediaDevices::videoInputs, one QCamera in a capture session
// whose QVideoSink receives the frames. The sink may be fed on a thread of
// the multimedia backend: only the newest frame is kept, and it is turned
// into a picture on the source's own thread, so frames never queue up.
#pragma once

#include "platform/capture/KpFrameSource.h"

#include <QMutex>
#include <QVideoFrame>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QMediaDevices;
class QVideoSink;

namespace kp::capture {

class QtFrameSource : public FrameSource {
    Q_OBJECT
public:
    QtFrameSource();
    ~QtFrameSource() override;

    QList<CaptureDevice> Devices() override;
    bool Start(int index, int format) override;
    void Stop() override;
    bool Running() const override { return m_camera != nullptr; }
    QSize FrameSize() const override { return m_size; }

    // The picture of a frame as the sink hands it (null when it cannot be
    // read), filled into one of `pictures` when given.
    static QImage PictureOf(const QVideoFrame& frame, FramePictures* pictures = nullptr);

    // Calls `use` with the frame's bytes (mapped, or Qt's conversion of a
    // planar or YUV frame); false when the frame cannot be read.
    static bool readFrame(const QVideoFrame& frame, const std::function<void(const FrameBuffer&)>& use);

private:
    void takeFrame(const QVideoFrame& frame, quint64 generation);
    void deliverNewest(quint64 generation);
    void lose(const QString& reason);
    void devicesChanged();

    std::unique_ptr<QMediaDevices> m_mediaDevices;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
    QByteArray m_deviceId;
    QSize m_size;
    FramePictures m_pictures;

    QMutex m_newestLock;
    QVideoFrame m_newest;
    bool m_posted = false;
    quint64 m_generation = 0; // raised at every start and stop; older posts are dropped
};

} // namespace kp::capture
