// The board-service client: its requests to the service window and what it
// makes of the pen points the service sends (message 1427).
#include "DeviceTestKit.h"

#include "interfaces/KpEnumerations.h"

using namespace devtest;

namespace {

WPARAM penW(int pen, int state, int x) { return WPARAM(((pen * 3 + state) << 16) + x); }

class UnifiedDeviceTest : public DeviceTest {
protected:
    std::unique_ptr<KpUnifiedDevice> openDevice(FakeService& service) {
        auto dev = std::make_unique<KpUnifiedDevice>(&frame, client);
        EXPECT_TRUE(dev->Open());
        service.requests.clear();
        return dev;
    }
};

// Collects log lines of one category while alive.
class LogCapture {
public:
    explicit LogCapture() {
        s_lines.clear();
        m_prev = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
            s_lines << QString::fromLatin1(ctx.category) + u' ' + msg;
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_prev); }
    static inline QStringList s_lines;

private:
    QtMessageHandler m_prev;
};

} // namespace

TEST_F(UnifiedDeviceTest, OpenSendsTheRequestsInOrderAndFailsOnRefusals) {
    const struct Case {
        QMap<int, LRESULT> answers;
        bool opens;
        QStringList codes; // the requests of Open
        QStringList moduleCalls;
        int composite;
    } cases[] = {
        {{{100, 0}}, false, {"100"}, {}, 0},
        {{{229, 7}, {246, 0}}, false, {"100", "245", "229", "246"}, {}, 7},
        {{{229, 7}}, true, {"100", "245", "229", "246", "244", "229", "261"}, {"DeviceType 7"}, 7},
        {{{229, 1}}, true, {"100", "245", "229", "244", "229", "261"}, {"PensSame 0"}, 0},
        {{{229, 2}}, true, {"100", "245", "229", "244", "229", "261"}, {}, 0},
        // Whether the service moves the pointer is asked (an older service answers 0).
        {{{229, 2}, {261, 2}}, true, {"100", "245", "229", "244", "229", "261"}, {}, 0},
    };
    for (const Case& c : cases) {
        KpSetCompositeBoardKind(0);
        FakeService service;
        service.answers = c.answers;
        modules().calls.clear();
        {
            KpUnifiedDevice dev(&frame, client);
            service.requests.clear();
            EXPECT_EQ(dev.Open(), c.opens);
            EXPECT_EQ(service.codes(), c.codes);
            EXPECT_EQ(modules().calls, c.moduleCalls);
            EXPECT_EQ(KpCompositeBoardKind(), c.composite);
            EXPECT_EQ(dev.pensSame(), c.answers.value(229) != 1);
            service.requests.clear();
        }
        // Leaving: 220, 221 with 1 and 104 with the canvas window.
        EXPECT_EQ(service.requests, (QStringList{"220 1", "221 1", "104 4242"}));
    }
}

TEST_F(UnifiedDeviceTest, NoServiceWindowOrNoCanvasMeansNoDevice) {
    {
        KpUnifiedDevice dev(&frame, client);
        EXPECT_FALSE(dev.Open());
        EXPECT_EQ(dev.GetSolutionId(), 0);
    }
    FakeService service;
    frame.presentation->canvas = 0;
    KpUnifiedDevice dev(&frame, client);
    EXPECT_FALSE(dev.Open());
}

TEST_F(UnifiedDeviceTest, PenPointsBecomeOneContactPerPen) {
    const struct Step {
        WPARAM w;
        LPARAM l;
        HRESULT result;
        QStringList routed; // time field as T
    } steps[] = {
        {penW(0, 1, 5), 5, 1, {}},                                      // pen number 0
        {penW(11, 1, 5), 5, E_INVALIDARG, {}},                          // outside the table
        {penW(1, 2, 10), 20, E_FAIL, {}},                               // a move before the down
        {penW(1, 0, 10), 20, E_FAIL, {}},                               // an up before the down
        {penW(1, 1, 10), 20, S_OK, {"1326:0;10;20;T;-0.500000;0;"}},
        {penW(2, 1, 500), 600, S_OK, {"1326:1;500;600;T;-0.500000;0;"}},
        {penW(1, 2, 11), 21, S_OK, {"1328:0;11;21;T;-0.500000;0;"}},
        {penW(1, 1, 12), 22, S_OK, {"1329:0;12;22;T;-0.500000;0;", "1326:0;12;22;T;-0.500000;0;"}}, // repeated down
        {penW(10, 1, 1), 2, S_OK, {"1326:9;1;2;T;-0.500000;0;"}},
        {penW(1, 0, 13), 23, S_OK, {"1329:0;13;23;T;-0.500000;0;"}},
        {penW(2, 0, 501), 601, S_OK, {"1329:1;501;601;T;-0.500000;0;"}},
        {penW(10, 0, 1), 2, S_OK, {"1329:9;1;2;T;-0.500000;0;"}},
        {penW(1, 2, 14), 24, E_FAIL, {}},                               // after the up
    };
    FakeService service;
    auto dev = openDevice(service);
    auto sink = RecordingSink::create();
    modules().calls.clear();
    for (const Step& s : steps) {
        sink->routed.clear();
        EXPECT_EQ(dev->OnPenPointMessage(s.w, s.l, sink.get()), s.result) << std::hex << s.w;
        EXPECT_EQ(sink->withoutTimes(), s.routed) << std::hex << s.w;
    }
    // The repeated down and the last up tell the modules the contacts ended
    // (an up while other pens are down says nothing); downs of pens say nothing.
    EXPECT_EQ(modules().calls.count("DeviceType 1001"), 2);
    EXPECT_EQ(modules().calls.count("DeviceType 1000"), 0);
    EXPECT_FALSE(dev->anyPenDown());
}

// A service that cannot move the pointer: every contact of a pen draws from
// the pen messages, so each down says so to the modules, and the up ends it.
TEST_F(UnifiedDeviceTest, WithoutInjectionEveryPenContactDrawsFromTheMessages) {
    FakeService service;
    service.answers[261] = 2;
    auto dev = openDevice(service);
    auto sink = RecordingSink::create();
    modules().calls.clear();
    for (int stroke = 0; stroke < 2; ++stroke) {
        dev->OnPenPointMessage(penW(1, 1, 10), 20, sink.get());
        dev->OnPenPointMessage(penW(1, 2, 11), 21, sink.get());
        dev->OnPenPointMessage(penW(1, 0, 12), 22, sink.get());
    }
    EXPECT_EQ(modules().calls, (QStringList{"DeviceType 1000", "DeviceType 1001", "DeviceType 1000", "DeviceType 1001"}));
}

// Eight boards drawing at once without injection: a board that lifts while
// others still draw leaves the current pen drawing from the messages; only
// the last lift ends it.
TEST_F(UnifiedDeviceTest, AnotherBoardsLiftKeepsTheOthersDrawingFromTheMessages) {
    FakeService service;
    service.answers[261] = 2;
    auto dev = openDevice(service);
    auto sink = RecordingSink::create();
    modules().calls.clear();
    for (int pen = 1; pen <= 8; ++pen) dev->OnPenPointMessage(penW(pen, 1, 10 * pen), 20, sink.get());
    modules().calls.clear();
    for (int pen = 8; pen >= 2; --pen) {
        dev->OnPenPointMessage(penW(pen, 0, 10 * pen), 21, sink.get());
        dev->OnPenPointMessage(penW(1, 2, 11), 21, sink.get());
    }
    EXPECT_EQ(modules().calls, QStringList{}) << "a lift of another board ended the current pen's messages";
    dev->OnPenPointMessage(penW(1, 0, 12), 22, sink.get());
    EXPECT_EQ(modules().calls, QStringList{"DeviceType 1001"});
    EXPECT_EQ(sink->routed.filter(QRegularExpression("^1329:")).size(), 8);
    EXPECT_EQ(sink->routed.filter(QRegularExpression("^1328:0;")).size(), 7);
}

TEST_F(UnifiedDeviceTest, TheFingerPenAndTheCompositeBoardsIndexes) {
    FakeService service;
    service.answers[229] = 7;
    auto dev = openDevice(service);
    auto sink = RecordingSink::create();
    modules().calls.clear();
    // Pen number 9: a finger, pen 1, y in the low word, the width in the high word.
    dev->OnPenPointMessage(penW(9, 1, 100), LPARAM(3 * 65536 + 200), sink.get());
    dev->OnPenPointMessage(penW(9, 0, 101), LPARAM(3 * 65536 + 201), sink.get());
    dev->OnPenPointMessage(penW(2, 1, 7), 8, sink.get());
    dev->OnPenPointMessage(penW(3, 1, 7), 8, sink.get());
    EXPECT_EQ(sink->withoutTimes(), (QStringList{"1326:8;100;200;T;-0.500000;3;", "1329:8;101;201;T;-0.500000;3;",
                                                 "1326:9;7;8;T;-0.500000;0;", "1326:2;7;8;T;-0.500000;0;"}));
    EXPECT_EQ(modules().calls, (QStringList{"DeviceType 1000", "DeviceType 1001"}));
}

TEST_F(UnifiedDeviceTest, MovesAreThinnedForSelectingTransformingAndPictureTools) {
    const struct {
        ULONG module;
        int routedOf30;
    } cases[] = {{6, 10}, {16, 10}, {10, 3}, {1, 30}, {2, 30}};
    FakeService service;
    auto dev = openDevice(service);
    for (const auto& c : cases) {
        modules().module = c.module;
        auto sink = RecordingSink::create();
        dev->OnPenPointMessage(penW(1, 1, 0), 0, sink.get());
        for (int i = 1; i <= 30; ++i) dev->OnPenPointMessage(penW(1, 2, i), i, sink.get());
        dev->OnPenPointMessage(penW(1, 0, 31), 31, sink.get());
        EXPECT_EQ(sink->routed.filter(QRegularExpression("^1328:")).size(), c.routedOf30) << c.module;
        EXPECT_EQ(sink->routed.size(), c.routedOf30 + 2);
    }
}

TEST_F(UnifiedDeviceTest, EditingAnInputItemOrSuspensionIgnoresTheBoard) {
    FakeService service;
    auto dev = openDevice(service);
    auto sink = RecordingSink::create();
    frame.suspended = true;
    EXPECT_EQ(dev->OnPenPointMessage(penW(1, 1, 1), 1, sink.get()), 1);
    EXPECT_EQ(dev->OnBoardEventMessage(12, 2, sink.get()), 1);
    EXPECT_EQ(dev->OnButtonMessage(6, 30000, sink.get()), 1);
    frame.suspended = false;
    frame.officeMouse = true;
    EXPECT_EQ(dev->OnPenPointMessage(penW(1, 1, 1), 1, sink.get()), 1);
    frame.officeMouse = false;
    EXPECT_TRUE(sink->routed.isEmpty());
    EXPECT_TRUE(dev->IsBoardInputAccepted());
}

TEST_F(UnifiedDeviceTest, RequestsFindAndRegisterAServiceThatCameBack) {
    auto service = std::make_unique<FakeService>();
    service->answers[226] = 5;
    auto dev = openDevice(*service);
    EXPECT_EQ(dev->GetSolutionId(), 5);
    service.reset();
    dev->SendCommand(249, 1); // dropped: no service
    EXPECT_EQ(dev->GetSolutionId(), 0);
    FakeService again;
    again.answers[226] = 6;
    EXPECT_EQ(dev->GetSolutionId(), 6);
    dev->SendCommand(247, 0);
    // The service that came back is registered with and its modes switched
    // as at Open, before the request that found it.
    const QString w = QString::number(reinterpret_cast<intptr_t>(client));
    EXPECT_EQ(again.requests, (QStringList{"100 " + w, "245 1", "229 " + w, "244 1", "229 " + w, "261 0", "226 0",
                                           "247 0"}));
}

// The service ends while a pen is down and starts again: the watch ends the
// stroke at its last point, registers the frame window with the new service
// window (which has no board yet and answers 0) and switches its modes; the
// next stroke draws, and a board connecting later switches the modes again.
TEST_F(UnifiedDeviceTest, AServiceThatEndsMidStrokeAndComesBackIsRegisteredWithAndTheNextStrokeDraws) {
    auto service = std::make_unique<FakeService>();
    auto dev = openDevice(*service);
    auto sink = RecordingSink::create();
    dev->OnPenPointMessage(penW(1, 1, 10), 10, sink.get());
    dev->OnPenPointMessage(penW(1, 2, 11), 12, sink.get());
    service.reset();
    EXPECT_FALSE(dev->KeepRegistered()); // no service window now
    EXPECT_FALSE(dev->anyPenDown());
    ASSERT_EQ(sink->withoutTimes().size(), 3);
    EXPECT_EQ(sink->withoutTimes().last(), "1329:0;11;12;T;-0.500000;0;");

    FakeService again;
    again.answers[100] = 0; // no board yet
    again.answers[229] = -1;
    const QString w = QString::number(reinterpret_cast<intptr_t>(client));
    EXPECT_TRUE(dev->KeepRegistered());
    EXPECT_EQ(again.requests, (QStringList{"100 " + w, "245 1", "229 " + w, "244 1", "229 " + w, "261 0"}));
    EXPECT_EQ(dev->serviceWindow(), again.window());
    // Registered: the next watch step asks nothing.
    again.requests.clear();
    EXPECT_TRUE(dev->KeepRegistered());
    EXPECT_TRUE(again.requests.isEmpty()) << again.requests.join(", ").toStdString();

    dev->OnPenPointMessage(penW(1, 1, 30), 40, sink.get());
    dev->OnPenPointMessage(penW(1, 0, 31), 41, sink.get());
    EXPECT_EQ(sink->withoutTimes().mid(3), (QStringList{"1326:0;30;40;T;-0.500000;0;", "1329:0;31;41;T;-0.500000;0;"}));

    // A board of kind 1 connects: its pens are kept apart from now on.
    again.answers[229] = 1;
    dev->BoardConnectionChanged(1);
    EXPECT_EQ(again.codes(), (QStringList{"245", "229", "244", "229", "261"}));
    EXPECT_FALSE(dev->pensSame());
    again.requests.clear();
    dev->BoardConnectionChanged(0); // the board gone: nothing to ask
    EXPECT_TRUE(again.requests.isEmpty());
}

TEST_F(UnifiedDeviceTest, AServiceWindowThatVanishesMidStrokeEndsTheStroke) {
    auto service = std::make_unique<FakeService>();
    auto dev = openDevice(*service);
    auto sink = RecordingSink::create();
    dev->OnPenPointMessage(penW(1, 1, 10), 10, sink.get());
    dev->OnPenPointMessage(penW(1, 2, 11), 12, sink.get());
    dev->OnPenPointMessage(penW(3, 1, 50), 60, sink.get());
    LogCapture log;
    service.reset();
    ASSERT_TRUE(spinUntil([&] { return !dev->anyPenDown(); }, 3000)) << "the open contacts were not ended";
    const QStringList r = sink->withoutTimes();
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r.mid(3), (QStringList{"1329:0;11;12;T;-0.500000;0;", "1329:2;50;60;T;-0.500000;0;"}));
    EXPECT_EQ(LogCapture::s_lines.filter("kp.frame.devices.unified").filter("ended").size(), 1);
    // Later points for those pens are moves without a down.
    EXPECT_EQ(dev->OnPenPointMessage(penW(1, 2, 12), 13, sink.get()), E_FAIL);
}
