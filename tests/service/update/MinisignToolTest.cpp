// Signatures made by the minisign tool itself (both its kinds) are accepted
// with the key file it writes; a changed byte or another key is refused.
#include "service/tools/update/UpdateSignature.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace kp::update;

// Runs the minisign program in a temporary folder to make two key pairs and two signatures of one
// package, then feeds its files to the updater's own key reader and verifier. The package is
// changed only after the positive checks, since both signatures must first match the untouched
// bytes.
bool runTool(const QString& folder, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start("minisign", args);
    if (!p.waitForStarted(10000)) return false;
    // Closing the input gives the tool end of file, so it cannot wait for an answer until the time
    // runs out.
    p.closeWriteChannel();
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MinisignToolTest, ToolSignaturesAreAcceptedAndChangesRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    // With -W the secret key has no password, so no prompt appears.
    ASSERT_TRUE(runTool(d, {"-G", "-W", "-p", "a.pub", "-s", "a.sec"})) << "minisign is in scripts/packages.txt";
    ASSERT_TRUE(runTool(d, {"-G", "-W", "-p", "b.pub", "-s", "b.sec"}));
    QFile pkg(d + "/Gallion.7z");
    ASSERT_TRUE(pkg.open(QIODevice::WriteOnly));
    pkg.write(QByteArray("package bytes ").repeated(20000));
    pkg.close();
    ASSERT_TRUE(runTool(d, {"-S", "-s", "a.sec", "-m", "Gallion.7z", "-x", "hashed.minisig"}));
    // With -l the file itself is signed instead of its hash.
    ASSERT_TRUE(runTool(d, {"-S", "-l", "-s", "a.sec", "-m", "Gallion.7z", "-x", "legacy.minisig"}));
    const QByteArray keyA = ReadPublicKeyFile(d + "/a.pub");
    const QByteArray keyB = ReadPublicKeyFile(d + "/b.pub");
    ASSERT_FALSE(keyA.isEmpty());
    for (const char* sig : {"hashed.minisig", "legacy.minisig"}) {
        SCOPED_TRACE(sig);
        const QByteArray text = readAll(d + "/" + sig);
        EXPECT_TRUE(VerifyFileSignature(d + "/Gallion.7z", text, keyA));
        EXPECT_FALSE(VerifyFileSignature(d + "/Gallion.7z", text, keyB));
    }
    ASSERT_TRUE(pkg.open(QIODevice::ReadWrite));
    // ReadWrite does not truncate: the file keeps its 14 * 20000 = 280000 bytes, and one byte
    // inside it changes.
    pkg.seek(100000);
    pkg.write("X");
    pkg.close();
    EXPECT_FALSE(VerifyFileSignature(d + "/Gallion.7z", readAll(d + "/hashed.minisig"), keyA));
    EXPECT_FALSE(VerifyFileSignature(d + "/Gallion.7z", readAll(d + "/legacy.minisig"), keyA));
}

} // namespace
