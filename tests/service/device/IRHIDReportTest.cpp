// The report parser of IR HID boards: single and dual pen records, the main
// pen that a second touching record takes over, rover mode, pen-tray
// selections, heartbeats and short reports, each row run on the parser state
// the rows before it left.
#include "HIDTestSupport.h"

#include "service/device/HIDBoards.h"

using namespace devtest;
using hidtest::padded;

namespace {

class IRHIDReportTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        IRHID_ResetPenState();
    }
    void TearDown() override {
        IRHID_ResetPenState();
        DeviceFixture::TearDown();
    }
};

Event tray(int comNo, int pen, int code) {
    return {Event::Tray, {comNo, pen, code}, 0};
}

// A pen report: two records of state, id, X and Y (16-bit little-endian).
Bytes penReport(int s1, int id1, int x1, int y1, int s2 = 0, int id2 = 0, int x2 = 0, int y2 = 0) {
    Bytes b{1};
    for (int v : {s1, id1})
        b.push_back(uint8_t(v));
    putU16(b, x1);
    putU16(b, y1);
    for (int v : {s2, id2})
        b.push_back(uint8_t(v));
    putU16(b, x2);
    putU16(b, y2);
    b.resize(32, 0);
    return b;
}

} // namespace

TEST_F(IRHIDReportTest, ReportsBecomePenEventsByTheRecordsAndTheParserState) {
    const struct {
        const char* what;
        Bytes report;
        int result;
        std::vector<Event> events;
        int mainPen, dualFlag;
    } rows[] = {
        {"first pen touching", penReport(7, 0, 100, 200), 1, {cursor(601, 1, PEN_LEFTDOWN, 100, 200, 0, 0, 0, 0)}, 1, 1},
        {"first pen released", penReport(2, 0, 110, 210), 3, {cursor(601, 1, PEN_LEFTUP, 110, 210, 0, 0, 0, 0)}, 0, 1},
        {"both pens touching", penReport(7, 0, 100, 200, 7, 1, 300, 400), 1,
         {cursor(601, 1, PEN_LEFTDOWN, 100, 200, 0, 0, 0, 0), cursor(601, 2, PEN_LEFTDOWN, 300, 400, 0, 0, 0, 0)}, 1, 2},
        {"only the second touching: single path, pen 2", penReport(4, 0, 0, 0, 7, 1, 310, 410), 1,
         {cursor(601, 2, PEN_LEFTDOWN, 310, 410, 0, 0, 0, 0)}, 2, 1},
        {"second pen released", penReport(0, 0, 0, 0, 4, 1, 320, 420), 3,
         {cursor(601, 2, PEN_LEFTUP, 320, 420, 0, 0, 0, 0)}, 0, 1},
        {"record id not matching the main pen", penReport(2, 1, 5, 5), 0, {}, 0, 1},
        {"unknown state", penReport(9, 0, 5, 5), -1, {}, 0, 1},
        {"rover begins", padded({3, 9, 1}, 32), 8, {}, 0, 1},
        {"touch in rover mode", penReport(7, 0, 50, 60), 8, {cursor(601, 1, PEN_ROVER, 50, 60, 0, 0, 0, 0)}, 1, 1},
        {"release in rover mode", penReport(2, 0, 50, 60), 8, {cursor(601, 1, PEN_ROVER, 50, 60, 0, 0, 0, 0)}, 0, 1},
        {"rover ends", padded({3, 9, 2}, 32), 8, {}, 0, 1},
        {"tray pen 1", padded({3, 14, 1}, 32), 8, {tray(601, 4, 13)}, 0, 1},
        {"tray pen 4", padded({3, 14, 4}, 32), 8, {tray(601, 1, 10)}, 0, 1},
        {"tray value 5", padded({3, 14, 5}, 32), 8, {}, 0, 1},
        {"board heartbeat asking", padded({2, 3, 1}, 32), kIRBoardHeartbeat, {}, 0, 1},
        {"board heartbeat acknowledging", padded({2, 3, 0}, 32), kIRHostHeartbeat, {}, 0, 1},
        {"other report", padded({5, 1, 2}, 32), 0, {}, 0, 1},
        {"fourteen bytes", padded(penReport(7, 0, 1, 1), 14), -1, {}, 0, 1},
    };
    size_t seen = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        int x = -1, y = -1;
        uint8_t rover = 0;
        EXPECT_EQ(IRHID_PressXYPos(601, r.report.data(), int(r.report.size()), &x, &y, &rover), r.result);
        const std::vector<Event> all = host.events();
        const std::vector<Event> now(all.begin() + long(seen), all.end());
        seen = all.size();
        EXPECT_EQ(now, r.events);
        EXPECT_EQ(IRHID_MainPen(), r.mainPen);
        EXPECT_EQ(IRHID_DualFlag(), r.dualFlag);
    }
    int x, y;
    uint8_t rover;
    EXPECT_EQ(IRHID_PressXYPos(601, nullptr, 32, &x, &y, &rover), -1);
}
