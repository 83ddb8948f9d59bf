/*
 * Copies the shown items' boxes and visibility into numbered entries and files the numbers in a
 * hash grid, so that a query looks at the cells under its rectangle. Refresh compares the list and
 * its revision with the last build and rebuilds on a difference; UpdateItem swaps one entry in
 * place. Query reads the stored copies and not the list, so Refresh has to run before it. Entry
 * numbers tie the map, grid, large list and stamps together, and their order is the painting
 * order.
 */
#include "canvas/paint/KpItemIndex.h"

#include "canvas/items/KpPrimitiveItems.h"
#include "interfaces/IKpItemProperties.h"

#include <algorithm>
#include <cmath>

namespace {
KpItemIndex::Entry readEntry(IKpPrimitiveItem* item) {
    KpItemIndex::Entry e;
    e.item = item;
    kp::ComPtr<IKpItemProperties> props = kp::query<IKpItemProperties>(item);
    VARIANT_BOOL visible = VARIANT_TRUE;
    if (props) props->get_Visible(&visible);
    e.visible = visible != 0;
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    e.bounds = QRectF(x, y, w, h);
    return e;
}
// QRectF::intersects is false for a box without width or height, so the corner test lets in flat
// items: a dot boxed (10, 10, 0, 0) is still found by a query over (0, 0, 64, 64).
bool meets(const QRectF& box, const QRectF& rect) {
    return box.intersects(rect) || rect.contains(box.topLeft());
}
} // namespace

void KpItemIndex::Refresh(CKpPrimitiveItems* list) {
    if (!list) {
        m_entries.clear();
        m_position.clear();
        m_cells.clear();
        m_large.clear();
        m_list = nullptr;
        return;
    }
    if (!m_stale && list == m_list && list->revision() == m_revision) return;
    build(list);
}

void KpItemIndex::build(CKpPrimitiveItems* list) {
    // A list met for the first time may hold strokes just read; later
    // builds (an item added or taken away) find them made.
    const bool firstOfList = list != m_list;
    m_list = list;
    m_revision = list->revision();
    m_stale = false;
    ++m_builds;
    m_entries.clear();
    m_position.clear();
    m_cells.clear();
    m_large.clear();
    const CKpPrimitiveItems::ItemVector items = list->items(CKpPrimitiveItems::List::Shown);
    if (firstOfList) CKpPrimitiveItems::MakeStrokeOutlines(items);
    m_entries.reserve(items.size());
    for (IKpPrimitiveItem* item : items) {
        if (!item) continue;
        m_position[item] = int(m_entries.size());
        m_entries.push_back(readEntry(item));
    }
    for (int i = 0; i < int(m_entries.size()); ++i) place(i);
    m_seen.assign(m_entries.size(), 0);
    m_stamp = 0;
}

bool KpItemIndex::cellRange(const QRectF& r, long& x0, long& y0, long& x1, long& y1) const {
    const double l = r.left(), t = r.top(), rr = r.left() + std::max(0.0, r.width()),
                 b = r.top() + std::max(0.0, r.height());
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(rr) || !std::isfinite(b)) return false;
    // The limit keeps cell numbers well inside the 32 bits that key() packs: 1e9 / 64 is about
    // 15.6 million.
    constexpr double kLimit = 1e9;
    if (std::abs(l) > kLimit || std::abs(t) > kLimit || std::abs(rr) > kLimit || std::abs(b) > kLimit) return false;
    // With cells of 64, a box from -10 to 70 covers columns -1 to 1; a plain cast would put -10
    // into column 0.
    x0 = long(std::floor(l / kCell));
    y0 = long(std::floor(t / kCell));
    x1 = long(std::floor(rr / kCell));
    y1 = long(std::floor(b / kCell));
    return true;
}

void KpItemIndex::place(int index) {
    const QRectF& b = m_entries[size_t(index)].bounds;
    long x0, y0, x1, y1;
    // A box from 0 to 1000 both ways covers 16 by 16 = 256 cells and still goes into the grid; one
    // up to 1024 reaches a 17th column and row, 289 cells, and goes to m_large.
    if (!cellRange(b, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerItem) {
        m_large.push_back(index);
        return;
    }
    for (long cy = y0; cy <= y1; ++cy)
        for (long cx = x0; cx <= x1; ++cx) m_cells[key(cx, cy)].push_back(index);
}

void KpItemIndex::unplace(int index) {
    auto drop = [index](std::vector<int>& v) { v.erase(std::remove(v.begin(), v.end(), index), v.end()); };
    drop(m_large);
    const QRectF& b = m_entries[size_t(index)].bounds;
    long x0, y0, x1, y1;
    if (!cellRange(b, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerItem) return;
    for (long cy = y0; cy <= y1; ++cy)
        for (long cx = x0; cx <= x1; ++cx) {
            auto it = m_cells.find(key(cx, cy));
            if (it != m_cells.end()) drop(it->second);
        }
}

bool KpItemIndex::UpdateItem(IKpPrimitiveItem* item) {
    auto it = m_position.find(item);
    if (it == m_position.end() || m_stale) {
        m_stale = true;
        return false;
    }
    // The old box tells which cells hold the number, so it has to be taken out before the entry is
    // overwritten.
    unplace(it->second);
    m_entries[size_t(it->second)] = readEntry(item);
    place(it->second);
    return true;
}

void KpItemIndex::Query(const QRectF& rect, std::vector<IKpPrimitiveItem*>& out) {
    out.clear();
    m_scratch.clear();
    // A new stamp per query unmarks the entries without clearing m_seen; when the counter wraps to
    // 0 the old marks are wiped, or they could pass for new ones.
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    auto take = [&](int i) {
        if (m_seen[size_t(i)] == m_stamp) return;
        m_seen[size_t(i)] = m_stamp;
        const Entry& e = m_entries[size_t(i)];
        if (e.visible && meets(e.bounds, rect)) m_scratch.push_back(i);
    };
    long x0, y0, x1, y1;
    if (!cellRange(rect, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > long(m_cells.size())) {
        // A rectangle over more cells than are filled: test every item.
        for (int i = 0; i < int(m_entries.size()); ++i) take(i);
    } else {
        for (long cy = y0; cy <= y1; ++cy)
            for (long cx = x0; cx <= x1; ++cx) {
                auto it = m_cells.find(key(cx, cy));
                if (it == m_cells.end()) continue;
                for (int i : it->second) take(i);
            }
        for (int i : m_large) take(i);
    }
    // Cells give numbers in grid order; sorting restores the list order, in which later items
    // cover earlier ones.
    std::sort(m_scratch.begin(), m_scratch.end());
    out.reserve(m_scratch.size());
    for (int i : m_scratch) out.push_back(m_entries[size_t(i)].item);
}
