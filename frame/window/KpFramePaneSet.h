// The frame's one registry of docking panes: each pane by its name (the
// command name the layout file stores), in the order the frame made them.
// Entries are guarded pointers: a pane that is deleted is no longer there.
#pragma once

#include <QDockWidget>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <utility>
#include <vector>

namespace kp::frame {

class FramePaneSet {
public:
    // The living pane of a name (null for none or one that was deleted).
    QDockWidget* value(const QString& name) const;
    bool contains(const QString& name) const { return value(name) != nullptr; }
    bool isEmpty() const { return panes().isEmpty(); }
    // Keeps a pane under its name: a new name goes to the end of the order,
    // a known one keeps its place and takes the new pane.
    void insert(const QString& name, QDockWidget* pane);
    // Lets go of a name (the pane itself stays the caller's); the pane it held.
    QDockWidget* take(const QString& name);
    void remove(const QString& name) { take(name); }
    // The names of the living panes in the order they were made.
    QStringList order() const;
    // The living panes in that order.
    QList<QDockWidget*> panes() const;
    // Each living pane with its name, in that order.
    std::vector<std::pair<QString, QDockWidget*>> entries() const;

private:
    std::vector<std::pair<QString, QPointer<QDockWidget>>> m_panes;
};

} // namespace kp::frame
