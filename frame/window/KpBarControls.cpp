/*
 * Implements toolbars with their own tooltips, toolbars whose controls can be dragged and stored
 * as XML, and a grid for picking a table size. While customising, CToolBarEx filters its buttons'
 * mouse events and starts the drag; g_dragged and g_dragSource tell the receiving bar which
 * control moves and from where, since the mime data holds just the command id. A control's flags
 * sit in m_flags, and actionEvent() removes them together with the control, so code that moves or
 * re-adds a control must write its flags afterwards. CControlTable tracks the hovered size and
 * reports it on release.
 */
#include "frame/window/KpBarControls.h"

#include "platform/xml/KpXml.h"

#include <QMenu>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QLayout>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

QString tooltipWithShortcut(const QString& tooltip, const QString& shortcut, bool showShortcuts) {
    if (tooltip.isEmpty()) return {};
    // A tooltip that starts with '<' is taken as rich text and stays as it is, because text added
    // after the markup would fall outside it. Otherwise "Save" with "Ctrl+S" becomes "Save
    // (Ctrl+S)".
    if (!showShortcuts || shortcut.isEmpty() || tooltip.startsWith(u'<')) return tooltip;
    return tooltip + QStringLiteral(" (") + shortcut + u')';
}

void CTooltipToolBar::nameMoreButton() {
    // The tool bar makes this button itself, under this object name.
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly)) {
        more->setAccessibleName(QStringLiteral("More tools"));
        more->setToolTip(QStringLiteral("More tools"));
    }
}

// An empty result means no tooltip, and event() then hides the one that may still be showing.
QString CTooltipToolBar::tooltipAt(QPoint point) const {
    if (!showTooltips) return {};
    if (popupBar && !isVisible()) return {};
    // No tooltip over a control's open drop-down.
    for (const QAction* a : actions())
        if (a->menu() && a->menu()->isVisible()) return {};
    const QAction* action = actionAt(point);
    if (!action || action->isSeparator()) return {};
    // In a popup bar a control shows a tooltip only if the whole bar allows it or the control's
    // own flag does.
    if (popupBar && !popupBarTooltips && !(controlFlags(action) & kTooltipInPopup)) return {};
    QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    // The action's own shortcut wins; shortcutOf is asked by command id only when the action has
    // none, and it may be unset.
    if (shortcut.isEmpty() && shortcutOf) shortcut = shortcutOf(action->data().toInt());
    return tooltipWithShortcut(action->toolTip(), shortcut, showShortcutsInTooltips);
}

bool CTooltipToolBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipAt(help->pos());
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, this);
        // The event is consumed even without a text, so the base class does not show a tooltip of
        // its own.
        return true;
    }
    return QToolBar::event(event);
}

namespace {
// Both are shared by all bars and set only while a drag runs. As QPointers they turn null if the
// action or the bar is destroyed during the drag.
QPointer<QAction> g_dragged;
QPointer<CToolBarEx> g_dragSource;

// Gives 0 for an action whose data is missing or no number.
int32_t commandIdOf(const QAction* action) {
    bool ok = false;
    const int32_t id = action->data().toInt(&ok);
    return ok ? id : 0;
}
} // namespace

CToolBarEx::CToolBarEx(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

void CToolBarEx::setControlFlags(QAction* control, uint32_t flags) {
    // Flags are kept only for controls the bar holds; for another control the call does nothing.
    if (control && actions().contains(control)) m_flags.insert(control, flags);
}

void CToolBarEx::setCustomizing(bool on) {
    m_customizing = on;
    setAcceptDrops(on);
    // A press remembered from before the switch must not start a drag after it.
    m_pressed = nullptr;
}

QAction* CToolBarEx::draggedControl() { return g_dragged; }

void CToolBarEx::beginCustomizeDrag(QAction* control) {
    g_dragged = control;
    g_dragSource = this;
}

void CToolBarEx::endCustomizeDrag() {
    g_dragged = nullptr;
    g_dragSource = nullptr;
}

QAction* CToolBarEx::OnCustomizeDrop(QAction* control, QAction* before) {
    // A control dropped before itself stays where it is, and the bar is not marked as customised.
    if (!control || control == before) return control;
    // The flags the control had where it came from (this bar for a move inside it).
    CToolBarEx* source = g_dragSource && g_dragged == control ? g_dragSource.data() : nullptr;
    // The flags must be read before the control is removed or moved, because its removal deletes
    // them from m_flags.
    uint32_t flags = source ? source->controlFlags(control) : controlFlags(control);
    if (source && source != this) source->removeAction(control);
    insertAction(before, control); // a control the bar holds already moves
    // The bar's extra flags are added only during a drag, not when code calls this directly: flags
    // 1 with extra flags 4 give 5.
    if (draggedControl() && m_extraFlags != 0) flags |= m_extraFlags;
    // This has to follow insertAction: for a control already in the bar, Qt removes it first, and
    // that removal has just deleted its entry.
    m_flags.insert(control, flags);
    m_customized = true;
    // The source bar lost a control, so its list must be stored as well.
    if (source && source != this) source->m_customized = true;
    if (layout()) layout()->invalidate();
    updateGeometry();
    adjustSize();
    return control;
}

QAction* CToolBarEx::actionBefore(QPoint point) const {
    // The control the drop lands before: the one under the point when the
    // point lies in its first half, else the one after it.
    const QList<QAction*> list = actions();
    for (int i = 0; i < list.size(); ++i) {
        const QRect r = actionGeometry(list[i]);
        if (!r.contains(point)) continue;
        // With buttons at x 0..23 and 24..47, a drop at 30 lands before the second, as its centre
        // is 35, and a drop at 40 gives null, the end of the bar. A point on no control also gives
        // null.
        const bool firstHalf = orientation() == Qt::Horizontal ? point.x() < r.center().x() : point.y() < r.center().y();
        return firstHalf ? list[i] : (i + 1 < list.size() ? list[i + 1] : nullptr);
    }
    return nullptr;
}

// Qt sends move and drop events only after the enter event was accepted, so the same test stands
// here and in dragMoveEvent().
void CToolBarEx::dragEnterEvent(QDragEnterEvent* event) {
    if (m_customizing && event->mimeData()->hasFormat(QLatin1String(kControlMimeType))) event->acceptProposedAction();
    else event->ignore();
}

void CToolBarEx::dragMoveEvent(QDragMoveEvent* event) {
    if (m_customizing && event->mimeData()->hasFormat(QLatin1String(kControlMimeType))) event->acceptProposedAction();
    else event->ignore();
}

void CToolBarEx::dropEvent(QDropEvent* event) {
    if (!m_customizing || !event->mimeData()->hasFormat(QLatin1String(kControlMimeType))) {
        event->ignore();
        return;
    }
    bool ok = false;
    const int32_t id = QString::fromLatin1(event->mimeData()->data(QLatin1String(kControlMimeType))).toInt(&ok);
    // The id in the mime data only confirms the control; the pointer comes from g_dragged. A drag
    // begun in another process finds g_dragged null and is refused.
    QAction* control = g_dragged && commandIdOf(g_dragged) == id ? g_dragged.data() : nullptr;
    // Unreadable data gives the id 0, which would match a dragged control without an id, so ok is
    // tested as well.
    if (!ok || !control) {
        qCInfo(frameWindowLog) << "bar" << objectName() << ": a dropped control" << id << "is not one being dragged, left out";
        event->ignore();
        return;
    }
    OnCustomizeDrop(control, actionBefore(event->position().toPoint()));
    event->acceptProposedAction();
}

void CToolBarEx::actionEvent(QActionEvent* event) {
    // The base class goes first because it creates the button that widgetForAction() looks up
    // below.
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionRemoved) m_flags.remove(event->action());
    else if (event->type() == QEvent::ActionAdded)
        if (QWidget* button = widgetForAction(event->action())) button->installEventFilter(this);
}

bool CToolBarEx::eventFilter(QObject* watched, QEvent* event) {
    if (!m_customizing) return QToolBar::eventFilter(watched, event);
    auto* button = qobject_cast<QWidget*>(watched);
    QAction* control = nullptr;
    for (QAction* a : actions())
        if (widgetForAction(a) == button) control = a;
    if (!control) return QToolBar::eventFilter(watched, event);
    // While customising a click runs no command: a press and a move drag the control.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The position is relative to the button, like that of the later moves, so the two can be
        // subtracted.
        m_pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_pressed = control;
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        m_pressed = nullptr;
        return true;
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(move->buttons() & Qt::LeftButton) ||
            (move->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        QAction* dragged = m_pressed;
        // Cleared before exec(), which runs its own event loop: the release that ends the drag may
        // never reach this button.
        m_pressed = nullptr;
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(kControlMimeType), QByteArray::number(commandIdOf(dragged)));
        // Qt deletes the QDrag once the drag is over, and the QDrag owns the mime data, so neither
        // is deleted here.
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(button->grab());
        beginCustomizeDrag(dragged);
        // exec() returns only when the drag has ended. The target's dropEvent() therefore runs
        // between the begin and end calls, while the shared pointers are set; a cancelled drag
        // clears them too.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        endCustomizeDrag();
        return true;
    }
    default:
        return QToolBar::eventFilter(watched, event);
    }
}

void CToolBarEx::DoPropExchange(const kp::xml::Element& bar, bool loading,
                                const std::function<QAction*(int32_t)>& commandAction) {
    if (!loading) {
        if (m_extraFlags != 0) bar.setAttribute("ControlExtraFlags", QString::number(m_extraFlags));
        // A bar nobody rearranged stores no list and so keeps following its built-in controls.
        if (!m_customized) return;
        QStringList controls;
        for (const QAction* a : actions())
            controls << (a->isSeparator() ? QStringLiteral("0")
                                          : QStringLiteral("%1:%2").arg(commandIdOf(a)).arg(controlFlags(a)));
        // The list reads like "42906:0,0,42908:5": id and flags for each command, and a bare 0 for
        // a separator.
        bar.setAttribute("Controls", controls.join(u','));
        return;
    }
    // Stays true when no extra flags are stored, so the message below appears only for text that
    // is not a number.
    bool ok = true;
    const QString extra = bar.attributeOr("ControlExtraFlags", QString());
    m_extraFlags = extra.isEmpty() ? 0 : extra.toUInt(&ok);
    if (!ok) {
        qCInfo(frameWindowLog).noquote() << "bar" << objectName() << ": extra flags" << extra << "are not a number, 0 taken";
        m_extraFlags = 0;
    }
    const QString stored = bar.attributeOr("Controls", QString());
    if (stored.isEmpty() || !commandAction) return;
    // The stored text is read completely before the bar is touched, so an unusable list leaves the
    // present controls in place.
    QList<std::pair<QAction*, uint32_t>> controls;
    for (const QString& item : stored.split(u',')) {
        const QStringList parts = item.split(u':');
        // The flags may be missing: "42906" is read with flags 0, while "42906:x", "42906:1:2" and
        // "-3:0" are skipped.
        bool idOk = false, flagsOk = parts.size() < 2;
        const int32_t id = parts.value(0).trimmed().toInt(&idOk);
        const uint32_t flags = parts.size() >= 2 ? parts[1].trimmed().toUInt(&flagsOk) : 0;
        if (!idOk || !flagsOk || parts.size() > 2 || id < 0) {
            qCInfo(frameWindowLog).noquote() << "bar" << objectName() << ": stored control" << item << "is not read";
            continue;
        }
        if (id == 0) {
            controls.append({nullptr, 0});
            continue;
        }
        if (QAction* a = commandAction(id)) controls.append({a, flags});
        else qCInfo(frameWindowLog) << "bar" << objectName() << ": stored command" << id << "is unknown, left out";
    }
    if (std::none_of(controls.cbegin(), controls.cend(), [](const auto& c) { return c.first; })) {
        qCInfo(frameWindowLog) << "bar" << objectName() << ": the stored controls hold no command, the bar keeps its own";
        return;
    }
    // Clearing also empties m_flags of the old controls through actionEvent().
    clear();
    for (const auto& [a, flags] : controls) {
        if (!a) {
            addSeparator();
            continue;
        }
        // A command stored twice ends up once, at its last place and with its last flags, because
        // adding an action the bar holds moves it.
        addAction(a);
        m_flags.insert(a, flags);
    }
    // Marks the loaded arrangement as the user's; without it the next save would leave the list
    // out.
    m_customized = true;
}

void CToolBarEx::Copy(const CToolBarEx& other) {
    // Copying a bar onto itself would clear the controls it is about to read.
    if (&other == this) return;
    clear();
    for (QAction* a : other.actions()) {
        if (a->isSeparator()) {
            // A separator is made anew for this bar, while the commands below are the same QAction
            // objects in both bars.
            addSeparator();
            continue;
        }
        addAction(a);
        m_flags.insert(a, other.controlFlags(a));
    }
    m_extraFlags = other.m_extraFlags;
    m_customized = other.m_customized;
}

CToolBarEx* CToolBarEx::Clone(QWidget* parent) const {
    // The parent owns the new bar; without a parent the caller does.
    auto* bar = new CToolBarEx(windowTitle(), parent);
    bar->setObjectName(objectName());
    bar->setOrientation(orientation());
    bar->setIconSize(iconSize());
    bar->Copy(*this);
    return bar;
}

void setBarsCustomizing(QWidget* window, bool on) {
    if (!window) return;
    // No meta-object of its own: the bars are told apart by their C++ type.
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (auto* ex = dynamic_cast<CToolBarEx*>(bar)) ex->setCustomizing(on);
}

CControlTable::CControlTable(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves would arrive only while a button is held, and the grid could not
    // follow a hovering pointer.
    setMouseTracking(true);
    setObjectName(QStringLiteral("TableSize"));
}

// The extra pixel is for the last grid line and the 18 for the caption strip that paintEvent()
// draws below the grid.
QSize CControlTable::sizeHint() const { return QSize(m_shown.width() * kCell + 1, m_shown.height() * kCell + 1 + 18); }

void CControlTable::hoverAt(QPoint point) {
    // Columns count from 1, and 0 means left of the grid; x = 0 is already column 1.
    const int column = point.x() < 0 ? 0 : point.x() / kCell + 1;
    const int row = point.y() < 0 ? 0 : point.y() / kCell + 1;
    const QSize before = m_shown;
    // Outside the shown grid nothing is selected and the grid keeps its size.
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
            // The loop counts from 0 and the hovered size from 1, so a size of 3 x 2 highlights
            // columns 0..2 in rows 0..1.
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
    // The size is taken from the release point itself, so letting go outside the grid picks
    // nothing.
    hoverAt(event->position().toPoint());
    if (!m_hovered.isEmpty() && picked) picked(m_hovered);
}

void CControlTable::leaveEvent(QEvent*) {
    // Only the highlight goes; the grid stays as large as it has grown.
    m_hovered = QSize(0, 0);
    update();
}

} // namespace kp::frame
