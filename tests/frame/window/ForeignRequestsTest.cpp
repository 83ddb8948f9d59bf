// Requests from another process to the running program (Marmalo in the
// standard mode): a document handed over and one named in the user's
// registry open and become recent files; frame requests that would carry
// an address are refused and the program keeps running.
#include "frame/window/KpFrameWnd.h"
#include "launcher/KpHandOver.h"
#include "platform/win/KpRegistry.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/FrameWindowTestKit.h"
#include "tests/frame/window/ProgramKit.h"

#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

QString recentList(const QString& dataRoot) {
    QDirIterator files(dataRoot, {"RecentUseFile.xml"}, QDir::Files, QDirIterator::Subdirectories);
    if (!files.hasNext()) return {};
    QFile f(files.next());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(ForeignRequests, AnotherProcessOpensDocumentsButPassesNoAddresses) {
    kptest::frameWindowApp();
    kptest::RunningProgram run;
    const QString data = run.data;
    QTemporaryDir& home = run.home;
    using kptest::waitUntil;
    // Two lessons made by this process.
    const QString handed = home.filePath("Handed over.tev"), named = home.filePath("Named.tev");
    for (const QString& path : {handed, named}) {
        kp::ComPtr<IKpPresentation> doc;
        ASSERT_EQ(kp::frame::createPresentation(doc.put()), S_OK);
        ASSERT_EQ(doc->FileNew(), S_OK);
        ASSERT_EQ(doc->FileSaveAs(path), S_OK);
        doc->FileClose();
    }

    QProcess& program = run.process;
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO))) << program.readAll().toStdString();
    const HWND frame = run.frame;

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
}
