/*
 * Turns queued bulk packets into signal values per light path (one receiver seeing one sender) and
 * compares them with a learned baseline. Setup runs SetTubeConfig(), then SetGroupInfo() and
 * SetSenderPos(), then FinishSet(), which checks the layout, builds the position map and sets
 * m_ready. RunFlushProcess() then handles one frame per pass: values go to the baseline or to
 * CheckRcvChange(), and the end packet leads to EndOneRound() or EndBaseSignal().
 * settings[kGetBaseOK] separates learning from normal running; once it is 1, finished full frames
 * refresh the touch points.
 */
#include "service/device/ir/BaseInfo.h"

#include "service/device/ir/IRTouchEngine.h"
#include "service/pen/ServiceLog.h"

#include <cmath>
#include <cstdlib>

namespace irtouch {

namespace {
constexpr const char* kFinishTag = "CBaseInfo::FinishSet";
constexpr const char* kRoundTag = "CBaseInfo::EndOneRound";
constexpr const char* kBaseTag = "CBaseInfo::EndBaseSignal";
constexpr const char* kFlushTag = "CBaseInfo::StartFlushProcess";
// Limits of baseline learning: a round with more than kLearnMaxChanges changed paths restarts it,
// and more than kLearnFrames accepted rounds complete it.
constexpr int kLearnMaxChanges = 20;
constexpr int kLearnFrames = 30;
// Baselines at or above kHighSignal count as too strong and those at or below kLowSignal as too
// weak when EndOneRound() adjusts the gains.
constexpr int kHighSignal = 2800;
constexpr int kLowSignal = 500;
constexpr int kMaxBacklog = 500;
constexpr int kTooManyBad = 4;
} // namespace

CBaseInfo::CBaseInfo(IRTouchEngine* engine) : m_engine(engine) {}

void CBaseInfo::SetRcvSideMode(int mode) {
    settings[kRcvSideMode] = mode;
    m_engine->CopySettings();
}

// Takes the counts for one side of each pair and doubles them: 60 and 34 senders make m_sndCount
// 188. Ranges are not checked until FinishSet().
int CBaseInfo::SetTubeConfig(int tbrcvnum, int rlrcvnum, int tbsndnum, int rlsndnum, float maxX, float maxY,
                             float offsetX, float offsetY, const float offsetfirst[4]) {
    m_tbrcvnum = tbrcvnum;
    m_rlrcvnum = rlrcvnum;
    m_tbsndnum = tbsndnum;
    m_rlsndnum = rlsndnum;
    m_maxX = maxX;
    m_maxY = maxY;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    for (int i = 0; i < 4; ++i)
        m_offsetFirst[i] = offsetfirst ? offsetfirst[i] : 0.0f;
    m_sndCount = 2 * (tbsndnum + rlsndnum);
    m_rcvCount = 2 * (tbrcvnum + rlrcvnum);
    return 1;
}

// Checked against the table size and not m_sndCount, so positions may be set before
// SetTubeConfig().
void CBaseInfo::SetSenderPos(int index, int x, int y) {
    if (index < 0 || index >= kMaxSenders)
        return;
    m_senders[index][0] = x;
    m_senders[index][1] = y;
}

bool CBaseInfo::senderPos(int s, int* x, int* y) const {
    if (s < 0 || s >= m_sndCount || s >= kMaxSenders)
        return false;
    *x = m_senders[s][0];
    *y = m_senders[s][1];
    return true;
}

// Needs m_rcvCount, so SetTubeConfig() has to come first; until then records are silently ignored.
void CBaseInfo::SetGroupInfo(int index, const RCVGROUP& record) {
    if (index < 0 || index >= m_rcvCount || index >= kMaxReceivers)
        return;
    m_groups[index] = record;
    // Computed here whatever the record says, with both ends included: senders 10 to 41 make 32
    // members.
    m_groups[index][RCVGROUP::kSndNum] = record[RCVGROUP::kSubMax] - record[RCVGROUP::kSubMin] + 1;
}

// Translates a value's place in the frame into receiver and member. The entry is checked against
// the present layout again, because SetTubeConfig() and SetGroupInfo() can change it after the map
// was built. On false the outputs are untouched.
bool CBaseInfo::mapEntry(int position, int* group, int* member) const {
    if (position < 0 || position >= m_valueCount)
        return false;
    const int g = m_map[position][0];
    const int m = m_map[position][1];
    if (g < 0 || g >= m_rcvCount || m < 0 || m >= m_groups[g][RCVGROUP::kSndNum])
        return false;
    *group = g;
    *member = m;
    return true;
}

int CBaseInfo::FinishSet(int slot) {
    m_valueCount = 0;
    m_badCount = 0;
    // Cleared before the checks, so a refused layout leaves frame processing switched off, even if
    // an earlier one had been accepted.
    m_ready = 0;
    if (m_rcvCount <= 0 || m_rcvCount > kMaxReceivers || m_sndCount < 0 || m_sndCount > kMaxSenders) {
        WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 3, "tube layout out of range: receivers %d, senders %d",
                      m_rcvCount, m_sndCount);
        return 0;
    }
    int paths = 0;
    for (int r = 0; r < m_rcvCount; ++r) {
        const int n = m_groups[r][RCVGROUP::kSndNum];
        // Also refuses a range given backwards: subMin 5 with subMax 3 gives -1 members.
        if (n < 1 || n > kMaxMembers)
            return 0;
        if (m_groups[r][RCVGROUP::kSubMin] < 0 || m_groups[r][RCVGROUP::kSubMax] >= kMaxSenders) {
            WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 3, "receiver %d sees senders %d to %d, beyond the sender table", r,
                          m_groups[r][RCVGROUP::kSubMin], m_groups[r][RCVGROUP::kSubMax]);
            return 0;
        }
        paths += n;
    }
    if (paths > kMaxLightPaths) {
        WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 3, "%d light paths do not fit one transfer of %d packets",
                      paths, kMaxTransferPackets);
        return 0;
    }
    board = slot;
    // All settings start afresh, so gains or a side mode set before FinishSet() are lost;
    // SetIncrInfo() and SetRcvSideMode() belong after it.
    settings = ENGINESETTINGS{};
    const bool xOnly = m_rlrcvnum == 0;
    settings[kRcvSideMode] = xOnly ? 1 : 0;
    settings[kMaxChangeNum] = 200;
    settings[2] = 300;
    settings[kChangePercent] = xOnly ? 35 : 30;
    settings[kLostFrames] = 2;
    settings[kConfirmFrames] = 2;
    settings[kBoxHalfX] = 600;
    settings[kBoxHalfY] = 600;
    settings[kBadBaseMin] = 150;
    settings[kMergeRadius] = 320;
    settings[kMaxPointNum] = xOnly ? 2 : 4;
    settings[kSetting15] = xOnly ? 10 : 0;
    // Both lookups answer 0 for a receiver that does not exist, such as index -1 when m_tbrcvnum
    // is 0.
    auto rx = [&](int r) { return r >= 0 && r < m_rcvCount ? m_groups[r][RCVGROUP::kX] : 0; };
    auto ry = [&](int r) { return r >= 0 && r < m_rcvCount ? m_groups[r][RCVGROUP::kY] : 0; };
    // The area is read off four receivers, so it depends on their numbering: with m_tbrcvnum 10
    // and m_rlrcvnum 6 they are 0, 9, 15 and 10.
    settings[kRcvAreaLeft] = rx(0);
    settings[kRcvAreaRight] = rx(m_tbrcvnum - 1);
    settings[kRcvAreaBottom] = ry(m_tbrcvnum + m_rlrcvnum - 1);
    settings[kRcvAreaTop] = ry(m_tbrcvnum);
    // Frame positions run through the receivers in order and through the members within each. With
    // 3 members in receiver 0 and 2 in receiver 1, position 3 is receiver 1, member 0.
    for (int r = 0; r < m_rcvCount; ++r)
        for (int m = 0; m < m_groups[r][RCVGROUP::kSndNum]; ++m) {
            m_map[m_valueCount][0] = int16_t(r);
            m_map[m_valueCount][1] = int16_t(m);
            ++m_valueCount;
        }
    // Set once the map is complete, since SetBaseValue() and UpdateRcvValue() rely on it as soon
    // as the flag is up.
    m_ready = 1;
    m_engine->SetBoard(slot);
    m_engine->CopySettings();

    WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 6, "灯管分布信息获取完毕，参数初始化(seqNo=%d)！！！！", slot);
    WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 6,
                  "接收管总数量：%d, 发射管总数量：%d, 坏管总数量：%d, 全数据包字节数：%d, XY(%7.1f, %7.1f)",
                  m_rcvCount, m_sndCount, m_badCount, GetBulkPackNum() * kPacketBytes, double(m_maxX),
                  double(m_maxY));
    WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 6, "全部接收管坐标以及下辖反射管数量信息：");
    for (int r = 0; r < m_rcvCount; ++r) {
        const RCVGROUP& g = m_groups[r];
        WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 6, "  seq:%2d, x:%5d, y:%5d, side:%d, Grp:%d, sndNum:(%3d - %3d)%d",
                      r, g[RCVGROUP::kX], g[RCVGROUP::kY], g[RCVGROUP::kEdge], g[RCVGROUP::kLedGrp],
                      g[RCVGROUP::kSubMin], g[RCVGROUP::kSubMax], g[RCVGROUP::kSndNum]);
    }
    WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 6, "前50个发射管的坐标信息和全数据序号对应表：");
    // Prints a fixed 50 rows; rows beyond a table show zeros instead of reading past it.
    for (int i = 0; i < 50; ++i)
        WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 6, "  seq:%2d, x:%5d, y:%5d, (%3d, %3d)", i,
                      i < kMaxSenders ? m_senders[i][0] : 0, i < kMaxSenders ? m_senders[i][1] : 0,
                      i < m_valueCount ? m_map[i][0] : 0, i < m_valueCount ? m_map[i][1] : 0);
    WriteDebugLog(LOG_CHANNEL_PUB, kFinishTag, 6, "准备开始获取基准值！！！！！！！！！！！！！！！");
    // Status 1 is the baseline mode, in which StartFlushProcess() expects kBaseMiddle and kBaseEnd
    // packets.
    m_engine->bulk.SetStatus(1);
    return 1;
}

void CBaseInfo::SetIncrInfo(int gain0, int gain1, int gain2, int gain3) {
    settings[kGain0] = gain0;
    settings[kGain0 + 1] = gain1;
    settings[kGain0 + 2] = gain2;
    settings[kGain0 + 3] = gain3;
    m_engine->CopySettings();
}

// Two bytes per value plus 128, rounded up to whole packets: 1000 values need room for 2128 bytes,
// and one byte over a packet boundary costs another packet.
int CBaseInfo::GetBulkPackNum() const { return (2 * m_valueCount + 128 + kPacketBytes - 1) / kPacketBytes; }

void CBaseInfo::SetBaseValue(int position, int value) {
    int g = 0, m = 0;
    if (!m_ready || !mapEntry(position, &g, &m))
        return;
    m_groups[g].base(m) = value;
    m_groups[g].diff(m) = 0;
    m_groups[g].percent(m) = 0;
}

void CBaseInfo::UpdateRcvValue(int position, int value) {
    int g = 0, m = 0;
    if (!m_ready || !mapEntry(position, &g, &m))
        return;
    // The difference is baseline minus value, so it is positive when the signal drops: baseline
    // 2000 and value 1300 give 700.
    CheckRcvChange(g, m, m_groups[g].base(m) - value);
}

// While learning without a hardware baseline, the first frame itself becomes the baseline.
// m_baseFrames stays 0 until EndOneRound() accepts that frame, so all its values take the first
// branch; later frames are compared with it.
void CBaseInfo::TakeFullValue(int position, int value) {
    if (settings[kBaseFromHardware] == 0 && settings[kGetBaseOK] == 0 && m_baseFrames == 0)
        SetBaseValue(position, value);
    else
        UpdateRcvValue(position, value);
}

bool CBaseInfo::isBadSender(int sender) const {
    for (int i = 0; i < m_badCount; ++i)
        if (m_badList[i] == sender)
            return true;
    return false;
}

void CBaseInfo::CheckRcvChange(int r, int m, int difference) {
    RCVGROUP& g = m_groups[r];
    const int n = g[RCVGROUP::kSndNum];
    // With the baseline done, the measured value of a bad sender is ignored and the mean of what
    // its two neighbours hold is used. The first and last member lack a neighbour, so they keep
    // their own measurement.
    if (settings[kGetBaseOK] == 1 && m > 0 && m < n - 1 && isBadSender(g[RCVGROUP::kSubMin] + m)) {
        g.diff(m) = (g.diff(m - 1) + g.diff(m + 1)) / 2;
        g.percent(m) = (g.percent(m - 1) + g.percent(m + 1)) / 2;
    } else {
        g.diff(m) = difference;
        const int base = g.base(m);
        // A zero baseline gives 0 percent, which avoids dividing by it. Rises count like drops,
        // and the result is cut to a whole number: 699 of 2000 is 34.95, stored as 34 and thus
        // below a limit of 35.
        g.percent(m) = base == 0 ? 0 : int(std::abs(double(difference)) * 100.0 / double(base));
    }
    if (g.percent(m) >= settings[kChangePercent] && g.base(m) != 0) {
        // The flag marks the receiver, while m_changeCount counts single paths, so one receiver
        // can add several to it.
        g[RCVGROUP::kChanged] = 1;
        ++m_changeCount;
    }
}

void CBaseInfo::ClearChanges() {
    m_changeCount = 0;
    for (int r = 0; r < m_rcvCount; ++r) {
        RCVGROUP& g = m_groups[r];
        g[RCVGROUP::kChanged] = 0;
        // Clears 200 integers in one go from kDiff on, so it depends on the order of the fields in
        // RCVGROUP::v.
        std::memset(&g.v[RCVGROUP::kDiff], 0, sizeof(int32_t) * 200);
    }
}

void CBaseInfo::EndOneRound() {
    if (!m_ready)
        return;
    // In normal running the frame's changes are complete at this point, so the points are
    // recomputed; everything below belongs to learning.
    if (settings[kGetBaseOK] == 1) {
        m_engine->points.RefreshAll();
        return;
    }
    // A restless frame, for instance with something in the light paths, must not shape the
    // baseline. With m_baseFrames back at 0 the count of accepted rounds starts over.
    if (m_changeCount > kLearnMaxChanges) {
        WriteDebugLog(LOG_CHANNEL_PUB, kRoundTag, 6, "  基准值模式下，变化值太多(%d)，已获取轮次(%d)。重新开始获取！！！！ ",
                      m_changeCount, m_baseFrames);
        m_baseFrames = 0;
        return;
    }
    WriteDebugLog(LOG_CHANNEL_PUB, kRoundTag, 6, "  基准值模式下，已获取轮次(%d)，本轮变化个数(%d)", m_baseFrames,
                  m_changeCount);
    // The history is a ring in which later rounds overwrite the oldest, so it ends up holding the
    // last kHistoryFrames accepted ones.
    std::memcpy(m_history[m_baseFrames % kHistoryFrames], m_groups, sizeof(RCVGROUP) * size_t(m_rcvCount));
    ++m_baseFrames;
    // The count was raised just before, so the 31st accepted round in a row is the first to get
    // past this line.
    if (m_baseFrames <= kLearnFrames)
        return;
    WriteDebugLog(LOG_CHANNEL_PUB, kRoundTag, 6, "  基准值模式下，获取成功！！！！ ");
    for (int r = 0; r < m_rcvCount; ++r)
        for (int m = 0; m < kMaxMembers; ++m) {
            int sum = m_groups[r].diff(m);
            for (int k = 0; k < kHistoryFrames; ++k)
                sum += m_history[k][r].diff(m);
            // Differences are baseline minus value, so subtracting their average moves the
            // baseline towards the signals received: a sum of 60 lowers it by 10. Integer division
            // drops the rest, and a sum of 5 changes nothing.
            m_groups[r].base(m) -= sum / 6;
        }
    // Receivers of edge code 0, 1, 2, 3 count for gain 1, 0, 3, 2.
    static const int kGainOfEdge[4] = {1, 0, 3, 2};
    bool changed = false;
    for (int gi = 0; gi < 4; ++gi) {
        int total = 0, high = 0, low = 0;
        for (int r = 0; r < m_rcvCount; ++r) {
            const RCVGROUP& g = m_groups[r];
            const int edge = g[RCVGROUP::kEdge];
            if (edge < 0 || edge > 3 || kGainOfEdge[edge] != gi)
                continue;
            for (int m = 0; m < g[RCVGROUP::kSndNum] - 1; ++m) {
                ++total;
                if (g.base(m) >= kHighSignal)
                    ++high;
                if (g.base(m) <= kLowSignal)
                    ++low;
            }
        }
        int& gain = settings[kGain0 + gi];
        WriteDebugLog(LOG_CHANNEL_PUB, kRoundTag, 6, "  当前增益，每边发射管信号分布(Total=%d, h=%d, l=%d, g=%d)", total,
                      high, low, gain);
        // Both limits are strict: of 100 paths, 81 strong ones lower the gain by 2 and 80 do not.
        // Steps stop at 0 and 7, so 6 rises to 7. A side without paths has a total of 0 and keeps
        // its gain.
        if (high > 0.8 * total && gain > 0) {
            gain = std::max(0, gain - 2);
            changed = true;
        } else if (low > 0.2 * total && gain < 7) {
            gain = std::min(7, gain + 2);
            changed = true;
        }
    }
    // Baselines measured at the old gain say nothing about the new one, so any change of gain
    // repeats the whole learning.
    if (changed) {
        ResetForGain();
        WriteDebugLog(LOG_CHANNEL_PUB, kRoundTag, 6, "  调节增益，重新获取基准值！！！！ ");
    } else {
        EndBaseSignal();
    }
}

void CBaseInfo::ResetForGain() {
    settings[kGetBaseOK] = 0;
    m_baseFrames = 0;
    m_badCount = 0;
    ClearChanges();
    m_engine->CopySettings();
    // Passes the address of the first of four consecutive gain settings. The learning state is
    // reset before this, so frames that follow count from round 0.
    m_engine->NewGains(&settings.v[kGain0]);
}

// Judges the baseline, whether it was learned in EndOneRound() or delivered by a baseline frame. A
// sender is bad as soon as one receiver has a baseline below settings[kBadBaseMin] for it.
void CBaseInfo::EndBaseSignal() {
    m_badCount = 0;
    if (!m_ready)
        return;
    for (int r = 0; r < m_rcvCount; ++r) {
        const RCVGROUP& g = m_groups[r];
        for (int m = 0; m < g[RCVGROUP::kSndNum]; ++m) {
            const int sender = g[RCVGROUP::kSubMin] + m;
            // The list holds a sender once, however many receivers see it weakly; m_badCount
            // therefore counts senders, not paths.
            if (g.base(m) < settings[kBadBaseMin] && !isBadSender(sender) && m_badCount < kMaxBadTubes)
                m_badList[m_badCount++] = sender;
        }
    }
    // Up to three bad senders are tolerated and bridged in CheckRcvChange(); from four on the
    // baseline is not accepted and learning restarts.
    if (m_badCount >= kTooManyBad) {
        WriteDebugLog(LOG_CHANNEL_PUB, kBaseTag, 6, "  基准值模式下，坏管太多(%d)，重新获取！！！！ ", m_badCount);
        m_baseFrames = 0;
        return;
    }
    // From here on TakeFullValue() compares instead of setting baselines, and EndOneRound()
    // refreshes points.
    settings[kGetBaseOK] = 1;
    m_engine->CopySettings();
    m_engine->bulk.Clear();
    WriteDebugLog(LOG_CHANNEL_PUB, kBaseTag, 6, "基准值获取完毕，坏管总数量:%d", m_badCount);
}

// Restarts learning without touching the stored baselines, which stay until new values overwrite
// them. Gains are kept too, unlike in FinishSet().
void CBaseInfo::RefreshBase() {
    WriteDebugLog(LOG_CHANNEL_PUB, "CBaseInfo::RefreshBase", 6, "  进入驱动程序内部的获取基准值模式！！！！ ");
    settings[kGetBaseOK] = 0;
    m_baseFrames = 0;
    m_badCount = 0;
    m_engine->CopySettings();
}

int CBaseInfo::GetGroupInfo(int index, RCVGROUP* out) const {
    if (index < 0 || index >= m_rcvCount || out == nullptr)
        return 0;
    *out = m_groups[index];
    return 1;
}

void CBaseInfo::RunFlushProcess() {
    while (m_ready) {
        // Changes are cleared before each frame, so flags, differences and m_changeCount describe
        // that frame alone.
        ClearChanges();
        if (StartFlushProcess() != 1)
            break;
    }
}

// Handles one frame and answers 1 when the next one is already waiting. If GetBulkPackNum() is 8,
// `after` is 7: six middle packets and one end packet are taken here, and the start packet of a
// following frame is taken at the bottom.
int CBaseInfo::StartFlushProcess() {
    CBulkBuffer& bulk = m_engine->bulk;
    const int packs = GetBulkPackNum();
    const int after = packs - 1;
    const int mode = bulk.GetStatus(); // renews a baseline mode older than 6000 ms
    const int waiting = bulk.Waiting();
    // Nothing is popped yet, so an incomplete frame stays queued for a later call.
    if (waiting < after)
        return 0;
    // Too far behind to be useful for live touch: the whole backlog is dropped rather than worked
    // through.
    if (waiting > kMaxBacklog) {
        bulk.Clear();
        return 0;
    }
    std::memset(m_frame, 0, size_t(after - 1) * kPacketBytes);
    BulkPacket packet;
    for (int i = 0; i < after - 1; ++i) {
        bulk.PopPack(&packet);
        // Values are applied after this loop, so a packet of the wrong kind discards the frame
        // before it can alter a baseline or difference.
        if ((mode == 0 && packet.kind != kFullMiddle) || (mode == 1 && packet.kind != kBaseMiddle)) {
            WriteDebugLog(LOG_CHANNEL_PUB, kFlushTag, 6, "Something must be Wrong 1(%d)!!!!!", i);
            return 0;
        }
        std::memcpy(m_frame + i * kPacketBytes, packet.data, kPacketBytes);
    }
    for (int i = 0; i < m_valueCount; ++i) {
        // Low byte first: 0xD0, 0x07 is 0x07D0, or 2000.
        const int value = m_frame[2 * i] | (m_frame[2 * i + 1] << 8);
        if (mode == 0)
            TakeFullValue(i, value);
        else
            SetBaseValue(i, value);
    }
    bulk.PopPack(&packet);
    if (mode == 0) {
        if (packet.kind != kFullEnd) {
            WriteDebugLog(LOG_CHANNEL_PUB, kFlushTag, 6, "Something must be Wrong 2(%d)!!!!!", packet.kind);
            return 0;
        }
        EndOneRound();
    } else if (mode == 1) {
        if (packet.kind != kBaseEnd) {
            WriteDebugLog(LOG_CHANNEL_PUB, kFlushTag, 6, "Something must be Wrong 2(%d)!!!!!", packet.kind);
            return 0;
        }
        EndBaseSignal();
    } else {
        EndBaseSignal();
    }
    const int lines = m_engine->lines.StoredLines();
    if (lines > 0 && mode == 0)
        WriteDebugLog(LOG_CHANNEL_PUB, kFlushTag, 6,
                      "End One Flush, Line:%d, Cross:%d, act:%d, Pre:%d, real:%d, remainNum=%d\n", lines,
                      m_engine->cross.crossCount(), m_engine->lines.GetActPointNum(),
                      m_engine->points.prePointNum(), m_engine->points.outCount(), bulk.Waiting());
    // Going on takes a start packet plus a full `after` packets behind it: with `after` 7, at
    // least 8 must be waiting.
    if (bulk.Waiting() <= after)
        return 0;
    bulk.PopPack(&packet);
    if ((mode == 0 && packet.kind != kFullStart) || (mode == 1 && packet.kind != kBaseStart)) {
        WriteDebugLog(LOG_CHANNEL_PUB, kFlushTag, 6, "Something must be Wrong 3(%d)!!!!!", packet.kind);
        return 0;
    }
    // Tells RunFlushProcess() to clear the changes and come back; the queue now stands at the next
    // frame's first middle packet.
    return 1;
}

} // namespace irtouch
