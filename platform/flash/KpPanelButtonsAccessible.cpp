/*
 * Exposes the buttons a movie panel paints itself as children in Qt's accessibility tree. The
 * installed factory gives a panel with painted buttons a PanelAccessible, which creates a
 * ButtonAccessible for a button when that child is first asked for. Each button object holds just
 * the panel and an index, and fetches name, place and action from the panel at the time of the
 * call.
 */
#include "platform/flash/KpPanelButtonsAccessible.h"

#include "platform/flash/KpMoviePanel.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace kp::flash {
namespace {

// Stands for one button by its index. It can outlive the panel or the button, so the panel is held
// by a QPointer and the methods check it before use.
class ButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ButtonAccessible(CKpMoviePanel* panel, int index) : m_panel(panel), m_index(index) {}

    // Compared with the current count, because a panel may come to have fewer buttons than when
    // this object was made.
    bool isValid() const override { return m_panel && m_index < m_panel->PaintedButtonCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_panel ? m_panel->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_panel ? QAccessible::queryAccessibleInterface(m_panel) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) return m_panel->PaintedButtonName(m_index);
        if (t == QAccessible::Description) return m_panel->PaintedButtonDescription(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = m_panel->PaintedButtonRect(m_index);
        // Accessibility rectangles are in screen coordinates, the panel's in its own; only the
        // corner needs mapping.
        return QRect(m_panel->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !m_panel || !m_panel->isVisible();
        s.offscreen = s.invisible;
        return s;
    }
    // Qt finds the press action through this cast; without it the button would be announced but
    // could not be pressed.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) m_panel->PressPaintedButton(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<CKpMoviePanel> m_panel;
    int m_index;
};

class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(CKpMoviePanel* panel) : QAccessibleWidget(panel, QAccessible::ToolBar) {}
    ~PanelAccessible() override {
        // Registered interfaces belong to Qt's accessibility cache, so they are removed by id,
        // which also deletes them.
        for (QAccessible::Id id : std::as_const(m_controls)) QAccessible::deleteAccessibleInterface(id);
    }
    CKpMoviePanel* panel() const { return static_cast<CKpMoviePanel*>(widget()); }
    int controlCount() const { return panel()->PaintedButtonCount(); }
    int childCount() const override { return QAccessibleWidget::childCount() + controlCount(); }
    // Painted buttons come first and real child widgets after them: with 3 buttons, index 4 is
    // widget child 1. indexOfChild applies the same shift in reverse.
    QAccessibleInterface* child(int index) const override {
        if (index < 0) return nullptr;
        if (index >= controlCount()) return QAccessibleWidget::child(index - controlCount());
        // Filling up in order keeps each position in m_controls equal to its button index, even if
        // a later button is asked for first. Entries stay until the destructor, so a button keeps
        // its id.
        while (m_controls.size() <= index)
            m_controls.append(QAccessible::registerAccessibleInterface(new ButtonAccessible(panel(), int(m_controls.size()))));
        return QAccessible::accessibleInterface(m_controls[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const qsizetype at = m_controls.indexOf(QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)));
        // An entry beyond the current count belongs to a button the panel no longer has, and is
        // not reported as a child.
        if (at >= 0 && at < controlCount()) return int(at);
        const int other = QAccessibleWidget::indexOfChild(child);
        return other < 0 ? -1 : other + controlCount();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const int at = panel()->PaintedButtonAt(panel()->mapFromGlobal(QPoint(x, y)));
        return at >= 0 ? child(at) : QAccessibleWidget::childAt(x, y);
    }

private:
    mutable QList<QAccessible::Id> m_controls;
};

QAccessibleInterface* panelFactory(const QString&, QObject* object) {
    if (auto* panel = qobject_cast<CKpMoviePanel*>(object); panel && panel->HasPaintedButtons())
        return new PanelAccessible(panel);
    // Null lets Qt go on to its other factories, so ordinary widgets and panels without painted
    // buttons keep their usual interface.
    return nullptr;
}

} // namespace

void InstallPanelButtonsAccessibility() {
    // The static initialiser runs once, even with concurrent callers, so the factory is not
    // installed twice.
    static const bool installed = (QAccessible::installFactory(panelFactory), true);
    (void)installed;
}

} // namespace kp::flash
