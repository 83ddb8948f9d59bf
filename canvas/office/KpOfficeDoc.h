// CKpOfficeDoc: a presentation's link to the office document shown under its
// see-through canvas (IKpOfficeDocOperating). It follows a running Impress
// slide show with an annotation slide per show slide, puts the ink of those
// slides back into the deck when the show ends, and inserts the ink of the
// active slide into the Impress, Writer or Calc document under it.
//
// All work runs on the GUI thread: the 500 ms follow tick is a QTimer.
#pragma once

#include "canvas/office/KpOfficeBridge.h"
#include "canvas/office/KpOfficeWindows.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "platform/com/KpObject.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class CKpPresentation;
class CKpSlide;
class QTimer;
class QWidget;

class CKpOfficeDoc : public kp::ComObject<CKpOfficeDoc, IKpOfficeDocOperating> {
public:
    CKpOfficeDoc();
    ~CKpOfficeDoc() override;

    // IKpOfficeDocOperating
    HRESULT ShowPptPrevious() override;
    HRESULT ShowPptNext() override;
    HRESULT PptEnd(LONG embed) override;
    HRESULT DocEmbed() override;
    HRESULT PutMouseMode(LONG mouseMode) override;
    HRESULT OfficeToolbarShow(int32_t* type, LONG* show) override;
    HRESULT GetMouseMode(LONG* mouseMode) override;

    // --- set by the presentation and the canvas window ------------------------------
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    void SetBridge(std::shared_ptr<kp::office::KpOfficeBridge> bridge) { m_bridge = std::move(bridge); }
    kp::office::KpOfficeBridge& bridge();
    void SetWindows(kp::office::KpOfficeWindows* windows) { m_windows = windows; }
    kp::office::KpOfficeWindows& windows();
    // The canvas window's screen rectangle (default: the canvas origin with
    // the screen's size) and whether it is shown (default: shown).
    void SetCanvasRectProvider(std::function<QRect()> rect) { m_canvasRect = std::move(rect); }
    void SetCanvasVisibleProvider(std::function<bool()> visible) { m_canvasVisible = std::move(visible); }
    // The frame window (the anchor an office frame is raised below, and the
    // rectangle the mask window covers).
    void SetRootWindow(std::function<uint64_t()> id, std::function<QRect()> rect) {
        m_rootWindow = std::move(id);
        m_rootRect = std::move(rect);
    }
    // The pen-only/mouse switch over a show window: mouse mode makes the
    // canvas let the mouse through to the office program; pen-only keeps it.
    void SetInputModeHandler(std::function<void(bool mouseMode, uint64_t showWindow)> handler) {
        m_inputMode = std::move(handler);
    }
    // The wait of PptEnd between stopping the follow tick and leaving the show.
    int endWaitMs = 500;
    // How long a show position of 0 is asked again (polled every 50 ms).
    int positionWaitMs = 5000;

    // --- used by the presentation and the slide list --------------------------------
    // The project mode switched to type 0 or 4: unbound, no timer, no show window.
    void ResetShowState();
    // A "Transparent" slide became active: the follow tick starts when none runs.
    void StartFollowTimer();
    bool followTimerRunning() const;
    // The show position bound to a slide (0: none).
    int PositionOfSlide(uint64_t netId) const;
    uint64_t SlideOfPosition(int position) const;
    // Moves the show to a bound slide's position.
    void GotoShowPosition(int position);
    // The show position and the slide count (0 and -1 without a show).
    void ShowPositionAndCount(int* position, int* count);
    // Looks for a full-screen show window down the canvas's diagonal.
    bool FindShowWindow();
    // One follow tick (the timer's work).
    void FollowTick();

    const std::map<int32_t, uint64_t>& positions() const { return m_positions; }
    uint64_t showWindow() const { return m_showWindow; }
    int currentPosition() const { return m_current; }
    QWidget* maskWindow() const { return m_mask.get(); }
    // The working folder the pictures are written to (made when missing).
    QString workingFolder() const;

private:
    CKpSlide* activeSlide() const;
    QRect canvasRect() const;
    QPoint canvasOrigin() const;
    // Where ink of the page (its items' bounds, page coordinates) stood on
    // the screen the teacher wrote over, whatever the canvas's zoom.
    QRect screenRectOfInk(CKpSlide* page, const QRectF& bounds) const;
    bool canvasVisible() const { return m_canvasVisible ? m_canvasVisible() : true; }
    void applyMouseMode(LONG mode);
    // Reads the show position; a position of 0 is asked again every 50 ms
    // for at most positionWaitMs (once, until the show answers again).
    int readShowPosition();
    bool attachImpress();
    void step(bool next, bool* pastEnd);
    void followMove();
    void addAnnotationSlide(const QString& file);
    // Writes the show slide at `position` (read just before) as a picture
    // of the full-screen show: the slide in its own proportions, fitted and
    // centred on black, as the show and a copy of the screen have it.
    bool exportShowSlide(const QString& path, CKpSlide* sizeOf, int position);
    QString pictureName(bool embedded) const;
    void leaveShow(bool embed);
    void embedIntoShowSlide(const QRect& rect, const QString& file, int position);
    void turnIntoScreenSlide(CKpSlide* slide);
    void moveSlideAfter(CKpSlide* slide, CKpSlide* anchor, bool before);
    bool insertUnder(const QRect& rect, const QString& file, bool fallback);
    bool insertIntoImpress(const QRect& rect, const QString& file, const kp::office::DesktopWindow& window);
    bool insertIntoView(kp::office::OfficeKind kind, const QRect& rect, const QString& file,
                        const kp::office::DesktopWindow& window);
    void ensureMask();
    void showMask(bool show);

    CKpPresentation* m_presentation = nullptr;
    std::shared_ptr<kp::office::KpOfficeBridge> m_bridge;
    kp::office::KpOfficeWindows* m_windows = nullptr;
    std::function<QRect()> m_canvasRect, m_rootRect;
    std::function<bool()> m_canvasVisible;
    std::function<void(bool, uint64_t)> m_inputMode;
    std::function<uint64_t()> m_rootWindow;
    std::unique_ptr<QTimer> m_follow;
    uint64_t m_showWindow = 0;
    LONG m_mouseMode = 1;
    std::map<int32_t, uint64_t> m_positions;
    bool m_firstCapture = true;
    std::unique_ptr<QWidget> m_mask;
    float m_impressVersion = 0, m_writerVersion = 0, m_calcVersion = 0;
    int m_current = 0, m_previous = 0;
    bool m_positionStuck = false;  // the last wait for a position ran out
};
