// The long steps of a save and an open under a runner that takes them off
// the calling thread, as a frame's progress window does: the archive's
// writing and reading run on the runner's thread, and a cancel (before the
// step, or while the archive is being written) leaves the lesson file as it
// was, the document as it was and no folder or temporary file behind.
#include "StorageTestKit.h"

#include "interfaces/KpLongSteps.h"
#include "platform/zip/KpZip.h"

#include <atomic>
#include <cstring>
#include <thread>

using namespace kpstore;

namespace {

// Runs each step on a thread of its own; `cancelFirst` sets the step's flag
// before it starts, `cancelAtWrite` once the archive's writing has begun.
struct ThreadRunner final : kp::long_steps::Runner {
    bool cancelFirst = false;
    bool cancelAtWrite = false;
    int steps = 0;
    bool ranElsewhere = true;

    bool Run(const kp::long_steps::Step& step) override {
        ++steps;
        std::atomic<bool> cancel{cancelFirst};
        bool ok = false;
        const std::thread::id caller = std::this_thread::get_id();
        std::thread worker([&] {
            if (std::this_thread::get_id() == caller) ranElsewhere = false;
            if (cancelAtWrite) s_cancel.store(&cancel);
            ok = step(cancel);
            s_cancel.store(nullptr);
        });
        worker.join();
        return ok;
    }
    // The zip layer's checkpoint while the archive is written.
    static void checkpoint(const char* label) {
        if (std::strcmp(label, "archive written") == 0)
            if (std::atomic<bool>* cancel = s_cancel.load()) cancel->store(true);
    }
    static inline std::atomic<std::atomic<bool>*> s_cancel{nullptr};
};

// What a stopped operation may not leave beside the lesson.
QStringList leftovers(const QString& folder) {
    QStringList found;
    for (const QString& path : listTree(folder))
        if (path.contains(".saving-") || path.contains(".Directory") || path.contains(".new-")) found << path;
    return found;
}

struct StepFixture : DocumentFixture {
    ThreadRunner runner;
    kp::long_steps::Scope scope{&runner};
    StepFixture() { kp::zip::setCheckpointHook(&ThreadRunner::checkpoint); }
    ~StepFixture() { kp::zip::setCheckpointHook(nullptr); }
};

} // namespace

TEST(LongSteps, SavesWriteOnTheRunnersThreadAndACancelKeepsTheFileAsItWas) {
    kptest::TempRoot root;
    const QString container = root.file("lesson.tev");
    StepFixture f;
    SampleLesson lesson(root.path(), f);
    ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
    EXPECT_EQ(f.runner.steps, 1) << "the archive is written as a long step";
    EXPECT_TRUE(f.runner.ranElsewhere);
    const QByteArray saved = readFile(container);
    ASSERT_FALSE(saved.isEmpty());

    const struct {
        const char* when;
        bool first, atWrite;
    } cases[] = {{"before the write", true, false}, {"while the archive is written", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        f.addProbe(40, 40); // a change the stopped save does not store
        f.ip()->SetDirty(VARIANT_TRUE);
        f.runner.cancelFirst = c.first;
        f.runner.cancelAtWrite = c.atWrite;
        EXPECT_EQ(f.ip()->FileSave(), E_FAIL);
        EXPECT_EQ(readFile(container), saved) << "the lesson on disk is the one saved before";
        VARIANT_BOOL dirty = VARIANT_FALSE;
        f.ip()->IsDirty(&dirty);
        EXPECT_EQ(dirty, VARIANT_TRUE) << "the changes are still to be saved";
        EXPECT_EQ(leftovers(root.path()), QStringList());

        // Save as to a new name: nothing is made there, the path stays.
        const QString other = root.file("other.tev");
        EXPECT_EQ(f.ip()->FileSaveAs(other), E_FAIL);
        EXPECT_FALSE(QFileInfo::exists(other));
        QString path;
        f.ip()->get_PathName(&path);
        EXPECT_EQ(path, container);
        EXPECT_EQ(leftovers(root.path()), QStringList());
    }
    f.runner.cancelFirst = f.runner.cancelAtWrite = false;
    ASSERT_EQ(f.ip()->FileSave(), S_OK);
    EXPECT_NE(readFile(container), saved) << "without a cancel the save goes through";
}

TEST(LongSteps, OpensReadOnTheRunnersThreadAndACancelLeavesTheDocument) {
    kptest::TempRoot root;
    const QString container = root.file("lesson.tev");
    {
        DocumentFixture writer;
        SampleLesson lesson(root.path(), writer);
        ASSERT_EQ(writer.ip()->FileSaveAs(container), S_OK);
    }
    StepFixture f;
    f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    f.runner.cancelFirst = true;
    EXPECT_FALSE(SUCCEEDED(f.ip()->FileOpen(container)));
    EXPECT_EQ(f.runner.steps, 1);
    EXPECT_EQ(f.slides()->visible().size(), 1u) << "the document is the one before";
    QString path;
    f.ip()->get_PathName(&path);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(leftovers(root.path()), QStringList()) << "no extraction folder is left";

    f.runner.cancelFirst = false;
    ASSERT_EQ(f.ip()->FileOpen(container), S_OK);
    EXPECT_EQ(f.runner.steps, 2);
    EXPECT_TRUE(f.runner.ranElsewhere);
    EXPECT_EQ(f.slides()->visible().size(), 4u) << "the lesson's three pages join the page there";
}
