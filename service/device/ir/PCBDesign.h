// The two tables that describe IR multi-touch frames for the diagnostics:
// the common PCB modules (sender interval, receiver and sender counts) and
// the frame designs (frame size, module type, scanning order), with the
// layout of a design's modules, senders and receivers along the four edges.
// The live touch engine does not use them; it takes its geometry from the
// board.
#pragma once

#include <atomic>
#include <cstdint>

namespace irtouch {

constexpr int kPcbNameChars = 20;
constexpr int kMaxCommonPcbs = 20;
constexpr int kMaxPcbDesigns = 60;
constexpr int kPcbMaxReceivers = 10;
constexpr int kPcbMaxSenders = 100;

struct PCBINFO {
    char name[kPcbNameChars] = {};
    double interval = 0;
    int32_t rcvNum = 0, sndNum = 0;
    double totalLen = 0;
    int32_t sndPerRcv = 0;
    int32_t side = 0;
    double rcvPos[kPcbMaxReceivers] = {};
    double sndPos[kPcbMaxSenders] = {};
    int32_t dir = 0, type = 0; // type 0 regular, 1 last of an edge, 2 last laid the other way
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t firstSnd = 0, lastSnd = 0;
};

struct PCBRCVINFO {
    int32_t minSnd = -1, maxSnd = -1;
    double x = 0, y = 0;
    int32_t edge = 0, sndNum = 0, side = 0;
    int32_t sndA = -1, sndB = -1, LRcv = -1, RRcv = -1, nearSnd = -1;
};

// One section of a design: the gap between two neighbouring receivers of an
// edge, with the senders between them and the two receivers of the opposite
// edge that face them (-1 where there is none). `flag` is 1 when all four are
// known.
struct PCBSECINFO {
    int32_t flag = 0;
    int32_t side = 0;
    int32_t snd[2] = {-1, -1};
    int32_t rcv[2] = {-1, -1};
};

struct PCBDESIGNINFO {
    double maxx = 0, maxy = 0, offsetx = 0, offsety = 0;
    char commonpcb[kPcbNameChars] = {};
    int32_t pcbflag = -1, pcbcombine = 0, scandir = 0;
    double sndOffset = 0;
    int32_t algmethod = 0, shortX = 0, shortY = 0;
    int32_t sndScanSide[4] = {0, 1, 2, 3}, sndScandir[4] = {};
    int32_t rcvScanSide[4] = {0, 1, 2, 3}, rcvScandir[4] = {};
    char finishdt[kPcbNameChars] = "0000-00-00";
    int32_t pcbmode = 1;
    // Computed.
    int32_t rcvNum = 0, sndNum = 0, rcvX = 0, rcvY = 0, sndX = 0, sndY = 0, pcbX = 0, pcbY = 0;
    int32_t secX = 0, secY = 0;
    PCBRCVINFO rcvInfo[60];
    double sndXPos[1000] = {}, sndYPos[1000] = {};
    double maxLen = 0, marginX = 0, marginY = 0;
    int32_t pcbNum = 0;
    PCBINFO pcbInfo[60];
    int32_t secNum = 0;
    PCBSECINFO secInfo[60];
    double maxAngle = 0;
    int32_t maxAngleRcv = -1, maxAngleSnd = -1;
    // Scanning number of each physical module, receiver, sender and section.
    int32_t pcbMap[40], rcvMap[60], sndMap[1000], secMap[60];
    PCBDESIGNINFO() {
        for (int i = 0; i < 40; ++i) pcbMap[i] = i;
        for (int i = 0; i < 60; ++i) rcvMap[i] = secMap[i] = i;
        for (int i = 0; i < 1000; ++i) sndMap[i] = i;
    }
};

class CCommonPcb {
public:
    void SetParam(const char* name, double interval, int rcvNum, int sndNum);
    void AddByName(const char* name);
    int GetParam(const char* name, PCBINFO* out) const;
    int SetCurrent(const PCBINFO& record);
    int GetCurrent(PCBINFO* out) const;
    int Calculate();
    int count() const { return m_count; }

private:
    int m_count = 0;
    bool m_valid = false;
    PCBINFO m_current;
    PCBINFO m_records[kMaxCommonPcbs];
    char m_names[kMaxCommonPcbs][kPcbNameChars] = {};
};

class CPCBDesign {
public:
    void SetParam(const PCBDESIGNINFO& design, const char* name);
    void AddByName(const char* name);
    int SetCurrent(const PCBDESIGNINFO& design);
    int GetParam(const char* model, PCBDESIGNINFO* out);
    int CalculateParm();
    // Scanning numbers of the current valid design's modules, senders,
    // sections and receivers.
    void Remap();
    int count() const { return m_count; }
    bool valid() const { return m_valid; }
    const PCBDESIGNINFO& current() const { return m_current; }

private:
    // Neighbouring senders, windows of facing receivers, sender ranges, the
    // largest path angle and the sections between neighbouring receivers.
    void ReceiverWindows(const int* senderSide);
    int m_count = 0;
    bool m_valid = false;
    char m_names[kMaxPcbDesigns][kPcbNameChars] = {};
    PCBDESIGNINFO m_current;
    PCBDESIGNINFO m_designs[kMaxPcbDesigns];
};

CCommonPcb& CommonPcbTable();  // g_cCommonPcb
CPCBDesign& PcbDesignTable();  // g_cPcbDesign
extern std::atomic<int> g_nPcbMode;

// Fills both tables from commpcb.dat and pcbdesign.dat of the configuration
// folder (modules first: designs name them). Records whose numbers are
// missing, empty or out of range, and names that do not fit, are refused
// with a log line; a file that gives no usable record is logged too.
// Returns the number of modules and designs taken.
int LoadPcbTables();

} // namespace irtouch
