// Auto-save: the timer on the user-interface thread, the tick rule, the file
// names, what an auto-save copy holds, and the presentations that never
// auto-save.
#include "StorageTestKit.h"

#include "canvas/storage/KpAutoSaveWriter.h"
#include "canvas/storage/KpDocumentContainer.h"
#include "tests/support/KpTestApp.h"

#include <QThread>

#include <semaphore>

using namespace kpstore;

namespace {
// A presentation with auto-save on every tick, made dirty.
void arm(DocumentFixture& f, int interval = 1) {
    // The interval counts ticks. With the default of 1 the next OnAutoSaveTick starts a write,
    // provided the document is dirty, which the next line sees to.
    f.presentation->SetAutoSave(true, interval);
    f.ip()->SetDirty(VARIANT_TRUE);
}
} // namespace

TEST(AutoSave, TheFileNameFollowsTheDocumentAndTheNetworkId) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    // The expected path is the data folder, then AutoSave/, then the network id directly followed
    // by the document's file name, or by autosave.tev when there is no path. The data folder may
    // end with or without a slash and use either kind. A Windows path such as C:\Lessons\Dual.DPB
    // gives Dual.DPB with its extension and letter case kept.
    const struct {
        QString dataFolder, pathName;
        uint64_t netId;
        QString expected;  // below the temporary root
    } cases[] = {
        {"data/", "", 1234, "data/AutoSave/1234autosave.tev"},
        {"data/", "/lessons/lesson.tev", 1234, "data/AutoSave/1234lesson.tev"},
        {"data", "C:\\Lessons\\Dual.DPB", 99, "data/AutoSave/99Dual.DPB"},
        {"School\\Board\\", "/x/geo.tev", 5, "School/Board/AutoSave/5geo.tev"},
        // An id above the signed range is written as the signed number.
        {"data/", "", 0xFFFFFFFFFFFFFFFFull, "data/AutoSave/-1autosave.tev"},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh document, since succeeded() is compared with 1 and counts over
        // the life of the writer.
        DocumentFixture f;
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        f.presentation->SetDataFolder(root.path() + "/" + c.dataFolder);
        f.ip()->put_NetID(c.netId);
        f.ip()->put_PathName(c.pathName);
        arm(f);
        // The tick is called directly, so the test does not depend on the timer. The wait after it
        // is needed because the file is written on a worker and may not exist when the tick
        // returns.
        f.presentation->OnAutoSaveTick();
        f.presentation->WaitForAutoSave();
        EXPECT_EQ(f.presentation->autoSavePath(), root.path() + "/" + QString(c.expected).replace('\\', '/'))
            << c.expected.toStdString();
        EXPECT_TRUE(QFileInfo::exists(f.presentation->autoSavePath())) << c.expected.toStdString();
        EXPECT_EQ(f.presentation->autoSaveWriter()->succeeded(), 1);
        // The document itself stays as it was: dirty, same path.
        VARIANT_BOOL dirty = 0;
        f.ip()->IsDirty(&dirty);
        // VARIANT_TRUE is -1 and not 1, hence the comparison with zero.
        EXPECT_NE(dirty, 0);
        QString path;
        f.ip()->get_PathName(&path);
        EXPECT_EQ(path, c.pathName);
    }
}

TEST(AutoSave, AnUntitledDocumentIsSavedAndOpensAgain) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    // Declared outside the block because the path is checked again after the presentation in it is
    // gone.
    QString autoSaved;
    {
        DocumentFixture f;
        SampleLesson lesson(root.path(), f);
        f.presentation->SetDataFolder(root.file("data"));
        f.ip()->put_NetID(1234);
        arm(f);
        // Building the lesson has raised events of its own. They are dropped here so that the
        // count below covers the tick alone.
        f.recorder->events.clear();
        f.presentation->OnAutoSaveTick();
        // The zip work runs on a worker; the tick has already returned.
        f.presentation->WaitForAutoSave();
        autoSaved = f.presentation->autoSavePath();
        EXPECT_EQ(autoSaved, root.file("data/AutoSave/1234autosave.tev"));
        EXPECT_EQ(f.recorder->events.size(), 1) << "only the before-save notice";
        const auto stored = entries(autoSaved);
        // The 6 MB film is left out of the auto-save copy; the rest is there.
        EXPECT_FALSE(stored.count("film.mp4"));
        EXPECT_EQ(stored.at("pic.png"), lesson.aBytes);
        // lesson.b is found under the name ClashName derives for it, beside the pic.png that holds
        // lesson.aBytes, so neither picture overwrites the other.
        EXPECT_EQ(stored.at(kp::storage::ClashName(lesson.b)), lesson.bBytes);
        // The inner document files take the stem of the auto-save file, not of the lesson:
        // 1234autosave.tev holds 1234autosave.xml and 1234autosave.cnd.
        EXPECT_TRUE(stored.count("1234autosave.xml"));
        EXPECT_TRUE(stored.count("1234autosave.cnd"));
        EXPECT_TRUE(QString::fromUtf8(stored.at("1234autosave.xml")).contains("PresentationNetID=\"1234\""));
        // The copy has to be made inside the block, since the auto-save file is deleted together
        // with the presentation. The second document opens this copy.
        QFile::copy(autoSaved, root.file("restored.tev"));
    }
    EXPECT_FALSE(QFileInfo::exists(autoSaved)) << "the auto-save copy goes with its presentation";
    DocumentFixture g;
    ASSERT_EQ(g.ip()->FileOpen(root.file("restored.tev")), S_OK);
    // All three slides of the lesson come back although film.mp4 is not in the archive: a left-out
    // attachment does not stop the document from opening.
    EXPECT_EQ(g.slides()->visible().size(), 3u);
}

TEST(AutoSave, TicksCountTowardsTheIntervalAndOnlyADirtyDocumentIsWritten) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    // The number of writes is the number of ticks divided by the interval, rounded down. Interval
    // 3 with 7 ticks writes on ticks 3 and 6, which makes 2. Interval 0 behaves like 1, and a
    // clean document is not written however many ticks pass.
    const struct {
        int interval;
        bool dirty;
        int ticks;
        int writes;
    } cases[] = {
        {0, true, 3, 3}, {1, true, 3, 3}, {3, true, 2, 0}, {3, true, 3, 1}, {3, true, 7, 2}, {2, false, 6, 0},
    };
    for (const auto& c : cases) {
        DocumentFixture f;
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        f.presentation->SetDataFolder(root.file("data"));
        f.presentation->SetAutoSave(true, c.interval);
        // Set once, before the loop. Three ticks at interval 1 give three writes, so an auto-save
        // does not clear the dirty flag.
        f.ip()->SetDirty(c.dirty ? VARIANT_TRUE : VARIANT_FALSE);
        for (int t = 0; t < c.ticks; ++t) {
            f.presentation->OnAutoSaveTick();
            // Waiting after each tick keeps the count exact, because a tick that arrives while a
            // write is still running starts no new one.
            f.presentation->WaitForAutoSave();
        }
        const int writes = f.presentation->autoSaveWriter()->finished();
        EXPECT_EQ(writes, c.writes) << "interval " << c.interval << " ticks " << c.ticks;
    }
}

TEST(AutoSave, TheTimerRunsOnTheUserInterfaceThreadUntilSwitchedOff) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    const QString config = root.file("user.xml");
    DocumentFixture f;
    // UsersInfo is the root element here and sits inside Config in the second file below. The
    // settings must be found in both places.
    writeFile(config, "<UsersInfo AutoSave=\"1\" AutoSaveTime=\"3\"/>");
    f.presentation->LoadUserSettings(config);
    ASSERT_TRUE(f.presentation->autoSaveWriter());
    // The reference is held over several LoadUserSettings calls, so the test relies on the
    // presentation keeping one writer and switching its timer instead of making a new writer.
    const KpAutoSaveWriter& writer = *f.presentation->autoSaveWriter();
    EXPECT_TRUE(writer.isTimerRunning());
    // The timer fires once a minute whatever AutoSaveTime says. The 3 read from the file is a
    // number of ticks, so it gives three minutes between writes.
    EXPECT_EQ(writer.timer().interval(), 60000);
    EXPECT_EQ(writer.timer().thread(), QThread::currentThread());
    EXPECT_EQ(f.presentation->autoSaveInterval(), 3);
    writeFile(config, "<Config><UsersInfo AutoSave=\"0\" AutoSaveTime=\"3\"/></Config>");
    f.presentation->LoadUserSettings(config);
    EXPECT_FALSE(writer.isTimerRunning());
    EXPECT_FALSE(f.presentation->autoSaveEnabled());
    // A file that does not load changes nothing.
    f.presentation->SetAutoSave(true, 2);
    // Cut off in the middle of the element. The state set just before, on with interval 2, must
    // survive. It differs from the values of both earlier files, so leftovers of those would be
    // noticed.
    writeFile(config, "<UsersInfo AutoSave=");
    f.presentation->LoadUserSettings(config);
    EXPECT_TRUE(writer.isTimerRunning());
    EXPECT_EQ(f.presentation->autoSaveInterval(), 2);
}

TEST(AutoSave, AnAidPresentationNeverAutoSaves) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    DocumentFixture main, aid;
    main.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    aid.presentation->SetDataFolder(root.file("data"));
    aid.presentation->SetAutoSave(true, 1);  // on before the pairing: switched off by it
    // Pairing makes aid the companion of main. From here on autoSaveAllowed() is false and a timer
    // that was already running is stopped.
    ASSERT_EQ(aid.ip()->SetAidPresentationParamters(main.ip()), S_OK);
    EXPECT_FALSE(aid.presentation->autoSaveAllowed());
    EXPECT_FALSE(aid.presentation->autoSaveWriter()->isTimerRunning());
    // Tries again after the pairing: the request has to be ignored as well, not only the earlier
    // setting undone.
    aid.presentation->SetAutoSave(true, 1);
    aid.ip()->SetDirty(VARIANT_TRUE);
    // Dirty with interval 1, an ordinary document would write three times here. For this one no
    // write finishes, no path is chosen and not even the AutoSave folder is made.
    for (int i = 0; i < 3; ++i) aid.presentation->OnAutoSaveTick();
    aid.presentation->WaitForAutoSave();
    EXPECT_FALSE(aid.presentation->autoSaveEnabled());
    EXPECT_TRUE(aid.presentation->autoSavePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root.file("data/AutoSave")));
    EXPECT_EQ(aid.presentation->autoSaveWriter()->finished(), 0);
}

namespace {
// Holds the auto-save worker inside its write until the test lets it go.
std::binary_semaphore g_release{0};
// One-shot switch: the first checkpoint that the worker reaches takes it with exchange(false) and
// waits, and later checkpoints of the same write run through. Without that, a single release would
// not be enough to finish the write.
std::atomic<bool> g_holding{false};
// The hook is also reached by zip work on the test's own thread. That thread is let through,
// because it is the one that calls release() and would otherwise wait for itself forever.
Qt::HANDLE g_uiThread = nullptr;
void holdWorker(const char*) {
    if (QThread::currentThreadId() == g_uiThread || !g_holding.exchange(false)) return;
    g_release.acquire();
}
} // namespace

TEST(AutoSave, TheWriteRunsBesideTheUserInterfaceAndNeverLeavesAHalfWrittenFile) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    DocumentFixture f;
    SampleLesson lesson(root.path(), f);
    f.presentation->SetDataFolder(root.file("data"));
    arm(f);
    f.presentation->OnAutoSaveTick();
    f.presentation->WaitForAutoSave();
    // This first write runs without the hook and provides the previous copy that must stay
    // readable while the next one is in progress.
    const QString file = f.presentation->autoSavePath();
    const QByteArray first = readFile(file);
    ASSERT_FALSE(first.isEmpty());

    // A fourth slide after the three of the lesson, so that the second copy differs from the first
    // and can be recognised by its slide count.
    f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    // Thread id and switch are set before the hook is installed and the tick starts the worker,
    // since the worker reads both.
    g_uiThread = QThread::currentThreadId();
    g_holding = true;
    kp::zip::setCheckpointHook(&holdWorker);
    f.presentation->OnAutoSaveTick();
    // The tick is back while the worker is still inside the zip work.
    EXPECT_TRUE(f.presentation->autoSaveWriter()->isBusy());
    EXPECT_EQ(readFile(file), first) << "the previous copy stays whole during the write";
    // The user goes on working; a tick meanwhile starts no second write.
    f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    // The writer is still busy, so this tick must be ignored. finished() is 2 at the end, one for
    // the first copy and one for the held write; a queued third write would show there.
    f.presentation->OnAutoSaveTick();
    // Must come before the wait: the worker is blocked in the hook, and WaitForAutoSave would
    // never return.
    g_release.release();
    f.presentation->WaitForAutoSave();
    // The hook is global to the zip code. It is taken out only once the worker is done, and before
    // the file is opened again below.
    kp::zip::setCheckpointHook(nullptr);
    EXPECT_EQ(f.presentation->autoSaveWriter()->finished(), 2);
    EXPECT_NE(readFile(file), first);
    EXPECT_EQ(listTree(root.file("data/AutoSave")).size(), 1) << "no temporary file is left";
    DocumentFixture g;
    ASSERT_EQ(g.ip()->FileOpen(file), S_OK);
    // Three slides of the lesson plus the one added before the tick. The fifth slide came while
    // the write was held and is not in the file, so the worker writes a snapshot and not the live
    // document.
    EXPECT_EQ(g.slides()->visible().size(), 4u) << "the snapshot taken at the tick";
}
