/*
 * Lays out a touch frame from a named design and a named common module: where the modules, senders
 * and receivers lie, which senders a receiver looks at, and how physical numbers map to scan
 * order. LoadPcbTables only fills the two name tables; the layout is computed when
 * CPCBDesign::GetParam or SetCurrent makes a design current. CalculateParm then fetches the common
 * module, places modules edge by edge, numbers senders and receivers along them, and calls
 * ReceiverWindows and Remap, in that order. The two tables and g_nPcbMode are shared state, and
 * the mode must be set before either class calculates.
 */
#include "service/device/ir/PCBDesign.h"

#include "service/pen/ServiceLog.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ConfigDir.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace irtouch {

// Zero puts a receiver a quarter pitch into its slot and the sender at three quarters; other
// values swap the two. CPCBDesign::SetCurrent overwrites it with the mode of the design.
std::atomic<int> g_nPcbMode{1};

namespace {
constexpr const char* kTag = "CPCBDesign::CalculateParm";

bool usableName(const char* name) {
    if (!name)
        return false;
    const size_t n = std::strlen(name);
    return n >= 1 && n <= kPcbNameChars - 1;
}
// Filling with zeros first and copying one character less than the field holds keeps the name
// terminated.
void copyName(char* to, const char* from) {
    std::memset(to, 0, kPcbNameChars);
    std::strncpy(to, from, kPcbNameChars - 1);
}
} // namespace

CCommonPcb& CommonPcbTable() {
    static CCommonPcb table;
    return table;
}

CPCBDesign& PcbDesignTable() {
    static auto table = std::make_unique<CPCBDesign>();
    return *table;
}

// ---- common modules ---------------------------------------------------------------

void CCommonPcb::SetParam(const char* name, double interval, int rcvNum, int sndNum) {
    m_current.interval = interval;
    m_current.rcvNum = rcvNum;
    m_current.sndNum = sndNum;
    AddByName(name);
}

// Files m_current under the name. A known name has its record replaced in place; a new one is
// dropped without notice when the table is full, and so is an unusable name.
void CCommonPcb::AddByName(const char* name) {
    if (!usableName(name))
        return;
    copyName(m_current.name, name);
    for (int i = 0; i < m_count; ++i)
        if (std::strcmp(m_names[i], m_current.name) == 0) {
            m_records[i] = m_current;
            return;
        }
    if (m_count >= kMaxCommonPcbs)
        return;
    copyName(m_names[m_count], name);
    m_records[m_count++] = m_current;
}

// Hands out the record as stored, without calculating it or making it current. CalculateParm
// passes it to SetCurrent for that.
int CCommonPcb::GetParam(const char* name, PCBINFO* out) const {
    if (!name || !out)
        return 0;
    for (int i = 0; i < m_count; ++i)
        if (std::strcmp(m_names[i], name) == 0) {
            *out = m_records[i];
            return 1;
        }
    return 0;
}

int CCommonPcb::SetCurrent(const PCBINFO& record) {
    m_current = record;
    return Calculate();
}

int CCommonPcb::GetCurrent(PCBINFO* out) const {
    if (!m_valid || !out)
        return 0;
    *out = m_current;
    return 1;
}

// Needs a positive pitch and a sender count that is a multiple of the receiver count. The upper
// bounds keep the loops inside the position arrays. On failure m_valid stays false, so GetCurrent
// refuses the record.
int CCommonPcb::Calculate() {
    m_valid = false;
    PCBINFO& c = m_current;
    // A module with more receivers or senders than its record holds is refused.
    if (!(c.interval > 0) || c.rcvNum <= 0 || c.sndNum <= 0 || c.sndNum % c.rcvNum != 0 ||
        c.rcvNum > kPcbMaxReceivers || c.sndNum > kPcbMaxSenders)
        return 0;
    c.sndPerRcv = c.sndNum / c.rcvNum;
    c.totalLen = c.interval * c.sndNum;
    const double q = c.interval / 4;
    const bool mode0 = g_nPcbMode.load() == 0;
    // With a pitch of 10, 2 receivers and 32 senders, the spacing is 16 senders: receivers lie at
    // 2.5 and 162.5 in mode 0, at 7.5 and 167.5 otherwise. The senders start at the other quarter,
    // 7.5 or 2.5.
    for (int i = 0; i < c.rcvNum; ++i)
        c.rcvPos[i] = (mode0 ? q : 3 * q) + i * c.sndPerRcv * c.interval;
    for (int i = 0; i < c.sndNum; ++i)
        c.sndPos[i] = (mode0 ? 3 * q : q) + i * c.interval;
    m_valid = true;
    return 1;
}

// ---- designs ------------------------------------------------------------------------

void CPCBDesign::SetParam(const PCBDESIGNINFO& design, const char* name) {
    m_current = design;
    AddByName(name);
}

// Stores the design without laying it out, so a design whose common module is unknown is accepted
// here and fails only in GetParam.
void CPCBDesign::AddByName(const char* name) {
    if (!usableName(name))
        return;
    for (int i = 0; i < m_count; ++i)
        if (std::strcmp(m_names[i], name) == 0) {
            m_designs[i] = m_current;
            return;
        }
    if (m_count >= kMaxPcbDesigns)
        return;
    copyName(m_names[m_count], name);
    m_designs[m_count++] = m_current;
}

// The mode must be stored before CalculateParm runs, because that method and the common module's
// Calculate both read it from g_nPcbMode.
int CPCBDesign::SetCurrent(const PCBDESIGNINFO& design) {
    m_current = design;
    m_valid = false;
    g_nPcbMode.store(design.pcbmode);
    return CalculateParm();
}

// A successful lookup also makes the design current and sets the global mode. A name that is found
// but cannot be laid out returns 0 and leaves out untouched, though the current design has changed
// by then.
int CPCBDesign::GetParam(const char* model, PCBDESIGNINFO* out) {
    if (!model || !out)
        return 0;
    for (int i = 0; i < m_count; ++i)
        if (std::strcmp(m_names[i], model) == 0 && SetCurrent(m_designs[i]) == 1) {
            *out = m_current;
            return 1;
        }
    return 0;
}

namespace {

struct Edge {
    int code;      // 3, 2, 1, 0
    bool alongX;
    double x, y;   // start of the first module
    int step;      // +1 or -1 along the edge's axis
    int dir;
};

} // namespace

// Works in passes: modules per edge, then sender and receiver positions, then windows, sections
// and maps. Each pass reads the numbers of the one before. On a refusal m_valid stays false.
// Writing the size tests as negated comparisons also refuses values that are not numbers.
int CPCBDesign::CalculateParm() {
    m_valid = false;
    PCBDESIGNINFO& d = m_current;
    if (!(d.maxx > 0) || !(d.maxy > 0) || !(d.offsetx > 0) || !(d.offsety > 0) || (d.pcbflag != 0 && d.pcbflag != 1) ||
        (d.scandir != 0 && d.scandir != 1))
        return 0;
    CCommonPcb& common = CommonPcbTable();
    PCBINFO pcb;
    // Making the module current fills in its derived fields, such as totalLen and sndPerRcv, which
    // the stored copy need not have. The last call reads the completed record back.
    if (!common.GetParam(d.commonpcb, &pcb) || common.SetCurrent(pcb) != 1 || common.GetCurrent(&pcb) != 1)
        return 0;
    const double I = pcb.interval, L = pcb.totalLen;
    const int K = pcb.sndPerRcv;
    WriteDebugLog(LOG_CHANNEL_PUB, kTag, 6,
                  " maxX=%7.2f, maxY=%7.2f, offX=%7.2f, offY=%7.2f, pcbFlag=%d, scandir=%d, ComPCB(%d, %d, len=%7.2f)",
                  d.maxx, d.maxy, d.offsetx, d.offsety, d.pcbflag, d.scandir, pcb.rcvNum, pcb.sndNum, L);
    // Clear the computed fields.
    {
        // Copies only the inputs into a new record, so nothing from an earlier layout survives. A
        // new input field must be added to this list, or it is reset to its default before the
        // layout uses it.
        PCBDESIGNINFO fresh;
        std::memcpy(fresh.commonpcb, d.commonpcb, sizeof d.commonpcb);
        std::memcpy(fresh.finishdt, d.finishdt, sizeof d.finishdt);
        fresh.maxx = d.maxx;
        fresh.maxy = d.maxy;
        fresh.offsetx = d.offsetx;
        fresh.offsety = d.offsety;
        fresh.pcbflag = d.pcbflag;
        fresh.pcbcombine = d.pcbcombine;
        fresh.scandir = d.scandir;
        fresh.sndOffset = d.sndOffset;
        fresh.algmethod = d.algmethod;
        fresh.pcbmode = d.pcbmode;
        std::memcpy(fresh.sndScanSide, d.sndScanSide, sizeof d.sndScanSide);
        std::memcpy(fresh.sndScandir, d.sndScandir, sizeof d.sndScandir);
        std::memcpy(fresh.rcvScanSide, d.rcvScanSide, sizeof d.rcvScanSide);
        std::memcpy(fresh.rcvScandir, d.rcvScandir, sizeof d.rcvScandir);
        d = fresh;
    }
    const bool shortSmall = L < 400;
    const double shortLen = shortSmall ? 160 : 240;
    const int shortSnd = shortSmall ? 16 : 24;
    const bool mode0 = g_nPcbMode.load() == 0;

    std::vector<Edge> edges;
    const double ox = d.offsetx, oy = d.offsety;
    // With scandir 0 the edges form one loop: along maxy to the right, down at maxx, back along 0
    // and up again. Opposite edges therefore run in opposite directions. A pcbflag of 1 leaves out
    // the two edges along y.
    edges.push_back({3, true, ox, d.maxy, +1, 0});
    if (d.pcbflag == 0)
        edges.push_back({2, false, d.maxx, d.maxy - oy, -1, 0});
    if (d.scandir == 0) {
        edges.push_back({1, true, d.maxx - ox, 0, -1, 0});
        if (d.pcbflag == 0)
            edges.push_back({0, false, 0, oy, +1, 0});
    } else {
        // With scandir 1 these edges run the same way as the ones they face, and side 0 comes
        // before side 1. ReceiverWindows relies on this when it pairs facing receivers without
        // mirroring them.
        if (d.pcbflag == 0)
            edges.push_back({0, false, 0, d.maxy - oy, -1, 1});
        edges.push_back({1, true, ox, 0, +1, 1});
    }

    int pcbs = 0, rcvs = 0, snds = 0;
    for (size_t e = 0; e < edges.size(); ++e) {
        const Edge& ed = edges[e];
        // The offsets are taken off at both ends, then the edge is split into n full modules and a
        // rest r, which the last module fills.
        const double E = ed.alongX ? d.maxx - 2 * ox : d.maxy - 2 * oy;
        int n = int(E / L);
        double r = E - n * L;
        bool shortFlag = false;
        const bool simpleRule = d.scandir == 1 && e >= 2;
        if (d.algmethod == 0 || simpleRule) {
            // A rest that is too small for a module of its own is joined with a full one. With a
            // module of 320 and an edge of 1000, 3 modules leave 40, so 2 full modules stay and
            // the last one is 360 long.
            if ((r + L <= 410 || r < 150) && n > 0) {
                --n;
                r += L;
            }
        } else if (r < 190) {
            if (r + L <= 410 && n > 0) {
                --n;
                r += L;
            } else {
                // When joining would make the last module too long, one full module is exchanged
                // for a short one and the difference goes to the last. With a module of 320 and an
                // edge of 1060, the rest of 100 grows to 260, and 2 * 320 + 160 + 260 is 1060
                // again.
                shortFlag = true;
                r += std::floor(L) - shortLen;
            }
        }
        if (shortFlag)
            (ed.alongX ? d.shortX : d.shortY) = 1;
        double pos = ed.alongX ? ed.x : ed.y;
        int edgeRcv = 0, edgeSnd = 0;
        // Appends a module and moves pos to its end, so the calls must follow the edge in order.
        // The sender range continues from the previous module, which keeps sender numbers
        // consecutive over the whole frame.
        auto place = [&](PCBINFO m, double len, int type) {
            if (pcbs >= 60)
                return;
            m.side = ed.code;
            m.dir = ed.dir;
            m.type = type;
            m.totalLen = len;
            const double end = pos + ed.step * len;
            m.x1 = ed.alongX ? pos : ed.x;
            m.y1 = ed.alongX ? ed.y : pos;
            m.x2 = ed.alongX ? end : ed.x;
            m.y2 = ed.alongX ? ed.y : end;
            m.firstSnd = snds;
            m.lastSnd = snds + m.sndNum - 1;
            snds += m.sndNum;
            rcvs += m.rcvNum;
            edgeRcv += m.rcvNum;
            edgeSnd += m.sndNum;
            d.maxLen = std::max(d.maxLen, len);
            d.pcbInfo[pcbs++] = m;
            pos = end;
        };
        for (int k = 0; k < n; ++k) {
            PCBINFO m = pcb;
            double len = L;
            if (shortFlag && k == n - 1) {
                m.rcvNum = 1;
                m.sndNum = shortSnd;
                len = shortLen;
            }
            place(m, len, 0);
        }
        // The last module takes the rest.
        PCBINFO last = pcb;
        int m = 0, lastRcv = 0;
        double margin = 0;
        if (mode0) {
            // One receiver sits at the module's end and the others follow at the spacing K. A
            // remainder of up to 3 senders earns no further receiver: with r 360, a pitch of 10,
            // no sndOffset and K 16, there are 35 senders, and 35 % 16 is 3, so 35 / 16 + 1 gives
            // 3 receivers.
            m = int((r - I / 2 - 2 * d.sndOffset) / I);
            lastRcv = K > 0 && m % K <= 3 ? m / K + 1 : m / std::max(K, 1) + 2;
            margin = r - m * I - I / 2 - 2 * d.sndOffset;
        } else {
            // Here the last receiver lies before the last sender, so two senders are left out of
            // the spacing. With r 360 and a pitch of 10 there are 36 senders, 34 % 16 is 2, and 34
            // / 16 + 1 gives 3 receivers; the margin is 5.
            m = int((r + I / 2) / I);
            lastRcv = K > 0 && (m - 2) % K <= 3 ? (m - 2) / K + 1 : (m - 2) / std::max(K, 1) + 2;
            if (d.algmethod != 0 && !simpleRule)
                lastRcv = shortLen + 60 <= r ? 3 : 2;
            margin = r - m * I + I / 2;
        }
        last.sndNum = std::max(0, m);
        last.rcvNum = std::max(0, lastRcv);
        place(last, r, ed.dir == 1 ? 2 : 1);
        // The counts of the first edge along x and the first along y are kept as block sizes.
        // Remap uses them for the opposite edges as well.
        if (e == 0) {
            d.rcvX = edgeRcv;
            d.sndX = edgeSnd;
            d.pcbX = n + 1;
            d.marginX = margin;
        } else if (e == 1 && d.pcbflag == 0) {
            d.rcvY = edgeRcv;
            d.sndY = edgeSnd;
            d.pcbY = n + 1;
            d.marginY = margin;
        }
    }
    d.pcbNum = pcbs;
    d.rcvNum = rcvs;
    d.sndNum = snds;
    d.secX = std::max(0, d.rcvX - 1);
    d.secY = std::max(0, d.rcvY - 1);
    WriteDebugLog(LOG_CHANNEL_PUB, kTag, 6, " rcvNum=%d, sndNum=%d, %4d, %4d, %4d, %4d, pcbNum=%d, maxLen=%7.2f", rcvs,
                  snds, d.rcvX, d.rcvY, d.sndX, d.sndY, pcbs, d.maxLen);
    // Refused before the positions are written, since the receiver and sender arrays are filled
    // with these limits.
    if (rcvs >= 60 || snds >= 1000)
        return 0;
    // Senders and receivers along each module, numbered across the frame.
    int s = 0, rc = 0;
    int senderSide[1000] = {};
    for (int p = 0; p < pcbs; ++p) {
        const PCBINFO& m = d.pcbInfo[p];
        // Gives the unit vector along the module, so at() turns a distance from its start into
        // frame coordinates. A length of zero is replaced by 1 to avoid dividing by zero.
        const double len = m.totalLen > 0 ? m.totalLen : 1;
        const double ux = (m.x2 - m.x1) / len, uy = (m.y2 - m.y1) / len;
        auto at = [&](double t, double* x, double* y) {
            *x = m.x1 + ux * t;
            *y = m.y1 + uy * t;
        };
        for (int k = 0; k < m.sndNum && s < 1000; ++k, ++s) {
            senderSide[s] = m.side;
            at(mode0 ? (k + 0.75) * I + d.sndOffset : (k + 0.25) * I, &d.sndXPos[s], &d.sndYPos[s]);
            WriteDebugLog(LOG_CHANNEL_PUB, kTag, 6, " sndInfo, seq=%4d, (%7.2f, %7.2f)", s, d.sndXPos[s], d.sndYPos[s]);
        }
        int perRcv = m.sndPerRcv > 0 ? m.sndPerRcv : 1;
        int slotted = m.rcvNum;
        // An end module keeps its last receiver back for the separate placement below. In mode 1
        // the spacing is recalculated from the real counts: 36 senders and 3 receivers give (36 -
        // 2) / 2, which is 17.
        if (m.type != 0) {
            slotted = std::max(0, m.rcvNum - 1);
            if (!mode0 && m.rcvNum > 1)
                perRcv = std::max(1, (m.sndNum - 2) / (m.rcvNum - 1));
        }
        int placed = 0;
        for (int k = 0; k < m.sndNum && placed < slotted && rc < 60; ++k)
            if (k % perRcv == g_nPcbMode.load() % perRcv) {
                PCBRCVINFO& r = d.rcvInfo[rc++];
                at(mode0 ? (k + 0.25) * I : (k - 0.25) * I, &r.x, &r.y);
                r.side = m.side;
                ++placed;
            }
        if (m.type != 0 && m.rcvNum > 0 && rc < 60) {
            PCBRCVINFO& r = d.rcvInfo[rc++];
            // The closing receiver lies half a pitch beyond the last sender in mode 0 and half a
            // pitch before it in mode 1. With 36 senders at a pitch of 10 in mode 1, the last
            // sender is at 352.5 and the receiver at 347.5.
            const double lastSnd = mode0 ? (m.sndNum - 1 + 0.75) * I : (m.sndNum - 1 + 0.25) * I;
            at(mode0 ? lastSnd + I / 2 : lastSnd - I / 2, &r.x, &r.y);
            r.side = m.side;
        }
    }
    ReceiverWindows(senderSide);
    // Remap returns at once unless m_valid is set, so the flag has to come first.
    m_valid = true;
    Remap();
    // Two modules that are one physical module.
    if (d.pcbcombine == 1 && d.pcbNum >= 2) {
        PCBINFO& a = d.pcbInfo[0];
        const PCBINFO& b = d.pcbInfo[1];
        const double len = a.totalLen;
        a.x2 += (a.x2 - a.x1) / (len > 0 ? len : 1) * len;
        a.y2 += (a.y2 - a.y1) / (len > 0 ? len : 1) * len;
        a.rcvNum *= 2;
        a.sndNum *= 2;
        a.totalLen *= 2;
        a.lastSnd = b.lastSnd;
        for (int p = 1; p + 1 < d.pcbNum; ++p)
            d.pcbInfo[p] = d.pcbInfo[p + 1];
        --d.pcbNum;
    }
    return 1;
}

namespace {
// The coordinate along the edge: x on edges 1 and 3, y on 0 and 2.
double along(int side, double x, double y) { return side == 1 || side == 3 ? x : y; }
int opposite(int side) { return side == 3 ? 1 : side == 1 ? 3 : side == 2 ? 0 : 2; }
} // namespace

// Works in three steps that depend on each other: neighbouring senders of a receiver on its own
// edge, then the window on the opposite edge, which is built from the neighbours of the receivers
// there, and last the sections between adjacent receivers.
void CPCBDesign::ReceiverWindows(const int* senderSide) {
    PCBDESIGNINFO& d = m_current;
    const bool mode0 = g_nPcbMode.load() == 0;
    // Receivers of each edge in numbering order.
    std::vector<int> ofSide[4];
    for (int r = 0; r < d.rcvNum && r < 60; ++r)
        ofSide[d.rcvInfo[r].side & 3].push_back(r);
    for (int side = 0; side < 4; ++side) {
        const auto& list = ofSide[side];
        if (list.empty())
            continue;
        int low = list.front(), high = list.front();
        for (int r : list) {
            const PCBRCVINFO& v = d.rcvInfo[r];
            if (along(side, v.x, v.y) < along(side, d.rcvInfo[low].x, d.rcvInfo[low].y))
                low = r;
            if (along(side, v.x, v.y) > along(side, d.rcvInfo[high].x, d.rcvInfo[high].y))
                high = r;
        }
        for (int r : list) {
            PCBRCVINFO& v = d.rcvInfo[r];
            // The code follows the coordinate, not the numbering: 1 is the lowest receiver on the
            // edge and 2 the highest. A lone receiver gets 1.
            v.edge = r == low ? 1 : r == high ? 2 : 0;
            const double c = along(side, v.x, v.y);
            double below = -1e300, above = 1e300;
            for (int sn = 0; sn < d.sndNum && sn < 1000; ++sn) {
                if (senderSide[sn] != side)
                    continue;
                const double sc = along(side, d.sndXPos[sn], d.sndYPos[sn]);
                // sndA ends up as the nearest sender with a smaller coordinate and sndB as the
                // nearest with a larger one, whichever way the edge is numbered.
                if (sc < c && sc > below) {
                    below = sc;
                    v.sndA = sn;
                }
                if (sc > c && sc < above) {
                    above = sc;
                    v.sndB = sn;
                }
            }
            // The edge's first receiver has no sender towards the edge's start, the end
            // receiver none towards its end.
            if (mode0 && r == list.front())
                (list.size() > 1 && along(side, d.rcvInfo[list.back()].x, d.rcvInfo[list.back()].y) < c ? v.sndB : v.sndA) = -1;
            if (mode0 && r == list.back() && list.size() > 1)
                (along(side, d.rcvInfo[list.front()].x, d.rcvInfo[list.front()].y) < c ? v.sndB : v.sndA) = -1;
            v.nearSnd = v.sndA < 0 ? v.sndB : v.sndB < 0 ? v.sndA : std::min(v.sndA, v.sndB);
        }
    }
    // The half width of the window, counted in facing receivers.
    const int w = d.pcbflag == 1 ? 2 : d.scandir == 1 ? 1 : d.algmethod == 0 ? 1 : 2;
    d.maxAngle = 0;
    for (int side = 0; side < 4; ++side) {
        const auto& list = ofSide[side];
        const auto& facing = ofSide[opposite(side)];
        if (facing.empty())
            continue;
        const int n = int(list.size());
        for (int k = 0; k < n; ++k) {
            PCBRCVINFO& v = d.rcvInfo[list[size_t(k)]];
            // With scandir 0 facing edges run in opposite directions, so the index is mirrored.
            // For 5 receivers, k 1 and a half width of 1, the partner is 3 and the window reaches
            // from facing receiver 2 to 4. Clamping cuts it at the ends of the edge.
            const int f = d.scandir == 0 ? n - 1 - k : k;
            const int a = std::clamp(f - w, 0, int(facing.size()) - 1);
            const int b = std::clamp(f + w, 0, int(facing.size()) - 1);
            int ra = facing[size_t(a)], rb = facing[size_t(b)];
            const int os = opposite(side);
            // L must be the receiver with the smaller coordinate, because the choice between sndA
            // and sndB below goes by coordinate.
            if (along(os, d.rcvInfo[ra].x, d.rcvInfo[ra].y) > along(os, d.rcvInfo[rb].x, d.rcvInfo[rb].y))
                std::swap(ra, rb);
            v.LRcv = ra;
            v.RRcv = rb;
            const PCBRCVINFO& L = d.rcvInfo[ra];
            const PCBRCVINFO& R = d.rcvInfo[rb];
            // The window normally runs between the two receivers, from the sender above L to the
            // one below R. In mode 1 a receiver at the end of the edge has one more sender outside
            // it, which is included here.
            v.minSnd = !mode0 && L.edge == 1 ? L.sndA : L.sndB;
            v.maxSnd = !mode0 && R.edge == 2 ? R.sndB : R.sndA;
            // On an edge numbered towards smaller coordinates the left end has the higher number.
            // Ends of 40 and 25 become 25 to 40, and sndNum counts both ends, giving 16.
            if (v.minSnd > v.maxSnd)
                std::swap(v.minSnd, v.maxSnd);
            v.sndNum = v.maxSnd - v.minSnd + 1;
            for (int sn : {v.minSnd, v.maxSnd}) {
                if (sn < 0 || sn >= 1000)
                    continue;
                const double dx = d.sndXPos[sn] - v.x, dy = d.sndYPos[sn] - v.y;
                const double dist = std::sqrt(dx * dx + dy * dy);
                // The part of the distance along the edge gives the angle from the perpendicular:
                // 300 along and 400 across make a distance of 500 and about 36.9 degrees. The
                // limit of 1.0 keeps a rounding error out of asin's undefined range.
                const double comp = side == 1 || side == 3 ? std::fabs(dx) : std::fabs(dy);
                const double angle = dist > 0 ? std::asin(std::min(1.0, comp / dist)) * 180 / 3.1415926 : 0;
                if (angle > d.maxAngle) {
                    d.maxAngle = angle;
                    d.maxAngleRcv = list[size_t(k)];
                    d.maxAngleSnd = sn;
                }
            }
            WriteDebugLog(LOG_CHANNEL_PUB, kTag, 6, " rcvInfo, seq=%4d, minSnd=%4d, maxSnd=%4d, LRcv=%2d, RRcv=%2d",
                          list[size_t(k)], v.minSnd, v.maxSnd, v.LRcv, v.RRcv);
        }
    }
    WriteDebugLog(LOG_CHANNEL_PUB, kTag, 6, " max angle=%7.2f(rcvSeq=%d, sndSeq=%d)", d.maxAngle, d.maxAngleRcv,
                  d.maxAngleSnd);

    // Sections edge by edge in the order the edges were laid (the blocks of
    // the scanning map).
    d.secNum = 0;
    std::vector<int> edgeOrder;
    // Receivers were numbered as the edges were laid, so the first appearance of a side gives the
    // edge order.
    for (int r = 0; r < d.rcvNum && r < 60; ++r)
        if (std::find(edgeOrder.begin(), edgeOrder.end(), d.rcvInfo[r].side & 3) == edgeOrder.end())
            edgeOrder.push_back(d.rcvInfo[r].side & 3);
    for (int side : edgeOrder) {
        const auto& list = ofSide[side];
        const auto& facing = ofSide[opposite(side)];
        const int n = int(list.size()), m = int(facing.size());
        const auto facingOf = [&](int k) {
            if (m == 0)
                return -1;
            return facing[size_t(std::clamp(d.scandir == 0 ? m - 1 - k : k, 0, m - 1))];
        };
        // Adjacent receivers bound a section, so an edge with n receivers has n - 1, which matches
        // secX and secY.
        for (int k = 0; k + 1 < n && d.secNum < 60; ++k) {
            const PCBRCVINFO& a = d.rcvInfo[list[size_t(k)]];
            const PCBRCVINFO& b = d.rcvInfo[list[size_t(k + 1)]];
            const bool up = along(side, b.x, b.y) > along(side, a.x, a.y);
            int sa = up ? a.sndB : a.sndA; // each one's neighbour towards the other
            int sb = up ? b.sndA : b.sndB;
            if (!mode0 && k == 0)
                sa = up ? a.sndA : a.sndB; // the edge's first receiver: its outer neighbour
            if (!mode0 && k + 2 == n)
                sb = up ? b.sndB : b.sndA; // the edge's last receiver: its outer neighbour
            PCBSECINFO& sec = d.secInfo[d.secNum++];
            sec.side = side;
            sec.snd[0] = sa;
            sec.snd[1] = sb;
            sec.rcv[0] = facingOf(k);
            sec.rcv[1] = facingOf(k + 1);
            // A section counts as usable only when both senders and both facing receivers exist.
            sec.flag = sa >= 0 && sb >= 0 && sec.rcv[0] >= 0 && sec.rcv[1] >= 0 ? 1 : 0;
        }
    }
}

// Builds the tables from physical number to scan number for modules, senders, sections and
// receivers. It needs the block sizes from CalculateParm and does nothing until m_valid is set.
void CPCBDesign::Remap() {
    if (!m_valid)
        return;
    PCBDESIGNINFO& d = m_current;
    const int pcbBlock[4] = {d.pcbX, d.pcbY, d.pcbX, d.pcbY};
    const int sndBlock[4] = {d.sndX, d.sndY, d.sndX, d.sndY};
    const int secBlock[4] = {d.secX, d.secY, d.secX, d.secY};
    const int rcvBlock[4] = {d.rcvX, d.rcvY, d.rcvX, d.rcvY};
    // The physical number at which block k begins. With pcbflag set the odd blocks do not exist
    // and add nothing.
    auto start = [&](const int* sizes, int k) {
        int s = 0;
        for (int b = 0; b < k; ++b)
            if (d.pcbflag == 0 || b % 2 == 0)
                s += sizes[b];
        return s;
    };
    // Visits the blocks in scan order and hands out rising numbers. With block sizes 5, 3, 5, 3,
    // scanning block 1 forward and then block 0 backward maps 5, 6, 7 to 0, 1, 2 and then 4 down
    // to 0 to 3 up to 7. The counter advances even when an entry falls outside the map, so later
    // numbers do not shift.
    auto number = [&](int32_t* map, int limit, const int* sizes, const int32_t* sideOf, const int32_t* dirOf) {
        int next = 0;
        for (int j = 0; j < 4; ++j) {
            const int k = sideOf[j] & 3;
            if (d.pcbflag != 0 && k % 2 == 1)
                continue;
            const int first = start(sizes, k);
            for (int i = 0; i < sizes[k]; ++i) {
                const int phys = first + (dirOf[j] == 0 ? i : sizes[k] - 1 - i);
                if (phys >= 0 && phys < limit && next < limit)
                    map[phys] = next;
                ++next;
            }
        }
    };
    number(d.pcbMap, 40, pcbBlock, d.sndScanSide, d.sndScandir);
    number(d.sndMap, 1000, sndBlock, d.sndScanSide, d.sndScandir);
    // Modules, senders and sections share the scan order of the senders; only the receivers have
    // their own.
    number(d.secMap, 60, secBlock, d.sndScanSide, d.sndScandir);
    number(d.rcvMap, 60, rcvBlock, d.rcvScanSide, d.rcvScandir);
    for (int p = 0; p < d.pcbNum && p < 40; ++p)
        WriteDebugLog(LOG_CHANNEL_PUB, "CPCBDesign::Remap", 6, "PCB Map(%2d ->> %2d) snd(%3d  -> %3d)", p, d.pcbMap[p],
                      d.pcbInfo[p].firstSnd, d.pcbInfo[p].lastSnd);
    for (int r = 0; r < d.rcvNum && r < 60; ++r)
        WriteDebugLog(LOG_CHANNEL_PUB, "CPCBDesign::Remap", 6, "Rcv Map(%2d ->> %2d) l=%3d, r=%3d", r, d.rcvMap[r],
                      d.rcvInfo[r].LRcv, d.rcvInfo[r].RRcv);
    for (int q = 0; q < d.secNum && q < 60; ++q)
        WriteDebugLog(LOG_CHANNEL_PUB, "CPCBDesign::Remap", 6, "Sec Map(%2d ->> %2d)(snd: %3d, %3d, rcv: %2d, %2d)", q,
                      d.secMap[q], d.secInfo[q].snd[0], d.secInfo[q].snd[1], d.secInfo[q].rcv[0],
                      d.secInfo[q].rcv[1]);
}

namespace {

constexpr const char* kLoadTag = "LoadPcbTables";

// A name that fits the tables' 20-character fields (1 to 19 characters).
bool tableName(const QString& name, QByteArray* out, const char* what) {
    *out = name.toLocal8Bit();
    // The length is checked on the converted bytes, since one character can take several bytes in
    // the local encoding.
    if (out->isEmpty() || out->size() >= kPcbNameChars) {
        WriteDebugLog(LOG_CHANNEL_GUI, kLoadTag, 3, "%s name (%s) of %d bytes does not fit, record refused", what,
                      out->constData(), int(out->size()));
        return false;
    }
    return true;
}

bool configFileExists(const char* name) {
    return QFileInfo::exists(QString::fromLocal8Bit(g_szConfigPath) + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

// Installs a sink for each table, reads both files and returns the number of accepted records. A
// repeated name is counted again although it replaces the earlier record.
int LoadPcbTables() {
    int modules = 0, designs = 0;
    SetCommonPcbSink([&modules](const QString& name, double interval, int rcvNum, int sndNum) {
        QByteArray n;
        if (!tableName(name, &n, "common pcb"))
            return;
        // Missing (-100) or empty (-99) numbers, or none at all: a cut or
        // damaged record, which could never be laid out.
        if (!(interval > 0) || rcvNum <= 0 || sndNum <= 0 || rcvNum > kPcbMaxReceivers || sndNum > kPcbMaxSenders) {
            WriteDebugLog(LOG_CHANNEL_GUI, kLoadTag, 3,
                          "common pcb %s refused: interval %f, rcvnum %d, sndnum %d", n.constData(), interval, rcvNum,
                          sndNum);
            return;
        }
        CommonPcbTable().SetParam(n.constData(), interval, rcvNum, sndNum);
        ++modules;
    });
    SetPcbDesignSink([&designs](const PCBDESIGNRECORD& r, const QString& name) {
        QByteArray n;
        if (!tableName(name, &n, "pcb design"))
            return;
        // These are the conditions CalculateParm checks as well, plus the mode and a module name,
        // so a bad record is logged at load time and not first noticed at layout. Whether the
        // named module exists is not checked here.
        const bool sizes = r.maxx > 0 && r.maxy > 0 && r.offsetx > 0 && r.offsety > 0;
        const bool switches = (r.pcbflag == 0 || r.pcbflag == 1) && (r.scandir == 0 || r.scandir == 1) &&
                              (r.pcbmode == 0 || r.pcbmode == 1);
        if (!sizes || !switches || r.commonpcb[0] == 0) {
            WriteDebugLog(LOG_CHANNEL_GUI, kLoadTag, 3,
                          "pcb design %s refused: maxx %f, maxy %f, offsetx %f, offsety %f, commonpcb (%s), "
                          "pcbflag %d, scandir %d, pcbmode %d",
                          n.constData(), r.maxx, r.maxy, r.offsetx, r.offsety, r.commonpcb, r.pcbflag, r.scandir,
                          r.pcbmode);
            return;
        }
        PCBDESIGNINFO d;
        d.maxx = r.maxx;
        d.maxy = r.maxy;
        d.offsetx = r.offsetx;
        d.offsety = r.offsety;
        // The last character is set to zero after copying, so a field filled to its end still
        // works as a string when the module is looked up by name.
        std::memcpy(d.commonpcb, r.commonpcb, sizeof d.commonpcb);
        d.commonpcb[kPcbNameChars - 1] = 0;
        std::memcpy(d.finishdt, r.finishdt, sizeof d.finishdt);
        d.finishdt[kPcbNameChars - 1] = 0;
        d.pcbflag = r.pcbflag;
        d.scandir = r.scandir;
        d.pcbcombine = r.pcbcombine;
        d.pcbmode = r.pcbmode;
        d.algmethod = r.algmethod;
        for (int i = 0; i < 4; ++i) {
            d.sndScanSide[i] = r.sndScanSide[i];
            d.sndScandir[i] = r.sndScandir[i];
            d.rcvScanSide[i] = r.rcvScanSide[i];
            d.rcvScandir[i] = r.rcvScandir[i];
        }
        PcbDesignTable().SetParam(d, n.constData());
        ++designs;
    });
    ReadCommPcbDat();
    ReadPcbDesignDat();
    // The sinks hold references to the local counters, so they must be removed before the function
    // returns.
    SetCommonPcbSink(nullptr);
    SetPcbDesignSink(nullptr);
    // An absent file is not reported; the message is for a file that exists but yielded no record.
    if (modules == 0 && configFileExists("commpcb.dat"))
        WriteDebugLog(LOG_CHANNEL_GUI, kLoadTag, 3, "commpcb.dat gives no usable common pcb");
    if (designs == 0 && configFileExists("pcbdesign.dat"))
        WriteDebugLog(LOG_CHANNEL_GUI, kLoadTag, 3, "pcbdesign.dat gives no usable pcb design");
    return modules + designs;
}

} // namespace irtouch
