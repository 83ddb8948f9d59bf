// Per-board state of the IR multi-touch engine: the tube configuration the
// board reports, the baseline of every light path, and each frame's change
// against it. Learns the baseline itself from a run of full-data frames,
// adjusts the edge gains when the signal is too strong or too weak, marks weak
// senders as bad tubes, and once the baseline stands hands each frame's
// changes on to the point stage. Also takes one queued frame apart.
#pragma once

#include "service/device/ir/IRTouchTypes.h"

namespace irtouch {

class IRTouchEngine;

class CBaseInfo {
public:
    explicit CBaseInfo(IRTouchEngine* engine);

    // ---- configuration (board control thread) -------------------------------
    void SetRcvSideMode(int mode);
    int SetTubeConfig(int tbrcvnum, int rlrcvnum, int tbsndnum, int rlsndnum, float maxX, float maxY,
                      float offsetX, float offsetY, const float offsetfirst[4]);
    // Sender position in the logical range; ignored outside the sender table.
    void SetSenderPos(int index, int x, int y);
    void SetGroupInfo(int index, const RCVGROUP& record);
    // 1 ready; 0 when a receiver sees no sender or more than 100, or the
    // layout does not fit the engine's storage or one transfer.
    int FinishSet(int board);
    void SetIncrInfo(int gain0, int gain1, int gain2, int gain3);

    // ---- values (processing thread) --------------------------------------------
    int GetBulkPackNum() const;
    void SetBaseValue(int position, int value);
    void UpdateRcvValue(int position, int value);
    // A full-data value: the first frame of an acquisition sets the baseline,
    // every later one is compared with it.
    void TakeFullValue(int position, int value);
    void EndOneRound();
    void EndBaseSignal();
    void RefreshBase();
    int GetGroupInfo(int index, RCVGROUP* out) const;
    // Clears the frame's change state: count, flags, differences, percentages.
    void ClearChanges();

    // ---- frame driver -----------------------------------------------------------
    void RunFlushProcess();
    int StartFlushProcess();

    // ---- read access for the later stages and tests -------------------------------
    int ready() const { return m_ready; }
    int rcvCount() const { return m_rcvCount; }
    int sndCount() const { return m_sndCount; }
    int valueCount() const { return m_valueCount; }
    int changeCount() const { return m_changeCount; }
    int baseFrames() const { return m_baseFrames; }
    int badCount() const { return m_badCount; }
    int badSender(int i) const { return m_badList[i]; }
    int tbrcvnum() const { return m_tbrcvnum; }
    int rlrcvnum() const { return m_rlrcvnum; }
    const RCVGROUP& group(int i) const { return m_groups[i]; }
    RCVGROUP& group(int i) { return m_groups[i]; }
    bool senderPos(int s, int* x, int* y) const;
    // The (group, member) of a frame position; false outside the map.
    bool mapEntry(int position, int* group, int* member) const;

    int board = 0;
    ENGINESETTINGS settings;

private:
    void CheckRcvChange(int receiver, int member, int difference);
    void ResetForGain();
    bool isBadSender(int sender) const;

    IRTouchEngine* m_engine;
    int m_ready = 0;
    int m_tbrcvnum = 0, m_rlrcvnum = 0, m_tbsndnum = 0, m_rlsndnum = 0;
    float m_maxX = 0, m_maxY = 0, m_offsetX = 0, m_offsetY = 0;
    float m_offsetFirst[4] = {};
    int m_sndCount = 0;
    int m_rcvCount = 0;
    int32_t m_senders[kMaxSenders][2] = {};
    RCVGROUP m_groups[kMaxReceivers];
    int m_valueCount = 0;
    int16_t m_map[kMaxLightPaths][2] = {};
    int m_changeCount = 0;
    int m_badCount = 0;
    int32_t m_badList[kMaxBadTubes] = {};
    int m_baseFrames = 0;
    RCVGROUP m_history[kHistoryFrames][kMaxReceivers];
    uint8_t m_frame[(kMaxTransferPackets - 2) * kPacketBytes] = {};
};

} // namespace irtouch
