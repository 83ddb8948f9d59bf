#include "platform/capture/KpFrameSource.h"

#include "platform/capture/KpQtFrameSource.h"
#include "platform/capture/KpTestFrameSource.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcCapture, "kp.capture")

namespace kp::capture {

bool UsableSize(const QSize& size) {
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxFrameSide && size.height() <= kMaxFrameSide;
}

int ChooseFormat(const QList<VideoFormat>& formats) {
    for (qsizetype i = 0; i < formats.size(); ++i)
        if (UsableSize(formats[i].size) && formats[i].size.width() == 1600) return int(i);
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const int w = formats[i].size.width();
        if (UsableSize(formats[i].size) && (w == 1024 || w == 1280)) return int(i);
    }
    return -1;
}

namespace {
// Four hexadecimal digits of a sysfs id file, lower case; empty otherwise.
QString usbIdFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(file.read(16)).trimmed().toLower();
    if (text.size() != 4) return {};
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return {};
    return text;
}
} // namespace

UsbIds UsbIdsOf(const QByteArray& deviceId, const QString& sysRoot) {
    const QString node = QString::fromLocal8Bit(deviceId);
    static const QRegularExpression videoNode(QStringLiteral("^/dev/(video[0-9]{1,4})$"));
    const QRegularExpressionMatch m = videoNode.match(node);
    if (!m.hasMatch()) return {};
    const QString link = sysRoot + QStringLiteral("/class/video4linux/") + m.captured(1) + QStringLiteral("/device");
    QString dir = QFileInfo(link).canonicalFilePath();
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    // Up through the parents (interface, device, hub ...) while inside sysfs.
    for (int depth = 0; depth < 16 && !dir.isEmpty() && dir.startsWith(root) && dir != root; ++depth) {
        const QString vendor = usbIdFile(dir + QStringLiteral("/idVendor"));
        const QString product = usbIdFile(dir + QStringLiteral("/idProduct"));
        if (!vendor.isEmpty() && !product.isEmpty())
            return {QStringLiteral("vid_") + vendor, QStringLiteral("pid_") + product};
        dir = QFileInfo(dir).path();
    }
    return {};
}

int BytesPerPixel(PixelLayout layout) {
    return layout == PixelLayout::Bgr24 || layout == PixelLayout::Rgb24 ? 3 : 4;
}

namespace {
// Byte offsets of red, green and blue within one pixel.
struct Channels {
    int r, g, b;
};
Channels channelsOf(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Bgr24: return {2, 1, 0};
    case PixelLayout::Rgb24: return {0, 1, 2};
    case PixelLayout::Bgrx32: return {2, 1, 0};
    case PixelLayout::Rgbx32: return {0, 1, 2};
    case PixelLayout::Xrgb32: return {1, 2, 3};
    case PixelLayout::Xbgr32: return {3, 2, 1};
    }
    return {2, 1, 0};
}
} // namespace

QImage FrameImage(const FrameBuffer& frame) {
    if (!frame.data || !UsableSize(QSize(frame.width, frame.height))) {
        qCWarning(lcCapture) << "a frame of" << frame.width << "x" << frame.height << "is refused";
        return {};
    }
    const int bpp = BytesPerPixel(frame.layout);
    const qint64 row = qint64(frame.width) * bpp;
    const qint64 stride = frame.stride == 0 ? row : qint64(frame.stride);
    if (stride < row) {
        qCWarning(lcCapture) << "a frame whose rows of" << row << "bytes lie" << stride << "bytes apart is refused";
        return {};
    }
    // The last row needs only its own pixels, not the padding after them.
    const qint64 needed = stride * (frame.height - 1) + row;
    if (frame.length < needed) {
        qCWarning(lcCapture) << "a frame of" << frame.width << "x" << frame.height << "needs" << needed
                             << "bytes but holds" << frame.length << "; refused";
        return {};
    }
    if (frame.layout == PixelLayout::Rgb24 || frame.layout == PixelLayout::Bgr24) {
        // Qt's own row conversion over the rows as they lie (it reads each row's
        // pixels only), then the rows put in order.
        const QImage rows(frame.data, frame.width, frame.height, qsizetype(stride),
                          frame.layout == PixelLayout::Rgb24 ? QImage::Format_RGB888 : QImage::Format_BGR888);
        QImage image = rows.convertToFormat(QImage::Format_RGB32);
        if (frame.bottomUp && !image.isNull()) {
            // The rows put in order in place, pair by pair (no second picture).
            const qsizetype bytes = image.bytesPerLine();
            for (int top = 0, bottom = image.height() - 1; top < bottom; ++top, --bottom) {
                auto* a = reinterpret_cast<quint64*>(image.scanLine(top));
                auto* b = reinterpret_cast<quint64*>(image.scanLine(bottom));
                std::swap_ranges(a, a + bytes / 8, b);
                if (bytes % 8) std::swap_ranges(reinterpret_cast<uchar*>(a + bytes / 8), image.scanLine(top) + bytes,
                                                reinterpret_cast<uchar*>(b + bytes / 8));
            }
        }
        return image;
    }
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    const Channels c = channelsOf(frame.layout);
    for (int y = 0; y < frame.height; ++y) {
        const int from = frame.bottomUp ? frame.height - 1 - y : y;
        const uchar* src = frame.data + qint64(from) * stride;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (frame.layout == PixelLayout::Bgrx32) {
            // The layout of Format_RGB32 in memory on this platform, but for the fourth byte.
            std::memcpy(dst, src, size_t(row));
            for (int x = 0; x < frame.width; ++x) dst[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < frame.width; ++x, src += bpp) dst[x] = qRgb(src[c.r], src[c.g], src[c.b]);
    }
    return image;
}

namespace {
FrameSourceFactory& installedFactory() {
    static FrameSourceFactory factory;
    return factory;
}
} // namespace

void SetFrameSourceFactory(FrameSourceFactory factory) { installedFactory() = std::move(factory); }

std::unique_ptr<FrameSource> CreateFrameSource(const QString& setting) {
    if (installedFactory()) return installedFactory()();
    QString description = qEnvironmentVariable("KP_CAMERA_TEST_SOURCE");
    if (description.isEmpty()) description = setting;
    if (!description.isEmpty()) {
        qCInfo(lcCapture) << "camera frames come from the test source" << description;
        auto source = std::make_unique<TestFrameSource>(TestFrameSource::ParseDevices(description));
        source->SetInterval(66); // about 15 frames a second, as a document camera gives
        return source;
    }
    return std::make_unique<QtFrameSource>();
}

} // namespace kp::capture
