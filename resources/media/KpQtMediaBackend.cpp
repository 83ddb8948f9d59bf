/*
 * Plays one sound or video through QMediaPlayer and lets callers wait for what the player reports
 * only by signals. A file must be opened first: until that succeeds, run, pause, stop and seeking
 * do nothing. Decoded frames reach onFrame through the sink; it keeps the newest and counts it,
 * and lastFrame makes a picture of it when the view or a caller wants one. The waits share a
 * helper that runs a nested event loop, so other events of the thread are handled meanwhile.
 */
#include "resources/media/KpQtMediaBackend.h"

#include "resources/KpStoweryHelpers.h"
#include "resources/media/KpSoundDevices.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>

namespace kp::stowery {

namespace {
MediaBackendFactory& factorySlot() {
    static MediaBackendFactory factory;
    return factory;
}
} // namespace

void SetMediaBackendFactory(MediaBackendFactory factory) { factorySlot() = std::move(factory); }

std::unique_ptr<IKpMediaBackend> MakeMediaBackend(MediaKind kind) {
    // An installed factory takes over for every kind; setting an empty one brings the Qt player
    // back.
    if (factorySlot()) return factorySlot()(kind);
    // The ffmpeg backend demuxes and decodes every container here; the
    // other backend lacks its plug-ins on this platform.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Qt Multimedia picks its backend at first use, so the variable has to be set before this
    // player is constructed.
    return std::make_unique<CKpQtMediaBackend>(kind);
}

// --- the view -------------------------------------------------------------------------

CKpVideoView::CKpVideoView(QWidget* parent) : QWidget(parent) {
    // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
    // rectangle in both branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void CKpVideoView::setFrame(const QImage& frame) {
    m_frame = frame;
    update();
}

void CKpVideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), m_frame);
}

// --- the player -------------------------------------------------------------------------

CKpQtMediaBackend::CKpQtMediaBackend(MediaKind kind) : m_kind(kind) {
    if (HasAudioOutputDevice()) {
        m_audio = new QAudioOutput(this);
        m_player.setAudioOutput(m_audio);
    }
    // For a sound, open returns before loading ends, so a later failure can only be reported from
    // this signal.
    if (m_kind == MediaKind::Audio)
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
            qCWarning(lcStowery).noquote() << "the sound" << m_player.source().toLocalFile() << "does not play:" << text;
        });
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, [this] {
        if (m_stateListener) m_stateListener();
    });
    if (m_kind == MediaKind::Video) {
        m_player.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, &CKpQtMediaBackend::onFrame);
    }
}

CKpQtMediaBackend::~CKpQtMediaBackend() {
    m_stateListener = {}; // the stop below tells no one
    m_player.stop();
    // The sink is declared after the player and so is destroyed first; the player lets go of it
    // here.
    m_player.setVideoSink(nullptr);
}

// Returns at once when done already holds; otherwise each signal checks it again until it holds or
// the time runs out. The result is a last call of done, so a timeout alone is no failure.
template <class Done>
bool CKpQtMediaBackend::waitUntil(int timeoutMs, Done done) {
    if (done()) return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done()) loop.quit();
    };
    const QMetaObject::Connection c1 = connect(&m_player, &QMediaPlayer::mediaStatusChanged, &loop, check);
    const QMetaObject::Connection c2 = connect(&m_player, &QMediaPlayer::playbackStateChanged, &loop, check);
    const QMetaObject::Connection c3 = connect(&m_player, &QMediaPlayer::errorOccurred, &loop, check);
    // Queued, so that the check runs after onFrame, connected earlier, has counted the frame; a
    // direct check could still see the old count.
    const QMetaObject::Connection c4 = connect(&m_sink, &QVideoSink::videoFrameChanged, &loop, check, Qt::QueuedConnection);
    const QMetaObject::Connection c5 = connect(&m_player, &QMediaPlayer::positionChanged, &loop, check);
    timeout.start(timeoutMs);
    loop.exec();
    for (const auto& c : {c1, c2, c3, c4, c5}) disconnect(c);
    return done();
}

bool CKpQtMediaBackend::open(const QString& path) {
    // A failed open leaves the player closed and without the former file's picture. m_frames runs
    // on, as waitForFrame only compares it.
    m_open = false;
    m_lastFrame = QImage();
    m_newest = QVideoFrame();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() == 0) {
        qCWarning(lcStowery).noquote() << "the media file" << path << "is missing or empty";
        return false;
    }
    m_player.setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    if (m_kind == MediaKind::Audio) {
        // A sound's control plays what it can and needs no answer now: no
        // wait, so reading a lesson never runs the event loop in between.
        m_open = true;
        return true;
    }
    const auto settled = [this] {
        const QMediaPlayer::MediaStatus s = m_player.mediaStatus();
        return m_player.error() != QMediaPlayer::NoError || s == QMediaPlayer::LoadedMedia ||
               s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::BufferingMedia ||
               s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia;
    };
    waitUntil(kLoadWaitMs, settled);
    // A load still running when the wait ends counts as a failure too.
    if (m_player.error() != QMediaPlayer::NoError || m_player.mediaStatus() == QMediaPlayer::InvalidMedia ||
        m_player.mediaStatus() == QMediaPlayer::LoadingMedia || m_player.mediaStatus() == QMediaPlayer::NoMedia) {
        qCWarning(lcStowery).noquote() << "the media file" << path << "does not decode:" << m_player.errorString();
        m_player.setSource(QUrl());
        return false;
    }
    if (m_kind == MediaKind::Video && !m_player.hasVideo()) {
        qCWarning(lcStowery).noquote() << "the media file" << path << "has no video stream";
        m_player.setSource(QUrl());
        return false;
    }
    m_open = true;
    return true;
}

IKpMediaBackend::State CKpQtMediaBackend::state() const {
    switch (m_player.playbackState()) {
    case QMediaPlayer::PlayingState: return Running;
    case QMediaPlayer::PausedState: return Paused;
    default: return Stopped;
    }
}

void CKpQtMediaBackend::run() {
    if (m_open) m_player.play();
}

void CKpQtMediaBackend::pause() {
    if (m_open) m_player.pause();
}

void CKpQtMediaBackend::stop() {
    if (m_open) m_player.stop();
}

double CKpQtMediaBackend::position() const { return double(m_player.position()) / 1000.0; }

void CKpQtMediaBackend::setPosition(double seconds) {
    // Rounds to the nearest millisecond: 2.0006 s gives 2001.1 and so 2001, where plain truncation
    // would give 2000.
    if (m_open) m_player.setPosition(qint64(seconds * 1000.0 + 0.5));
}

double CKpQtMediaBackend::length() const { return double(m_player.duration()) / 1000.0; }

double CKpQtMediaBackend::rate() const { return m_player.playbackRate(); }

void CKpQtMediaBackend::setRate(double rate) { m_player.setPlaybackRate(rate); }

void CKpQtMediaBackend::setLinearVolume(double volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_audio) m_audio->setVolume(float(m_volume));
}

QSize CKpQtMediaBackend::videoSize() const {
    // A decoded frame gives its real size. Before the first one, the size comes from the file's
    // metadata, then from its first video track, and may be invalid.
    if (m_newest.isValid()) return m_newest.size();
    if (!m_lastFrame.isNull()) return m_lastFrame.size();
    const QSize size = m_player.metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.isValid()) return size;
    const QList<QMediaMetaData> tracks = m_player.videoTracks();
    if (!tracks.isEmpty()) return tracks.front().value(QMediaMetaData::Resolution).toSize();
    return {};
}

void CKpQtMediaBackend::onFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    m_newest = frame;
    ++m_frames;
    if (m_view) m_view->setFrame(lastFrame());
}

QImage CKpQtMediaBackend::lastFrame() const {
    if (m_newest.isValid()) {
        const QImage image = m_newest.toImage();
        // Cleared even when the conversion failed: the frame is not tried again, and the previous
        // picture stays the last one.
        m_newest = QVideoFrame();
        if (!image.isNull()) m_lastFrame = image.convertToFormat(QImage::Format_RGB32);
    }
    return m_lastFrame;
}

bool CKpQtMediaBackend::waitForFrame() {
    if (!m_open || m_kind != MediaKind::Video) return false;
    // Only a frame counted after this point is a success. An error or the end of the media ends
    // the wait early, but with false.
    const quint64 before = m_frames;
    return waitUntil(kFrameWaitMs, [&] {
        return m_frames != before || m_player.error() != QMediaPlayer::NoError ||
               m_player.mediaStatus() == QMediaPlayer::EndOfMedia;
    }) && m_frames != before;
}

bool CKpQtMediaBackend::waitForState(State wanted) {
    return waitUntil(kStateWaitMs, [&] { return state() == wanted || m_player.error() != QMediaPlayer::NoError; }) &&
           state() == wanted;
}

QWidget* CKpQtMediaBackend::createView(QWidget* parent) {
    if (m_kind != MediaKind::Video) return nullptr;
    // The parent owns the view; when it deletes it, the QPointer turns null and the next call
    // builds a new one. Otherwise the same view moves to the new parent, which hides it until it
    // is shown again.
    if (!m_view) {
        m_view = new CKpVideoView(parent);
        m_view->setFrame(lastFrame());
    } else if (m_view->parentWidget() != parent) {
        m_view->setParent(parent);
    }
    return m_view;
}

} // namespace kp::stowery
