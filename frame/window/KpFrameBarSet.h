// The frame's one registry of toolbars: the bars it made (main bar, side
// bars, subject, category and toggle bars) and the item toolbars made on
// first use for an item kind, each by its toolbar id. Entries are guarded
// pointers: a bar that is deleted is simply no longer there. At most one
// item toolbar is shown at a time, for the item it serves; the frame hides
// it as soon as that item is neither selected nor edited.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QToolBar>

#include <cstdint>

namespace kp::frame {

class FrameBarSet {
public:
    // The living bar of an id (null for none or one that was deleted).
    QToolBar* value(int32_t id) const { return m_bars.value(id).data(); }
    bool contains(int32_t id) const { return value(id) != nullptr; }
    // Keeps a bar under its id (a bar already there under that id is replaced).
    void insert(int32_t id, QToolBar* bar);
    // Keeps an item toolbar (one that follows an item).
    void insertItemBar(int32_t id, QToolBar* bar);
    bool isItemBar(int32_t id) const { return m_itemBars.contains(id) && contains(id); }
    // The living item toolbars.
    QList<QToolBar*> itemBars() const;
    // The item bar of an id is the one shown for the current item: every other item bar hides.
    void showOnlyItemBar(int32_t id);
    // Hides every item toolbar; answers how many were visible.
    int hideItemBars();
    // The item bar shown last for an item (0 when none is).
    int32_t shownItemBar() const { return isItemBar(m_shownItemBar) ? m_shownItemBar : 0; }

private:
    QHash<int32_t, QPointer<QToolBar>> m_bars;
    QSet<int32_t> m_itemBars;
    int32_t m_shownItemBar = 0;
};

} // namespace kp::frame
