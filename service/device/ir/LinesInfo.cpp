/*
 * Turns the shadow percentages of a frame into a table of lines and a touch estimate. RefreshAll
 * drives the work: it clears the table, finds the peaks of a changed receiver, grows a run of
 * senders round a peak, and hands it to AddRunLine, which works out the shadow end and passes the
 * line to AddLine. Merging, counting, rejecting and splitting follow in that order, because the
 * later steps read the kinds and counts left by the earlier ones. The estimate is carried from
 * frame to frame, while lines, counts, flags and limits are rebuilt.
 */
#include "service/device/ir/LinesInfo.h"

#include "service/device/ir/IRTouchEngine.h"
#include "service/pen/ServiceLog.h"

#include <algorithm>
#include <cstdlib>

namespace irtouch {

namespace {
constexpr const char* kTag = "CLinesInfo::RefreshAll";
// Both FindPeaks and the run growth in RefreshAll use this step, so changing it moves peak
// detection and run width together.
constexpr int kPeakDrop = 15;
constexpr int kMaxStoredLines = 18;
// One above kMaxStoredLines: the nineteenth line is already enough for RefreshAll to reject the
// frame, so AddRunLine stops there.
constexpr int kMaxAddLines = 19;
constexpr int kMaxPerDir = 4;
constexpr int kMergeReach = 800;
} // namespace

CLinesInfo::CLinesInfo(IRTouchEngine* engine) : m_engine(engine) {}

// Leaves m_estimate alone, because Estimate needs the previous value. A limit of 1 lets a line be
// used once.
void CLinesInfo::Clear() {
    m_lineCount = 0;
    for (int d = 0; d < 4; ++d) {
        m_perDir[d] = 0;
        m_pairFlag[d] = 0;
        m_perDirLimit[d] = 1;
    }
}

void CLinesInfo::ResetUseCounts() {
    for (int i = 0; i < m_lineCount; ++i)
        m_lines[i].useCount = 0;
}

// Merged lines stay in the table as kind 9, so they must be refused here. With a limit of 2, use
// counts 0 and 1 pass and 2 fails.
bool CLinesInfo::IsLineUsable(int i) const {
    if (i < 0 || i >= m_lineCount || m_lines[i].kind == 9)
        return false;
    const int d = m_lines[i].lineDir;
    return d >= 0 && d < 4 && m_lines[i].useCount < m_perDirLimit[d];
}

void CLinesInfo::CountDirections() {
    for (int d = 0; d < 4; ++d)
        m_perDir[d] = 0;
    for (int i = 0; i < m_lineCount; ++i)
        if (m_lines[i].kind != 9 && m_lines[i].lineDir >= 0 && m_lines[i].lineDir < 4)
            ++m_perDir[m_lines[i].lineDir];
}

// With {2, 2, 1, 0} two directions share the largest count, giving 2. With {3, 1, 0, 0} the result
// is 3 if the previous estimate was 3, otherwise the second count, 1. Four zeros count as shared
// and give 0.
int CLinesInfo::Estimate(const int perDir[4], int previous) {
    int largest = 0, second = 0, shared = 0;
    for (int d = 0; d < 4; ++d) {
        const int c = perDir[d];
        if (c > largest) {
            second = largest;
            largest = c;
            shared = 1;
        } else if (c == largest) {
            ++shared;
        } else if (c > second) {
            second = c;
        }
    }
    if (shared >= 2)
        return largest;
    if (previous > 2 && previous == largest)
        return previous;
    return second;
}

// Feeds its own last result back in. RefreshAll calls it twice for an accepted frame, so the
// second call sees the first one's estimate as the previous value.
int CLinesInfo::UpdateActPointNum() {
    m_estimate = Estimate(m_perDir, m_estimate);
    return m_estimate;
}

// Walks the samples with hysteresis, so small ripples make no extra peaks. With a threshold of 35,
// the samples 40, 60, 50, 44 give a peak at the 60, because 44 is below 60 - 15. The next peak can
// start only after a rise of more than 15 from the lowest sample since. Among equal maxima the
// last one counts.
void CLinesInfo::FindPeaks(const int* p, int count) {
    m_peakCount = 0;
    bool rising = true;
    int high = 0, highAt = -1, low = 0;
    for (int m = 0; m < count; ++m) {
        const int v = p[m];
        if (rising) {
            if (v >= high) {
                high = v;
                highAt = m;
            } else if (v < high - kPeakDrop && high > m_lineThreshold) {
                if (m_peakCount < kMaxPeaks)
                    m_peaks[m_peakCount++] = highAt;
                rising = false;
                low = v;
            }
        } else if (v < low) {
            low = v;
        } else if (v > low + kPeakDrop) {
            rising = true;
            high = v;
            highAt = m;
        }
    }
    // A shadow that is still at its height at the last sender never shows the drop, so it is
    // recorded after the loop.
    if (rising && high > m_lineThreshold && highAt >= 0 && m_peakCount < kMaxPeaks)
        m_peaks[m_peakCount++] = highAt;
}

// Averages the sender positions weighted by shadow percentage. A sender without a position borrows
// the last known one, and those before the first known position are skipped. Without positive
// weight it returns false and leaves the outputs untouched.
bool CLinesInfo::weightedEnd(const RCVGROUP& g, const int* p, int from, int to, int* x, int* y) const {
    double sx = 0, sy = 0, w = 0;
    int px = 0, py = 0;
    bool any = false;
    const int base = g[RCVGROUP::kSubMin];
    for (int m = from; m <= to; ++m) {
        int qx = 0, qy = 0;
        if (m_engine->base.senderPos(base + m, &qx, &qy)) {
            px = qx;
            py = qy;
            any = true;
        }
        if (!any)
            continue;
        sx += double(p[m]) * px;
        sy += double(p[m]) * py;
        w += p[m];
    }
    if (w <= 0)
        return false;
    *x = int(sx / w);
    *y = int(sy / w);
    return true;
}

void CLinesInfo::AddRunLine(int receiver, int peakIndex, int start, int end, int first, int last, int* p) {
    if (m_lineCount >= kMaxAddLines)
        return;
    const RCVGROUP& g = m_engine->base.group(receiver);
    const int count = g[RCVGROUP::kSndNum];
    // Samples between this run and a close next peak belong to both shadows, so they count half.
    // With last at 10 and the next peak at 13, samples 11 and 12 are halved. The change stays in p
    // and also affects the runs grown later for this receiver.
    if (peakIndex + 1 < m_peakCount) {
        const int next = m_peaks[peakIndex + 1];
        if (next > last && next - last <= 3)
            for (int m = last + 1; m < next; ++m)
                p[m] /= 2;
    }
    LINEINFO line;
    if (!weightedEnd(g, p, start, end, &line.sx, &line.sy))
        return;
    if (end - start > 7)
        line.kind = 3;
    else if (first == 0)
        line.kind = 1;
    else if (last == count - 1)
        line.kind = 2;
    else
        line.kind = 4;
    // A short run whose lowest sample lies strictly inside it may be two shadows: 80, 40, 90
    // becomes kind 5 with the 40 in both halves, while 40, 80, 90 does not.
    if (last - first >= 2 && last - first <= 4) {
        int lowAt = -1, lowest = 0;
        for (int m = first; m <= last; ++m)
            if (p[m] < 100 && (lowAt < 0 || p[m] < lowest)) {
                lowest = p[m];
                lowAt = m;
            }
        if (lowAt > first && lowAt < last) {
            line.kind = 5;
            weightedEnd(g, p, start, lowAt, &line.ax, &line.ay);
            weightedEnd(g, p, lowAt, end, &line.bx, &line.by);
        }
    }
    // The halves overlap round the middle: a run from 0 to 10 has its middle at 5 and gives 0 to 8
    // and 2 to 10.
    if (line.kind == 3) {
        const int mid = (start + end) / 2;
        weightedEnd(g, p, start, std::min(end, mid + 3), &line.ax, &line.ay);
        weightedEnd(g, p, std::max(start, mid - 3), end, &line.bx, &line.by);
    }
    line.useCount = 0;
    line.lineDir = g[RCVGROUP::kLedGrp];
    line.rx = g[RCVGROUP::kX];
    line.ry = g[RCVGROUP::kY];
    AddLine(line);
}

void CLinesInfo::AddLine(const LINEINFO& line) {
    if (m_lineCount >= kMaxLines)
        return;
    // Two peaks can grow into the same run, which would otherwise be counted as two lines.
    for (int i = 0; i < m_lineCount; ++i) {
        const LINEINFO& o = m_lines[i];
        if (o.lineDir == line.lineDir && o.rx == line.rx && o.ry == line.ry && o.sx == line.sx && o.sy == line.sy)
            return;
    }
    m_lines[m_lineCount++] = line;
}

int CLinesInfo::RefreshAll() {
    m_lineThreshold = settings[kRcvSideMode] == 1 ? 30 : 35;
    Clear();
    const CBaseInfo& base = m_engine->base;
    const int thr = m_lineThreshold;
    int p[kMaxMembers];
    for (int r = 0; r < base.rcvCount(); ++r) {
        const RCVGROUP& g = base.group(r);
        if (g[RCVGROUP::kChanged] == 0)
            continue;
        const int count = g[RCVGROUP::kSndNum];
        for (int m = 0; m < count; ++m)
            p[m] = g.percent(m);
        FindPeaks(p, count);
        for (int k = 0; k < m_peakCount; ++k) {
            const int peak = m_peaks[k];
            // Grow the run to the left.
            int start = peak;
            // The run takes in the first sample that fails the test and then stops, so it carries
            // one flank sample. The outermost sender is taken without a test.
            while (start > 0) {
                const int next = start - 1;
                if (next == 0) {
                    start = 0;
                    break;
                }
                const bool ok = p[next] >= thr && p[next] >= p[start] - kPeakDrop;
                start = next;
                if (!ok)
                    break;
            }
            int end = peak;
            while (end < count - 1) {
                const int next = end + 1;
                if (next == count - 1) {
                    end = next;
                    break;
                }
                const bool ok = p[next] >= thr && p[next] >= p[end] - kPeakDrop;
                end = next;
                if (!ok)
                    break;
            }
            // Strips the flank sample again, so first and last bound the strong part while start
            // and end bound the weighted part. The peak itself is never stripped.
            const int first = (start == 0 && p[0] >= thr) || start == peak ? start : start + 1;
            const int last = (end == count - 1 && p[end] >= thr) || end == peak ? end : end - 1;
            // A long run can stop at a steep drop while the shadow is still above the threshold.
            // The remaining shadow on that side is followed until it falls below the threshold and
            // stored as its own line.
            if (end - start > 5) {
                if (start > 0 && p[start] > thr) {
                    int j = start;
                    while (j > 0 && p[j] >= thr)
                        --j;
                    const int from = p[j] < thr ? j + 1 : j;
                    if (from < start)
                        AddRunLine(r, k, j, start, from, start, p);
                }
                if (end < count - 1 && p[end] > thr) {
                    int j = end;
                    while (j < count - 1 && p[j] >= thr)
                        ++j;
                    const int to = p[j] < thr ? j - 1 : j;
                    if (to > end)
                        AddRunLine(r, k, end, j, end, to, p);
                }
            }
            AddRunLine(r, k, start, end, first, last, p);
        }
    }
    // One shadow seen from both sides.
    for (int i = 0; i < m_lineCount; ++i) {
        LINEINFO& a = m_lines[i];
        if (a.kind != 1 && a.kind != 2)
            continue;
        for (int j = i + 1; j < m_lineCount; ++j) {
            LINEINFO& b = m_lines[j];
            if ((b.kind != 1 && b.kind != 2) || b.lineDir != a.lineDir)
                continue;
            // Each line's receiver must lie near the other's shadow end on both axes. The first
            // line then takes the averaged ends: 1000 and 1400 become 1200. The second only
            // changes kind, so indexes stay valid and it still counts in m_lineCount.
            if (std::abs(a.rx - b.sx) < kMergeReach && std::abs(a.ry - b.sy) < kMergeReach &&
                std::abs(b.rx - a.sx) < kMergeReach && std::abs(b.ry - a.sy) < kMergeReach) {
                const int rx = (a.rx + b.sx) / 2, ry = (a.ry + b.sy) / 2;
                const int sx = (a.sx + b.rx) / 2, sy = (a.sy + b.ry) / 2;
                a.rx = rx;
                a.ry = ry;
                a.sx = sx;
                a.sy = sy;
                b.kind = 9;
            }
        }
    }
    CountDirections();
    const int estimate = UpdateActPointNum();
    const bool tooMany = *std::max_element(m_perDir, m_perDir + 4) > kMaxPerDir || m_lineCount > kMaxStoredLines ||
                         (estimate > settings[kMaxPointNum] && settings[kMaxPointNum] >= 4);
    if (tooMany) {
        WriteDebugLog(LOG_CHANNEL_PUB, kTag, 6, "   Too many lines(%d, %d, %d, %d)!!!!!!", m_perDir[0], m_perDir[1],
                      m_perDir[2], m_perDir[3]);
        Clear();
        return 0;
    }
    if (estimate == 2) {
        const int stored = m_lineCount;
        // The bound is taken before the loop, so the halves appended here are not visited
        // themselves. The direction counts stay as they were until the loop ends.
        for (int i = 0; i < stored; ++i) {
            LINEINFO& l = m_lines[i];
            if ((l.kind != 3 && l.kind != 5) || m_perDir[l.lineDir] >= 2)
                continue;
            WriteDebugLog(LOG_CHANNEL_PUB, kTag, 6, " Split line(%d) !!!!!!", l.kind);
            l.kind = 9;
            LINEINFO half = l;
            half.kind = 4;
            half.sx = l.ax;
            half.sy = l.ay;
            AddLine(half);
            half.sx = l.bx;
            half.sy = l.by;
            AddLine(half);
        }
        CountDirections();
    }
    const int n = UpdateActPointNum();
    if (m_lineCount > 0)
        WriteDebugLog(LOG_CHANNEL_PUB, kTag, 6, " Get line num:%d(%d, %d, %d, %d), GetActPointNum=%d", m_lineCount,
                      m_perDir[0], m_perDir[1], m_perDir[2], m_perDir[3], n);
    for (int d = 0; d < 4; ++d) {
        m_perDirLimit[d] = 1;
        m_pairFlag[d] = 0;
    }
    if (n == 1)
        return 1;
    m_pairFlag[2] = m_perDir[0] >= n && m_perDir[2] >= n ? 1 : 0;
    m_pairFlag[3] = m_perDir[1] >= n && m_perDir[3] >= n ? 1 : 0;
    for (int pair = 0; pair < 2; ++pair) {
        m_pairFlag[pair] = 1;
        // A direction with fewer lines than touches must let lines serve more than once: for 3
        // touches, 2 lines get a limit of 2 and a single line gets 3. Pairs with enough lines in
        // both directions keep the limit of 1.
        if (m_pairFlag[2 + pair] == 0)
            for (int d : {pair, pair + 2})
                m_perDirLimit[d] = std::max(1, n - m_perDir[d] + 1);
    }
    return 1;
}

} // namespace irtouch
