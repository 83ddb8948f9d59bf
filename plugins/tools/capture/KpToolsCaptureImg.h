// The screen capture tool: dialog 118 (a tool window with Screen, Region,
// Irregular, "Capture writing content" and the three destinations, the two
// settings shared by every capture tool of the process), the full-screen
// overlay that freezes the screen for a dragged rectangle or a free-form
// outline, the waits before a grab as timers that keep the event loop
// running (so that hidden windows really leave the screen), hiding and
// showing the main window and its tool windows around a capture (not in UI
// states 0 and 35334), and the picture's way to the capture folder, the
// slide (the picture tool, ProcessSwitchModule(10, 0, path, -1)) and a copy
// under a name the user chooses. Screen pictures, the clock, the save dialog
// and the notice come through seams that tests replace.
#pragma once

#include "interfaces/IKpTools.h"
#include "platform/com/KpConnectionPoint.h"
#include "plugins/tools/shell/KpToolsImpl.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>

class QAbstractButton;

namespace kp::gizmark {

// Where the capture ends up: bit 0 places it on the slide.
enum class CaptureDestination { Import = 1, Save = 2, ImportAndSave = 3 };

// The settings every capture tool of the process shares (never stored).
struct CaptureSettings {
    bool writingContent = false;
    CaptureDestination destination = CaptureDestination::Import;
};
CaptureSettings& captureSettings();

// The seams: the primary screen's picture (null on Wayland, where no client
// may read the screen), the clock, the save dialog (the chosen path, empty
// when cancelled), the notice shown to the user, and the waits in
// milliseconds before a grab.
struct CaptureSeams {
    std::function<QImage()> grabScreen;
    std::function<QDateTime()> now;
    std::function<QString(QWidget* owner, const QString& name)> saveAs;
    std::function<void(QWidget* owner, const QString& text)> notice;
    int firstWait = 500, hiddenWait = 1000, overlayWait = 500;
};
CaptureSeams& captureSeams();
void resetCaptureSeams();

class CKpToolsCaptureImg;

// The frozen screen for a rectangle (mode 1) or a free-form outline (mode 2).
class KpCaptureOverlay : public QDialog {
public:
    KpCaptureOverlay(int mode, const QImage& screenshot, QRect screen, std::function<void(const QImage&)> done);
    int mode() const { return m_mode; }
    const QList<QPoint>& outline() const { return m_points; }
    QRect band() const;

    // The pointer in overlay pixels (the mouse events come here too).
    void pointerPress(QPoint p);
    void pointerMove(QPoint p);
    void pointerRelease(QPoint p);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_mode;
    QImage m_screenshot;
    std::function<void(const QImage&)> m_done;
    bool m_pressed = false, m_released = false;
    QPoint m_press, m_current;
    QList<QPoint> m_points;
};

class CKpToolsCaptureImg
    : public kp::ComObject<CKpToolsCaptureImg, IKpToolsImpl<CKpToolsCaptureImg, IKpToolsCaptureImg>,
                           kp::Via<IKpTools, IKpToolsCaptureImg>, kp::Via<IDispatch, IKpToolsCaptureImg>,
                           kp::ConnectionPointContainerImpl> {
public:
    static const kp::DispatchTable<CKpToolsCaptureImg>& dispatchTable();
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IToolsCaptureEvents>()};

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    HRESULT ShowTool(LONG nShow) override;
    HRESULT SetLocaleID(ULONG lcid) override;
    HRESULT GetCapturedBitmap(LONG* bitmap) override;

    QDialog* dialog() const { return qobject_cast<QDialog*>(m_window.data()); }
    QAbstractButton* control(int id) const;
    KpCaptureOverlay* overlay() const { return m_overlay.data(); }
    const QString& captureFolder() const { return m_folder; }
    const QString& lastPicture() const { return m_lastPicture; }
    bool capturing() const { return m_capturing; }

    // A button or option of the dialog by its number (10301 .. 10307), or
    // IDOK / IDCANCEL (1, 2).
    void onCaptureCommand(int id);
    // Writes the picture and hands it on by the destination; false without a picture.
    bool saveCapturedPicture(const QImage& picture, QWidget* owner);

private:
    void buildDialog(QWidget* owner);
    void loadSettings();
    void restrictToSave();
    void showApplicationWindow(bool show);
    void importPicture(const QString& path);
    void startCapture(int kind);
    void afterWait(int ms, std::function<void()> then);
    void finishCapture();
    LONG uiState() const;

    LONG m_parent = 0;
    ULONG m_lcid = 0;
    QString m_folder, m_lastPicture;
    QImage m_lastScreen;
    QPointer<KpCaptureOverlay> m_overlay;
    QRect m_dialogPlace;
    bool m_capturing = false;
};

} // namespace kp::gizmark
