#include "canvas/commands/KpPlaybackTimeline.h"

#include <algorithm>
#include <limits>

namespace kp::playback {
namespace {

// base + (value - origin), computed without wrapping and never below `floor`.
uint64_t shifted(uint64_t value, uint64_t origin, uint64_t base, uint64_t floor) {
    if (value >= origin) {
        const uint64_t d = value - origin;
        return d > std::numeric_limits<uint64_t>::max() - base ? std::numeric_limits<uint64_t>::max() : base + d;
    }
    const uint64_t back = origin - value;
    return back >= base || base - back < floor ? floor : base - back;
}

uint64_t duration(const KpRecordedTimes& t) { return t.end > t.start ? t.end - t.start : 0; }

uint64_t plus(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

template <typename Seq, typename Start, typename End>
int latestEnding(const Seq& seq, int k, uint64_t start, Start startOf, End endOf) {
    int best = -1;
    uint64_t bestEnd = 0;
    for (int i = k - 1; i >= 0; --i) {
        const uint64_t e = std::max(endOf(seq[size_t(i)]), startOf(seq[size_t(i)]));
        if (e > start) continue;
        // Searching backwards, an equal end moves the choice to the earlier one.
        if (best < 0 || e >= bestEnd) {
            best = i;
            bestEnd = e;
        }
    }
    return best;
}

} // namespace

int LatestEndingBefore(const std::vector<KpTimelineEntry>& entries, int k, uint64_t start) {
    return latestEnding(
        entries, k, start, [](const KpTimelineEntry& e) { return e.start; },
        [](const KpTimelineEntry& e) { return e.end; });
}

std::vector<KpTimelineEntry> BuildBatchTimeline(const std::vector<KpRecordedTimes>& times, bool unbatched,
                                                uint64_t now, uint64_t leadIn) {
    std::vector<KpTimelineEntry> entries;
    if (times.empty()) return entries;
    entries.reserve(times.size());
    const uint64_t t0 = times.front().start;
    const uint64_t base = plus(now, leadIn);
    for (size_t k = 0; k < times.size(); ++k) {
        KpTimelineEntry entry;
        entry.command = int(k);
        entry.start = shifted(times[k].start, t0, base, now);
        entry.end = plus(entry.start, duration(times[k]));
        entry.dependency = latestEnding(
            times, int(k), times[k].start, [](const KpRecordedTimes& t) { return t.start; },
            [](const KpRecordedTimes& t) { return t.end; });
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
    for (size_t i = 1; i < entries.size(); ++i) {
        const uint64_t allowed = plus(entries[i - 1].end, cap);
        if (entries[i].start < allowed) continue;
        const uint64_t delta = entries[i].start - allowed;
        if (delta == 0) continue;
        for (size_t j = i; j < entries.size(); ++j) {
            entries[j].start -= std::min(delta, entries[j].start);
            entries[j].end -= std::min(delta, entries[j].end);
        }
    }
}

void SortAndLink(std::vector<KpTimelineEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KpTimelineEntry& a, const KpTimelineEntry& b) { return a.start < b.start; });
    for (size_t k = 0; k < entries.size(); ++k)
        entries[k].dependency = LatestEndingBefore(entries, int(k), entries[k].start);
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
