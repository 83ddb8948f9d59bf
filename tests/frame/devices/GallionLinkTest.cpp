// The board-service client against the real service program: Gallion is
// started with a temporary data root on the offscreen platform; the client
// finds its window "Tev-Quillpost" in the other process, registers the frame
// window and asks it; when the program ends in the middle of a stroke, the
// open contact is ended with an up at its last point.
#include "DeviceTestKit.h"

#include "support/TempRoot.h"

#include <QProcess>

using namespace devtest;
using namespace kp::win;

TEST(GallionLinkTest, TheClientTalksToTheServiceProgramAndSurvivesItsEnd) {
    kptest::TempRoot root;
    ensureApp();
    shutdownMessageBus(); // the message folder below this test's data root
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Gallion");
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QProcess gallion;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KP_DATA_ROOT"), root.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    gallion.setProcessEnvironment(env);
    gallion.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gallion.start(program, {});
    ASSERT_TRUE(gallion.waitForStarted(10000));
    HWND found = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (found = FindWindow(QString(), QStringLiteral("Tev-Quillpost"))) != nullptr; }, 20000))
        << "the service window did not appear";
    DWORD pid = 0;
    GetWindowThreadProcessId(found, &pid);
    EXPECT_EQ(qint64(pid), gallion.processId());

    FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    setScreenInfo(&screens);
    TestFrame frame;
    HWND client = CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Frame"),
                                      [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    {
        KpUnifiedDevice dev(&frame, client);
        EXPECT_EQ(dev.serviceWindow(), found); // found and registered by the first request
        EXPECT_EQ(dev.GetSolutionId(), 0);     // no board: no solution
        // A stroke the service has begun to send.
        auto sink = RecordingSink::create();
        EXPECT_EQ(dev.OnPenPointMessage(WPARAM(((1 * 3 + 1) << 16) + 100), 200, sink.get()), S_OK);
        EXPECT_EQ(dev.OnPenPointMessage(WPARAM(((1 * 3 + 2) << 16) + 110), 210, sink.get()), S_OK);
        gallion.kill();
        ASSERT_TRUE(gallion.waitForFinished(10000));
        ASSERT_TRUE(spinUntil([&] { return !dev.anyPenDown(); }, 5000)) << "the stroke was not ended";
        EXPECT_EQ(sink->withoutTimes(), (QStringList{"1326:0;100;200;T;-0.500000;0;", "1328:0;110;210;T;-0.500000;0;",
                                                     "1329:0;110;210;T;-0.500000;0;"}));
        // Requests are dropped while the service is away.
        EXPECT_EQ(dev.GetSolutionId(), 0);
        EXPECT_FALSE(dev.Open());
    }
    DestroyWindow(client);
    setScreenInfo(nullptr);
    shutdownMessageBus();
}
