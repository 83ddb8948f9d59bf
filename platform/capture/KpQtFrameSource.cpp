/*
 * Captures camera frames through Qt Multimedia and hands them on, on this object's thread, to the
 * frame sink or through frameReady. Start builds the session, camera and video sink; the sink's
 * frames enter takeFrame, which stores the newest and posts deliverNewest to convert it. A
 * generation number ties each callback to the capture that set it up, so callbacks that outlive a
 * Stop do nothing. m_newestLock guards what the two threads share: the newest frame, the posted
 * flag and the generation.
 */
#include "platform/capture/KpQtFrameSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace kp::capture {

QtFrameSource::QtFrameSource() = default;

QtFrameSource::~QtFrameSource() { Stop(); }

QList<CaptureDevice> QtFrameSource::Devices() {
    QList<CaptureDevice> devices;
    for (const QCameraDevice& camera : QMediaDevices::videoInputs()) {
        CaptureDevice device{camera.id(), camera.description(), {}, {}, {}};
        const UsbIds ids = UsbIdsOf(camera.id());
        device.vendorId = ids.vendorId;
        device.productId = ids.productId;
        for (const QCameraFormat& format : camera.videoFormats())
            device.formats.append({format.resolution(), format.maxFrameRate()});
        devices.append(device);
    }
    return devices;
}

bool QtFrameSource::Start(int index, int format) {
    Stop();
    // The list is read anew here, so the index must come from a Devices() call with no change of
    // devices since.
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (index < 0 || index >= inputs.size()) {
        qCWarning(lcCapture) << "no capture device" << index;
        return false;
    }
    const QCameraDevice device = inputs[index];
    // Made at the first start and kept across stops, so the signal is connected once;
    // devicesChanged does nothing while no camera is open.
    if (!m_mediaDevices) {
        m_mediaDevices = std::make_unique<QMediaDevices>();
        QObject::connect(m_mediaDevices.get(), &QMediaDevices::videoInputsChanged, this,
                         &QtFrameSource::devicesChanged);
    }
    m_session = std::make_unique<QMediaCaptureSession>();
    m_sink = std::make_unique<QVideoSink>();
    m_camera = std::make_unique<QCamera>(device);
    const QList<QCameraFormat> formats = device.videoFormats();
    m_size = QSize();
    if (format >= 0 && format < formats.size()) {
        m_camera->setCameraFormat(formats[format]);
        m_size = formats[format].resolution();
    }
    // With format -1, or a chosen format of unusable size, the camera's current format gives the
    // size. If that is unusable too, the size stays empty until deliverNewest learns it from a
    // frame.
    if (!UsableSize(m_size)) m_size = m_camera->cameraFormat().resolution();
    if (!UsableSize(m_size)) m_size = QSize();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    m_deviceId = device.id();
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_newestLock);
        // The callbacks below carry this number by value. The first start gets 1; a restart's Stop
        // raises it to 2 and this line to 3, so a late callback carrying 1 no longer matches.
        generation = ++m_generation;
    }
    // The sink may call from a backend thread: keep the newest frame and post once.
    QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
                     [this, generation](const QVideoFrame& frame) { takeFrame(frame, generation); },
                     Qt::DirectConnection);
    QObject::connect(m_camera.get(), &QCamera::errorOccurred, this, [this, generation](QCamera::Error, const QString& why) {
        if (generation == m_generation) lose(why.isEmpty() ? QStringLiteral("the camera failed") : why);
    });
    m_camera->start();
    if (m_camera->error() != QCamera::NoError) {
        qCWarning(lcCapture) << "capture device" << device.description() << "cannot be started:" << m_camera->errorString();
        Stop();
        return false;
    }
    qCInfo(lcCapture) << "capturing from" << device.description() << "at" << m_size;
    return true;
}

// Does nothing when no capture is set up, so Start, lose and the destructor can call it freely.
// m_size is kept: FrameSize still answers with the last capture's size.
void QtFrameSource::Stop() {
    if (!m_camera && !m_sink) return;
    {
        QMutexLocker lock(&m_newestLock);
        // A takeFrame on a backend thread has either stored its frame before this, and it is
        // dropped here, or finds another generation and returns. m_posted must be cleared here
        // because an outdated deliverNewest returns without clearing it; left true, the next
        // capture would never post.
        ++m_generation;
        m_newest = QVideoFrame();
        m_posted = false;
    }
    if (m_sink) QObject::disconnect(m_sink.get(), nullptr, nullptr, nullptr);
    m_pictures.Clear();
    if (m_camera) {
        QObject::disconnect(m_camera.get(), nullptr, this, nullptr);
        m_camera->stop();
    }
    if (m_session) {
        // The session does not own the sink and the camera, so it lets go of both before they are
        // destroyed.
        m_session->setVideoSink(nullptr);
        m_session->setCamera(nullptr);
    }
    m_camera.reset();
    m_session.reset();
    m_sink.reset();
    m_deviceId.clear();
}

void QtFrameSource::takeFrame(const QVideoFrame& frame, quint64 generation) {
    {
        QMutexLocker lock(&m_newestLock);
        // A frame still on its way from a capture that was stopped is dropped.
        if (generation != m_generation) return;
        // If frames 1, 2 and 3 arrive before the posted call runs, only frame 1 posts; 2 and 3
        // just replace m_newest, and frame 3 is the one delivered.
        m_newest = frame;
        if (m_posted) return;
        m_posted = true;
    }
    QMetaObject::invokeMethod(this, [this, generation] { deliverNewest(generation); }, Qt::QueuedConnection);
}

void QtFrameSource::deliverNewest(quint64 generation) {
    QVideoFrame frame;
    {
        QMutexLocker lock(&m_newestLock);
        if (generation != m_generation) return;
        // The frame is taken out and the flag cleared before the conversion, so a frame arriving
        // meanwhile posts a new call. The conversion itself runs outside the lock and does not
        // hold up the backend thread.
        frame = m_newest;
        m_newest = QVideoFrame();
        m_posted = false;
    }
    if (!frame.isValid()) return;
    if (const FrameSink& sink = frameSink()) {
        // readFrame only tells whether the bytes could be read. A refusal by the sink shows as a
        // size left empty, and m_size then keeps its value.
        QSize size;
        if (!readFrame(frame, [&](const FrameBuffer& buffer) {
                if (sink(buffer)) size = QSize(buffer.width, buffer.height);
            }) || size.isEmpty())
            return;
        m_size = size; // the size the frames come in
        return;
    }
    const QImage picture = PictureOf(frame, &m_pictures);
    if (picture.isNull()) return;
    m_size = picture.size(); // the size the frames come in
    emit frameReady(picture);
}

namespace {
// Formats with alpha map to the layouts with an unused byte: alpha is ignored and premultiplied
// colours are taken as they are. No value means the pixels are not in a packed layout handled
// here, and Qt converts the frame.
std::optional<PixelLayout> layoutOf(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
    case QVideoFrameFormat::Format_BGRA8888: case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888: return PixelLayout::Bgrx32;
    case QVideoFrameFormat::Format_RGBA8888: case QVideoFrameFormat::Format_RGBX8888: return PixelLayout::Rgbx32;
    case QVideoFrameFormat::Format_ARGB8888: case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888: return PixelLayout::Xrgb32;
    case QVideoFrameFormat::Format_ABGR8888: case QVideoFrameFormat::Format_XBGR8888: return PixelLayout::Xbgr32;
    default: return std::nullopt;
    }
}

// Planar and YUV frames: Qt's own conversion to the picture's format.
QImage convertedByQt(const QVideoFrame& frame) {
    const QImage image = frame.toImage();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Calls `use` with the bytes of a frame of packed pixels while it is mapped.
template <typename Use>
bool readMapped(QVideoFrame frame, PixelLayout layout, Use&& use) {
    if (!frame.map(QVideoFrame::ReadOnly)) {
        qCWarning(lcCapture) << "a camera frame cannot be read";
        return false;
    }
    // The pointer, byte count and stride belong to the mapping, so they are read after map
    // succeeds, and `use` must convert or copy the bytes before it returns.
    FrameBuffer buffer;
    buffer.data = frame.bits(0);
    buffer.length = frame.mappedBytes(0);
    buffer.width = frame.width();
    buffer.height = frame.height();
    buffer.stride = frame.bytesPerLine(0);
    buffer.layout = layout;
    buffer.bottomUp = frame.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop;
    use(static_cast<const FrameBuffer&>(buffer));
    frame.unmap();
    return true;
}
} // namespace

// True means the bytes were handed to `use`, not that it accepted them. For a converted frame they
// belong to the local image and are gone after the return.
bool QtFrameSource::readFrame(const QVideoFrame& frame, const std::function<void(const FrameBuffer&)>& use) {
    if (const std::optional<PixelLayout> layout = layoutOf(frame.pixelFormat())) return readMapped(frame, *layout, use);
    const QImage image = convertedByQt(frame);
    if (image.isNull()) return false;
    // Format_RGB32 lies in memory as B, G, R, X on this platform.
    use(FrameBuffer{image.constBits(), image.sizeInBytes(), image.width(), image.height(), image.bytesPerLine(),
                    PixelLayout::Bgrx32, false});
    return true;
}

// Only packed frames fill `pictures`; Qt's conversion makes its own image. A failed mapping or a
// refused frame leaves the result null.
QImage QtFrameSource::PictureOf(const QVideoFrame& frame, FramePictures* pictures) {
    const std::optional<PixelLayout> layout = layoutOf(frame.pixelFormat());
    if (!layout) return convertedByQt(frame);
    QImage image;
    readMapped(frame, *layout,
               [&](const FrameBuffer& buffer) { image = pictures ? pictures->Next(buffer) : FrameImage(buffer); });
    return image;
}

// The camera check lets one capture report its loss only once, even when an error and a removal
// both arrive. Stop comes before the signal, so a receiver sees Running() false and its own Start
// is not undone afterwards.
void QtFrameSource::lose(const QString& reason) {
    if (!m_camera) return;
    qCWarning(lcCapture) << "capture stopped:" << reason;
    Stop();
    emit deviceLost(reason);
}

void QtFrameSource::devicesChanged() {
    if (!m_camera) return;
    // The signal also comes when other devices change: plugging in a second camera leaves the
    // capture running as long as its own id is listed.
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        if (device.id() == m_deviceId) return;
    lose(QStringLiteral("the capture device was removed"));
}

} // namespace kp::capture
