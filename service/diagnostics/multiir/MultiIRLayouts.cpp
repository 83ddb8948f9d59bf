/*
 * Places the receivers and senders of a multi-IR model around a rectangle, judges them against
 * their baselines, and turns line-test reports into strokes. Both layouts number the tubes along
 * the bottom, right, top and left edges in turn, and the mirroring code flips that ring.
 * SendRecvLists inverts the receivers' scan ranges to give the receiver list JudgeSender needs for
 * one sender. In the line test, points go from ParseLineReport through scaling to
 * LineTracks::Take, the only part here that keeps state between calls.
 */
#include "service/diagnostics/multiir/MultiIRLayouts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace multiir {

namespace {

int clampCount(int n, int most) { return std::clamp(n, 0, most); }

// A row holds only the senders its receiver scans, so the index is made relative to startid: with
// startid 10, sender 12 is entry 2. Anything outside reads as 0. Only cur's row count is tested,
// so base must have at least as many rows.
int32_t valueAt(const Snapshot& s, const MULTIIRINFO& m, bool current, int r, int sender) {
    if (r < 0 || r >= int(s.cur.size())) return 0;
    const auto& row = current ? s.cur[size_t(r)] : s.base[size_t(r)];
    const int k = sender - m.startid[r];
    return k >= 0 && k < int(row.size()) ? row[size_t(k)] : 0;
}

// The tolerance is a share of the baseline in both directions: base 1000 with 10 percent accepts
// 900 to 1100, less whatever lies below basic. Subtracting as double keeps extreme values from
// overflowing.
bool withinBaseline(int32_t cur, int32_t base, int diffPercent, int basic) {
    return std::abs(double(base) - double(cur)) <= diffPercent / 100.0 * base && cur >= basic;
}

} // namespace

// ---- receiver view ----------------------------------------------------------

RecvLayout RecvImgLayout(const MULTIIRINFO& m, int code) {
    RecvLayout out;
    if (code < 0 || code > 3) return out;
    out.placed = true;
    const int W = kRecvAreaW, H = kRecvAreaH;
    const int nb = std::max(0, m.bottomrecvnum), nr = std::max(0, m.rightrecvnum), nt = std::max(0, m.toprecvnum);
    // Each receiver takes two steps, one for its square and one for the gap; the 2 extra steps
    // keep the divisor above zero. Four bottom receivers give w = 380 / 10 = 38 and squares at x
    // 38, 114, 190 and 266. The top edge shares w, the left edge h.
    const int w = 380 / (2 * nb + 2), h = 280 / (2 * nr + 2);
    out.w = w, out.h = h;
    const int total = clampCount(m.totalrecvnum, kMaxReceivers);
    for (int r = 0; r < total; ++r) {
        int e, i;
        if (r < nb) e = 0, i = r;
        else if (r < nb + nr) e = 1, i = r - nb;
        else if (r < nb + nr + nt) e = 2, i = r - nb - nr;
        else e = 3, i = r - nb - nr - nt;
        QPoint c;
        // Case 6, for example, is the right edge under code 2. Code 0 numbers counter-clockwise
        // from the bottom left; codes 1 and 3 swap left and right, codes 2 and 3 swap bottom and
        // top.
        switch (e * 4 + code) {
        case 0: c = {w * (2 * i + 1), H - w - 10}; break;
        case 1: c = {W - w * (2 * i + 2) - 10, H - w - 10}; break;
        case 2: c = {w * (2 * i + 1), 10}; break;
        case 3: c = {W - 2 * w * (i + 1), 10}; break;
        case 4: c = {W - h - 10, H - 2 * h * (i + 1)}; break;
        case 5: c = {10, H - 2 * h * (i + 1)}; break;
        case 6: c = {W - h - 10, h * (2 * i + 1)}; break;
        case 7: c = {10, h * (2 * i + 1)}; break;
        case 8: c = {W - 2 * w * (i + 1), 10}; break;
        case 9: c = {w * (2 * i + 1), 10}; break;
        case 10: c = {W - 2 * w * (i + 1), H - w - 10}; break;
        case 11: c = {2 * w * (i + 1), H - w - 10}; break;
        case 12: c = {10, h * (2 * i + 1)}; break;
        case 13: c = {W - h - 10, h * (2 * i + 1)}; break;
        case 14: c = {10, H - 2 * h * (i + 1)}; break;
        default: c = {W - h - 10, H - 2 * h * (i + 1)}; break;
        }
        const int size = e == 0 || e == 2 ? w : h;
        out.squares.emplace_back(c.x(), c.y(), size, size);
        QPoint l;
        const bool low = code == 0 || code == 1; // m 0, 1 for the bottom and top edges
        const bool even = code == 0 || code == 2; // m 0, 2 for the right and left edges
        // The label goes on the inner side of the square, so the offset depends on where mirroring
        // has put the edge.
        switch (e) {
        case 0: l = low ? QPoint(c.x(), c.y() - 20) : QPoint(c.x(), c.y() + w); break;
        case 1: l = even ? QPoint(c.x() - 20, c.y()) : QPoint(c.x() + h, c.y()); break;
        case 2: l = low ? QPoint(c.x(), c.y() + w) : QPoint(c.x(), c.y() - 20); break;
        default: l = even ? QPoint(c.x() + h, c.y()) : QPoint(c.x() - 20, c.y()); break;
        }
        out.labels.emplace_back(l.x(), l.y(), 400, 200);
        out.edge.push_back(e);
    }
    return out;
}

bool ReceiverWorks(const std::vector<int32_t>& cur, const std::vector<int32_t>& base, int diffPercent, int basic) {
    for (size_t k = 0; k < cur.size() && k < base.size(); ++k)
        if (withinBaseline(cur[k], base[k], diffPercent, basic)) return true;
    return false;
}

// ---- sender view ------------------------------------------------------------

SendLayout SendImgLayout(const MULTIIRINFO& m, int code, int Wd, int Hd) {
    SendLayout out;
    // Ranges include both ends, so 0 to 89 is 90 senders, and an end just before its start gives
    // 0. Counts and cell sizes are filled in even when the code is invalid.
    out.bottom = std::max(0, m.bottomend - m.bottomstart + 1);
    out.right = std::max(0, m.rightend - m.rightstart + 1);
    out.top = std::max(0, m.topend - m.topstart + 1);
    out.left = std::max(0, m.leftend - m.leftstart + 1);
    out.total = clampCount(m.totalsendnum, kMaxSenders);
    out.X = int(std::trunc(double(Wd - 20) / double(out.bottom + 10)));
    out.Y = int(std::trunc(double(Hd - 20) / double(out.right + 10)));
    if (code < 0 || code > 3) return out;
    out.placed = true;
    const int X = out.X, Y = out.Y;
    // L and T count from the left and top, R and B from the right and bottom. With X = 19 and Wd =
    // 1920, L(0) is 69 and R(0) is 1851.
    auto L = [&](int i) { return X * (i + 1) + 50; };
    auto R = [&](int i) { return Wd - X * (i + 1) - 50; };
    auto B = [&](int i) { return Hd - Y * (i + 1) - 50; };
    auto T = [&](int i) { return Y * (i + 1) + 50; };
    // First sender index of each edge: 90 bottom, 50 right and 90 top senders give 0, 90, 140,
    // 230. An empty edge shares its start with the next and is passed over.
    const int firstOf[4] = {0, out.bottom, out.bottom + out.right, out.bottom + out.right + out.top};
    for (int s = 0; s < out.total; ++s) {
        const int e = s < firstOf[1] ? 0 : s < firstOf[2] ? 1 : s < firstOf[3] ? 2 : 3;
        const int i = s - firstOf[e];
        QRect cell;
        switch (e * 4 + code) {
        case 0: cell = {L(i), Hd - X - 20, X, 2 * X}; break;
        case 1: cell = {R(i), Hd - X - 20, X, 2 * X}; break;
        case 2: cell = {L(i), 20, X, 2 * X}; break;
        case 3: cell = {R(i), X + 20, X, 2 * X}; break;
        case 4: cell = {Wd - Y - 20, B(i), 2 * Y, Y}; break;
        case 5: cell = {20, B(i), 2 * Y, Y}; break;
        case 6: cell = {Wd - Y - 20, T(i), 2 * Y, Y}; break;
        case 7: cell = {Y + 20, T(i), 2 * Y, Y}; break;
        case 8: cell = {R(i), 20, X, 2 * X}; break;
        case 9: cell = {L(i), 20, X, 2 * X}; break;
        case 10: cell = {R(i), Hd - X - 20, X, 2 * X}; break;
        case 11: cell = {L(i), Hd - X - 20, X, 2 * X}; break;
        case 12: cell = {20, T(i), 2 * Y, Y}; break;
        case 13: cell = {Wd - Y - 20, T(i), 2 * Y, Y}; break;
        case 14: cell = {20, B(i), 2 * Y, Y}; break;
        default: cell = {Wd - Y - 20, B(i), 2 * Y, Y}; break;
        }
        out.cells.push_back(cell);
        out.edge.push_back(e);
    }
    // Sender-board marks on the boundary after each board's last sender.
    struct EdgeBoards {
        int count;
        const int32_t* ends;
    } boards[4] = {{m.bottompcbnum, m.bottompcbend},
                   {m.rightpcbnum, m.rightpcbend},
                   {m.toppcbnum, m.toppcbend},
                   {m.leftpcbnum, m.leftpcbend}};
    const int sizes[4] = {out.bottom, out.right, out.top, out.left};
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < clampCount(boards[e].count, kMaxEdgeBoards); ++k) {
            const int i = boards[e].ends[k] - firstOf[e];
            if (i < 0 || i >= sizes[e] || firstOf[e] + i >= out.total) continue;
            if (e == 0 || e == 2) {
                const bool withL = (e == 0) == (code == 0 || code == 2);
                const bool atTop = e == 0 ? code >= 2 : code <= 1;
                // The mark goes on the side of cell i that faces cell i + 1. Counting from the
                // left, that is the next cell's start, L(i + 1); counting from the right, it is
                // the cell's own left side, R(i). B and T below follow the same rule.
                const int x = withL ? L(i + 1) : R(i);
                out.marks.push_back(atTop ? QLine(x, 5, x, 50) : QLine(x, Hd - 5, x, Hd - 50));
            } else {
                const bool withB = (e == 1) == (code <= 1);
                const bool atLeft = e == 1 ? (code == 1 || code == 3) : (code == 0 || code == 2);
                const int y = withB ? B(i) : T(i + 1);
                out.marks.push_back(atLeft ? QLine(5, y, 50, y) : QLine(Wd - 5, y, Wd - 50, y));
            }
        }
    return out;
}

// The box is shifted inwards from the cell's corner; to the left or upwards by its full 40 or 20,
// so that it ends at the corner. A sender without a cell gets an empty rectangle.
QRect SenderLabelBox(const SendLayout& l, int s, int code) {
    if (s < 0 || s >= int(l.cells.size())) return {};
    const QRect c = l.cells[size_t(s)];
    const bool low = code == 0 || code == 1, even = code == 0 || code == 2;
    QPoint at = c.topLeft();
    switch (l.edge[size_t(s)]) {
    case 0: at.ry() += low ? -20 : 20; break;
    case 1: at.rx() += even ? -40 : 20; break;
    case 2: at.ry() += low ? 20 : -20; break;
    default: at.rx() += even ? 20 : -40; break;
    }
    return {at, QSize(40, 20)};
}

std::vector<std::vector<int>> SendRecvLists(const MULTIIRINFO& m) {
    std::vector<std::vector<int>> lists(size_t(clampCount(m.totalsendnum, kMaxSenders)));
    // If receiver 0 scans senders 0 to 5 and receiver 1 scans 3 to 8, sender 4 gets {0, 1}. Ranges
    // are cut to the senders that exist.
    for (int r = 0; r < clampCount(m.totalrecvnum, kMaxReceivers); ++r)
        for (int s = std::max(0, m.startid[r]); s <= m.endid[r] && s < int(lists.size()); ++s)
            lists[size_t(s)].push_back(r);
    return lists;
}

SenderState JudgeSender(const MULTIIRINFO& m, const Snapshot& snap, const std::vector<int>& receivers, int s,
                        const Thresholds& t) {
    SenderState st;
    if (receivers.empty()) return st;
    st.scanned = true;
    bool works = false;
    for (size_t n = 0; n < receivers.size() && n < 2; ++n) {
        const int r = receivers[n];
        const int32_t cur = valueAt(snap, m, true, r, s), base = valueAt(snap, m, false, r, s);
        (n == 0 ? st.value1 : st.value2) = cur;
        // A dip is a value well below the mean of both neighbours, so the first and last sender of
        // a scan are left out. Neighbours 1000 and 800 give M = 900; at 20 percent, anything below
        // 720 is a dip. The 64-bit sum cannot overflow.
        if (s != m.startid[r] && s != m.endid[r]) {
            const int32_t M =
                int32_t((int64_t(valueAt(snap, m, true, r, s - 1)) + valueAt(snap, m, true, r, s + 1)) / 2);
            if (double(M) - double(cur) > t.comparePercent / 100.0 * M) st.dip = true;
        }
        if (withinBaseline(cur, base, t.diffPercent, t.basic)) works = true;
    }
    // One good receiver is enough to work, but a single dip makes the sender faulty all the same.
    st.faulty = st.dip || !works;
    return st;
}

// ---- faulty-sender list -----------------------------------------------------

QString FormatErrTubeDetail(const MULTIIRINFO& m, int code, int s, int r, int v, const TextOf& words) {
    const TubePlace p = TubePlaceOf(m, s);
    if (p.edge < 0) return {};
    // Text ids by edge and code, following the layouts' flips: codes 2 and 3 exchange 555 and 557,
    // codes 1 and 3 exchange 556 and 558.
    static const int names[4][4] = {{555, 555, 557, 557}, {556, 558, 556, 558}, {557, 557, 555, 555},
                                    {558, 556, 558, 556}};
    const int column = code >= 0 && code <= 2 ? code : 3;
    return words(560) + QStringLiteral(":") + QString::number(r) + QStringLiteral(", ") + words(554) +
           (p.edge == 0 ? QStringLiteral(":") : QStringLiteral(": ")) + QString::number(s) + QStringLiteral(", ") +
           words(names[p.edge][column]) + QString::number(p.board) + words(559) + QStringLiteral("PCB") + words(576) +
           QString::number(p.position) + words(559) + words(579) + QStringLiteral(", AD:") + QString::number(v);
}

// ---- line test --------------------------------------------------------------

bool ParseLineReport(const uint8_t* d, size_t size, QList<ResultPoint>* points) {
    points->clear();
    // Points take 7 bytes each after a 5-byte head, so the 8 allowed end within 61 bytes and the
    // length test covers them.
    if (!d || size < 62 || d[2] != 0 || d[3] != 1) return false;
    const int c = int8_t(d[4]);
    if (c > 8) return false;
    for (int k = 0; k < c; ++k) {
        const uint8_t* p = d + 5 + 7 * k;
        ResultPoint r;
        r.id = int8_t(p[0]);
        r.second = p[1];
        r.state = int8_t(p[2]);
        r.x = int16_t(uint16_t(p[3] | (p[4] << 8)));
        r.y = int16_t(uint16_t(p[5] | (p[6] << 8)));
        points->append(r);
    }
    return true;
}

QPoint ScaleLinePoint(double x, double y, int W, int H) {
    // Full scale 32767 maps to W itself; with W = 1920, 16384 gives 960. Fractions are dropped
    // before scaling.
    return {int(int64_t(W) * int64_t(std::trunc(x)) / 32767), int(int64_t(std::trunc(y)) * H / 32767)};
}

QColor LineColour(int id) {
    static const Qt::GlobalColor table[32] = {
        Qt::red,       Qt::blue,     Qt::magenta,     Qt::green,    Qt::yellow,   Qt::darkGreen, Qt::darkBlue,
        Qt::cyan,      Qt::darkCyan, Qt::magenta,     Qt::darkMagenta, Qt::yellow, Qt::darkYellow, Qt::gray,
        Qt::darkGray,  Qt::red,      Qt::darkBlue,    Qt::cyan,     Qt::darkCyan, Qt::magenta,   Qt::yellow,
        Qt::red,       Qt::darkRed,  Qt::green,       Qt::darkGreen, Qt::blue,    Qt::darkBlue,  Qt::cyan,
        Qt::darkCyan,  Qt::magenta,  Qt::yellow,      Qt::red};
    return id >= 0 && id < 32 ? QColor(table[id]) : QColor(Qt::black);
}

std::vector<LineTracks::Segment> LineTracks::Take(const QList<ResultPoint>& pts) {
    std::vector<int> touched;
    std::vector<std::pair<int, std::vector<QPointF>>> ended;
    // Closes a track. The undrawn rest is copied before the points are moved to m_finished, and
    // begins with the last drawn point so that the stroke joins up: with 5 of 8 drawn, entries 4
    // to 7 are queued.
    auto finish = [&](int id) {
        auto it = m_current.find(id);
        if (it == m_current.end()) return;
        // What of it is not drawn yet is drawn with this report.
        const size_t drawn = m_drawn[id];
        std::vector<QPointF> rest(it->second.begin() + long(drawn ? drawn - 1 : 0), it->second.end());
        if (drawn == 0 || rest.size() > 1) ended.push_back({id, rest});
        m_finished.push_back({id, std::move(it->second)});
        m_current.erase(it);
        m_drawn.erase(id);
        if (m_finished.size() > size_t(kMaxFinishedTracks)) m_finished.erase(m_finished.begin());
    };
    for (const ResultPoint& p : pts) {
        if (p.state == 7) {
            // At the limit the last position also opens the next track, counted as drawn, so the
            // line has no gap. finish erases the entry behind track, so last is copied first and
            // the map is looked up again afterwards.
            auto& track = m_current[p.id];
            if (int(track.size()) >= kMaxTrackPoints) {
                const QPointF last = track.back();
                finish(p.id);
                m_current[p.id] = {last};
                m_drawn[p.id] = 1;
            }
            m_current[p.id].emplace_back(p.x, p.y);
            touched.push_back(p.id);
        } else if (p.state == 4) {
            finish(p.id);
        }
    }
    std::vector<Segment> out;
    for (auto& [id, pointsOfTrack] : ended)
        out.push_back({id, pointsOfTrack, pointsOfTrack.size() < 2});
    for (auto& [id, track] : m_current) {
        size_t& drawn = m_drawn[id];
        if (drawn == track.size()) continue;
        std::vector<QPointF> part(track.begin() + long(drawn ? drawn - 1 : 0), track.end());
        out.push_back({id, part, track.size() < 2});
        drawn = track.size();
    }
    return out;
}

// A touch still in progress goes on as a new track from its next point.
void LineTracks::Clear() {
    m_current.clear();
    m_drawn.clear();
    m_finished.clear();
}

} // namespace multiir
