// The desktop clock's window: a round analog face or a digital display in
// three sizes, dragged anywhere by its face, with its settings on a popup
// menu that a click without moving opens; a double click switches the
// display. It shows the time of day (clock mode) or a stopwatch and
// countdown (timer mode) that ticks every second and rings once when a
// countdown ends.
#pragma once

#include "plugins/desktop/clock/KpClockTimer.h"
#include "plugins/desktop/clock/KpEdgeAutoHide.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QWidget>

#include <functional>



namespace kp::tramble {

// The menu's command ids.
namespace clockcmd {
inline constexpr int TimeStartPause = 10122, Countdown5 = 10132, Countdown60 = 10138, Custom = 32771,
                     ResetTime = 10123, StopTiming = 10124, Digital = 10125, Analog = 10126, Large = 32777,
                     Medium = 32778, Small = 32779, TimerMode = 10127, ClockMode = 10128, Opaque = 10101,
                     Percent90 = 10106, AutoHide = 10131, Topmost = 32769, Exit = 10139;
}

// Alpha of a transparency in per cent: 255 - per cent x 255 / 100.
int ClockAlpha(int percent);
// The window size of a size setting (1 small, 2 medium, 3 large).
QSize AnalogClockSize(int size);
QSize DigitalClockSize(int size);

// The face without its hands, drawn once a size: dial, minute marks, numerals.
QImage ClockSkin(int side);
// Draws the face and the hands of h:m:s into a square of the side.
void PaintAnalogClock(QPainter& p, int side, const QImage& skin, int hours, int minutes, int seconds);

// The tick and the ring: MediaFiles/Clock.wav and Ring.wav of the program
// folder. A missing file leaves that sound silent, with one log line.
class KpClockSounds {
public:
    explicit KpClockSounds(const QString& folder);
    void tick();
    void ring();
    int ticksPlayed() const { return m_ticks; }
    int ringsPlayed() const { return m_rings; }

private:
    QSoundEffect m_tick, m_ring;
    bool m_hasTick = false, m_hasRing = false;
    int m_ticks = 0, m_rings = 0;
};

class CKpClockWindow : public QWidget {
    Q_OBJECT
public:
    enum Display { DigitalDisplay = 1, AnalogDisplay = 2 };
    enum Mode { TimerModeOn = 1, ClockModeOn = 2 };

    explicit CKpClockWindow(QWidget* parent = nullptr);
    ~CKpClockWindow() override;

    // A menu command (ids of clockcmd); false for an id the menu does not have.
    bool command(int id);
    // Whether a menu entry is greyed or checked now.
    bool entryEnabled(int id) const;
    bool entryChecked(int id) const;

    int size() const { return m_size; }
    Display display() const { return m_display; }
    Mode mode() const { return m_mode; }
    int transparency() const { return m_percent; }
    int alpha() const { return ClockAlpha(m_percent); }
    bool autoHide() const { return m_autoHide.popupEnabled(); }
    bool topmost() const { return m_topmost; }
    void setTopmost(bool on);
    KpClockTimer& timer() { return m_timer; }
    KpClockSounds& sounds() { return m_sounds; }
    KpEdgeAutoHide& edgeHide() { return m_autoHide; }
    QMenu* menu() const { return m_menu; }
    // The text the display shows: "HH:MM:SS".
    QString shownText() const;

    // Called by Exit (the tool records itself hidden).
    std::function<void()> onExit;
    // Opens the custom countdown; tests put their own in place.
    std::function<std::optional<int64_t>(QWidget* parent)> askCountdown;

    // Polls the timer: ticks, ring, repaint.
    void poll();
    // Opens the popup menu at a screen point (as a click does).
    void showMenu(const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Put up from a menu or a button, it takes the keyboard so Escape closes it.
    void showEvent(QShowEvent* event) override;

private:
    void applyDisplay(Display display);
    void applyMode(bool timer);
    void applyTransparency(int percent);
    void keepOnScreen();
    void hms(int* h, int* m, int* s) const;

    KpClockTimer m_timer;
    KpClockSounds m_sounds;
    KpEdgeAutoHide m_autoHide;
    QTimer m_poll;
    QTimer m_menuDelay;
    QPoint m_menuAt;
    QPointer<QMenu> m_menu;
    QImage m_skin;
    int m_size = 2;
    Display m_display = AnalogDisplay;
    Mode m_mode = TimerModeOn;
    int m_percent = 10;
    bool m_topmost = false;
    // The mouse.
    bool m_pressed = false;
    QPoint m_pressPoint, m_lastPoint;
    int m_stillCount = 0, m_stillLimit = 100000, m_dragDistance = 0;
    QString m_lastShown;
};

} // namespace kp::tramble
