/*
 * Holds the panes as name and guarded pointer pairs in a vector, searched from the front, so
 * storage order is creation order. A pane deleted elsewhere leaves its entry behind with a null
 * pointer: the listing methods skip it, and insert under the same name fills it again in its old
 * place.
 */
#include "frame/window/KpFramePaneSet.h"

#include <algorithm>

namespace kp::frame {

QDockWidget* FramePaneSet::value(const QString& name) const {
    for (const auto& [n, pane] : m_panes)
        if (n == name) return pane.data();
    return nullptr;
}

void FramePaneSet::insert(const QString& name, QDockWidget* pane) {
    if (!pane) return;
    for (auto& [n, held] : m_panes)
        if (n == name) {
            held = pane;
            return;
        }
    m_panes.emplace_back(name, pane);
}

QDockWidget* FramePaneSet::take(const QString& name) {
    const auto it = std::find_if(m_panes.begin(), m_panes.end(), [&](const auto& e) { return e.first == name; });
    if (it == m_panes.end()) return nullptr;
    // Read before the erase, which destroys the entry. The result is also null when the name was
    // known but its pane had been deleted.
    QDockWidget* pane = it->second.data();
    m_panes.erase(it);
    return pane;
}

QStringList FramePaneSet::order() const {
    QStringList names;
    for (const auto& [n, pane] : m_panes)
        if (pane) names << n;
    return names;
}

QList<QDockWidget*> FramePaneSet::panes() const {
    QList<QDockWidget*> list;
    for (const auto& [n, pane] : m_panes)
        if (pane) list << pane.data();
    return list;
}

std::vector<std::pair<QString, QDockWidget*>> FramePaneSet::entries() const {
    std::vector<std::pair<QString, QDockWidget*>> list;
    for (const auto& [n, pane] : m_panes)
        if (pane) list.emplace_back(n, pane.data());
    return list;
}

} // namespace kp::frame
