/*
 * Shows one resource file in a dialog that builds its three display widgets once and reveals at
 * most one of them, picked by the file's kind. The constructor makes the widgets before it opens
 * the path, because opening already shows and fills one. Videos and sounds share one media player,
 * created on first need. For a Flash movie an ffmpeg process is asked for one frame over a pipe;
 * if no image comes back, the tile gets the file name and the size from the movie header.
 */
#include "frame/library/thumbnails/ResPlayerDialog.h"

#include "frame/library/thumbnails/ResourceKinds.h"
#include "frame/library/thumbnails/SWFFile.h"
#include "frame/library/thumbnails/ThumbnailLog.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace kp::frame {

namespace {

constexpr int kStillTimeoutMs = 15000;
constexpr qint64 kMaxStillBytes = 64ll * 1024 * 1024;

// Accepts both separators: for "a/b\c.swf" the later one is at 3, giving "c.swf". With neither,
// the cut is -1 and the whole text is returned.
QString fileNameOf(const QString& path) {
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

QImage MovieStillImage(const QString& path) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        qCInfo(thumbnailLog) << "no ffmpeg: movie" << path << "shows its tile";
        return {};
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The path goes as one argument with the "file:" protocol, so no name is
    // read as an option or another protocol.
    process.start(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                           QStringLiteral("file:") + QFileInfo(path).absoluteFilePath(), QStringLiteral("-frames:v"),
                           QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2pipe"), QStringLiteral("-vcodec"),
                           QStringLiteral("png"), QStringLiteral("-")});
    if (!process.waitForStarted(kStillTimeoutMs)) return {};
    QByteArray png;
    // The timeout applies to each wait for more output, not to the whole run. The size is tested
    // after appending, so the buffer may pass the limit by one read before the loop stops.
    while (process.state() != QProcess::NotRunning && process.waitForReadyRead(kStillTimeoutMs)) {
        png += process.readAllStandardOutput();
        if (png.size() > kMaxStillBytes) break;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kStillTimeoutMs);
    }
    // Takes output still buffered when the loop ended, hence the second size test below.
    png += process.readAllStandardOutput();
    if (png.size() > kMaxStillBytes) return {};
    const QImage still = QImage::fromData(png, "PNG");
    if (still.isNull()) qCInfo(thumbnailLog) << "movie" << path << "has no still picture";
    return still;
}

void CMovieTileWnd::SetMovie(const QString& name, int width, int height, bool sized) {
    m_name = name;
    m_width = width;
    m_height = height;
    m_sized = sized;
    Redraw();
}

QString CMovieTileWnd::TileText() const {
    return m_sized ? QStringLiteral("%1\n%2 x %3").arg(m_name).arg(m_width).arg(m_height) : m_name;
}

void CMovieTileWnd::DrawBuffer(QPainter& painter) {
    CDoubleDCBufferWnd::DrawBuffer(painter);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, TileText());
}

CResPlayerDialog::CResPlayerDialog(const QRect& display, QWidget* opener, const QString& path)
    : QDialog(opener), m_display(display), m_path(path) {
    setWindowTitle(QStringLiteral("TevPlayer"));
    setSizeGripEnabled(true);
    resize(476, 298);
    CreateControls();
    OpenMedia(m_path);
}

CResPlayerDialog::~CResPlayerDialog() {
    // Stops playback while the video widget and audio output still exist; as children they are
    // deleted later, by the base class destructor.
    if (m_player) m_player->stop();
}

void CResPlayerDialog::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The player itself is made for a video or sound only (OpenMedia), so
    // pictures and movies preview whatever the media backend.
    m_video = new QVideoWidget(this);
    m_video->setAspectRatioMode(Qt::IgnoreAspectRatio);
    m_picture = new CPictureWnd(this);
    m_tile = new CMovieTileWnd(this);
    for (QWidget* w : {static_cast<QWidget*>(m_video), static_cast<QWidget*>(m_picture), static_cast<QWidget*>(m_tile)}) {
        layout->addWidget(w);
        w->hide();
    }
}

void CResPlayerDialog::showOnly(QWidget* control) {
    for (QWidget* w : {static_cast<QWidget*>(m_video), static_cast<QWidget*>(m_picture), static_cast<QWidget*>(m_tile)})
        w->setVisible(w == control);
}

void CResPlayerDialog::OpenMedia(const QString& path) {
    if (path.isEmpty()) return;
    setWindowTitle(windowTitle() + QStringLiteral("[ ") + fileNameOf(path) + QStringLiteral(" ]"));
    switch (ResourceKindOf(path)) {
    case ResourceKind::Picture:
        m_mode = ModePicture;
        showOnly(m_picture);
        m_picture->SetImageFile(path);
        break;
    case ResourceKind::Video:
    case ResourceKind::Sound:
        m_mode = ResourceKindOf(path) == ResourceKind::Video ? ModeVideo : ModeSound;
        showOnly(m_video);
        // A later video or sound reuses this player and its outputs, and only the source changes.
        if (!m_player) {
            m_player = new QMediaPlayer(this);
            m_audio = new QAudioOutput(this);
            m_player->setAudioOutput(m_audio);
            m_player->setVideoOutput(m_video);
        }
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
        break;
    case ResourceKind::Flash: {
        m_mode = ModeFlash;
        const QImage still = MovieStillImage(path);
        if (!still.isNull()) {
            showOnly(m_picture);
            m_picture->SetImage(still);
        } else {
            // If the header cannot be read, the sizes stay 0 and sized is false, so the tile shows
            // the name alone.
            int w = 0, h = 0;
            const bool sized = CSWFFile::GetMovieSize(path, w, h);
            m_tile->SetMovie(fileNameOf(path), w, h, sized);
            showOnly(m_tile);
        }
        break;
    }
    case ResourceKind::None:
        m_mode = ModeNothing;
        showOnly(nullptr);
        break;
    }
}

void CResPlayerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show with a valid rectangle places the dialog, so hiding and showing it again
    // keeps the position the user gave it.
    if (m_placed || !m_display.isValid()) return;
    m_placed = true;
    // Half the spare space goes before the dialog: at 476 x 298 in a 1000 x 700 display, it is
    // offset by 262 and 201 from the top left corner.
    move(m_display.left() + std::abs(m_display.width() - width()) / 2,
         m_display.top() + std::abs(m_display.height() - height()) / 2);
}

} // namespace kp::frame
