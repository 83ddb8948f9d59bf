// Board events (message 1425 from the service): what each event makes the
// frame, the canvas routing and the module list do.
#include "DeviceTestKit.h"

using namespace devtest;

namespace {

// Each test gets its own fake service, device and sink. The sink collects the texts the device
// routes to the canvas, while frame commands and module calls are logged by the frame and modules
// of the base fixture.
class BoardEventsTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        service = std::make_unique<FakeService>();
        service->answers[229] = 2; // pens share one index
        dev = std::make_unique<KpUnifiedDevice>(&frame, client);
        ASSERT_TRUE(dev->Open());
        // Drops calls logged while the device was opened, so a test sees only what its own events
        // cause.
        modules().calls.clear();
        sink = RecordingSink::create();
    }
    void TearDown() override {
        // The device goes before the service it was opened against, and both must be gone before
        // the base class tears down. Leaving this to the member destructors would be too late,
        // since they run after TearDown.
        dev.reset();
        service.reset();
        DeviceTest::TearDown();
    }
    // Sends events and answers every effect in order: frame log, routed
    // texts (time as T) and module calls.
    QStringList run(std::initializer_list<std::pair<WPARAM, LPARAM>> events) {
        frame.log.clear();
        sink->routed.clear();
        modules().calls.clear();
        for (const auto& [w, l] : events) dev->OnBoardEventMessage(w, l, sink.get());
        // The result is grouped by log, not by time: frame entries first, then routed texts, then
        // module calls. Expected lists must follow that grouping even when a module call came
        // before a command.
        return frame.log + sink->withoutTimes() + modules().calls;
    }

    std::unique_ptr<FakeService> service;
    std::unique_ptr<KpUnifiedDevice> dev;
    kp::ComPtr<RecordingSink> sink;
};

// Packs a point with x in the high word and y in the low word: pt(100, 200) is 6553800.
LPARAM pt(int x, int y) { return LPARAM(x * 65536 + y); }

} // namespace

TEST_F(BoardEventsTest, EventsInTheStandardFrame) {
    // The rows share one device, so their order matters: the point of event 22, (5,6), is still
    // used by later rows such as the select tool. Positions of the release events are 65536ths of
    // a 1920 by 1080 area: 32768 becomes 960, 16384 becomes 270 and 65535 becomes 1919. Eraser
    // sizes scale from 255 to 60, so 128 * 60 / 255 gives 30.
    const struct Case {
        const char* name;
        std::vector<std::pair<WPARAM, LPARAM>> events;
        QStringList effects;
    } cases[] = {
        {"select pen 3 with shared pens", {{(3u << 16) | 12, pt(100, 200)}}, {"1424:0;100;200;"}},
        {"select pen 1 by lParam", {{12, 1}}, {"1424:0;"}},
        {"pen 9 by lParam invokes the pen tool", {{12, 9}}, {"Command 37108 'PenInvoke' 5 (0,0)", "1424:0;"}},
        {"eraser press then the first release", {{20, pt(30, 40)}, {21, pt(32768, 32768)}},
         {"Command 36931 '' 5 (30,40)", "1424:0;"}},
        {"a release after the first ends the eraser",
         {{20, pt(30, 40)}, {21, 0}, {21, pt(32768, 16384)}},
         {"Command 36931 '' 5 (30,40)", "1424:0;", "1424:0;", "514:0;960;270;T;-0.500000;0;",
          "4:0;960;270;T;-0.500000;0;-1;4;1;", "Pre -1 0"}},
        {"pen button runs its command at the point", {{22, pt(5, 6)}}, {"Command 36521 '' 5 (5,6)"}},
        {"finger rove", {{22, pt(5, 6)}, {23, 0}}, {"Command 36521 '' 5 (5,6)", "Command 36522 'Finger' 5 (5,6)"}},
        {"finger mode in and out", {{40, 0}, {41, pt(65535, 0)}},
         {"Command 36522 'Finger' 5 (5,6)", "514:0;1919;0;T;-0.500000;0;", "4:0;1919;0;T;-0.500000;0;-1;4;1;", "Pre -1 2"}},
        {"finger out without in", {{41, pt(1, 1)}}, {}},
        {"select tool", {{59, 0}}, {"Command 37371 '' 5 (5,6)"}},
        {"eraser sized 255", {{60, 255}}, {"Command 36925 'Finger_Change;60;' 5 (5,6)"}},
        {"eraser sized 128", {{60, 128}}, {"Command 36925 'Finger_Change;30;' 5 (5,6)"}},
        {"release the pictures", {{61, 0}}, {"Pre -1 2"}},
        {"tray eraser", {{30, 4}}, {"Pre -1 1"}},
        {"tray slot 9 does nothing", {{30, 9}}, {}},
        {"hover of pen 2", {{(6u << 16) | 72, pt(300, 400)}}, {"1525:1;300;400;"}},
        {"unknown code", {{99, 1}, {9, 1}}, {}},
    };
    for (const Case& c : cases) {
        frame.log.clear();
        sink->routed.clear();
        modules().calls.clear();
        // Doing nothing is not a failure: unknown codes and a finger release without a press must
        // also return S_OK.
        for (const auto& [w, l] : c.events) EXPECT_EQ(dev->OnBoardEventMessage(w, l, sink.get()), S_OK) << c.name;
        EXPECT_EQ(frame.log + sink->withoutTimes() + modules().calls, c.effects) << c.name;
    }
}

TEST_F(BoardEventsTest, DesktopMouseModeAndTheYoungPupilFrame) {
    frame.desktopMouse = true;
    for (WPARAM code : {21, 23, 24, 40, 50, 51, 57, 59, 60, 61})
        EXPECT_EQ(run({{code, pt(1, 1)}}), QStringList{}) << code;
    // The eraser press is the exception in mouse mode and still runs. Its point (1,2) is
    // remembered and turns up again in the finger command below.
    EXPECT_EQ(run({{20, pt(1, 2)}}), (QStringList{"Command 36931 '' 5 (1,2)", "1424:0;"}));
    frame.desktopMouse = false;
    frame.kind = KpFrameKind::YoungPupil;
    EXPECT_EQ(run({{23, 0}}), QStringList{"Command 36522 'PreSchoolEdu_Finger' 5 (1,2)"});
    // Here the press only sends the routing text; the eraser command of the standard frame is not
    // run.
    EXPECT_EQ(run({{20, pt(1, 2)}}), QStringList{"1424:0;"});
    EXPECT_EQ(run({{12, 2}, {22, 0}, {40, 0}}), QStringList{});
    EXPECT_EQ(run({{30, 4}}), QStringList{"Switch 7 245 Pixel -1"});
}

// Kind 2 puts each pen on index 0. Kind 1 uses pen - 1, so pen 3 gets 2. Kind 7 moves pens 1 and 2
// to 8 and 9, but leaves pen 3 at 2.
TEST_F(BoardEventsTest, PenSelectionKeepsPensApartOnBoardsThatSaySo) {
    const struct {
        LRESULT kind;
        int pen;
        const char* text;
    } cases[] = {{2, 1, "1424:0;1;2;"}, {2, 2, "1424:0;1;2;"}, {1, 2, "1424:1;1;2;"}, {1, 3, "1424:2;1;2;"},
                 {7, 1, "1424:8;1;2;"}, {7, 2, "1424:9;1;2;"}, {7, 3, "1424:2;1;2;"}, {2, 9, "1424:0;1;2;"}};
    for (const auto& c : cases) {
        // The answer to 229 has to be in place before a device opens, so each row replaces the
        // device instead of reusing it.
        dev.reset();
        // The board kind is set by a free function, not through the device, so it is put back to 0
        // to keep one row's kind out of the next.
        KpSetCompositeBoardKind(0);
        service->answers[229] = c.kind;
        dev = std::make_unique<KpUnifiedDevice>(&frame, client);
        ASSERT_TRUE(dev->Open());
        const QStringList r = run({{WPARAM(c.pen) << 16 | 12, pt(1, 2)}});
        // Commands come ahead of routed texts in the result, so last() looks past a command that a
        // pen number such as 9 may bring along.
        EXPECT_EQ(r.last(), QLatin1String(c.text)) << c.kind << " " << c.pen;
    }
}

// Slot 1 draws red, or blue on a red background; slot 3 does the reverse. Slot 2 draws white on
// black and black on green. The byte orders differ: background 0x0000FF is red, while draw colour
// 0xFF0000FF is opaque blue. Without an active slide the background is ignored, so slot 1 stays
// red in the last row.
TEST_F(BoardEventsTest, TrayPensTakeTheColourThatShowsOnTheBackground) {
    // OLE colours 0x00BBGGRR.
    const struct {
        int slot;
        uint32_t background;
        bool active;
        uint32_t colour;
    } cases[] = {{1, 0x0000FF, true, 0xFF0000FF}, {1, 0xFFFFFF, true, 0xFFFF0000}, {2, 0x000000, true, 0xFFFFFFFF},
                 {2, 0x00FF00, true, 0xFF000000}, {3, 0xFF0000, true, 0xFFFF0000}, {3, 0x0000FF, true, 0xFF0000FF},
                 {1, 0x0000FF, false, 0xFFFF0000}};
    for (const auto& c : cases) {
        frame.presentation->slides->active->oleColour = c.background;
        frame.presentation->slides->hasActive = c.active;
        // A colour that no row expects, so an event that fails to set one cannot pass on the value
        // left by the row before.
        modules().render->SetDrawColor(0x12345678);
        EXPECT_EQ(run({{30, c.slot}}), QStringList{"Pre -1 0"});
        ULONG colour = 0;
        modules().render->GetDrawColor(&colour);
        EXPECT_EQ(colour, c.colour) << c.slot << " " << std::hex << c.background;
    }
}

TEST_F(BoardEventsTest, AnOpenContactOrANestedEventIsRefused) {
    // High word 1 * 3 + 1 = 4 opens a contact and 1 * 3 + 0 = 3 closes it. Board events in between
    // are refused with E_FAIL.
    dev->OnPenPointMessage(WPARAM(((1 * 3 + 1) << 16) + 5), 5, sink.get());
    EXPECT_EQ(dev->OnBoardEventMessage(59, 0, sink.get()), E_FAIL);
    dev->OnPenPointMessage(WPARAM(((1 * 3 + 0) << 16) + 5), 5, sink.get());
    // An event delivered while another runs (a nested loop in a command) is dropped.
    int nested = -1;
    struct NestingFrame : TestFrame {
        std::function<void()> during;
        bool ExecuteDeviceCommand(int id, const QString& p, int m, QPoint pt) override {
            // The callback is emptied before it runs, so it fires once; a nested event that did
            // get through would otherwise start it again without end.
            if (during) std::exchange(during, nullptr)();
            return TestFrame::ExecuteDeviceCommand(id, p, m, pt);
        }
    } nesting;
    KpUnifiedDevice inner(&nesting, client);
    ASSERT_TRUE(inner.Open());
    nesting.during = [&] { nesting.log.clear(); nested = int(inner.OnBoardEventMessage(59, 0, sink.get())); };
    EXPECT_EQ(inner.OnBoardEventMessage(59, 0, sink.get()), S_OK);
    // A dropped nested event reports S_OK, unlike the E_FAIL given during an open contact.
    EXPECT_EQ(nested, S_OK);
    EXPECT_EQ(nesting.log, QStringList{"Command 37371 '' 5 (0,0)"}); // only the outer one ran
}
