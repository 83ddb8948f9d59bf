/*
 * Turns a model record and the raw signal tables into verdicts, pictures and label texts for the
 * multi-IR test. Data runs one way: a model is checked or built from a board layout, a snapshot is
 * copied through a reader, the judgement is made from that snapshot, and the drawing code takes
 * both. Snapshot, judgement and pictures must come from the same model, because receiver numbers
 * and pair offsets index them alike. The functions keep no state between calls; the fault lists
 * belong to the caller and are passed in.
 */
#include "service/diagnostics/multiir/MultiIRJudge.h"

#include "service/device/ir/IRBoardTests.h"
#include "service/device/ir/PCBDesign.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace multiir {

namespace {

// Rounds down, so with 5 receivers the first picture gets 0 and 1 and the second gets 2 to 4. The
// width check, the pictures and the scale split here too, which keeps marks under their curves.
int halfOf(const MULTIIRINFO& m) { return m.totalrecvnum / 2; }

// One edge of the frame as an inclusive sender range plus its board ranges. The pointers lead into
// the model's own arrays, so an EdgeRange must not outlive the model it was taken from.
struct EdgeRange {
    int start, end, boards;
    const int32_t *boardStart, *boardEnd;
};

// The order bottom, right, top, left is fixed: the array index becomes TubePlace::edge and is
// added to the text id in FormatTubePos.
std::array<EdgeRange, 4> edgesOf(const MULTIIRINFO& m) {
    return {{{m.bottomstart, m.bottomend, m.bottompcbnum, m.bottompcbstart, m.bottompcbend},
             {m.rightstart, m.rightend, m.rightpcbnum, m.rightpcbstart, m.rightpcbend},
             {m.topstart, m.topend, m.toppcbnum, m.toppcbstart, m.toppcbend},
             {m.leftstart, m.leftend, m.leftpcbnum, m.leftpcbstart, m.leftpcbend}}};
}

// y of a value on a picture of height H: products first, then integer division.
int levelY(int value) { return kPictureHeight - kPictureHeight * value / kMaxValue; }
// One pixel stands for 25 units: a difference of 24 gives 4800 / 5000 = 0 and draws no bar, 1000
// gives 40 rows.
int diffY(int diff) { return kPictureHeight * diff / kMaxValue; }

} // namespace

// Returns the first problem found, so the order matters: the receiver count is bounded before the
// loops below use it to index the per-receiver arrays.
QString CheckModel(const MULTIIRINFO& m) {
    if (m.totalrecvnum <= 0 || m.totalrecvnum > kMaxReceivers)
        return QStringLiteral("model %1: %2 receivers (1 to %3 can be tested)")
            .arg(QString::fromLatin1(m.subtype))
            .arg(m.totalrecvnum)
            .arg(kMaxReceivers);
    if (m.totalsendnum <= 0)
        return QStringLiteral("model %1: no senders").arg(QString::fromLatin1(m.subtype));
    // The board count is the loop limit over each edge's start and end arrays, so it has to stay
    // within their bound.
    for (int n : {m.bottompcbnum, m.rightpcbnum, m.toppcbnum, m.leftpcbnum})
        if (n < 0 || n > kMaxEdgeBoards)
            return QStringLiteral("model %1: %2 sender boards on an edge (at most %3)")
                .arg(QString::fromLatin1(m.subtype))
                .arg(n)
                .arg(kMaxEdgeBoards);
    for (int r = 0; r < m.totalrecvnum; ++r) {
        if (m.count[r] <= 0) continue; // a receiver without senders is skipped
        // The range is inclusive at both ends, so the last sender may be at most totalsendnum - 1.
        if (m.startid[r] < 0 || m.endid[r] < m.startid[r] || m.endid[r] >= m.totalsendnum)
            return QStringLiteral("model %1: receiver %2 scans senders %3 to %4 of %5")
                .arg(QString::fromLatin1(m.subtype))
                .arg(r)
                .arg(m.startid[r])
                .arg(m.endid[r])
                .arg(m.totalsendnum);
        // The count sets the length of the snapshot arrays while the sender number is startid plus
        // the offset, so both must describe the same range: senders 10 to 19 need a count of 10.
        if (m.count[r] != m.endid[r] - m.startid[r] + 1)
            return QStringLiteral("model %1: receiver %2 counts %3 senders for the range %4 to %5")
                .arg(QString::fromLatin1(m.subtype))
                .arg(r)
                .arg(m.count[r])
                .arg(m.startid[r])
                .arg(m.endid[r]);
    }
    if (m.bottomrecvnum < 0 || m.rightrecvnum < 0 || m.toprecvnum < 0 || m.leftrecvnum < 0)
        return QStringLiteral("model %1: a negative receiver count").arg(QString::fromLatin1(m.subtype));
    // Each sender-receiver pair takes one column in the mode 1 pictures, so the pair counts of the
    // two halves are the widths the curves need. Negative counts add nothing, as such receivers
    // are skipped.
    long half1 = 0, half2 = 0;
    for (int r = 0; r < m.totalrecvnum; ++r) (r < halfOf(m) ? half1 : half2) += std::max(0, m.count[r]);
    if (half1 > 100000 || half2 > 100000 || m.totalsendnum2 < 0 || m.totalsendnum2 > 100000)
        return QStringLiteral("model %1: pictures too wide").arg(QString::fromLatin1(m.subtype));
    return {};
}

// Starts from a zeroed record and fills it from the layout. Counts are taken over as they are,
// even when out of range, so that CheckModel can refuse them; just the copying loops are limited
// to the array sizes.
MULTIIRINFO ModelFromPcbLayout(const irtouch::PCBDESIGNINFO& d, const MULTIIRINFO& keep) {
    MULTIIRINFO m{};
    std::memcpy(m.subtype, keep.subtype, sizeof m.subtype);
    m.supportlist = keep.supportlist;
    m.mirroring = keep.mirroring;
    m.totalrecvnum = d.rcvNum;
    m.totalsendnum = d.sndNum;
    const int receivers = std::clamp(d.rcvNum, 0, kMaxReceivers);
    for (int r = 0; r < receivers; ++r) {
        m.count[r] = d.rcvInfo[r].sndNum;
        m.startid[r] = d.rcvInfo[r].minSnd;
        m.endid[r] = d.rcvInfo[r].maxSnd;
    }
    // Width of the first mode 1 picture: the pairs of the receivers below the half, split as in
    // halfOf.
    int half = 0;
    for (int r = 0; r < receivers / 2; ++r) half += std::max(0, m.count[r]);
    m.totalsendnum2 = half;
    // Senders are numbered through the edges in one run. With sndX 100, sndY 60 and 320 senders,
    // bottom is 0 to 99, right 100 to 159, top 160 to 259 and left 260 to 319.
    const int B = d.sndX, R = d.sndY;
    m.bottomstart = 0;
    m.bottomend = B - 1;
    m.rightstart = B;
    m.rightend = B + R - 1;
    m.topstart = B + R;
    m.topend = 2 * B + R - 1;
    m.leftstart = 2 * B + R;
    m.leftend = m.totalsendnum - 1;
    m.bottompcbnum = m.toppcbnum = d.pcbX;
    m.rightpcbnum = m.leftpcbnum = d.pcbY;
    m.bottomrecvnum = m.toprecvnum = d.rcvX;
    m.rightrecvnum = m.leftrecvnum = d.rcvY;
    // Runs on across the four edges, because pcbInfo holds the boards of all edges in one
    // sequence. It also advances for skipped boards, so the following edges still start at their
    // own entry.
    int k = 0;
    auto edge = [&](int boards, int32_t* start, int32_t* end) {
        for (int i = 0; i < boards; ++i, ++k) {
            if (i >= kMaxEdgeBoards || k >= 60) continue; // refused by CheckModel
            start[i] = d.pcbInfo[k].firstSnd;
            end[i] = d.pcbInfo[k].lastSnd;
        }
    };
    // These calls share k, so their order must match the order of the boards in pcbInfo.
    edge(m.bottompcbnum, m.bottompcbstart, m.bottompcbend);
    edge(m.rightpcbnum, m.rightpcbstart, m.rightpcbend);
    edge(m.toppcbnum, m.toppcbstart, m.toppcbend);
    edge(m.leftpcbnum, m.leftpcbstart, m.leftpcbend);
    return m;
}

std::vector<int> ModelsOfSubtype(const MULTIIRINFO* table, int count, const QString& subtype) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        if (table[i].supportlist.contains(subtype, Qt::CaseSensitive)) out.push_back(i);
    return out;
}

// Sizes both arrays from the model and fills them with zeros before reading, so cur and base have
// equal lengths and the reader can write straight into them. A receiver without senders keeps
// empty arrays and is not read.
Snapshot TakeSnapshot(const MULTIIRINFO& m, const RangeReader& read) {
    Snapshot s;
    const int receivers = std::clamp(m.totalrecvnum, 0, kMaxReceivers);
    s.cur.resize(size_t(receivers));
    s.base.resize(size_t(receivers));
    for (int r = 0; r < receivers; ++r) {
        const int n = std::max(0, m.count[r]);
        s.cur[size_t(r)].assign(size_t(n), 0);
        s.base[size_t(r)].assign(size_t(n), 0);
        if (n > 0) read(r, m.startid[r], n, s.cur[size_t(r)].data(), s.base[size_t(r)].data());
    }
    return s;
}

// Ties the snapshot to the device layer; TakeSnapshot accepts another reader with the same
// signature just as well.
RangeReader DeviceTables() {
    return [](int receiver, int first, int count, int32_t* cur, int32_t* base) {
        IRMult_CopyRange(receiver, first, count, cur, base);
    };
}

// The error limit is a share of the baseline and works in both directions: at base 2000 and 15
// percent it is 300, so 1650 and 2350 are errors and 1750 is not. A value below the basic value is
// an error whatever its baseline.
PairFlags JudgePair(int32_t cur, int32_t base, int32_t prevCur, int32_t nextCur, bool neighbours,
                    const Thresholds& t) {
    PairFlags f;
    // Subtracts as doubles, so extreme table values cannot overflow a 32-bit integer.
    const double diff = std::abs(double(base) - double(cur));
    f.low = cur < t.basic;
    f.error = diff > t.diffPercent / 100.0 * base || f.low;
    if (neighbours) {
        // The dip looks downwards only. Neighbours 2000 and 2200 give a mean of 2100 and, at 33
        // percent, a limit of 693: a value of 1400 lies 700 below and is a dip, 1450 is not. The
        // 64-bit sum cannot overflow.
        const int32_t mean = int32_t((int64_t(prevCur) + int64_t(nextCur)) / 2);
        f.dip = double(mean) - double(cur) > t.comparePercent / 100.0 * mean;
    }
    return f;
}

// Works in two passes: the first judges each pair and collects every receiver's average, the
// second compares the averages of neighbouring receivers and so needs the first to be complete.
Judgement Judge(const MULTIIRINFO& m, const Snapshot& s, const Thresholds& t) {
    Judgement j;
    const int receivers = int(s.cur.size());
    j.flags.resize(size_t(receivers));
    j.average.assign(size_t(receivers), 0);
    for (int r = 0; r < receivers; ++r) {
        const auto& cur = s.cur[size_t(r)];
        const auto& base = s.base[size_t(r)];
        const int n = int(cur.size());
        auto& flags = j.flags[size_t(r)];
        flags.resize(size_t(n));
        if (n == 0) continue; // no senders: nothing to judge, no average
        int64_t sum = 0;
        int high = 0;
        for (int k = 0; k < n; ++k) {
            sum += cur[size_t(k)];
            if (cur[size_t(k)] >= kHighValue) ++high;
            // The first and last sender lack a neighbour on one side and get no dip test, so a
            // receiver with one or two senders cannot have a dip.
            const bool inner = k > 0 && k < n - 1;
            flags[size_t(k)] = JudgePair(cur[size_t(k)], base[size_t(k)], inner ? cur[size_t(k - 1)] : 0,
                                         inner ? cur[size_t(k + 1)] : 0, inner, t);
            if (flags[size_t(k)].error) ++j.errorCount;
            // Dips are listed as faults but do not raise errorCount, so the list can be longer
            // than the count. The offset k becomes a sender number by adding the start of the
            // range.
            if (flags[size_t(k)].error || flags[size_t(k)].dip)
                j.faults.push_back({r, m.startid[r] + k, cur[size_t(k)]});
        }
        // A receiver is too high when at least 70 percent of its values are high: 7 of 10 suffice,
        // 6 do not.
        if (high >= 0.7 * n) ++j.highCount;
        j.average[size_t(r)] = int(std::trunc(double(sum) / n));
    }
    // Without the test for receivers, an empty model would count as too high, since 0 >= 0 holds.
    // With 5 receivers the limit is 2.5, so 3 are needed.
    j.tooHigh = receivers > 0 && j.highCount >= 0.5 * m.totalrecvnum;
    // The last receiver of the bottom, right and top edges: the next number lies around a corner,
    // so the two are not compared. With 10, 6 and 10 receivers these are 9, 15 and 25. An empty
    // bottom edge gives -1, which matches no receiver.
    const int skip1 = m.bottomrecvnum - 1, skip2 = m.bottomrecvnum + m.rightrecvnum - 1,
              skip3 = m.bottomrecvnum + m.rightrecvnum + m.toprecvnum - 1;
    for (int r = 0; r + 1 < receivers; ++r) {
        if (r == skip1 || r == skip2 || r == skip3) continue;
        if (s.cur[size_t(r)].empty() || s.cur[size_t(r + 1)].empty()) continue;
        // A difference of exactly the limit still passes, and the search stops at the first pair
        // found.
        if (std::abs(j.average[size_t(r)] - j.average[size_t(r + 1)]) > kAdjacentLimit) {
            j.adjacentFirst = r;
            break;
        }
    }
    return j;
}

// The three vectors are parallel: index i describes one pair in each, so every insert and erase
// must touch all three. A pair that is already listed keeps the value it was first listed with.
void UpdateFaultLists(FaultLists& l, const std::vector<Fault>& faults) {
    if (faults.empty()) {
        l.clear();
        return;
    }
    for (const Fault& f : faults) {
        bool listed = false;
        for (size_t i = 0; i < l.recv.size() && !listed; ++i) listed = l.recv[i] == f.recv && l.send[i] == f.send;
        if (listed) continue;
        // Makes room only once the pair is known to be new, so repeated faults never push out
        // older ones.
        if (l.send.size() >= size_t(kFaultListMax)) {
            l.recv.erase(l.recv.begin());
            l.send.erase(l.send.begin());
            l.value.erase(l.value.begin());
        }
        l.recv.push_back(f.recv);
        l.send.push_back(f.send);
        l.value.push_back(f.value);
    }
}

// The sign gets a row of its own: -12 becomes "-", "1" and "2" on three rows.
QString StackedDigits(int n) {
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out = n < 0 ? QStringLiteral("-\n") : QString();
    for (int i = 0; i < digits.size(); ++i) {
        if (i) out += QLatin1Char('\n');
        out += digits[i];
    }
    return out;
}

void FormatHexBytes(const QByteArray& bytes, QString& text) {
    // The cast to an unsigned byte keeps bytes from 0x80 up from turning negative; each byte has
    // two digits, so 10 is written as 0A.
    for (char c : bytes) text += QStringLiteral(" %1").arg(uint8_t(c), 2, 16, QLatin1Char('0'));
    text += QLatin1Char('\n');
    text = text.toUpper();
}

// Edges are tried in order and the first whose range holds the sender decides. If the edge's
// second board covers senders 21 to 40, sender 25 is on board 2 at position 5.
TubePlace TubePlaceOf(const MULTIIRINFO& m, int sender) {
    TubePlace p;
    const auto edges = edgesOf(m);
    for (int e = 0; e < 4; ++e) {
        const EdgeRange& r = edges[size_t(e)];
        if (sender < r.start || sender > r.end) continue;
        p.edge = e;
        const int boards = std::clamp(r.boards, 0, kMaxEdgeBoards);
        for (int i = 0; i < boards; ++i)
            if (r.boardStart[i] <= sender && sender <= r.boardEnd[i]) {
                p.board = i + 1;
                p.position = sender - r.boardStart[i] + 1;
            }
        return p;
    }
    return p;
}

void FormatTubePos(const MULTIIRINFO& m, int sender, QString& text, const TextOf& words) {
    const TubePlace p = TubePlaceOf(m, sender);
    if (p.edge < 0) return;
    text = words(555 + p.edge) + QString::number(p.board) + words(559) + QStringLiteral("PCB") + words(576) +
           QString::number(p.position) + words(559) + words(579);
}

// State 0 means disconnected and ignores running. State 1 offers either the buttons of a running
// test or start. For other states apply stays false and nothing else is set.
PollEffect ConnectionPoll(int state, bool running, bool starting) {
    PollEffect e;
    if (state == 0) {
        e.apply = e.disconnected = true;
        e.start = !starting;
        e.drawLine = true;
        return e;
    }
    if (state != 1) return e;
    e.apply = true;
    if (running) {
        e.stop = e.save = e.detail = e.sndInfo = true;
    } else {
        e.start = !starting;
    }
    return e;
}

QSize ViewSize(const MULTIIRINFO& m, int mode, int selected, int desktopWidth) {
    if (mode == 0) return {desktopWidth, 240};
    (void)selected;
    // The 40 extra columns are a 20-pixel margin on each side; the height is two bands of 240,
    // each a 200-row picture with 40 rows for labels below.
    return {std::max(0, m.totalsendnum2) + 40, 480};
}

namespace {

// Rounds the width down to whole columns per sender: a desktop of 1000 leaves 960, and 7 senders
// get 137 each, 959 in total. Returns 0 for an unusable selection or when there is less than a
// pixel per sender. DrawPictures and DrawScale both use it, so the marks meet the curves.
int modeZeroWidth(const MULTIIRINFO& m, int selected, int desktopWidth) {
    if (selected < 0 || selected >= std::min(m.totalrecvnum, kMaxReceivers)) return 0;
    const int n = m.count[selected];
    if (n <= 0) return 0;
    return std::max(0, (desktopWidth - 40) / n) * n;
}

// Pixels are written straight into the 32-bit picture: one repaint draws
// tens of thousands of one-pixel lines and bars ten times a second.
struct Canvas {
    // Points into the image's own buffer, so the image must outlive the canvas and have a 32-bit
    // format. The drawing methods clip to its size, as values above full scale give negative rows.
    QRgb* bits;
    qsizetype stride; // in pixels
    int w, h;
    explicit Canvas(QImage& img)
        : bits(reinterpret_cast<QRgb*>(img.bits())), stride(img.bytesPerLine() / 4), w(img.width()), h(img.height()) {}
    QRgb* row(int y) const { return bits + stride * y; }
    void hline(int x0, int x1, int y, QRgb c) {
        if (y < 0 || y >= h) return;
        x0 = std::max(x0, 0), x1 = std::min(x1, w - 1);
        // The end is held at x0 or beyond, so a line wholly outside the picture fills nothing
        // instead of a reversed range.
        std::fill(row(y) + x0, row(y) + std::max(x0, x1 + 1), c);
    }
    void vline(int x, int y0, int y1, QRgb c) {
        if (x < 0 || x >= w) return;
        // The curve may rise or fall between two pairs, so the ends come in either order.
        if (y0 > y1) std::swap(y0, y1);
        y0 = std::max(y0, 0), y1 = std::min(y1, h - 1);
        for (int y = y0; y <= y1; ++y) row(y)[x] = c;
    }
    // Rows y0..y1-1 of columns x..x+width-1.
    void bar(int x, int width, int y0, int y1, QRgb c) {
        y0 = std::max(y0, 0), y1 = std::min(y1, h);
        const int x0 = std::max(x, 0), x1 = std::min(x + width, w);
        if (x1 <= x0) return;
        for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + x1, c);
    }
};

// Later layers cover earlier ones: current curve, baseline, basic-value line, then the bars. Each
// receiver takes as many columns as it has pairs times step, in the order of the list.
void drawReceivers(QImage& img, const std::vector<int>& receivers, const Snapshot& s, const Judgement& j,
                   const Thresholds& t, int step, bool detail) {
    Canvas c(img);
    const int H = c.h;
    const QRgb green = QColor(QStringLiteral("green")).rgb(), magenta = QColor(QStringLiteral("darkmagenta")).rgb(),
               yellow = QColor(QStringLiteral("yellow")).rgb(), red = QColor(QStringLiteral("red")).rgb(),
               cyan = QColor(QStringLiteral("cyan")).rgb();
    // Columns of each receiver's pairs.
    std::vector<int> firstX(receivers.size());
    int x = 0;
    for (size_t i = 0; i < receivers.size(); ++i) {
        firstX[i] = x;
        x += int(s.cur[size_t(receivers[i])].size()) * step;
    }
    // Each receiver's values as a step curve: a level over each pair's
    // columns, joined to the level before at the pair's first column.
    auto curve = [&](QRgb colour, bool baseline) {
        for (size_t i = 0; i < receivers.size(); ++i) {
            const auto& values = baseline ? s.base[size_t(receivers[i])] : s.cur[size_t(receivers[i])];
            int previous = 0;
            for (size_t k = 0; k < values.size(); ++k) {
                const int px = firstX[i] + int(k) * step;
                const int y = levelY(values[k]);
                // The first pair of a receiver has no level before it, so neighbouring receivers'
                // curves are not joined.
                if (k) c.vline(px, previous, y, colour);
                c.hline(px, px + step, y, colour);
                previous = y;
            }
        }
    };
    curve(green, false);
    curve(magenta, true);
    const int basicY = levelY(t.basic);
    c.hline(0, c.w, basicY, yellow);
    for (size_t i = 0; i < receivers.size(); ++i) {
        const int r = receivers[i];
        const auto& cur = s.cur[size_t(r)];
        const auto& base = s.base[size_t(r)];
        for (size_t k = 0; k < cur.size(); ++k) {
            const int px = firstX[i] + int(k) * step;
            const PairFlags f = j.flags[size_t(r)][k];
            // This bar hangs from the top edge and shows the distance from the baseline. In the
            // detail view it shrinks to 0.3: a difference of 1000 gives 40 rows, or 12 in detail.
            int dy = diffY(std::abs(base[k] - cur[k]));
            if (detail) dy = int(0.3 * dy);
            if (dy > 0) c.bar(px, step, 0, dy, f.error ? red : cyan);
            const int curY = levelY(cur[k]);
            if (detail) {
                if (f.dip) c.bar(px, step, curY, H, red);
                // Fills from the basic-value line to the bottom; at a basic value of 500 these are
                // rows 180 to 199. The dip bar starts at the current level instead.
                if (f.low) c.bar(px, step, basicY, H, red);
            } else {
                if (f.low) c.bar(px, step, basicY, H, red);
                if (f.dip) c.bar(px, step, curY, H, red);
            }
        }
    }
}

} // namespace

// Returns null pictures when there is nothing to draw, which callers must test before use. In mode
// 1 both pictures have the model's half width, and the canvas cuts off columns beyond it.
Pictures DrawPictures(const MULTIIRINFO& m, const Snapshot& s, const Judgement& j, const Thresholds& t, int mode,
                      int selected, int desktopWidth) {
    Pictures out;
    const int receivers = int(s.cur.size());
    if (mode == 0) {
        const int w = modeZeroWidth(m, selected, desktopWidth);
        // A positive width already proves that the selection is valid and has senders, so the
        // division by its count below is sound.
        if (w <= 0 || selected >= receivers) return out;
        out.first = QImage(w, kPictureHeight, QImage::Format_RGB32);
        out.first.fill(Qt::black);
        out.width = w;
        drawReceivers(out.first, {selected}, s, j, t, w / m.count[selected], true);
        return out;
    }
    const int S = std::max(0, m.totalsendnum2);
    if (S <= 0) return out;
    out.width = S;
    out.first = QImage(S, kPictureHeight, QImage::Format_RGB32);
    out.second = QImage(S, kPictureHeight, QImage::Format_RGB32);
    if (out.first.isNull() || out.second.isNull()) return {};
    out.first.fill(Qt::black);
    out.second.fill(Qt::black);
    std::vector<int> a, b;
    for (int r = 0; r < receivers; ++r) (r < halfOf(m) ? a : b).push_back(r);
    drawReceivers(out.first, a, s, j, t, 1, false);
    drawReceivers(out.second, b, s, j, t, 1, false);
    return out;
}

// Must get the same mode, selection and desktop width as DrawPictures, or the marks drift away
// from the curves.
void DrawScale(QPainter& p, const MULTIIRINFO& m, int mode, int selected, int desktopWidth, int HW) {
    // The bottom rows of the two pictures: 199 for the one drawn at 0, and 240 + 199 for the one
    // drawn at 240.
    constexpr int B1 = 199, B2 = 439;
    // Pixels between two value marks: 500 units are 20 rows.
    const int t = kPictureHeight * 500 / kMaxValue;
    QPen green(QColor(QStringLiteral("green")), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const int receivers = std::clamp(m.totalrecvnum, 0, kMaxReceivers);
    auto label = [&](const QRect& box, int n, int flags) {
        p.setPen(Qt::black);
        p.drawText(box, flags, StackedDigits(n));
    };
    std::vector<int> bottoms;
    if (mode == 0) {
        const int w = modeZeroWidth(m, selected, desktopWidth);
        if (w <= 0) return;
        const int n = m.count[selected];
        const int step = w / n;
        for (int k = 0; k < n; ++k) {
            const int X = 20 + k * step;
            p.setPen(green);
            p.drawLine(X, B1, X, HW);
            label(QRect(QPoint(X, B1), QPoint(X + step - 1, B1 + 39)), m.startid[selected] + k, Qt::AlignHCenter);
        }
        bottoms = {B1};
    } else {
        p.setPen(green);
        p.drawLine(20, B1, 20, HW);
        int P = 0;
        // P is the running column total, so each line stands at a receiver's right end and its
        // label starts at the middle. With counts 40 and 60 the second receiver has P = 100, its
        // line at 120 and its label at 100 - 30 + 20 = 90.
        for (int r = 0; r < receivers && r < halfOf(m); ++r) {
            P += std::max(0, m.count[r]);
            p.setPen(green);
            p.drawLine(P + 20, B1, P + 20, HW - 240);
            label(QRect(P - m.count[r] / 2 + 20, B1, std::max(P, 1), 40), r, Qt::AlignLeft);
        }
        P = 0;
        for (int r = halfOf(m); r < receivers; ++r) {
            P += std::max(0, m.count[r]);
            p.setPen(green);
            p.drawLine(P + 20, B2, P + 20, HW);
            label(QRect(P - m.count[r] / 2 + 20, B2, std::max(P, 1), 40), r, Qt::AlignLeft);
        }
        bottoms = {B1, B2};
    }
    // The value marks stand in a 20-pixel margin: a font small enough for
    // the full-scale number.
    QFont small = p.font();
    // Tries sizes from 11 down to 6 pixels and takes the first that fits; if none does, 6 stays.
    for (int px = 11; px >= 6; --px) {
        small.setPixelSize(px);
        if (QFontMetrics(small).horizontalAdvance(QString::number(kMaxValue)) <= 20) break;
    }
    const QFont before = p.font();
    p.setFont(small);
    // Eleven marks per picture, 0 to 5000 in steps of 500, rising from its bottom row.
    for (int B : bottoms)
        for (int e = 0; e <= kMaxValue / 500; ++e) {
            const int y = B - e * t;
            p.setPen(Qt::black);
            p.drawText(QRect(0, y, 20, t), Qt::AlignLeft, QString::number(e * 500));
            p.setPen(green);
            p.drawLine(10, y, 20, y);
        }
    p.setFont(before);
}

// The size follows the pictures' width rather than the desktop's, so in mode 0 the columns lost to
// rounding are not saved as an empty strip. The pictures sit 20 pixels in, where DrawScale expects
// them. A null image is returned when it cannot be allocated.
QImage ComposeSaveImage(const MULTIIRINFO& m, const Pictures& pics, int mode, int selected, int desktopWidth) {
    const QSize size = mode == 0 ? QSize(pics.width + 40, 240) : QSize(pics.width + 40, 480);
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(QColor(192, 192, 192));
    QPainter p(&out);
    if (!pics.first.isNull()) p.drawImage(20, 0, pics.first);
    if (mode != 0 && !pics.second.isNull()) p.drawImage(20, 240, pics.second);
    DrawScale(p, m, mode, selected, desktopWidth, size.height());
    return out;
}

} // namespace multiir
