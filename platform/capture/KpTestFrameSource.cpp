/*
 * Stands in for a camera with generated pictures of a text and a moving bar, for a list of
 * described devices. Start settles the size; then the timer, or a direct call, runs DeliverFrame,
 * which draws a picture and passes its bytes to Deliver. From there a frame takes the same way as
 * a real one, to the frame sink or through the conversion to frameReady. Nothing is delivered
 * while the source is not running.
 */
#include "platform/capture/KpTestFrameSource.h"

#include <QFont>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace kp::capture {

TestFrameSource::TestFrameSource(QList<CaptureDevice> devices) : m_devices(std::move(devices)) {
    // Interval 0 means no timer: frames then come only from direct calls.
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, this, &TestFrameSource::DeliverFrame);
}

TestFrameSource::~TestFrameSource() = default;

// "Desk:1600x1200,800x600;Web:" gives test:0 with two formats at 30 frames a second and test:1
// with none. An entry without a colon is skipped and uses up no number; when no entry is left, one
// default camera is listed.
QList<CaptureDevice> TestFrameSource::ParseDevices(const QString& description) {
    static const QRegularExpression format(QStringLiteral("^\\s*(\\d+)\\s*x\\s*(\\d+)\\s*$"));
    QList<CaptureDevice> devices;
    const QStringList entries = description.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        CaptureDevice device;
        device.name = entry.left(colon).trimmed();
        device.id = QStringLiteral("test:%1").arg(devices.size()).toUtf8();
        for (const QString& text : entry.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = format.match(text);
            // Sizes too large for an int stay in the list as 0 x 0: unusable, never chosen.
            if (m.hasMatch()) device.formats.append({QSize(m.captured(1).toInt(), m.captured(2).toInt()), 30});
        }
        devices.append(device);
    }
    if (devices.isEmpty())
        devices.append({QByteArrayLiteral("test:0"), QStringLiteral("Test camera"),
                        {{QSize(1600, 1200), 15}, {QSize(1280, 720), 30}}});
    return devices;
}

bool TestFrameSource::Start(int index, int format) {
    Stop();
    ++m_starts;
    // m_failNext fails a single start; a bad index uses it up as well.
    if (index < 0 || index >= m_devices.size() || m_failNext) {
        m_failNext = false;
        qCWarning(lcCapture) << "test camera" << index << "cannot be started";
        return false;
    }
    const CaptureDevice& device = m_devices[index];
    m_index = index;
    m_format = format;
    // Without a chosen format the device keeps its first usable one.
    m_size = QSize();
    if (format >= 0 && format < device.formats.size()) m_size = device.formats[format].size;
    if (!UsableSize(m_size))
        for (const VideoFormat& f : device.formats)
            if (UsableSize(f.size)) {
                m_size = f.size;
                break;
            }
    // A device described without a usable size, such as "Web:", still delivers.
    if (!UsableSize(m_size)) m_size = QSize(640, 480);
    m_running = true;
    if (m_timer.interval() > 0) m_timer.start();
    return true;
}

void TestFrameSource::Stop() {
    if (!m_running) return;
    m_timer.stop();
    m_running = false;
    ++m_stops;
    m_pictures.Clear();
}

// A zero or negative interval stops the timer, since a running QTimer of interval 0 would fire
// continuously. Set while stopped, the interval takes effect at the next Start.
void TestFrameSource::SetInterval(int ms) {
    m_timer.setInterval(std::max(0, ms));
    if (m_running && ms > 0) m_timer.start();
    else m_timer.stop();
}

QImage TestFrameSource::GeneratedPicture(const QSize& size, int n) {
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(8, size.height() / 8));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, size.width(), size.height() / 2), Qt::AlignCenter, QStringLiteral("HELLO 123"));
    const int bar = std::max(4, size.width() / 10);
    // At 1600 wide the bar is 160 and moves 53 a frame, wrapping at 1440: frame 28 gives 1484, so
    // x is 44. The lower bounds keep the divisor above zero in narrow pictures.
    const int x = (n * std::max(1, size.width() / 30)) % std::max(1, size.width() - bar);
    painter.fillRect(QRect(x, size.height() * 2 / 3, bar, size.height() / 4), QColor(40, 60, 120));
    painter.end();
    // The grain of paper under a camera: a fixed light pattern, so that the
    // pictures compress like a camera's and not like a flat fill.
    for (int row = 0; row < picture.height(); ++row) {
        uchar* p = picture.scanLine(row);
        for (int col = 0; col < picture.width() * 3; ++col) {
            // Depends only on row and column, so the grain stands still between frames. It takes 0
            // to 11 off a byte, never more than the byte holds: white ends up between 244 and 255.
            const uint32_t h = (uint32_t(col) * 2654435761u) ^ (uint32_t(row) * 40503u + 0x9e37u);
            p[col] = uchar(p[col] - std::min<int>(p[col], int((h >> 13) % 12)));
        }
    }
    return picture;
}

void TestFrameSource::DeliverFrame() {
    if (!m_running) return;
    // Rows of RGB888 are padded to four bytes; the frame is stored bottom-up.
    const QImage picture = GeneratedPicture(m_size, m_frames).mirrored(false, true);
    // Flipped rows marked bottomUp cancel out, so the picture arrives upright. At 641 wide a row
    // holds 1923 bytes but takes 1924, hence the explicit stride.
    FrameBuffer frame;
    frame.data = picture.constBits();
    frame.length = picture.sizeInBytes();
    frame.width = picture.width();
    frame.height = picture.height();
    frame.stride = picture.bytesPerLine();
    frame.layout = PixelLayout::Rgb24;
    frame.bottomUp = true;
    Deliver(frame);
}

void TestFrameSource::Deliver(const FrameBuffer& frame) {
    if (!m_running) return;
    if (const FrameSink& sink = frameSink()) {
        // m_frames counts accepted frames only and also places the bar, so after a refusal the
        // next generated picture is the same.
        if (sink(frame)) ++m_frames;
        return;
    }
    const QImage image = m_pictures.Next(frame);
    if (image.isNull()) return;
    ++m_frames;
    emit frameReady(image);
}

void TestFrameSource::Vanish() {
    if (m_index < 0 || m_index >= m_devices.size()) return;
    // The device leaves the list before the signal, and m_index -1 makes a second call do nothing.
    // The loss is reported only if frames were being delivered.
    m_devices.removeAt(m_index);
    const bool wasRunning = m_running;
    Stop();
    m_index = -1;
    if (wasRunning) emit deviceLost(QStringLiteral("the test camera was unplugged"));
}

} // namespace kp::capture
