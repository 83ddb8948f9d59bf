// The tube-by-tube views of the multi-IR signal test as pure functions of the
// model, the mirroring code and one copy of the signal tables: where each
// receiver square and sender cell stands, which tube works, the detail line
// of a faulty pair; and the line test's report parser, scaling, colours and
// tracks. The widgets (RecvImgWidget, SendImgWidget, ErrSendDetailDlg,
// CalResultWin) only draw what these give.
#pragma once

#include "service/diagnostics/multiir/MultiIRJudge.h"

#include <QColor>
#include <QLine>
#include <QList>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <map>
#include <vector>

namespace multiir {

constexpr int kMaxSenders = 1000;

// ---- receiver view ----------------------------------------------------------
constexpr int kRecvAreaW = 400, kRecvAreaH = 300;
struct RecvLayout {
    bool placed = false; // false for a mirroring code other than 0..3
    int w = 0, h = 0;
    std::vector<QRect> squares, labels;
    std::vector<int> edge; // per receiver 0 bottom, 1 right, 2 top, 3 left
};
RecvLayout RecvImgLayout(const MULTIIRINFO& model, int mirroring);
// A receiver works once one of its senders is within the difference percent
// of its baseline and not below the basic value.
bool ReceiverWorks(const std::vector<int32_t>& cur, const std::vector<int32_t>& base, int diffPercent, int basic);

// ---- sender view ------------------------------------------------------------
struct SendLayout {
    bool placed = false;
    int X = 0, Y = 0;
    int bottom = 0, right = 0, top = 0, left = 0, total = 0;
    std::vector<QRect> cells; // per sender index
    std::vector<int> edge;
    std::vector<QLine> marks; // sender-board boundaries
};
SendLayout SendImgLayout(const MULTIIRINFO& model, int mirroring, int desktopW, int desktopH);
// Where the hovered sender's 40 x 20 number box goes.
QRect SenderLabelBox(const SendLayout& layout, int sender, int mirroring);
// Per sender, the receivers that scan it, in receiver order.
std::vector<std::vector<int>> SendRecvLists(const MULTIIRINFO& model);

struct SenderState {
    bool faulty = true, dip = false;
    bool scanned = false; // scanned by at least one receiver
    int value1 = 0, value2 = 0;
};
// A sender is judged on the first two receivers that scan it, or on the one
// there is; a sender no receiver scans is faulty and not scanned.
SenderState JudgeSender(const MULTIIRINFO& model, const Snapshot& snap, const std::vector<int>& receivers, int sender,
                        const Thresholds& t);

// ---- faulty-sender list -----------------------------------------------------
// The detail line of a faulty pair; empty for a sender on no edge.
QString FormatErrTubeDetail(const MULTIIRINFO& model, int mirroring, int sender, int receiver, int value,
                            const TextOf& words);

// ---- line test --------------------------------------------------------------
struct ResultPoint {
    double x = 0, y = 0;
    int8_t id = 0;
    uint8_t second = 0;
    int8_t state = 0; // 7 touching, 4 lifted
};
// False for a report that is not valid (shorter than 62 bytes, byte 2 not 0,
// byte 3 not 1, more than 8 points); a valid report with c <= 0 has no points.
bool ParseLineReport(const uint8_t* data, size_t size, QList<ResultPoint>* points);
QPoint ScaleLinePoint(double x, double y, int W, int H);
// The 32-entry colour table; other ids black.
QColor LineColour(int id);

// The tracks of the touches: positions of touches in progress by id and the
// finished ones in the order they ended. A touch that runs past kMaxTrackPoints
// positions goes on as a new track; at most kMaxFinishedTracks finished tracks
// are kept (their pixels stay in the picture).
class LineTracks {
public:
    static constexpr int kMaxTrackPoints = 20000;
    static constexpr int kMaxFinishedTracks = 512;
    struct Segment {
        int id;
        std::vector<QPointF> points; // new part of a track to draw (its last drawn point first)
        bool dot;                    // a lone position: a 4 x 4 ellipse
    };
    // Takes one report's points (already scaled) and answers what to draw.
    std::vector<Segment> Take(const QList<ResultPoint>& scaled);
    void Clear();
    const std::map<int, std::vector<QPointF>>& current() const { return m_current; }
    const std::vector<std::pair<int, std::vector<QPointF>>>& finished() const { return m_finished; }

private:
    std::map<int, std::vector<QPointF>> m_current;
    std::map<int, size_t> m_drawn; // positions of each current track already drawn
    std::vector<std::pair<int, std::vector<QPointF>>> m_finished;
};

} // namespace multiir
