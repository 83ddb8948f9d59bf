// The tables of common PCB modules and frame designs: module validity, the
// module layout along the edges, the receiver limit, and the table rules.
#include "service/device/ir/PCBDesign.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace irtouch;

namespace {

class PCBDesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        common.SetParam("M400", 10, 4, 40); // 400 mm, 10 senders per receiver
        common.SetParam("BAD", 10, 3, 40);  // 40 senders do not share out on 3 receivers
    }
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
        if (c.maxx <= 0)
            continue;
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
    EXPECT_DOUBLE_EQ(d.sndXPos[0], 10 + 0.25 * 10);
    EXPECT_DOUBLE_EQ(d.sndYPos[0], 1120);
}

TEST_F(PCBDesignTest, ReceiversSeeAWindowOfTheOppositeEdge) {
    ASSERT_EQ(designs.SetCurrent(design("M400", 1369, 1120)), 1);
    const PCBDESIGNINFO& d = designs.current();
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
    auto table = std::make_unique<CPCBDesign>();
    table->SetParam(design("M400", 0, 1120), "MODEL-A");
    table->SetParam(design("M400", 1369, 1120), "MODEL-B");
    PCBDESIGNINFO out;
    EXPECT_EQ(table->GetParam("MODEL-A", &out), 0);
    EXPECT_EQ(table->GetParam("MODEL-B", &out), 1);
    EXPECT_EQ(out.pcbX, 3);
    EXPECT_EQ(table->GetParam("MODEL-C", &out), 0);
    // Full tables change nothing; names of 20 characters are refused.
    for (int i = 0; i < 70; ++i)
        table->SetParam(design("M400", 1369, 1120), ("D" + std::to_string(i)).c_str());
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
