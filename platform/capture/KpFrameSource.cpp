#include "platform/capture/KpFrameSource.h"

#include "platform/capture/KpQtFrameSource.h"
#include "platform/capture/KpTestFrameSource.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
// Rows [y0, y1) of the picture from the frame's rows, with the channel
// offsets known at compile time so the loop stays tight.
template <int R, int G, int B, int Bpp>
void convertPixels(const uchar* src, QRgb* dst, int width) {
    for (int x = 0; x < width; ++x, src += Bpp)
        dst[x] = 0xff000000u | quint32(src[R]) << 16 | quint32(src[G]) << 8 | quint32(src[B]);
}

#if defined(__x86_64__)
// Four 24-bit pixels at a time with one byte shuffle, where the processor
// has it; the reads stay within the row's own pixels.
template <int R, int G, int B>
__attribute__((target("ssse3"))) void convertPixels24Shuffled(const uchar* src, QRgb* dst, int width) {
    const __m128i order = _mm_setr_epi8(B, G, R, -1, 3 + B, 3 + G, 3 + R, -1, 6 + B, 6 + G, 6 + R, -1, 9 + B, 9 + G,
                                        9 + R, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    int x = 0;
    // Each step reads 16 bytes, of which it uses 12: stop while 16 remain in the row.
    for (; (x + 4) * 3 + 4 <= width * 3; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_shuffle_epi8(in, order), opaque));
    }
    convertPixels<R, G, B, 3>(src + x * 3, dst + x, width - x);
}

// Sixteen 24-bit pixels at a time, where the processor has 256-bit integer
// vectors: the 12 bytes of each four pixels are loaded into a 128-bit half
// and shuffled there, and the picture is written in whole aligned vectors
// (the first pixels one by one until the row's place is aligned). `next`,
// when given, is the row read after this one: its bytes are fetched ahead,
// which the processor does not do by itself for rows read from the bottom
// of the buffer upwards.
template <int R, int G, int B>
__attribute__((target("avx2"))) void convertPixels24Wide(const uchar* src, QRgb* dst, int width, const uchar* next) {
    const __m256i order = _mm256_setr_epi8(B, G, R, -1, 3 + B, 3 + G, 3 + R, -1, 6 + B, 6 + G, 6 + R, -1, 9 + B,
                                           9 + G, 9 + R, -1, B, G, R, -1, 3 + B, 3 + G, 3 + R, -1, 6 + B, 6 + G,
                                           6 + R, -1, 9 + B, 9 + G, 9 + R, -1);
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    int x = 0;
    const int head = int((32 - (reinterpret_cast<quintptr>(dst) & 31)) & 31) / 4;
    if ((reinterpret_cast<quintptr>(dst) & 3) == 0 && head > 0) {
        x = std::min(head, width);
        convertPixels<R, G, B, 3>(src, dst, x);
    }
    // Each step reads bytes 0 .. 51 of its 48: stop while 52 remain in the row.
    for (; x * 3 + 52 <= width * 3; x += 16) {
        if (next) _mm_prefetch(reinterpret_cast<const char*>(next + x * 3), _MM_HINT_T0);
        const uchar* s = src + x * 3;
        const __m256i low = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(s + 12), reinterpret_cast<const __m128i*>(s));
        const __m256i high =
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(s + 36), reinterpret_cast<const __m128i*>(s + 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_or_si256(_mm256_shuffle_epi8(low, order), opaque));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x + 8),
                            _mm256_or_si256(_mm256_shuffle_epi8(high, order), opaque));
    }
    convertPixels24Shuffled<R, G, B>(src + x * 3, dst + x, width - x);
}

ConversionWidth processorWidth() {
    static const ConversionWidth width = __builtin_cpu_supports("avx2")    ? ConversionWidth::Wide
                                         : __builtin_cpu_supports("ssse3") ? ConversionWidth::Shuffle
                                                                           : ConversionWidth::Scalar;
    return width;
}
#else
ConversionWidth processorWidth() { return ConversionWidth::Scalar; }
#endif

std::atomic<ConversionWidth> g_widthLimit{ConversionWidth::Wide};

ConversionWidth usedWidth() { return std::min(processorWidth(), g_widthLimit.load(std::memory_order_relaxed)); }

template <int R, int G, int B>
void convertPixels24(const uchar* src, QRgb* dst, int width, ConversionWidth used, const uchar* next) {
#if defined(__x86_64__)
    if (used == ConversionWidth::Wide) return convertPixels24Wide<R, G, B>(src, dst, width, next);
    if (used == ConversionWidth::Shuffle) return convertPixels24Shuffled<R, G, B>(src, dst, width);
#endif
    static_cast<void>(used);
    static_cast<void>(next);
    convertPixels<R, G, B, 3>(src, dst, width);
}

void convertRows(const FrameBuffer& frame, qint64 stride, qint64 row, uchar* bits, qsizetype bytesPerLine, int y0,
                 int y1) {
    const ConversionWidth used = usedWidth();
    for (int y = y0; y < y1; ++y) {
        const int from = frame.bottomUp ? frame.height - 1 - y : y;
        const uchar* src = frame.data + qint64(from) * stride;
        // Bottom-up rows: the row read next lies below this one in memory.
        const uchar* next = frame.bottomUp && y + 1 < y1 ? src - stride : nullptr;
        auto* dst = reinterpret_cast<QRgb*>(bits + qsizetype(y) * bytesPerLine);
        switch (frame.layout) {
        case PixelLayout::Bgrx32:
            // The layout of Format_RGB32 in memory on this platform, but for the fourth byte.
            std::memcpy(dst, src, size_t(row));
            for (int x = 0; x < frame.width; ++x) dst[x] |= 0xff000000u;
            break;
        case PixelLayout::Bgr24: convertPixels24<2, 1, 0>(src, dst, frame.width, used, next); break;
        case PixelLayout::Rgb24: convertPixels24<0, 1, 2>(src, dst, frame.width, used, next); break;
        case PixelLayout::Rgbx32: convertPixels<0, 1, 2, 4>(src, dst, frame.width); break;
        case PixelLayout::Xrgb32: convertPixels<1, 2, 3, 4>(src, dst, frame.width); break;
        case PixelLayout::Xbgr32: convertPixels<3, 2, 1, 4>(src, dst, frame.width); break;
        }
    }
}

// The helpers that convert a large frame's lower bands while the capture
// thread converts the top one; few, so a frame never waits on a crowd. Their
// hand-over is the standard library's (a lock and a condition), so that the
// thread sanitizer sees it; they wait for work as long as the process runs.
class BandHelpers {
public:
    static BandHelpers& instance() {
        static BandHelpers* helpers = new BandHelpers;
        return *helpers;
    }
    void Start(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_jobs.push_back(std::move(job));
        }
        m_ready.notify_one();
    }

private:
    BandHelpers() {
        for (int i = 0; i < kConversionHelpers; ++i) std::thread([this] { work(); }).detach();
    }
    void work() {
        pthread_setname_np(pthread_self(), "frame bands");
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_ready.wait(lock, [this] { return !m_jobs.empty(); });
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
};

// How many bands a frame is converted in: one for small frames (handing
// rows over costs more than it saves), else one for the calling thread and
// one for each helper, but no more than the processors.
int bandCount(const FrameBuffer& frame) {
    if (qint64(frame.width) * frame.height < kBandedPixels) return 1;
    const int processors = std::max(1, QThread::idealThreadCount());
    return std::clamp(std::min(processors, 1 + kConversionHelpers), 1, frame.height);
}

void convertBands(const FrameBuffer& frame, qint64 stride, qint64 row, uchar* bits, qsizetype bytesPerLine) {
    const int bands = bandCount(frame);
    if (bands == 1) return convertRows(frame, stride, row, bits, bytesPerLine, 0, frame.height);
    const int rowsPerBand = (frame.height + bands - 1) / bands;
    std::latch done(bands - 1);
    for (int b = 1; b < bands; ++b) {
        const int y0 = std::min(frame.height, b * rowsPerBand);
        const int y1 = std::min(frame.height, y0 + rowsPerBand);
        BandHelpers::instance().Start([&frame, stride, row, bits, bytesPerLine, y0, y1, &done] {
            convertRows(frame, stride, row, bits, bytesPerLine, y0, y1);
            done.count_down();
        });
    }
    convertRows(frame, stride, row, bits, bytesPerLine, 0, std::min(frame.height, rowsPerBand));
    done.wait();
}

} // namespace

void LimitConversionWidth(ConversionWidth widest) { g_widthLimit.store(widest, std::memory_order_relaxed); }

ConversionWidth UsedConversionWidth() { return usedWidth(); }

QImage FrameImage(const FrameBuffer& frame) { return FrameImage(frame, QImage()); }

QImage FrameImage(const FrameBuffer& frame, QImage&& reuse) {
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
    // Converted and put upright in one pass, into the picture given back
    // when nobody else holds it and it has the frame's size (no new memory,
    // none of it touched for the first time), else into a new one.
    QImage image;
    if (reuse.isDetached() && reuse.size() == QSize(frame.width, frame.height) &&
        reuse.format() == QImage::Format_RGB32)
        image = std::move(reuse);
    else
        image = QImage(frame.width, frame.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    convertBands(frame, stride, row, image.bits(), image.bytesPerLine());
    return image;
}

QImage FramePictures::Next(const FrameBuffer& frame) {
    QImage image = FrameImage(frame, std::move(m_older));
    m_older = std::move(m_last);
    m_last = image;
    return image;
}

void FramePictures::Clear() {
    m_last = QImage();
    m_older = QImage();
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
