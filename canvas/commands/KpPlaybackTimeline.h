// The timeline of a playback: when each recorded command starts and ends on
// the playback clock, and which earlier command it waits for. Pure
// arithmetic on recorded times, so it is the same whatever clock runs it.
#pragma once

#include <cstdint>
#include <vector>

namespace kp::playback {

constexpr uint64_t kNsPerMs = 1000000ull;
// The offset of a batch's first command, and the longest pause kept.
constexpr uint64_t kLeadIn = 2000000000ull;
// A command stored without batch that overlaps its predecessor begins this
// long after the predecessor's recorded end.
constexpr uint64_t kOverlapShift = 1000000000ull;

// The recorded times of one command (nanoseconds).
struct KpRecordedTimes {
    uint64_t start = 0;
    uint64_t end = 0;
};

struct KpTimelineEntry {
    uint64_t start = 0;   // on the playback clock
    uint64_t end = 0;
    int dependency = -1;  // index of the entry it waits for, -1 none
    int command = 0;      // index of the command in the played list
};

// Among entries [0, k), the one with the latest end not after `start`
// (ties: the earlier one); -1 when none.
int LatestEndingBefore(const std::vector<KpTimelineEntry>& entries, int k, uint64_t start);

// The timeline of one batch prepared at `now`: the first command starts
// at now + leadIn and the others keep their recorded distance. `unbatched`
// (the batch of number 0: commands stored without a batch) chains each
// command to its predecessor and moves overlapping ones behind it. Times
// out of order or zero never move an entry before `now`, and an end before
// its start is read as the start.
std::vector<KpTimelineEntry> BuildBatchTimeline(const std::vector<KpRecordedTimes>& times, bool unbatched,
                                                uint64_t now, uint64_t leadIn = kLeadIn);

// Pauses of at least `cap` between an entry and the previous one's end are
// cut to exactly `cap`, moving every later entry by the same amount.
void CapPauses(std::vector<KpTimelineEntry>& entries, uint64_t cap = kLeadIn);

// Sorts by start (stable) and links each entry again to the earlier entry
// with the latest end not after its start.
void SortAndLink(std::vector<KpTimelineEntry>& entries);

// The timeline of a lesson replayed from `now`: every command keeps its
// distance to the first one (C = now - first start), linked as above and
// sorted. `soundStart` (the recording's start) is mapped by the same shift;
// `clockStart` is where the playback clock begins (the earlier of the
// sound and the first entry).
struct KpLessonTimeline {
    std::vector<KpTimelineEntry> entries;
    uint64_t soundStart = 0;
    uint64_t clockStart = 0;
};
KpLessonTimeline BuildLessonTimeline(const std::vector<KpRecordedTimes>& times, uint64_t recordingStart,
                                     uint64_t now);

} // namespace kp::playback
