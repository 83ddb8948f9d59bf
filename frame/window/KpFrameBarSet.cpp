/*
 * Keeps bars by id in one map and marks the item bars among them in a set of ids, so the insert
 * that ran last decides which kind an id is.
 */
#include "frame/window/KpFrameBarSet.h"

namespace kp::frame {

void FrameBarSet::insert(int32_t id, QToolBar* bar) {
    if (!bar) return;
    m_bars.insert(id, bar);
    // An id reused for an ordinary bar loses its mark, or hideItemBars would hide that bar too.
    m_itemBars.remove(id);
}

void FrameBarSet::insertItemBar(int32_t id, QToolBar* bar) {
    if (!bar) return;
    m_bars.insert(id, bar);
    m_itemBars.insert(id);
}

QList<QToolBar*> FrameBarSet::itemBars() const {
    QList<QToolBar*> bars;
    for (int32_t id : m_itemBars)
        if (QToolBar* bar = value(id)) bars << bar;
    return bars;
}

// Hides the others and records the id; showing the bar itself is left to the caller.
void FrameBarSet::showOnlyItemBar(int32_t id) {
    for (int32_t other : std::as_const(m_itemBars))
        if (other != id)
            if (QToolBar* bar = value(other); bar && bar->isVisible()) bar->hide();
    m_shownItemBar = id;
}

int FrameBarSet::hideItemBars() {
    int hidden = 0;
    for (QToolBar* bar : itemBars())
        if (bar->isVisible()) {
            bar->hide();
            ++hidden;
        }
    m_shownItemBar = 0;
    return hidden;
}

} // namespace kp::frame
