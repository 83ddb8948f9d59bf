// The tables of common PCB modules and frame designs: module validity, the
// module layout along the edges, the receiver limit, and the table rules.
#include "service/device/ir/PCBDesign.h"
#include "service/shell/ConfigDir.h"
#include "tests/service/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>
#include <memory>

using namespace irtouch;

namespace {

// Both tables are shared by the whole process, so their entries stay from one test to the next;
// SetUp only makes sure that the two modules used here are present. BAD is stored like the other
// and fails only when something calculates with it.
class PCBDesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        common.SetParam("M400", 10, 4, 40); // 400 mm, 10 senders per receiver
        common.SetParam("BAD", 10, 3, 40);  // 40 senders do not share out on 3 receivers
    }
    // The offset of 10 at both ends of an edge leaves maxx - 20 and maxy - 20 for the modules:
    // 1369 gives 1349, 1120 gives 1100.
    static PCBDESIGNINFO design(const char* module, double maxx, double maxy) {
        PCBDESIGNINFO d;
        std::strncpy(d.commonpcb, module, sizeof d.commonpcb - 1);
        d.maxx = maxx;
        d.maxy = maxy;
        d.offsetx = 10;
        d.offsety = 10;
        d.pcbflag = 0;
        return d;
    }
    CCommonPcb& common = CommonPcbTable();
    CPCBDesign& designs = PcbDesignTable();
};

TEST_F(PCBDesignTest, CommonModulesMustShareTheirSendersOut) {
    PCBINFO m;
    ASSERT_EQ(common.GetParam("M400", &m), 1);
    EXPECT_EQ(common.SetCurrent(m), 1);
    EXPECT_EQ(m.interval, 10);
    ASSERT_EQ(common.GetCurrent(&m), 1);
    EXPECT_EQ(m.sndPerRcv, 10);
    EXPECT_DOUBLE_EQ(m.totalLen, 400);
    ASSERT_EQ(common.GetParam("BAD", &m), 1);
    // A refused module also drops the current one: GetCurrent fails from here on, although M400
    // was current before.
    EXPECT_EQ(common.SetCurrent(m), 0);
    EXPECT_EQ(common.GetCurrent(&m), 0);
    EXPECT_EQ(designs.SetCurrent(design("BAD", 1369, 1120)), 0) << "a design naming it fails";
    EXPECT_EQ(designs.SetCurrent(design("NONE", 1369, 1120)), 0) << "an unknown module";
}

TEST_F(PCBDesignTest, ModulesAreLaidAlongTheEdges) {
    struct Case {
        const char* what;
        double maxx, maxy;
        int result, pcbX, pcbY;
        double lastX; // length of the last module of the first X edge
        int rcvNum;
    };
    // A rest shorter than 150 is added to the last module, 400 + 149 = 549; from 150 on it becomes
    // a module of its own. The height 1120 gives 1100 = 2 x 400 + 300, three modules. With 1520
    // each side edge holds one more module of four receivers, so 52 + 2 x 4 = 60, which is
    // refused.
    const Case cases[] = {
        // X: 1349 mm usable = 3 x 400 + 149: one module fewer, the last 549 long.
        {"rest of 149 mm", 1369, 1120, 1, 3, 3, 549, 52},
        {"rest of 150 mm stays", 1370, 1120, 1, 4, 3, 150, -1},
        {"60 receivers are too many", 1369, 1520, 0, 3, 4, 549, 60},
        {"no frame size", 0, 1120, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const int r = designs.SetCurrent(design("M400", c.maxx, c.maxy));
        EXPECT_EQ(r, c.result) << c.what;
        // Without a frame size there are no modules, and pcbX - 1 would index before the array.
        if (c.maxx <= 0)
            continue;
        // The refused frame is looked at too: its modules and receivers have been worked out by
        // the time the limit refuses it, so current() still shows them.
        const PCBDESIGNINFO& d = designs.current();
        EXPECT_EQ(d.pcbX, c.pcbX) << c.what;
        EXPECT_EQ(d.pcbY, c.pcbY) << c.what;
        EXPECT_DOUBLE_EQ(d.pcbInfo[c.pcbX - 1].totalLen, c.lastX) << c.what;
        if (c.rcvNum >= 0)
            EXPECT_EQ(d.rcvNum, c.rcvNum) << c.what;
    }
    // Modules follow each other along the top edge, senders numbered on.
    ASSERT_EQ(designs.SetCurrent(design("M400", 1369, 1120)), 1);
    const PCBDESIGNINFO& d = designs.current();
    EXPECT_DOUBLE_EQ(d.pcbInfo[0].x1, 10);
    EXPECT_DOUBLE_EQ(d.pcbInfo[0].x2, 410);
    EXPECT_DOUBLE_EQ(d.pcbInfo[1].x1, 410);
    EXPECT_EQ(d.pcbInfo[1].firstSnd, d.pcbInfo[0].lastSnd + 1);
    EXPECT_EQ(d.pcbInfo[3].side, 2) << "then the right edge";
    // The first sender sits a quarter of an interval behind the start of its module: 10 + 2.5 =
    // 12.5.
    EXPECT_DOUBLE_EQ(d.sndXPos[0], 10 + 0.25 * 10);
    EXPECT_DOUBLE_EQ(d.sndYPos[0], 1120);
}

TEST_F(PCBDesignTest, ReceiversSeeAWindowOfTheOppositeEdge) {
    ASSERT_EQ(designs.SetCurrent(design("M400", 1369, 1120)), 1);
    const PCBDESIGNINFO& d = designs.current();
    // Sides are numbered 0 left (x = 0), 1 bottom (y = 0), 2 right and 3 top, so 0 faces 2 and 1
    // faces 3. LRcv and RRcv are receiver numbers and index the same rcvInfo array.
    const int opposite[4] = {2, 3, 0, 1};
    for (int r = 0; r < d.rcvNum; ++r) {
        const PCBRCVINFO& v = d.rcvInfo[r];
        ASSERT_GE(v.minSnd, 0) << r;
        ASSERT_LE(v.minSnd, v.maxSnd) << r;
        EXPECT_EQ(v.sndNum, v.maxSnd - v.minSnd + 1);
        EXPECT_EQ(d.rcvInfo[v.LRcv].side, opposite[v.side]) << "receiver " << r << " looks across";
        EXPECT_EQ(d.rcvInfo[v.RRcv].side, opposite[v.side]);
        // The range's senders lie on the opposite edge.
        for (int sn : {v.minSnd, v.maxSnd}) {
            if (v.side == 3)
                EXPECT_DOUBLE_EQ(d.sndYPos[sn], 0) << r;
            if (v.side == 2)
                EXPECT_DOUBLE_EQ(d.sndXPos[sn], 0) << r;
        }
    }
    EXPECT_EQ(d.rcvInfo[0].edge, 1) << "the first receiver of the top edge is its low end";
    EXPECT_GT(d.maxAngle, 0);
    EXPECT_LT(d.maxAngle, 90);
    // Scanning order: identity unless told; block 0 descending reverses its senders.
    EXPECT_EQ(d.sndMap[0], 0);
    EXPECT_EQ(d.rcvMap[d.rcvNum - 1], d.rcvNum - 1);
    PCBDESIGNINFO reversed = design("M400", 1369, 1120);
    // In both maps the index is the sender or receiver number and the value its place in the scan.
    // Reversing block 0 sends sender 0 to place sndX - 1. Swapping the first two receiver sides
    // puts receiver rcvX, the first of the right edge, at place 0 and moves receiver 0 behind the
    // rcvY receivers of that edge.
    reversed.sndScandir[0] = 1;
    reversed.rcvScanSide[0] = 1;
    reversed.rcvScanSide[1] = 0;
    ASSERT_EQ(designs.SetCurrent(reversed), 1);
    const PCBDESIGNINFO& e = designs.current();
    EXPECT_EQ(e.sndMap[0], e.sndX - 1);
    EXPECT_EQ(e.sndMap[e.sndX - 1], 0);
    EXPECT_EQ(e.sndMap[e.sndX], e.sndX) << "block 1 follows";
    EXPECT_EQ(e.rcvMap[e.rcvX], 0) << "the right edge's receivers are scanned first";
    EXPECT_EQ(e.rcvMap[0], e.rcvY);
}

TEST_F(PCBDesignTest, TheFirstDesignThatCalculatesIsTaken) {
    // A table of its own keeps the counts below free of designs from other tests; the module M400
    // is still looked up in the shared module table that SetUp filled.
    auto table = std::make_unique<CPCBDesign>();
    table->SetParam(design("M400", 0, 1120), "MODEL-A");
    table->SetParam(design("M400", 1369, 1120), "MODEL-B");
    PCBDESIGNINFO out;
    // A design without a usable size is stored, but GetParam has to calculate it and answers 0,
    // just as for a name that is not there.
    EXPECT_EQ(table->GetParam("MODEL-A", &out), 0);
    EXPECT_EQ(table->GetParam("MODEL-B", &out), 1);
    EXPECT_EQ(out.pcbX, 3);
    EXPECT_EQ(table->GetParam("MODEL-C", &out), 0);
    // Full tables change nothing; names of 20 characters are refused.
    for (int i = 0; i < 70; ++i)
        table->SetParam(design("M400", 1369, 1120), ("D" + std::to_string(i)).c_str());
    // Two models and 70 names are offered for 60 places, so D0 to D57 fit and D65 is among those
    // dropped.
    EXPECT_EQ(table->count(), 60);
    EXPECT_EQ(table->GetParam("D65", &out), 0);
    table->SetParam(design("M400", 1369, 1120), "12345678901234567890");
    EXPECT_EQ(table->count(), 60);
    auto modules = std::make_unique<CCommonPcb>();
    for (int i = 0; i < 25; ++i)
        modules->SetParam(("P" + std::to_string(i)).c_str(), 10, 4, 40);
    EXPECT_EQ(modules->count(), 20);
    PCBINFO m;
    EXPECT_EQ(modules->GetParam("P20", &m), 0);
}

} // namespace

namespace {

// Finds the side from the position alone, independently of the numbering under test. The y tests
// come first, so a sender on the top or bottom edge is not judged by its x; whatever remains is
// left at x = 0 and otherwise right.
int senderSide(const PCBDESIGNINFO& d, int sn) {
    if (d.sndYPos[sn] == d.maxy)
        return 3;
    if (d.sndYPos[sn] == 0)
        return 1;
    return d.sndXPos[sn] == 0 ? 0 : 2;
}
// The coordinate that runs along the side: x on the bottom and top, y on the left and right.
double along(int side, double x, double y) { return side == 1 || side == 3 ? x : y; }

} // namespace

TEST_F(PCBDesignTest, SectionsLieBetweenNeighbouringReceiversAndFaceTheOppositeEdge) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PCBDESIGNINFO in = design("M400", 1369, 1120);
        in.pcbmode = mode;
        ASSERT_EQ(designs.SetCurrent(in), 1);
        const PCBDESIGNINFO& d = designs.current();
        // Receivers of each edge in numbering order, edges in the order laid.
        std::vector<int> order;
        std::vector<int> of[4];
        for (int r = 0; r < d.rcvNum; ++r) {
            // Receiver numbers run on from edge to edge, so the first receiver met on a side also
            // tells when that side's turn comes.
            if (of[d.rcvInfo[r].side].empty())
                order.push_back(d.rcvInfo[r].side);
            of[d.rcvInfo[r].side].push_back(r);
        }
        // An edge with n receivers has n - 1 gaps, and each gap is one section.
        int expected = 0;
        for (int side : order)
            expected += int(of[side].size()) - 1;
        ASSERT_EQ(d.secNum, expected);
        EXPECT_EQ(d.secX, int(of[order[0]].size()) - 1) << "the first block holds the first X edge's sections";
        const int opposite[4] = {2, 3, 0, 1};
        int q = 0;
        for (int side : order) {
            const auto& list = of[side];
            for (size_t k = 0; k + 1 < list.size(); ++k, ++q) {
                const PCBSECINFO& s = d.secInfo[q];
                EXPECT_EQ(s.side, side) << q;
                EXPECT_EQ(s.flag, 1) << q;
                const double a = along(side, d.rcvInfo[list[k]].x, d.rcvInfo[list[k]].y);
                const double b = along(side, d.rcvInfo[list[k + 1]].x, d.rcvInfo[list[k + 1]].y);
                // In mode 1 the first sender of an edge's first section and the second sender of
                // its last section lie outside the two receivers; in mode 0 both senders of every
                // section lie between them. With 13 receivers the last section is k = 11, as 11 +
                // 2 = 13.
                const bool outerFirst = mode == 1 && k == 0, outerLast = mode == 1 && k + 2 == list.size();
                for (int i = 0; i < 2; ++i) {
                    const int sn = s.snd[i];
                    ASSERT_GE(sn, 0) << q;
                    EXPECT_EQ(senderSide(d, sn), side) << "section " << q << " sender " << sn;
                    const double c = along(side, d.sndXPos[sn], d.sndYPos[sn]);
                    const bool outer = i == 0 ? outerFirst : outerLast;
                    // The numbering runs against the axis on some edges, so a may be larger than
                    // b.
                    const bool between = c > std::min(a, b) && c < std::max(a, b);
                    EXPECT_EQ(between, !outer) << "section " << q << " sender " << i;
                }
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ(d.rcvInfo[s.rcv[i]].side, opposite[side]) << q;
                // Facing receivers run the other way round on the opposite edge.
                const int f0 = s.rcv[0], f1 = s.rcv[1];
                EXPECT_EQ(f0 - f1, 1) << q;
            }
        }
    }
}

namespace {

class PcbFilesTest : public devtest::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        cfg = root.file("cfg");
        QDir().mkpath(cfg);
        const QByteArray b = cfg.toLocal8Bit();
        // Cleared first, so the zero bytes behind the copied path end it; the path has to be
        // shorter than the array.
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        std::memcpy(g_szConfigPath, b.constData(), size_t(b.size()));
    }
    void TearDown() override {
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        DeviceFixture::TearDown();
    }
    void write(const char* name, const QByteArray& text) {
        QFile f(cfg + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray guiLog() {
        QFile f(DebugLogFolder() + "/" + DebugLogFileName(LOG_CHANNEL_GUI));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString cfg;
};

} // namespace

TEST_F(PcbFilesTest, TheDataFilesFillBothTablesAndRefuseCutRecords) {
    write("commpcb.dat", "[1]\nname=F400 / the standard module\ninterval=10\nrcvnum=4\nsndnum=40\n"
                         "[2]\nname=CUT\ninterval=10\n"                              // cut off
                         "[3]\nname=EMPTYNUM\ninterval=10\nrcvnum=\nsndnum=40\n"     // an empty value
                         "[7]\nname=F200\ninterval=5\nrcvnum=4\nsndnum=40\n"
                         "[8]\nname=A-MODULE-NAME-TOO-LONG\ninterval=10\nrcvnum=4\nsndnum=40\n");
    QByteArray designsText;
    // Builds a complete record with the same frame as the M400 designs above, which is why
    // FRAME-82 ends with 52 receivers again. Sender sequence 6 is read as 4 for descending plus
    // side 2.
    const auto frame = [](int n, const char* name, const char* module, const char* extra) {
        return "[" + QByteArray::number(n) + "]\nname=" + name + "\nmaxx=1369\nmaxy=1120\noffsetx=10\n"
               "offsety=10\ncommonpcb=" + module + "\npcbflag=0\nscandir=0\npcbcombine=0\nfinishdt=2013-05-01\n"
               "sndseq0=0\nsndseq1=1\nsndseq2=6\nsndseq3=3\nrcvseq0=0\nrcvseq1=1\nrcvseq2=2\nrcvseq3=3\n" + extra;
    };
    designsText += frame(1, "FRAME-82", "F400", "");
    designsText += "[2]\nname=FRAME-CUT\nmaxx=1369\n"; // cut off
    designsText += frame(3, "FRAME-BADFLAG", "F400", "").replace("pcbflag=0", "pcbflag=7");
    designsText += frame(4, "FRAME-OTHER", "MISSING", "");
    write("pcbdesign.dat", designsText);

    // Counts what was stored, not what can be calculated: FRAME-OTHER is in, the five refused
    // records are not.
    EXPECT_EQ(LoadPcbTables(), 4); // F400, F200, FRAME-82, FRAME-OTHER
    PCBINFO m;
    ASSERT_EQ(CommonPcbTable().GetParam("F400", &m), 1) << "the comment after / is not in the name";
    EXPECT_EQ(m.rcvNum, 4);
    EXPECT_EQ(CommonPcbTable().GetParam("F200", &m), 1);
    EXPECT_EQ(CommonPcbTable().GetParam("CUT", &m), 0);
    EXPECT_EQ(CommonPcbTable().GetParam("EMPTYNUM", &m), 0);
    PCBDESIGNINFO d;
    ASSERT_EQ(PcbDesignTable().GetParam("FRAME-82", &d), 1);
    EXPECT_EQ(d.rcvNum, 52);
    EXPECT_EQ(d.sndScanSide[2], 2) << "sequence 6: side 2";
    EXPECT_EQ(d.sndScandir[2], 1) << "sequence 6: descending";
    EXPECT_STREQ(d.finishdt, "2013-05-01");
    EXPECT_EQ(PcbDesignTable().GetParam("FRAME-CUT", &d), 0);
    EXPECT_EQ(PcbDesignTable().GetParam("FRAME-BADFLAG", &d), 0);
    EXPECT_EQ(PcbDesignTable().GetParam("FRAME-OTHER", &d), 0) << "stored, but its module is unknown";
    const QByteArray log = guiLog();
    EXPECT_TRUE(log.contains("common pcb CUT refused")) << log.constData();
    EXPECT_TRUE(log.contains("common pcb EMPTYNUM refused"));
    EXPECT_TRUE(log.contains("common pcb name (A-MODULE-NAME-TOO-LONG) of 22 bytes does not fit"));
    EXPECT_TRUE(log.contains("pcb design FRAME-CUT refused"));
    EXPECT_TRUE(log.contains("pcb design FRAME-BADFLAG refused"));
}

TEST_F(PcbFilesTest, DamagedOrMissingFilesLeaveTheTablesAsTheyWere) {
    // Compared with the counts before, not with zero, since earlier tests may have filled the
    // shared tables.
    const int modules = CommonPcbTable().count(), designsBefore = PcbDesignTable().count();
    QByteArray junk;
    // 37 is odd, so the pattern takes on each of the 256 byte values once in 256 steps, line ends
    // and zero bytes included, and is the same in every run. Its first three bytes are 11, 48 and
    // 85, which open no section.
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 37 + 11) & 0xff);
    write("commpcb.dat", junk);
    write("pcbdesign.dat", junk.left(3)); // a file cut after three bytes
    EXPECT_EQ(LoadPcbTables(), 0);
    EXPECT_EQ(CommonPcbTable().count(), modules);
    EXPECT_EQ(PcbDesignTable().count(), designsBefore);
    QByteArray log = guiLog();
    EXPECT_TRUE(log.contains("commpcb.dat gives no usable common pcb"));
    EXPECT_TRUE(log.contains("pcbdesign.dat gives no usable pcb design"));
    QFile::remove(cfg + "/commpcb.dat");
    QFile::remove(cfg + "/pcbdesign.dat");
    EXPECT_EQ(LoadPcbTables(), 0);
    log = guiLog();
    EXPECT_TRUE(log.contains("commpcb.dat not exists!!!"));
}
