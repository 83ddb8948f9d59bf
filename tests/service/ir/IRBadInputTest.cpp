// What IR multi-touch boards may send wrongly: transfers longer than the
// receive buffer, receiver answers naming receivers beyond the tables or
// announcing more records than they hold, receiver groups whose senders lie
// beyond the sender table, signal-test reports of receivers beyond the tables.
// Each is dropped with a log line and leaves the engine and the tables as
// they were.
#include "tests/service/device/DeviceTestSupport.h"
#include "tests/service/ir/IRBoardSim.h"
#include "tests/service/ir/IRFrameSynth.h"

#include "service/device/ir/IRBoardTests.h"
#include "service/device/ir/IRTubeGeometry.h"

#include <gtest/gtest.h>

#include <memory>

using namespace irtouch;

namespace {

class IRBadInputTest : public devtest::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        engine = std::make_unique<IRTouchEngine>();
        frame.Configure(*engine);
        engine->bulk.ClearSwitchPending();
        IRMult_ClearTables();
    }
    void TearDown() override {
        IRMult_ClearTables();
        DeviceFixture::TearDown();
    }
    QByteArray log(int channel) {
        QFile f(DebugLogFolder() + "/" + DebugLogFileName(channel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    irsynth::Frame frame;
    std::unique_ptr<IRTouchEngine> engine;
};

} // namespace

TEST_F(IRBadInputTest, EachIsDroppedWithALogLine) {
    struct Case {
        const char* what;
        std::function<void()> send;
        int channel;
        const char* logged;
    };
    const auto answers = irsim::ReceiverAnswers(frame);
    IRRcvTableEntry table[kIRRcvTableEntries];
    const Case cases[] = {
        {"a transfer of 101 packets",
         [&] {
             std::vector<uint8_t> t(101 * 64, 0);
             engine->bulk.PutOneBulkData(int(t.size()), t.data());
         },
         LOG_CHANNEL_PUB, "Wrong Bulk Len(6464"},
        {"a receiver answer naming receiver 61",
         [&] {
             auto a = answers[0];
             a[7 + 13] = 61;
             HID_TakeIRRcverAnswer(a.data(), table);
         },
         LOG_CHANNEL_COM, "receiver id 61 outside the table, skipped"},
        {"a receiver answer announcing ten records",
         [&] {
             auto a = answers[0];
             a[6] = 9;
             HID_TakeIRRcverAnswer(a.data(), table);
         },
         LOG_CHANNEL_COM, "announces 10 records"},
        {"a receiver whose senders run past the sender table",
         [&] {
             RCVGROUP g = engine->base.group(0);
             g[1] = 990;
             g[2] = 1010;
             engine->base.SetGroupInfo(0, g);
             engine->base.FinishSet(0);
         },
         LOG_CHANNEL_PUB, "beyond the sender table"},
        {"a signal-test report of receiver 60",
         [&] {
             uint8_t r[64] = {5, 4, 1, 1, 60, 0, 0, 1, 0, 10, 0, 20, 0};
             IRMultTestState st;
             IRMult_TakeTestReport(r, &st);
         },
         LOG_CHANNEL_COM, "receiver id 60 outside the tables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int waiting = engine->bulk.Waiting();
        c.send();
        EXPECT_EQ(engine->bulk.Waiting(), waiting) << "nothing queued";
        EXPECT_TRUE(log(c.channel).contains(c.logged)) << log(c.channel).right(600).constData();
    }
    for (int r = 0; r < kIRMultTableReceivers; ++r)
        EXPECT_TRUE(IRMult_CurrentOf(r).empty()) << r;
    EXPECT_EQ(engine->base.ready(), 0) << "the bad receiver group left the layout unusable";
    // The engine takes a good layout and good transfers again.
    frame.Configure(*engine);
    EXPECT_EQ(engine->base.ready(), 1);
    const auto t = frame.Scan({});
    engine->bulk.PutOneBulkData(int(t.size()), t.data());
    EXPECT_EQ(engine->bulk.Waiting(), frame.packets());
}
