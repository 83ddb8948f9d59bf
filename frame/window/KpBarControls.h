// Two controls of the command bars: a toolbar whose tooltips carry the
// command's shortcut keys, and the table-size selector the table command
// offers (a grid of cells that grows as the pointer moves towards its edge).
#pragma once

#include <QSize>
#include <QToolBar>
#include <QWidget>

#include <functional>

namespace kp::frame {

// The tooltip of a control: its text, and " (shortcut)" when shortcut keys
// are shown, the control has one and the text does not begin with "<".
QString tooltipWithShortcut(const QString& tooltip, const QString& shortcut, bool showShortcuts);

class CTooltipToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;
    // Whether tooltips name the shortcut keys (the bars' option, on by default).
    bool showShortcutsInTooltips = true;
    // The text of the tooltip at a point of the bar (empty: none).
    QString tooltipAt(QPoint point) const;

protected:
    bool event(QEvent* event) override;
};

class CControlTable : public QWidget {
public:
    explicit CControlTable(QWidget* parent = nullptr);
    static constexpr QSize kFirstShown{10, 8};
    static constexpr QSize kLargest{22, 22};
    static constexpr int kCell = 12;

    // The cells shown and the size under the pointer (0 x 0 when none).
    QSize shown() const { return m_shown; }
    QSize hovered() const { return m_hovered; }
    // The pointer at a point of the control: the hovered size, and the grid
    // grows to keep one spare row and column (up to the largest grid).
    void hoverAt(QPoint point);
    // Called with the chosen columns and rows.
    std::function<void(QSize)> picked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSize m_shown = kFirstShown;
    QSize m_hovered{0, 0};
};

} // namespace kp::frame
