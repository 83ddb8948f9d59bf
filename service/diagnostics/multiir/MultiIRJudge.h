// The judgement of an IR multi-touch frame in the multi-IR signal test: each
// repaint copies the signal tables once into flat per-receiver arrays (one
// value per sender the receiver scans), judges every sender-receiver pair
// against its baseline, the basic value and its neighbours, and draws the
// curve pictures from that copy. Everything here works on the copy and the
// model record alone, so it is tested without a board and without a screen.
#pragma once

#include "service/shell/BoardDataFiles.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace irtouch {
struct PCBDESIGNINFO;
}

namespace multiir {

constexpr int kMaxValue = 5000;      // full scale of every curve
constexpr int kHighValue = 3892;     // a value of 0.7782 x 5000 (3891.2) or more is high
constexpr int kFaultListMax = 100;   // entries of the faulty-pair lists
constexpr int kRefreshAbove = 60;    // error pairs that ask for a new baseline
constexpr int kAdjacentLimit = 1000; // allowed average difference of neighbouring receivers
constexpr int kPictureHeight = 200;
constexpr int kMaxReceivers = KP_MULTIIR_IDS;
constexpr int kMaxEdgeBoards = KP_MULTIIR_PCBS;

struct Thresholds {
    int diffPercent = 15;
    int comparePercent = 33;
    int basic = 500;
};

// Empty when the model can be tested; otherwise why not (shown to the user).
// At most 50 receivers and 10 sender boards an edge, every receiver's range
// start <= end within the sender count, the half width within the senders.
QString CheckModel(const MULTIIRINFO& model);

// The model of a type-13 board built from its frame design: counts, ranges of
// the four edges and the sender boards of each edge. The model name, its
// subtype list and mirroring code come from `keep`.
MULTIIRINFO ModelFromPcbLayout(const irtouch::PCBDESIGNINFO& layout, const MULTIIRINFO& keep);

// Every model (in table order) whose subtype list holds `subtype` exactly.
std::vector<int> ModelsOfSubtype(const MULTIIRINFO* table, int count, const QString& subtype);

// One repaint's copy of the signal tables, per receiver of the model: the
// current and baseline value of each sender it scans, in sender order.
struct Snapshot {
    std::vector<std::vector<int32_t>> cur, base;
};
using RangeReader = std::function<void(int receiver, int first, int count, int32_t* cur, int32_t* base)>;
Snapshot TakeSnapshot(const MULTIIRINFO& model, const RangeReader& read);
// The reader over the device layer's tables (copies under their lock).
RangeReader DeviceTables();

struct PairFlags {
    bool error = false; // E: off its baseline by more than the difference percent, or below the basic value
    bool low = false;   // L: below the basic value
    bool dip = false;   // D: below the mean of its two neighbours by more than the compare percent
};
// `neighbours` is false for the first and last sender of a receiver.
PairFlags JudgePair(int32_t cur, int32_t base, int32_t prevCur, int32_t nextCur, bool neighbours,
                    const Thresholds& t);

struct Fault {
    int recv, send, value;
};

struct Judgement {
    std::vector<std::vector<PairFlags>> flags; // as the snapshot
    int errorCount = 0;                        // pairs with E over the model's receivers
    std::vector<Fault> faults;                 // pairs with E or D, receivers and senders in order
    int highCount = 0;                         // receivers whose waveform is too high
    bool tooHigh = false;                      // half the receivers or more too high
    int adjacentFirst = -1;                    // first neighbouring pair (r, r + 1) over the limit
    std::vector<int> average;                  // per receiver, truncated
};
Judgement Judge(const MULTIIRINFO& model, const Snapshot& snap, const Thresholds& t);

// The faulty-pair lists the faulty-sender view shows: at most 100 entries;
// a pair already listed is not listed again, the oldest entry goes only to
// make room for a new one, and a judgement without faults empties them.
struct FaultLists {
    std::vector<int> recv, send, value;
    void clear() { recv.clear(), send.clear(), value.clear(); }
};
void UpdateFaultLists(FaultLists& lists, const std::vector<Fault>& faults);

// A number with its digits one below the other (receiver and sender labels).
QString StackedDigits(int n);
// Appends " XX" for every byte, then a new line, and turns the text upper case.
void FormatHexBytes(const QByteArray& bytes, QString& text);

// Board number (from 1) and position on it (from 1) of a sender on its
// edge; -1, -1 when no sender board of the edge holds it; edge -1 when the
// sender lies on no edge (0 bottom, 1 right, 2 top, 3 left).
struct TubePlace {
    int edge = -1, board = -1, position = -1;
};
TubePlace TubePlaceOf(const MULTIIRINFO& model, int sender);
using TextOf = std::function<QString(int id)>;
// The sender as edge, sender board and position; `text` is left as it is
// when the sender lies on no edge.
void FormatTubePos(const MULTIIRINFO& model, int sender, QString& text, const TextOf& words);

// What the connection poll does to the dialog's buttons.
struct PollEffect {
    bool apply = false;
    bool disconnected = false;
    bool start = false, stop = false, save = false, detail = false, sndInfo = false, drawLine = false;
};
// `starting`: the start button was pressed and the curves are not shown yet,
// so start stays disabled until the start ends either way.
PollEffect ConnectionPoll(int state, bool running, bool starting);

// The curve pictures of one repaint. Mode 1 (all receivers): `first` holds
// the first half of the receivers, `second` the others, each S x 200 (S the
// model's half width). Mode 0: `first` holds the selected receiver, w x 200
// with w = ((desktopWidth - 40) / n) x n.
struct Pictures {
    QImage first, second;
    int width = 0; // of `first`
};
Pictures DrawPictures(const MULTIIRINFO& model, const Snapshot& snap, const Judgement& j, const Thresholds& t,
                      int mode, int selected, int desktopWidth);
// Sizes of the view in a mode.
QSize ViewSize(const MULTIIRINFO& model, int mode, int selected, int desktopWidth);
// The scale (receiver or sender marks and numbers, value marks) around the
// pictures, on a surface of the view's size.
void DrawScale(QPainter& p, const MULTIIRINFO& model, int mode, int selected, int desktopWidth, int surfaceHeight);
// The picture that is saved: light grey with the pictures and the scale.
QImage ComposeSaveImage(const MULTIIRINFO& model, const Pictures& pics, int mode, int selected, int desktopWidth);

} // namespace multiir
