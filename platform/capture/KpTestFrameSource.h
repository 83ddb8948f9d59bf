// A frame source of generated frames with a chosen device list, for tests
// and for machines without a camera.
//
// The device list is described as text: devices separated by ";", each
// "name:format,format,..." with formats "WIDTHxHEIGHT", e.g.
// "Desk camera:1280x720,1600x1200;Web camera:640x480". A text without any
// format (such as "1") gives one device "Test camera" offering 1600 x 1200
// and 1280 x 720.
//
// Every generated frame goes through FrameImage like a device's: rows of
// 24-bit RGB padded to four bytes, stored bottom-up. It shows a white page
// with the words "HELLO 123" and a dark bar that moves with every frame,
// over a light fixed grain like that of paper under a camera.
#pragma once

#include "platform/capture/KpFrameSource.h"

#include <QTimer>

namespace kp::capture {

class TestFrameSource : public FrameSource {
    Q_OBJECT
public:
    explicit TestFrameSource(QList<CaptureDevice> devices = {});
    ~TestFrameSource() override;

    static QList<CaptureDevice> ParseDevices(const QString& description);

    QList<CaptureDevice> Devices() override { return m_devices; }
    bool Start(int index, int format) override;
    void Stop() override;
    bool Running() const override { return m_running; }
    QSize FrameSize() const override { return m_size; }

    // Frames are generated every `ms` milliseconds while running (0: only
    // through DeliverFrame; the default for sources made in tests).
    void SetInterval(int ms);
    // Generates and delivers the next frame now (nothing while stopped).
    void DeliverFrame();
    // Delivers a frame of the caller's bytes through the same path (nothing while stopped).
    void Deliver(const FrameBuffer& frame);
    // The running device disappears: it leaves the list, capture stops and deviceLost is emitted.
    void Vanish();
    // The next Start fails (a device that is present but will not open).
    void FailNextStart() { m_failNext = true; }

    // What was asked of the source, for tests.
    int starts() const { return m_starts; }
    int stops() const { return m_stops; }
    int startedIndex() const { return m_index; }
    int startedFormat() const { return m_format; }
    int framesDelivered() const { return m_frames; }

    // The generated picture of frame number `n` at a size.
    static QImage GeneratedPicture(const QSize& size, int n);

private:
    QList<CaptureDevice> m_devices;
    QTimer m_timer;
    bool m_running = false;
    bool m_failNext = false;
    QSize m_size;
    int m_index = -1;
    int m_format = -1;
    int m_starts = 0;
    int m_stops = 0;
    int m_frames = 0;
    FramePictures m_pictures;
};

} // namespace kp::capture
