// The NetID index of the item and slide lists against two models: the
// index as it was kept before (hash containers of Qt, whose answers every
// caller has seen so far, also which of several entries sharing a NetID is
// found) and a plain scan of the list. Random runs of insertions (also of an
// object already listed), removals, renames, clears and lookups.
#include "canvas/items/KpNetIdIndex.h"

#include <QHash>
#include <QList>
#include <QMultiHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Entry {
    uint64_t id = 0;
    size_t serial = 0;  // the order it was made in
};
uint64_t idOf(Entry* e) { return e->id; }

// The index as it was built on Qt's hash containers.
template <class T>
class ReferenceIndex {
public:
    using IdOf = uint64_t (*)(T*);
    explicit ReferenceIndex(IdOf idOf) : m_idOf(idOf) {}

    // After `list.insert(list.begin() + position, entry)` (or push_back).
    void inserted(const std::vector<T*>& list, size_t position) {
        T* entry = list[position];
        Slot& slot = m_entries[entry];  // a new entry's slot has count 0
        if (slot.count == 0) {
            slot.position = position;
            slot.id = m_idOf(entry);
            file(slot.id, entry);
        }
        ++slot.count;
        if (position <= m_certain) {
            slot.position = position;
            m_certain = position + 1;
        }
    }
    // Inserts the entry into `list` at `position` and files it, unless the
    // object is in the list already: false then, and nothing changes. One
    // lookup of the object for both.
    bool insertOnce(std::vector<T*>& list, size_t position, T* entry) {
        Slot& slot = m_entries[entry];  // a new entry's slot has count 0
        if (slot.count != 0) return false;
        try {
            list.insert(list.begin() + std::ptrdiff_t(position), entry);
        } catch (...) {
            m_entries.remove(entry);
            throw;
        }
        slot.position = position;
        slot.id = m_idOf(entry);
        file(slot.id, entry);
        slot.count = 1;
        if (position <= m_certain) m_certain = position + 1;
        return true;
    }
    // After the entry at `position` was erased; `list` is the list now.
    void erased(const std::vector<T*>& /*list*/, T* entry, size_t position) {
        auto it = m_entries.find(entry);
        if (it != m_entries.end()) {
            if (--it->count <= 0) {
                unfile(it->id, entry);
                m_entries.erase(it);
            } else if (it->position == position) {
                it->position = kUnknown;  // the object is still in the list elsewhere
            }
        }
        if (position < m_certain) m_certain = position;
    }
    void cleared() {
        m_entries.clear();
        m_byId.clear();
        m_moreById.clear();
        m_certain = 0;
    }
    // Whether the object is in the list (compared as the same object).
    bool contains(T* entry) const { return m_entries.contains(entry); }

    // Position of the entry holding the NetID (one of them when several
    // share it), or -1.
    std::ptrdiff_t find(const std::vector<T*>& list, uint64_t id) {
        if (T* entry = filed(id)) return positionOf(list, entry);
        return scan(list, id);
    }

    // The entry filed under the NetID that still holds it, or null; no scan,
    // so an entry renamed to this NetID while in the list is not seen.
    T* filed(uint64_t id) {
        const auto head = m_byId.constFind(id);
        if (head == m_byId.cend()) return nullptr;
        T* found = nullptr;
        QList<T*> renamed;
        auto look = [&](T* entry) {
            if (m_idOf(entry) != id) renamed.append(entry);
            else if (!found) found = entry;
        };
        look(head.value());
        if (!m_moreById.isEmpty()) {
            const auto [first, last] = m_moreById.equal_range(id);
            for (auto it = first; it != last; ++it) look(*it);
        }
        for (T* entry : renamed) refile(entry);
        return found;
    }

    // Position of the object in the list, or -1.
    std::ptrdiff_t positionOf(const std::vector<T*>& list, T* entry) {
        auto it = m_entries.find(entry);
        if (it == m_entries.end()) return -1;
        const size_t known = it->position;
        if (known < m_certain && known < list.size() && list[known] == entry) return std::ptrdiff_t(known);
        // Walk on from the mark, noting each entry's position, up to the entry.
        for (size_t i = m_certain; i < list.size(); ++i) {
            T* at = list[i];
            auto slot = at == entry ? it : m_entries.find(at);
            if (slot != m_entries.end()) slot->position = i;
            m_certain = i + 1;
            if (at == entry) return std::ptrdiff_t(i);
        }
        // A second copy of an object whose first copy was taken out.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == entry) return std::ptrdiff_t(i);
        return -1;
    }

private:
    static constexpr size_t kUnknown = ~size_t(0);
    struct Slot {
        size_t position = 0;  // where the entry was last seen
        uint64_t id = 0;      // the NetID it is filed under
        int count = 0;        // how often the object is in the list
    };

    // Files the entry under the NetID: the entry filed last comes first.
    void file(uint64_t id, T* entry) {
        T*& head = m_byId[id];  // null when the NetID is new (entries are never null)
        if (head) m_moreById.insert(id, head);  // the most recent of the others comes first there
        head = entry;
    }
    void unfile(uint64_t id, T* entry) {
        auto head = m_byId.find(id);
        if (head == m_byId.end()) return;
        if (head.value() != entry) {
            m_moreById.remove(id, entry);
            return;
        }
        auto next = m_moreById.find(id);
        if (next == m_moreById.end()) {
            m_byId.erase(head);
            return;
        }
        head.value() = next.value();
        m_moreById.erase(next);
    }

    // Files the entry under its NetID now.
    void refile(T* entry) {
        auto it = m_entries.find(entry);
        if (it == m_entries.end()) return;
        const uint64_t id = m_idOf(entry);
        if (id == it->id) return;
        unfile(it->id, entry);
        file(id, entry);
        it->id = id;
    }

    // An entry renamed to this NetID while in the list.
    std::ptrdiff_t scan(const std::vector<T*>& list, uint64_t id) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (m_idOf(list[i]) != id) continue;
            refile(list[i]);
            return std::ptrdiff_t(i);
        }
        return -1;
    }

    IdOf m_idOf;
    QHash<T*, Slot> m_entries;
    // Entries by NetID: the one filed last under each NetID here, the others
    // (entries sharing a NetID, rare) in m_moreById, latest first, so that
    // the usual entry costs no allocation of its own.
    QHash<uint64_t, T*> m_byId;
    QMultiHash<uint64_t, T*> m_moreById;
    // The positions of the entries before this one are current.
    size_t m_certain = 0;
};

// The position a scan of the list gives for the NetID, or -1.
std::ptrdiff_t scanFor(const std::vector<Entry*>& list, uint64_t id) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->id == id) return std::ptrdiff_t(i);
    return -1;
}

struct IndexRun {
    unsigned seed;
    int steps;
    uint64_t ids;      // NetIDs are drawn from 1..ids: few ids give many shared ones
    bool duplicates;   // the same object may be listed twice (the slide list's use)
    int clearEvery;    // 0: never
};

class NetIdIndexRun : public testing::TestWithParam<IndexRun> {};

TEST_P(NetIdIndexRun, AnswersAsTheEarlierIndexAndAsAScan) {
    const IndexRun run = GetParam();
    std::mt19937_64 random(run.seed);
    auto below = [&](uint64_t n) { return n ? random() % n : 0; };
    std::vector<std::unique_ptr<Entry>> made;
    std::vector<Entry*> list, refList;
    KpNetIdIndex<Entry> index(&idOf);
    ReferenceIndex<Entry> reference(&idOf);
    auto newId = [&] { return 1 + below(run.ids); };
    auto someEntry = [&]() -> Entry* {
        if (made.empty() || below(4) == 0) {
            made.push_back(std::make_unique<Entry>(Entry{newId(), made.size()}));
            return made.back().get();
        }
        return made[below(made.size())].get();
    };
    auto lookUp = [&](uint64_t id, int step) {
        const std::ptrdiff_t expected = reference.find(refList, id);
        const std::ptrdiff_t at = index.find(list, id);
        ASSERT_EQ(at, expected) << "step " << step << " NetID " << id;
        const std::ptrdiff_t first = scanFor(list, id);
        if (first < 0) ASSERT_EQ(at, -1) << "step " << step;
        else {
            ASSERT_GE(at, 0) << "step " << step;
            ASSERT_EQ(list[size_t(at)]->id, id) << "step " << step;
        }
    };
    for (int step = 0; step < run.steps; ++step) {
        switch (below(9)) {
        case 0:
        case 1:
        case 2: {  // insert anywhere, mostly at the end
            Entry* e = someEntry();
            const size_t at = below(3) ? list.size() : size_t(below(list.size() + 1));
            if (run.duplicates) {
                list.insert(list.begin() + std::ptrdiff_t(at), e);
                refList.insert(refList.begin() + std::ptrdiff_t(at), e);
                index.inserted(list, at);
                reference.inserted(refList, at);
            } else {
                const bool listed = std::find(list.begin(), list.end(), e) != list.end();
                // At the end, half of the time a run of appends that take
                // their NetIDs from the caller, listed and repeated objects among them.
                if (at == list.size() && below(2)) {
                    std::vector<KpNetIdIndex<Entry>::Listed> run{{e, e->id}};
                    for (uint64_t more = below(5); more > 0; --more) {
                        Entry* next = below(4) ? someEntry() : run[size_t(below(run.size()))].entry;
                        run.push_back({next, next->id});
                    }
                    std::vector<size_t> appended, expected;
                    index.appendEach(list, run.data(), run.size(), [&](size_t i) { appended.push_back(i); });
                    for (size_t i = 0; i < run.size(); ++i)
                        if (reference.insertOnce(refList, refList.size(), run[i].entry)) expected.push_back(i);
                    ASSERT_EQ(appended, expected) << "step " << step;
                    ASSERT_EQ(list, refList) << "step " << step;
                    break;
                }
                const bool put = index.insertOnce(list, at, e);
                ASSERT_EQ(put, reference.insertOnce(refList, at, e)) << "step " << step;
                ASSERT_EQ(put, !listed) << "step " << step;
                ASSERT_EQ(std::count(list.begin(), list.end(), e), 1) << "step " << step;
            }
            ASSERT_EQ(list, refList) << "step " << step;
            break;
        }
        case 3: {  // take one out, often the last
            if (list.empty()) break;
            const size_t at = below(2) ? list.size() - 1 : size_t(below(list.size()));
            Entry* gone = list[at];
            list.erase(list.begin() + std::ptrdiff_t(at));
            refList.erase(refList.begin() + std::ptrdiff_t(at));
            index.erased(list, gone, at);
            reference.erased(refList, gone, at);
            break;
        }
        case 4: {  // an entry, listed or not, takes another NetID
            if (made.empty()) break;
            Entry* e = made[below(made.size())].get();
            const uint64_t old = e->id;
            e->id = newId();
            lookUp(old, step);
            lookUp(e->id, step);
            break;
        }
        case 5: {  // where an object is, and whether it is listed
            if (made.empty()) break;
            Entry* e = made[below(made.size())].get();
            ASSERT_EQ(index.contains(e), reference.contains(e)) << "step " << step;
            ASSERT_EQ(index.contains(e), std::find(list.begin(), list.end(), e) != list.end()) << "step " << step;
            const std::ptrdiff_t at = index.positionOf(list, e);
            ASSERT_EQ(at, reference.positionOf(refList, e)) << "step " << step;
            if (at >= 0) {
                ASSERT_EQ(list[size_t(at)], e) << "step " << step;
            }
            break;
        }
        case 6: {  // what is filed under a NetID, without a scan
            const uint64_t id = list.empty() || below(2) ? newId() : list[below(list.size())]->id;
            Entry* filed = index.filed(id);
            ASSERT_EQ(filed, reference.filed(id)) << "step " << step;
            if (filed) {
                ASSERT_EQ(filed->id, id);
            }
            break;
        }
        default:  // look up listed, unlisted and unknown NetIDs
            lookUp(list.empty() ? 0 : list[below(list.size())]->id, step);
            lookUp(newId(), step);
            lookUp(run.ids + 1 + below(3), step);
        }
        if (run.clearEvery && step % run.clearEvery == run.clearEvery - 1) {
            list.clear();
            refList.clear();
            index.cleared();
            reference.cleared();
            if (below(2)) index.reserve(size_t(below(200)));
        }
    }
    // Every object made is found where the list has it, and every NetID as before.
    for (const auto& e : made) {
        ASSERT_EQ(index.positionOf(list, e.get()), reference.positionOf(refList, e.get()));
        lookUp(e->id, run.steps);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, NetIdIndexRun,
                         testing::Values(IndexRun{1, 20000, 1000000000000ull, false, 0},  // NetIDs of their own
                                         IndexRun{2, 20000, 6, false, 0},                 // many share a NetID
                                         IndexRun{3, 20000, 40, false, 2500},
                                         IndexRun{4, 20000, 1000000, true, 0},            // objects listed twice
                                         IndexRun{5, 20000, 5, true, 3000},
                                         IndexRun{6, 60000, 300, false, 0}));

// A list of 100,000 entries, half of them taken out at random places and
// some renamed: the table's runs are moved back on every removal, so each
// NetID must still be found where the list has it.
TEST(NetIdIndex, LargeListThroughRemovalsAtRandomPlaces) {
    constexpr size_t kCount = 100000;
    std::vector<std::unique_ptr<Entry>> made;
    std::vector<Entry*> list;
    KpNetIdIndex<Entry> index(&idOf);
    index.reserve(kCount / 2);  // grows past what it was given
    std::mt19937_64 random(100000);
    for (size_t i = 0; i < kCount; ++i) {
        // Stamped NetIDs: near each other in time, a few nanoseconds apart.
        made.push_back(std::make_unique<Entry>(Entry{1700000000000000000ull + i * 7 + random() % 5, i}));
        ASSERT_TRUE(index.insertOnce(list, list.size(), made.back().get()));
    }
    std::vector<bool> gone(kCount);
    for (size_t k = 0; k < kCount / 2; ++k) {
        const size_t at = size_t(random() % list.size());
        Entry* e = list[at];
        gone[e->serial] = true;
        list.erase(list.begin() + std::ptrdiff_t(at));
        index.erased(list, e, at);
    }
    for (size_t k = 0; k < kCount; k += 97)
        if (!gone[k]) made[k]->id += 1ull << 40;  // renamed while listed
    for (size_t k = 0; k < kCount; ++k) {
        Entry* e = made[k].get();
        EXPECT_EQ(index.contains(e), !gone[k]) << k;
        if (gone[k] && k % 64) continue;  // a NetID not filed is looked for by a scan
        const std::ptrdiff_t at = index.find(list, e->id);
        if (gone[k]) {
            EXPECT_EQ(at, scanFor(list, e->id)) << k;
        } else {
            ASSERT_GE(at, 0) << k;
            EXPECT_EQ(list[size_t(at)], e) << k;
        }
    }
    EXPECT_EQ(index.find(list, 42), -1);
}

} // namespace
