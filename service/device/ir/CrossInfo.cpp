/*
 * Turns the lines of one frame into cross points and into groups of points that could be the real
 * touches. RefreshAll rebuilds the lines first, crosses them per family, links each point to the
 * other family and to predicted touches, and then forms groups. A family whose pair flag is set
 * goes through a recursive search that shares the lines' use counts with CLinesInfo; an unflagged
 * one gets a single group if its point count equals the number of active points. Results stay
 * valid until the next RefreshAll.
 */
#include "service/device/ir/CrossInfo.h"

#include "service/device/ir/IRTouchEngine.h"
#include "service/pen/PubMap.h"

#include <cmath>
#include <cstdlib>

namespace irtouch {

namespace {
constexpr int kPartnerReach = 400;
constexpr int kSlotReach = 1500;
constexpr int kCloseFlagReach = 2000;
} // namespace

// The factors 10 and 0.01 cancel, so this is the plain distance: (3, 4) gives 10 * sqrt(0.25) = 5.
// Multiplying as double keeps large differences from overflowing int.
double Distance(int dx, int dy) { return 10.0 * std::sqrt(0.01 * (double(dx) * dx + double(dy) * dy)); }

CCrossInfo::CCrossInfo(IRTouchEngine* engine) : m_engine(engine) {
    // Bytes of 0xff make every int16_t member -1, the mark for an unused place.
    std::memset(m_groups, 0xff, sizeof m_groups);
}

int CCrossInfo::GetCross(int index, CROSSINFO* out) const {
    if (index < 0 || index >= m_crossCount || out == nullptr)
        return 0;
    *out = m_crosses[index];
    return 1;
}

CrossCounts CCrossInfo::GetCounts() const {
    CrossCounts c;
    c.red = m_familyCount[0];
    c.green = m_familyCount[1];
    c.redGroups = m_groupCount[0];
    c.greenGroups = m_groupCount[1];
    c.flag1 = m_flags[0];
    c.flag2 = m_flags[1];
    return c;
}

int CCrossInfo::RefreshAll() {
    m_crossCount = 0;
    for (int f = 0; f < 2; ++f) {
        m_familyCount[f] = 0;
        m_groupCount[f] = 0;
        m_groupSize[f] = 0;
    }
    CLinesInfo& lines = m_engine->lines;
    lines.RefreshAll();
    m_flags[0] = lines.pairFlag(2);
    m_flags[1] = lines.pairFlag(3);
    const bool xOnly = settings[kRcvSideMode] == 1;
    for (int i = 0; i < lines.StoredLines() && m_crossCount < kMaxCross; ++i) {
        const LINEINFO& a = lines.line(i);
        // Only directions 0 and 1 may lead a pair. The partner is then direction 2 or 3, so a pair
        // is met once and lineDir serves as the family index.
        if (a.kind == 9 || (a.lineDir != 0 && a.lineDir != 1))
            continue;
        for (int j = 0; j < lines.StoredLines() && m_crossCount < kMaxCross; ++j) {
            const LINEINFO& b = lines.line(j);
            if (b.kind == 9 || b.lineDir != a.lineDir + 2)
                continue;
            POINT pt{0, 0};
            if (!Pub_LineCrossPoint(a.rx, a.ry, a.sx, a.sy, b.rx, b.ry, b.sx, b.sy, &pt))
                continue;
            if (pt.x <= 0 || pt.y <= 0)
                continue;
            CROSSINFO c;
            c.lineA = i;
            c.lineB = j;
            c.family = a.lineDir;
            c.x = int(pt.x);
            c.y = int(pt.y);
            // Holds for two lines that nearly retrace each other in x. With a.sx 1000, b.rx 1200,
            // a.rx 1500 and b.sx 2100 the sum is 200 + 600 = 800, below 2000. MarkNearest then
            // compares such a point by x alone.
            if (xOnly && std::abs(a.sx - b.rx) + std::abs(a.rx - b.sx) < kCloseFlagReach)
                c.closeFlag = 1;
            m_crosses[m_crossCount++] = c;
            ++m_familyCount[c.family];
        }
    }
    // Needs the complete list, as points of one family look for partners in the other.
    MarkNearest();
    const int n = lines.GetActPointNum();
    for (int f = 0; f < 2; ++f) {
        m_groupSize[f] = n;
        if (lines.pairFlag(f)) {
            if (n > 0 && n <= kGroupMembers)
                SearchGroups(f, 0, n);
            lines.ResetUseCounts();
        } else if (m_familyCount[f] == n && n > 0) {
            SetSingleGroup(f);
        }
    }
    return m_crossCount > 0 ? 1 : 0;
}

void CCrossInfo::SetSingleGroup(int family) {
    int k = 0;
    for (int i = 0; i < m_crossCount && k < kGroupMembers; ++i)
        if (m_crosses[i].family == family)
            m_groups[family][0][k++] = int16_t(i);
    for (int j = k; j < kGroupMembers; ++j)
        m_groups[family][0][j] = -1;
    m_groupCount[family] = 1;
    m_groupSize[family] = k;
}

void CCrossInfo::MarkNearest() {
    const CPrePoints& points = m_engine->points;
    for (int i = 0; i < m_crossCount; ++i) {
        CROSSINFO& c = m_crosses[i];
        // Starting at the reach makes it a strict limit: offsets of 300 and 300 pass the box test
        // below, but their distance of about 424 is refused. Equal distances keep the lower index.
        c.nearDist = kPartnerReach;
        c.nearIdx = -1;
        for (int j = 0; j < m_crossCount; ++j) {
            const CROSSINFO& o = m_crosses[j];
            if (o.family == c.family)
                continue;
            const bool flagged = c.closeFlag || o.closeFlag;
            const int dx = o.x - c.x, dy = flagged ? 0 : o.y - c.y;
            if (std::abs(dx) >= kPartnerReach || std::abs(dy) >= kPartnerReach)
                continue;
            const double d = Distance(dx, dy);
            if (d < c.nearDist) {
                c.nearDist = d;
                c.nearIdx = j;
            }
        }
        // Stays 9000 when no predicted touch is near; a real result is at most about 2121, the
        // diagonal of the 1500 reach.
        c.slotDist = 9000;
        for (int id = 1; id < CPrePoints::kSlots; ++id) {
            int px = 0, py = 0;
            if (!points.predicted(id, &px, &py))
                continue;
            const int dx = px - c.x, dy = c.closeFlag ? 0 : py - c.y;
            if (std::abs(dx) > kSlotReach || std::abs(dy) > kSlotReach)
                continue;
            c.slotDist = std::min(c.slotDist, Distance(dx, dy));
        }
    }
}

// Backtracking search: each level adds one unused point whose two lines can still take a use, and
// gives it back before trying the next. At the last level the first fitting point ends the loop,
// so one choice of n - 1 points yields at most one group.
void CCrossInfo::SearchGroups(int family, int depth, int n) {
    // The line uses of the chosen points are kept up to date as points are
    // chosen and given back, which is the same as counting them afresh for
    // every candidate.
    CLinesInfo& lines = m_engine->lines;
    if (depth == 0) {
        lines.ResetUseCounts();
        std::memset(m_workKey, 0, sizeof m_workKey);
        // A new generation makes all older table entries count as free, which saves clearing the
        // table for each search.
        ++m_visitGeneration;
    } else if (!FirstVisit()) {
        // The same points chosen in another order: everything below was
        // searched already and would only repeat stored groups.
        return;
    }
    for (int i = 0; i < m_crossCount; ++i) {
        if (m_groupCount[family] >= kMaxGroups)
            return;
        const CROSSINFO& c = m_crosses[i];
        if (c.family != family || (m_workKey[i >> 6] >> (i & 63) & 1u))
            continue;
        if (!lines.IsLineUsable(c.lineA) || !lines.IsLineUsable(c.lineB))
            continue;
        m_work[depth] = i;
        ++lines.line(c.lineA).useCount;
        ++lines.line(c.lineB).useCount;
        m_workKey[i >> 6] |= uint64_t(1) << (i & 63);
        if (depth + 1 == n)
            AddGroup(family, n);
        else
            SearchGroups(family, depth + 1, n);
        // The key bit and both use counts must be taken back before any return, or the calling
        // level would go on with wrong counts.
        m_workKey[i >> 6] &= ~(uint64_t(1) << (i & 63));
        --lines.line(c.lineA).useCount;
        --lines.line(c.lineB).useCount;
        if (depth + 1 == n)
            return;
    }
}

bool CCrossInfo::FirstVisit() {
    uint64_t h = 1469598103934665603ull;
    for (uint64_t w : m_workKey)
        h = (h ^ w) * 1099511628211ull;
    for (int probe = 0; probe < 16; ++probe) {
        // The mask works as a modulo only while kVisits is a power of two. Up to 16 neighbouring
        // places are tried before the table counts as crowded.
        Visit& v = m_visits[(h + uint64_t(probe)) & (kVisits - 1)];
        if (v.generation != m_visitGeneration) {
            v.generation = m_visitGeneration;
            std::memcpy(v.key, m_workKey, sizeof m_workKey);
            return true;
        }
        if (std::memcmp(v.key, m_workKey, sizeof m_workKey) == 0)
            return false;
    }
    return true; // table crowded: search again rather than guess
}

bool CCrossInfo::FindGroup(int family, int n) const {
    (void)n;
    for (int g = 0; g < m_groupCount[family]; ++g)
        if (std::memcmp(m_groupKey[family][g], m_workKey, sizeof m_workKey) == 0)
            return true;
    return false;
}

void CCrossInfo::AddGroup(int family, int n) {
    // The key ignores the order of choice, so a set reached again after a crowded table is not
    // stored twice.
    if (m_groupCount[family] >= kMaxGroups || FindGroup(family, n))
        return;
    int16_t* g = m_groups[family][m_groupCount[family]];
    for (int k = 0; k < kGroupMembers; ++k)
        g[k] = k < n ? int16_t(m_work[k]) : int16_t(-1);
    std::memcpy(m_groupKey[family][m_groupCount[family]], m_workKey, sizeof m_workKey);
    ++m_groupCount[family];
}

} // namespace irtouch
