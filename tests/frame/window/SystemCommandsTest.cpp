// Help files by language, the updater's start, the about box lines and
// mailing a lesson through the desktop's mail program (a stand-in
// "xdg-email" on PATH records what it was given).
#include "frame/KpHelp.h"
#include "frame/KpMail.h"
#include "frame/KpRecentFiles.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QUrl>

using namespace kp::frame;

namespace {

// Missing parent folders are made first, and an old file is cut to nothing before writing. The
// path comes back so that a call can initialise a constant, as with the lesson in the mail test.
QString writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions extra = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // The extra bits are added to those the new file already has, so a stub stays readable as well
    // as executable.
    if (extra) f.setPermissions(f.permissions() | extra);
    return path;
}

// A missing file and an empty one both give an empty array, so a comparison with expected text
// fails in either case instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the event loop turning while it waits, since results may arrive as events. The condition
// is asked once more after the loop, so one that came true in the last round before the deadline
// still counts.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A stand-in program that writes its arguments, one a line, and exits with the code given.
QString stubProgram(const QString& folder, const QString& name, const QString& record, int exitCode) {
    // The quoted "$@" keeps each argument whole, so a path with spaces still fills a single line.
    // The shell opens the record before the loop runs, so the record can exist while it is still
    // empty. Its path stands in single quotes and must not contain one.
    return writeFile(QDir(folder).filePath(name),
                     QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                         .arg(record)
                         .arg(exitCode)
                         .toUtf8(),
                     QFile::ExeOwner);
}

// PATH for the test: the stub folder first (or only), put back afterwards.
class PathFor {
public:
    // The old value is saved in the initialiser, before the body replaces it. With only set, a
    // program of the same name installed on the machine cannot be found either.
    PathFor(const QString& folder, bool only) : m_old(qgetenv("PATH")) {
        qputenv("PATH", only ? folder.toUtf8() : folder.toUtf8() + ':' + m_old);
    }
    // Runs also when an ASSERT leaves the test early, so later tests do not inherit the stub
    // folder.
    ~PathFor() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

TEST(Help, TheLanguagesFileOrElseTheEnglishOne) {
    kptest::TempRoot root;
    const QString help = root.file(u"Help"_qs);
    writeFile(help + u"/Help1033.html"_qs, "en");
    writeFile(help + u"/Help2052.pdf"_qs, "zh");
    QDir().mkpath(help + u"/Help1031.d"_qs); // a folder that matches is no help file
    writeFile(help + u"/Help1031.txt"_qs, "de");
    const struct {
        // 1036 has no file of its own and gets the English 1033. For 1031 both the folder
        // "Help1031.d" and the file "Help1031.txt" match by name, and only the file may be
        // returned.
        uint16_t language;
        const char* file;
    } cases[] = {{1036, "Help1033.html"}, {2052, "Help2052.pdf"}, {1031, "Help1031.txt"}, {1033, "Help1033.html"}};
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(findHelpFile(help, c.language)).fileName(), QString::fromLatin1(c.file)) << c.language;
    EXPECT_TRUE(findHelpFile(root.file(u"NoHelp"_qs), 1033).isEmpty());
    QFile::remove(help + u"/Help1033.html"_qs);
    // The files for 2052 and 1031 are still there, but the fallback is English alone, not
    // whichever help file is left.
    EXPECT_TRUE(findHelpFile(help, 1036).isEmpty());
    // OpenHelp takes the folder that contains Help, whereas findHelpFile takes Help itself.
    EXPECT_FALSE(OpenHelp(root.path(), 1036)) << "nothing to open: nothing shown";
}

TEST(Updater, StartsByItsPathWithLanguageAndDataFolder) {
    kptest::TempRoot root;
    const QString program = root.file(u"program"_qs);
    // The semicolon, spaces and $( ) would be split or expanded by a shell. They have to reach the
    // updater unchanged.
    const QString data = root.file(u"data; $(touch hacked)/"_qs);
    EXPECT_EQ(updaterArguments(2052, data), QStringList{u"2052;"_qs + data});
    EXPECT_FALSE(StartUpdater(program, 1033, data)) << "no updater installed";
    const QString record = root.file(u"renov-args"_qs);
    stubProgram(program, u"Renov"_qs, record, 0);
    ASSERT_TRUE(StartUpdater(program, 1033, data));
    // The updater runs on its own after the start, so the test has to wait. It waits for content,
    // not for the file, because the stub creates its record before writing to it.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(record).size() > 0; }));
    // A single line in the record means a single argument, and the literal $( ) in it means that
    // nothing expanded the path.
    EXPECT_EQ(readAll(record), (u"1033;"_qs + data + u'\n').toUtf8());
    EXPECT_FALSE(QFileInfo::exists(root.file(u"hacked"_qs)));
}

// The opener gets the English file when the language has none; a folder or
// a link named like the language's help file is passed over.
TEST(Help, FoldersAndLinksNamedLikeAHelpFileArePassedOver) {
    kptest::TempRoot root;
    const QString help = root.file(u"Help"_qs);
    writeFile(help + u"/Help1033.pdf"_qs, "en");
    QStringList opened;
    // Takes the place of the desktop's opener: it notes the bare file name and reports success.
    const auto opener = [&](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    };
    EXPECT_TRUE(OpenHelp(root.path(), 2052, opener));
    QDir().mkpath(help + u"/Help2052.pdf"_qs);
    EXPECT_TRUE(OpenHelp(root.path(), 2052, opener));
    // The folder has to go before a link can take the same name.
    QDir().rmdir(help + u"/Help2052.pdf"_qs);
    writeFile(root.file(u"elsewhere.pdf"_qs), "not the help");
    // The link points to an existing file, so a lookup that merely followed it would accept it.
    ASSERT_TRUE(QFile::link(root.file(u"elsewhere.pdf"_qs), help + u"/Help2052.pdf"_qs));
    EXPECT_TRUE(OpenHelp(root.path(), 2052, opener));
    EXPECT_EQ(opened, QStringList({u"Help1033.pdf"_qs, u"Help1033.pdf"_qs, u"Help1033.pdf"_qs}));
    QFile::remove(help + u"/Help1033.pdf"_qs);
    // Emptied so that the last check covers only the call that must open nothing.
    opened.clear();
    EXPECT_FALSE(OpenHelp(root.path(), 2052, opener)) << "only a link is left";
    EXPECT_TRUE(opened.isEmpty());
}

// A folder named Renov, or a Renov that is no program, is no updater; the
// program gets "<language>;<data folder>" as its one argument.
TEST(Updater, OnlyAnExecutableFileIsStartedWithTheLanguageAndTheDataFolder) {
    kptest::TempRoot root;
    const QString program = root.file(u"program"_qs);
    const QString data = root.file(u"data/"_qs);
    QStringList started;
    // Arguments are joined with a bar, so a second one would show up in the compared text.
    const auto start = [&](const QString& path, const QStringList& arguments) {
        started << QFileInfo(path).fileName() + u' ' + arguments.join(u'|');
        return true;
    };
    QDir().mkpath(program + u"/Renov"_qs);
    EXPECT_FALSE(StartUpdater(program, 2052, data, start)) << "a folder";
    QDir(program).rmdir(u"Renov"_qs);
    // Written without extra permissions, so the file has the right name but no execute bit.
    writeFile(program + u"/Renov"_qs, "#!/bin/sh\n");
    EXPECT_FALSE(StartUpdater(program, 2052, data, start)) << "not executable";
    EXPECT_TRUE(started.isEmpty());
    // setPermissions replaces the whole set, so reading and writing are listed again beside the
    // execute bit.
    QFile::setPermissions(program + u"/Renov"_qs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(StartUpdater(program, 2052, data, start));
    EXPECT_EQ(started, QStringList{u"Renov 2052;"_qs + data});
    EXPECT_FALSE(StartUpdater(program, 2052, data, [](const QString&, const QStringList&) { return false; }))
        << "a start that fails is reported";
}

TEST(AboutBox, LabelAndValueInTheReadingOrderOfTheLanguage) {
    const struct {
        uint16_t language;
        // Right-to-left languages swap the two sides of the colon. The product line has no label,
        // so "P-42" becomes ":P-42" in English and "P-42:" in Arabic.
        AboutTexts expected;
    } cases[] = {
        {1033, {"Version:6.0.1", "Copyright:(c) School", ":P-42"}},
        {1025, {"6.0.1:Version", "(c) School:Copyright", "P-42:"}}, // Arabic
        {1037, {"6.0.1:Version", "(c) School:Copyright", "P-42:"}}, // Hebrew
        {2052, {"Version:6.0.1", "Copyright:(c) School", ":P-42"}},
    };
    for (const auto& c : cases) {
        const AboutTexts t = aboutTexts(c.language, u"6.0.1"_qs, u"(c) School"_qs, u"P-42"_qs);
        EXPECT_EQ(t.version, c.expected.version) << c.language;
        EXPECT_EQ(t.rights, c.expected.rights) << c.language;
        EXPECT_EQ(t.product, c.expected.product) << c.language;
    }
}

TEST(Mail, TheMailProgramGetsTheFileAsOneArgument) {
    kptest::TempRoot root;
    const QString bin = root.file(u"bin"_qs);
    const QString record = root.file(u"mail-args"_qs);
    const QString lesson = writeFile(root.file(u"Temp/My lesson; $(id).tev"_qs), "lesson");
    const struct {
        const char* name;
        bool installed;
        int exitCode;
        MailResult result;
        // The file stays after a hand-over, because the mail program may still be reading it, and
        // when no program was found. It is deleted when a program ran and failed.
        bool fileKept;
        int notices;
        // Exit code 3 shows the same text as a missing program, yet its result is Failed and the
        // file is gone.
        QString notice;
    } cases[] = {
        {"handed over", true, 0, MailResult::HandedOver, true, 0, {}},
        {"the mail program fails", true, 1, MailResult::Failed, false, 1, mailErrorText()},
        {"no mail program takes it", true, 3, MailResult::Failed, false, 1, noMailProgramText()},
        {"no mail program", false, 0, MailResult::NoMailClient, true, 1, noMailProgramText()},
    };
    for (const auto& c : cases) {
        // Written anew for each case, since the failing ones delete it.
        writeFile(lesson, "lesson");
        // An old record would let a case pass whose program was never started.
        QFile::remove(record);
        QDir(bin).removeRecursively();
        if (c.installed) stubProgram(bin, u"xdg-email"_qs, record, c.exitCode);
        else QDir().mkpath(bin);
        // Without a stub, PATH holds only the empty folder, so a real xdg-email on the machine
        // cannot answer. The old PATH returns at the end of each round.
        PathFor path(bin, !c.installed);
        QStringList notices;
        std::optional<MailResult> result;
        SendDocumentByMail(nullptr, lesson, [&](MailResult r) { result = r; }, [&](const QString& t) { notices << t; });
        // No events are processed here in between, so the result must have been reported before
        // SendDocumentByMail returned.
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(*result, c.result) << c.name;
        EXPECT_EQ(QFileInfo::exists(lesson), c.fileKept) << c.name;
        EXPECT_EQ(notices.size(), c.notices) << c.name;
        if (c.notices) EXPECT_EQ(notices.first(), c.notice) << c.name;
        if (c.installed)
            EXPECT_EQ(readAll(record), ("--utf8\n--subject\nMail\n--attach\n" + lesson + u'\n').toUtf8()) << c.name;
    }
    // No file: nothing is started.
    std::optional<MailResult> result;
    SendDocumentByMail(nullptr, root.file(u"none.tev"_qs), [&](MailResult r) { result = r; }, [](const QString&) {});
    EXPECT_EQ(result, MailResult::BadFile);
}

class MailCommand : public kptest::FrameFixture {};

TEST_F(MailCommand, TheLessonGoesAsTheAttachmentAndStaysOutOfTheRecentList) {
    CKpMFCMainFrame* frame = makeFrame();
    const QString bin = file(u"bin"_qs);
    const QString record = file(u"mail-args"_qs);
    stubProgram(bin, u"xdg-email"_qs, record, 0);
    PathFor path(bin, false);
    std::optional<MailResult> result;
    kptest::scriptedQuestions(*frame).mailResult = [&](MailResult r) { result = r; };
    // A successful hand-over shows no notice, so any notice fails the test.
    kptest::scriptedQuestions(*frame).mailNotice = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
    // A new lesson with work in it: mailed, and still asking to be saved.
    IKpPresentation* lesson = frame->currentPresentation();
    lesson->SetDirty(VARIANT_TRUE);
    EXPECT_TRUE(frame->OnFrameCommand(35363)); // ID_KP_FILE_EMAIL_TEV
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, MailResult::HandedOver);
    // The mail gets a copy under a fixed name in the temp folder, not a file of the lesson's own.
    const QString attachment = QDir(m_builder->tempFolder).filePath(u"EMAILWithTev.tev"_qs);
    EXPECT_EQ(readAll(record), ("--utf8\n--subject\nMail\n--attach\n" + attachment + u'\n').toUtf8());
    EXPECT_GT(QFileInfo(attachment).size(), 0) << "the mail program still reads it";
    EXPECT_EQ(frame->currentDocumentPath(), QString()) << "the lesson keeps having no file";
    VARIANT_BOOL dirty = VARIANT_FALSE;
    lesson->IsDirty(&dirty);
    EXPECT_NE(dirty, VARIANT_FALSE) << "the copy does not count as saving the lesson";
    QStringList used = readRecentFiles(recentFilesPath());
    // Blank entries do not count as used files.
    used.removeAll(QString());
    EXPECT_TRUE(used.isEmpty());

    // A lesson with its own file and unsaved work: saved under its own name first.
    const QString own = file(u"lessons/river.tev"_qs);
    QDir().mkpath(QFileInfo(own).path());
    ASSERT_EQ(frame->FileSaveAs(nullptr, own), S_OK);
    const qint64 savedSize = QFileInfo(own).size();
    // The file is emptied on disk so that its size shows whether the command saved it: it can only
    // return to savedSize by being written again.
    QFile::resize(own, 0);
    lesson->SetDirty(VARIANT_TRUE);
    // Without the reset the wait below would end at once on the first mail's result.
    result.reset();
    EXPECT_TRUE(frame->OnFrameCommand(35363));
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(QFileInfo(own).size(), savedSize) << "the teacher's file was saved first";
    EXPECT_EQ(frame->currentDocumentPath(), own);
    lesson->IsDirty(&dirty);
    // Saving under its own name clears the mark, unlike the copy made for the unsaved lesson
    // above.
    EXPECT_EQ(dirty, VARIANT_FALSE);
}

} // namespace
