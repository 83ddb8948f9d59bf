// A hash table of slots kept in one array, for the large key sets of item
// lists and command files (object addresses, NetIDs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace kp {

// A hash table of slots kept in one array: open addressing with linear
// probing, at most half full, and removal by moving the later slots of a run
// back (no tombstones), so a lookup stops at the first free slot. The slot
// type says which slots are used, what key a slot holds, and how keys hash;
// a slot made as Slot{} is free.
// Pointers to slots stay valid until the next insertion or removal.
// A slot type that offers `static void makeFree(Slot&)` (setting only what
// used() looks at) has the slots of a new array made free by it alone; the
// caller then sets every field of a slot it is handed as new.
template <class Slot>
class OpenTable {
public:
    using Key = typename Slot::Key;

    OpenTable() = default;
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    size_t size() const { return m_used; }
    bool empty() const { return m_used == 0; }

    Slot* find(Key key) const {
        if (!m_used) return nullptr;
        for (size_t i = home(key);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (!slot.used()) return nullptr;
            if (slot.key() == key) return &slot;
        }
    }
    // The slot of the key; a new, free one when the key is not held (told
    // through `added`), whose key and other fields the caller sets. The
    // caller must make a new slot used before the next call.
    Slot& findOrAdd(Key key, bool& added) {
        if (m_used >= m_limit) grow((m_used + 1) * 2);
        size_t i = home(key);
        for (;; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (!slot.used()) break;
            if (slot.key() == key) {
                added = false;
                return slot;
            }
        }
        ++m_used;
        added = true;
        return m_slots[i];
    }
    // Takes the slot out (a slot of this table that is used).
    void erase(Slot* gone) {
        size_t hole = size_t(gone - m_slots.get());
        // Every later slot of the run whose home is not between the hole and
        // itself moves into the hole, which then moves on to it.
        for (size_t i = (hole + 1) & m_mask; m_slots[i].used(); i = (i + 1) & m_mask) {
            const size_t at = home(m_slots[i].key());
            const bool stays = hole <= i ? (hole < at && at <= i) : (hole < at || at <= i);
            if (stays) continue;
            m_slots[hole] = m_slots[i];
            hole = i;
        }
        m_slots[hole] = Slot{};
        --m_used;
    }
    // Room for `count` keys without growing.
    void reserve(size_t count) {
        if (count * 2 > capacity()) grow(count * 2);
    }
    void clear() {
        m_slots.reset();
        m_mask = 0;
        m_shift = 64;
        m_used = 0;
        m_limit = 0;
    }

private:
    size_t capacity() const { return m_slots ? m_mask + 1 : 0; }
    // The high bits of a multiplicative hash, with the key's high bits
    // folded in first: evenly spaced keys (objects a fixed size apart,
    // NetIDs a fixed time apart) would otherwise fall into long runs of
    // neighbouring slots for some spacings.
    size_t home(Key key) const {
        uint64_t h = Slot::hash(key);
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
        return size_t((h ^ (h >> 29)) >> m_shift);
    }
    void grow(size_t atLeast) {
        size_t size = 16;
        int bits = 4;
        while (size < atLeast) {
            size *= 2;
            ++bits;
        }
        const size_t oldSize = capacity();
        std::unique_ptr<Slot[]> fresh;
        if constexpr (requires(Slot& slot) { Slot::makeFree(slot); }) {
            static_assert(std::is_trivially_default_constructible_v<Slot> && std::is_trivially_copyable_v<Slot>);
            fresh.reset(new Slot[size]);
            for (size_t k = 0; k < size; k += 4) {  // size is a power of two, at least 16
                Slot::makeFree(fresh[k]);
                Slot::makeFree(fresh[k + 1]);
                Slot::makeFree(fresh[k + 2]);
                Slot::makeFree(fresh[k + 3]);
            }
        } else {
            fresh.reset(new Slot[size]());
        }
        std::unique_ptr<Slot[]> old = std::move(m_slots);
        m_slots = std::move(fresh);
        m_mask = size - 1;
        m_shift = 64 - bits;
        m_limit = size / 2;
        if (!old) return;
        for (size_t k = 0; k < oldSize; ++k) {
            if (!old[k].used()) continue;
            size_t i = home(old[k].key());
            while (m_slots[i].used()) i = (i + 1) & m_mask;
            m_slots[i] = old[k];
        }
    }

    std::unique_ptr<Slot[]> m_slots;
    size_t m_mask = 0;
    int m_shift = 64;
    size_t m_used = 0;
    size_t m_limit = 0;  // the table grows before it holds more keys than this
};

// A set of non-zero 64-bit keys (NetIDs, object addresses): a file holds
// tens of thousands of commands, a slide hundreds of items, and each costs a
// probe or two here.
class KeySet {
public:
    explicit KeySet(size_t expected = 0) { m_keys.reserve(expected); }

    // Adds the key (never 0); false when it was there already.
    bool insert(uint64_t key) {
        bool added = false;
        m_keys.findOrAdd(key, added).value = key;
        return added;
    }
    size_t size() const { return m_keys.size(); }

private:
    struct Slot {
        using Key = uint64_t;
        uint64_t value = 0;  // 0 marks a free slot
        bool used() const { return value != 0; }
        uint64_t key() const { return value; }
        static uint64_t hash(uint64_t key) { return key; }
    };
    OpenTable<Slot> m_keys;
};

} // namespace kp
