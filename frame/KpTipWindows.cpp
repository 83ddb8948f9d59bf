#include "frame/KpTipWindows.h"

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

namespace kp::frame {

CXTMultiTipWindow::CXTMultiTipWindow() = default;

CXTMultiTipWindow::~CXTMultiTipWindow() { delete label_.data(); }

void CXTMultiTipWindow::ShowTipWindow(QWidget* owner, const QString& text, QPoint at, int milliseconds) {
    if (!label_) {
        label_ = new QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        label_->setAttribute(Qt::WA_ShowWithoutActivating);
        label_->setMargin(6);
        label_->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; }"));
        label_->hide();
    }
    label_->hide();
    label_->setText(text);
    label_->adjustSize();
    label_->move(at);
    label_->show();
    busy_ = true;
    const int serial = ++timer_;
    QTimer::singleShot(milliseconds, label_.data(), [this, serial] {
        if (!label_ || serial != timer_) return; // a newer tip took the window
        busy_ = false;
        label_->hide();
    });
}

CXTMultiTipWindow& tipWindow(int index) {
    static std::array<std::unique_ptr<CXTMultiTipWindow>, kTipWindowCount> pool;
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
