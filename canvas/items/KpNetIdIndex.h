// Finding an entry of an item list or the slide list by NetID in constant
// time, and whether a given object is in the list.
//
// The index files every entry under its NetID and remembers the entry's
// position. It is told of every change to the list it serves and keeps
// itself current without rescanning the list: an insertion or removal only
// moves the mark below which the remembered positions are certain (the
// entries after the change have shifted). A position asked for beyond that
// mark is mended by walking forward from the mark to the entry, so a run of
// removals or insertions that works through the list in order (a command
// over a selection) costs time in proportion to the entries it touches.
//
// An entry's NetID can also change while it is in the list (pasted slides
// and groups give their items fresh NetIDs): an entry found under a NetID is
// checked against its NetID now and filed again under the new one, and a
// NetID the index does not hold falls back to a scan of the list. Answers
// are those of a scan (when two entries share a NetID, one of them).
#pragma once

#include <QHash>
#include <QMultiHash>

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class KpNetIdIndex {
public:
    using IdOf = uint64_t (*)(T*);
    explicit KpNetIdIndex(IdOf idOf) : m_idOf(idOf) {}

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
