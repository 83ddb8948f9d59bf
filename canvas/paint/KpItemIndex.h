// A spatial index of a slide's shown items: each item's bounding box and
// visibility are read once and kept, and a grid of cells tells which items
// a rectangle can meet, so a small repaint asks only the items near it.
//
// The index is rebuilt when the item list's revision() changes, takes one
// item's new box in the slide cache's DrawItemAndNotify calls, and is marked
// stale when the page moves (ItemsMoved). A tool that moves an item without
// one of these leaves the item's old box here until the next list change.
#pragma once

#include <QRectF>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct IKpPrimitiveItem;
class CKpPrimitiveItems;

class KpItemIndex {
public:
    struct Entry {
        IKpPrimitiveItem* item = nullptr; // no reference: the item list holds it
        QRectF bounds;
        bool visible = true;
    };

    // Rebuilds from the list when the list changed since the last build, or
    // when the index was marked stale.
    void Refresh(CKpPrimitiveItems* list);
    // Marks the whole index stale (items moved without the list changing).
    void MarkStale() { m_stale = true; }
    // Reads one item's bounds and visibility again; false when the item is
    // not indexed (the next Refresh then rebuilds).
    bool UpdateItem(IKpPrimitiveItem* item);

    // The items in painting order whose kept bounds meet the rectangle as the
    // item list's own painting tests it (a box meets it, or the rectangle
    // holds the box's corner), visible ones only.
    void Query(const QRectF& rect, std::vector<IKpPrimitiveItem*>& out);
    size_t size() const { return m_entries.size(); }
    uint64_t builds() const { return m_builds; }

private:
    static constexpr double kCell = 64.0;
    // An item over more cells than this is kept in the list of large items,
    // which every query tests.
    static constexpr long kMaxCellsPerItem = 256;

    void build(CKpPrimitiveItems* list);
    void place(int index);
    void unplace(int index);
    static uint64_t key(long cx, long cy) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy); }
    bool cellRange(const QRectF& r, long& x0, long& y0, long& x1, long& y1) const;

    const CKpPrimitiveItems* m_list = nullptr;
    uint64_t m_revision = ~0ull;
    bool m_stale = true;
    uint64_t m_builds = 0;
    std::vector<Entry> m_entries;
    std::unordered_map<IKpPrimitiveItem*, int> m_position;
    std::unordered_map<uint64_t, std::vector<int>> m_cells;
    std::vector<int> m_large;
    std::vector<int> m_scratch;
    std::vector<uint32_t> m_seen;
    uint32_t m_stamp = 0;
};
