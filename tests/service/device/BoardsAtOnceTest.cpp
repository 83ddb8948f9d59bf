// Eight EM boards, simulated on pseudo-terminals, draw at once through their
// real reader threads into one pen layer: every board's strokes arrive as
// contacts of their own (on the window link and as touch contacts), nothing
// of one board joins another's stroke, and hardly a report is lost.
#include "BoardSims.h"
#include "ServiceRig.h"

#include "service/device/EMCOM.h"

#include <QElapsedTimer>

#include <map>
#include <set>

using namespace devtest;

namespace {

constexpr int kBoards = 8;
constexpr int kStrokes = 3;
constexpr int kPointsPerStroke = 60;
constexpr int kFrameMs = 5; // 200 reports a second
constexpr int kSilenceMs = 150; // a pause between strokes with the pen out of range

// Board b draws in its own band: rows 6000 + 7000 b of the board, with a
// wave of its own height, so each stroke has its own shape.
int bandRow(int b) { return 6000 + 7000 * b; }
int pointX(int s, int i) { return 6000 + 8000 * s + 100 * i; }
int pointY(int b, int i) { return bandRow(b) + ((i / 4) % 2 ? 300 * (b % 3 + 1) : 0); }

// A contact as the application or the touch screen saw it: its number and
// the pixel points from its first down to its lift.
struct Contact {
    int number = 0;
    std::vector<QPoint> points;
    bool ended = false;
};

// The board whose band holds a pixel row (1080 rows over the calibrated
// board rows 2048 .. 63488); -1 between bands.
int boardOfRow(int pixY) {
    const double boardY = 2048.0 + pixY * (63488.0 - 2048.0) / 1080.0;
    for (int b = 0; b < kBoards; ++b)
        if (std::abs(boardY - bandRow(b)) < 2500)
            return b;
    return -1;
}

class BoardsAtOnceTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        clock.setScale(1); // the boards send in real time
        g_nDebugLevel = 0;
        EMCOM_ResetDecoderState();
        rig.install(true);
        pub.settings().totalConnect = kBoards;
        kp::device::deviceConfig().totalConnect = kBoards;
        window = kp::win::CreateMessageWindow(QStringLiteral("KpBoardsTestApp"), QStringLiteral("Boards Test App"),
                                              [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                                  if (msg == WM_BOARD_PEN)
                                                      onPenPoint(wp, lp);
                                                  return 0;
                                              });
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        for (auto& b : boards)
            b->stop();
        rig.uninstall(&host);
        if (window)
            kp::win::DestroyWindow(window);
        DeviceFixture::TearDown();
    }

    // What the application registers with: its window, points of every pen in
    // pixels, the working pen's injected points mirrored as pen points.
    void registerApplication() {
        link.app.ProcessWinMsg(100, reinterpret_cast<LPARAM>(window));
        link.app.ProcessWinMsg(245, 1);
        link.app.ProcessWinMsg(244, 1);
    }

    void connectBoards() {
        for (int b = 0; b < kBoards; ++b) {
            ptys.push_back(std::make_unique<Pty>());
            ASSERT_TRUE(ptys.back()->ok());
            boards.push_back(std::make_unique<SimulatedEMBoard>(*ptys.back(), SimulatedEMBoard::Config{}, &clock));
            boards.back()->start();
        }
        for (int b = 0; b < kBoards; ++b)
            ASSERT_NO_FATAL_FAILURE(scanBoard(b, *ptys[b]));
        for (int b = 0; b < kBoards; ++b)
            ASSERT_NO_FATAL_FAILURE(waitReading(b));
    }
    // The scan finds board b on its terminal, calibrated over the screen.
    void scanBoard(int b, Pty& pty) {
        ASSERT_EQ(EMCOM_Scan(b, pty.path(), CONNECT_SERIAL, 0), 0) << "board " << b;
        const int seq = pub.GetSeq(b + 1);
        ASSERT_GE(seq, 0) << "board " << b;
        CONNECTINFO& ci = pub.pool().ConInfo[seq];
        ci.ActScreenX = 1920;
        ci.ActScreenY = 1080;
        ci.ActScreenStartX = ci.ActScreenStartY = 0;
        ASSERT_EQ(pub.pool().CalInfo[seq].IsCalibrateOK, 1);
    }
    // Board b's reader is past its start and reads reports.
    void waitReading(int b) {
        CONNECTINFO* slot = pub.SlotConnectInfo(pub.GetSeq(b + 1));
        ASSERT_TRUE(slot) << "board " << b;
        for (int i = 0; i < 3000 && kp::device::runState(slot) != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(kp::device::runState(slot), 2) << "board " << b;
    }

    // How a stroke ends: with reports of the pen in range above the board,
    // or with the pen out of range at once (no report at all, as a board is
    // silent while the pen is away).
    enum class StrokeEnd { Hover, Silence };

    // Every board draws its strokes at 200 reports a second, all at once,
    // each 40 ms after the one before, so that some board is always down,
    // with pauses between its strokes; answers the tips sent.
    int drawAtOnce(StrokeEnd end = StrokeEnd::Hover) {
        std::vector<std::thread> senders;
        for (int b = 0; b < kBoards; ++b) {
            senders.emplace_back([this, b, end] {
                std::this_thread::sleep_for(std::chrono::milliseconds(40 * b));
                for (int s = 0; s < kStrokes; ++s) {
                    std::vector<Bytes> frames;
                    for (int i = 0; i < kPointsPerStroke; ++i)
                        frames.push_back(penFrame(0x11, pointX(s, i), pointY(b, i), 21000));
                    // In range above the board, then away long enough for the lift.
                    for (int i = 0; end == StrokeEnd::Hover && i < 4; ++i)
                        frames.push_back(penFrame(0x11, pointX(s, kPointsPerStroke), pointY(b, 0), 23500));
                    boards[b]->sendPaced(frames, kFrameMs);
                    // The first board pauses longest: the others' pens, back
                    // on their boards meanwhile, take the pen numbers its
                    // lifted pen gave back. Out of range at once, the others
                    // pause 150 ms: twice the 75 ms the reader takes for a
                    // lift, so that a frame delivered late on a loaded machine
                    // still leaves the silence.
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(b == 0 ? 400 : end == StrokeEnd::Hover ? 60 : kSilenceMs));
                }
            });
        }
        for (auto& t : senders)
            t.join();
        return kBoards * kStrokes * kPointsPerStroke;
    }

    void onPenPoint(WPARAM wp, LPARAM lp) {
        const int high = int((wp >> 16) & 0xFFFF);
        const int pen = high / 3, state = high % 3;
        penPoint(pen, state, int(wp & 0xFFFF), int(lp));
    }
    void penPoint(int number, int state, int x, int y) {
        std::lock_guard<std::mutex> g(m_lock);
        auto open = m_open.find(number);
        if (state == 1 || open == m_open.end()) {
            if (open != m_open.end())
                contacts.push_back(open->second); // a new down closes the open one
            m_open[number] = Contact{number, {}, false};
            open = m_open.find(number);
        }
        open->second.points.push_back(QPoint(x, y));
        if (state == 0) {
            open->second.ended = true;
            contacts.push_back(open->second);
            m_open.erase(open);
        }
    }
    // Touch contacts of the recording backend, as contacts.
    void takeTouchContacts() {
        for (const kp::input::InputEvent& e : input.events()) {
            if (e.type == kp::input::InputEvent::Type::Contact)
                penPoint(e.id, m_touchDown.count(e.id) ? 2 : 1, e.x, e.y), m_touchDown.insert(e.id);
            else if (e.type == kp::input::InputEvent::Type::Liftoff && m_touchDown.erase(e.id)) {
                std::lock_guard<std::mutex> g(m_lock);
                auto open = m_open.find(e.id);
                if (open != m_open.end()) {
                    open->second.ended = true;
                    contacts.push_back(open->second);
                    m_open.erase(open);
                }
            }
        }
    }
    size_t endedContacts() {
        std::lock_guard<std::mutex> g(m_lock);
        return contacts.size();
    }
    size_t openContacts() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_open.size();
    }

    // Every contact lies in one board's band; each board's strokes come as
    // kStrokes contacts of their own; answers the points received. On a
    // machine loaded far past its cores a board's frames can reach the
    // reader late enough (the terminal's delivery is held up) that it takes
    // the pen as lifted inside a stroke: the stroke then comes as two
    // contacts, the second going on where the first ended (a cut; a pen
    // layer cutting strokes by itself makes more than two a stroke); a
    // contact never runs on into the next stroke.
    void checkWindowLink(int sent);
    int checkContacts(const char* road) {
        SCOPED_TRACE(road);
        std::lock_guard<std::mutex> g(m_lock);
        EXPECT_TRUE(m_open.empty()) << m_open.size() << " contacts never ended";
        std::map<int, int> strokesOfBoard, cutsOfBoard;
        std::map<int, QPoint> lastOfBoard;
        int points = 0;
        for (const Contact& c : contacts) {
            std::set<int> owners;
            for (const QPoint& p : c.points)
                owners.insert(boardOfRow(p.y()));
            EXPECT_EQ(owners.size(), 1u) << "contact " << c.number << " carries points of boards "
                                         << ::testing::PrintToString(owners);
            if (owners.size() == 1 && *owners.begin() >= 0 && !c.points.empty()) {
                const int b = *owners.begin();
                // The gap between two strokes is 2,100 board units (about 65
                // pixels); one report is 100 units (about 3 pixels).
                const auto last = lastOfBoard.find(b);
                const int on = last == lastOfBoard.end() ? -1 : c.points.front().x() - last->second.x();
                if (on >= 0 && on <= 20)
                    ++cutsOfBoard[b];
                else
                    ++strokesOfBoard[b];
                lastOfBoard[b] = c.points.back();
            }
            // A stroke goes left to right; a point back to the left is another stroke's.
            int jumps = 0;
            for (size_t i = 1; i < c.points.size(); ++i)
                jumps += c.points[i].x() < c.points[i - 1].x() ? 1 : 0;
            EXPECT_EQ(jumps, 0) << "contact " << c.number << " jumps back to the left";
            points += int(c.points.size());
        }
        for (int b = 0; b < kBoards; ++b) {
            EXPECT_EQ(strokesOfBoard[b], kStrokes) << "board " << b << " (and " << cutsOfBoard[b] << " cut strokes)";
            EXPECT_LE(cutsOfBoard[b], 2 * kStrokes) << "board " << b << ": more than two cuts a stroke";
        }
        return points;
    }

    ServiceRig rig;
    Pub& pub = rig.pub;
    CServiceLink& link = rig.link;
    kp::input::RecordingBackend& input = rig.input;
    HWND window = nullptr;
    std::vector<std::unique_ptr<Pty>> ptys;
    std::vector<std::unique_ptr<SimulatedEMBoard>> boards;
    std::vector<Contact> contacts;
    std::mutex m_lock;
    std::map<int, Contact> m_open;
    std::set<int> m_touchDown;
};

} // namespace

TEST_F(BoardsAtOnceTest, EveryBoardDrawsItsOwnContactsOnTheWindowLinkAndHardlyAReportIsLost) {
    registerApplication();
    connectBoards();
    const int sent = drawAtOnce(StrokeEnd::Hover);
    checkWindowLink(sent);
}

TEST_F(BoardsAtOnceTest, StrokesEndedBySilenceAloneAreContactsOfTheirOwnOnTheWindowLink) {
    registerApplication();
    connectBoards();
    const int sent = drawAtOnce(StrokeEnd::Silence);
    checkWindowLink(sent);
}

TEST_F(BoardsAtOnceTest, ABoardPluggedAfterTheOthersWereLostInTheMiddleOfTheirStrokesDrawsEveryPoint) {
    registerApplication();
    connectBoards();
    // Every board's pen is down at once; then every board is unplugged in
    // the middle of its stroke, between two of its reports. (The boards'
    // own threads, which answer the host, are stopped first: the reports
    // alone go on, and nothing writes to a terminal that hangs up.)
    for (auto& b : boards)
        b->stop();
    auto next = std::chrono::steady_clock::now();
    int sentRounds = 0;
    for (; sentRounds < kPointsPerStroke; ++sentRounds) {
        for (int b = 0; b < kBoards; ++b)
            boards[b]->send(penFrame(0x11, pointX(0, sentRounds), pointY(b, sentRounds), 21000));
        if (sentRounds >= 5 && openContacts() == size_t(kBoards))
            break;
        next += std::chrono::milliseconds(kFrameMs);
        linktest::spinUntil([&] { return std::chrono::steady_clock::now() >= next; }, 1000);
    }
    ASSERT_LT(sentRounds, kPointsPerStroke) << openContacts() << " of " << kBoards << " pens came down";
    for (int b = 0; b < kBoards; ++b)
        ptys[b]->hangUp();
    ASSERT_TRUE(linktest::spinUntil([&] { return pub.ConnectedCount() == 0; }, 10000))
        << pub.ConnectedCount() << " boards still connected";
    // The lost boards' contacts were lifted with them.
    ASSERT_TRUE(linktest::spinUntil([&] { return openContacts() == 0; }, 10000))
        << openContacts() << " contacts of lost boards never lifted";
    const size_t before = endedContacts();
    EXPECT_GE(before, size_t(kBoards));

    // A board plugged afterwards, on a terminal of its own, draws ten
    // strokes of 40 reports, each ended by silence alone.
    constexpr int kLate = 5, kLateStrokes = 10, kLatePoints = 40, kSent = kLateStrokes * kLatePoints;
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SimulatedEMBoard late(pty, SimulatedEMBoard::Config{}, &clock);
    late.start();
    ASSERT_NO_FATAL_FAILURE(scanBoard(kLate, pty));
    ASSERT_NO_FATAL_FAILURE(waitReading(kLate));
    for (int s = 0; s < kLateStrokes; ++s) {
        std::vector<Bytes> frames;
        for (int i = 0; i < kLatePoints; ++i)
            frames.push_back(penFrame(0x11, pointX(s % 3, i), pointY(kLate, i), 21000));
        late.sendPaced(frames, kFrameMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(kSilenceMs));
    }
    // Each contact's points: its tips, and its lift at the last tip.
    auto lateTips = [&] {
        std::lock_guard<std::mutex> g(m_lock);
        int tips = 0;
        for (size_t c = before; c < contacts.size(); ++c)
            tips += int(contacts[c].points.size()) - 1;
        return tips;
    };
    linktest::spinUntil([&] { return openContacts() == 0 && lateTips() >= kSent; }, 10000);
    late.stop();

    const int tips = lateTips();
    std::lock_guard<std::mutex> g(m_lock);
    EXPECT_TRUE(m_open.empty()) << m_open.size() << " of the late board's contacts never lifted";
    // A stroke cut in two by a busy machine makes one contact more, never less.
    EXPECT_GE(contacts.size(), before + kLateStrokes);
    for (size_t c = before; c < contacts.size(); ++c) {
        std::set<int> owners;
        for (const QPoint& p : contacts[c].points)
            owners.insert(boardOfRow(p.y()));
        EXPECT_EQ(owners, std::set<int>{kLate}) << "contact " << contacts[c].number;
    }
    EXPECT_GE(tips, kSent * 99 / 100) << "the late board lost " << kSent - tips << " of " << kSent;
    EXPECT_LE(tips, kSent);
}

void BoardsAtOnceTest::checkWindowLink(int sent) {
    // The lifts come after the boards' quiet time; the posted points are
    // delivered on this thread.
    ASSERT_TRUE(linktest::spinUntil([&] { return endedContacts() >= size_t(kBoards * kStrokes); }, 10000))
        << endedContacts() << " contacts ended";
    linktest::spinUntil([] { return false; }, 200);
    const int received = checkContacts("window link");
    // Each contact's points: its tips, and its lift at the last tip.
    const int tips = received - int(contacts.size());
    RecordProperty("tips_sent", sent);
    RecordProperty("tips_received", tips);
    EXPECT_GE(tips, sent * 99 / 100) << "lost " << sent - tips << " of " << sent;
    EXPECT_LE(tips, sent);
}

TEST_F(BoardsAtOnceTest, EveryBoardDrawsItsOwnTouchContacts) {
    pub.settings().mtSupport = 1;
    pub.settings().enableMT = 1;
    ASSERT_EQ(link.injection.isMTOK(), 1);
    connectBoards();
    const int sent = drawAtOnce();
    auto anyContact = [&] {
        for (int id = 1; id <= kp::input::kMaxContactId; ++id)
            if (input.hasContact(id))
                return true;
        return false;
    };
    ASSERT_TRUE(linktest::spinUntil([&] { return input.events().count() > 0 && !anyContact() && pub.workPenID() == 0; },
                                    10000));
    takeTouchContacts();
    const int received = checkContacts("touch contacts");
    EXPECT_GE(received, sent * 99 / 100) << "lost " << sent - received << " of " << sent;
}
