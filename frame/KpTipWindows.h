// Tip windows: a pool of four small tool windows that show a text near a
// point for a few seconds. A tip goes to the first window that is not busy
// and is dropped when all four are; a window is busy from showing a tip
// until its display time has passed.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace kp::frame {

class CXTMultiTipWindow {
public:
    CXTMultiTipWindow();
    ~CXTMultiTipWindow();
    CXTMultiTipWindow(const CXTMultiTipWindow&) = delete;
    CXTMultiTipWindow& operator=(const CXTMultiTipWindow&) = delete;

    // Shows the text at the point for the time; the window is busy until then.
    void ShowTipWindow(QWidget* owner, const QString& text, QPoint at, int milliseconds);
    bool busy() const { return m_busy; }
    QLabel* window() const { return m_label; }

private:
    QPointer<QLabel> m_label; // owned by the owner window once made
    int m_timer = 0;
    bool m_busy = false;
};

constexpr int kTipWindowCount = 4;
constexpr int kTipDisplayMilliseconds = 5000;

// The pool's window at an index (made on first use).
CXTMultiTipWindow& tipWindow(int index);
// Shows a tip for the owner at the point (none: the cursor position) for
// 5 s in the first free window; false when there is no owner, no text or
// no free window.
bool ShowTip(QWidget* owner, const QString& text, std::optional<QPoint> at = std::nullopt);

} // namespace kp::frame
