// The installation of a verified package into a temporary program folder:
// real 7z archives made with the 7z tool, the swap, its refusals (each leaves
// the old set exactly as it was), and the restart through exec.
#include "service/shell/ServerConfig.h"
#include "service/tools/update/SelfUpdate.h"
#include "service/tools/update/UpdateInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kp::update;

// A missing or unreadable file gives an empty array, the same as an empty file, so a comparison
// with non-empty expected bytes also proves that the file exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first, which lets a case put files into subfolders. A failed ASSERT here
// leaves only this helper; the calling test carries on with the failure recorded.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The literal is split after \x7f because a hex escape takes in every hex digit that follows, and
// the E of ELF is one. One copy is 17 bytes, so the whole is 1700 bytes, well over the limit of
// 100 that the "too large" case sets.
const QByteArray kNewProgram = QByteArray("\x7f" "ELF new program ").repeated(100);

// gtest builds a new fixture for each TEST_F, so every test starts in its own temporary folder,
// which goes away with dir. Within one test, changes to t stay until the test itself undoes them.
class InstallerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    InstallTargets t;

    // The test that kills the installer also calls this directly to lay out the old set again, so
    // it must stay repeatable. It rewrites the three files, but removes nothing and leaves the
    // other fields of t alone.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        t.programDir = dir.filePath("program");
        t.configDir = dir.filePath("config");
        t.stagingParent = dir.filePath("cache");
        writeFile(t.programDir + "/Gallion", "\x7f" "ELF old program");
        writeFile(t.configDir + "/UnifiedDevice.xml", "<old/>");
        writeFile(t.configDir + "/lang.dat", "old texts");
    }
    // A 7z package of the files under `content` (made by the 7z tool).
    QString pack(const std::function<void(const QString&)>& content, const QStringList& extra = {}) {
        const QString src = dir.filePath("src");
        // Without this, files of an earlier case in the same test would slip into the next
        // package.
        QDir(src).removeRecursively();
        QDir().mkpath(src);
        content(src);
        const QString out = dir.filePath("pkg.7z");
        // The 7z command "a" adds to an archive that already exists, so the old one has to go
        // first. All packages share this path: a new call replaces the previous package.
        QFile::remove(out);
        QProcess p;
        // Packing "." from inside src puts the files at the top level of the archive, as Gallion
        // and not as src/Gallion.
        p.setWorkingDirectory(src);
        p.start("7z", QStringList{"a", "-bd", "-y"} + extra + QStringList{out, "."});
        // False if 7z cannot be started or needs more than 30 seconds. ASSERT is not possible here
        // because it returns without a value, so the path is returned even after a failure.
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
        return out;
    }
    // Being static, it needs no fixture and can be handed to pack() directly as the content
    // function.
    static void goodSet(const QString& src) {
        writeFile(src + "/Gallion", kNewProgram);
        writeFile(src + "/UnifiedDevice.xml", "<new/>");
        writeFile(src + "/lang.dat", "new texts");
    }
    // Looks in the folders t names at that moment, so a test that redirected t must restore it
    // first. A leftover *.new file counts as a change too.
    void expectOldSet() const {
        EXPECT_EQ(readAll(t.programDir + "/Gallion"), QByteArray("\x7f" "ELF old program"));
        EXPECT_EQ(readAll(t.configDir + "/UnifiedDevice.xml"), "<old/>");
        EXPECT_EQ(readAll(t.configDir + "/lang.dat"), "old texts");
        for (const QString& folder : {t.programDir, t.configDir})
            EXPECT_TRUE(QDir(folder).entryList({"*.new"}, QDir::Files).isEmpty());
    }
};

TEST_F(InstallerTest, GoodPackageSwapsTheWholeSet) {
    const QString pkg = pack([](const QString& src) {
        goodSet(src);
        writeFile(src + "/readme.txt", "not taken");
    });
    QString error;
    ASSERT_EQ(InstallPackage(pkg, t, &error), 0) << error.toStdString();
    EXPECT_EQ(readAll(t.programDir + "/Gallion"), kNewProgram);
    // writeFile sets no execute permission on the packed file, so the bit has to come from the
    // installation.
    EXPECT_TRUE(QFileInfo(t.programDir + "/Gallion").isExecutable());
    EXPECT_EQ(readAll(t.programDir + "/old_Gallion"), QByteArray("\x7f" "ELF old program"));
    EXPECT_EQ(readAll(t.configDir + "/UnifiedDevice.xml"), "<new/>");
    EXPECT_EQ(readAll(t.configDir + "/lang.dat"), "new texts");
    EXPECT_FALSE(QFileInfo::exists(t.programDir + "/readme.txt"));
    // Nothing of the unpacked package may stay behind, the readme.txt that was not taken included.
    EXPECT_TRUE(QDir(t.stagingParent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(InstallerTest, RefusedPackagesLeaveTheOldSet) {
    struct Case {
        const char* name;
        std::function<QString()> package;
        // Optional: an empty function is skipped. It runs before package, and what it changes in t
        // is undone after the case.
        std::function<void()> setUp;
    } cases[] = {
        {"subfolder layout", [&] { return pack([](const QString& s) { goodSet(s + "/sub"); }); }, {}},
        {"missing lang.dat", [&] {
             return pack([](const QString& s) {
                 goodSet(s);
                 QFile::remove(s + "/lang.dat");
             });
         }, {}},
        {"link instead of a file", [&] {
             return pack([](const QString& s) {
                 goodSet(s);
                 QFile::remove(s + "/lang.dat");
                 // The -snl switch makes 7z store the link itself; without it the archive would
                 // hold a copy of the file the link points to.
                 QFile::link("/etc/passwd", s + "/lang.dat");
             }, {"-snl"});
         }, {}},
        {"program is no program", [&] {
             return pack([](const QString& s) {
                 goodSet(s);
                 // A script could be run as well, but it lacks the \x7fELF bytes that both the old
                 // and the new program begin with.
                 writeFile(s + "/Gallion", "#!/bin/sh\n");
             });
         }, {}},
        {"too large", [&] { return pack(goodSet); }, [&] { t.maxFileBytes = 100; }},
        {"cut to two thirds of its bytes", [&] {
             // A 7z archive has its signature at the start and its table of contents at the end. A
             // package of 300 bytes cut to 200 therefore still looks like an archive at first
             // sight, but has lost its table.
             const QString whole = pack(goodSet);
             QFile f(whole);
             EXPECT_TRUE(f.resize(f.size() * 2 / 3));
             return whole;
         }, {}},
        {"not an archive", [&] {
             writeFile(dir.filePath("junk.7z"), "junk");
             return dir.filePath("junk.7z");
         }, {}},
        {"undeletable old_Gallion", [&] { return pack(goodSet); }, [&] {
             // writeFile creates old_Gallion as the parent folder of keep, so a folder that is not
             // empty stands where the previous program is to be kept.
             writeFile(t.programDir + "/old_Gallion/keep", "x"); // a folder with contents
         }},
        {"program folder gone", [&] { return pack(goodSet); }, [&] {
             // Nothing creates this path. The real config folder stays in place and is checked
             // once t is restored.
             t.configDir = dir.filePath("no/such/config");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstallTargets saved = t;
        if (c.setUp) c.setUp();
        const QString pkg = c.package();
        QString error;
        EXPECT_LT(InstallPackage(pkg, t, &error), 0);
        EXPECT_FALSE(error.trimmed().isEmpty()) << "the refusal names its reason";
        // Tied to the case by its name: if that no longer begins with "cut", the check on the
        // wording silently drops out.
        if (QByteArray(c.name).startsWith("cut")) {
            EXPECT_TRUE(error.contains(QStringLiteral("cut short"))) << error.toStdString();
        }
        // The order matters: expectOldSet must see the real folders again, not the ones setUp
        // redirected t to.
        t = saved;
        expectOldSet();
        // Removes the folder left by the undeletable case, which would otherwise make the
        // following case fail for the wrong reason.
        QDir(t.programDir + "/old_Gallion").removeRecursively();
    }
}

// The installer killed after every step: each file is whole, old or new,
// never missing, and the next start's repair leaves the whole set old or the
// whole set new, with nothing left beside the targets.
TEST_F(InstallerTest, KilledAfterEveryStepLeavesTheOldSetOrTheNewSet) {
    const QString pkg = pack(goodSet);
    // One run for each of the nine steps, 0 to 8. The installer has to report every one of them
    // through afterStep, so a change in its number of steps means changing this range and the step
    // 4 below.
    for (int step = 0; step <= 8; ++step) {
        SCOPED_TRACE(step);
        // Also drops the journal, old_Gallion and any *.new file of the previous round. The
        // package lies outside both folders and is reused.
        QDir(t.programDir).removeRecursively();
        QDir(t.configDir).removeRecursively();
        SetUp();
        // The kill has to hit a separate process. SIGKILL runs no destructors or handlers, so the
        // folders stay exactly as they were at that step.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(20);
            InstallTargets mine = t;
            mine.afterStep = [step](int s) {
                if (s == step) ::kill(::getpid(), SIGKILL);
            };
            QString error;
            // Returns only if the step never came. The _exit that follows then skips the
            // destructors, so the child does not delete the temporary folder its parent still
            // uses.
            InstallPackage(pkg, mine, &error);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Tells the intended kill from a step that was not reached (exit code 3) and from a hung
        // child (SIGALRM after 20 seconds).
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached step " << step;
        const QByteArray program = readAll(t.programDir + "/Gallion");
        EXPECT_TRUE(program == kNewProgram || program == QByteArray("\x7f" "ELF old program"));
        const QByteArray device = readAll(t.configDir + "/UnifiedDevice.xml");
        EXPECT_TRUE(device == "<new/>" || device == "<old/>");
        const QByteArray texts = readAll(t.configDir + "/lang.dat");
        EXPECT_TRUE(texts == "new texts" || texts == "old texts");

        // The next start.
        EXPECT_GE(SettleInterruptedInstall(t.programDir), 0);
        EXPECT_EQ(SettleInterruptedInstall(t.programDir), 0) << "settled once, nothing is left to do";
        EXPECT_TRUE(QDir(t.programDir).entryList({"*journal*"}, QDir::Files).isEmpty());
        // The program file tells which way the repair went. Together the two branches fix the
        // turning point: a kill at step 3 must end in the old set, a kill at step 4 in the new
        // one.
        if (readAll(t.programDir + "/Gallion") == kNewProgram) {
            EXPECT_GE(step, 4) << "the program is swapped at step 4";
            EXPECT_EQ(readAll(t.configDir + "/UnifiedDevice.xml"), "<new/>");
            EXPECT_EQ(readAll(t.configDir + "/lang.dat"), "new texts");
            EXPECT_EQ(readAll(t.programDir + "/old_Gallion"), QByteArray("\x7f" "ELF old program"));
            for (const QString& folder : {t.programDir, t.configDir})
                EXPECT_TRUE(QDir(folder).entryList({"*.new"}, QDir::Files).isEmpty());
        } else {
            EXPECT_LT(step, 4);
            expectOldSet();
        }
        // A later install over the settled folder goes through.
        QString error;
        EXPECT_EQ(InstallPackage(pkg, t, &error), 0) << error.toStdString();
        EXPECT_EQ(readAll(t.configDir + "/lang.dat"), "new texts");
    }
}

// A journal that is not the installer's own is left alone, and so is every
// file it names.
TEST_F(InstallerTest, ForeignJournalIsNotFollowed) {
    const QString journal = t.programDir + "/Gallion.update-journal";
    // The first text is no JSON at all; the second is well formed but names files outside the
    // program and config folders.
    for (const QByteArray& text : {QByteArray("junk"),
                                   QByteArray(R"({"files":[{"target":"/etc/passwd","beside":"/tmp/x","sha256":"00"}]})")}) {
        SCOPED_TRACE(text.toStdString());
        writeFile(journal, text);
        // -1 stands apart from the 0 for nothing to do, and the journal must survive it.
        EXPECT_EQ(SettleInterruptedInstall(t.programDir), -1);
        EXPECT_TRUE(QFileInfo::exists(journal));
        expectOldSet();
    }
}

// At the service's start an interrupted update that can be neither finished
// nor undone is told to the administrator in a box, at every start until the
// folder is mended; a settled or absent journal shows nothing.
TEST_F(InstallerTest, AJournalThatCannotBeSettledIsToldInABoxAtEveryStart) {
    QStringList boxes;
    SetWarningBoxHandler([&](const QString&, const QString& text) { boxes << text; });
    // The handler is global and refers to the local list. Resetting it in a destructor also covers
    // an early return from the ASSERT below, and drop is destroyed before boxes.
    struct Drop {
        ~Drop() { SetWarningBoxHandler(nullptr); }
    } drop;
    EXPECT_EQ(SettleUpdateAtStart(t.programDir), 0);
    EXPECT_TRUE(boxes.isEmpty());

    const QString journal = t.programDir + "/Gallion.update-journal";
    writeFile(journal, "junk");
    for (int start = 1; start <= 2; ++start) {
        EXPECT_EQ(SettleUpdateAtStart(t.programDir), -1);
        // Exactly one more box for each start: one after the first, two after the second. ASSERT
        // keeps back() from being called on an empty list.
        ASSERT_EQ(boxes.size(), start) << "start " << start;
        EXPECT_TRUE(boxes.back().contains(journal)) << boxes.back().toStdString();
        EXPECT_TRUE(boxes.back().contains("install the board service again")) << boxes.back().toStdString();
    }
    expectOldSet();

    QFile::remove(journal);
    EXPECT_EQ(SettleUpdateAtStart(t.programDir), 0);
    EXPECT_EQ(boxes.size(), 2);
}

TEST(RestartTest, QuitStepsThenExecOfTheAbsolutePath) {
    QStringList order;
    QString requested;
    const int rc = RestartProgram("relative/Gallion", [&] { order << "quit"; return true; },
                                  [&](const QString& p, const QStringList& args) {
                                      order << "exec";
                                      requested = p;
                                      EXPECT_EQ(args, QStringList{p});
                                      return -1;
                                  });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(order, (QStringList{"quit", "exec"}));
    EXPECT_TRUE(QFileInfo(requested).isAbsolute());
    EXPECT_TRUE(requested.endsWith("/relative/Gallion"));

    order.clear();
    // The exec callback would return 0 here, so the expected -1 can only stem from the refused
    // quit.
    EXPECT_EQ(RestartProgram("/x/Gallion", [&] { order << "quit"; return false; },
                             [&](const QString&, const QStringList&) { order << "exec"; return 0; }), -1);
    EXPECT_EQ(order, QStringList{"quit"}) << "a refused quit does not exec";
}

TEST(RestartTest, RealExecOfAStandInProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString standIn = dir.filePath("Gallion");
    const QString mark = dir.filePath("ran");
    // For a script started through its #! line, $0 is the path given to exec, so the mark file
    // shows which path was really run.
    writeFile(standIn, "#!/bin/sh\necho \"$0\" > '" + mark.toUtf8() + "'\n");
    // Qt keeps these flags as hex digits for owner, user, group and other: 7700 is read, write and
    // execute for the first two. Without the execute bit the exec would fail.
    QFile::setPermissions(standIn, QFileDevice::Permissions(0x7700));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A successful exec does not return, and the exit status is then the script's 0. The 42
        // marks an exec that came back.
        ExecProgram(standIn, {standIn});
        ::_exit(42);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readAll(mark).trimmed(), standIn.toUtf8());
}

} // namespace
