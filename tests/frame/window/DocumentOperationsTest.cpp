// The frame's document operations on real documents in a temporary data
// root: what each answers, the event the plug-ins get, and the recent-file
// list in "RecentUseFile.xml" (reloaded before every change, five entries,
// the auto-save folder and the mail attachment left out).
#include "frame/KpRecentFiles.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpDocumentStubs.h"

#include <QDir>
#include <QStatusBar>
#include <algorithm>
#include <QFile>

using namespace kp::frame;

namespace {

// A document that answers its file calls as told and records which close it got.
class ClosingDocument : public kp::ComObject<ClosingDocument, kptest::PresentationStub> {
public:
    HRESULT FileClose() override { calls << QStringLiteral("close"); return answer; }
    HRESULT FileCloseLast() override { calls << QStringLiteral("closeLast"); return answer; }
    HRESULT get_NetID(uint64_t* id) override { *id = 0xFFFFFFFFFFFFFFFEull; return S_OK; }
    HRESULT answer = S_OK;
    QStringList calls;
};

QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

class DocumentOperations : public kptest::FrameFixture {
protected:
    QStringList used() const {
        QStringList list = readRecentFiles(recentFilesPath());
        list.removeAll(QString());
        return list;
    }
};

TEST_F(DocumentOperations, SaveOpenAndCloseFireTheirEventsAndKeepTheRecentList) {
    CKpMFCMainFrame* frame = makeFrame();
    const QString lesson = file("Lessons/Lesson.tev");
    QDir().mkpath(file("Lessons"));

    ASSERT_EQ(frame->FileSaveAs(nullptr, lesson), S_OK);
    EXPECT_TRUE(QFileInfo(lesson).size() > 0) << "a real document was written";
    // The mail attachment is saved and announced, but is no recent file.
    const QString attachment = mailAttachmentPath(dataFolder());
    EXPECT_EQ(frame->FileSaveAs(nullptr, attachment), S_OK);
    // FileSave records the path the caller names, whatever the document's own path is.
    EXPECT_TRUE(SUCCEEDED(frame->FileSave(nullptr, u"/elsewhere/Named.tev"_qs)));
    ASSERT_EQ(frame->FileOpen(nullptr, lesson), S_OK);
    // A copy in the auto-save folder opens, but stays out of the list.
    const QString autoSaved = dataFolder() + u"AutoSave/Lesson-1.tev"_qs;
    QDir().mkpath(dataFolder() + u"AutoSave"_qs);
    ASSERT_TRUE(QFile::copy(lesson, autoSaved));
    ASSERT_EQ(frame->FileOpen(nullptr, autoSaved), S_OK);
    // A file that is not there: its failure, no event, no list change.
    EXPECT_TRUE(FAILED(frame->FileOpen(nullptr, file("missing.tev"))));
    EXPECT_EQ(frame->FileNew(), S_OK);
    EXPECT_EQ(frame->FireFileChange(), S_OK);

    EXPECT_EQ(m_events->fileEvents,
              (QStringList{u"FileSaveas|"_qs + lesson, u"FileSaveas|"_qs + attachment, u"FileSave|"_qs,
                           u"FileOpen|"_qs + lesson, u"FileOpen|"_qs + autoSaved, u"FileNew|"_qs, u"FileChange|"_qs}));
    EXPECT_EQ(used(), (QStringList{lesson, u"/elsewhere/Named.tev"_qs}));
    EXPECT_EQ(frame->GetRecentFiles().size(), kRecentFileCount);
    EXPECT_EQ(frame->GetRecentFiles().first(), lesson);
}

TEST_F(DocumentOperations, CloseEmptiesTheSingleDocumentUnlessForcedAndAlwaysAnnounces) {
    const struct {
        bool multiFile, force;
        HRESULT answer;
        const char* call;
    } cases[] = {
        {false, false, S_OK, "closeLast"},
        {false, true, S_OK, "close"},
        {true, false, S_OK, "close"},
        {false, false, E_FAIL, "closeLast"}, // a failing close is still announced
    };
    for (const auto& c : cases) {
        CKpMFCMainFrame* frame = makeFrame(c.multiFile);
        auto doc = ClosingDocument::create();
        doc->answer = c.answer;
        m_events->fileEvents.clear();
        m_events->netIds.clear();
        EXPECT_EQ(frame->FileClose(doc.get(), c.force), S_FALSE);
        EXPECT_EQ(doc->calls, QStringList{QString::fromLatin1(c.call)});
        EXPECT_EQ(m_events->fileEvents, QStringList{u"FileClose|"_qs});
        EXPECT_EQ(m_events->netIds, QStringList{u"-2"_qs}) << "the unsigned id as a signed number";
        // FileCloseLast announces only what succeeded.
        m_events->fileEvents.clear();
        EXPECT_EQ(frame->FileCloseLast(doc.get()), c.answer);
        EXPECT_EQ(m_events->fileEvents.size(), SUCCEEDED(c.answer) ? 1 : 0);
    }
}

TEST_F(DocumentOperations, WithoutADocumentNothingHappens) {
    CKpMFCMainFrame frame; // never created: no document
    EXPECT_EQ(frame.FileNew(), E_POINTER);
    EXPECT_EQ(frame.FileOpen(nullptr, file("a.tev")), E_POINTER);
    EXPECT_EQ(frame.FileSave(nullptr, file("a.tev")), E_POINTER);
    EXPECT_EQ(frame.FileSaveAs(nullptr, file("a.tev")), E_POINTER);
    EXPECT_EQ(frame.FileClose(nullptr, true), E_POINTER);
    EXPECT_EQ(frame.FileCloseLast(nullptr), E_POINTER);
    EXPECT_EQ(frame.FireFileChange(), E_POINTER);
    EXPECT_TRUE(m_events->fileEvents.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(recentFilesPath()));
}

TEST_F(DocumentOperations, RecentListMovesReusedFilesUpAndKeepsFive) {
    CKpMFCMainFrame frame;
    for (const char* p : {"/d/1.tev", "/d/2.tev", "/d/3.tev", "/d/4.tev", "/d/5.tev"})
        frame.addRecentFile(QString::fromLatin1(p));
    EXPECT_EQ(used(), (QStringList{"/d/5.tev", "/d/4.tev", "/d/3.tev", "/d/2.tev", "/d/1.tev"}));
    frame.addRecentFile(u"/d/3.tev"_qs); // third becomes first, the rest keep their order
    EXPECT_EQ(used(), (QStringList{"/d/3.tev", "/d/5.tev", "/d/4.tev", "/d/2.tev", "/d/1.tev"}));
    frame.addRecentFile(u"/d/6.tev"_qs); // a sixth drops the oldest
    EXPECT_EQ(used(), (QStringList{"/d/6.tev", "/d/3.tev", "/d/5.tev", "/d/4.tev", "/d/2.tev"}));
    frame.addRecentFile(u"/D/4.TEV"_qs); // same file in other letters: one entry, newest spelling
    EXPECT_EQ(used(), (QStringList{"/D/4.TEV", "/d/6.tev", "/d/3.tev", "/d/5.tev", "/d/2.tev"}));

    // Another writer (the main-frame object's document events) changed the file: its entry stays.
    QStringList other = readRecentFiles(recentFilesPath());
    other = withRecentFile(other, u"/other/Aid.tev"_qs);
    ASSERT_TRUE(writeRecentFiles(recentFilesPath(), other));
    frame.documentOpened(u"/d/7.tev"_qs);
    EXPECT_EQ(used(), (QStringList{"/d/7.tev", "/other/Aid.tev", "/D/4.TEV", "/d/6.tev", "/d/3.tev"}));

    // The file: root "RecentUseFile", section "File", exactly five named texts in order.
    kp::xml::Document doc;
    ASSERT_TRUE(doc.loadFile(recentFilesPath()));
    ASSERT_EQ(doc.documentElement().tagName(), u"RecentUseFile");
    const kp::xml::Element section = doc.documentElement().firstChildElement(u"File"_qs);
    ASSERT_FALSE(section.isNull());
    ASSERT_EQ(section.attributeCount(), 5);
    EXPECT_EQ(section.attributeOr(u"FileOne"_qs, {}), u"/d/7.tev");
    EXPECT_EQ(section.attributeOr(u"FileFive"_qs, {}), u"/d/3.tev");
}

TEST_F(DocumentOperations, BadRecentFilesReadAsWhatCanBeUsed) {
    const struct {
        const char* name;
        QByteArray content;
        QStringList expected;
    } cases[] = {
        {"repeated and empty entries",
         "<RecentUseFile><File FileOne=\"/a.tev\" FileTwo=\"\" FileThree=\"/A.TEV\" FileFour=\"/b.tev\"/></RecentUseFile>",
         {"/a.tev", "/b.tev"}},
        {"entries as child elements", "<RecentUseFile><File><FileOne>/c.tev</FileOne></File></RecentUseFile>", {"/c.tev"}},
        {"not XML", "FileOne=/x.tev", {}},
        {"another root", "<Settings><File FileOne=\"/x.tev\"/></Settings>", {}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(recentFilesPath(), c.content);
        const QStringList list = readRecentFiles(path);
        EXPECT_EQ(list.size(), kRecentFileCount) << c.name;
        QStringList usedOnes = list;
        usedOnes.removeAll(QString());
        EXPECT_EQ(usedOnes, c.expected) << c.name;
        // The next use repairs the file: no repeated entry, nothing in use lost.
        CKpMFCMainFrame frame;
        frame.addRecentFile(u"/new.tev"_qs);
        QStringList after = readRecentFiles(path);
        after.removeAll(QString());
        EXPECT_EQ(after, QStringList{u"/new.tev"_qs} + c.expected) << c.name;
    }
    EXPECT_TRUE(readRecentFiles(file("nowhere/RecentUseFile.xml")).join(QString()).isEmpty());
}

TEST(RecentFilePaths, AutoSaveFolderAndMailAttachment) {
    const QString data = u"/srv/Data/M/"_qs;
    const struct {
        const char* path;
        bool autoSave, attachment;
    } cases[] = {
        {"/srv/Data/M/AutoSave/a.tev", true, false},
        {"/srv/data/m/autosave/a.tev", true, false},
        {"\\srv\\Data\\M\\AutoSave\\a.tev", true, false},
        {"/srv/Data/M//AutoSave/a.tev", true, false},
        {"/srv/Data/M/AutoSave/deeper/a.tev", false, false},
        {"/srv/Data/M/a.tev", false, false},
        {"/srv/Data/M/EMAILWithTev.tev", false, true},
        {"/srv/Data/M/emailwithtev.TEV", false, true},
        {"/srv/Data/M/Other/EMAILWithTev.tev", false, false},
        {"/srv/Data/M/Temp/EMAILWithTev.tev", false, true},
        {"\\srv\\Data\\M\\temp\\EMAILWithTev.tev", false, true},
        {"/srv/Data/M/Temp/EMAILWithPDF.pdf", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInAutoSaveFolder(QString::fromLatin1(c.path), data), c.autoSave) << c.path;
        EXPECT_EQ(isMailAttachmentPath(QString::fromLatin1(c.path), data), c.attachment) << c.path;
    }
}

} // namespace

// A recent-file entry opens the lesson it shows, even when the list changed
// behind the menu (another lesson opened elsewhere); a lesson gone is named.
TEST_F(DocumentOperations, ARecentEntryOpensTheLessonItShowsAfterTheListChanged) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    QStringList shown;
    for (const char* name : {"a", "b", "c", "d", "e"}) shown << file(QStringLiteral("gone/%1.tev").arg(QLatin1String(name)));
    ASSERT_TRUE(writeRecentFiles(recentFilesPath(), shown));
    frame->RefreshCommandPopup(35377); // the menu as the teacher opens it
    QStringList changed = shown;
    std::reverse(changed.begin(), changed.end());
    ASSERT_TRUE(writeRecentFiles(recentFilesPath(), changed));
    frame->OnFrameCommand(35605); // the fourth entry shown
    const QString notice = frame->window()->statusBar()->currentMessage();
    EXPECT_TRUE(notice.contains(shown[3])) << notice.toStdString();
    EXPECT_FALSE(notice.contains(changed[3])) << notice.toStdString();
}
