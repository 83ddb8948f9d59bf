// The capture layer: video capture devices (document cameras, web cameras),
// the formats they offer, and a source that delivers their frames as
// pictures on the thread it lives on (the user-interface thread).
//
// Two sources: the real one over Qt Multimedia (KpQtFrameSource.h) and a
// source of generated frames with a chosen device list (KpTestFrameSource.h),
// which tests and machines without a camera use. CreateFrameSource picks one.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace kp::capture {

// At most this many devices are listed; further ones are left out.
constexpr int kMaxDevices = 5;
// Frames and formats larger than this on a side are refused.
constexpr int kMaxFrameSide = 16384;

struct VideoFormat {
    QSize size;
    float maxFrameRate = 0;
};

struct CaptureDevice {
    QByteArray id;
    QString name;
    QList<VideoFormat> formats;
    // The USB vendor and product of the device as "vid_xxxx" and "pid_xxxx"
    // (lower-case hexadecimal); empty when the device is not on USB.
    QString vendorId;
    QString productId;
};

struct UsbIds {
    QString vendorId;  // "vid_xxxx"
    QString productId; // "pid_xxxx"
};
// The USB ids of a video device node ("/dev/video0"), from the first of its
// parents in sysfs that names both (idVendor, idProduct), below `sysRoot`.
// Empty for another kind of id, a device not on USB, or ids that are not
// four hexadecimal digits.
UsbIds UsbIdsOf(const QByteArray& deviceId, const QString& sysRoot = QStringLiteral("/sys"));

// Whether a frame or format size can be taken (both sides 1 .. kMaxFrameSide).
bool UsableSize(const QSize& size);

// The capture format to ask for: the first format 1600 wide; when there is
// none, the first 1024 or 1280 wide; -1 when neither (the device keeps its
// own format). Formats of unusable sizes are passed over.
int ChooseFormat(const QList<VideoFormat>& formats);

// How the bytes of one pixel are laid out in a frame buffer.
enum class PixelLayout {
    Bgr24,  // B, G, R
    Rgb24,  // R, G, B
    Bgrx32, // B, G, R, X
    Rgbx32, // R, G, B, X
    Xrgb32, // X, R, G, B
    Xbgr32, // X, B, G, R
};
int BytesPerPixel(PixelLayout layout);

// One frame as a device or a decoder leaves it in memory.
struct FrameBuffer {
    const uchar* data = nullptr;
    qsizetype length = 0; // bytes that may be read from data
    int width = 0;
    int height = 0;
    qsizetype stride = 0; // bytes from the start of one row to the next; 0: the rows are packed
    PixelLayout layout = PixelLayout::Bgr24;
    bool bottomUp = false; // the first row in memory is the bottom row of the picture
};

// The picture of a frame (QImage::Format_RGB32, top row first), every row
// read by the frame's own stride and order. A null image (and a log line)
// when the size is unusable, the stride shorter than a row, or the buffer
// shorter than the rows it must hold.
//
// Frames of kBandedPixels and more are converted in bands: the calling
// thread converts the top band while at most kConversionHelpers threads of
// the layer's own convert the others. Rows of 24-bit pixels go sixteen
// pixels at a time where the processor has 256-bit vectors (checked at run
// time; bottom-up rows fetch the row read next ahead), four at a time with
// 128-bit shuffles, else one by one.
QImage FrameImage(const FrameBuffer& frame);
// The same, converted into `reuse` when nobody else holds it and it is a
// picture of the frame's size (so a stream of frames needs no new memory);
// into a new picture otherwise. `reuse` is left as it was unless it was
// filled (a refused frame leaves it untouched).
QImage FrameImage(const FrameBuffer& frame, QImage&& reuse);
inline constexpr int kConversionHelpers = 3;
inline constexpr qint64 kBandedPixels = 256 * 1024;

// The pictures a source hands out, kept so that the one its receiver let go
// of when it took the latest is filled again with the next frame: the last
// one handed out and the one before it.
class FramePictures {
public:
    // The frame's picture (FrameImage), into the older kept picture when its
    // receiver has let it go.
    QImage Next(const FrameBuffer& frame);
    void Clear();

private:
    QImage m_last;
    QImage m_older;
};

// The widest pixel code the conversion uses: the processor's widest, at
// most `widest` (tests run each kind over the same frames).
enum class ConversionWidth { Scalar, Shuffle, Wide };
void LimitConversionWidth(ConversionWidth widest);
ConversionWidth UsedConversionWidth();

class FrameSource : public QObject {
    Q_OBJECT
public:
    ~FrameSource() override = default;

    // A receiver that turns each frame's bytes into a picture of its own
    // (LivePicture::Take): called on the source's thread in place of
    // frameReady, it answers whether the frame became its picture.
    using FrameSink = std::function<bool(const FrameBuffer& frame)>;
    // Frames go to `sink` from now on; an empty sink: frameReady again.
    // Set on the source's thread, or before it delivers.
    void SetFrameSink(FrameSink sink) { m_frameSink = std::move(sink); }

    // The capture devices present now, in the system's order (all of them;
    // the caller takes at most kMaxDevices).
    virtual QList<CaptureDevice> Devices() = 0;
    // Starts delivering the frames of device `index` of Devices() in its
    // format `format` (-1: the device's own). False when it cannot start.
    virtual bool Start(int index, int format) = 0;
    // Stops delivering; no frameReady is emitted after it returns.
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    // The size of the frames delivered: the started format's, else the last
    // frame's; empty while unknown.
    virtual QSize FrameSize() const = 0;

signals:
    // A new frame, on the source's thread (not while a frame sink is set).
    void frameReady(const QImage& frame);
    // The running device went away or failed; capture has stopped.
    void deviceLost(const QString& reason);

protected:
    const FrameSink& frameSink() const { return m_frameSink; }

private:
    FrameSink m_frameSink;
};

using FrameSourceFactory = std::function<std::unique_ptr<FrameSource>()>;
// Replaces how sources are made (tests); an empty factory restores the default.
void SetFrameSourceFactory(FrameSourceFactory factory);

// A source: the installed factory's when there is one; else the test source
// when the environment variable KP_CAMERA_TEST_SOURCE or `setting` holds a
// device description (KpTestFrameSource.h; it then generates about 15 frames a
// second), the environment first; else the
// Qt Multimedia source.
std::unique_ptr<FrameSource> CreateFrameSource(const QString& setting = QString());

} // namespace kp::capture
