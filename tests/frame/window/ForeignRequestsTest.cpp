// Requests from another process to the running program (Marmalo in the
// standard mode): a document handed over and one named in the user's
// registry open and become recent files; frame requests that would carry
// an address are refused and the program keeps running.
#include "frame/window/KpFrameWnd.h"
#include "launcher/KpHandOver.h"
#include "platform/win/KpRegistry.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/FrameWindowTestKit.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString recentList(const QString& dataRoot) {
    QDirIterator files(dataRoot, {"RecentUseFile.xml"}, QDir::Files, QDirIterator::Subdirectories);
    if (!files.hasNext()) return {};
    QFile f(files.next());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QThread::msleep(50);
    return done();
}

} // namespace

TEST(ForeignRequests, AnotherProcessOpensDocumentsButPassesNoAddresses) {
    kptest::frameWindowApp();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString data = home.filePath("data");
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
    ::setenv("KP_DATA_ROOT", data.toLocal8Bit().constData(), 1);
    kp::win::shutdownMessageBus();

    // Two lessons made by this process.
    const QString handed = home.filePath("Handed over.tev"), named = home.filePath("Named.tev");
    for (const QString& path : {handed, named}) {
        kp::ComPtr<IKpPresentation> doc;
        ASSERT_EQ(kp::frame::createPresentation(doc.put()), S_OK);
        ASSERT_EQ(doc->FileNew(), S_OK);
        ASSERT_EQ(doc->FileSaveAs(path), S_OK);
        doc->FileClose();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("KP_DATA_ROOT", data);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KP_MARMALO), {"--mode", "0"});
    ASSERT_TRUE(program.waitForStarted(10000));
    HWND frame = nullptr;
    waitUntil([&] {
        frame = kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString());
        return frame || program.state() != QProcess::Running;
    }, 30000);
    if (!frame) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(frame) << program.readAll().toStdString();

    // Addresses of this process mean nothing there: refused, and the program runs on.
    EXPECT_TRUE(kp::win::PostMessage(frame, kp::frame::kWmFrameRequest, 39, LPARAM(0x4141414141)));
    kp::win::SendMessage(frame, kp::frame::kWmFrameRequest, 11, LPARAM(0x4242424242));
    // The second launcher's hand-over: copy data, then the posted request 27.
    EXPECT_EQ(kp::launcher::handOverDocument(frame, handed, 5000), kp::launcher::HandOverResult::Delivered);
    EXPECT_TRUE(waitUntil([&] { return recentList(data).contains(QStringLiteral("Handed over.tev")); }, 10000))
        << program.readAll().toStdString();
    // A document named in the user's registry.
    ASSERT_TRUE(kp::win::updateRegistry(kp::win::Hive::CurrentUser, [&](kp::win::RegistryHive& hive) {
        return hive.setString(QStringLiteral("SOFTWARE\\BrevCloud"), QStringLiteral("FilePath"), named);
    }));
    EXPECT_EQ(kp::win::SendMessage(frame, kp::frame::kWmOpenFileRequest, 0, 0), 0);
    EXPECT_TRUE(waitUntil([&] { return recentList(data).contains(QStringLiteral("Named.tev")); }, 10000));
    EXPECT_EQ(kp::win::SendMessage(frame, kp::frame::kWmPluginCommandRequest, 0, 0), 1);
    EXPECT_EQ(program.state(), QProcess::Running);

    EXPECT_TRUE(kp::win::PostMessage(frame, 0x0010 /* WM_CLOSE */, 0, 0));
    const bool ended = program.waitForFinished(20000);
    if (!ended) program.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString log = QString::fromUtf8(program.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("frame request 39 refused"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("frame request 11 refused"))) << log.toStdString();
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("KP_DATA_ROOT");
    kp::win::shutdownMessageBus();
}
