// Shadow lines of one frame: for every receiver with shadowed light paths,
// each run of strongly shadowed senders becomes a line from the receiver to
// the weighted centre of those senders. Lines seen from both ends are merged,
// frames with too many lines are rejected, and the number of touches is
// estimated from the lines per scanning direction.
#pragma once

#include "service/device/ir/IRTouchTypes.h"

namespace irtouch {

class IRTouchEngine;

struct LINEINFO {
    int32_t useCount = 0;
    int32_t lineDir = 0;
    int32_t kind = 0; // 1 first sender, 2 last sender, 4 inner, 3 wide, 5 dip, 9 merged away
    int32_t rx = 0, ry = 0; // receiver end
    int32_t sx = 0, sy = 0; // shadow end
    int32_t ax = 0, ay = 0, bx = 0, by = 0; // the two halves of a wide or dipped run
};

class CLinesInfo {
public:
    static constexpr int kMaxLines = 45;
    static constexpr int kMaxPeaks = 30;

    explicit CLinesInfo(IRTouchEngine* engine);

    // 1 normally, 0 when the frame has too many lines.
    int RefreshAll();
    // Touches estimated from the lines per direction: the largest count when
    // two directions share it, the previous estimate when above 2 and equal
    // to the largest, else the second largest.
    static int Estimate(const int perDir[4], int previous);
    // The estimate of the last frame.
    int GetActPointNum() const { return m_estimate; }
    bool IsLineUsable(int line) const;
    int StoredLines() const { return m_lineCount; }
    const LINEINFO& line(int i) const { return m_lines[i]; }
    LINEINFO& line(int i) { return m_lines[i]; }
    int perDirCount(int d) const { return m_perDir[d]; }
    int pairFlag(int i) const { return m_pairFlag[i]; }
    void ResetUseCounts();
    // Lines of directions 0, 1 (the Y-edge receivers) and 2, 3 exist.
    bool HasDirections(int a, int b) const { return m_perDir[a] + m_perDir[b] > 0; }

    int board = 0;
    ENGINESETTINGS settings;

private:
    int UpdateActPointNum();
    void CountDirections();
    void FindPeaks(const int* p, int count);
    void AddRunLine(int receiver, int peakIndex, int start, int end, int first, int last, int* p);
    void AddLine(const LINEINFO& line);
    void Clear();
    bool weightedEnd(const RCVGROUP& g, const int* p, int from, int to, int* x, int* y) const;

    IRTouchEngine* m_engine;
    int m_peakCount = 0;
    int m_peaks[kMaxPeaks] = {};
    int m_lineThreshold = 35;
    int m_lineCount = 0;
    LINEINFO m_lines[kMaxLines];
    int m_perDir[4] = {};
    int m_estimate = 0;
    int m_pairFlag[4] = {};
    int m_perDirLimit[4] = {1, 1, 1, 1};
};

} // namespace irtouch
