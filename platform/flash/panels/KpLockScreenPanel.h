// The lock screen's panel ("lockScreen.swf"): it covers its window with a
// dark veil, a lock symbol at the left end of a track and a line telling the
// user to drag the lock across. Calls in: "onInitLockScreenFlash" (locked:
// the lock goes back to the left end). Commands out: "onUnlockScreen" once
// the lock has been dragged to the track's right end; a lock let go before
// that end slides back; Escape opens it too. It covers the screen and guards
// nothing.
#pragma once

#include "platform/flash/KpMoviePanel.h"

#include <QRect>

namespace kp::flash {

// Registers the panel for "lockScreen.swf" (once).
void RegisterLockScreenPanel();

class CKpLockScreenPanel : public CKpMoviePanel {
    Q_OBJECT
public:
    explicit CKpLockScreenPanel(QWidget* parent = nullptr);

    QString CallFunction(const QString& request) override;

    bool locked() const { return m_locked; }
    // Where things stand, in widget coordinates.
    QRect trackRect() const;
    QRect lockRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int travel() const;

    bool m_locked = true;
    bool m_dragging = false;
    int m_grabX = 0;    // where the pointer took the lock, from the lock's left
    int m_offset = 0;   // the lock's distance from the track's left end
};

} // namespace kp::flash
