// The end of a stroke through the real serial reader: an EM board on a
// pseudo-terminal that draws from the moment the scan has identified it
// (while its reader is still to take the port), strokes separated by 100 ms
// of silence, some of which end with their last frames coming in one write.
// Every stroke is a contact of its own on the window link: it begins with a
// down, ends with its lift, and the next stroke begins with a down again.
#include "BoardSims.h"
#include "ServiceRig.h"

#include "service/device/EMCOM.h"

#include <map>
#include <set>

using namespace devtest;

namespace {

constexpr int kFrameMs = 5;     // 200 reports a second
constexpr int kSilenceMs = 100; // between two strokes: no report at all

// Stroke s of at most 40 reports lies in columns 4000 + 7000 s .. + 3900 of
// the board, all eight within the calibrated columns.
int strokeX(int s, int i) { return 4000 + 7000 * s + 100 * i; }
constexpr int kRow = 30000;

// The stroke a pixel column belongs to (the calibration spreads board
// columns 2048 .. 63488 over the 1920 pixel columns).
int strokeOfColumn(int pixX) {
    const double boardX = 2048.0 + pixX * (63488.0 - 2048.0) / 1920.0;
    return int(std::floor((boardX - 4000.0 + 1500.0) / 7000.0));
}

struct Point {
    int state; // 1 down, 2 move, 0 up
    int stroke;
};

struct Drawing {
    const char* what;
    int strokes;
    int pointsPerStroke;
    int lastTogether; // the stroke's last frames written at once (0: each in its time)
};

class StrokeEndTest : public DeviceFixture, public ::testing::WithParamInterface<Drawing> {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        clock.setScale(1); // the board sends in real time
        g_nDebugLevel = 0;
        EMCOM_ResetDecoderState();
        rig.install(true);
        window = kp::win::CreateMessageWindow(QStringLiteral("KpStrokeEndTestApp"), QStringLiteral("Stroke End Test App"),
                                              [this](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
                                                  if (msg == WM_BOARD_PEN)
                                                      onPenPoint(wp);
                                                  return 0;
                                              });
        ASSERT_TRUE(window);
        // As the application registers: its window, every pen's points in
        // pixels, the working pen's points mirrored as pen points.
        rig.link.app.ProcessWinMsg(100, reinterpret_cast<LPARAM>(window));
        rig.link.app.ProcessWinMsg(245, 1);
        rig.link.app.ProcessWinMsg(244, 1);
    }
    void TearDown() override {
        if (sender.joinable())
            sender.join();
        if (board)
            board->stop();
        rig.uninstall(&host);
        if (window)
            kp::win::DestroyWindow(window);
        DeviceFixture::TearDown();
    }

    void onPenPoint(WPARAM wp) {
        const int high = int((wp >> 16) & 0xFFFF);
        std::lock_guard<std::mutex> g(m_lock);
        contacts[high / 3].push_back(Point{high % 3, strokeOfColumn(int(wp & 0xFFFF))});
        if (high % 3 == 0)
            ++lifts;
    }
    int liftCount() {
        std::lock_guard<std::mutex> g(m_lock);
        return lifts;
    }

    ServiceRig rig;
    HWND window = nullptr;
    std::unique_ptr<SimulatedEMBoard> board;
    std::thread sender;
    std::mutex m_lock;
    // The points of each contact number, in order; a number is used again
    // by a later contact after its lift.
    std::map<int, std::vector<Point>> contacts;
    int lifts = 0;
};

TEST_P(StrokeEndTest, EveryStrokeEndsWithItsLiftAndTheNextBeginsWithADown) {
    const Drawing d = GetParam();
    Pty pty;
    ASSERT_TRUE(pty.ok());
    board = std::make_unique<SimulatedEMBoard>(pty, SimulatedEMBoard::Config{}, &clock);
    board->start();
    // The board draws as soon as its answer to the identification is out.
    std::atomic<bool> identified{false};
    sender = std::thread([&] {
        if (!board->waitIdentified(30000))
            return;
        identified = true;
        auto next = std::chrono::steady_clock::now();
        for (int s = 0; s < d.strokes; ++s) {
            const int together = d.lastTogether;
            for (int i = 0; i < d.pointsPerStroke - together; ++i) {
                board->send(penFrame(0x11, strokeX(s, i), kRow, 21000));
                next += std::chrono::milliseconds(kFrameMs);
                std::this_thread::sleep_until(next);
            }
            if (together > 0) {
                // Held back and written at once when the last was due.
                next += std::chrono::milliseconds(kFrameMs * (together - 1));
                std::this_thread::sleep_until(next);
                Bytes burst;
                for (int i = d.pointsPerStroke - together; i < d.pointsPerStroke; ++i) {
                    const Bytes f = penFrame(0x11, strokeX(s, i), kRow, 21000);
                    burst.insert(burst.end(), f.begin(), f.end());
                }
                board->send(burst);
            }
            next += std::chrono::milliseconds(kSilenceMs);
            std::this_thread::sleep_until(next);
        }
    });
    ASSERT_EQ(EMCOM_Scan(0, pty.path(), CONNECT_SERIAL, 0), 0);
    const int seq = rig.pub.GetSeq(1);
    ASSERT_GE(seq, 0);
    CONNECTINFO& ci = rig.pub.pool().ConInfo[seq];
    ci.ActScreenX = 1920;
    ci.ActScreenY = 1080;
    ci.ActScreenStartX = ci.ActScreenStartY = 0;
    ASSERT_EQ(rig.pub.pool().CalInfo[seq].IsCalibrateOK, 1);
    sender.join();
    ASSERT_TRUE(identified.load()) << "the scan never identified the board";
    ASSERT_TRUE(linktest::spinUntil([&] { return liftCount() >= d.strokes; }, 20000))
        << liftCount() << " lifts for " << d.strokes << " strokes";
    // A lift more than strokes (a stroke cut by a busy machine) would come meanwhile.
    linktest::spinUntil([] { return false; }, 300);

    std::lock_guard<std::mutex> g(m_lock);
    std::map<int, int> contactsOfStroke, tipsOfStroke;
    for (const auto& [number, points] : contacts) {
        // One number's points: contact after contact, each from its down to its lift.
        size_t start = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i].state != 0)
                continue;
            std::set<int> strokes;
            for (size_t k = start; k < i; ++k)
                strokes.insert(points[k].stroke);
            EXPECT_EQ(points[start].state, 1) << "contact " << number << " began without a down";
            EXPECT_EQ(strokes.size(), 1u) << "contact " << number << " ran on over strokes "
                                          << ::testing::PrintToString(strokes);
            if (!strokes.empty()) {
                ++contactsOfStroke[*strokes.begin()];
                tipsOfStroke[*strokes.begin()] += int(i - start);
            }
            start = i + 1;
        }
        EXPECT_EQ(start, points.size()) << "contact " << number << " never lifted";
    }
    for (int s = 0; s < d.strokes; ++s) {
        EXPECT_EQ(contactsOfStroke[s], 1) << "stroke " << s;
        // The first stroke's first frames may come while the scan still
        // holds the port; every later stroke arrives whole.
        if (s > 0)
            EXPECT_EQ(tipsOfStroke[s], d.pointsPerStroke) << "stroke " << s;
        else
            EXPECT_GE(tipsOfStroke[s], d.pointsPerStroke / 2) << "stroke " << s;
    }
}

// Strokes of 20 reports: the second one begins while the reader, 250 ms
// after the scan, is still to hand on the first.
INSTANTIATE_TEST_SUITE_P(
    Boards, StrokeEndTest,
    ::testing::Values(Drawing{"ShortStrokesFromTheIdentification", 8, 20, 0},
                      Drawing{"LastFramesInOneWrite", 8, 40, 5}, Drawing{"ShortStrokesWithLastFramesInOneWrite", 8, 20, 4}),
    [](const ::testing::TestParamInfo<Drawing>& info) { return std::string(info.param.what); });

} // namespace
