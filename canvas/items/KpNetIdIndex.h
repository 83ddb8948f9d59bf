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

#include "helpers/KpOpenTable.h"

#include <QMultiHash>

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class KpNetIdIndex {
public:
    using IdOf = uint64_t (*)(T*);
    explicit KpNetIdIndex(IdOf idOf) : m_idOf(idOf) {}

    // Room for `count` entries without growing (a list about to be filled).
    void reserve(size_t count) {
        m_entries.reserve(count);
        m_byId.reserve(count);
    }

    // After `list.insert(list.begin() + position, entry)` (or push_back).
    void inserted(const std::vector<T*>& list, size_t position) {
        T* entry = list[position];
        bool added = false;
        Slot& slot = m_entries.findOrAdd(entry, added);
        if (added) {
            slot.entry = entry;
            slot.position = position;
            slot.id = m_idOf(entry);
            slot.count = 1;
            file(slot.id, entry);  // the entry table is not touched there
        } else {
            ++slot.count;
        }
        if (position <= m_certain) {
            slot.position = position;
            m_certain = position + 1;
        }
    }
    // Inserts the entry into `list` at `position` and files it, unless the
    // object is in the list already: false then, and nothing changes. One
    // lookup of the object for both.
    bool insertOnce(std::vector<T*>& list, size_t position, T* entry) {
        return place(list, position, entry, [&] { return m_idOf(entry); });
    }
    // An entry to append and its NetID now.
    struct Listed {
        T* entry;
        uint64_t id;
    };
    // Appends the entries in their order, each unless the object is in the
    // list already, and files each under the NetID given with it: what
    // insertOnce at the end of the list does for each in turn, with the list
    // and the index sized once. `appended(i)` is called for each entry put in.
    template <class Appended>
    void appendEach(std::vector<T*>& list, const Listed* entries, size_t count, Appended&& appended) {
        list.reserve(list.size() + count);
        m_entries.reserve(m_entries.size() + count);
        m_byId.reserve(m_byId.size() + count);
        for (size_t i = 0; i < count; ++i)
            if (place(list, list.size(), entries[i].entry, [&] { return entries[i].id; }))
                appended(i);
    }
    // After entries were appended to `list` from `from` on without being
    // filed, none of them in the list before: files each as inserted() does.
    void appended(const std::vector<T*>& list, size_t from) {
        if (from >= list.size()) return;
        reserve(m_entries.size() + (list.size() - from));
        for (size_t i = from; i < list.size(); ++i) inserted(list, i);
    }
    // After the entry at `position` was erased; `list` is the list now.
    void erased(const std::vector<T*>& /*list*/, T* entry, size_t position) {
        if (Slot* slot = m_entries.find(entry)) {
            if (--slot->count <= 0) {
                unfile(slot->id, entry);
                m_entries.erase(slot);
            } else if (slot->position == position) {
                slot->position = kUnknown;  // the object is still in the list elsewhere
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
    bool contains(T* entry) const { return m_entries.find(entry) != nullptr; }

    // Position of the entry holding the NetID (one of them when several
    // share it), or -1.
    std::ptrdiff_t find(const std::vector<T*>& list, uint64_t id) {
        if (T* entry = filed(id)) return positionOf(list, entry);
        return scan(list, id);
    }

    // The entry filed under the NetID that still holds it, or null; no scan,
    // so an entry renamed to this NetID while in the list is not seen.
    T* filed(uint64_t id) {
        const IdSlot* head = m_byId.find(id);
        if (!head) return nullptr;
        T* const first = head->head;
        if (m_moreById.isEmpty()) {
            // The usual case: one entry under the NetID.
            if (m_idOf(first) == id) return first;
            refile(first);
            return nullptr;
        }
        T* found = nullptr;
        std::vector<T*> renamed;
        auto look = [&](T* entry) {
            if (m_idOf(entry) != id) renamed.push_back(entry);
            else if (!found) found = entry;
        };
        look(first);
        const auto [from, to] = m_moreById.equal_range(id);
        for (auto it = from; it != to; ++it) look(*it);
        for (T* entry : renamed) refile(entry);
        return found;
    }

    // Position of the object in the list, or -1.
    std::ptrdiff_t positionOf(const std::vector<T*>& list, T* entry) {
        Slot* const own = m_entries.find(entry);
        if (!own) return -1;
        const size_t known = own->position;
        if (known < m_certain && known < list.size() && list[known] == entry) return std::ptrdiff_t(known);
        // Walk on from the mark, noting each entry's position, up to the entry.
        for (size_t i = m_certain; i < list.size(); ++i) {
            T* at = list[i];
            Slot* slot = at == entry ? own : m_entries.find(at);
            if (slot) slot->position = i;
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
    // An object of the list: null marks a free slot (entries are never null).
    // A slot taken for a new entry has every field set.
    struct Slot {
        using Key = T*;
        T* entry;
        size_t position;  // where the entry was last seen
        uint64_t id;      // the NetID it is filed under
        int count;        // how often the object is in the list
        static void makeFree(Slot& slot) { slot.entry = nullptr; }
        bool used() const { return entry != nullptr; }
        T* key() const { return entry; }
        static uint64_t hash(T* key) { return uint64_t(reinterpret_cast<uintptr_t>(key)); }
    };
    // The entry filed last under a NetID (never null in a used slot).
    struct IdSlot {
        using Key = uint64_t;
        uint64_t id;
        T* head;
        static void makeFree(IdSlot& slot) { slot.head = nullptr; }
        bool used() const { return head != nullptr; }
        uint64_t key() const { return id; }
        static uint64_t hash(uint64_t key) { return key; }
    };

    // insertOnce with the entry's NetID from idOf(), asked only for an entry
    // put in.
    template <class IdOf>
    [[gnu::always_inline]] bool place(std::vector<T*>& list, size_t position, T* entry, IdOf&& idOf) {
        bool added = false;
        Slot& slot = m_entries.findOrAdd(entry, added);
        if (!added) return false;
        slot.entry = entry;
        slot.count = 1;
        slot.position = position;
        slot.id = idOf();
        try {
            list.insert(list.begin() + std::ptrdiff_t(position), entry);
        } catch (...) {
            m_entries.erase(&slot);
            throw;
        }
        try {
            file(slot.id, entry);
        } catch (...) {
            list.erase(list.begin() + std::ptrdiff_t(position));
            m_entries.erase(&slot);  // the NetID table's changes leave this table alone
            throw;
        }
        if (position <= m_certain) m_certain = position + 1;
        return true;
    }

    // Files the entry under the NetID: the entry filed last comes first.
    // Inlined: it is the inner step of every insertion.
    [[gnu::always_inline]] inline void file(uint64_t id, T* entry) {
        bool added = false;
        IdSlot& head = m_byId.findOrAdd(id, added);
        if (added) {
            head.id = id;
            head.head = entry;
            return;
        }
        m_moreById.insert(id, head.head);  // the most recent of the others comes first there
        head.head = entry;
    }
    void unfile(uint64_t id, T* entry) {
        IdSlot* head = m_byId.find(id);
        if (!head) return;
        if (head->head != entry) {
            m_moreById.remove(id, entry);
            return;
        }
        auto next = m_moreById.isEmpty() ? m_moreById.end() : m_moreById.find(id);
        if (next == m_moreById.end()) {
            m_byId.erase(head);
            return;
        }
        head->head = next.value();
        m_moreById.erase(next);
    }

    // Files the entry under its NetID now.
    void refile(T* entry) {
        Slot* slot = m_entries.find(entry);
        if (!slot) return;
        const uint64_t id = m_idOf(entry);
        if (id == slot->id) return;
        const uint64_t old = slot->id;
        slot->id = id;  // the slot is not touched by the NetID table's changes
        unfile(old, entry);
        file(id, entry);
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
    kp::OpenTable<Slot> m_entries;
    // Entries by NetID: the one filed last under each NetID here, the others
    // (entries sharing a NetID, rare) in m_moreById, latest first, so that
    // the usual entry costs no allocation of its own.
    kp::OpenTable<IdSlot> m_byId;
    QMultiHash<uint64_t, T*> m_moreById;
    // The positions of the entries before this one are current.
    size_t m_certain = 0;
};
