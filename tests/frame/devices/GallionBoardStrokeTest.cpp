// Board input from the real service program: Gallion runs as a separate
// process (temporary data root, offscreen, one 1920×1080 screen) and finds a
// simulated serial EM board on a pseudo-terminal named in SCANSET/extraports.
// The frame's device list finds the service window "Tev-Quillpost", registers
// and switches the service's modes, and a stroke drawn on the board arrives at
// the routing as pen down, moves and up with screen coordinates, in order.
// A board unplugged, or a service killed, in the middle of a stroke ends the
// stroke with one pen up and a log line. Of two frames registered with the
// service, the one registered last gets the strokes.
#include "DeviceTestKit.h"

#include "frame/devices/KpPureHIDDevice.h"
#include "service/device/BoardSims.h"
#include "support/GallionProcess.h"

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace kp::win;

namespace {

QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg) g_warnings << text;
    if (g_previousHandler) g_previousHandler(type, context, text);
}

struct PenText {
    int msg, pen, x, y;
};

// The pen texts (down 1326, move 1328, up 1329) of the routing, in order.
std::vector<PenText> penTexts(const QStringList& routed) {
    std::vector<PenText> out;
    for (const QString& r : routed.filter(QRegularExpression("^132[689]:"))) {
        const QStringList f = r.split(QRegularExpression("[:;]"));
        out.push_back({f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt(), f.value(3).toInt()});
    }
    return out;
}

int count(const std::vector<PenText>& v, int msg) {
    return int(std::count_if(v.begin(), v.end(), [&](const PenText& p) { return p.msg == msg; }));
}

// One contact: a down first, moves, an up last, all of one pen.
void expectOneContact(const std::vector<PenText>& pts) {
    ASSERT_GE(pts.size(), 3u);
    EXPECT_EQ(pts.front().msg, 1326);
    EXPECT_EQ(pts.back().msg, 1329);
    for (size_t i = 1; i + 1 < pts.size(); ++i) EXPECT_EQ(pts[i].msg, 1328) << "text " << i;
    for (const PenText& p : pts) EXPECT_EQ(p.pen, pts.front().pen);
}

class GallionBoardStrokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        devtest::ensureApp();
        shutdownMessageBus(); // the message folder below this test's data root
        g_warnings.clear();
        g_previousHandler = qInstallMessageHandler(keepWarnings);
        KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {}; return 0; });
        setScreenInfo(&screens);

        ASSERT_TRUE(pty.ok());
        board.start();
        ASSERT_EQ(gallion.prepare(), "");
        ASSERT_EQ(gallion.configureSerialBoards(QString::fromLatin1(pty.path())), "");
        ASSERT_TRUE(gallion.start());
        ASSERT_TRUE(gallion.waitForLog(QByteArray("board connected on ") + pty.path(), 25000))
            << gallion.log().toStdString();

        // The frame window hands the service's messages to the device list.
        devices = std::make_unique<CKpDevices>(static_cast<IKpMessageMgr*>(routing.get()), &frame);
        frameWindow = CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Frame"),
                                          [this](HWND, UINT m, WPARAM w, LPARAM l) {
                                              return devices ? devices->OnDeviceMessage(m, w, l) : 0;
                                          });
        ASSERT_TRUE(frameWindow);
        ASSERT_TRUE(devices->OpenDevices(frameWindow));
        ASSERT_TRUE(devices->currentDevice());
        ASSERT_EQ(devices->currentDevice()->GetType(), kpDeviceUnified) << "the board service was not found";
        unified = static_cast<KpUnifiedDevice*>(devices->currentDevice());
        DWORD pid = 0;
        GetWindowThreadProcessId(unified->serviceWindow(), &pid);
        EXPECT_EQ(qint64(pid), gallion.process().processId()) << "registered with a window of another process";
    }
    void TearDown() override {
        if (devices) devices->ClearDevices();
        if (frameWindow) DestroyWindow(frameWindow);
        devices.reset();
        gallion.stop();
        board.stop();
        setScreenInfo(nullptr);
        KpPureHIDDevice::setBoardQuery(nullptr);
        qInstallMessageHandler(g_previousHandler);
        g_previousHandler = nullptr;
        shutdownMessageBus();
    }

    // Board x for step i of a stroke from the left quarter to the right.
    static int boardX(int i) { return 16384 + 1000 * i; }

    // Draws at mid height, one frame every 4 ms, handling the device list's
    // messages in between, until `done` holds or `frames` were sent; the pen
    // stays on the board (no pause long enough for the pen to leave).
    // The board sends a frame every 4 ms on a thread of its own, as a board
    // does whatever the PC is busy with (a late frame is sent at once, as a
    // board's buffered frames come); this thread meanwhile takes the frame's
    // messages, which on a loaded machine can hold it for longer than a
    // pen's silence.
    template <typename Pred> bool draw(int frames, Pred done) {
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::thread sender([&] {
            auto next = std::chrono::steady_clock::now();
            for (int i = 0; i < frames && !stop; ++i) {
                board.send(devtest::penFrame(0x11, boardX(i % 40), 32768, 21000));
                sent = i + 1;
                next += std::chrono::milliseconds(4);
                std::this_thread::sleep_until(next);
            }
        });
        bool reached = false;
        while (!(reached = done()) && sent < frames) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        stop = true;
        sender.join();
        return reached || done();
    }
    bool strokeUnderway() {
        const std::vector<PenText> v = penTexts(routing->routed);
        return count(v, 1326) == 1 && count(v, 1328) >= 3;
    }
    bool strokeEnded() { return count(penTexts(routing->routed), 1329) > 0; }

    kptest::TempRoot root;
    devtest::Pty pty;
    devtest::SimulatedEMBoard board{pty, {}};
    kptest::GallionProcess gallion{QStringLiteral(KP_GALLION_PROGRAM), root, QSize(1920, 1080)};
    FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    devtest::TestFrame frame;
    decltype(devtest::RecordingSink::create()) routing = devtest::RecordingSink::create(); // the main frame's routing
    std::unique_ptr<CKpDevices> devices;
    KpUnifiedDevice* unified = nullptr;
    HWND frameWindow = nullptr;
};

} // namespace

TEST_F(GallionBoardStrokeTest, AStrokeArrivesInOrderAndAnUnpluggedBoardEndsTheNext) {
    // A stroke from left to right, then the pen leaves the board.
    draw(21, [] { return false; });
    ASSERT_TRUE(devtest::spinUntil([&] { return strokeEnded(); }, 8000))
        << "no pen up: " << routing->routed.join(' ').toStdString() << gallion.log().toStdString();
    const std::vector<PenText> pts = penTexts(routing->routed);
    ASSERT_NO_FATAL_FAILURE(expectOneContact(pts));
    EXPECT_GE(pts.size(), 10u) << "moves were lost";
    // Board units 0..65536 span the screen of the service program: board x
    // 16384 + 1000 k is screen x (16384 + 1000 k) * 1920 / 65536 (480 to 1066),
    // board y 32768 is screen y 540. The service may take the first frames
    // for choosing the pen, so the stroke can begin a few steps in.
    int lastStep = -1;
    for (size_t i = 0; i < pts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pts[i].y, 540, 2);
        const double units = pts[i].x * 65536.0 / 1920 - 16384;
        const int step = int(std::lround(units / 1000));
        EXPECT_NEAR(units, step * 1000.0, 70) << "screen x " << pts[i].x << " is no board position sent";
        EXPECT_GE(step, std::max(lastStep, 0)) << "moving right only";
        EXPECT_LE(step, 20);
        lastStep = step;
    }
    EXPECT_LE(penTexts(routing->routed).front().x, 480 + 5 * 30) << "the stroke's beginning was lost";
    EXPECT_EQ(lastStep, 20) << "the stroke's end did not arrive";
    EXPECT_FALSE(unified->anyPenDown());

    // The next stroke: the board is unplugged while the pen is on it.
    routing->routed.clear();
    ASSERT_TRUE(draw(200, [&] { return strokeUnderway(); }))
        << "the second stroke did not begin: " << routing->routed.join(' ').toStdString();
    ASSERT_FALSE(strokeEnded());
    board.stop();
    pty.hangUp();
    ASSERT_TRUE(devtest::spinUntil([&] { return strokeEnded(); }, 8000))
        << "the stroke was left open: " << routing->routed.join(' ').toStdString();
    const std::vector<PenText> cut = penTexts(routing->routed);
    ASSERT_NO_FATAL_FAILURE(expectOneContact(cut));
    EXPECT_FALSE(unified->anyPenDown());
    // The service sees the hang-up at once, not only after its reader's
    // silence limit (8 s).
    EXPECT_TRUE(gallion.waitForLog("board lost (connection 82)", 4000)) << gallion.log().toStdString();
    // Nothing follows the up, and the service goes on running.
    devtest::spinUntil([] { return false; }, 300);
    EXPECT_EQ(penTexts(routing->routed).size(), cut.size());
    EXPECT_EQ(gallion.process().state(), QProcess::Running);
}

TEST_F(GallionBoardStrokeTest, AServiceKilledMidStrokeEndsTheStrokeAtItsLastPoint) {
    ASSERT_TRUE(draw(200, [&] { return strokeUnderway(); }))
        << "the stroke did not begin: " << routing->routed.join(' ').toStdString();
    ASSERT_TRUE(gallion.kill());
    // Pen frames still sent to the board reach nobody now.
    draw(5, [] { return false; });
    ASSERT_TRUE(devtest::spinUntil([&] { return strokeEnded(); }, 5000))
        << "the stroke was left open: " << routing->routed.join(' ').toStdString();
    const std::vector<PenText> pts = penTexts(routing->routed);
    ASSERT_NO_FATAL_FAILURE(expectOneContact(pts));
    const PenText& up = pts.back();
    const PenText& last = pts[pts.size() - 2];
    EXPECT_EQ(up.x, last.x) << "the up is not at the stroke's last point";
    EXPECT_EQ(up.y, last.y);
    EXPECT_NEAR(up.y, 540, 20);
    EXPECT_FALSE(unified->anyPenDown());
    EXPECT_EQ(g_warnings.filter("open board contact(s) ended").size(), 1) << g_warnings.join('\n').toStdString();
    // Requests are dropped while the service is away.
    EXPECT_EQ(unified->GetSolutionId(), 0);
}

// A second frame registers with the same service: the service keeps the
// window registered last, so the board's next stroke reaches that frame's
// routing and nothing reaches the first one; neither list breaks.
TEST_F(GallionBoardStrokeTest, OfTwoFramesTheOneRegisteredLastGetsTheStrokes) {
    devtest::TestFrame secondFrame;
    auto secondRouting = devtest::RecordingSink::create();
    auto second = std::make_unique<CKpDevices>(static_cast<IKpMessageMgr*>(secondRouting.get()), &secondFrame);
    HWND secondWindow = CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Frame 2"),
                                            [&](HWND, UINT m, WPARAM w, LPARAM l) {
                                                return second ? second->OnDeviceMessage(m, w, l) : 0;
                                            });
    ASSERT_TRUE(secondWindow);
    ASSERT_TRUE(second->OpenDevices(secondWindow));
    ASSERT_EQ(second->currentDevice()->GetType(), kpDeviceUnified);

    draw(21, [] { return false; });
    ASSERT_TRUE(devtest::spinUntil([&] { return count(penTexts(secondRouting->routed), 1329) > 0; }, 8000))
        << "no stroke at the frame registered last: " << secondRouting->routed.join(' ').toStdString();
    ASSERT_NO_FATAL_FAILURE(expectOneContact(penTexts(secondRouting->routed)));
    EXPECT_TRUE(penTexts(routing->routed).empty()) << "the first frame got pens: " << routing->routed.join(' ').toStdString();
    EXPECT_FALSE(devices->watchingForService());
    EXPECT_FALSE(second->watchingForService());
    second->ClearDevices();
    DestroyWindow(secondWindow);
    second.reset();
    EXPECT_EQ(gallion.process().state(), QProcess::Running);
}
