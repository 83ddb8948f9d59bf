// The timeline arithmetic: lead-in, pause cap, the overlap shift of
// commands stored without a batch, dependencies, and bad recorded times.
#include "canvas/commands/KpPlaybackTimeline.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using namespace kp::playback;

namespace {

constexpr uint64_t ms = kNsPerMs;
// Far above zero, so times that fall before it, such as the lesson's sound start at kNow - 2000
// ms, don't wrap the unsigned value.
constexpr uint64_t kNow = 5000000 * ms;

// Runs the three steps in the order they depend on: pauses are cut between neighbours in recorded
// order, and only then are entries sorted and linked, so the dependencies returned are positions
// in the sorted list.
std::vector<KpTimelineEntry> batch(const std::vector<KpRecordedTimes>& times, bool unbatched) {
    std::vector<KpTimelineEntry> t = BuildBatchTimeline(times, unbatched, kNow);
    CapPauses(t);
    SortAndLink(t);
    return t;
}

} // namespace

TEST(PlaybackTimeline, BatchEntriesFollowTheRecordedRhythm) {
    struct Case {
        const char* name;
        std::vector<KpRecordedTimes> times;  // milliseconds
        bool unbatched;
        std::vector<std::pair<uint64_t, uint64_t>> expected;  // ms after now + lead-in
        // Index of the entry with the latest end at or before this one's start, or -1 if none has
        // ended by then.
        std::vector<int> dependencies;
    };
    // First case traced: the second stroke may start at most 2000 ms after 1500, so it moves from
    // 11500 to 3500, and its end moves by the same 8000 to 4000. In the chained case the second
    // entry moves to 3000 + 1000 = 4000 and ends at 5000; the third starts exactly there, with no
    // further second added, and touching still counts as a dependency.
    const Case cases[] = {
        {"two strokes 10 s apart: the pause is cut to 2 s", {{0, 1500}, {11500, 12000}}, false,
         {{0, 1500}, {3500, 4000}}, {-1, 0}},
        {"short pauses stay", {{0, 500}, {1000, 1200}, {2000, 2500}}, false, {{0, 500}, {1000, 1200}, {2000, 2500}},
         {-1, 0, 1}},
        {"overlap in a batch: both play together", {{0, 3000}, {1000, 2000}}, false, {{0, 3000}, {1000, 2000}},
         {-1, -1}},
        {"overlap without batch: 1 s after the predecessor's end", {{0, 3000}, {1000, 2000}}, true,
         {{0, 3000}, {4000, 5000}}, {-1, 0}},
        {"without batch, a second overlap chains behind the moved entry", {{0, 3000}, {1000, 2000}, {1500, 2500}}, true,
         {{0, 3000}, {4000, 5000}, {5000, 6000}}, {-1, 0, 1}},
        {"an end before the start lasts nothing", {{0, 100}, {400, 200}}, false, {{0, 100}, {400, 400}}, {-1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<KpRecordedTimes> times;
        // The table is in milliseconds, the timeline in nanoseconds.
        for (const KpRecordedTimes& t : c.times) times.push_back({t.start * ms, t.end * ms});
        const std::vector<KpTimelineEntry> t = batch(times, c.unbatched);
        ASSERT_EQ(t.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].start, kNow + kLeadIn + c.expected[i].first * ms) << c.name << " entry " << i;
            EXPECT_EQ(t[i].end, kNow + kLeadIn + c.expected[i].second * ms) << c.name << " entry " << i;
            EXPECT_EQ(t[i].dependency, c.dependencies[i]) << c.name << " entry " << i;
        }
    }
}

TEST(PlaybackTimeline, BadRecordedTimesGiveAnOrderedTimelineNeverBeforeNow) {
    // These values are already nanoseconds. A start earlier than the first one, or one close to
    // UINT64_MAX, would wrap if offsets were taken or added without care.
    const std::vector<std::vector<KpRecordedTimes>> cases = {
        {{0, 0}, {7000000 * ms, 7000100 * ms}},             // a start time of 0 before real ones
        {{7000000 * ms, 7000100 * ms}, {0, 0}},             // one after
        {{9000 * ms, 9500 * ms}, {3000 * ms, 3100 * ms}, {6000 * ms, 6100 * ms}},  // out of order
        {{UINT64_MAX - 10, UINT64_MAX}, {1, 2}},            // at the ends of the range
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        for (bool unbatched : {false, true}) {
            const std::vector<KpTimelineEntry> t = batch(cases[n], unbatched);
            ASSERT_EQ(t.size(), cases[n].size()) << n;
            for (size_t i = 0; i < t.size(); ++i) {
                // The bound is kNow, not kNow + kLeadIn: with disordered times an entry may fall
                // inside the lead-in.
                EXPECT_GE(t[i].start, kNow) << n;
                EXPECT_GE(t[i].end, t[i].start) << n;
                if (i) {
                    EXPECT_GE(t[i].start, t[i - 1].start) << n;
                    EXPECT_LE(t[i].start, t[i - 1].end + kLeadIn) << n << ": no pause above 2 s";
                }
                // A link points only backwards, so no entry can wait for itself or in a circle.
                // The cast keeps the comparison signed; against a size_t, -1 would become a huge
                // number.
                EXPECT_LT(t[i].dependency, int(i)) << n;
            }
        }
    }
    EXPECT_TRUE(BuildBatchTimeline({}, false, kNow).empty());
}

TEST(PlaybackTimeline, LessonKeepsTheDistanceToTheSound) {
    // Recording began at 1000 ms; commands at 3000 and 9000 ms.
    const KpLessonTimeline l =
        BuildLessonTimeline({{3000 * ms, 4000 * ms}, {9000 * ms, 9500 * ms}}, 1000 * ms, kNow);
    ASSERT_EQ(l.entries.size(), 2u);
    // Unlike a batch, a lesson has no lead-in: its first command starts at once.
    EXPECT_EQ(l.entries[0].start, kNow);
    EXPECT_EQ(l.entries[1].start, kNow + 6000 * ms) << "lessons keep long pauses: the sound plays through them";
    // The first command was recorded 3000 - 1000 = 2000 ms into the sound, so the sound starts
    // that much before it.
    EXPECT_EQ(l.soundStart, kNow - 2000 * ms);
    EXPECT_EQ(l.clockStart, l.soundStart) << "the clock starts with the earlier of sound and first command";
    EXPECT_EQ(l.entries[1].dependency, 0);

    // A recording start of 0 means unknown. Taken as a real time it would put the sound 3000 ms
    // before the command.
    const KpLessonTimeline old = BuildLessonTimeline({{3000 * ms, 4000 * ms}}, 0, kNow);
    EXPECT_EQ(old.soundStart, kNow) << "no recording start: the sound starts with the first command";
    const KpLessonTimeline empty = BuildLessonTimeline({}, 1000 * ms, kNow);
    EXPECT_TRUE(empty.entries.empty());
}

namespace {
// The rules as first written: every link scans all earlier entries, every
// pause cut moves all later entries. Slow, and plainly right.
int scanLatestEnd(const std::vector<std::pair<uint64_t, uint64_t>>& seen, uint64_t start) {
    int best = -1;
    uint64_t bestEnd = 0;
    for (int i = 0; i < int(seen.size()); ++i) {
        // An end before its start counts as the start, as in the timeline.
        const uint64_t e = std::max(seen[size_t(i)].first, seen[size_t(i)].second);
        // The strict comparison leaves ties with the earlier entry. The test for best < 0 is
        // needed because an end of 0 is never greater than the initial bestEnd.
        if (e <= start && (best < 0 || e > bestEnd)) {
            best = i;
            bestEnd = e;
        }
    }
    return best;
}
} // namespace

TEST(PlaybackTimeline, LinksAndCutsMatchAFullScanForLargeAndDisorderedRecordings) {
    // Times on a coarse grid, so that equal ends (ties go to the earlier
    // entry) and equal starts are frequent; some recordings out of order.
    for (const bool disordered : {false, true})
        for (const bool unbatched : {false, true}) {
            // A fixed seed, from 7 to 10, for each combination makes a failure repeatable. Another
            // C library may give other numbers, so results are compared with the slow rules and
            // not with constants.
            std::srand(unbatched * 2 + disordered + 7);
            std::vector<KpRecordedTimes> times;
            uint64_t t = 1000 * ms;
            for (int i = 0; i < 1500; ++i) {
                // Starts advance by 0 to 1500 ms, and every 97th entry adds 30 s, which gives
                // CapPauses long gaps to cut.
                t += uint64_t(std::rand() % 4) * 500 * ms + (i % 97 == 0 ? 30000 * ms : 0);
                uint64_t start = t;
                // Only this entry's start is pulled back, by up to 3500 ms; t itself keeps rising.
                if (disordered && std::rand() % 5 == 0) start -= std::min(start, uint64_t(std::rand() % 8) * 500 * ms);
                // About one entry in nine ends 500 ms before it starts.
                const uint64_t end = std::rand() % 9 == 0 ? start - std::min(start, 500 * ms)
                                                           : start + uint64_t(std::rand() % 12) * 500 * ms;
                times.push_back({start, end});
            }
            const std::string label = std::string(unbatched ? "unbatched" : "batched") + (disordered ? ", disordered" : "");

            std::vector<KpTimelineEntry> built = BuildBatchTimeline(times, unbatched, kNow);
            std::vector<std::pair<uint64_t, uint64_t>> recorded;
            for (size_t k = 0; k < times.size(); ++k) {
                const int scanned = scanLatestEnd(recorded, times[k].start);
                // Entries without a batch form a chain, each linked to its direct predecessor
                // whatever the times say. The links are checked against the recorded times, not
                // the shifted ones.
                const int expected = unbatched && k > 0 ? int(k) - 1 : scanned;
                ASSERT_EQ(built[k].dependency, expected) << label << ", entry " << k;
                recorded.push_back({times[k].start, times[k].end});
            }

            std::vector<KpTimelineEntry> cut = built;
            CapPauses(cut);
            std::vector<KpTimelineEntry> slow = built;
            for (size_t i = 1; i < slow.size(); ++i) {
                const uint64_t allowed = slow[i - 1].end + kLeadIn;
                // Also keeps the unsigned subtraction below from wrapping when entries overlap or
                // run out of order.
                if (slow[i].start <= allowed) continue;
                const uint64_t delta = slow[i].start - allowed;
                // Moving the whole tail keeps later distances intact, so the next round compares
                // with an end that has already moved.
                for (size_t j = i; j < slow.size(); ++j) {
                    slow[j].start -= std::min(delta, slow[j].start);
                    slow[j].end -= std::min(delta, slow[j].end);
                }
            }
            for (size_t i = 0; i < cut.size(); ++i) {
                ASSERT_EQ(cut[i].start, slow[i].start) << label << ", entry " << i;
                ASSERT_EQ(cut[i].end, slow[i].end) << label << ", entry " << i;
            }

            // Sorting comes after the comparison above, which pairs entries by their recorded
            // position.
            SortAndLink(cut);
            std::vector<std::pair<uint64_t, uint64_t>> sorted;
            for (size_t k = 0; k < cut.size(); ++k) {
                if (k > 0) {
                    ASSERT_LE(cut[k - 1].start, cut[k].start) << label;
                }
                ASSERT_EQ(cut[k].dependency, scanLatestEnd(sorted, cut[k].start)) << label << ", sorted entry " << k;
                // The library's own search, given the k entries before this one, must agree with
                // the link SortAndLink stored.
                ASSERT_EQ(LatestEndingBefore(cut, int(k), cut[k].start), cut[k].dependency) << label;
                sorted.push_back({cut[k].start, cut[k].end});
            }
        }
}
