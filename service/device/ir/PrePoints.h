// Touch tracking of one IR multi-touch board: turns each frame's cross points
// into candidate touch points, matches them with the touches of the previous
// frames, keeps every touch under a stable id (1 to 29) and hands the result
// to the pen dispatcher: each live touch as a point with its id (type 1),
// each ended touch as an up (type 3); the single-touch fallback of boards
// with receivers on the X edges only reports types 8 and 9.
#pragma once

#include "service/device/ir/IRTouchTypes.h"

namespace irtouch {

class IRTouchEngine;

struct PREPOINTINFO {
    int32_t available = 1;
    int32_t red = -1, green = -1;
    int32_t score = 0;
    int32_t crossCount = 0;
    int32_t crosses[80] = {};
    int32_t lineCount = 0;
    int32_t lines[80] = {};
    int32_t x = 0, y = 0;
};

struct TRACKSLOT {
    int32_t id = 0;
    int32_t missCount = 0;
    int32_t state = 2; // 0 pending, 1 down, 2 free
    int32_t confirmCount = 0;
    int32_t x = -1, y = -1;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t dx = 0, dy = 0;
};

struct TouchRecord {
    int32_t id = 0, type = 0, x = 0, y = 0;
};

class CPrePoints {
public:
    static constexpr int kSlots = 30;
    static constexpr int kMaxCandidates = 29;

    explicit CPrePoints(IRTouchEngine* engine);

    // The whole point stage of a frame; 1 when candidates were processed.
    int RefreshAll();
    void GetOneSuitablePrepoint(const struct CrossCounts& counts);
    void FindTheMostClose(int crosses, int n);
    void PointGrpMethod(int scale, int n);
    void AddPrePoint(const PREPOINTINFO& candidate);
    void Merge(int first, int index, int a, int b, int x, int y);
    void PostProcess();
    void MatchPoints();
    void AddCurPoint(int id, int candidate, int distance);

    int prePointNum() const { return m_prePointNum; }
    const PREPOINTINFO& candidate(int i) const { return m_pre[i]; }
    int outCount() const { return m_outCount; }
    const TouchRecord& output(int i) const { return m_out[i]; }
    const TRACKSLOT& slot(int id) const { return m_track[id]; }
    // Predicted position of a tracked touch; false for a free slot.
    bool predicted(int id, int* x, int* y) const;
    int trackedCount() const;
    bool singleMode() const { return m_singleMode; }
    void Reset();

    int board = 0;
    ENGINESETTINGS settings;

private:
    bool SingleTouchFallback(int n);
    // Boards with receivers on the X edges only: a candidate moves to the
    // crossing of its two outermost lines.
    void RefineOnXEdges();
    // The slot is free with every stored position unknown.
    void FreeSlot(int id);
    int AddCandidate(int x, int y, int score, int red, int green);
    void AddOutput(int id, int type, int x, int y);
    bool tracked(int id) const { return m_track[id].state != 2; }

    IRTouchEngine* m_engine;
    int m_expectedNum = 0;
    int m_prePointNum = 0;
    PREPOINTINFO m_pre[kSlots];
    int m_activeSlots = 0;
    TRACKSLOT m_track[kSlots];
    int m_outCount = 0;
    int m_lastOutCount = 0;
    TouchRecord m_out[kSlots];
    int m_lastPos[kSlots][2];
    int m_prevPos[kSlots][2];
    int m_predPos[kSlots][2];
    bool m_createdThisFrame[kSlots] = {};
    bool m_outputThisFrame[kSlots] = {};
    bool m_singleMode = false;
    int m_singleEnterCount = 0;
    int m_singleMissCount = 0;
    int m_singleX = -1, m_singleY = -1;
    int m_newDownWait = 0;
};

} // namespace irtouch
