// The canvas: the widget on which the active slide of a presentation is
// painted and through which every pointer, tablet, touch, key and file drop
// of the user enters. Pointer input becomes the module list's message texts
// ("pen;x;y;tick;pressure;extra;" and, for touch contacts, the contact id,
// its flags and the primary flag after those) handed to the presentation's
// message manager.
#pragma once

#include "canvas/commands/KpTransformStep.h"
#include "canvas/window/KpCanvasLivePainter.h"
#include "platform/com/KpObject.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class CKpPresentation;
class CKpSlide;
class KpSlideOverlays;
class QTouchEvent;
class QScrollBar;
struct IKpPrimitiveItem;

class CKpOfficeDoc;

class CKpCanvasWidget : public QWidget {
public:
    // What a dropped file becomes: the tool and branch that place it.
    struct DropTool {
        ULONG module = 0;
        ULONG branch = 0;
    };
    // The tool for a file name by its extension (any case); nothing for
    // extensions the canvas does not take.
    static std::optional<DropTool> ToolForDroppedFile(const QString& fileName);

    explicit CKpCanvasWidget(QWidget* parent = nullptr);
    ~CKpCanvasWidget() override;

    // The presentation shown and written on; kept with a reference.
    void setPresentation(CKpPresentation* presentation);

    // The canvas window handle the host made for this canvas (the number
    // the presentation answers in get_CanvasWnd), 0 for none. Items of any
    // module find the canvas widget of a handle by it: while the widget has
    // a handle it carries it as its dynamic property "kpCanvasWnd" and is
    // registered under it in the process's window table; both go when the
    // handle goes or the widget is destroyed.
    static constexpr const char* kHandleProperty = "kpCanvasWnd";
    void setCanvasHandle(LONG handle);
    LONG canvasHandle() const { return m_canvasHandle; }
    // The canvas widget of a handle among this process's widgets; null for
    // 0 or a handle no canvas has.
    static CKpCanvasWidget* FromHandle(LONG handle);
    CKpPresentation* presentation() const { return m_presentation.get(); }

    // Every routed message, for a log or a test: (message, text).
    std::function<void(UINT, const QString&)> routed;

    // Timers of the canvas on the GUI thread: 1 runs the queued network
    // commands of the presentation.
    void startCanvasTimer(int id, int milliseconds);
    void stopCanvasTimer(int id);

    // Places a dropped file as a user would: the tool for its kind, then a
    // click at the point. Refused (false, with a log line) for anything but
    // exactly one file of a known kind.
    bool dropFiles(const QStringList& files, const QPoint& at);

    // The pointer path, in widget pixels; pressure < 0 when unknown.
    void pointerDown(QPointF point, float pressure = -0.5f);
    void pointerMove(QPointF point, float pressure = -0.5f);
    void pointerUp(QPointF point, float pressure = -0.5f);
    bool pressed() const { return m_pressed; }
    IKpPrimitiveItem* gestureTarget() const { return m_gestureTarget.get(); }

    // Pen input the global pen hook caught at a screen point (1000 activate,
    // 1001 down, 1002 up, 1003 move), handled from the event loop; of a burst
    // of moves only the latest is handled.
    void queuePenHookEvent(int event, QPoint screen);

    // The slide list's overlays (page number, clock) painted over the slide;
    // not owned, may be null.
    void setOverlays(KpSlideOverlays* overlays) { m_overlays = overlays; }

    // The view of the page (a picture of the screen's size): the zoom in
    // percent of the page's own pixels (10 to 400), 0 fitting the whole page
    // into the window; a zoomed page larger than the window scrolls. The
    // zoom keeps the page point at the window's centre where it is. The
    // frame, in another module, reaches it through the widget's dynamic
    // properties: it writes "kpZoom" and reads "kpZoomPercent",
    // "kpContentZoom" (the zoom tools' zoom of the page's content, 1 when it
    // fits) and "kpPageTransform" (page to window).
    void setZoom(double percent);
    double zoomPercent() const { return m_scale * 100; }
    bool fitted() const { return m_zoom <= 0; }
    const QTransform& pageTransform() const { return m_view; }
    QPointF toPage(QPointF window) const { return m_inverse.map(window); }
    QRect toWindow(const QRectF& page) const;

    // The background animation of the page on show: its frames are advanced
    // by a timer that runs only while a page with a moving animation is shown
    // (started by the paint that first shows it, stopped by the first paint
    // of a page without one or when the canvas is hidden). How many times the
    // timer was started and how many frames it advanced, for a log or a test.
    bool backgroundAnimationRunning() const { return m_animationTimer.isActive(); }
    int backgroundAnimationStarts() const { return m_animationStarts; }
    int backgroundAnimationFrames() const { return m_animationFrames; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void route(UINT message, const QString& text);
    // Sets "kpContentZoom" to the active slide's content zoom when it changed.
    void reportContentZoom();
    QString pointerText(QPointF point, float pressure) const;
    void touch(QTouchEvent* event);
    // The strip between the last and this point of the stroke, grown by the
    // widest pen and a margin, repainted at once.
    void invalidateStroke(QPointF point);
    bool keyCommand(QKeyEvent* event);
    CKpSlide* activeSlide() const;
    // The office link's view of this window (its rectangle, the frame window, the mouse pass-through).
    void attachOffice(CKpOfficeDoc* office);
    void detachOffice(CKpOfficeDoc* office);
    intptr_t penCursor() const;
    void showPenCursor();
    // Gives the slide's cache the window's size and its repaint requests.
    void attachCache(CKpSlide* slide);
    // Starts or stops the background animation's timer for the slide on show;
    // the animation's time in seconds while it plays, nothing otherwise.
    std::optional<double> followAnimation(CKpSlide* slide);
    void stopAnimation();
    QBasicTimer m_animationTimer;
    uint64_t m_animationStartNs = 0;
    QRectF m_animationRect; // where the animation plays, on the page
    int m_animationStarts = 0;
    int m_animationFrames = 0;

    // The view: the page's scale and place in the window, the scroll bars.
    void layoutView(std::optional<QPointF> keepCentre = std::nullopt);
    QRect viewport() const;
    double m_zoom = 0; // 0: fit
    double m_scale = 1;
    QTransform m_view, m_inverse;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    bool m_laying = false;

    kp::ComPtr<CKpPresentation> m_presentation;
    LONG m_canvasHandle = 0;
    // The presentation's creating painter while this canvas shows it.
    kp::ComPtr<CKpCanvasLivePainter> m_livePainter;
    void detachLivePainter();
    CKpSlide* m_attached = nullptr;  // the slide whose cache repaints this window
    KpSlideOverlays* m_overlays = nullptr;
    intptr_t m_shownCursor = -1;
    bool m_pressed = false;
    bool m_touchDrives = false;
    int m_primaryId = -1;
    QPointF m_last;
    std::map<int, QBasicTimer> m_timers;
    std::optional<QPoint> m_pendingHookMove;

    // Two fingers put down together (the second within kGestureWindowMs of
    // the first, before the first has moved kGestureSlop pixels) are a
    // gesture, not two writers: what they had begun to write is taken back
    // and their contacts write nothing until they lift.
    void gesture(QTouchEvent* event);
    void endGestures();
    void cancelStrokesOf(const std::vector<int>& contacts);
    struct ContactStart {
        qint64 ms = 0;
        QPointF at;
    };
    std::map<int, QPointF> m_contacts;
    std::map<int, ContactStart> m_contactStarts;
    std::vector<int> m_gestureContacts; // held by a gesture until they lift
    QElapsedTimer m_gestureClock;

    // Over an item the gesture zooms or turns it: the first clear change of
    // the fingers' distance or angle decides which. It shows at once and
    // becomes one undoable "Item_Scale" or "Item_Rotate" when it ends.
    enum class ItemGesture { Undecided, Zoom, Rotate };
    void itemGestureStep(double distance, double angle);
    void endItemGesture();
    void invalidateItemArea(const QRectF& area);
    kp::ComPtr<IKpPrimitiveItem> m_gestureTarget;
    ItemGesture m_itemGesture = ItemGesture::Undecided;
    double m_gestureBaseDistance = 0, m_gestureBaseAngle = 0; // at the start
    double m_gestureDistance = 0, m_gestureAngle = 0;         // at the last step
    QPointF m_gestureCentre;
    double m_gestureScale = 1, m_gestureTurn = 0;             // totals applied
    KpTransformTrack m_gestureTrack;
    uint64_t m_gestureStartTime = 0;

    // Two fingers over no item pan and zoom the slide live; when they lift,
    // the whole of it becomes one undoable slide command.
    void slideGestureStep(const QPointF& middle, double distance);
    void endSlideGesture();
    bool m_slideGesture = false;
    QPointF m_slideMiddle;         // the fingers' middle at the last step
    double m_slideScale = 1;       // the gesture so far: x -> scale * x + offset
    QPointF m_slideOffset;
    uint64_t m_slideSteps = 0;

public:
    bool slideGestureActive() const { return m_slideGesture; }
    static constexpr int kGestureWindowMs = 300;
    static constexpr double kGestureSlop = 30;
};
