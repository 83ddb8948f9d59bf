/*
 * Turns one frame's crossings between light paths into touch points and follows those points from
 * frame to frame under steady ids. RefreshAll drives a frame: it has the crossings rebuilt,
 * GetOneSuitablePrepoint fills the candidate list m_pre, and PostProcess hands the candidates to
 * the track slots and emits the records. A slot goes from free (state 2) to pending (state 0) to
 * reported (state 1); ids start at 1 because 0 asks AddCurPoint for a new slot. The predictions
 * AddCurPoint leaves behind steer the next frame's matching, so frames must arrive in order. The
 * search methods also share the engine's line use counts, which they raise as points are found.
 */
#include "service/device/ir/PrePoints.h"

#include "service/device/ir/IRTouchEngine.h"
#include "service/pen/PubMap.h"
#include "service/pen/ServiceLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace irtouch {

namespace {
constexpr const char* kRefreshTag = "CPrePoints::RefreshAll";
constexpr const char* kChooseTag = "CPrePoints::GetOneSuitablePrepoint";
constexpr const char* kCloseTag = "CPrePoints::FindTheMostClose";
constexpr const char* kGrpTag = "CPrePoints::PointGrpMethod";
constexpr const char* kCurTag = "CPrePoints::AddCurPoint";
constexpr const char* kPostTag = "CPrePoints::PostProcess";
constexpr double kPartnerMax = 300;
// Starting value of both group searches, so a group whose distance sum reaches 20000 is refused
// even when it has no rival.
constexpr double kGroupSumMax = 20000;
constexpr double kSlotMax = 900;
// Looser than kSlotMax: it discards a whole red group in the direct match, while kSlotMax drops
// single crossings when pairs are built one by one.
constexpr double kSlotRuleOut = 1200;
constexpr double kPairMax = 200;
constexpr double kPairScoreMax = 5000;
constexpr double kMatchMax = 90000;
// A candidate matched from farther away than this starts a new touch instead of dragging the old
// one across the screen.
constexpr int kNewTouchJump = 2000;
// Affects logging alone; a step that changes by more than this is still accepted.
constexpr int kStepJump = 500;
constexpr double kTrackReach = 1000;
constexpr int kEdgeReach = 1500;

int clampLogical(int v) { return std::clamp(v, 0, kLogical); }
} // namespace

CPrePoints::CPrePoints(IRTouchEngine* engine) : m_engine(engine) { Reset(); }

// The -1 positions mean "none yet": AddCurPoint reads them as zero movement, and PostProcess will
// not extrapolate a slot that still has them. Anything to be reported about the touch must be
// queued before this call, which wipes its position.
void CPrePoints::FreeSlot(int id) {
    m_track[id] = TRACKSLOT{};
    m_track[id].id = id;
    for (int k = 0; k < 2; ++k)
        m_lastPos[id][k] = m_prevPos[id][k] = m_predPos[id][k] = -1;
}

void CPrePoints::Reset() {
    m_prePointNum = 0;
    m_outCount = 0;
    m_lastOutCount = 0;
    m_activeSlots = 0;
    for (int id = 0; id < kSlots; ++id)
        FreeSlot(id);
    m_singleMode = false;
    m_singleEnterCount = 0;
    m_singleMissCount = 0;
    m_newDownWait = 0;
}

// Pending slots have a prediction too, so they count here as well as reported ones. On false, x
// and y are left untouched.
bool CPrePoints::predicted(int id, int* x, int* y) const {
    if (id < 1 || id >= kSlots || m_track[id].state == 2)
        return false;
    *x = m_predPos[id][0];
    *y = m_predPos[id][1];
    return true;
}

int CPrePoints::trackedCount() const {
    int n = 0;
    for (int id = 1; id < kSlots; ++id)
        n += tracked(id) ? 1 : 0;
    return n;
}

// Queues a record for the frame; a record beyond kSlots is dropped silently. The queue is emitted
// by PostProcess, or by SingleTouchFallback when it takes over.
void CPrePoints::AddOutput(int id, int type, int x, int y) {
    if (m_outCount >= kSlots)
        return;
    m_out[m_outCount++] = TouchRecord{id, type, x, y};
}

// Returns 1 when the frame went through to PostProcess, and 0 when it was given to the bulk
// handling, held back, or dealt with by the single-touch mode.
int CPrePoints::RefreshAll() {
    const CBaseInfo& base = m_engine->base;
    // Too many changed signals for a touch frame. Leaving before the crossings are rebuilt keeps
    // the slots and their miss counts as the last processed frame left them.
    if (base.changeCount() > settings[kMaxChangeNum]) {
        WriteDebugLog(LOG_CHANNEL_PUB, kRefreshTag, 6, "   信号变化总数量：%d, 启动自适应处理 ！！！！",
                      base.changeCount());
        m_engine->bulk.SetStatus(1);
        return 0;
    }
    m_prePointNum = 0;
    CCrossInfo& cross = m_engine->cross;
    cross.RefreshAll();
    const int n = m_engine->lines.GetActPointNum();
    m_activeSlots = trackedCount();
    // More touches than tracks: hold one frame so that the newcomers can settle before they are
    // matched. With one track and n = 2, this frame returns and the next goes on, since
    // m_newDownWait is then 1. A single touch is not delayed, because n must exceed 1.
    if (m_activeSlots < n && n > 1 && m_newDownWait == 0) {
        m_newDownWait = 1;
        WriteDebugLog(LOG_CHANNEL_PUB, kRefreshTag, 6, " New Points Down!!!!!");
        return 0;
    }
    m_newDownWait = 0;
    // When the fallback returns true it has already emitted what this frame needs, so PostProcess
    // must not run as well.
    if (settings[kMaxPointNum] == 2 && settings[kRcvSideMode] == 1 && SingleTouchFallback(n))
        return 0;
    const CrossCounts c = cross.GetCounts();
    if (n > 0) {
        WriteDebugLog(LOG_CHANNEL_PUB, kRefreshTag, 6, "  num1=%d, num2=%d, num3=%d, num4=%d, num5=%d, num6=%d", c.red,
                      c.green, c.redGroups, c.greenGroups, c.flag1, c.flag2);
        WriteDebugLog(LOG_CHANNEL_PUB, kRefreshTag, 6, "GetOneSuitablePrepoint(%d, %d, %d, %d, %d, %d)", c.red,
                      c.green, c.redGroups, c.greenGroups, c.flag1, c.flag2);
        GetOneSuitablePrepoint(c);
        if (settings[kRcvSideMode] == 1)
            RefineOnXEdges();
    }
    // Runs even with n = 0: this is where miss counts grow and lost touches are lifted, so
    // skipping empty frames would leave touches stuck down.
    PostProcess();
    return 1;
}

// Recomputes each candidate from the two outermost of its paths. It gathers up to four lines from
// the candidate's red and green crossings, picks those meeting y = 0 farthest left and farthest
// right, and moves the point to where these two cross. Candidates made with -1 for both crossings
// have no lines to gather and stay put.
void CPrePoints::RefineOnXEdges() {
    const CCrossInfo& cross = m_engine->cross;
    const CLinesInfo& lines = m_engine->lines;
    for (int k = 0; k < m_prePointNum; ++k) {
        PREPOINTINFO& p = m_pre[k];
        int found[4];
        int count = 0;
        for (int c : {p.red, p.green}) {
            if (c < 0 || c >= cross.crossCount())
                continue;
            for (int l : {cross.cross(c).lineA, cross.cross(c).lineB})
                if (l >= 0 && l < lines.StoredLines() && count < 4)
                    found[count++] = l;
        }
        WriteDebugLog(LOG_CHANNEL_PUB, kRefreshTag, 6, "  PrePoint %d , get lines : %d ", k, count);
        if (count < 2)
            continue;
        // Each line's x where it meets the y = 0 edge.
        int lowLine = -1, highLine = -1, lowX = 0, highX = 0;
        for (int i = 0; i < count; ++i) {
            const LINEINFO& l = lines.line(found[i]);
            WriteDebugLog(LOG_CHANNEL_PUB, kRefreshTag, 6, "     Line %d , (%5d, %5d) -> (%5d, %5d)", found[i], l.rx, l.ry,
                          l.sx, l.sy);
            // Takes whichever end lies on the y = 0 edge. The sender's y is not tested, so this
            // relies on one end of the line being there: a receiver at (3000, 0) gives 3000,
            // otherwise the sender's x counts.
            const int x = l.ry == 0 ? l.rx : l.sx;
            if (lowLine < 0 || x < lowX) {
                lowX = x;
                lowLine = found[i];
            }
            if (highLine < 0 || x > highX) {
                highX = x;
                highLine = found[i];
            }
        }
        // The comparisons above are strict, so lines with equal x leave the first one as both
        // lowest and highest. There is no second line to cross it with, and the point keeps its
        // place.
        if (lowLine == highLine)
            continue;
        const LINEINFO& a = lines.line(lowLine);
        const LINEINFO& b = lines.line(highLine);
        POINT pt{0, 0};
        // Without a crossing point the earlier position stays; otherwise the result is clamped,
        // since extended lines can meet outside the screen.
        if (Pub_LineCrossPoint(a.rx, a.ry, a.sx, a.sy, b.rx, b.ry, b.sx, b.sy, &pt)) {
            p.x = clampLogical(int(pt.x));
            p.y = clampLogical(int(pt.y));
        }
    }
}

// Two-state switch for panels set to two touches. Frames with three or more points lead into a
// mode that reports one point as id 1, type 8, bypassing the slots, until crossings have been
// missing for kLostFrames frames. Returns true while the frame belongs to that mode.
bool CPrePoints::SingleTouchFallback(int n) {
    CCrossInfo& cross = m_engine->cross;
    if (!m_singleMode) {
        // The count is raised only when n is at least 3, thanks to the short circuit. With
        // kConfirmFrames at 3, the third such frame switches over.
        if (n >= 3 && ++m_singleEnterCount >= settings[kConfirmFrames]) {
            m_outCount = 0;
            // Reported touches get their type 3 record before the slots are wiped, as the record
            // needs their position. Pending ones were never announced, so they are freed without
            // one.
            for (int id = 1; id < kSlots; ++id)
                if (m_track[id].state == 1)
                    AddOutput(id, 3, m_track[id].x, m_track[id].y);
            for (int id = 1; id < kSlots; ++id)
                FreeSlot(id);
            m_singleMode = true;
            m_singleMissCount = 0;
            m_singleX = m_singleY = -1;
            for (int i = 0; i < m_outCount; ++i)
                m_engine->Emit(m_out[i]);
            // The lifts have just gone out; zero here keeps the next PostProcess from sending
            // EmitPenLeft on their account.
            m_lastOutCount = 0;
            return true;
        }
        return false;
    }
    // A frame with a crossing clears the miss count, so the lost frames that end the mode have to
    // be consecutive. The type 9 record repeats the last stored position.
    if (cross.crossCount() > 0) {
        m_singleX = cross.cross(0).x;
        m_singleY = cross.cross(0).y;
        m_singleMissCount = 0;
        m_engine->Emit(TouchRecord{1, 8, m_singleX, m_singleY});
    } else if (++m_singleMissCount >= settings[kLostFrames]) {
        m_engine->Emit(TouchRecord{1, 9, m_singleX, m_singleY});
        m_singleMode = false;
        m_singleEnterCount = 0;
    }
    return true;
}

// Wraps a position and its crossing indices (-1 for none) as a candidate. A lower score is better.
// Returns 1 if the list grew and 0 if AddPrePoint merged the point into a neighbour or the list
// was full.
int CPrePoints::AddCandidate(int x, int y, int score, int red, int green) {
    PREPOINTINFO p;
    p.red = red;
    p.green = green;
    p.score = score;
    p.x = clampLogical(x);
    p.y = clampLogical(y);
    for (int c : {red, green})
        if (c >= 0)
            p.crosses[p.crossCount++] = c;
    const int before = m_prePointNum;
    AddPrePoint(p);
    if (m_prePointNum > before)
        WriteDebugLog(LOG_CHANNEL_PUB, kChooseTag, 6, "   AddtoPrelist (%d, %d) (%5d, %5d)", red, green, p.x, p.y);
    return m_prePointNum > before ? 1 : 0;
}

// Finds up to n candidates, going from the strictest method to the loosest. One touch has its own
// branch. Several touches are tried first as a red group whose partners form a green group, then
// as pairs built between groups, then as closest pairs without groups, and finally from raw line
// crossings. Each later step runs only if the earlier ones did not supply enough points.
void CPrePoints::GetOneSuitablePrepoint(const CrossCounts& counts) {
    const CCrossInfo& cross = m_engine->cross;
    CLinesInfo& lines = m_engine->lines;
    const int n = lines.GetActPointNum();
    const int total = counts.red + counts.green;
    WriteDebugLog(LOG_CHANNEL_PUB, kChooseTag, 6, "  totalCross = %d, actNum = %d", total, n);
    m_activeSlots = trackedCount();
    const bool xOnly = settings[kRcvSideMode] == 1;
    if (n == 1) {
        if (xOnly && counts.red > 0 && counts.green > 0 && cross.crossCount() >= 2) {
            const CROSSINFO& c0 = cross.cross(0);
            const CROSSINFO& c1 = cross.cross(1);
            // The crossing with the larger nearDist gives the position, and on a tie the first one
            // does. Indices 0 and 1 are passed along so that RefineOnXEdges can recompute the
            // point from the lines of both.
            const CROSSINFO& at = c0.nearDist < c1.nearDist ? c1 : c0;
            AddCandidate(at.x, at.y, 0, 0, 1);
        } else if ((counts.red > 0 && counts.green > 0) || total == 1) {
            double sx = 0, sy = 0;
            int used = 0;
            for (int i = 0; i < cross.crossCount(); ++i) {
                const CROSSINFO& c = cross.cross(i);
                // Outliers are dropped only when more than two crossings exist, since with two
                // there is no telling which one is off. With nearDist 120, 120 and 450, the third
                // is skipped and the point is the mean of the first two.
                if (total > 2 && c.nearDist > kPartnerMax) {
                    WriteDebugLog(LOG_CHANNEL_PUB, kChooseTag, 6, "  Dis-used point (%d/%d), dist=%7.2f", i, total,
                                  c.nearDist);
                    continue;
                }
                sx += c.x;
                sy += c.y;
                ++used;
            }
            // All crossings may have been dropped; the test avoids dividing by zero and leaves the
            // frame without a candidate.
            if (used > 0)
                AddCandidate(int(sx / used), int(sy / used), 0, -1, -1);
        } else {
            // Crossings of one colour only: fall back to the lines themselves. Scale 10 also
            // accepts lines that meet only when extended, so the result is checked against the
            // receiver area below.
            PointGrpMethod(10, 1);
            if (m_prePointNum > 0) {
                PREPOINTINFO& p = m_pre[0];
                bool keep = true;
                // Pulls a coordinate onto the nearer limit if it is within kEdgeReach, testing a
                // first, and otherwise marks the point for removal. With a limit at 0, a value of
                // 1200 becomes 0, while 1600 fails unless the other limit is close.
                auto snap = [&](int* v, int a, int b) {
                    if (std::abs(*v - a) <= kEdgeReach)
                        *v = a;
                    else if (std::abs(*v - b) <= kEdgeReach)
                        *v = b;
                    else
                        keep = false;
                };
                if (!lines.HasDirections(0, 1))
                    snap(&p.y, settings[kRcvAreaBottom], settings[kRcvAreaTop]);
                if (!lines.HasDirections(2, 3))
                    snap(&p.x, settings[kRcvAreaLeft], settings[kRcvAreaRight]);
                if (!keep)
                    m_prePointNum = 0;
            }
        }
        return;
    }

    // Several touches.
    CCrossInfo& groups = m_engine->cross;
    // Left at n while stored groups exist. If a colour has none, its crossings are made into one
    // group and the value becomes their count, so the direct match below goes ahead only if that
    // count is n too.
    int waitRed = n, waitGreen = n;
    if (counts.flag1 || counts.flag2 || (counts.redGroups > 1 && counts.greenGroups > 1)) {
        if (groups.groupCount(0) == 0) {
            groups.SetSingleGroup(0);
            waitRed = counts.red;
        }
        if (groups.groupCount(1) == 0) {
            groups.SetSingleGroup(1);
            waitGreen = counts.green;
        }
        WriteDebugLog(LOG_CHANNEL_PUB, kChooseTag, 6, "   redGrpNum=%d, waitNumRed=%d, grnGrpNum=%d, waitNumGrn=%d",
                      groups.groupCount(0), waitRed, groups.groupCount(1), waitGreen);
    }
    // The slotDist limits apply only when there are at least n tracks. Otherwise a finger that has
    // just landed would be refused for having no track near it.
    const bool enoughTracked = m_activeSlots >= n;
    bool won = false;
    if (waitRed == n && waitGreen == n && (n > 2 || (counts.flag1 && counts.flag2))) {
        int bestRed = -1, bestGreen = -1;
        double bestSum = kGroupSumMax;
        const int size = groups.groupSize(0);
        for (int g = 0; g < groups.groupCount(0); ++g) {
            double sum = 0;
            bool ok = true;
            int partners[CCrossInfo::kGroupMembers];
            for (int j = 0; j < size && ok; ++j) {
                const int idx = groups.groupMember(0, g, j);
                if (idx < 0 || idx >= cross.crossCount()) {
                    ok = false;
                    break;
                }
                const CROSSINFO& c = cross.cross(idx);
                sum += c.nearDist;
                // For two touches the distance to the slots joins the sum, so nearDist 80 and 100
                // with slotDist 200 and 300 give 680. From three touches on, nearDist alone
                // decides.
                if (enoughTracked && n < 3) {
                    if (c.slotDist > kSlotRuleOut)
                        ok = false;
                    sum += c.slotDist;
                }
                partners[j] = c.nearIdx;
            }
            if (!ok || sum >= bestSum)
                continue;
            // The partners must form a stored green group.
            for (int gg = 0; gg < groups.groupCount(1); ++gg) {
                int matched = 0;
                for (int j = 0; j < size; ++j)
                    for (int k = 0; k < groups.groupSize(1); ++k)
                        if (partners[j] >= 0 && groups.groupMember(1, gg, k) == partners[j]) {
                            ++matched;
                            break;
                        }
                if (matched == size && groups.groupSize(1) == size) {
                    // The limit is tightened only once a matching green group is found; a red
                    // group with a small sum but no counterpart must not shut out later ones.
                    bestSum = sum;
                    bestRed = g;
                    bestGreen = gg;
                    break;
                }
            }
        }
        if (bestRed >= 0) {
            WriteDebugLog(LOG_CHANNEL_PUB, kChooseTag, 6, "  Get one suitable grp directly m=%d, l=%d minDistSum=%7.2f!!!",
                          bestGreen, bestRed, bestSum);
            // The touch is put halfway between a red crossing and its green partner, with their
            // distance as the score.
            for (int j = 0; j < size; ++j) {
                const int idx = groups.groupMember(0, bestRed, j);
                const CROSSINFO& r = cross.cross(idx);
                const CROSSINFO& p = cross.cross(r.nearIdx);
                AddCandidate((r.x + p.x) / 2, (r.y + p.y) / 2, int(r.nearDist), idx, r.nearIdx);
            }
            won = true;
        }
    }
    // Tries each red group against each green group and pairs their members greedily: a red
    // crossing takes the cheapest green one still free, in member order. The combination with the
    // smallest total wins.
    if (!won) {
        double bestTotal = kGroupSumMax;
        int bestPairs[CCrossInfo::kGroupMembers][2];
        int bestCount = 0;
        int bestR = -1, bestG = -1;
        for (int rg = 0; rg < groups.groupCount(0) && bestR != -2; ++rg)
            for (int gg = 0; gg < groups.groupCount(1); ++gg) {
                bool paired[CCrossInfo::kGroupMembers] = {};
                int pairs[CCrossInfo::kGroupMembers][2];
                int count = 0;
                double total2 = 0;
                for (int j = 0; j < groups.groupSize(0); ++j) {
                    const int ri = groups.groupMember(0, rg, j);
                    if (ri < 0)
                        break;
                    if (ri >= cross.crossCount()) {
                        WriteDebugLog(LOG_CHANNEL_PUB, kChooseTag, 6, "   GetCrossSeq Wrong!!! (0, %d, %d)", rg, j);
                        // -2 stops both outer loops and also fails the bestR >= 0 test below, so a
                        // bad red index abandons this method and the search goes on with
                        // FindTheMostClose.
                        bestR = -2;
                        break;
                    }
                    const CROSSINFO& r = cross.cross(ri);
                    if (r.nearDist > kPartnerMax)
                        continue;
                    int best = -1;
                    double bestD = kPairScoreMax;
                    for (int k = 0; k < groups.groupSize(1); ++k) {
                        const int gi = groups.groupMember(1, gg, k);
                        if (gi < 0)
                            break;
                        if (gi >= cross.crossCount()) {
                            WriteDebugLog(LOG_CHANNEL_PUB, kChooseTag, 6, "   GetCrossSeq Wrong!!! (1, %d, %d)", gg, k);
                            break;
                        }
                        const CROSSINFO& g = cross.cross(gi);
                        if (paired[k] || g.nearDist > kPartnerMax || std::abs(g.x - r.x) >= 400 ||
                            std::abs(g.y - r.y) >= 400)
                            continue;
                        // The kPairMax test comes before the slot distances are added, so it
                        // limits the real gap between the colours. A gap of 60 with slotDist 100
                        // and 150 passes and then scores 310.
                        double d = Distance(g.x - r.x, g.y - r.y);
                        if (d >= kPairMax)
                            continue;
                        if (enoughTracked) {
                            if (r.slotDist > kSlotMax || g.slotDist > kSlotMax)
                                continue;
                            if (n < 3)
                                d += r.slotDist + g.slotDist;
                        }
                        if (d < bestD) {
                            bestD = d;
                            best = k;
                        }
                    }
                    if (best >= 0 && count < CCrossInfo::kGroupMembers) {
                        // Marks the green member as taken, so two red crossings cannot share it
                        // within this combination.
                        paired[best] = true;
                        pairs[count][0] = ri;
                        pairs[count][1] = groups.groupMember(1, gg, best);
                        ++count;
                        total2 += bestD;
                    }
                }
                if (bestR == -2)
                    break;
                // Only complete combinations compete; a partial one would have a smaller total
                // simply because it has fewer pairs.
                if (count == n && total2 < bestTotal) {
                    bestTotal = total2;
                    bestCount = count;
                    // The pairs are copied out because the working array is refilled for the next
                    // combination.
                    std::memcpy(bestPairs, pairs, sizeof(int) * 2 * size_t(count));
                    bestR = rg;
                    bestG = gg;
                }
            }
        if (bestR >= 0 && bestCount > 0) {
            WriteDebugLog(LOG_CHANNEL_PUB, kChooseTag, 6, "  Get one suitable grp, distSum=%7.2f (%d %d %d) (%d, %d, %d)！！！！",
                          bestTotal, bestPairs[0][0], bestCount > 1 ? bestPairs[1][0] : -1,
                          bestCount > 2 ? bestPairs[2][0] : -1, bestPairs[0][1], bestCount > 1 ? bestPairs[1][1] : -1,
                          bestCount > 2 ? bestPairs[2][1] : -1);
            for (int k = 0; k < bestCount; ++k) {
                const CROSSINFO& r = cross.cross(bestPairs[k][0]);
                const CROSSINFO& g = cross.cross(bestPairs[k][1]);
                // The score is the plain distance again, without the slot distances that helped
                // choose the pair.
                AddCandidate((r.x + g.x) / 2, (r.y + g.y) / 2, int(Distance(r.x - g.x, r.y - g.y)), bestPairs[k][0],
                             bestPairs[k][1]);
            }
            won = true;
        }
        (void)bestG;
    }
    if (!won) {
        // The counts must be cleared first and then left alone: FindTheMostClose charges the lines
        // it uses, and PointGrpMethod carries on from those counts to fill the list up to n.
        lines.ResetUseCounts();
        FindTheMostClose(total, n);
        if (m_prePointNum < n)
            PointGrpMethod(6, n);
    }
}

// Ignores the groups and looks for the closest red and green crossings (family 0 and 1) whose
// lines are all still usable. The crosses argument caps the number of rounds.
void CPrePoints::FindTheMostClose(int crosses, int n) {
    const CCrossInfo& cross = m_engine->cross;
    CLinesInfo& lines = m_engine->lines;
    const bool fewTracked = trackedCount() < n;
    double limit = 500;
    for (int round = 0; round < crosses; ++round) {
        int bestR = -1, bestG = -1;
        double best = limit;
        for (int i = 0; i < cross.crossCount(); ++i) {
            const CROSSINFO& g = cross.cross(i);
            if (g.family != 1 || g.nearDist > kPartnerMax)
                continue;
            if (!fewTracked && g.slotDist > kSlotMax)
                continue;
            if (!lines.IsLineUsable(g.lineA) || !lines.IsLineUsable(g.lineB))
                continue;
            for (int j = 0; j < cross.crossCount(); ++j) {
                const CROSSINFO& r = cross.cross(j);
                if (r.family != 0 || r.nearDist > kPartnerMax)
                    continue;
                if (!fewTracked && r.slotDist > kSlotMax)
                    continue;
                if (!lines.IsLineUsable(r.lineA) || !lines.IsLineUsable(r.lineB))
                    continue;
                const double d = Distance(g.x - r.x, g.y - r.y);
                if (d < kPairMax && d < best) {
                    best = d;
                    bestR = j;
                    bestG = i;
                }
            }
        }
        if (bestR < 0)
            return;
        limit = best;
        const CROSSINFO& r = cross.cross(bestR);
        const CROSSINFO& g = cross.cross(bestG);
        WriteDebugLog(LOG_CHANNEL_PUB, kCloseTag, 6, "  closest pair (%d, %d) dist=%7.2f", bestR, bestG, best);
        AddCandidate((r.x + g.x) / 2, (r.y + g.y) / 2, int(best), bestR, bestG);
        // A line that belongs to both crossings is charged twice.
        for (int l : {r.lineA, r.lineB, g.lineA, g.lineB})
            ++lines.line(l).useCount;
    }
}

// Builds points straight from the lines. Each pass crosses all usable pairs, clusters the
// crossings by kMergeRadius and keeps the cluster with the most crossings, until the list holds n
// points or a pass finds nothing. Scale sets how alike two opposite paths may be and, below 10,
// demands that the segments really cross.
void CPrePoints::PointGrpMethod(int scale, int n) {
    CLinesInfo& lines = m_engine->lines;
    const int limit = scale * 200;
    for (int pass = 0; pass < kMaxCandidates; ++pass) {
        int usable[CLinesInfo::kMaxLines];
        int count = 0;
        for (int i = 0; i < lines.StoredLines(); ++i)
            if (lines.IsLineUsable(i))
                usable[count++] = i;
        WriteDebugLog(LOG_CHANNEL_PUB, kGrpTag, 6, "  Begin PointGrpMethod, m_nPrePointNum=%d canBeUsed=%d！！！！",
                      m_prePointNum, count);
        // Entries from here on are this pass's clusters; earlier ones are finished points and are
        // neither merged into nor moved.
        const int first = m_prePointNum;
        // With enough tracks for several touches, a new cluster must start near some prediction.
        // This rejects ghost crossings, which appear where the paths of different fingers meet.
        const bool gate = n >= 2 && trackedCount() >= n;
        for (int a = 0; a < count; ++a)
            for (int b = a + 1; b < count; ++b) {
                const LINEINFO& p = lines.line(usable[a]);
                const LINEINFO& q = lines.line(usable[b]);
                // Skips two paths that run along nearly the same line in opposite directions,
                // whose crossing would be ill-defined. At scale 6 the limit is 1200: receiver (0,
                // 5000) to sender (30000, 8000) against receiver (30100, 8200) to sender (200,
                // 5100) differs by at most 200 and is skipped.
                if (std::abs(p.rx - q.sx) < limit && std::abs(p.ry - q.sy) < limit && std::abs(p.sx - q.rx) < limit &&
                    std::abs(p.sy - q.ry) < limit)
                    continue;
                if (scale < 10 && !Pub_SegmentsCross(p.rx, p.ry, p.sx, p.sy, q.rx, q.ry, q.sx, q.sy))
                    continue;
                POINT pt{0, 0};
                if (!Pub_LineCrossPoint(p.rx, p.ry, p.sx, p.sy, q.rx, q.ry, q.sx, q.sy, &pt))
                    continue;
                const int x = clampLogical(int(pt.x)), y = clampLogical(int(pt.y));
                int near = -1;
                for (int k = first; k < m_prePointNum && near < 0; ++k)
                    if (Distance(m_pre[k].x - x, m_pre[k].y - y) < settings[kMergeRadius])
                        near = k;
                if (near >= 0) {
                    Merge(first, near, usable[a], usable[b], x, y);
                    continue;
                }
                // A full list refuses new clusters only; crossings that fit an existing one were
                // merged above.
                if (m_prePointNum >= kMaxCandidates)
                    continue;
                if (gate) {
                    bool close = false;
                    for (int id = 1; id < kSlots && !close; ++id) {
                        int px = 0, py = 0;
                        if (predicted(id, &px, &py))
                            close = Distance(px - x, py - y) <= kTrackReach;
                    }
                    if (!close)
                        continue;
                }
                // Appending keeps the clusters in descending order of crossings, since a new one
                // starts with 1, the lowest count possible.
                PREPOINTINFO& c = m_pre[m_prePointNum++];
                c = PREPOINTINFO{};
                c.x = x;
                c.y = y;
                c.crossCount = 1;
                c.lineCount = 2;
                c.lines[0] = usable[a];
                c.lines[1] = usable[b];
            }
        if (m_prePointNum == first)
            return;
        m_prePointNum = first + 1; // the best (most crossings) stands first
        const PREPOINTINFO& best = m_pre[first];
        WriteDebugLog(LOG_CHANNEL_PUB, kGrpTag, 6, "  PointGrpMethod, get one point(%d, %d), lines=%d, points=%d！！！！",
                      best.x, best.y, best.lineCount, best.crossCount);
        if (m_prePointNum >= n)
            return;
        // Charges the winner's lines before the next pass collects usable ones, so that the same
        // cluster does not simply win again.
        for (int k = 0; k < best.lineCount; ++k)
            ++lines.line(best.lines[k]).useCount;
    }
}

// Adds a candidate, or merges it into the first one closer than kMergeRadius, which takes over the
// new position only if the new score is lower. Otherwise it is inserted in ascending score order,
// behind equals: a score of 90 goes to index 2 among 40, 90 and 150.
void CPrePoints::AddPrePoint(const PREPOINTINFO& candidate) {
    if (m_prePointNum >= kMaxCandidates)
        return;
    for (int k = 0; k < m_prePointNum; ++k) {
        PREPOINTINFO& o = m_pre[k];
        if (Distance(o.x - candidate.x, o.y - candidate.y) >= settings[kMergeRadius])
            continue;
        if (candidate.score < o.score) {
            o.x = candidate.x;
            o.y = candidate.y;
            o.score = candidate.score;
        }
        for (int c = 0; c < candidate.crossCount && o.crossCount < 80; ++c)
            o.crosses[o.crossCount++] = candidate.crosses[c];
        return;
    }
    int at = m_prePointNum;
    for (int k = 0; k < m_prePointNum; ++k)
        if (m_pre[k].score > candidate.score) {
            at = k;
            break;
        }
    // Shifts from the end backwards, so no entry is overwritten before it has been copied.
    for (int k = m_prePointNum; k > at; --k)
        m_pre[k] = m_pre[k - 1];
    m_pre[at] = candidate;
    m_pre[at].available = 1;
    ++m_prePointNum;
}

void CPrePoints::Merge(int first, int index, int a, int b, int x, int y) {
    PREPOINTINFO& c = m_pre[index];
    // The old count weights the running mean and must be read before it is raised: two crossings
    // averaging 1000 joined by one at 1300 give (200 + 130) / 3 * 10 = 1100.
    const double n = c.crossCount;
    c.x = int((n * c.x * 0.1 + x * 0.1) / (n + 1) * 10.0);
    c.y = int((n * c.y * 0.1 + y * 0.1) / (n + 1) * 10.0);
    ++c.crossCount;
    for (int l : {a, b}) {
        bool present = false;
        // Lines are stored once per cluster, so PointGrpMethod charges each of them once, however
        // many crossings it took part in.
        for (int k = 0; k < c.lineCount; ++k)
            present = present || c.lines[k] == l;
        if (!present && c.lineCount < 80)
            c.lines[c.lineCount++] = l;
    }
    // Moves the grown cluster up past those with fewer crossings but not past finished points
    // below first. Equal counts keep their order, so the earlier cluster stays ahead.
    for (int k = index; k > first && m_pre[k - 1].crossCount < m_pre[k].crossCount; --k)
        std::swap(m_pre[k - 1], m_pre[k]);
}

// Ages the tracks, matches them with the candidates, then extrapolates or lifts the unmatched ones
// and emits the queue.
void CPrePoints::PostProcess() {
    m_expectedNum = m_engine->lines.GetActPointNum();
    m_activeSlots = 0;
    for (int id = 1; id < kSlots; ++id) {
        m_createdThisFrame[id] = false;
        m_outputThisFrame[id] = false;
        if (tracked(id)) {
            ++m_activeSlots;
            // Raised up front and cleared by AddCurPoint on a match, so a value of 1 or more after
            // matching means the slot got no point this frame.
            ++m_track[id].missCount;
        }
    }
    m_outCount = 0;
    if (m_prePointNum > 0) {
        if (m_activeSlots > 0) {
            MatchPoints();
        } else {
            // No tracks yet: the candidates at the head of the list open new slots, up to the
            // number of touches the lines suggest.
            const int take = std::min(m_prePointNum, m_expectedNum);
            for (int k = 0; k < take; ++k)
                AddCurPoint(0, k, 0);
        }
    } else if (m_engine->lines.StoredLines() > 2 && m_activeSlots > 0) {
        // There are still several lines but no candidate, so the first reported touch is kept at
        // its prediction. AddCurPoint clears its miss count, so it does not age while this goes
        // on. Other touches are left to the loop below.
        for (int id = 1; id < kSlots; ++id)
            if (m_track[id].state == 1) {
                WriteDebugLog(LOG_CHANNEL_PUB, kPostTag, 6, "   Repair !!!!!!!!!!!!!!!!!! (%5d, %5d)", m_predPos[id][0],
                              m_predPos[id][1]);
                PREPOINTINFO p;
                p.x = m_predPos[id][0];
                p.y = m_predPos[id][1];
                AddPrePoint(p);
                AddCurPoint(id, m_prePointNum - 1, 0);
                break;
            }
    }
    for (int id = 1; id < kSlots; ++id) {
        TRACKSLOT& t = m_track[id];
        if (t.state == 2)
            continue;
        // A pending slot that gets lost disappears without a record, because it was never reported
        // as down.
        if (t.missCount >= settings[kLostFrames]) {
            if (t.state == 1)
                AddOutput(id, 3, t.x, t.y);
            FreeSlot(id);
        } else if (t.missCount >= 1 && m_lastPos[id][0] >= 0 && m_prevPos[id][0] >= 0 && m_prePointNum < kMaxCandidates) {
            // AddCurPoint zeroes missCount, so it is saved and put back; otherwise an extrapolated
            // touch would never be lifted. With kLostFrames at 4, misses 1 to 3 follow the
            // prediction and the fourth lifts the touch.
            const int missed = t.missCount;
            WriteDebugLog(LOG_CHANNEL_PUB, kPostTag, 6,
                          "   Repair ID=%d (%5d, %5d) (%5d %5d)  ->>> (%5d, %5d)!!!!!!", id, m_prevPos[id][0],
                          m_prevPos[id][1], m_lastPos[id][0], m_lastPos[id][1], m_predPos[id][0], m_predPos[id][1]);
            PREPOINTINFO p;
            p.x = m_predPos[id][0];
            p.y = m_predPos[id][1];
            p.score = 0;
            // Appended as its own record so that the touch takes exactly its prediction.
            m_pre[m_prePointNum] = p;
            AddCurPoint(id, m_prePointNum++, 0);
            t.missCount = missed;
        }
    }
    for (int i = 0; i < m_outCount; ++i) {
        WriteDebugLog(LOG_CHANNEL_PUB, kPostTag, 6, "  Act Points：ID=%d, (%5d, %5d) type=%d", m_out[i].id, m_out[i].x,
                      m_out[i].y, m_out[i].type);
        m_engine->Emit(m_out[i]);
    }
    // The lift record itself counts as output, so EmitPenLeft comes with the next processed frame
    // that has nothing to report, and once only.
    if (m_outCount == 0 && m_lastOutCount > 0)
        m_engine->EmitPenLeft();
    m_lastOutCount = m_outCount;
}

// Repeatedly takes the closest pair of track and free candidate over the whole frame, so the
// result does not depend on slot order. When no pair is left, spare candidates open new slots, but
// only while there are fewer tracks than expected touches.
void CPrePoints::MatchPoints() {
    int handed = 0;
    while (handed < m_expectedNum) {
        int bestId = -1, bestK = -1;
        double best = kMatchMax;
        for (int id = 1; id < kSlots; ++id) {
            // Slots opened during this frame already hold a candidate and must not claim a second
            // one.
            if (!tracked(id) || m_createdThisFrame[id] || m_outputThisFrame[id])
                continue;
            for (int k = 0; k < m_prePointNum; ++k) {
                if (!m_pre[k].available)
                    continue;
                const double d = Distance(m_pre[k].x - m_predPos[id][0], m_pre[k].y - m_predPos[id][1]);
                if (d < best) {
                    best = d;
                    bestId = id;
                    bestK = k;
                }
            }
        }
        // Track and candidate are both used up even if the distance exceeds kNewTouchJump.
        // AddCurPoint then tries to open a new slot, and the old track keeps its miss count and
        // ages.
        if (bestId >= 0) {
            m_pre[bestK].available = 0;
            m_outputThisFrame[bestId] = true;
            AddCurPoint(bestId, bestK, int(best));
            ++handed;
            continue;
        }
        if (trackedCount() >= m_expectedNum)
            break;
        int k = 0;
        while (k < m_prePointNum && !m_pre[k].available)
            ++k;
        if (k >= m_prePointNum)
            break;
        m_pre[k].available = 0;
        AddCurPoint(0, k, 0);
        ++handed;
    }
}

// Gives candidate k to a slot. An id of 0 or a jump beyond kNewTouchJump opens the first free
// slot; otherwise the slot is updated, confirmed if due, reported, and given a prediction and
// search box for the next frame.
void CPrePoints::AddCurPoint(int id, int k, int distance) {
    if (k < 0 || k >= m_prePointNum + 1 || k >= kSlots)
        return;
    const PREPOINTINFO& c = m_pre[k];
    WriteDebugLog(LOG_CHANNEL_PUB, kCurTag, 6, "  AddCurPoint, ID=%d, preSeq=%d, dist=%d, (%5d, %5d)", id, k, distance,
                  c.x, c.y);
    if (id <= 0 || id >= kSlots || distance > kNewTouchJump) {
        if (m_activeSlots >= settings[kMaxPointNum])
            return;
        for (int slot = 1; slot < kSlots; ++slot) {
            TRACKSLOT& t = m_track[slot];
            if (t.state != 2)
                continue;
            t = TRACKSLOT{};
            t.id = slot;
            t.state = 0;
            // The opening frame counts as the first sighting. With kConfirmFrames at 3, the touch
            // is first reported on the second update after this one.
            t.confirmCount = 1;
            t.x = c.x;
            t.y = c.y;
            t.x1 = c.x - settings[kBoxHalfX];
            t.x2 = c.x + settings[kBoxHalfX];
            t.y1 = c.y - settings[kBoxHalfY];
            t.y2 = c.y + settings[kBoxHalfY];
            // With no movement known, the prediction is the point itself, which is where
            // MatchPoints will look for the touch while it is pending.
            m_predPos[slot][0] = c.x;
            m_predPos[slot][1] = c.y;
            m_lastPos[slot][0] = m_lastPos[slot][1] = -1;
            m_prevPos[slot][0] = m_prevPos[slot][1] = -1;
            m_createdThisFrame[slot] = true;
            return;
        }
        return;
    }
    TRACKSLOT& t = m_track[id];
    t.missCount = 0;
    t.x = c.x;
    t.y = c.y;
    if (t.state == 0) {
        if (++t.confirmCount < settings[kConfirmFrames])
            return;
        t.state = 1;
        t.dx = t.dy = 0;
        m_predPos[id][0] = c.x;
        m_predPos[id][1] = c.y;
    }
    if (t.state != 1)
        return;
    // No earlier position means no movement, so the first report does not start with a jump
    // measured from -1.
    const int dx = m_lastPos[id][0] < 0 ? 0 : c.x - m_lastPos[id][0];
    const int dy = m_lastPos[id][1] < 0 ? 0 : c.y - m_lastPos[id][1];
    if (std::abs(dx - t.dx) > kStepJump || std::abs(dy - t.dy) > kStepJump)
        WriteDebugLog(LOG_CHANNEL_PUB, kCurTag, 6, "     Jump (%5d, %5d) Pre(%5d, %5d), diff(%5d, %5d)", dx, dy, t.dx,
                      t.dy, dx - t.dx, dy - t.dy);
    t.dx = dx;
    t.dy = dy;
    AddOutput(id, 1, c.x, c.y);
    // Predicts 0.6 of the last step, so an extrapolated touch slows down rather than running on:
    // after a step of 100 it moves 60, then 36.
    m_predPos[id][0] = c.x + int(0.6 * dx);
    m_predPos[id][1] = c.y + int(0.6 * dy);
    // The box widens with speed but does not fall below the configured half size: a step of -200
    // asks for 300, which wins over a setting of 250.
    const int hx = std::max(settings[kBoxHalfX], int(1.5 * std::abs(dx)));
    const int hy = std::max(settings[kBoxHalfY], int(1.5 * std::abs(dy)));
    t.x1 = m_predPos[id][0] - hx;
    t.x2 = m_predPos[id][0] + hx;
    t.y1 = m_predPos[id][1] - hy;
    t.y2 = m_predPos[id][1] + hy;
    if (c.x != m_lastPos[id][0] && c.y != m_lastPos[id][1]) {
        // The old position moves to m_prevPos before m_lastPos is overwritten. Both must be filled
        // before PostProcess will extrapolate a missed touch.
        m_prevPos[id][0] = m_lastPos[id][0];
        m_prevPos[id][1] = m_lastPos[id][1];
        m_lastPos[id][0] = c.x;
        m_lastPos[id][1] = c.y;
    }
}

} // namespace irtouch
