#include "service/pen/PubMap.h"

#include "service/pen/PubTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double H = 65535.0 / 2.0;
constexpr double Q = 65535.0 / 4.0;

// Share of a point between two boundary lines: d(first) / (d(first) + d(second)),
// 0 when the point lies on both (a collapsed quadrant gives no NaN).
double share(const POINT& p, const POINT& a, const POINT& b, const POINT& c, const POINT& d) {
    const double d1 = PubLineDistance(p, a, b);
    const double d2 = PubLineDistance(p, c, d);
    const double sum = d1 + d2;
    return sum > 0.0 && std::isfinite(sum) ? d1 / sum : 0.0;
}

// Truncates and rounds up from a dropped fraction of 0.6; clamps to 0..65535.
int roundAxis(double v) {
    if (!std::isfinite(v) || v <= 0.0)
        return 0;
    if (v >= 65535.0)
        return 65535;
    int t = static_cast<int>(v);
    if (v - t >= 0.6 && t < 65535)
        ++t;
    return t;
}

int meanOf(int a, int b) {
    return (a + b) / 2;
}

// Clamp of one coordinate against an outer limit. lowSide: the limit is the
// smallest value the coordinate may take when flag is 1 (and the largest
// when flag is 0); the other side mirrors it.
void clampAxis(int& v, int limit, int flag, bool firstSide) {
    if (firstSide) {
        if ((flag == 0 && v > limit) || (flag == 1 && v < limit))
            v = limit;
    } else {
        if ((flag == 0 && v < limit) || (flag == 1 && v > limit))
            v = limit;
    }
}

enum Quadrant { TopLeft, TopRight, BottomRight, BottomLeft };

} // namespace

double PubLineDistance(const POINT& p, const POINT& a, const POINT& b) {
    const double px = p.x / 3.0, py = p.y / 3.0;
    const double ax = a.x / 3.0, ay = a.y / 3.0;
    const double bx = b.x / 3.0, by = b.y / 3.0;
    const double sa = std::sqrt((px - ax) * (px - ax) + (py - ay) * (py - ay));
    const double sb = std::sqrt((px - bx) * (px - bx) + (py - by) * (py - by));
    const double base = std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
    if (base <= 0.0)
        return 0.0;
    const double s = (sa + sb + base) / 2.0;
    const double prod = s * (s - sa) * (s - sb) * (s - base);
    const double area = prod > 0.0 ? std::sqrt(prod) : 0.0;
    return 2.0 * area / base;
}

void PubMapPoint(const CALIBRATEINFO& cal, int boardType, int mapType, int px, int py, POINT* out) {
    if (!out || cal.IsCalibrateOK != 1)
        return;
    const POINT* S = cal.std;
    const int x0 = S[0].x, y0 = S[0].y;
    const int Xt = static_cast<int>(x0 + (py - y0) * cal.R[0]);
    const int Xb = static_cast<int>(x0 + (py - y0) * cal.R[2]);
    const int Yl = static_cast<int>(y0 + (px - x0) * cal.R[1]);
    const int Yr = static_cast<int>(y0 + (px - x0) * cal.R[3]);
    const int ud = cal.nUDFlag, rl = cal.nRLFlag;
    bool t1, t2, t3;
    if (ud == 1 && rl == 1) {
        t1 = px > Xt || py > Yl;
        t2 = px < Xt || py > Yr;
        t3 = px > Xb || py < Yl;
    } else if (ud == 1 && rl == 0) {
        t1 = px < Xt || py > Yl;
        t2 = px > Xt || py > Yr;
        t3 = px < Xb || py < Yl;
    } else if (ud == 0 && rl == 1) {
        t1 = px > Xt || py < Yl;
        t2 = px < Xt || py < Yr;
        t3 = px > Xb || py > Yl;
    } else {
        t1 = px < Xt || py < Yl;
        t2 = px > Xt || py < Yr;
        t3 = px < Xb || py > Yl;
    }
    Quadrant q = !t1 ? TopLeft : !t2 ? TopRight : t3 ? BottomRight : BottomLeft;

    int cx = px, cy = py;
    double ax = 0.0, ay = 0.0;
    const bool sixSector = boardType == 3 && (q == TopLeft || q == TopRight);
    if (sixSector) {
        // The top half is split into four columns by the lines S9-S10 (left)
        // and S11-S12 (right). S9 and S11 lie on the centre row, S10 and S12
        // on the top edge.
        if (q == TopLeft) {
            const int xl = static_cast<int>(S[10].x + (py - S[10].y) * cal.R[4]);
            const bool inner = rl == 1 ? px >= xl : px <= xl;
            if (inner) {
                clampAxis(cy, meanOf(S[2].y, S[10].y), ud, true);
                const POINT p{cx, cy};
                ax = Q + Q * share(p, S[9], S[10], S[2], S[0]);
                ay = H * share(p, S[10], S[2], S[9], S[0]);
            } else {
                clampAxis(cx, meanOf(S[1].x, S[8].x), rl, true);
                clampAxis(cy, meanOf(S[10].y, S[1].y), ud, true);
                const POINT p{cx, cy};
                ax = Q * share(p, S[1], S[8], S[9], S[10]);
                ay = H * share(p, S[1], S[10], S[8], S[9]);
            }
        } else {
            const int xr = static_cast<int>(S[12].x + (py - S[12].y) * cal.R[5]);
            const bool inner = rl == 1 ? px <= xr : px >= xr;
            if (inner) {
                clampAxis(cy, meanOf(S[2].y, S[12].y), ud, true);
                const POINT p{cx, cy};
                ax = 2 * Q + Q * share(p, S[0], S[2], S[11], S[12]);
                ay = H * share(p, S[2], S[12], S[0], S[11]);
            } else {
                clampAxis(cx, meanOf(S[3].x, S[4].x), rl, false);
                clampAxis(cy, meanOf(S[12].y, S[3].y), ud, true);
                const POINT p{cx, cy};
                ax = 3 * Q + Q * share(p, S[11], S[12], S[3], S[4]);
                ay = H * share(p, S[12], S[3], S[11], S[4]);
            }
        }
    } else {
        switch (q) {
        case TopLeft:
            clampAxis(cx, meanOf(S[1].x, S[8].x), rl, true);
            clampAxis(cy, meanOf(S[2].y, S[1].y), ud, true);
            break;
        case TopRight:
            clampAxis(cx, meanOf(S[3].x, S[4].x), rl, false);
            clampAxis(cy, meanOf(S[2].y, S[3].y), ud, true);
            break;
        case BottomRight:
            clampAxis(cx, meanOf(S[5].x, S[4].x), rl, false);
            clampAxis(cy, meanOf(S[6].y, S[5].y), ud, false);
            break;
        case BottomLeft:
            clampAxis(cx, meanOf(S[8].x, S[7].x), rl, true);
            clampAxis(cy, meanOf(S[6].y, S[7].y), ud, false);
            break;
        }
        const POINT p{cx, cy};
        switch (q) {
        case TopLeft:
            ax = H * share(p, S[8], S[1], S[0], S[2]);
            ay = H * share(p, S[1], S[2], S[8], S[0]);
            break;
        case TopRight:
            ax = H + H * share(p, S[0], S[2], S[4], S[3]);
            ay = H * share(p, S[2], S[3], S[0], S[4]);
            break;
        case BottomRight:
            ax = H + H * share(p, S[0], S[6], S[4], S[5]);
            ay = H + H * share(p, S[0], S[4], S[6], S[5]);
            break;
        case BottomLeft:
            ax = H * share(p, S[8], S[7], S[0], S[6]);
            ay = H + H * share(p, S[8], S[0], S[7], S[6]);
            break;
        }
    }
    int x = roundAxis(ax);
    int y = roundAxis(ay);
    switch (mapType) {
    case 1: x = x / 2; break;
    case 2: x = x / 2 + 32767; break;
    case 3: x = x / 2, y = y / 2; break;
    case 4: x = x / 2, y = y / 2 + 32767; break;
    case 5: x = x / 2 + 32767, y = y / 2; break;
    case 6: x = x / 2 + 32767, y = y / 2 + 32767; break;
    default: break;
    }
    out->x = x;
    out->y = y;
}

namespace {

struct Rect {
    int l, t, r, b;
    bool contains(int x, int y) const { return x >= l && x <= r && y >= t && y <= b; }
};

Rect ordered(const int32_t* k) {
    return {std::min(k[0], k[2]), std::min(k[1], k[3]), std::max(k[0], k[2]), std::max(k[1], k[3])};
}

// Bow of the keys of an AR board with solution 3: key i lies f*i/12 further
// along its strip up to key 12, f*(24-i)/12 beyond.
int bowShift(int f, int i) {
    return i <= 12 ? f * i / 12 : f * (24 - i) / 12;
}

} // namespace

PubExpressKey PubFindExpressKey(const CALIBRATEINFO& cal, const HOTKEYINFO& hot, int boardType,
                                int mapType, int hotkeyFlag, int px, int py) {
    PubExpressKey res;
    if (hotkeyFlag == 0 || hot.expressKey == 0 || hot.nKeyType == 1 || cal.IsCalibrateOK != 1)
        return res;
    const int* k = hot.keyTable;
    const int alongSign = cal.nUDFlag == 1 ? 1 : -1;  // board y of the next key down the strip
    const int acrossSign = cal.nRLFlag == 1 ? 1 : -1; // board x of the next key along the bottom
    const bool bow = boardType == 2 && hot.expressKey == 3;

    // Vertical strips (left side 0, right side 1).
    for (int side = 0; side < 2; ++side) {
        const int n = side == 0 ? hot.nHasLeftKey : hot.nHasRightKey;
        const int area = side == 0 ? HK_LEFT_AREA : HK_RIGHT_AREA;
        const int offset = k[side == 0 ? HK_LEFT_OFFSET : HK_RIGHT_OFFSET];
        const int size = side == 0 ? HK_LEFT_SIZE : HK_RIGHT_SIZE;
        const int step = k[size] + k[size + 2];
        if (n < 2 || step <= 0)
            continue;
        int f = 0;
        if (bow) {
            const POINT& a = cal.points[side == 0 ? 9 : 11];
            const POINT& b = cal.points[side == 0 ? 10 : 12];
            f = cal.points[side == 0 ? 15 : 16].y - (a.y + b.y) / 2;
        }
        const Rect first = ordered(k + area);
        for (int i = 0; i < n; ++i) {
            const int dy = alongSign * step * i + (bow ? bowShift(f, i) : 0);
            const Rect r{first.l + offset * i, first.t + dy, first.r + offset * i, first.b + dy};
            if (r.contains(px, py)) {
                res.key = i;
                res.side = side;
                res.offX = px - r.l;
                res.offY = py - r.t;
                POINT c{};
                PubMapPoint(cal, boardType, mapType, k[area], (r.t + r.b) / 2, &c);
                res.centreX = c.x;
                res.centreY = c.y;
                return res;
            }
        }
        if (hotkeyFlag == 2) {
            const Rect last{first.l + offset * (n - 1), first.t + alongSign * step * (n - 1),
                            first.r + offset * (n - 1), first.b + alongSign * step * (n - 1)};
            const bool across = px > std::min(first.l, last.l) + 20 && px < std::max(first.r, last.r) - 20;
            const int beforeEdge = alongSign > 0 ? first.t - 20 : first.b + 20;
            const int afterEdge = alongSign > 0 ? last.b + 20 : last.t - 20;
            const bool before = alongSign > 0 ? py < beforeEdge : py > beforeEdge;
            const bool after = alongSign > 0 ? py > afterEdge : py < afterEdge;
            if (across && (before || after)) {
                res.key = before ? 48 : 49;
                res.side = side;
                return res;
            }
        }
    }
    // Bottom strip (side 2).
    const int n = hot.nHasLevelKey;
    const int step = k[HK_LEVEL_SIZE + 1] + k[HK_LEVEL_SIZE + 2];
    if (n >= 2 && step > 0) {
        const Rect first = ordered(k + HK_LEVEL_AREA);
        const int offset = k[HK_LEVEL_OFFSET];
        for (int i = 0; i < n; ++i) {
            const int dx = acrossSign * step * i;
            const Rect r{first.l + dx, first.t + offset * i, first.r + dx, first.b + offset * i};
            if (r.contains(px, py)) {
                res.key = i;
                res.side = 2;
                res.offX = px - r.l;
                res.offY = py - r.t;
                return res;
            }
        }
        if (hotkeyFlag == 2) {
            const Rect last{first.l + acrossSign * step * (n - 1), first.t + offset * (n - 1),
                            first.r + acrossSign * step * (n - 1), first.b + offset * (n - 1)};
            const bool across = py > std::min(first.t, last.t) + 20 && py < std::max(first.b, last.b) - 20;
            const bool before = acrossSign > 0 ? px < first.l - 20 : px > first.r + 20;
            const bool after = acrossSign > 0 ? px > last.r + 20 : px < last.l - 20;
            if (across && (before || after)) {
                res.key = before ? 48 : 49;
                res.side = 2;
                return res;
            }
        }
    }
    return res;
}

bool MatrixInverse(double* m, int n) {
    if (!m || n <= 0 || n > 16)
        return false;
    double a[256];
    std::copy(m, m + n * n, a);
    int rowOf[16], colOf[16];
    for (int k = 0; k < n; ++k) {
        double best = 0.0;
        int bi = k, bj = k;
        for (int i = k; i < n; ++i) {
            for (int j = k; j < n; ++j) {
                if (std::fabs(a[i * n + j]) > best) {
                    best = std::fabs(a[i * n + j]);
                    bi = i;
                    bj = j;
                }
            }
        }
        if (best + 1.0 == 1.0)
            return false; // singular: the caller's matrix stays as it was
        rowOf[k] = bi;
        colOf[k] = bj;
        if (bi != k)
            for (int j = 0; j < n; ++j)
                std::swap(a[k * n + j], a[bi * n + j]);
        if (bj != k)
            for (int i = 0; i < n; ++i)
                std::swap(a[i * n + k], a[i * n + bj]);
        a[k * n + k] = 1.0 / a[k * n + k];
        for (int j = 0; j < n; ++j)
            if (j != k)
                a[k * n + j] *= a[k * n + k];
        for (int i = 0; i < n; ++i) {
            if (i == k)
                continue;
            for (int j = 0; j < n; ++j)
                if (j != k)
                    a[i * n + j] -= a[i * n + k] * a[k * n + j];
        }
        for (int i = 0; i < n; ++i)
            if (i != k)
                a[i * n + k] = -a[i * n + k] * a[k * n + k];
    }
    for (int k = n - 1; k >= 0; --k) {
        if (colOf[k] != k)
            for (int j = 0; j < n; ++j)
                std::swap(a[k * n + j], a[colOf[k] * n + j]);
        if (rowOf[k] != k)
            for (int i = 0; i < n; ++i)
                std::swap(a[i * n + k], a[i * n + rowOf[k]]);
    }
    for (int i = 0; i < n * n; ++i)
        if (!std::isfinite(a[i]))
            return false;
    std::copy(a, a + n * n, m);
    return true;
}

void MatrixMultiply(const double* matrix, const double* vector, double* result, int columns, int rows) {
    for (int i = 0; i < rows; ++i) {
        double s = 0.0;
        for (int j = 0; j < columns; ++j)
            s += matrix[i * columns + j] * vector[j];
        result[i] = s;
    }
}

bool CalcTransforParam(const double src[4][2], const double dst[4][2], double out[8]) {
    double m[16];
    for (int i = 0; i < 4; ++i) {
        m[i * 4 + 0] = src[i][0];
        m[i * 4 + 1] = src[i][1];
        m[i * 4 + 2] = src[i][0] * src[i][1];
        m[i * 4 + 3] = 1.0;
    }
    if (!MatrixInverse(m, 4))
        return false;
    const double tx[4] = {dst[0][0], dst[1][0], dst[2][0], dst[3][0]};
    const double ty[4] = {dst[0][1], dst[1][1], dst[2][1], dst[3][1]};
    MatrixMultiply(m, tx, out, 4, 4);
    MatrixMultiply(m, ty, out + 4, 4, 4);
    return true;
}

int Pub_SegmentsCross(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const long long ax = x1 / 10, ay = y1 / 10, bx = x2 / 10, by = y2 / 10;
    const long long cx = x3 / 10, cy = y3 / 10, dx = x4 / 10, dy = y4 / 10;
    auto cross = [](long long ox, long long oy, long long px, long long py, long long qx, long long qy) {
        return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
    };
    const long long d1 = cross(cx, cy, dx, dy, ax, ay);
    const long long d2 = cross(cx, cy, dx, dy, bx, by);
    const long long d3 = cross(ax, ay, bx, by, cx, cy);
    const long long d4 = cross(ax, ay, bx, by, dx, dy);
    auto opposite = [](long long p, long long q) { return (p > 0 && q < 0) || (p < 0 && q > 0); };
    if (opposite(d1, d2) && opposite(d3, d4))
        return 1;
    auto onSegment = [](long long ox, long long oy, long long px, long long py, long long qx, long long qy) {
        return qx >= std::min(ox, px) && qx <= std::max(ox, px) && qy >= std::min(oy, py) &&
               qy <= std::max(oy, py);
    };
    if (d1 == 0 && onSegment(cx, cy, dx, dy, ax, ay))
        return 1;
    if (d2 == 0 && onSegment(cx, cy, dx, dy, bx, by))
        return 1;
    if (d3 == 0 && onSegment(ax, ay, bx, by, cx, cy))
        return 1;
    if (d4 == 0 && onSegment(ax, ay, bx, by, dx, dy))
        return 1;
    return 0;
}

int Pub_LineCrossPoint(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, POINT* out) {
    const double ax = x1 * 0.01, ay = y1 * 0.01, bx = x2 * 0.01, by = y2 * 0.01;
    const double cx = x3 * 0.01, cy = y3 * 0.01, dx = x4 * 0.01, dy = y4 * 0.01;
    const double den = (ax - bx) * (cy - dy) - (ay - by) * (cx - dx);
    if (den == 0.0 || !out)
        return 0;
    const double a = ax * by - ay * bx;
    const double b = cx * dy - cy * dx;
    const double x = (a * (cx - dx) - (ax - bx) * b) / den;
    const double y = (a * (cy - dy) - (ay - by) * b) / den;
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 2e7 || std::fabs(y) > 2e7)
        return 0;
    out->x = static_cast<LONG>(x * 100.0);
    out->y = static_cast<LONG>(y * 100.0);
    return 1;
}

void PubSmoother::reset(int mtID) {
    if (mtID >= 0 && mtID < kIds)
        m_h[mtID] = History{};
}

void PubSmoother::resetAll() {
    for (auto& h : m_h)
        h = History{};
}

void PubSmoother::smooth(int boardType, int mtID, int level, int slowSmooth, POINT* pt) {
    if (!pt)
        return;
    History& h = m_h[((mtID % kIds) + kIds) % kIds];
    const int cur = h.count % kRing;
    h.ring[cur] = *pt;
    ++h.count;
    auto at = [&](int back) -> POINT& { return h.ring[((cur - back) % kRing + kRing) % kRing]; };

    if (slowSmooth == 1 && boardType > 5) {
        bool slowStep = false;
        if (h.count >= 11) {
            const POINT& old = at(10);
            slowStep = std::abs(pt->x - old.x) <= 399 && std::abs(pt->y - old.y) <= 399;
        }
        h.slow = slowStep ? h.slow + 1 : 0;
        if (h.slow > 20) {
            const int n = std::min(h.slow, 30);
            const POINT& from = at(n);
            const double stepX = double(pt->x - from.x) / n;
            const double stepY = double(pt->y - from.y) / n;
            double sx = 0.0, sy = 0.0;
            for (int i = 0; i < 20; ++i) {
                const POINT& p = at(20 - i);
                sx += p.x;
                sy += p.y;
            }
            POINT o{static_cast<LONG>(sx / 20 + 10 * stepX), static_cast<LONG>(sy / 20 + 10 * stepY)};
            h.lastSlowIndex = cur;
            at(0) = o;
            *pt = o;
            return;
        }
    }
    static const double weights[4][4] = {
        {1.0}, {0.4, 0.6}, {0.25, 0.35, 0.4}, {0.1, 0.2, 0.3, 0.4}};
    if (level < 2 || level > 5 || h.count < level + 1)
        return;
    // The n points before the current one, oldest first: at(n) .. at(1).
    const double* w = weights[level - 2];
    double px = at(1).x, py = at(1).y;
    for (int i = 0; i < level - 1; ++i) {
        const POINT& older = at(level - i);
        const POINT& newer = at(level - i - 1);
        px += w[i] * (newer.x - older.x);
        py += w[i] * (newer.y - older.y);
    }
    POINT o{static_cast<LONG>((px + pt->x) / 2.0), static_cast<LONG>((py + pt->y) / 2.0)};
    at(1) = o;
    *pt = o;
}
