// The presentation's document operations: their answers, their notices, what
// close leaves behind, old documents, and large files that a second save
// does not write again.
#include "StorageTestKit.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/storage/KpDocumentContainer.h"
#include "platform/win/KpKnownFolders.h"

using namespace kpstore;

namespace {

// Notices (DISPID 9) as "type:parameter", other events left out.
class NoticeRecorder
    : public kp::ComObject<NoticeRecorder, _IPresentationEvents, kp::Via<IDispatch, _IPresentationEvents>> {
public:
    // In order of arrival. The parameter is cut down to its file name so that expectations do not
    // depend on the temporary folder; an empty path leaves just the type and a colon, as in
    // "BeforePresentationSave:".
    QStringList notices;
    // The type information calls answer with nothing, since the events are delivered by number
    // through Invoke.
    HRESULT GetTypeInfoCount(UINT* c) override {
        if (c) *c = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        // All notices arrive under this one id, whatever its name suggests, and are told apart by
        // the text in their first argument. Other events get S_OK and are dropped, so the lists in
        // the tests hold notices only.
        if (id != kp::presentation_events::PresentationQuit || !params || params->cArgs < 2) return S_OK;
        // IDispatch passes arguments in reverse, so the first one is last in rgvarg. With two
        // arguments the type is rgvarg[1] and the parameter rgvarg[0].
        const QString type = params->rgvarg[params->cArgs - 1].toText().value_or(QString());
        const QString parameter = params->rgvarg[params->cArgs - 2].toText().value_or(QString());
        notices << type + ":" + QFileInfo(parameter).fileName();
        return S_OK;
    }
};

// The base class is built first, so the presentation exists when the constructor subscribes. On
// the way out the destructor body unsubscribes before the recorder and the presentation are
// released.
struct Fixture : DocumentFixture {
    kp::ComPtr<NoticeRecorder> notices = NoticeRecorder::create();
    DWORD noticeCookie = 0;
    Fixture() { presentation->m_events.Advise(static_cast<IDispatch*>(notices.get()), &noticeCookie); }
    ~Fixture() { presentation->m_events.Unadvise(noticeCookie); }
};

// MD5 of the raw (still encrypted) bytes of an entry as stored: unchanged
// when the entry was left as it was, different when it was written again.
QByteArray storedBytesDigest(const QString& container, const QString& entry) {
    QByteArray out;
    // A local zip header has 30 fixed bytes, with the lengths of the name and of the extra field
    // as two 16-bit numbers at offsets 26 and 28. The data starts after all of these. The lengths
    // are read from the local header because its extra field may differ in length from the one in
    // the directory.
    const char* script =
        "import sys, zipfile, hashlib, struct\n"
        "z = zipfile.ZipFile(sys.argv[1]); i = z.getinfo(sys.argv[2])\n"
        "f = open(sys.argv[1], 'rb'); f.seek(i.header_offset); h = f.read(30)\n"
        "n, m = struct.unpack('<HH', h[26:30]); f.seek(i.header_offset + 30 + n + m)\n"
        "print(hashlib.md5(f.read(i.compress_size)).hexdigest())\n";
    // Empty when Python fails or the entry is missing. Two such answers would compare equal, so a
    // caller should check first that a digest is not empty.
    if (run("python3", {"-c", script, container, entry}, &out) != 0) return {};
    return out.trimmed();
}

} // namespace

TEST(ContainerOperations, AnswersAndNoticesOfSaveAndSaveAs) {
    kptest::TempRoot root;
    Fixture f;
    f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    const QString tev = root.file("a.tev"), dpb = root.file("b.DPB"), pdf = root.file("c.pdf");

    EXPECT_EQ(f.ip()->FileSave(), E_FAIL) << "no path yet";
    EXPECT_EQ(f.ip()->FileSaveAs(QString()), E_FAIL);
    // An extension other than those of the document formats is answered with S_OK but handled as
    // nothing to do: no file and no notices.
    EXPECT_EQ(f.ip()->FileSaveAs(pdf), S_OK);
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "another extension writes nothing";
    EXPECT_TRUE(f.notices->notices.isEmpty());

    ASSERT_EQ(f.ip()->FileSaveAs(tev), S_OK);
    // The first notice carries the path the document had before the save, which is still empty
    // here. The second carries the new one.
    EXPECT_EQ(f.notices->notices, QStringList({"BeforePresentationSave:", "AfterPresentationSave:a.tev"}));
    f.notices->notices.clear();
    const QByteArray written = readFile(tev);
    // S_FALSE counts as success for SUCCEEDED(), so a caller has to compare with S_OK to learn
    // whether a file was written.
    EXPECT_EQ(f.ip()->FileSave(), S_FALSE) << "not dirty";
    EXPECT_EQ(readFile(tev), written);
    EXPECT_TRUE(f.notices->notices.isEmpty());

    f.ip()->SetDirty(VARIANT_TRUE);
    ASSERT_EQ(f.ip()->FileSave(), S_OK);
    EXPECT_EQ(f.notices->notices, QStringList({"BeforePresentationSave:a.tev", "AfterPresentationSave:a.tev"}));
    f.notices->notices.clear();

    // A dual-board copy keeps the same entries under its own stem.
    ASSERT_EQ(f.ip()->FileSaveAs(dpb), S_OK);
    // The inner names follow the new container, so a document saved before as a.tev now holds
    // b.xml and b.cnd. The upper-case extension DPB is accepted.
    const auto stored = entries(dpb);
    EXPECT_TRUE(stored.count("b.xml") && stored.count("b.cnd"));
    QString path;
    f.ip()->get_PathName(&path);
    EXPECT_EQ(path, dpb);
    f.notices->notices.clear();

    // Failing saves: a dual-board save-as sends both notices, a plain one only the first.
    QDir().mkpath(root.file("blocked.tev"));  // a folder where the file should go
    QDir().mkpath(root.file("blocked.dpb"));
    // A folder of that name already exists, so the file cannot be put in place. The notice shows
    // b.DPB, the current path, and not the target that was asked for.
    EXPECT_EQ(f.ip()->FileSaveAs(root.file("blocked.tev")), E_FAIL);
    EXPECT_EQ(f.notices->notices, QStringList({"BeforePresentationSave:b.DPB"}));
    f.notices->notices.clear();
    EXPECT_EQ(f.ip()->FileSaveAs(root.file("blocked.dpb")), E_FAIL);
    EXPECT_EQ(f.notices->notices, QStringList({"BeforePresentationSave:b.DPB", "AfterPresentationSave:b.DPB"}));
    f.ip()->get_PathName(&path);
    EXPECT_EQ(path, dpb) << "a failed save-as keeps the path";
}

TEST(ContainerOperations, NewOpenAndCloseLeaveNothingBehind) {
    kptest::TempRoot root;
    const QString container = root.file("lesson.tev");
    {
        Fixture f;
        SampleLesson lesson(root.path(), f);
        ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
    }
    Fixture f;
    ASSERT_EQ(f.ip()->FileNew(), S_OK);
    EXPECT_EQ(f.slides()->visible().size(), 1u);
    EXPECT_EQ(f.notices->notices, QStringList({"BeforePresentationNew:", "AfterPresentationNew:"}));
    // The new lesson's first page is nothing to undo: an undo keeps it.
    VARIANT_BOOL canUndo = VARIANT_TRUE;
    f.ip()->IsUndoCommand(&canUndo);
    EXPECT_EQ(canUndo, 0);
    f.ip()->UndoCommand();
    EXPECT_EQ(f.slides()->visible().size(), 1u) << "undo took the new lesson's only page";
    f.notices->notices.clear();
    // Closing sends notices too. They are cleared on the next line so that the list after the open
    // starts empty.
    ASSERT_EQ(f.ip()->FileClose(), S_OK);
    f.notices->notices.clear();

    ASSERT_EQ(f.ip()->FileOpen(container), S_OK);
    EXPECT_EQ(f.notices->notices, QStringList({"BeforePresentationOpen:lesson.tev",
                                               "NotifyPresentationStyle:BrevBoardPro",
                                               "AfterPresentationOpen:lesson.tev"}));
    // Read while the document is open, because the close is expected to delete the folder and the
    // check afterwards needs its path.
    const QString folder = f.presentation->extractionFolder();
    ASSERT_TRUE(QFileInfo(folder).isDir());
    f.notices->notices.clear();
    ASSERT_EQ(f.ip()->FileCloseLast(), S_OK);
    EXPECT_EQ(f.notices->notices, QStringList({"PresentationQuit:lesson.tev"}));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(f.slides()->visible().size(), 0u);
    EXPECT_EQ(f.presentation->commandBuffer()->Local().Count(), 0);
    // Starts as -1, the value of VARIANT_TRUE, so the zero checked below must have been written by
    // the call.
    VARIANT_BOOL undo = -1;
    f.ip()->IsUndoCommand(&undo);
    EXPECT_EQ(undo, 0);
    QString path;
    f.ip()->get_PathName(&path);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(listTree(root.path()).filter(".Directory").size(), 0);
    // The container is untouched by open and close.
    EXPECT_EQ(entries(container).size(), 6u);
}

TEST(ContainerOperations, AnOldDocumentIsReadWithItsSlideBase) {
    kptest::TempRoot root;
    const QString pack = root.file("pack");
    // SlideBase appears twice with different values, so the result tells which one was read: 7
    // from DataManager or 99 from Slides. The text has no Tev-Version attribute, and that is what
    // selects the older place.
    writeFile(pack + "/old.xml",
              "<?xml version='1.0'?><WorkSpace><DataManager SlideBase=\"7\" ShowSlideID=\"1\" PresentationStyle=\"2\" "
              "FileTagsInfo=\"a|$|1|$|b|$|2|$|\"><Slides SlideBase=\"99\"><Slide ID=\"1\"/><Slide ID=\"2\"/></Slides>"
              "</DataManager></WorkSpace>");
    const QString container = root.file("old.tev");
    QByteArray out;
    // The option -j drops the folders from the entry name and -P encrypts with the document
    // password. The open thus also has to cope with an archive from an ordinary zip tool.
    ASSERT_EQ(run("zip", {"-j", "-P", password(), container, pack + "/old.xml"}, &out), 0) << out.toStdString();
    Fixture f;
    // Set before the open to create a conflict. The text "a|$|1|$|b|$|2|$|" reads as a=1 and b=2;
    // the tag already present wins, so a stays "kept" and only b is added.
    f.presentation->fileSetTag("a", "kept");
    ASSERT_EQ(f.ip()->FileOpen(container), S_OK);
    EXPECT_EQ(f.slides()->slideBase(), 7) << "read from DataManager for a document without a version";
    EXPECT_EQ(f.slides()->visible().size(), 2u);
    EXPECT_EQ(f.presentation->presentationStyle(), 2);
    EXPECT_TRUE(f.notices->notices.contains("NotifyPresentationStyle:BrevBoardDual"));
    EXPECT_EQ(f.presentation->fileTags(), (std::map<QString, QString>{{"a", "kept"}, {"b", "2"}}));
    uint64_t id = 0;
    f.presentation->get_NetID(&id);
    EXPECT_NE(id, 0u) << "a document without an id gets a fresh one";
}

TEST(ContainerOperations, ALargeUnchangedAttachmentIsNotWrittenAgain) {
    kptest::TempRoot root;
    const QString container = root.file("lesson.tev");
    Fixture f;
    SampleLesson lesson(root.path(), f);
    ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
    // Digests of the three kinds of entry before the second save: a large file, a small one and
    // the document XML.
    const QByteArray bigBefore = storedBytesDigest(container, "film.mp4");
    const QByteArray smallBefore = storedBytesDigest(container, "worksheet.pdf");
    const QByteArray xmlBefore = storedBytesDigest(container, "lesson.xml");
    ASSERT_FALSE(bigBefore.isEmpty());
    // Without the dirty flag FileSave would answer S_FALSE and write nothing, and the unchanged
    // digests would prove nothing.
    f.ip()->SetDirty(VARIANT_TRUE);
    ASSERT_EQ(f.ip()->FileSave(), S_OK);
    EXPECT_EQ(storedBytesDigest(container, "film.mp4"), bigBefore);
    EXPECT_EQ(storedBytesDigest(container, "worksheet.pdf"), smallBefore) << "unchanged files are kept as stored";
    EXPECT_NE(storedBytesDigest(container, "lesson.xml"), xmlBefore) << "the document XML is always written anew";
    // A changed large file of the same size is written again.
    writeFile(lesson.big, randomBytes(lesson.bigBytes.size(), 77));
    f.ip()->SetDirty(VARIANT_TRUE);
    ASSERT_EQ(f.ip()->FileSave(), S_OK);
    EXPECT_NE(storedBytesDigest(container, "film.mp4"), bigBefore);
    // A different digest only shows that the entry was written again. This reads it back and makes
    // sure that it holds the new film.
    EXPECT_EQ(entries(container).at("film.mp4"), readFile(lesson.big));
}

TEST(ContainerOperations, WhenNoFolderCanBeMadeBesideTheDocumentTheTemporaryFolderIsUsed) {
    kptest::TempRoot root;
    // A file name so long that no longer name fits beside it.
    const QString container = root.file(QString(236, 'n') + ".tev");
    {
        Fixture f;
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, root.file("sky.png"), nullptr);
        // The slide already names this picture, but the file only has to exist by the time of the
        // save, which packs it into the container.
        writeFile(root.file("sky.png"), "sky");
        ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
    }
    Fixture f;
    ASSERT_EQ(f.ip()->FileOpen(container), S_OK);
    const QString folder = f.presentation->extractionFolder();
    const QString temp = kp::win::knownFolder(kp::win::KnownFolder::Temp);
    // The folder normally lies beside the document, so a path below the temporary folder shows
    // that the fallback was taken.
    EXPECT_TRUE(folder.startsWith(temp + "/")) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(".Directory"));
    EXPECT_EQ(readFile(f.slides()->visible()[0]->backgroundFile()), "sky");
    ASSERT_EQ(f.ip()->FileClose(), S_OK);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "close removes the folder it used";
}

TEST(ContainerOperations, StyleAndTagsFollowTheDualBoardBuild) {
    kptest::TempRoot root;
    // BO_Twinpane decides both results. Off gives style 1 and drops the dual-board tag even if it
    // was set; on gives style 2 and keeps it.
    const struct {
        bool twinpane;
        bool tagged;
        const char* style;
        bool dualTagKept;
    } cases[] = {
        {false, false, "PresentationStyle=\"1\"", false},
        {false, true, "PresentationStyle=\"1\"", false},
        {true, true, "PresentationStyle=\"2\"", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        Fixture f;
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        // The option has to be set before the save, because the style and the tags are settled
        // when the document is written.
        f.presentation->SetBuildOption("BO_Twinpane", c.twinpane);
        if (c.tagged) f.presentation->fileSetTag("DUAL_BOARD_INFORMATION", "pair");
        // n goes up here, so the messages below count from 1: a failure reported as 1 belongs to
        // d0.tev.
        const QString container = root.file(QStringLiteral("d%1.tev").arg(n++));
        ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
        const QString xml = QString::fromUtf8(entries(container)[QFileInfo(container).completeBaseName() + ".xml"]);
        EXPECT_TRUE(xml.contains(c.style)) << n;
        EXPECT_EQ(xml.contains("DUAL_BOARD_INFORMATION"), c.dualTagKept) << n;
        // The tag is checked in the open document as well as in the XML: a save without the option
        // removes it from the presentation itself.
        EXPECT_EQ(f.presentation->fileTags().count("DUAL_BOARD_INFORMATION") == 1, c.dualTagKept) << n;
        // A document without tags writes neither tag list.
        if (!c.tagged) {
            EXPECT_FALSE(xml.contains("FileTagsInfo")) << n;
            EXPECT_FALSE(xml.contains("AttchFileTagsInfo")) << n;
        }
    }
}
