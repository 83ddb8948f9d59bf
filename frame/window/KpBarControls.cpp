#include "frame/window/KpBarControls.h"

#include <QAction>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kp::frame {

QString tooltipWithShortcut(const QString& tooltip, const QString& shortcut, bool showShortcuts) {
    if (tooltip.isEmpty()) return {};
    if (!showShortcuts || shortcut.isEmpty() || tooltip.startsWith(u'<')) return tooltip;
    return tooltip + QStringLiteral(" (") + shortcut + u')';
}

QString CTooltipToolBar::tooltipAt(QPoint point) const {
    const QAction* action = actionAt(point);
    if (!action || action->isSeparator()) return {};
    const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    return tooltipWithShortcut(action->toolTip(), shortcut, showShortcutsInTooltips);
}

bool CTooltipToolBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipAt(help->pos());
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QToolBar::event(event);
}

CControlTable::CControlTable(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setObjectName(QStringLiteral("TableSize"));
}

QSize CControlTable::sizeHint() const { return QSize(m_shown.width() * kCell + 1, m_shown.height() * kCell + 1 + 18); }

void CControlTable::hoverAt(QPoint point) {
    const int column = point.x() < 0 ? 0 : point.x() / kCell + 1;
    const int row = point.y() < 0 ? 0 : point.y() / kCell + 1;
    const QSize before = m_shown;
    if (column > m_shown.width() || row > m_shown.height() || column <= 0 || row <= 0) {
        m_hovered = QSize(0, 0);
    } else {
        m_hovered = QSize(column, row);
        // One spare column and row past the pointer, never past the largest grid.
        m_shown = QSize(std::clamp(std::max(m_shown.width(), column + 1), 1, kLargest.width()),
                        std::clamp(std::max(m_shown.height(), row + 1), 1, kLargest.height()));
    }
    if (m_shown != before) {
        updateGeometry();
        resize(sizeHint());
    }
    update();
}

void CControlTable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    for (int r = 0; r < m_shown.height(); ++r)
        for (int c = 0; c < m_shown.width(); ++c) {
            const QRect cell(c * kCell, r * kCell, kCell, kCell);
            const bool on = c < m_hovered.width() && r < m_hovered.height();
            p.fillRect(cell.adjusted(1, 1, -1, -1), on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
            p.setPen(pal.color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    p.setPen(pal.color(QPalette::Text));
    const QString text = m_hovered.isEmpty() ? QStringLiteral("Table")
                                             : QStringLiteral("%1 x %2").arg(m_hovered.width()).arg(m_hovered.height());
    p.drawText(QRect(0, m_shown.height() * kCell, width(), 18), Qt::AlignCenter, text);
}

void CControlTable::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position().toPoint()); }

void CControlTable::mouseReleaseEvent(QMouseEvent* event) {
    hoverAt(event->position().toPoint());
    if (!m_hovered.isEmpty() && picked) picked(m_hovered);
}

void CControlTable::leaveEvent(QEvent*) {
    m_hovered = QSize(0, 0);
    update();
}

} // namespace kp::frame
