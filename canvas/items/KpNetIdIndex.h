// Finding an entry of an item list or the slide list by NetID in constant
// time, and whether a given object is in the list.
//
// The index keeps, for each NetID, the position of its first entry. It is
// told of every change to the list it serves; appending and taking the last
// entry keep it current, any other change marks it for a rebuild on the next
// lookup. An entry's NetID can also change while it is in the list (pasted
// slides and groups give their items fresh NetIDs): a position found is
// therefore checked against the entry's NetID now, and a lookup that the
// index cannot answer falls back to a scan, which rebuilds the index when it
// finds the entry elsewhere. Answers are those of a scan from the front
// (when two entries share a NetID, one of them).
#pragma once

#include <QHash>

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
        ++m_members[entry];
        if (!m_valid) return;
        if (position + 1 == list.size()) keepFirst(m_idOf(entry), position);
        else m_valid = false;
    }
    // After the entry at `position` was erased; `list` is the list now.
    void erased(const std::vector<T*>& list, T* entry, size_t position) {
        auto it = m_members.find(entry);
        if (it != m_members.end() && --it.value() <= 0) m_members.erase(it);
        if (!m_valid) return;
        if (position != list.size()) {
            m_valid = false;
            return;
        }
        auto p = m_positions.find(m_idOf(entry));
        if (p != m_positions.end() && p.value() == position) m_positions.erase(p);
    }
    void cleared() {
        m_members.clear();
        m_positions.clear();
        m_valid = true;
    }
    // Whether the object is in the list (compared as the same object).
    bool contains(T* entry) const { return m_members.contains(entry); }

    // Position of the first entry holding the NetID, or -1.
    std::ptrdiff_t find(const std::vector<T*>& list, uint64_t id) {
        if (!m_valid) rebuild(list);
        const auto p = m_positions.constFind(id);
        const bool named = p != m_positions.constEnd();
        if (named && p.value() < list.size() && m_idOf(list[p.value()]) == id) return std::ptrdiff_t(p.value());
        for (size_t i = 0; i < list.size(); ++i) {
            if (m_idOf(list[i]) == id) {
                rebuild(list);
                return std::ptrdiff_t(i);
            }
        }
        if (named) rebuild(list);  // it named an entry whose NetID changed
        return -1;
    }

private:
    // An earlier entry with the same NetID keeps its place in the index.
    void keepFirst(uint64_t id, size_t position) {
        if (!m_positions.contains(id)) m_positions.insert(id, position);
    }
    void rebuild(const std::vector<T*>& list) {
        m_positions.clear();
        m_positions.reserve(qsizetype(list.size()));
        for (size_t i = 0; i < list.size(); ++i) keepFirst(m_idOf(list[i]), i);
        m_valid = true;
    }

    IdOf m_idOf;
    QHash<uint64_t, size_t> m_positions;
    QHash<T*, int> m_members;  // open addressing: no allocation per entry
    bool m_valid = true;
};
