#include "canvas/commands/KpPlaybackTimeline.h"

#include <algorithm>
#include <limits>
#include <map>

namespace kp::playback {
namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// base + (value - origin), computed without wrapping and never below `floor`.
uint64_t shifted(uint64_t value, uint64_t origin, uint64_t base, uint64_t floor) {
    if (value >= origin) {
        const uint64_t d = value - origin;
        return d > kMax - base ? kMax : base + d;
    }
    const uint64_t back = origin - value;
    return back >= base || base - back < floor ? floor : base - back;
}

uint64_t duration(const KpRecordedTimes& t) { return t.end > t.start ? t.end - t.start : 0; }

uint64_t plus(uint64_t a, uint64_t b) { return b > kMax - a ? kMax : a + b; }
uint64_t minus(uint64_t a, uint64_t b) { return b > a ? 0 : a - b; }

// The entries seen so far by their end (an end before its start counts as
// the start), asked for the earliest entry with the latest end not after a
// start. Asked with starts in order (recorded times, and any sorted
// timeline), an end once not after a start stays so for every later one: the
// ends wait in a heap until they become due and only the best due one is
// kept. Starts out of order switch to a search of every end by value. Either
// way a timeline of n entries links in n log n, not n squared.
class EndIndex {
public:
    explicit EndIndex(size_t expected = 0) {
        m_seen.reserve(expected);
        m_pending.reserve(expected);
    }
    // The earliest entry with the latest end not after `start`; -1 none.
    int latestNotAfter(uint64_t start) {
        if (!m_searching && start < m_lastStart) {
            m_searching = true;
            for (const Seen& s : m_seen) m_byEnd.try_emplace(s.end, s.index);
        }
        if (m_searching) {
            auto it = m_byEnd.upper_bound(start);
            return it == m_byEnd.begin() ? -1 : std::prev(it)->second;
        }
        m_lastStart = start;
        while (!m_pending.empty() && m_pending.front().end <= start) {
            std::pop_heap(m_pending.begin(), m_pending.end(), later);
            const Seen due = m_pending.back();
            m_pending.pop_back();
            if (m_best < 0 || due.end > m_bestEnd || (due.end == m_bestEnd && due.index < m_best)) {
                m_best = due.index;
                m_bestEnd = due.end;
            }
        }
        return m_best;
    }
    void add(int index, uint64_t start, uint64_t end) {
        const Seen seen{std::max(end, start), index};
        m_seen.push_back(seen);
        if (m_searching) {
            m_byEnd.try_emplace(seen.end, index);
            return;
        }
        m_pending.push_back(seen);
        std::push_heap(m_pending.begin(), m_pending.end(), later);
    }

private:
    struct Seen {
        uint64_t end;
        int index;
    };
    // The heap's order: the earliest end (then the earliest entry) on top.
    static bool later(const Seen& a, const Seen& b) { return a.end != b.end ? a.end > b.end : a.index > b.index; }

    std::vector<Seen> m_seen;
    std::vector<Seen> m_pending;
    int m_best = -1;
    uint64_t m_bestEnd = 0;
    uint64_t m_lastStart = 0;
    bool m_searching = false;
    std::map<uint64_t, int> m_byEnd;
};

} // namespace

int LatestEndingBefore(const std::vector<KpTimelineEntry>& entries, int k, uint64_t start) {
    EndIndex index;
    // One question: every end is due or not against the same start.
    for (int i = 0; i < k && size_t(i) < entries.size(); ++i) index.add(i, entries[size_t(i)].start, entries[size_t(i)].end);
    return index.latestNotAfter(start);
}

std::vector<KpTimelineEntry> BuildBatchTimeline(const std::vector<KpRecordedTimes>& times, bool unbatched,
                                                uint64_t now, uint64_t leadIn) {
    std::vector<KpTimelineEntry> entries;
    if (times.empty()) return entries;
    entries.reserve(times.size());
    const uint64_t t0 = times.front().start;
    const uint64_t base = plus(now, leadIn);
    EndIndex recorded(times.size());
    for (size_t k = 0; k < times.size(); ++k) {
        KpTimelineEntry entry;
        entry.command = int(k);
        entry.start = shifted(times[k].start, t0, base, now);
        entry.end = plus(entry.start, duration(times[k]));
        // Dependencies follow the recorded times.
        entry.dependency = recorded.latestNotAfter(times[k].start);
        recorded.add(int(k), times[k].start, times[k].end);
        if (unbatched && k > 0) {
            const int previous = int(k) - 1;
            if (entry.dependency != previous) {
                entry.dependency = previous;
                if (times[k - 1].end > times[k].start) {
                    const uint64_t length = entry.end - entry.start;
                    entry.start = plus(shifted(times[k - 1].end, t0, base, now), kOverlapShift);
                    entry.end = plus(entry.start, length);
                }
            }
            const KpTimelineEntry& before = entries.back();
            if (before.end > entry.start) {
                const uint64_t length = entry.end - entry.start;
                entry.start = before.end;
                entry.end = plus(entry.start, length);
            }
        }
        entries.push_back(entry);
    }
    return entries;
}

void CapPauses(std::vector<KpTimelineEntry>& entries, uint64_t cap) {
    // Cutting a pause moves every later entry back by the cut; the cuts are
    // summed as the walk goes, so each entry is moved once. Moving never
    // goes below 0, and moving by a sum is the same as moving by its parts
    // one after the other.
    uint64_t moved = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
        KpTimelineEntry& entry = entries[i];
        entry.start = minus(entry.start, moved);
        entry.end = minus(entry.end, moved);
        const uint64_t allowed = plus(entries[i - 1].end, cap);
        if (entry.start <= allowed) continue;
        const uint64_t cut = entry.start - allowed;
        entry.start -= cut;
        entry.end = minus(entry.end, cut);
        moved = plus(moved, cut);
    }
}

void SortAndLink(std::vector<KpTimelineEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KpTimelineEntry& a, const KpTimelineEntry& b) { return a.start < b.start; });
    EndIndex index(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        entries[k].dependency = index.latestNotAfter(entries[k].start);
        index.add(int(k), entries[k].start, entries[k].end);
    }
}

KpLessonTimeline BuildLessonTimeline(const std::vector<KpRecordedTimes>& times, uint64_t recordingStart,
                                     uint64_t now) {
    KpLessonTimeline lesson;
    if (times.empty()) {
        lesson.soundStart = lesson.clockStart = now;
        return lesson;
    }
    const uint64_t t0 = times.front().start;
    lesson.entries.reserve(times.size());
    for (size_t k = 0; k < times.size(); ++k) {
        KpTimelineEntry entry;
        entry.command = int(k);
        entry.start = shifted(times[k].start, t0, now, now);
        entry.end = plus(entry.start, duration(times[k]));
        lesson.entries.push_back(entry);
    }
    // A recording start of 0 (an old file) starts the sound with the first command.
    lesson.soundStart = recordingStart ? shifted(recordingStart, t0, now, 0) : now;
    SortAndLink(lesson.entries);
    lesson.clockStart = std::min(lesson.soundStart, lesson.entries.front().start);
    return lesson;
}

} // namespace kp::playback
