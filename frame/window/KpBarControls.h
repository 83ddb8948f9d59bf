// Two controls of the command bars: a toolbar whose tooltips carry the
// command's shortcut keys, and the table-size selector the table command
// offers (a grid of cells that grows as the pointer moves towards its edge).
#pragma once

#include <QHash>
#include <QPointer>
#include <QSize>
#include <QToolBar>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace kp::xml {
class Element;
}

namespace kp::frame {

// The tooltip of a control: its text, and " (shortcut)" when shortcut keys
// are shown, the control has one and the text does not begin with "<".
QString tooltipWithShortcut(const QString& tooltip, const QString& shortcut, bool showShortcuts);

class CTooltipToolBar : public QToolBar {
public:
    // The button that opens the controls a narrow bar has no room for is
    // named, as every control of the bar is, for its tooltip and for
    // assistive technology.
    explicit CTooltipToolBar(QWidget* parent = nullptr) : QToolBar(parent) { nameMoreButton(); }
    explicit CTooltipToolBar(const QString& title, QWidget* parent = nullptr) : QToolBar(title, parent) { nameMoreButton(); }
    // Whether tooltips name the shortcut keys (the bars' option, on by default).
    bool showShortcutsInTooltips = true;
    // The bars' option to show tooltips at all (on by default).
    bool showTooltips = true;
    // The bar stands as a popup (a drop-down of a button or a menu item):
    // its controls then show tooltips only with the popup-bar option on or
    // with the control flag kTooltipInPopup, and none before it is shown.
    bool popupBar = false;
    bool popupBarTooltips = false;
    static constexpr uint32_t kTooltipInPopup = 0x40;
    void setControlFlags(const QAction* control, uint32_t flags) { m_controlFlags.insert(control, flags); }
    uint32_t controlFlags(const QAction* control) const { return m_controlFlags.value(control, 0); }
    // The shortcut of a command that has none of its own on the bar (the
    // frame's shortcut table); unset: none.
    std::function<QString(int32_t id)> shortcutOf;
    // The text of the tooltip at a point of the bar (empty: none).
    QString tooltipAt(QPoint point) const;

protected:
    bool event(QEvent* event) override;

private:
    void nameMoreButton();
    QHash<const QAction*, uint32_t> m_controlFlags;
};

// A toolbar that gives its extra flags to every control the user drops on
// it while customising the bars (the side bars use it). Each control keeps
// flags of its own on this bar; the extra flags are stored with the bar's
// layout ("ControlExtraFlags", default 0), and a customised bar also keeps
// its controls there ("Controls": command ids and flags, 0 a separator).
class CToolBarEx : public QToolBar {
public:
    explicit CToolBarEx(const QString& title, QWidget* parent = nullptr);
    explicit CToolBarEx(QWidget* parent = nullptr) : CToolBarEx(QString(), parent) {}

    uint32_t controlExtraFlags() const { return m_extraFlags; }
    void setControlExtraFlags(uint32_t flags) { m_extraFlags = flags; }
    // The flags of one control of the bar (0 for a control it does not have).
    uint32_t controlFlags(const QAction* control) const { return m_flags.value(control, 0); }
    void setControlFlags(QAction* control, uint32_t flags);

    // While customising, buttons are dragged off the bar and controls are
    // dropped on it.
    bool customizing() const { return m_customizing; }
    void setCustomizing(bool on);
    // Set once the user changed the bar's controls.
    bool customized() const { return m_customized; }

    // The control whose drag is under way in the command bars (null when none).
    static QAction* draggedControl();
    // A drag of one of this bar's controls begins and ends (the drag's
    // mouse road calls them; so can the command chooser).
    void beginCustomizeDrag(QAction* control);
    static void endCustomizeDrag();

    // The drop of a control before another one (null: at the end): the
    // control is added with the flags it had where it came from, then,
    // when a control is being dragged and the extra flags are not 0, its
    // flags take the extra flags in as well; then the bar is laid out again.
    // Answers the control as the bar now holds it.
    QAction* OnCustomizeDrop(QAction* control, QAction* before);

    // The bar's properties in its layout record (loading true reads them).
    // `commandAction` gives the control of a command id when the record
    // brings controls.
    void DoPropExchange(const kp::xml::Element& bar, bool loading,
                        const std::function<QAction*(int32_t)>& commandAction = {});
    // Copies another bar's controls, their flags and the extra flags.
    void Copy(const CToolBarEx& other);
    // A new bar with the same title, controls and flags.
    CToolBarEx* Clone(QWidget* parent = nullptr) const;

protected:
    void actionEvent(QActionEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* actionBefore(QPoint point) const;
    uint32_t m_extraFlags = 0;
    QHash<const QAction*, uint32_t> m_flags;
    bool m_customizing = false;
    bool m_customized = false;
    QPoint m_pressAt;
    QPointer<QAction> m_pressed;
};

// The mime type of a dragged command-bar control: its command id as text.
inline constexpr char kControlMimeType[] = "application/x-kp-command-control";
// Turns customising on or off for every CToolBarEx of a window.
void setBarsCustomizing(QWidget* window, bool on);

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
