/*
 * Shows one media clip on a slide, plays it and stores it with the lesson. The media type and the
 * m_paintFrames flag pick between three forms: a video in a host window over the canvas, a video
 * whose decoded frames are painted with the page, and a sound with a small control in a host
 * window. Opening a file, finishing a pen drag and the delayed step after loading end in
 * createPlayerWindow, which makes the window and the player that the later play, seek, volume and
 * marker calls work on. For a video, m_graphOpen tells whether the file is open in that player; a
 * sound goes by the player's presence. While the window is hidden, a video is drawn from
 * m_snapshot, so the code pauses with a frame grab before it hides one.
 */
#include "resources/media/KpItemVideo.h"

#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "resources/KpStoweryHelpers.h"
#include "resources/KpStoweryStrings.h"
#include "resources/text/KpCanvasWidgetLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace kp::stowery;

namespace kp::stowery {

// The button knows nothing of the item: it calls toggle on a click and asks playing each time it
// paints. Since it keeps no state of its own, whoever changes the player's state must call
// update() to make the picture follow. Either callback may be empty; both are tested before use.
CKpAudioControl::CKpAudioControl(QWidget* parent, std::function<void()> toggle, std::function<bool()> playing)
    : QWidget(parent), m_toggle(std::move(toggle)), m_playing(std::move(playing)) {
    setObjectName(QStringLiteral("KpAudioControl"));
    resize(kAudioWidth, kAudioHeight);
}

// Draws in units of kAudioWidth by kAudioHeight and lets the painter scale them into rect, so the
// live widget and the item's picture on the page share one drawing. A rect of other proportions
// stretches the picture. save() and restore() keep the shift and the scale from reaching the
// caller's painter.
void CKpAudioControl::Paint(QPainter& p, const QRectF& rect, bool playing) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(rect.topLeft());
    p.scale(rect.width() / kAudioWidth, rect.height() / kAudioHeight);
    const QRectF r(0, 0, kAudioWidth, kAudioHeight);
    p.fillRect(r, QColor(0xF0, 0xF0, 0xF0));
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    // The outline is 1 unit wide and centred on its path, so an inset of 1.5 leaves 1 unit of the
    // grey fill visible all round it.
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    const QPointF c(r.width() / 2.0, r.height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x60, 0xB0));
    // The button shows what a click will do: two bars while the sound plays, 7 to 2 units left and
    // 2 to 7 units right of the centre, and a triangle pointing right otherwise.
    if (playing) {
        p.drawRect(QRectF(c.x() - 7, c.y() - 8, 5, 16));
        p.drawRect(QRectF(c.x() + 2, c.y() - 8, 5, 16));
    } else {
        const QPointF tri[3] = {{c.x() - 6, c.y() - 9}, {c.x() - 6, c.y() + 9}, {c.x() + 9, c.y()}};
        p.drawPolygon(tri, 3);
    }
    p.restore();
}

void CKpAudioControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Paint(p, QRectF(rect()), m_playing && m_playing());
}

// The button acts on its release, as buttons do; the press belongs to the
// canvas (the control's hook hands it on).
void CKpAudioControl::mousePressEvent(QMouseEvent* event) { event->accept(); }

// A release outside the control does nothing, so a press can be taken back by moving off it.
// accept() keeps the event from going on to the parent widget.
void CKpAudioControl::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (rect().contains(event->position().toPoint()) && m_toggle) m_toggle();
}

// Lets through finite times from 0 up. With markerAllowed, a value within 1e-6 of -1 comes back as
// exactly -1.0, the mark for "not set": -0.9999999 gives -1.0, while -0.5 gives nothing. The test
// for finite numbers must come first, because NaN is not below 0 and would otherwise pass as a
// time.
std::optional<double> CheckedTime(double value, bool markerAllowed) {
    if (!std::isfinite(value)) return std::nullopt;
    if (value < 0.0) {
        if (markerAllowed && std::fabs(value + 1.0) < 1e-6) return -1.0;
        return std::nullopt;
    }
    return value;
}

// The two types count volume differently: a sound from 0 to 100, a video in hundredths of a
// decibel from kSilentVideoVolume up to 0. A type that is neither is held to the video's range.
LONG ClampVolume(KpMediaType type, LONG volume) {
    if (type == KpMediaType_Audio) return std::clamp<LONG>(volume, 0, 100);
    return std::clamp<LONG>(volume, kSilentVideoVolume, 0);
}

// Turns either scale into the factor from 0 to 1 that the player takes. A sound at 50 gives 0.5; a
// video at 0 gives 1.0, at -600 about 0.5 and at -2000 gives 0.1. The video's lowest volume is
// made a true 0.0, which the power alone would not reach.
double LinearVolume(KpMediaType type, LONG volume, bool muted) {
    if (muted) return 0.0;
    if (type == KpMediaType_Audio) return std::clamp(volume, 0, 100) / 100.0;
    if (volume <= kSilentVideoVolume) return 0.0;
    return std::pow(10.0, std::min<LONG>(volume, 0) / 2000.0);  // hundredths of a decibel
}

} // namespace kp::stowery

// The timer is set up here but not started; startMarkerTimer does that once both markers are set.
// The lambda holds a bare this, which is sound because the timer is a member and its connection
// ends with it.
CKpItemVideo::CKpItemVideo() {
    m_typeName = QStringLiteral("KpMediaVideo");
    m_markerTimer.setInterval(kMarkerPeriodMs);
    QObject::connect(&m_markerTimer, &QTimer::timeout, [this] { MarkerTimerProc(); });
}

CKpItemVideo::~CKpItemVideo() { releasePlayer(); }

// Takes down everything that shows or plays the clip and sets the flags back, so that openGraph or
// ensureAudioPlayer can build anew. The order matters: whatever calls into the item goes before
// the thing it reports on.
void CKpItemVideo::releasePlayer() {
    // The queue goes before the player whose sink feeds it.
    m_frameQueue.reset();
    // The hook lets go of the control before the control is deleted on the next line.
    m_controlHook.HookWindow(nullptr);
    if (m_control) delete m_control.data();
    m_control = nullptr;
    if (m_player) {
        // The listener leads to showAudioState on this item. It is taken off before stop(), so the
        // change of state does not ask for a repaint in the middle of the teardown.
        m_player->setStateListener({});
        m_player->stop();
    }
    m_host.Destroy();
    m_markerTimer.stop();
    m_player.reset();
    m_graphOpen = false;
    m_mouseTarget = 0;
}

const kp::DispatchTable<CKpItemVideo>& CKpItemVideo::dispatchTable() {
    // The table is filled on the first call and shared by the items from then on; C++ runs the
    // set-up of a local static once, even when threads meet here. ShowFilename is entered as a
    // property with a getter and a setter, the other entries as methods.
    static const kp::DispatchTable<CKpItemVideo> table = [] {
        kp::DispatchTable<CKpItemVideo> t;
        AddItemProperties(t);
        using C = CKpItemVideo;
        t.property(kp::DISPID_ShowFilename, u"ShowFilename", &C::get_ShowFilename, &C::put_ShowFilename);
        t.method(kp::DISPID_VideoOpenFileName, u"OpenFileName", &C::OpenFileName);
        t.method(kp::DISPID_VideoGetFileName, u"GetFileName", &C::GetFileName);
        t.method(kp::DISPID_VideoPlay, u"Play", &C::Play);
        t.method(kp::DISPID_VideoPause, u"Pause", &C::Pause);
        t.method(kp::DISPID_VideoStop, u"Stop", &C::Stop);
        t.method(kp::DISPID_VideoDecreaseSpeed, u"DecreaseSpeed", &C::DecreaseSpeed);
        t.method(kp::DISPID_VideoIncreaseSpeed, u"IncreaseSpeed", &C::IncreaseSpeed);
        t.method(kp::DISPID_VideoSetPosition, u"SetPosition", &C::SetPosition);
        t.method(kp::DISPID_VideoGetPosition, u"GetPosition", &C::GetPosition);
        t.method(kp::DISPID_VideoGetLength, u"GetLength", &C::GetLength);
        t.method(kp::DISPID_VideoSetVolume, u"SetVolume", &C::SetVolume);
        t.method(kp::DISPID_VideoGetVolume, u"GetVolume", &C::GetVolume);
        t.method(kp::DISPID_VideoSetMute, u"SetMute", &C::SetMute);
        t.method(kp::DISPID_VideoGetMute, u"GetMute", &C::GetMute);
        t.method(kp::DISPID_VideoSetStartMarker, u"SetStartMarker", &C::SetStartMarker);
        t.method(kp::DISPID_VideoSetEndMarker, u"SetEndMarker", &C::SetEndMarker);
        t.method(kp::DISPID_VideoGetStartMarker, u"GetStartMarker", &C::GetStartMarker);
        t.method(kp::DISPID_VideoGetEndMarker, u"GetEndMarker", &C::GetEndMarker);
        t.method(kp::DISPID_VideoCleanStartMarker, u"CleanStartMarker", &C::CleanStartMarker);
        t.method(kp::DISPID_VideoCleanEndMarker, u"CleanEndMarker", &C::CleanEndMarker);
        t.method(kp::DISPID_VideoSetType, u"SetType", &C::SetType);
        t.method(kp::DISPID_VideoGetType, u"GetType", &C::GetType);
        t.method(kp::DISPID_VideoGetState, u"GetState", &C::GetState);
        t.method(kp::DISPID_VideoS4to3, u"S4to3", &C::S4to3);
        t.method(kp::DISPID_VideoS16to9, u"S16to9", &C::S16to9);
        t.method(kp::DISPID_VideoSoriginal, u"Soriginal", &C::Soriginal);
        t.method(kp::DISPID_VideoTakePhoto, u"TakePhoto", &C::TakePhoto);
        return t;
    }();
    return table;
}

// The clip that OpenFileName falls back to when the asked file cannot be opened. The path is put
// together here without testing that the file exists.
QString CKpItemVideo::DefaultMediaPath() { return ProgramFolderWithSeparator() + QStringLiteral("MediaFiles/defAV.avi"); }

// --- geometry ------------------------------------------------------------------------

QRect CKpItemVideo::itemRectInt() const {
    // Cuts the corner and the size to whole numbers separately, so a box at 10.9 with a width of
    // 99.9 becomes 10 and 99. The const_cast is there because GetBoundRect is not a const method.
    QRectF r;
    const_cast<CKpItemVideo*>(this)->GetBoundRect(&r);
    return QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
}

// Gives the host window's place: the item's box on the page, turned into canvas coordinates. It
// reads the item's present box, so a method that moves the item has to change the box first and
// fit the window after.
QRect CKpItemVideo::hostRect() const {
    QRectF r;
    const_cast<CKpItemVideo*>(this)->GetBoundRect(&r);
    QRect onCanvas = PageRectOnCanvas(FindCanvasWidget(m_canvasWnd), r);
    // A sound's control keeps its own pixel size at any zoom.
    if (m_mediaType == KpMediaType_Audio) onCanvas.setSize(QSize(kAudioWidth, kAudioHeight));
    return onCanvas;
}

// For a sound the width and height passed in are ignored, since its control has one size. In both
// cases the page box is moved first, because hostRect works the window's place out from it. Other
// types leave the item as it is and still return S_OK.
HRESULT CKpItemVideo::SetBounds(float x, float y, float width, float height) {
    switch (m_mediaType) {
    case KpMediaType_Video:
        moveBoxOnPage(QRectF(x, y, width, height));
        fitVideoWindow();
        break;
    case KpMediaType_Audio:
        moveBoxOnPage(QRectF(x, y, kAudioWidth, kAudioHeight));
        if (QWidget* host = m_host.widget()) host->setGeometry(hostRect());
        if (m_control) m_control->setGeometry(0, 0, kAudioWidth, kAudioHeight);
        break;
    default: break;
    }
    return S_OK;
}

HRESULT CKpItemVideo::SetMouseTarget(LONG window) {
    // A window other than 0 is remembered even when no host exists yet: createPlayerWindow and
    // Play hand it to the video window they make later. A 0 is passed on to an existing window but
    // does not replace the remembered one.
    if (window) m_mouseTarget = window;
    if (m_mediaType == KpMediaType_Video && m_host.exists()) {
        m_host.SetMouseTarget(window);
        return S_OK;
    }
    if (m_mediaType == KpMediaType_Audio && m_control) {
        m_controlHook.HookWindow(m_control);
        m_controlHook.SetMouseTarget(window);
        return S_OK;
    }
    return S_FALSE;
}

// A sound's window is moved without touching its size, whereas a video's window takes both place
// and size from hostRect.
void CKpItemVideo::fitWindowToItem() {
    QWidget* host = m_host.widget();
    if (!host) return;
    const QRect r = hostRect();
    if (m_mediaType == KpMediaType_Audio) host->move(r.topLeft());
    else host->setGeometry(r);
    if (m_mediaType == KpMediaType_Video || m_mediaType == KpMediaType_Audio) host->update();
}

// The player's view does not follow the host by itself, so it is laid over the host's new area
// after each fit.
void CKpItemVideo::fitVideoWindow() {
    if (!m_host.exists()) return;
    fitWindowToItem();
    if (m_mediaType == KpMediaType_Video) attachView();
}

// Puts the player's picture into the host window. Without a host, as for a video painted from its
// frames, it does nothing, which lets Play call it in either form.
void CKpItemVideo::attachView() {
    QWidget* host = m_host.widget();
    if (!host || !m_player) return;
    if (QWidget* view = m_player->createView(host)) {
        view->setAttribute(Qt::WA_TransparentForMouseEvents);  // the host hands the mouse to the canvas
        view->setGeometry(host->rect());
        view->show();
    }
}

// The item keeps no pointer to the view; it asks the player for it through createView, as
// attachView does, and hides what it gets.
void CKpItemVideo::detachView() {
    if (!m_player || !m_host.widget()) return;
    if (QWidget* view = m_player->createView(m_host.widget())) view->hide();
}

// --- the file ----------------------------------------------------------------------------

HRESULT CKpItemVideo::commonOpen(const QString& file) {
    // Tries the given path first and then the program's OnNetwork folder with m_sourceFileName, a
    // name that a peer's item brings along. On failure m_filePath still holds the last path tried,
    // so OpenFileName replaces it.
    m_filePath = KpHelperPath::ToNativeSeparators(file);
    // The file is really opened, because one that exists may still be unreadable for this user.
    // isFile() keeps folders out.
    const auto readable = [](const QString& path) {
        QFile probe(path);
        return !path.isEmpty() && QFileInfo(path).isFile() && probe.open(QIODevice::ReadOnly);
    };
    if (!readable(m_filePath)) {
        // A peer's file kept in the program's network folder under the peer's name.
        if (!IsBareFileName(m_sourceFileName)) return E_FAIL;
        // The name is joined to a folder path here, which is why it had to pass IsBareFileName
        // above.
        m_filePath = ProgramFolderWithSeparator() + QStringLiteral("OnNetwork/") + m_sourceFileName;
        if (!readable(m_filePath)) return E_FAIL;
    }
    m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
    return S_OK;
}

// When the default clip steps in, the failure from commonOpen is still returned, so the caller
// learns that the clip shown is not the one it asked for.
HRESULT CKpItemVideo::OpenFileName(const QString& file) {
    HRESULT hr = commonOpen(file);
    if (hr != S_OK) {
        qCWarning(lcStowery).noquote() << "the media file" << file << "cannot be opened; the default clip is used";
        m_filePath = DefaultMediaPath();
        m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
    }
    // A new file gets a new player (painted from its frames: always, so the
    // new file is the one that plays).
    if (m_player && !m_host.exists()) {
        // The queue goes first, as in releasePlayer. Clearing m_graphOpen makes the next openGraph
        // open the new path instead of returning at once.
        m_frameQueue.reset();
        m_player.reset();
        m_graphOpen = false;
    }
    if (!createPlayerWindow(std::nullopt, true)) {
        hr = E_FAIL;
        put_StateType(StateStatic);
    }
    return hr;
}

HRESULT CKpItemVideo::GetFileName(QString* file) {
    if (!file) return E_POINTER;
    *file = m_filePath;
    return S_OK;
}

// --- players ---------------------------------------------------------------------------

bool CKpItemVideo::openGraph() {
    // Callers may call this freely: once the video is open it returns at once. If opening fails,
    // the player is kept and m_graphOpen stays false, so a later call tries again.
    if (m_graphOpen) return true;
    m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
    if (!m_player) m_player = MakeMediaBackend(MediaKind::Video);
    if (!m_player || !m_player->open(m_filePath)) return false;
    m_graphOpen = true;
    // The size may not be known this early. It then stays invalid until the first frame or a
    // grabbed one supplies it.
    m_videoSize = m_player->videoSize();
    // The item holds the volume itself, so a freshly made player has to be told about it.
    applyVolume();
    if (m_paintFrames) {
        // Frames come on the decoder's thread; the newest is painted here.
        m_frameQueue = std::make_unique<CKpVideoFrameQueue>([this](const QImage& frame) {
            m_frame = frame;
            if (!m_videoSize.isValid()) m_videoSize = frame.size();
            showNewFrame();
        });
        // A player without a sink delivers no frames here; m_frame then stays null and paintFrame
        // reports that nothing was drawn.
        if (QVideoSink* sink = m_player->videoSink()) m_frameQueue->attach(sink);
    }
    return true;
}

// Returns false only when no sound player can be made. A file that does not open still counts as
// success, and the control stays on the page without sound. m_graphOpen is not set for sounds.
bool CKpItemVideo::ensureAudioPlayer() {
    if (m_player) return true;
    m_player = MakeMediaBackend(MediaKind::Audio);
    if (!m_player) return false;
    // The control shows the player's state: a sound that has played to its
    // end shows "play" again, on the control and in the page's picture.
    m_player->setStateListener([this] { showAudioState(); });
    // The control plays what it can; a file it cannot play leaves it silent.
    if (!m_player->open(m_filePath)) qCWarning(lcStowery).noquote() << "the sound" << m_filePath << "does not play";
    applyVolume();
    return true;
}

// Makes whatever the item's form needs to play. rect is the window's first place, by default the
// item's own. autoplay is true for a new file or a freshly drawn item and false for one read from
// a lesson: it decides whether a sound starts, while a video is run in both cases. If the window
// exists already, it is fitted to the item and nothing else is done.
bool CKpItemVideo::createPlayerWindow(std::optional<QRect> rect, bool autoplay) {
    QWidget* canvas = FindCanvasWidget(m_canvasWnd);
    if (!canvas) return false;
    const QRect r = rect.value_or(hostRect());
    if (m_host.exists()) {
        fitVideoWindow();
        return true;
    }
    if (m_mediaType == KpMediaType_Video && m_paintFrames) {
        // No window: the frames are painted in the item; the player runs.
        if (!openGraph()) return false;
        // put_StateType ignores every state until this flag is set, so a video must have it before
        // it can be selected or made static.
        m_mediaReady = true;
        m_player->run();
        // 2 stands for running, in the numbers that graphState and applyGraphState share.
        m_savedGraphState = 2;
        return true;
    }
    if (m_mediaType == KpMediaType_Video) {
        if (!openGraph()) return false;
        m_mediaReady = true;
        m_host.Create(canvas, r, true, [this] { fitVideoWindow(); });
        m_host.SetMouseTarget(m_mouseTarget);
        attachView();
        // The order gives the item its still picture: run, wait for a first frame, pause with a
        // grab so that the frame lands in m_snapshot, then play on. Without the wait there might
        // be no frame to grab yet.
        m_player->run();
        m_player->waitForFrame();
        Pause(VARIANT_TRUE);
        m_player->run();
        m_savedGraphState = 2;
        if (autoplay && m_showFilename) {
            const QRectF box = boxRect();
            moveBoxOnPage(QRectF(box.x(), box.y(), box.width(), box.height() + kFileNameHeight));
        }
        return true;
    }
    if (m_mediaType == KpMediaType_Audio) {
        QWidget* host = m_host.Create(canvas, r, true, [this] { fitWindowToItem(); });
        auto* control = new CKpAudioControl(
            host,
            [this] {
                LONG state = 0;
                // 3 means running for a sound, because GetState adds 1 to the player's state.
                // While there is no player GetState fails, and the click goes to Play, which then
                // reports the failure.
                if (SUCCEEDED(GetState(&state)) && state == 3) Pause(VARIANT_FALSE);
                else Play();
                if (m_control) m_control->update();
            },
            [this] {
                LONG state = 0;
                return SUCCEEDED(GetState(&state)) && state == 3;
            });
        m_control = control;
        control->show();
        if (!ensureAudioPlayer()) return false;
        if (autoplay) {
            // The box is read before SetBounds changes it. The sound keeps its corner and takes
            // the control's size, with kFileNameHeight more below it when the file's name is
            // shown.
            const QRect box = itemRectInt();
            SetBounds(float(box.x()), float(box.y()), kAudioWidth, kAudioHeight);
            if (m_showFilename)
                moveBoxOnPage(QRectF(box.x(), box.y(), kAudioWidth, kAudioHeight + kFileNameHeight));
            m_player->run();
        } else {
            // For a sound read from a lesson, the window and the control get their size here, but
            // the box on the page stays as it was stored and the player is not started.
            host->setGeometry(r.x(), r.y(), kAudioWidth, kAudioHeight);
            control->setGeometry(0, 0, kAudioWidth, kAudioHeight);
        }
        return true;
    }
    return true;
}

// Runs for each frame that the queue delivers, and after a turn. Besides asking for the repaint,
// it tells the queue how large frames need to be.
void CKpItemVideo::showNewFrame() {
    // The slide's picture is made again where the video stands (items over
    // it stay over it); without a presentation the screen is asked to repaint.
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (services && SUCCEEDED(m_presentation->get_Slides(slides.put())) && slides &&
        SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide) {
        // Where it stood at the last frame too: a move or turn since leaves nothing behind.
        const QRectF now = m_matrix.mapRect(boxRect()).adjusted(-2, -2, 2, 2);
        if (m_frameQueue) {
            // Frames come down to the size they are shown at (a turn aside).
            const QLineF across = m_matrix.map(QLineF(boxRect().topLeft(), boxRect().topRight()));
            // Measuring the two mapped sides gives the shown size whatever the angle: a box of 320
            // by 180 scaled by 2 and turned by 90 degrees still asks for 640 by 360. Rounding up
            // and the floor of 1 keep the size from becoming empty.
            const QLineF down = m_matrix.map(QLineF(boxRect().topLeft(), boxRect().bottomLeft()));
            m_frameQueue->SetDisplaySize(QSize(std::max(1, int(std::ceil(across.length()))),
                                               std::max(1, int(std::ceil(down.length())))));
        }
        // On the first frame there is no earlier place. After that the repaint covers both: a
        // video moved from x 100 to x 150 has its old strip cleared too. The 2 units added round
        // the box take in its edges.
        const QRectF area = m_shownArea.isNull() ? now : now.united(m_shownArea);
        m_shownArea = now;
        services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()),
                                      float(area.height()), VARIANT_TRUE);
        return;
    }
    Refresh();
}

// Called when the player changes state by itself, such as at the end of the sound. The control and
// the picture on the page are drawn separately, so both are asked to repaint; without an active
// slide the control alone is.
void CKpItemVideo::showAudioState() {
    if (m_control) m_control->update();
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (!services || FAILED(m_presentation->get_Slides(slides.put())) || !slides ||
        FAILED(slides->get_ActiveSlide(slide.put())) || !slide)
        return;
    const QRectF area = m_matrix.mapRect(boxRect()).adjusted(-2, -2, 2, 2);
    services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()),
                                  float(area.height()), VARIANT_TRUE);
}

// A video that is not open counts as stopped. 0 is stopped, 1 paused and 2 running, the same
// numbers applyGraphState takes, so a state saved from here can be put back later.
int CKpItemVideo::graphState() const { return m_player && m_graphOpen ? int(m_player->state()) : 0; }

void CKpItemVideo::applyGraphState(int state) {
    if (m_mediaType != KpMediaType_Video || !m_player || !m_graphOpen) return;
    switch (state) {
    case 0: m_player->stop(); break;
    case 1: m_player->pause(); break;
    case 2: m_player->run(); break;
    default: break;
    }
}

// Carries m_volume and the mute flag to the player, so it has to follow a change to either of them
// or a new player. It also ends the silent runs that set the player's volume to 0.0 directly,
// since those leave m_volume alone.
void CKpItemVideo::applyVolume() {
    if (m_player) m_player->setLinearVolume(LinearVolume(m_mediaType, m_volume, m_audioMute));
}

// A sound needs its player to exist already. A video opens its file here when necessary and makes
// its host window again if that is gone, so Play can be the first call after loading.
HRESULT CKpItemVideo::Play() {
    if (m_mediaType == KpMediaType_Audio) {
        if (!m_player) return E_FAIL;
        m_playRequested = true;
        if (m_player->state() == IKpMediaBackend::Running) return S_FALSE;
        m_player->run();
        if (m_control) m_control->update();
        return S_OK;
    }
    if (m_mediaType != KpMediaType_Video) return S_FALSE;
    if (!openGraph()) return E_FAIL;
    if (!m_paintFrames && !m_host.exists()) {
        if (QWidget* canvas = FindCanvasWidget(m_canvasWnd)) {
            m_host.Create(canvas, hostRect(), m_visible != VARIANT_FALSE, [this] { fitVideoWindow(); });
            m_host.SetMouseTarget(m_mouseTarget);
        }
    }
    attachView();
    // Both calls write 0.0 when they fail, and a length of 0 means it is not known; in either case
    // the rewind below is skipped.
    double position = 0.0, length = 0.0;
    GetPosition(&position);
    GetLength(&length);
    // Played to its end: from the start again.
    if (length > 0.0 && position >= length) {
        SetPosition(0.0);
        // Stop does more than rewind: it also puts the speed back to 1.0, so a replay after the
        // end runs at normal speed.
        Stop();
    }
    m_player->run();
    return S_OK;
}

// With grab set, the frame on show is kept in m_snapshot, which is how the other methods get a
// still picture before they hide the window. A sound that is paused already returns S_FALSE, while
// a video is paused and grabbed again. A video that is not open returns S_OK, so callers need not
// test for it.
HRESULT CKpItemVideo::Pause(VARIANT_BOOL grab) {
    if (m_mediaType == KpMediaType_Audio) {
        m_playRequested = false;
        if (!m_player) return E_FAIL;
        if (m_player->state() == IKpMediaBackend::Paused) return S_FALSE;
        m_player->pause();
        if (m_control) m_control->update();
        return S_OK;
    }
    if (m_mediaType != KpMediaType_Video) return S_FALSE;
    if ((!m_paintFrames && !m_host.exists()) || !m_player || !m_graphOpen) return S_OK;
    m_player->pause();
    if (grab) GrabFrame();
    return S_OK;
}

// For a video this leaves more than a stopped player: position 0, speed 1.0 and the first picture
// of the clip in m_snapshot.
HRESULT CKpItemVideo::Stop() {
    if (m_mediaType == KpMediaType_Audio) {
        m_playRequested = false;
        if (!m_player) return E_FAIL;
        if (m_player->state() == IKpMediaBackend::Stopped) return S_FALSE;
        m_player->stop();
        if (m_control) m_control->update();
        return S_OK;
    }
    if (m_mediaType != KpMediaType_Video) return S_FALSE;
    if (!m_player || !m_graphOpen) return E_FAIL;
    // The seek comes before the short run below, because that run decides which frame is grabbed.
    SetPosition(0.0);
    if (m_player->rate() != 1.0) m_player->setRate(1.0);
    // Runs until the first frame is shown, so the still picture is the start's.
    m_player->run();
    m_player->waitForState(IKpMediaBackend::Running);
    m_player->waitForFrame();
    Pause(VARIANT_TRUE);
    m_player->stop();
    // The run has moved the position on a little, so it is set to the start a second time.
    return SetPosition(0.0);
}

// The limit is tested before the change, so from 1.0 the speeds are 0.5 and 0.25, and the next
// call returns S_FALSE.
HRESULT CKpItemVideo::DecreaseSpeed() {
    if (m_mediaType != KpMediaType_Video) return S_FALSE;
    if (!m_player || !m_graphOpen) return E_FAIL;
    const double rate = m_player->rate();
    if (rate <= 0.25) return S_FALSE;
    m_player->setRate(rate * 0.5);
    return S_OK;
}

// Doubles from 1.0 to 2.0 and 4.0, then returns S_FALSE.
HRESULT CKpItemVideo::IncreaseSpeed() {
    if (m_mediaType != KpMediaType_Video) return S_FALSE;
    if (!m_player || !m_graphOpen) return E_FAIL;
    const double rate = m_player->rate();
    if (rate >= 4.0) return S_FALSE;
    m_player->setRate(rate * 2.0);
    return S_OK;
}

// Negative and non-finite positions are refused here. The clip's length is not looked at, so a
// position past the end goes to the player as given.
HRESULT CKpItemVideo::SetPosition(double position) {
    if (m_mediaType != KpMediaType_Video && m_mediaType != KpMediaType_Audio) return S_FALSE;
    if (!CheckedTime(position, false)) return E_INVALIDARG;
    if (!m_player || (m_mediaType == KpMediaType_Video && !m_graphOpen)) return E_FAIL;
    m_player->setPosition(position);
    return S_OK;
}

// When there is no player, 0.0 is written along with the failure, so callers such as Play can use
// the value without testing the result. For a type that is neither video nor sound the value is
// left untouched.
HRESULT CKpItemVideo::GetPosition(double* position) {
    if (!position) return E_POINTER;
    if (m_mediaType != KpMediaType_Video && m_mediaType != KpMediaType_Audio) return S_FALSE;
    if (!m_player || (m_mediaType == KpMediaType_Video && !m_graphOpen)) {
        *position = 0.0;
        return E_FAIL;
    }
    *position = m_player->position();
    return S_OK;
}

// A video's length comes from the player at each call. A sound's is kept once it is known, and the
// one stored with the lesson counts, so it can be told before the player knows it. An unknown
// sound length is 0.0 with S_OK, which is why callers also test for a value above 0.
HRESULT CKpItemVideo::GetLength(double* length) {
    if (!length) return E_POINTER;
    if (m_mediaType == KpMediaType_Video) {
        if (!m_player || !m_graphOpen) {
            *length = 0.0;
            return E_FAIL;
        }
        *length = m_player->length();
        return S_OK;
    }
    if (m_mediaType == KpMediaType_Audio) {
        if (m_cachedLength > 0.0) {
            *length = m_cachedLength;
            return S_OK;
        }
        *length = m_player ? m_player->length() : 0.0;
        if (*length > 0.0) m_cachedLength = *length;
        return S_OK;
    }
    return E_FAIL;
}

// The item keeps its volume itself, so a player made later (or none, on a
// machine without sound) does not lose it.
HRESULT CKpItemVideo::SetVolume(LONG volume) {
    if (m_mediaType != KpMediaType_Video && m_mediaType != KpMediaType_Audio) return S_OK;
    // Limited by the present type, so the type must be set before the volume. GetVolume gives back
    // the limited value, not the one passed in.
    m_volume = ClampVolume(m_mediaType, volume);
    applyVolume();
    return S_OK;
}

HRESULT CKpItemVideo::GetVolume(LONG* volume) {
    if (!volume) return E_POINTER;
    if (m_mediaType != KpMediaType_Video && m_mediaType != KpMediaType_Audio) return S_OK;
    *volume = m_volume;
    return S_OK;
}

// The two types mute in different ways. A video is muted by lowering m_volume itself to the silent
// value, with the old one kept in m_volumeBeforeMute; a sound has a flag of its own and its volume
// stays as it was.
HRESULT CKpItemVideo::SetMute(VARIANT_BOOL mute) {
    if (m_mediaType == KpMediaType_Video) {
        if (mute) {
            // A second mute must not overwrite the kept volume with the silent one: from -600,
            // muting twice and then unmuting gives -600 back.
            if (m_volume != kSilentVideoVolume) m_volumeBeforeMute = m_volume;
            return SetVolume(kSilentVideoVolume);
        }
        return SetVolume(m_volumeBeforeMute);
    }
    if (m_mediaType == KpMediaType_Audio) {
        m_audioMute = mute != VARIANT_FALSE;
        applyVolume();
    }
    return S_OK;
}

// A video counts as muted whenever its volume is at the silent value, even if SetVolume rather
// than SetMute put it there.
HRESULT CKpItemVideo::GetMute(VARIANT_BOOL* mute) {
    if (!mute) return E_POINTER;
    if (m_mediaType == KpMediaType_Video) *mute = m_volume <= kSilentVideoVolume ? VARIANT_TRUE : VARIANT_FALSE;
    else if (m_mediaType == KpMediaType_Audio) *mute = m_audioMute ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// --- markers -----------------------------------------------------------------------------

HRESULT CKpItemVideo::SetStartMarker(double position) {
    // A start at or behind a set end is dropped, not moved: with the end at 10, a start of 4 is
    // kept, while 12 clears the start to -1 and returns S_FALSE. Passing -1 clears the marker.
    if (!CheckedTime(position, true)) return E_INVALIDARG;
    if (m_endMarker > 0.0 && position >= m_endMarker) {
        m_startMarker = -1.0;
        return S_FALSE;
    }
    m_startMarker = position;
    startMarkerTimer();
    return S_OK;
}

// The counterpart of SetStartMarker: an end at or before the start clears the end and returns
// S_FALSE.
HRESULT CKpItemVideo::SetEndMarker(double position) {
    if (!CheckedTime(position, true)) return E_INVALIDARG;
    if (m_startMarker >= 0.0 && position <= m_startMarker) {
        m_endMarker = -1.0;
        return S_FALSE;
    }
    m_endMarker = position;
    double length = 0.0;
    // An end behind the clip's end would not be reached in MarkerTimerProc, so it is pulled back:
    // in a clip of length 30, an end at 45 becomes 30. While the length is unknown the marker
    // stays as given.
    if (SUCCEEDED(GetLength(&length)) && length > 0.0 && length < m_endMarker) m_endMarker = length;
    startMarkerTimer();
    return S_OK;
}

HRESULT CKpItemVideo::GetStartMarker(double* position) {
    if (!position) return E_POINTER;
    *position = m_startMarker;
    return S_OK;
}

HRESULT CKpItemVideo::GetEndMarker(double* position) {
    if (!position) return E_POINTER;
    *position = m_endMarker;
    return S_OK;
}

// The timer is left running; MarkerTimerProc finds the marker unset and does nothing.
HRESULT CKpItemVideo::CleanStartMarker() {
    m_startMarker = -1.0;
    m_playRequested = false;
    return S_OK;
}

HRESULT CKpItemVideo::CleanEndMarker() {
    m_endMarker = -1.0;
    m_playRequested = false;
    return S_OK;
}

// Called after either marker is set. The first one alone does not start the timer, because the
// other is still -1; the loop needs both, in order.
void CKpItemVideo::startMarkerTimer() {
    if (m_startMarker < 0.0 || m_endMarker < 0.0 || m_endMarker <= m_startMarker || m_markerTimer.isActive()) return;
    m_markerTimer.start();
}

// Repeats the part between the markers: at each tick it looks where the clip is and sends it back
// to the start marker when it has left that part.
void CKpItemVideo::MarkerTimerProc() {
    LONG state = -1;
    const HRESULT hr = GetState(&state);
    // A clip that is not running is left alone, so the user can pause or stop it outside the
    // markers. Running is 2 for a video and 3 for a sound, as GetState counts them.
    if (m_mediaType == KpMediaType_Video && (FAILED(hr) || state != 2)) return;
    if (m_mediaType == KpMediaType_Audio && (FAILED(hr) || state != 3)) return;
    double position = 0.0;
    if (FAILED(GetPosition(&position))) position = 0.0;
    if (m_startMarker < 0.0 || m_endMarker < 0.0 || m_endMarker <= m_startMarker) return;
    // The start has a slack of 1.0, so a seek that lands slightly early is not repeated at each
    // tick. With markers at 10 and 20, a position of 9.4 plays on, while 8.5 and 20.0 both jump to
    // 10.
    if (position + 1.0 < m_startMarker || position >= m_endMarker) {
        SetPosition(m_startMarker);
        Play();
    }
}

// --- type and state ---------------------------------------------------------------------

HRESULT CKpItemVideo::SetType(KpMediaType type) {
    // Each type has its own volume scale: a sound starts at half, a video at full.
    if (type != m_mediaType) m_volume = type == KpMediaType_Audio ? 50 : 0;
    // The type is stored after the volume test, which needs the old one. A change of type replaces
    // the volume, so code that reads a stored volume has to call SetType first and SetVolume
    // second.
    m_mediaType = type;
    // These names match the tags by which ItemFromXmlElement tells sounds from videos.
    if (type == KpMediaType_Audio) m_typeName = QStringLiteral("KpMediaAudio");
    else if (type == KpMediaType_Video) m_typeName = QStringLiteral("KpMediaVideo");
    return S_OK;
}

HRESULT CKpItemVideo::GetType(KpMediaType* type) {
    if (!type) return E_POINTER;
    *type = m_mediaType;
    return S_OK;
}

// The two types use different numbers: a video gives the player's state as it is (0 to 2), a sound
// gives it plus 1, so running is 2 for one and 3 for the other. A sound without a player fails and
// leaves the value unwritten.
HRESULT CKpItemVideo::GetState(LONG* state) {
    if (!state) return E_POINTER;
    if (m_mediaType == KpMediaType_Video) {
        *state = graphState();
        return S_OK;
    }
    if (m_mediaType == KpMediaType_Audio) {
        if (!m_player) return E_FAIL;
        *state = LONG(m_player->state()) + 1;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CKpItemVideo::put_StateType(StateType state) {
    // An item whose file was refused or missing when it was read keeps m_mediaReady false, so
    // selecting it changes nothing.
    if (!m_mediaReady) return S_FALSE;
    // A static item is not taken to the unselected state directly; another state has to come in
    // between.
    if (m_state == StateStatic && state == StateUnselect) return S_FALSE;
    m_state = state;
    if (m_paintFrames) {
        // No window to show or hide: a static video pauses.
        if (state == StateStatic && m_mediaType == KpMediaType_Video) Pause(VARIANT_FALSE);
        return S_OK;
    }
    if (state == StateSelect) {
        if (QWidget* host = m_host.widget(); host && m_visible) host->show();
        if (m_mediaType == KpMediaType_Video) {
            // An item read with a frame picture has its file opened here, the first time it is
            // selected. The stored position is then applied and cleared, so a later selection does
            // not throw the clip back to it.
            if (openGraph() && m_deferredPosition > 0.0) {
                m_player->setPosition(m_deferredPosition);
                m_deferredPosition = 0.0;
            }
        } else if (m_mediaType == KpMediaType_Audio && m_player) {
            // Selecting a sound takes its mute off.
            m_audioMute = false;
            applyVolume();
        }
        return S_OK;
    }
    if (state == StateStatic) {
        // Pausing and taking the picture come before hiding: from here on a video is shown by
        // m_snapshot, which must already hold the frame the user saw last.
        Pause(VARIANT_TRUE);
        if (m_mediaType == KpMediaType_Audio) {
            captureHost();
            if (QWidget* host = m_host.widget()) host->hide();
        } else if (QWidget* host = m_host.widget()) {
            detachView();
            host->hide();
        }
        return S_OK;
    }
    return S_OK;
}

HRESULT CKpItemVideo::put_CanvasWnd(LONG canvasWnd) {
    // The number is just kept; FindCanvasWidget turns it into a widget when a window is made or
    // placed, so it should be set before the clip is opened.
    m_canvasWnd = canvasWnd;
    return S_OK;
}

HRESULT CKpItemVideo::put_Visible(VARIANT_BOOL visible) {
    IKpItemPropertiesImpl<CKpItemVideo, IKpItemVideo>::put_Visible(visible);
    if (visible) {
        if (QWidget* host = m_host.widget()) {
            host->show();
            // A clip that is not running is started and paused at once, so the window that has
            // come back gets a picture. A stopped clip is paused after this.
            if (m_mediaType == KpMediaType_Video && m_player && m_graphOpen && graphState() != 2) {
                m_player->run();
                m_player->pause();
            }
        }
    } else if (QWidget* host = m_host.widget()) {
        host->hide();
    }
    Refresh();
    return S_OK;
}

// If no picture can be taken, m_snapshot keeps the one it had.
void CKpItemVideo::captureHost() {
    QRectF box;
    GetBoundRect(&box);
    if (std::optional<QImage> picture = TakeHostSnapshot(m_host.widget(), box)) m_snapshot = *picture;
}

// --- transforms --------------------------------------------------------------------------

HRESULT CKpItemVideo::BeginTransform(TransformType kind, LONG) {
    // While a windowed video is dragged or scaled, its window is hidden and the page shows the
    // grabbed frame instead; EndTransform brings the window back. Other kinds of transform, and
    // sounds, are answered with S_FALSE.
    if (m_mediaType != KpMediaType_Video || (kind != scaleTransform && kind != translateTransform)) return S_FALSE;
    // Must be read before Pause, which would otherwise make every clip come back paused.
    m_savedGraphState = graphState();
    Pause(VARIANT_TRUE);
    if (QWidget* host = m_host.widget()) host->hide();
    return S_OK;
}

HRESULT CKpItemVideo::EndTransform(TransformType kind, LONG) {
    if (m_mediaType == KpMediaType_Video && (kind == scaleTransform || kind == translateTransform)) {
        if (QWidget* host = m_host.widget()) {
            fitVideoWindow();
            m_moved = false;
            if (m_visible) host->show();
            if (m_state != StateStatic && m_player && m_graphOpen) {
                // The clip is played for a moment without sound and then put back as it was. For
                // one paused at 12.0 that means run silently, pause, seek to 12.0, and give the
                // volume back last, so that nothing is heard.
                const LONG volume = m_volume;
                m_player->setLinearVolume(0.0);
                const double position = m_player->position();
                Play();
                // When the state to return to is stopped, the run has to have taken hold before
                // the stop is sent.
                if (m_savedGraphState == 0) m_player->waitForState(IKpMediaBackend::Running);
                applyGraphState(m_savedGraphState);
                m_player->setPosition(position);
                m_volume = volume;
                applyVolume();
            }
        }
        return S_OK;
    }
    if (m_mediaType == KpMediaType_Audio) {
        captureHost();
        Refresh();
        return S_FALSE;
    }
    return S_FALSE;
}

HRESULT CKpItemVideo::Translate(float dx, float dy, int32_t update) {
    // Moves the box on the page. A sound's window follows at once; a video is just marked as
    // moved, and its window is fitted elsewhere, such as in EndTransform.
    CKpComItemBase<CKpItemVideo>::Translate(dx, dy, update);
    if (m_mediaType == KpMediaType_Audio) {
        if (m_control) m_control->update();
        fitWindowToItem();
        Refresh();
    } else {
        m_moved = true;
    }
    // The photos taken by TakePhoto are placed beside the item, so after a move their row starts
    // again at the new place.
    m_photoCount = 0;
    return S_OK;
}

HRESULT CKpItemVideo::Scale(float cx, float cy, float sx, float sy, int32_t update) {
    m_moved = true;
    if (m_mediaType == KpMediaType_Audio) {
        if (m_lockIn) return S_FALSE;
        // A sound keeps its size: only its corner follows the scaling.
        QRectF box;
        GetBoundRect(&box);
        // The corner goes where scaling about (cx, cy) would take it, while the size stays. With
        // cx at 0, the corner at x 100 and a factor of 1.5, the shift is 50 and the corner ends at
        // 150.
        Translate(float((box.x() - cx) * (sx - 1.0)), float((box.y() - cy) * (sy - 1.0)), update);
        Refresh();
        FireItemChanged();
        return S_OK;
    }
    CKpComItemBase<CKpItemVideo>::Scale(cx, cy, sx, sy, update);
    // The video's window is refitted with each scaling step, so m_moved can be cleared again right
    // after it.
    fitVideoWindow();
    m_moved = false;
    Refresh();
    m_photoCount = 0;
    return S_OK;
}

HRESULT CKpItemVideo::Rotate(float cx, float cy, float angle, int32_t update) {
    // Only a video painted from its frames turns (a window cannot).
    if (!m_paintFrames || m_mediaType != KpMediaType_Video) return S_FALSE;
    CKpComItemBase<CKpItemVideo>::Rotate(cx, cy, angle, update);
    // Draws the turned video at once, even while it is paused and no new frame comes. The area
    // remembered from the last frame makes the old position be repainted too.
    showNewFrame();
    return S_OK;
}

// Keeps the corner and the width and sets the height from them: a width of 640 gives a height of
// 480. A sound keeps its own size, because SetBounds ignores the one passed in.
HRESULT CKpItemVideo::S4to3() {
    const QRectF box = boxRect();
    SetBounds(float(box.x()), float(box.y()), float(box.width()), float(box.width() * 0.75));
    FireItemChanged();
    return S_OK;
}

// As S4to3 with 9/16 of the width: 640 gives 360.
HRESULT CKpItemVideo::S16to9() {
    const QRectF box = boxRect();
    SetBounds(float(box.x()), float(box.y()), float(box.width()), float(box.width() * 0.5625));
    FireItemChanged();
    return S_OK;
}

// One pixel of the video becomes one unit of the page, so a clip of 640 by 480 gets a box of 640
// by 480 at the same corner.
HRESULT CKpItemVideo::Soriginal() {
    const QRectF box = boxRect();
    if (m_player && m_graphOpen && !m_videoSize.isValid()) m_videoSize = m_player->videoSize();
    // The video's own size once a frame size is known; until then it keeps its size.
    const QSizeF size = m_videoSize.isValid() ? QSizeF(m_videoSize) : box.size();
    SetBounds(float(box.x()), float(box.y()), float(size.width()), float(size.height()));
    FireItemChanged();
    return S_OK;
}

// --- frames and photos -------------------------------------------------------------------

bool CKpItemVideo::GrabFrame(const QString& path) {
    // Takes the newest decoded frame into m_snapshot and, when a path is given, writes it there as
    // a bitmap too. Without a frame it returns false and the earlier m_snapshot stays.
    if (!m_graphOpen || !m_player) return false;
    QImage frame = m_player->lastFrame();
    if (frame.isNull()) {
        // No frame has been decoded yet: play silently until one is.
        m_player->setLinearVolume(0.0);
        // Position and state are noted before the silent run and put back after it, the volume
        // last. This happens before the frame is tested, so the player is as it was even when no
        // frame came.
        const double position = m_player->position();
        const int state = graphState();
        m_player->run();
        m_player->waitForFrame();
        applyGraphState(state);
        m_player->setPosition(position);
        applyVolume();
        frame = m_player->lastFrame();
        if (frame.isNull()) return false;
    }
    m_snapshot = frame;
    if (!m_videoSize.isValid()) m_videoSize = frame.size();
    if (path.isEmpty()) return true;
    // Written under a temporary name and renamed into place; a frame file in
    // the item temp folder is a copy, so it is not forced to the disk (that
    // would stall the canvas while a lesson is saved).
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString part = path + QStringLiteral(".part");
    {
        // The inner block closes the file before the rename below; Windows does not rename a file
        // that is still open.
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        QImageWriter writer(&file, "bmp");
        if (!writer.write(m_snapshot)) {
            file.remove();
            return false;
        }
    }
    // QFile::rename does not replace an existing file, so the old one has to go first.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

// The caller gets a pointer to an image inside the item, not a copy: it must not delete it, and
// the next frame or grab changes what it points to. S_OK with a null image means there is no
// picture yet.
HRESULT CKpItemVideo::GetGdiplusImage(QImage** image) {
    if (!image) return E_POINTER;
    *image = nullptr;
    if (m_paintFrames) {
        if (m_mediaType != KpMediaType_Video) return S_FALSE;
        // Null before the player is built; then the newest frame, or the
        // stored frame picture until one is painted.
        if (!m_graphOpen && m_snapshot.isNull()) return S_OK;
        if (!m_frame.isNull()) *image = &m_frame;
        else if (!m_snapshot.isNull()) *image = &m_snapshot;
        return S_OK;
    }
    if (m_mediaType == KpMediaType_Video) {
        // A windowed video is paused so that the present frame can be grabbed, then returned to
        // the state it was in.
        m_savedGraphState = graphState();
        Pause(VARIANT_TRUE);
        applyGraphState(m_savedGraphState);
    } else if (m_mediaType == KpMediaType_Audio) {
        captureHost();
    } else {
        return S_FALSE;
    }
    if (!m_snapshot.isNull()) *image = &m_snapshot;
    return S_OK;
}

// Writes the present frame to path and tells the caller where to put the photo on the page, at the
// size of the video's box.
HRESULT CKpItemVideo::TakePhoto(const QString& path, LONG* x, LONG* y, LONG* width, LONG* height) {
    if (!x || !y || !width || !height) return E_POINTER;
    if (m_mediaType != KpMediaType_Video || path.isEmpty() || !GrabFrame(path)) return E_FAIL;
    if (graphState() == 0) {
        m_player->run();
        m_player->waitForState(IKpMediaBackend::Running);
        m_player->stop();
    }
    QRectF box;
    GetBoundRect(&box);
    // Photos are stepped so that they do not cover each other. For a box at (100, 50) of 320 by
    // 240 the first goes to (443, 50), the second to (463, 70). Moving or scaling the video sets
    // the count back to 0.
    const int n = m_photoCount;
    *x = LONG(box.x() + box.width() + 23 + 20 * n);
    *y = LONG(box.y() + 20 * n);
    *width = LONG(box.width());
    *height = LONG(box.height());
    ++m_photoCount;
    return S_OK;
}

// The name comes from the clock in nanoseconds, so a save writes a new frame file beside the
// earlier ones. The folder is joined without a separator, so GetItemTempFolder has to supply the
// closing one.
QString CKpItemVideo::newFrameFileName() {
    const QString folder = GetItemTempFolder(m_dataFolder);
    QDir().mkpath(folder);
    return folder + KpHelperString::Int64ToString(int64_t(KpHelperSystem::GetTimeNanoseconds())) +
           QStringLiteral(".bmp");
}

// --- names and browsing -------------------------------------------------------------------

HRESULT CKpItemVideo::get_Name(QString* name) {
    if (!name) return E_POINTER;
    m_name = StoweryString(m_mediaType == KpMediaType_Audio ? 13124 : 13125);
    *name = m_name;
    return S_OK;
}

HRESULT CKpItemVideo::GetPropertyDisplayName(DISPID dispid, QString* name) {
    if (!name) return E_POINTER;
    if (dispid != kp::DISPID_ShowFilename) return E_FAIL;
    *name = StoweryString(106);
    return S_OK;
}

HRESULT CKpItemVideo::put_ShowFilename(VARIANT_BOOL show) {
    // Any value other than 0 becomes VARIANT_TRUE, so that a caller's 1 compares equal to a stored
    // -1 below.
    const VARIANT_BOOL value = show ? VARIANT_TRUE : VARIANT_FALSE;
    if (m_mediaType == KpMediaType_Video) {
        m_showFilename = value;
        return S_FALSE;
    }
    // An unchanged value must stop here. The box grows or shrinks by kFileNameHeight below, and
    // setting the same value twice would change it twice.
    if (value == m_showFilename) return S_FALSE;
    m_showFilename = value;
    QRectF box;
    GetBoundRect(&box);
    box.setHeight(box.height() + (value ? kFileNameHeight : -kFileNameHeight));
    moveBoxOnPage(box);
    Refresh();
    return S_OK;
}

HRESULT CKpItemVideo::get_ShowFilename(VARIANT_BOOL* show) {
    if (!show) return E_POINTER;
    *show = m_showFilename;
    return S_OK;
}

// --- creation by the pen ------------------------------------------------------------------

HRESULT CKpItemVideo::CreateStart(float x, float y, uint64_t, float, LONG) {
    // The pen calls work while m_creating is set. CreateEnd clears it, so later pen events leave
    // the finished item alone.
    if (!m_creating) return S_OK;
    beginCreate(x, y);
    return S_OK;
}

HRESULT CKpItemVideo::CreateDrag(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    const QRectF before = boxRect();
    // normalized() allows a drag in any direction: from (200, 200) to (150, 120) the box starts at
    // (150, 120) and is 50 by 80. The repaint covers the old box as well, so a shrinking drag
    // leaves no lines behind.
    m_dragEnd = QPoint(int(x), int(y));
    setBox(QRectF(QPointF(m_dragStart), QPointF(m_dragEnd)).normalized());
    paintCreating(before.united(boxRect()).adjusted(-2, -2, 2, 2));
    return S_OK;
}

HRESULT CKpItemVideo::CreateEnd(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    const QRectF before = boxRect();
    const QPoint end{int(x), int(y)};
    const int left = std::min(m_dragStart.x(), end.x()), top = std::min(m_dragStart.y(), end.y());
    const int dragW = std::abs(end.x() - m_dragStart.x()), dragH = std::abs(end.y() - m_dragStart.y());
    // The smallest box is 160 by 80, which is also what a tap gives when the video's own size is
    // not known.
    int w = std::max(dragW, 160);
    int h = std::max(dragH, 80);
    // A video keeps its proportions: a tap (or a drag too small for the
    // smallest box) gives its own size, up to 640 x 480; a drag the largest
    // box of its shape in the dragged rectangle.
    if (m_mediaType == KpMediaType_Video && openGraph() && m_videoSize.isValid()) {
        // A tap with a clip of 1920 by 1080 gives 640 by 360, and one of 320 by 240 keeps its
        // size. A drag of 400 by 100 with the first clip gives 178 by 100, the largest box of that
        // shape inside it. The file is opened before this point because its size is needed here.
        const QSizeF own(m_videoSize);
        QSizeF fitted;
        if (dragW < 160 && dragH < 80) fitted = own.width() > 640 || own.height() > 480 ? own.scaled(640, 480, Qt::KeepAspectRatio) : own;
        else fitted = own.scaled(std::max(dragW, 160), std::max(dragH, 1), Qt::KeepAspectRatio);
        w = std::max(1, qRound(fitted.width()));
        h = std::max(1, qRound(fitted.height()));
    }
    setBox(QRectF(left, top, w, h));
    m_creating = false;
    HRESULT hr = S_OK;
    // The box has to be set by now, since the window takes its place from it. On failure the item
    // goes to the static state and the caller gets E_FAIL.
    if (!createPlayerWindow(std::nullopt, true)) {
        hr = E_FAIL;
        put_StateType(StateStatic);
    } else if (m_mediaType == KpMediaType_Audio) {
        // A sound is its control's size wherever it was dragged open.
        SetBounds(float(left), float(top), kAudioWidth, kAudioHeight);
        if (m_showFilename) moveBoxOnPage(QRectF(left, top, kAudioWidth, kAudioHeight + kFileNameHeight));
        captureHost();
    }
    repaintArea(before.united(boxRect()).adjusted(-2, -2, 2, 2));
    return hr;
}

// --- painting ------------------------------------------------------------------------------

void CKpItemVideo::paintStill(QPainter* painter, bool thumbnail) {
    // Draws the item without its window, on the page and in thumbnails. Videos painted from their
    // frames go through paintFrame instead.
    const QRectF box = boxRect();
    if (box.isEmpty()) return;
    painter->save();
    // The item's matrix is combined with what the painter already has, so the zoom or the place of
    // a thumbnail stays in force and the box can be drawn in its own coordinates.
    painter->setTransform(m_matrix, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_mediaType == KpMediaType_Audio && m_state != StateEdit) {
        // A sound is its control, drawn as the canvas shows it, however the
        // item was made (no picture of it has to be taken first).
        LONG state = 0;
        const bool playing = m_player && SUCCEEDED(GetState(&state)) && state == 3;
        // On the page the control keeps its own size, which leaves the line below it free for the
        // file's name. A thumbnail has no such line, so the control fills the box.
        CKpAudioControl::Paint(*painter, thumbnail ? box : QRectF(box.x(), box.y(), kAudioWidth, kAudioHeight), playing);
    } else if (!m_snapshot.isNull() && m_state != StateEdit) {
        // The picture is drawn 2 units in from each edge: in a box of 320 by 180 it takes 316 by
        // 176.
        painter->drawImage(box.adjusted(2, 2, -2, -2), m_snapshot);
    }
    if (m_mediaType == KpMediaType_Audio && m_showFilename && !thumbnail) {
        // The file's name on the line below the control.
        const QRectF line(box.x(), box.y() + kAudioHeight, std::max(box.width(), 200.0), kFileNameHeight);
        QFont font = painter->font();
        font.setPixelSize(11);
        painter->setFont(font);
        painter->setPen(QColor(0x20, 0x20, 0x20));
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, KpHelperPath::GetFileName(m_filePath, true));
    }
    painter->restore();
    // Called after restore(), so neither the item's matrix nor the font and pen set above are on
    // the painter any more.
    paintFrameMark(painter, box);
}

HRESULT CKpItemVideo::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    if (m_paintFrames && m_mediaType == KpMediaType_Video) return paintFrame(painter, true);
    if (!m_visible) return S_FALSE;
    paintStill(painter, false);
    return S_OK;
}

HRESULT CKpItemVideo::paintFrame(QPainter* painter, bool onPage) {
    // Nothing before the first frame; Qt's frames stand upright already.
    // The queue draws the next frames turned for where the page's paint put
    // this one, so a frame of a playing video is a plain copy there (a
    // thumbnail, painted elsewhere, leaves that place alone).
    std::optional<VideoFramePlacement> placed;
    // S_FALSE tells the caller that nothing was drawn, either for want of a frame or because
    // PaintVideoFrame declined.
    if (m_frame.isNull() || !PaintVideoFrame(painter, m_matrix, boxRect(), m_frame,
                                             m_frameQueue ? &m_frameQueue->latestTurned() : nullptr, &placed))
        return S_FALSE;
    if (onPage && m_frameQueue && placed) m_frameQueue->SetPlacement(placed);
    paintFrameMark(painter, boxRect(), true);
    return S_OK;
}

HRESULT CKpItemVideo::PaintThumbnailImage(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    if (m_paintFrames && m_mediaType == KpMediaType_Video) return paintFrame(painter, false);
    paintStill(painter, true);
    return S_OK;
}

// --- files ---------------------------------------------------------------------------------

HRESULT CKpItemVideo::AttachFile(int32_t index, QString* path) {
    // Index 0 is the clip and index 1 its frame picture. For another index the path is left as it
    // was and the result is still S_OK.
    if (index == 0) *path = m_filePath;
    else if (index == 1) *path = m_frameFilePath;
    return S_OK;
}

HRESULT CKpItemVideo::SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName) {
    // Only the clip's place on the network is kept, for the network form of ItemToXmlElement; the
    // frame picture's is accepted and dropped. The folder must bring its own closing separator.
    if (index == 0) m_networkFileName = folder + fileName;
    return S_OK;
}

// --- storage -------------------------------------------------------------------------------

HRESULT CKpItemVideo::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                       SaveFileOption option) {
    // option is a set of flags. The file list depends on them, while the markers, position, volume
    // and state are written in either case.
    const HRESULT hr = SaveItemAttributes(document, element, option);
    using namespace KpHelperXml;
    if (int32_t(option) & saveBaseInformation) {
        QStringList files{m_filePath};
        if (m_mediaType == KpMediaType_Video) {
            // A fresh frame file while the video is open; otherwise the one it
            // came with stays (a lesson saved again before its video was
            // selected keeps its picture).
            if (m_graphOpen) {
                // The new name is taken over only after the frame has been written. If the grab
                // fails, the item goes on naming the frame file it had.
                const QString name = newFrameFileName();
                if (GrabFrame(name)) m_frameFilePath = name;
            }
            files << m_frameFilePath;
        }
        SetAttrStringList(element, "MultiMediaFile", files);
    }
    // The same attribute in its network form: first the clip's place on the network, then its
    // plain file name. ItemFromXmlElement reads them back in that order, the second as the name to
    // look for in the OnNetwork folder.
    if (int32_t(option) & saveNetworkInformation)
        SetAttrStringList(element, "MultiMediaFile",
                          QStringList{m_networkFileName, KpHelperPath::GetFileName(m_filePath, true)});
    // A video that has not been opened since loading has no player to ask, so the position still
    // waiting in m_deferredPosition is written back and is not lost.
    double position = m_deferredPosition;
    if (m_mediaType == KpMediaType_Audio || m_graphOpen) GetPosition(&position);
    double length = m_cachedLength > 0.0 ? m_cachedLength : 0.0;
    if (m_mediaType == KpMediaType_Audio || m_graphOpen) {
        double known = 0.0;
        if (SUCCEEDED(GetLength(&known)) && known > 0.0) length = known;
    }
    LONG volume = 0;
    GetVolume(&volume);
    VARIANT_BOOL mute = VARIANT_FALSE;
    GetMute(&mute);
    LONG state = 0;
    if (m_mediaType == KpMediaType_Video || (m_mediaType == KpMediaType_Audio && m_player)) GetState(&state);
    SetAttrDouble(element, "StartMarker", m_startMarker, -1.0);
    SetAttrDouble(element, "EndMarker", m_endMarker, -1.0);
    SetAttrDouble(element, "CurrentPos", position, 0.0);
    SetAttrDouble(element, "Lenth", length, 0.0);
    SetAttrInt(element, "ShowFilename", m_showFilename ? -1 : 0, 0);
    // Always written: a silent sound read back without it would play at half volume.
    element.setAttributeInt32(QStringLiteral("Volume"), volume);
    // For a muted video Volume holds the silent value, so the volume to return to needs this
    // attribute of its own.
    SetAttrInt(element, "MuteVolume", m_volumeBeforeMute, 0);
    SetAttrInt(element, "Mute", mute ? -1 : 0, 1000000);
    SetAttrInt(element, "State", state, 0);
    return hr;
}

namespace {

// A stored time, or the default with a log line when it is no usable number.
double readStoredTime(const kp::xml::Element& element, const char* name, double defaultValue, bool marker) {
    // A missing attribute gives the default without a log line. "12.5" is read as 12.5; "-3" and
    // "abc" are logged and replaced by the default; "-1" is accepted when marker is true.
    const std::optional<QString> text = element.attribute(QString::fromLatin1(name));
    if (!text) return defaultValue;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    const std::optional<double> checked = ok ? CheckedTime(value, marker) : std::nullopt;
    if (!checked) {
        qCWarning(lcStowery).noquote() << "the media item's" << name << *text << "is refused";
        return defaultValue;
    }
    return *checked;
}

// Takes whole numbers: "50.0" or a number too large for an int is logged and gives the default.
// The range is not checked here; the volumes read through it are limited by SetVolume and
// ClampVolume.
LONG readStoredInt(const kp::xml::Element& element, const char* name, LONG defaultValue) {
    const std::optional<QString> text = element.attribute(QString::fromLatin1(name));
    if (!text) return defaultValue;
    bool ok = false;
    const LONG value = text->trimmed().toInt(&ok);
    if (!ok) {
        qCWarning(lcStowery).noquote() << "the media item's" << name << *text << "is no number";
        return defaultValue;
    }
    return value;
}

} // namespace

HRESULT CKpItemVideo::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                         LoadFileOption option) {
    const HRESULT hr = loadBoxAttributes(document, element, option);
    using namespace KpHelperXml;
    const QString tag = element.tagName();
    // Two tags are read as a video; saved videos carry the first as their type name.
    const bool videoTag = tag == u"KpMediaVideo" || tag == u"KpMediaFile";
    const bool audioTag = tag == u"KpMediaAudio";
    if (int32_t(option) & loadBaseInformation) {
        QStringList list;
        GetAttrStringList(element, "MultiMediaFile", list, QStringLiteral("|"));
        // Tells a refused path from a missing file, so that the warning below is not logged on top
        // of a refusal.
        bool refused = false;
        // A stored path names a clip inside the lesson (or one placed from
        // this machine) and a frame picture; anything else is refused and
        // never written back or packed with the lesson.
        if (!list.isEmpty()) {
            if (std::optional<QString> path = ResolveStoredMediaPath(list.at(0), m_dataFolder, "media item's clip",
                                                                     IsMediaClipName))
                m_filePath = *path;
            else
                m_filePath.clear(), refused = true;
        }
        bool withFrame = false;
        if (list.size() > 1) {
            if (std::optional<QString> frame = ResolveStoredMediaPath(list.at(1), m_dataFolder, "media item's frame",
                                                                      IsPictureFile)) {
                m_frameFilePath = *frame;
                withFrame = true;
                QImageReader reader(m_frameFilePath);
                // The limit is in megabytes. A frame picture that would need more memory than that
                // fails to load and is logged like a broken one.
                reader.setAllocationLimit(256);
                const QImage still = reader.read();
                if (still.isNull()) qCWarning(lcStowery).noquote() << "the frame file" << m_frameFilePath << "does not load";
                else m_snapshot = still.convertToFormat(QImage::Format_RGB32);
            }
        }
        // Without a usable clip the remaining attributes are not read, and m_mediaReady stays
        // false, so put_StateType leaves the item alone.
        if (refused || m_filePath.isEmpty() || !QFileInfo(m_filePath).isFile()) {
            if (!refused) qCWarning(lcStowery).noquote() << "the media file" << m_filePath << "is missing";
            m_mediaReady = false;
        } else {
            m_mediaReady = true;
            m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
            const double position = readStoredTime(element, "CurrentPos", 0.0, false);
            // The players are made once the lesson has been read: opening a
            // video waits on its player, and the reading must not run the
            // event loop in between.
            const auto makePlayerLater = [this, position] {
                // The marker timer serves as the call's context: it is destroyed with the item,
                // and Qt then drops the waiting call, so the lambda does not run on a deleted
                // item.
                QTimer::singleShot(0, &m_markerTimer, [this, position] {
                    if (!createPlayerWindow(std::nullopt, false)) return;
                    SetPosition(position);
                    if (m_state == StateStatic) {
                        m_state = StateSelect;  // so that the still state hides the new window
                        put_StateType(StateStatic);
                    }
                });
            };
            if (videoTag) {
                // The type goes first, because SetType may replace the volume and SetVolume limits
                // by the type. The defaults are full volume for a video (0) and half for a sound
                // (50).
                SetType(KpMediaType_Video);
                SetVolume(readStoredInt(element, "Volume", 0));
                // With a frame picture to show, the video needs no player yet. Its position waits
                // in m_deferredPosition until put_StateType selects the item, which saves opening
                // every clip while a lesson loads.
                if (withFrame) {
                    m_deferredPosition = position;
                    m_deferredVolume = m_volume;
                } else {
                    makePlayerLater();
                }
            } else if (audioTag) {
                SetType(KpMediaType_Audio);
                SetVolume(readStoredInt(element, "Volume", 50));
                makePlayerLater();
            }
            // The stored volume and the one before muting are both kept:
            // unmuting a muted item gives back its volume.
            m_volumeBeforeMute = ClampVolume(m_mediaType, readStoredInt(element, "MuteVolume", 0));
            if (readStoredInt(element, "Mute", 0) != 0) {
                // A muted video is not sent through SetMute: that would copy the present volume
                // over m_volumeBeforeMute, which has just been read from the lesson. A sound's
                // mute is a separate flag, so SetMute changes no volume there.
                if (m_mediaType == KpMediaType_Video) {
                    m_volume = kSilentVideoVolume;
                    applyVolume();
                } else {
                    SetMute(VARIANT_TRUE);
                }
            }
            // -1 stands for a length that is not known. It is read before the markers because
            // SetEndMarker cuts a sound's end marker to this length.
            m_cachedLength = readStoredTime(element, "Lenth", -1.0, true);
            m_showFilename = readStoredInt(element, "ShowFilename", 0) ? VARIANT_TRUE : VARIANT_FALSE;
            SetStartMarker(readStoredTime(element, "StartMarker", -1.0, true));
            SetEndMarker(readStoredTime(element, "EndMarker", -1.0, true));
            m_moved = false;
            if (!withFrame) put_StateType(StateStatic);
            if (!withFrame && (videoTag || audioTag)) m_state = StateStatic;
        }
    }
    // An item from a peer is opened and played at once, unlike one read from a lesson. An empty
    // list leaves both file names as they are.
    if (int32_t(option) & loadNetworkInformation) {
        QStringList list;
        GetAttrStringList(element, "MultiMediaFile", list, QStringLiteral("|"));
        if (!list.isEmpty()) {
            if (const std::optional<QString> name = PeerFileName(list.at(0))) {
                m_filePath = peerFolder() + *name;
            } else {
                qCWarning(lcStowery).noquote() << "the peer's media name" << list.at(0) << "is refused";
                // With the path empty, commonOpen goes on to the peer's source name in the
                // OnNetwork folder, and failing that OpenFileName takes the default clip.
                m_filePath.clear();
            }
            if (list.size() > 1) {
                if (IsBareFileName(list.at(1))) m_sourceFileName = list.at(1);
                else qCWarning(lcStowery).noquote() << "the peer's source name" << list.at(1) << "is refused";
            }
        }
        // The type must be set before OpenFileName, as it decides which player and window are
        // made.
        if (videoTag) SetType(KpMediaType_Video);
        else if (audioTag) SetType(KpMediaType_Audio);
        OpenFileName(m_filePath);
        put_StateType(StateUnselect);
        Play();
    }
    // The canvas repaints what items mark: the still picture read here shows at once.
    Refresh();
    return hr;
}

// --- copies --------------------------------------------------------------------------------

HRESULT CKpItemVideo::Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) {
    // The copy is made by way of the stored form, so what ItemToXmlElement writes and
    // ItemFromXmlElement reads decides what it keeps. A new field that copies should carry has to
    // be added to both, or handed over here.
    if (!copy) return E_POINTER;
    *copy = nullptr;
    kp::ComPtr<CKpItemVideo> item = CKpItemVideo::create();
    if (!item) return E_OUTOFMEMORY;
    // ItemToXmlElement does not write this flag itself, so it is handed over before the copy reads
    // its attributes and perhaps makes its player.
    item->m_paintFrames = m_paintFrames;
    prepareCopy(*item);
    item->m_mediaType = m_mediaType;
    return copyThroughStorage(std::move(item), xOffset, yOffset, copy);
}

HRESULT CKpItemVideo::Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) {
    // A clip cannot be mirrored; the caller gets a null copy with the failure.
    if (copy) *copy = nullptr;
    return E_FAIL;
}

// Makes an item for COM callers. Being part of an outer object is refused. The local pointer lets
// go at the end, so the reference from QueryInterface keeps the item alive, and an unknown
// interface leaves none behind.
HRESULT CKpItemVideoNew::CreateInstance(IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    kp::ComPtr<CKpItemVideo> item = create();
    if (!item) return E_OUTOFMEMORY;
    return static_cast<IKpItemVideo*>(item.get())->QueryInterface(iid, out);
}

// Makes the form of the item whose video is painted with the page instead of in a window.
kp::ComPtr<CKpItemVideo> CKpItemVideoNew::create() {
    kp::ComPtr<CKpItemVideo> item = CKpItemVideo::create();
    if (!item) return {};
    // Set before any file is opened, because openGraph looks at this flag when it decides whether
    // to build the frame queue.
    item->SetPaintFrames(true);
    item->SetType(KpMediaType_Video);
    return item;
}
