// Cross points of one frame: lines of direction 0 crossed with lines of
// direction 2 give the red family, 1 with 3 the green one; the two families
// are independent views of the same touches. Each cross point knows its
// nearest partner of the other family and its distance to the nearest
// tracked touch; combinations that use every line within its limit are kept
// as groups.
#pragma once

#include "service/device/ir/IRTouchTypes.h"

namespace irtouch {

class IRTouchEngine;

struct CROSSINFO {
    int32_t lineA = -1, lineB = -1;
    int32_t family = 0; // 0 red, 1 green
    int32_t x = 0, y = 0;
    double nearDist = 400;
    int32_t nearIdx = -1;
    double slotDist = 9000;
    int32_t closeFlag = 0;
};

struct CrossCounts {
    int red = 0, green = 0, redGroups = 0, greenGroups = 0, flag1 = 0, flag2 = 0;
};

class CCrossInfo {
public:
    static constexpr int kMaxCross = 240;
    static constexpr int kMaxGroups = 60;
    static constexpr int kGroupMembers = 80;

    explicit CCrossInfo(IRTouchEngine* engine);

    // Builds lines, cross points and groups; 1 when there is a cross point.
    int RefreshAll();
    int GetCross(int index, CROSSINFO* out) const;
    CrossCounts GetCounts() const;
    int crossCount() const { return m_crossCount; }
    const CROSSINFO& cross(int i) const { return m_crosses[i]; }
    // Groups of a family: count, and member j of group g (-1 past its size).
    int groupCount(int family) const { return m_groupCount[family]; }
    int groupSize(int family) const { return m_groupSize[family]; }
    int groupMember(int family, int g, int j) const { return m_groups[family][g][j]; }
    // Replaces a family's groups by one group of all its cross points.
    void SetSingleGroup(int family);

    int board = 0;
    ENGINESETTINGS settings;

private:
    void MarkNearest();
    void SearchGroups(int family, int depth, int n);
    void AddGroup(int family, int n);
    // True the first time the chosen points (as a set) are seen in a search.
    bool FirstVisit();
    // True when a stored group has the same members as the group in work.
    bool FindGroup(int family, int n) const;

    IRTouchEngine* m_engine;
    int m_crossCount = 0;
    CROSSINFO m_crosses[kMaxCross];
    int m_familyCount[2] = {};
    int m_groupCount[2] = {};
    int m_groupSize[2] = {};
    int16_t m_groups[2][kMaxGroups][kGroupMembers];
    int m_work[kGroupMembers] = {};
    // Members as a set: one bit per cross point.
    static constexpr int kKeyWords = (kMaxCross + 63) / 64;
    uint64_t m_workKey[kKeyWords] = {};
    uint64_t m_groupKey[2][kMaxGroups][kKeyWords] = {};
    struct Visit {
        uint32_t generation = 0;
        uint64_t key[kKeyWords] = {};
    };
    static constexpr int kVisits = 4096;
    Visit m_visits[kVisits];
    uint32_t m_visitGeneration = 0;
    int m_flags[2] = {};
};

} // namespace irtouch
