// A child process saving a document over an older one is killed (SIGKILL) at
// every step of the save; the target is afterwards always the complete old
// document or the complete new one.
#include "StorageTestKit.h"

#include "platform/win/KpKnownFolders.h"

using namespace kpstore;

namespace {

struct ChildRun {
    bool killed = false;
    int exitCode = -1;
    QByteArray output;
};

ChildRun runChild(const QString& target, int killAt, int slides) {
    ChildRun r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kp::win::programFolder() + "/kp_storage_save_child",
            {target, QString::number(killAt), QString::number(slides)});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.output = p.readAll();
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    return r;
}

size_t slidesIn(const QString& container) {
    DocumentFixture f;
    if (f.ip()->FileOpen(container) != S_OK) return 0;
    return f.slides()->visible().size();
}

} // namespace

TEST(CrashSave, TheTargetIsAlwaysTheOldOrTheNewDocument) {
    kptest::TempRoot root;
    const QString target = root.file("class/lesson.tev");
    writeFile(root.file("class/media/board.png"), randomBytes(1536 * 1024, 5));
    writeFile(root.file("class/media/chart.png"), randomBytes(40000, 6));

    ChildRun made = runChild(target, 0, 2);
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    const QByteArray oldBytes = readFile(target);
    ASSERT_EQ(slidesIn(target), 2u);

    // A full run tells how many steps a save has.
    ChildRun full = runChild(target, 0, 5);
    ASSERT_EQ(full.exitCode, 0) << full.output.toStdString();
    const int steps = full.output.mid(full.output.indexOf("steps ") + 6).trimmed().toInt();
    RecordProperty("steps", steps);
    ASSERT_GT(steps, 20) << full.output.toStdString();
    ASSERT_LT(steps, 400);
    ASSERT_EQ(slidesIn(target), 5u);

    int sawOld = 0, sawNew = 0;
    for (int k = 1; k <= steps; ++k) {
        writeFile(target, oldBytes);
        const ChildRun run = runChild(target, k, 5);
        ASSERT_TRUE(run.killed) << "step " << k << ": " << run.output.toStdString();
        const QByteArray now = readFile(target);
        if (now == oldBytes) {
            ++sawOld;
            continue;
        }
        EXPECT_EQ(slidesIn(target), 5u) << "step " << k << " left neither the old nor the new document";
        ++sawNew;
    }
    // Killed before the rename the old document stays; after it the new one is there.
    EXPECT_GE(sawOld, steps - 2);
    EXPECT_GE(sawNew, 1);
}
