/*
 * Hands each tip to the first idle label of a fixed pool that fills on demand. ShowTip walks the
 * slots through tipWindow and calls ShowTipWindow, which sets the busy flag; a single-shot timer
 * clears the flag and hides the label.
 */
#include "frame/KpTipWindows.h"

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

namespace kp::frame {

CXTMultiTipWindow::CXTMultiTipWindow() = default;

// The label is a child of the first owner it was made for; if that window went first, the QPointer
// is null and the delete does nothing.
CXTMultiTipWindow::~CXTMultiTipWindow() { delete m_label.data(); }

void CXTMultiTipWindow::ShowTipWindow(QWidget* owner, const QString& text, QPoint at, int milliseconds) {
    if (!m_label) {
        m_label = new QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        m_label->setAttribute(Qt::WA_ShowWithoutActivating);
        m_label->setMargin(6);
        m_label->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; }"));
        m_label->hide();
    }
    m_label->hide();
    m_label->setText(text);
    m_label->adjustSize();
    m_label->move(at);
    m_label->show();
    m_busy = true;
    // Showing again before the time is up moves the serial on, say from 1 to 2, so timer 1 finds a
    // mismatch and leaves the newer tip alone.
    const int serial = ++m_timer;
    QTimer::singleShot(milliseconds, m_label.data(), [this, serial] {
        if (!m_label || serial != m_timer) return; // a newer tip took the window
        m_busy = false;
        m_label->hide();
    });
}

CXTMultiTipWindow& tipWindow(int index) {
    static std::array<std::unique_ptr<CXTMultiTipWindow>, kTipWindowCount> pool;
    // An index out of range is clamped: 7 uses slot 3, -1 uses slot 0.
    auto& slot = pool[static_cast<size_t>(qBound(0, index, kTipWindowCount - 1))];
    if (!slot) slot = std::make_unique<CXTMultiTipWindow>();
    return *slot;
}

bool ShowTip(QWidget* owner, const QString& text, std::optional<QPoint> at) {
    if (!owner || text.isEmpty()) return false;
    for (int i = 0; i < kTipWindowCount; ++i) {
        CXTMultiTipWindow& w = tipWindow(i);
        if (w.busy()) continue;
        w.ShowTipWindow(owner, text, at ? *at : QCursor::pos(), kTipDisplayMilliseconds);
        return true;
    }
    return false;
}

} // namespace kp::frame
