// The service wired as main starts it: the pen layer as the device layer's
// host, the links and the device scan. A client window finds the service
// window "Tev-Quillpost", registers and asks for the board kind; a simulated
// EM board on a pseudo-terminal is found by the scan, and its stroke ends as
// injected input in the recording backend and the board state posted back.
#include "ShellFixture.h"

#include "../device/BoardSims.h"
#include "../pen/PenTestSupport.h"

#include "platform/win/KpScreenInfo.h"
#include "service/device/DeviceScan.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServiceStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <utility>

using kp::input::InputEvent;
using kp::input::Source;
using namespace kp::win;

namespace {

// Qt keeps references to argc and argv for as long as the application lives, so both are static.
// The object is created once, on first use, and is then shared by the tests of this process.
QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "test_service_shell";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    return QCoreApplication::instance();
}

// Runs this thread's event loop in slices of at most 5 ms until pred holds. Use it rather than a
// plain sleep wherever the wait depends on work done on this thread. pred is tested before the
// clock, so a condition that already holds returns true without handling an event.
template <typename Pred> bool spinUntil(Pred pred, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// recordNotice captures nothing, so its record has to be global. The lock lets notices come from a
// thread other than the test's.
std::mutex g_noticeLock;
std::vector<std::string> g_notices;
void recordNotice(const char* text) {
    std::lock_guard<std::mutex> lock(g_noticeLock);
    g_notices.emplace_back(text);
}
// Hands over the record and empties it under one lock, so no notice is lost or returned twice.
// Called for its effect alone, it discards what was recorded so far.
std::vector<std::string> takeNotices() {
    std::lock_guard<std::mutex> lock(g_noticeLock);
    return std::exchange(g_notices, {});
}

// Puts the process-wide settings the service reads into a known state before each test. A test
// that needs other values sets them after SetUp and before Start().
class ServiceStartTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        app();
        shutdownMessageBus();
        // screens is a member of the fixture and only its address is passed on, so TearDown resets
        // the pointer before the member is destroyed.
        setScreenInfo(&screens);
        ServerConfig = SERVERCONFIGINFO{};
        g_nTotalConnectNum = 1;
        g_stScanSet = SCANSETINFO{};
        g_stScanSet.scantype = 4; // serial ports only
        g_stLastConnection = CONNECTIONCFG{};
        // The six families get the same grid of points, so the expected pixels do not depend on
        // which family a board is matched to.
        POINT p[KP_CAL_POINTS];
        pentest::gridPoints(p);
        for (int n = 0; n < 6; ++n)
            calibrations.setFamilyPoints(n, p);
        DeviceScan_SetPassInterval(50);
    }
    // The listers of some tests capture locals by reference, and those are gone by the time this
    // runs. A test that scans therefore has to stop its service before its body ends.
    void TearDown() override {
        DeviceScan_SetPassInterval(0);
        kp::device::setSerialPortLister(nullptr);
        setScreenInfo(nullptr);
        shutdownMessageBus();
        ShellTest::TearDown();
    }

    // One screen of 1920 x 1080 at the origin; the pixel limits in the stroke test are worked out
    // from this size.
    FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    PubConfigCalibrations calibrations;
};

// The arguments of one message received by the client window, kept so that the test can look for
// it later.
struct Posted {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

} // namespace

TEST_F(ServiceStartTest, TheWindowLinkAnswersAndAScannedEMBoardsStrokeIsInjected) {
    devtest::Pty pty;
    ASSERT_TRUE(pty.ok());
    devtest::SimulatedEMBoard board(pty, {});
    board.start();
    // No port is present until the client has registered.
    std::atomic<bool> portPresent{false};
    const std::string node = pty.path();
    // The scan gets an empty list until the client thread sets portPresent, which is atomic
    // because it crosses threads. The entry carries port number 7, while the board is looked up
    // below as connection 8, one higher.
    kp::device::setSerialPortLister([&] {
        std::vector<kp::device::SerialPortEntry> ports;
        if (portPresent)
            ports.push_back({7, node, "cp210x"});
        return ports;
    });

    // Declared before the service, so it is destroyed after it: the service holds only a pointer
    // to this backend.
    kp::input::RecordingBackend input;
    // Drops notices left by an earlier test; the exact counts at the end depend on an empty
    // record.
    takeNotices();
    SetServiceNoticeSink(recordNotice);
    CServiceStart service({&input, 0});
    ASSERT_EQ(service.Start(), 0);
    EXPECT_TRUE(service.scanning());
    EXPECT_EQ(DeviceScan_State(), 1);

    // There is no lock around this list, so the window procedure that fills it has to run on the
    // test's thread, where it is also read.
    std::vector<Posted> posted;
    HWND client = CreateMessageWindow(QStringLiteral("KpTestApp"), QStringLiteral("Test App"),
                                      [&](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        posted.push_back({m, w, l});
        return 0;
    });
    ASSERT_TRUE(client);

    // The client asks from a thread of its own, as another program would.
    struct Answer {
        int code;
        SendOutcome outcome;
    };
    // Written by the client thread alone and read only after join(), which is why it needs no
    // lock.
    std::vector<Answer> answers;
    std::atomic<bool> clientDone{false};
    std::thread clientThread([&] {
        HWND svc = FindWindow(QString(), QStringLiteral("Tev-Quillpost"));
        if (svc) {
            // Asked before registration and before any port exists, so the answer has to be -1.
            // The same question after the board is found has to give 1.
            answers.push_back({229, SendMessageEx(svc, 1425, 229, 0, 3000)});
            answers.push_back({100, SendMessageEx(svc, 1425, 100, reinterpret_cast<LPARAM>(client), 3000)});
            portPresent = true;
            // Waits up to 400 x 10 ms = 4 s for the scan to find the board. If that runs out the
            // question is still sent, and the comparison with 1 reports the failure.
            for (int i = 0; i < 400 && service.pub().GetSeq(8) < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            answers.push_back({229, SendMessageEx(svc, 1425, 229, 0, 3000)});
        }
        // Set even when no service window was found, so the wait below ends early and the size
        // check names the cause.
        clientDone = true;
    });
    // Events must be handled here while the client waits for its answers. Joining straight away
    // would block the thread that has to give them.
    ASSERT_TRUE(spinUntil([&] { return clientDone.load(); }));
    clientThread.join();

    ASSERT_EQ(answers.size(), 3u) << "the service window was not found";
    const int expected[3] = {-1, 0, 1}; // no board; registered without a board; an EM board (type 1)
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_TRUE(answers[i].outcome.delivered) << "code " << answers[i].code;
        EXPECT_EQ(answers[i].outcome.result, expected[i]) << "code " << answers[i].code;
    }
    const int seq = service.pub().GetSeq(8);
    ASSERT_GE(seq, 0) << "the scan did not find the board on COM 7";
    CONNECTINFO* slot = service.pub().SlotConnectInfo(seq);
    ASSERT_TRUE(slot);
    // The stroke is sent only after the slot reaches run state 2, so that its first frames are not
    // sent to a connection still being set up.
    ASSERT_TRUE(spinUntil([&] { return kp::device::runState(slot) == 2; }));
    EXPECT_EQ(kp::device::lastConnection().port, 7);
    EXPECT_EQ(kp::device::lastConnection().baud, 115200);

    // A stroke from left to right at mid height, then silence.
    for (int i = 0; i <= 20; ++i) {
        // 21 frames: x runs from 16384 to 36384 in steps of 1000 while y stays at 32768. If 65536
        // units span the screen, that is x from 480 to about 1066 and y = 540, which the limits
        // below allow with 20 pixels to spare.
        board.send(devtest::penFrame(0x11, 16384 + 1000 * i, 32768, 21000));
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    // No frame reports a lifted pen, since all of them differ in x only. The Up event has to come
    // from the service once the frames stop.
    const auto hasUp = [&] {
        for (const InputEvent& e : input.events())
            if (e.type == InputEvent::Type::Up)
                return true;
        return false;
    };
    ASSERT_TRUE(spinUntil(hasUp)) << "no release after the pen left the board";

    const QList<InputEvent> ev = input.events();
    int downs = 0, ups = 0, lastX = -1;
    bool ordered = true;
    for (const InputEvent& e : ev) {
        if (e.type == InputEvent::Type::Down)
            ++downs;
        if (e.type == InputEvent::Type::Up) {
            ++ups;
            // An Up counts as ordered only if exactly one Down came before it.
            ordered = ordered && downs == 1;
        }
        // Only moves between the Down and the Up belong to the stroke; moves before or after it
        // are not checked.
        if (e.type == InputEvent::Type::Move && downs == 1 && ups == 0) {
            EXPECT_EQ(e.source, Source::Virtual);
            EXPECT_NEAR(e.y, 540, 20);
            // lastX starts at -1, so the first move passes. Equal values are allowed, as two
            // samples may fall on the same pixel.
            EXPECT_GE(e.x, lastX); // the stroke moves right only
            EXPECT_GE(e.x, 480 - 20);
            EXPECT_LE(e.x, 1080 + 20);
            lastX = e.x;
        }
    }
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(ordered);
    // The computed end is near 1066; 900 leaves room for a last part that is not injected, yet
    // fails if the stroke breaks off early. With no move at all lastX is still -1.
    EXPECT_GT(lastX, 900) << "the stroke's end was not injected";

    // The registered window heard that a board is connected (event 10, 1).
    ASSERT_TRUE(spinUntil([&] {
        for (const Posted& p : posted)
            if (p.msg == 1425 && p.wp == 10 && p.lp == 1)
                return true;
        return false;
    }));

    // Stopping ends the scan, the reader and the window.
    service.Stop();
    EXPECT_EQ(DeviceScan_State(), 0);
    EXPECT_EQ(service.pub().ConnectedCount(), 0);
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("Tev-Quillpost")), nullptr);
    EXPECT_EQ(VOS_GetThreadCount(), 0);
    // Destroyed only after Stop(), because the service knows this window as a registered client
    // until then.
    DestroyWindow(client);
    board.stop();

    // The user heard of the board arriving and of it leaving at the stop.
    SetServiceNoticeSink(nullptr);
    const std::vector<std::string> said = takeNotices();
    const std::string connected = "board connected on " + node + " (connection 8, board type 1)";
    // Exactly one: the scan keeps making passes while the board is connected, and none of them may
    // announce it again.
    EXPECT_EQ(std::count(said.begin(), said.end(), connected), 1) << ::testing::PrintToString(said);
    EXPECT_EQ(std::count(said.begin(), said.end(), std::string("board lost (connection 8)")), 1)
        << ::testing::PrintToString(said);
}

TEST_F(ServiceStartTest, ButtonSolutionsAndLanguageReachTheLink) {
    shelltest::writeFile(cfgDir + "/UnifiedDevice.xml",
                         "<UnifiedDevice>\n<Solutions>\n"
                         "<Solution ID=\"5\">\n"
                         "<Button ID=\"0\" Type=\"ServerOnly\">\n<Function Content=\"PageDown\"/>\n</Button>\n"
                         "<Button ID=\"1\" Type=\"AppOnly\"/>\n"
                         "</Solution>\n"
                         "<Solution ID=\"9\">\n"
                         "<Button ID=\"0\" Type=\"Compound\">\n<Function Content=\"UNDO\"/>\n</Button>\n"
                         "</Solution>\n"
                         "</Solutions>\n</UnifiedDevice>\n");
    shelltest::writeFile(cfgDir + "/serverconfig.dat", "[LANGUAGE]\n1=CHS\n13=FRA\n");
    const QByteArray xml = (cfgDir + "/UnifiedDevice.xml").toLocal8Bit();
    // SolutionsFromXmlTable takes no argument and works from global state, so the file has to be
    // read and the count stored before it is called.
    g_nXMLSolutionNum = GetXMLInfo(xml.constData());
    const QList<ButtonSolution> sols = SolutionsFromXmlTable();
    ASSERT_EQ(sols.size(), 2);
    EXPECT_EQ(sols[0].solutionID, 5);
    ASSERT_EQ(sols[0].buttons.size(), 2);
    // The Type words become numbers: AppOnly is 0, ServerOnly is 1 and Compound is 2.
    EXPECT_EQ(sols[0].buttons[0].type, 1);
    // The file says "PageDown" and the lookup here uses "PAGEDOWN"; both must give the same code,
    // so letter case must not matter.
    EXPECT_EQ(sols[0].buttons[0].function, SolutionFunctionCode(QStringLiteral("PAGEDOWN")));
    EXPECT_EQ(sols[0].buttons[1].type, 0);
    EXPECT_EQ(sols[1].solutionID, 9);
    ASSERT_EQ(sols[1].buttons.size(), 1);
    EXPECT_EQ(sols[1].buttons[0].type, 2);
    EXPECT_EQ(sols[1].buttons[0].function, SolutionFunctionCode(QStringLiteral("UNDO")));

    // Code 228 with a Windows language id sets and applies the language.
    g_nLanguage = 1;
    GetLangInfo();
    const QString before = CurrentLanguageCode();
    kp::input::RecordingBackend input;
    CServiceStart service({&input, 0});
    ServerConfig.needconnect = 0; // no scan for this test
    ASSERT_EQ(service.Start(), 0);
    EXPECT_FALSE(service.scanning());
    HWND svc = FindWindow(QString(), QStringLiteral("Tev-Quillpost"));
    ASSERT_TRUE(svc);
    SendMessage(svc, 1425, 228, 1036); // French
    // The result is ignored on purpose: if the language has not changed within 2 s, the next check
    // fails and shows the actual value.
    spinUntil([] { return g_nLanguage == 13; }, 2000);
    EXPECT_EQ(g_nLanguage, 13);
    EXPECT_EQ(before, QStringLiteral("CHS"));
    EXPECT_EQ(CurrentLanguageCode(), QStringLiteral("FRA"));
    service.Stop();
}

TEST_F(ServiceStartTest, TheSocketLinkListensOnThePortOfItsConfigurationKey) {
    // A port that is free now, given to the service through COMMON/socketport.
    int port = 0;
    {
        // The probe closes at the end of this block, which frees the port before the service binds
        // it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    // An empty list keeps the scan running without opening serial devices of the machine the test
    // runs on.
    kp::device::setSerialPortLister([] { return std::vector<kp::device::SerialPortEntry>{}; });
    ServerConfig.usesocket = 1;
    ServerConfig.socketport = port;
    kp::input::RecordingBackend input;
    ServiceStartOptions options;
    options.backend = &input; // the port is left to the configuration
    CServiceStart service(options);
    ASSERT_EQ(service.Start(), 0);
    ASSERT_TRUE(service.scanning());
    // The link may begin to listen after Start() has returned; until then its bound port reads 0.
    ASSERT_TRUE(spinUntil([&] { return service.link().socket.boundPort() != 0; }, 3000));
    EXPECT_EQ(service.link().socket.boundPort(), port);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_TRUE(client.waitForConnected(3000)) << client.errorString().toStdString();
    client.abort();
    // A page that takes the boards stops the link and the scan; its close
    // brings both back on the same port.
    service.StopScan();
    EXPECT_FALSE(service.scanning());
    QTcpSocket paused;
    paused.connectToHost(QHostAddress::LocalHost, quint16(port));
    // Nothing handles events between StopScan() and this attempt, so the port has to be closed by
    // the time StopScan() returns.
    EXPECT_FALSE(paused.waitForConnected(1000));
    service.RestartScan();
    EXPECT_TRUE(service.scanning());
    ASSERT_TRUE(spinUntil([&] { return service.link().socket.boundPort() == port; }, 3000));
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_TRUE(again.waitForConnected(3000)) << again.errorString().toStdString();
    again.abort();
    service.Stop();
    // Stopped, the service no longer listens there.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(late.waitForConnected(1000));
}

TEST_F(ServiceStartTest, TheStartLineSaysWhetherInputIsInjectedAndWhatIsScanned) {
    kp::device::setSerialPortLister([] { return std::vector<kp::device::SerialPortEntry>{}; });
    kp::input::RecordingBackend recording;
    // The text given here is the reason that InjectionText() has to repeat in parentheses after
    // UNAVAILABLE.
    kp::input::NullBackend none(QStringLiteral("/dev/uinput is not writable"));
    const struct {
        const char* what;
        kp::input::InputBackend* backend;
        int scanType;
        bool available;
        const char* injection;
        const char* scan;
    } cases[] = {
        {"injection works", &recording, 4, true, "works (", "serial ports /dev/ttyUSB*"},
        {"no uinput", &none, 4, false, "UNAVAILABLE (/dev/uinput is not writable)", "serial ports /dev/ttyUSB*"},
        {"no serial scan", &recording, 3, true, "works (", "no serial ports (SCANSET/scantype 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_stScanSet.scantype = c.scanType;
        CServiceStart service({c.backend, 0});
        ASSERT_EQ(service.Start(), 0);
        EXPECT_EQ(service.InjectionAvailable(), c.available);
        // Only the beginning is compared, since the text goes on with details that this table does
        // not fix.
        EXPECT_TRUE(service.InjectionText().startsWith(QLatin1String(c.injection))) << service.InjectionText().toStdString();
        EXPECT_TRUE(service.ScanText().startsWith(QLatin1String(c.scan))) << service.ScanText().toStdString();
        service.Stop();
    }
}

// The whole service, with the application registered: a board plugged and
// unplugged again and again (a new terminal each time, found by the scan,
// drawing a stroke, hanging up) leaves the heap where it was.
TEST_F(ServiceStartTest, ABoardPluggedAndUnpluggedAgainAndAgainLeavesTheHeapAsItWas) {
    // Guards node, which the lister reads and each replug round changes. An empty string means
    // that no port is present.
    std::mutex nodeLock;
    std::string node;
    kp::device::setSerialPortLister([&] {
        std::vector<kp::device::SerialPortEntry> ports;
        std::lock_guard<std::mutex> lock(nodeLock);
        if (!node.empty())
            ports.push_back({7, node, "cp210x"});
        return ports;
    });
    kp::input::RecordingBackend input;
    SetServiceNoticeSink(recordNotice);
    CServiceStart service({&input, 0});
    ASSERT_EQ(service.Start(), 0);
    // A counter instead of a list of messages: stored messages would grow the heap that this test
    // measures.
    std::atomic<int> postedCount{0};
    HWND client = CreateMessageWindow(QStringLiteral("KpTestApp"), QStringLiteral("Test App"),
                                      [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
                                          ++postedCount;
                                          return 0;
                                      });
    ASSERT_TRUE(client);
    // The client registers from a thread of its own; the service window
    // answers on this one.
    std::atomic<bool> registered{false}, asked{false};
    std::thread registering([&] {
        HWND svc = FindWindow(QString(), QStringLiteral("Tev-Quillpost"));
        // The second request is sent only if the first was delivered, and registered becomes true
        // only if both were.
        registered = svc && SendMessageEx(svc, 1425, 100, reinterpret_cast<LPARAM>(client), 3000).delivered &&
                     SendMessageEx(svc, 1425, 244, 1, 3000).delivered;
        asked = true;
    });
    spinUntil([&] { return asked.load(); });
    registering.join();
    ASSERT_TRUE(registered.load());

    // One round of plugging in, drawing and unplugging on a new terminal. It returns false if the
    // board is not found, does not reach run state 2 or is not dropped in time.
    auto replug = [&]() -> bool {
        devtest::Pty pty;
        if (!pty.ok())
            return false;
        devtest::SimulatedEMBoard board(pty, {});
        board.start();
        {
            std::lock_guard<std::mutex> lock(nodeLock);
            node = pty.path();
        }
        if (!spinUntil([&] { return service.pub().GetSeq(8) >= 0; }, 8000))
            return false;
        // Looked up anew in each round, because the board may get a different slot after it is
        // plugged in again.
        CONNECTINFO* slot = service.pub().SlotConnectInfo(service.pub().GetSeq(8));
        if (!spinUntil([&] { return kp::device::runState(slot) == 2; }))
            return false;
        for (int i = 0; i <= 10; ++i) {
            board.send(devtest::penFrame(0x11, 16384 + 1000 * i, 32768, 21000));
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        {
            // The port leaves the list before the terminal hangs up, so a later scan pass cannot
            // pick up the dying node again.
            std::lock_guard<std::mutex> lock(nodeLock);
            node.clear();
        }
        // A condition that never holds turns spinUntil into a timed wait that still handles
        // events.
        spinUntil([] { return false; }, 150);
        board.stop();
        pty.hangUp();
        // Waits for the reader to end as well as for the connection to go. One thread may remain,
        // because the service itself is still running.
        const bool lost = spinUntil([&] { return service.pub().GetSeq(8) < 0 && VOS_GetThreadCount() <= 1; });
        spinUntil([] { return false; }, 20);
        // The test's own records are emptied too, or they would count as heap growth.
        input.clear();
        takeNotices();
        return lost;
    };
    // Five rounds before the first measurement, so that memory allocated once and then kept for
    // reuse is not taken for a leak.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(replug()) << "round " << i;
    malloc_trim(0);
    const struct mallinfo2 before = mallinfo2();
    QElapsedTimer t;
    t.start();
    int rounds = 0;
    // Ends after 25 rounds or about 20 s, whichever comes first; a slow machine still has to
    // manage the 10 rounds required below.
    while (rounds < 25 && t.elapsed() < 20000) {
        ASSERT_TRUE(replug()) << "round " << rounds;
        ++rounds;
    }
    malloc_trim(0);
    const struct mallinfo2 after = mallinfo2();
    // Bytes in use in the heap plus bytes in mapped blocks. The fields are unsigned, so each sum
    // is cast before subtracting; a heap that shrank then gives a negative number instead of a
    // huge one.
    const int64_t grown = int64_t(after.uordblks + after.hblkhd) - int64_t(before.uordblks + before.hblkhd);
    RecordProperty("rounds", rounds);
    RecordProperty("heap_growth_bytes", int(grown));
    ASSERT_GE(rounds, 10);
    // Allows less than 512 bytes a round on average: after 25 rounds, growth of 12800 bytes or
    // more fails.
    EXPECT_LT(grown, int64_t(rounds) * 512) << grown << " bytes stayed behind after " << rounds << " rounds ("
                                            << grown / rounds << " a round)";
    service.Stop();
    DestroyWindow(client);
    SetServiceNoticeSink(nullptr);
}
