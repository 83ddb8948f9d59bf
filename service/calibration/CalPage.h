// What the service's full-screen pages share: a frameless window with a
// black background and a blank cursor, the flash timer that repaints every
// 50 ms, the page font, the cross and progress frame of a target, and the
// texts drawn on the last repaint (tests read them).
#pragma once

#include <QDialog>
#include <QList>
#include <QTimer>

class QPainter;

namespace kp::calibration {

struct PageText {
    QPoint at;
    QString text;
    int kind; // 0 target number, 1 coordinate label, 2 notice or guidance
};

class CalPage : public QDialog {
    Q_OBJECT
public:
    explicit CalPage(QWidget* parent = nullptr);
    ~CalPage() override;

    // Starts the 50 ms timer that runs FlashCalibrate.
    void StartFlashTimer() { m_flash.start(50); }
    void StopFlashTimer() { m_flash.stop(); }
    bool flashTimerActive() const { return m_flash.isActive(); }
    const QList<PageText>& lastTexts() const { return m_texts; }
    // Quit requested (Esc or the board's quit button); the page closes after
    // its quit notice.
    void SetEscape() { m_bEscape = true; }

public slots:
    virtual void FlashCalibrate() = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // No page receives board points any more; the flash timer stops.
    void closeEvent(QCloseEvent* event) override;
    // Clears the recorded texts and sets the page's pen and font.
    void beginPaint(QPainter& p);
    void text(QPainter& p, QPoint at, const QString& s, int kind);
    // The cross of a 20 x 20 target (arms of arm pixels, centre at mid).
    static void drawCross(QPainter& p, QRect target, bool visible, int arm = 20, int mid = 10);
    // The 60 x 10 frame at `at` with the bar of have / need samples.
    static void drawProgress(QPainter& p, QPoint at, int have, int need);
    // Counts the blink phase; call once per tick.
    void blinkTick();
    bool blink() const { return m_blink; }

    QTimer m_flash;
    bool m_bEscape = false;

private:
    QList<PageText> m_texts;
    int m_blinkCount = 0;
    bool m_blink = true;
};

// Draws the guidance picture of a hotkey step: the board with its strips and
// the key to press marked (flash) or the board at rest.
QImage HotkeyGuidePicture(int step, bool flash, bool left, bool right, bool bottom);

} // namespace kp::calibration
