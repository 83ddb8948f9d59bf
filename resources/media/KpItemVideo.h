// CKpItemVideo ("KpItemVideo"): a video or an audio file on a slide. A video
// ("KpMediaVideo", media type 1) plays in a host widget on the canvas and
// keeps its last decoded frame as its still picture; a sound ("KpMediaAudio",
// type 2) shows a 58 x 34 play/pause control. Both repeat between a start
// and an end marker, pause and take their picture while the canvas moves or
// scales them, and paint that picture while their player is hidden (canvas,
// thumbnails, page pictures, PDF). Stored with "MultiMediaFile" (the file
// and, for a video, a ".bmp" frame file in the item temp folder),
// "StartMarker", "EndMarker", "CurrentPos", "Lenth", "ShowFilename",
// "Volume", "MuteVolume", "Mute" and "State".
#pragma once

#include "interfaces/IKpHideShortCut.h"
#include "interfaces/IKpItemPlayer.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComBoxItem.h"
#include "resources/media/KpMediaBackend.h"
#include "resources/media/KpMediaHost.h"
#include "resources/media/KpVideoFrameQueue.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// {7F9664B1-96F2-4A9C-A4B3-5BE919ADF446}
constexpr CLSID CLSID_KpItemVideo = kp::guid("7F9664B1-96F2-4A9C-A4B3-5BE919ADF446");
// The video painted from its frames ("KpItemVideoNew"): the same item in its
// frame-painting mode (CKpItemVideoNew below).
// {2B7D4E19-6A3C-4F85-B1E2-9C0D5A7F3E61}
constexpr CLSID CLSID_KpItemVideoNew = kp::guid("2B7D4E19-6A3C-4F85-B1E2-9C0D5A7F3E61");

namespace kp::stowery {

constexpr int kAudioWidth = 58;
constexpr int kAudioHeight = 34;
constexpr int kFileNameHeight = 15;
constexpr int kMarkerPeriodMs = 1000;
constexpr LONG kSilentVideoVolume = -10000;

// The sound's own player control: one play/pause button in 58 x 34 pixels.
class CKpAudioControl : public QWidget {
public:
    CKpAudioControl(QWidget* parent, std::function<void()> toggle, std::function<bool()> playing);
    QSize sizeHint() const override { return {kAudioWidth, kAudioHeight}; }
    // The control's look in the rectangle: the canvas's control, the page's
    // pictures and the export draw the same.
    static void Paint(QPainter& painter, const QRectF& rect, bool playing);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::function<void()> m_toggle;
    std::function<bool()> m_playing;
};

// A stored number is used only when it is finite and, for times, not
// negative (a marker may be -1, "not set").
std::optional<double> CheckedTime(double value, bool markerAllowed);
// The type's volume range: video -10000..0, audio 0..100.
LONG ClampVolume(KpMediaType type, LONG volume);
// The linear gain of a volume of that type.
double LinearVolume(KpMediaType type, LONG volume, bool muted);

} // namespace kp::stowery

struct IKpPresentation;

class CKpItemVideo : public CKpComBoxItem<CKpItemVideo, IKpItemVideo, IKpItemPlayer,
                                          IKpRenderPropertyImpl<CKpItemVideo, false>,
                                          IKpAttachFileInfoImpl<CKpItemVideo>, IKpHideShortCut> {
public:
    CKpItemVideo();
    ~CKpItemVideo() override;

    static const kp::DispatchTable<CKpItemVideo>& dispatchTable();

    // IKpItemVideo
    HRESULT put_ShowFilename(VARIANT_BOOL show) override;
    HRESULT get_ShowFilename(VARIANT_BOOL* show) override;
    HRESULT OpenFileName(const QString& file) override;
    HRESULT GetFileName(QString* file) override;
    HRESULT GetGdiplusImage(QImage** image) override;
    HRESULT Play() override;
    HRESULT Pause(VARIANT_BOOL grab) override;
    HRESULT Stop() override;
    HRESULT DecreaseSpeed() override;
    HRESULT IncreaseSpeed() override;
    HRESULT SetPosition(double position) override;
    HRESULT GetPosition(double* position) override;
    HRESULT GetLength(double* length) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT SetMute(VARIANT_BOOL mute) override;
    HRESULT GetMute(VARIANT_BOOL* mute) override;
    HRESULT SetStartMarker(double position) override;
    HRESULT SetEndMarker(double position) override;
    HRESULT GetStartMarker(double* position) override;
    HRESULT GetEndMarker(double* position) override;
    HRESULT CleanStartMarker() override;
    HRESULT CleanEndMarker() override;
    HRESULT SetType(KpMediaType type) override;
    HRESULT GetType(KpMediaType* type) override;
    HRESULT GetState(LONG* state) override;
    HRESULT S4to3() override;
    HRESULT S16to9() override;
    HRESULT Soriginal() override;
    HRESULT TakePhoto(const QString& path, LONG* x, LONG* y, LONG* width, LONG* height) override;

    // IKpPrimitiveItem
    HRESULT get_Name(QString* name) override;
    HRESULT put_StateType(StateType state) override;
    HRESULT put_CanvasWnd(LONG canvasWnd) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT PaintThumbnailImage(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;

    // IKpItemProperties
    HRESULT put_Visible(VARIANT_BOOL visible) override;

    // IKpCreator: the rubber band, then the player in its rectangle.
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) override;

    // IKpTransform
    HRESULT BeginTransform(TransformType kind, LONG reserved) override;
    HRESULT EndTransform(TransformType kind, LONG reserved) override;
    HRESULT Translate(float dx, float dy, int32_t update) override;
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override;
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override;

    // Property browsing: the file-name flag.
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override;

    // IKpItemPlayer
    HRESULT PlayBack(IKpCommandsPlayer*) override { return S_OK; }

    // IKpHideShortCut
    HRESULT SetBounds(float x, float y, float width, float height) override;
    HRESULT SetMouseTarget(LONG window) override;

    // CKpComItemBase
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    // The attached files: the media file and, for a video, its frame file.
    int32_t AttachFileCount() const { return m_mediaType == KpMediaType_Video ? 2 : 1; }
    HRESULT AttachFile(int32_t index, QString* path);
    HRESULT SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName);

    // --- the video painted from its frames ----------------------------------------------
    // In this mode the video has no window on the canvas: its player's
    // frames are queued to the user-interface thread and the item paints the
    // newest one in its own transform, so it turns and scales with the slide
    // like a picture (and thumbnails and page exports paint it too). Set
    // right after creation, before the item opens a file.
    void SetPaintFrames(bool on) { m_paintFrames = on; }
    // The presentation whose slide picture is made again where a new frame
    // is painted (not owned; the media tool sets it).
    void SetPresentation(IKpPresentation* presentation) { m_presentation = presentation; }
    bool PaintsFrames() const { return m_paintFrames; }
    // The newest frame painted (null before the first).
    const QImage& CurrentFrame() const { return m_frame; }
    // The queue the player's frames arrive through (null before a player).
    kp::stowery::CKpVideoFrameQueue* FrameQueue() const { return m_frameQueue.get(); }

    // --- for the media tool and tests --------------------------------------------------
    const QString& FrameFilePath() const { return m_frameFilePath; }
    const QImage& SnapshotImage() const { return m_snapshot; }
    bool MediaReady() const { return m_mediaReady; }
    bool GraphOpen() const { return m_graphOpen; }
    bool MarkerTimerRunning() const { return m_markerTimer.isActive(); }
    double DeferredPosition() const { return m_deferredPosition; }
    int PhotoCount() const { return m_photoCount; }
    QWidget* HostWidget() const { return m_host.widget(); }
    QWidget* ControlWidget() const { return m_control; }
    kp::stowery::IKpMediaBackend* Backend() const { return m_player.get(); }
    // One marker check, as the timer runs it every second.
    void MarkerTimerProc();
    // Grabs the current frame into the still picture and, with a path, into
    // that bitmap file.
    bool GrabFrame(const QString& path = {});
    // The default clip ("MediaFiles/defAV.avi" in the program folder).
    static QString DefaultMediaPath();

private:
    QRect itemRectInt() const;
    QRect hostRect() const;  // the item's box in the canvas widget's pixels
    HRESULT commonOpen(const QString& file);
    bool createPlayerWindow(std::optional<QRect> rect, bool autoplay);
    bool openGraph();
    bool ensureAudioPlayer();
    void attachView();
    void detachView();
    void fitWindowToItem();
    void fitVideoWindow();
    void applyGraphState(int state);
    int graphState() const;
    void startMarkerTimer();
    void applyVolume();
    void captureHost();
    QString newFrameFileName();
    void releasePlayer();
    void showNewFrame();
    // Shows the sound's state on its control and in the page's picture.
    void showAudioState();
    void paintStill(QPainter* painter, bool thumbnail);
    // The frame-painted video's current frame; onPage: the page's own paint.
    HRESULT paintFrame(QPainter* painter, bool onPage);

    // Resource and media parts.
    QString m_sourceFileName;
    KpMediaType m_mediaType = KpMediaType_Unknown;
    QImage m_snapshot;
    int m_savedGraphState = 2;
    bool m_mediaReady = true;
    bool m_moved = false;
    VARIANT_BOOL m_showFilename = VARIANT_FALSE;

    // The players and their windows.
    kp::stowery::CKpWindow m_host;
    QPointer<kp::stowery::CKpAudioControl> m_control;
    kp::stowery::CKpSubWindow m_controlHook;
    LONG m_mouseTarget = 0;
    std::unique_ptr<kp::stowery::IKpMediaBackend> m_player;
    bool m_graphOpen = false;
    QSize m_videoSize;

    // Playback.
    double m_startMarker = -1.0;
    double m_endMarker = -1.0;
    QTimer m_markerTimer;
    LONG m_volume = 0;
    LONG m_volumeBeforeMute = 0;
    bool m_audioMute = false;
    bool m_playRequested = false;
    double m_cachedLength = 0.0;
    double m_deferredPosition = 0.0;
    LONG m_deferredVolume = 0;
    int m_photoCount = 0;
    QString m_frameFilePath;

    // The frame-painting mode.
    bool m_paintFrames = false;
    IKpPresentation* m_presentation = nullptr;
    QRectF m_shownArea; // the slide area of the last frame shown
    std::unique_ptr<kp::stowery::CKpVideoFrameQueue> m_frameQueue;
    QImage m_frame;
};

// The creator of "KpItemVideoNew" by class id: a video item in its
// frame-painting mode, answered as the interface asked for.
struct CKpItemVideoNew {
    static HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out);
    static kp::ComPtr<CKpItemVideo> create();
};
