// Saving a lesson and opening it again: entries, clash names, attachments,
// tags, the recorded commands, and the same document written a second time.
#include "StorageTestKit.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/storage/KpDocumentContainer.h"
#include "helpers/KpHelperPath.h"

#include <QRegularExpression>

using namespace kpstore;

namespace {

// The document XML with every attachment attribute cut to its file names,
// so documents written from different folders compare.
QString comparableXml(const QByteArray& bytes) {
    // Elements act as handles into d: the edits below go through copies in a list and still have
    // to show up in d.toString().
    kp::xml::Document d;
    // EXPECT is used because ASSERT returns without a value and cannot compile in a function that
    // returns a string.
    EXPECT_TRUE(d.loadBytes(bytes));
    QList<kp::xml::Element> all = d.documentElement().elementsByTagName("*");
    // The root is added by hand so that its own attributes are cut as well.
    all << d.documentElement();
    for (const kp::xml::Element& e : all)
        for (const char* name : {"MultiMediaFile", "DrawTexture", "FillTexture"}) {
            const std::optional<QString> v = e.attribute(QString::fromLatin1(name));
            if (!v) continue;
            // One attribute can hold several paths joined by '|'. Each is cut on its own and the
            // order is kept, so a reordered list still shows up as a difference.
            QStringList parts = v->split('|');
            for (QString& p : parts) p = KpHelperPath::GetFileName(p, true);
            e.setAttribute(QString::fromLatin1(name), parts.join('|'));
        }
    kp::xml::Element dm = d.documentElement().firstChildElement("DataManager");
    QString tags = dm.attributeOr("AttchFileTagsInfo", {});
    // The match is greedy but stops at the separators '|' and '$', so each path loses its folders
    // separately: "Sheet|$|/tmp/x/worksheet.pdf|$|" becomes "Sheet|$|worksheet.pdf|$|". A key
    // containing a slash would be cut too.
    tags.replace(QRegularExpression("[^|$]*/"), QString());
    dm.setAttribute("AttchFileTagsInfo", tags);
    return d.toString();
}

// The map iterates in key order, so the result is sorted by QString's operator< and not in the
// order of the archive. Expected lists have to be in that same order.
QStringList names(const std::map<QString, QByteArray>& m) {
    QStringList out;
    for (const auto& [k, v] : m) out << k;
    return out;
}

// Uses the same operator< as the map keys. The expected lists need it because a clash name begins
// with digest digits, whose place among the other names is not known beforehand.
QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

// Gives one string per visible slide, also for a slide without a background, so index i belongs to
// slide i.
QStringList slideBackgrounds(CKpSlides* slides) {
    QStringList out;
    for (CKpSlide* s : slides->visible()) {
        out << s->backgroundFile();
    }
    return out;
}

} // namespace

TEST(ContainerRoundTrip, LessonWithClashingAndLargeAttachmentsSurvivesTwoSaves) {
    kptest::TempRoot root;
    const QString first = root.file("lessons/lesson.tev");
    const QString second = root.file("copies/again.tev");
    QDir().mkpath(root.file("lessons"));
    QDir().mkpath(root.file("copies"));
    std::map<QString, QByteArray> saved;
    QString clash;
    uint64_t netId = 0;
    {
        // The first document lives only in this block. What the later steps compare with (saved,
        // clash, netId) is declared outside, and the document is closed before the file is opened
        // again.
        DocumentFixture f;
        SampleLesson lesson(root.path(), f);
        f.presentation->get_NetID(&netId);
        ASSERT_EQ(f.ip()->FileSaveAs(first), S_OK);
        QString path;
        f.ip()->get_PathName(&path);
        EXPECT_EQ(path, first);
        // Starts as -1, which is VARIANT_TRUE, so the 0 expected below can only come from the
        // call.
        VARIANT_BOOL dirty = -1;
        f.ip()->IsDirty(&dirty);
        EXPECT_EQ(dirty, 0);
        saved = entries(first);
        // The later of the two pic.png paths (sorted) takes the MD5 name.
        clash = kp::storage::ClashName(lesson.b);
        // 32 hexadecimal digits of the MD5 plus the four characters of ".png".
        EXPECT_EQ(clash.size(), 36);
        // The XML and the commands take their base name from the target file, hence "lesson.xml"
        // here and "again.xml" after the second save. The attachments keep their own names except
        // for the one that clashes.
        EXPECT_EQ(names(saved),
                  sorted({clash, "film.mp4", "lesson.cnd", "lesson.xml", "pic.png", "worksheet.pdf"}));
        EXPECT_EQ(saved["pic.png"], lesson.aBytes);
        EXPECT_EQ(saved[clash], lesson.bBytes);
        EXPECT_EQ(saved["film.mp4"], lesson.bigBytes);
        EXPECT_EQ(saved["worksheet.pdf"], lesson.attachedBytes);
        // The XML names the clash name in the folder of the renamed file.
        const QString xml = QString::fromUtf8(saved["lesson.xml"]);
        EXPECT_TRUE(xml.contains(KpHelperPath::GetFolder(lesson.b) + clash)) << xml.toStdString();
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.left(60).toStdString();
        EXPECT_TRUE(xml.contains("Tev-Version=\"5\""));
        EXPECT_TRUE(xml.contains("PresentationStyle=\"1\""));
        EXPECT_TRUE(xml.contains("FileTagsInfo=\"Subject|$|Geography|$|\""));
        EXPECT_TRUE(saved["lesson.cnd"].contains("CommandPump"));
        // No working file is left beside the document.
        EXPECT_EQ(listTree(root.file("lessons")), QStringList({"lesson.tev"}));
    }
    {
        DocumentFixture g;
        ASSERT_EQ(g.ip()->FileOpen(first), S_OK);
        const QString folder = g.presentation->extractionFolder();
        // extractionFolder() has no trailing slash while ExtractionFolderOf() ends in one. Code
        // that appends a file name has to know which of the two it holds.
        EXPECT_EQ(folder + "/", kp::storage::ExtractionFolderOf(first));
        ASSERT_EQ(g.slides()->visible().size(), 3u);
        uint64_t id = 0;
        g.presentation->get_NetID(&id);
        EXPECT_EQ(id, netId);
        const QStringList backgrounds = slideBackgrounds(g.slides());
        // The paths now point into the extraction folder, no longer to the files the lesson was
        // built from. The second slide gets the clash name, so both pictures once called pic.png
        // stay apart.
        EXPECT_EQ(backgrounds, QStringList({folder + "/pic.png", folder + "/" + clash, folder + "/film.mp4"}));
        EXPECT_EQ(readFile(backgrounds[1]), saved[clash]);
        EXPECT_EQ(readFile(backgrounds[2]), saved["film.mp4"]);
        QString tag;
        EXPECT_EQ(g.presentation->fileGetTag("Subject", &tag), S_OK);
        EXPECT_EQ(tag, "Geography");
        // The cast selects the GetTag of the attached-file tags, a separate list from the file
        // tags read above. Its value is a path, so it too must have moved to the extraction
        // folder.
        static_cast<IKpAttachTags*>(g.presentation.get())->GetTag("Sheet", &tag);
        EXPECT_EQ(tag, folder + "/worksheet.pdf");
        // The group with its two children came back.
        const auto items = g.slides()->visible()[0]->itemList()->items(CKpPrimitiveItems::List::Shown);
        // Exactly one shown item is expected: the group's children must not turn up beside it as
        // items of the slide.
        ASSERT_EQ(items.size(), 1u);
        kp::ComPtr<IKpGroupItem> group = kp::query<IKpGroupItem>(items[0]);
        EXPECT_TRUE(group);
        // The recorded commands were read into the history.
        EXPECT_GT(g.presentation->commandBuffer()->Local().Count(), 0);
        // From here to the end of the block this name hides the TempRoot of the test. The save
        // below still works because its path, second, was built at the top.
        kp::xml::Element root;
        g.ip()->GetXMLDocRootElement(&root);
        EXPECT_EQ(root.tagName(), "WorkSpace");
        // The presentation keeps the document's header, not what the slides
        // read: the slides element without its content.
        const kp::xml::Element dataManager = root.firstChildElement("DataManager");
        EXPECT_EQ(dataManager.attributeOr("Tev-Version", QString()), "5");
        const kp::xml::Element slidesElement = dataManager.firstChildElement("Slides");
        EXPECT_FALSE(slidesElement.isNull());
        EXPECT_TRUE(slidesElement.firstChildElement().isNull());

        // Nothing was edited since the open, so the changed state is set by hand before the second
        // save.
        g.ip()->SetDirty(VARIANT_TRUE);
        ASSERT_EQ(g.ip()->FileSaveAs(second), S_OK);
    }
    const std::map<QString, QByteArray> again = entries(second);
    // The clash name survives although the attachments now come from one folder: there they are
    // already called pic.png and the digest name, which no longer clash, so neither is renamed
    // again.
    EXPECT_EQ(names(again), sorted({clash, "again.cnd", "again.xml", "film.mp4", "pic.png", "worksheet.pdf"}));
    for (const QString& name : {clash, QString("film.mp4"), QString("pic.png"), QString("worksheet.pdf")})
        EXPECT_EQ(again.at(name), saved.at(name)) << name.toStdString();
    // The raw XML differs, since the first save names the source folders and the second the
    // extraction folder. Only the file names can be compared.
    EXPECT_EQ(comparableXml(again.at("again.xml")), comparableXml(saved.at("lesson.xml")));
    // Closing removed the extraction folder of the opened document.
    EXPECT_FALSE(QFileInfo::exists(kp::storage::ExtractionFolderOf(first)));
}

TEST(ContainerRoundTrip, IndependentReadersListAndExtractWhatWeWrite) {
    kptest::TempRoot root;
    const QString container = root.file("lesson.tev");
    DocumentFixture f;
    SampleLesson lesson(root.path(), f);
    ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
    const std::map<QString, QByteArray> ours = entries(container);

    QByteArray out;
    // Listing reads just the directory of the archive. The -t run after it decrypts each entry and
    // checks its CRC.
    ASSERT_EQ(run("unzip", {"-P", password(), "-l", container}, &out), 0) << out.toStdString();
    for (const auto& [name, bytes] : ours) EXPECT_TRUE(out.contains(name.toUtf8())) << name.toStdString();
    ASSERT_EQ(run("unzip", {"-P", password(), "-t", container}, &out), 0) << out.toStdString();

    const QString pyFolder = root.file("py");
    // With "-c", sys.argv[0] is "-c" itself, so the container, the folder and the password are
    // arguments 1 to 3. Bit 0 of flag_bits marks an encrypted entry. A failed assert ends Python
    // with a non-zero code, which the caller checks. Python's zipfile decrypts only the
    // traditional zip encryption, so entries in another scheme would fail at extractall.
    const char* script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert all(i.flag_bits & 1 for i in z.infolist()), 'every entry is encrypted'\n"
        "assert all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist())\n"
        "assert all('/' not in i.filename for i in z.infolist())\n"
        "z.extractall(sys.argv[2], pwd=sys.argv[3].encode())\n"
        "print(len(z.namelist()))\n";
    ASSERT_EQ(run("python3", {"-c", script, container, pyFolder, password()}, &out), 0) << out.toStdString();
    EXPECT_EQ(out.trimmed().toInt(), int(ours.size()));
    for (const auto& [name, bytes] : ours) EXPECT_EQ(readFile(pyFolder + "/" + name), bytes) << name.toStdString();

    ASSERT_EQ(run("python3", {"-m", "zipfile", "-l", container}, &out), 0) << out.toStdString();
    for (const auto& [name, bytes] : ours) EXPECT_TRUE(out.contains(name.toUtf8())) << name.toStdString();
    ASSERT_EQ(run("7z", {"t", "-p" + password(), container}, &out), 0) << out.toStdString();
    // A second save changes the archive in place of the first: still a sound zip.
    writeFile(lesson.attached, "a changed worksheet");
    // The save below has to replace both kinds of entry: the XML through this new slide and the
    // worksheet through its changed file on disk.
    f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    f.ip()->SetDirty(VARIANT_TRUE);
    ASSERT_EQ(f.ip()->FileSave(), S_OK);
    ASSERT_EQ(run("unzip", {"-P", password(), "-t", container}, &out), 0) << out.toStdString();
    // With -p the entry's bytes go to standard output, so out holds the content itself.
    ASSERT_EQ(run("unzip", {"-P", password(), "-p", container, "worksheet.pdf"}, &out), 0);
    EXPECT_EQ(out, "a changed worksheet");
    // Nobody reads it without the password.
    EXPECT_NE(run("unzip", {"-P", "not-the-password", "-t", container}, &out), 0);
}

TEST(ContainerRoundTrip, ThePasswordComesFromTheCanvasConfiguration) {
    kptest::TempRoot root;
    const QString defaultPassword = password();
    EXPECT_EQ(defaultPassword.size(), 17);
    EXPECT_TRUE(QRegularExpression("^[a-z0-9]{17}$").match(defaultPassword).hasMatch());
    writeFile(kp::storage::canvasConfigFile(), "[Documents]\nPassword=schsad9azgb6dmcrp\n");
    // The password was already asked for above, before the file existed. A value kept from that
    // first call would fail here.
    EXPECT_EQ(password(), "schsad9azgb6dmcrp");
    const QString container = root.file("lesson.tev");
    {
        DocumentFixture f;
        SampleLesson lesson(root.path(), f);
        ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
    }
    QByteArray out;
    EXPECT_EQ(run("unzip", {"-P", "schsad9azgb6dmcrp", "-t", container}, &out), 0) << out.toStdString();
    EXPECT_NE(run("unzip", {"-P", defaultPassword, "-t", container}, &out), 0);
    {
        DocumentFixture g;
        EXPECT_EQ(g.ip()->FileOpen(container), S_OK);
        EXPECT_EQ(g.slides()->visible().size(), 3u);
    }
    // An installation with the default cannot read it.
    QFile::remove(kp::storage::canvasConfigFile());
    DocumentFixture h;
    EXPECT_EQ(h.ip()->FileOpen(container), E_FAIL);
    EXPECT_EQ(h.slides()->visible().size(), 0u);
}

TEST(ContainerRoundTrip, AContainerMadeByInfoZipWithTheXmlInASubFolderOpens) {
    kptest::TempRoot root;
    const QString pack = root.file("pack");
    const QByteArray picture = randomBytes(2000, 9);
    // The container is made.tev but its XML is board.xml, so the XML cannot be found by the
    // container's name. The background is an absolute Windows path, of which only the file name
    // sky.png matches an entry. There is also no commands entry, and the open must succeed without
    // it.
    writeFile(pack + "/lesson/board.xml",
              "<?xml version='1.0' encoding='UTF-8'?><WorkSpace><DataManager Tev-Version=\"5\" "
              "PresentationNetID=\"77\"><Slides><Slide ID=\"1\" MultiMediaFile=\"C:\\Lessons\\media\\sky.png\"/>"
              "<Slide ID=\"2\"/></Slides></DataManager></WorkSpace>");
    writeFile(pack + "/media/sky.png", picture);
    const QString container = root.file("made.tev");
    QByteArray out;
    // zip runs inside pack, so the entries get relative names such as "media/sky.png".
    ASSERT_EQ(run("zip", {"-r", "-P", password(), container, "lesson", "media"}, &out, pack), 0) << out.toStdString();
    ASSERT_TRUE(entries(container).count("lesson/board.xml")) << "the XML lies in a sub-folder";

    DocumentFixture f;
    ASSERT_EQ(f.ip()->FileOpen(container), S_OK);
    ASSERT_EQ(f.slides()->visible().size(), 2u);
    uint64_t id = 0;
    f.presentation->get_NetID(&id);
    EXPECT_EQ(id, 77u);
    const QString background = slideBackgrounds(f.slides())[0];
    // The entry's sub-folder is dropped: "media/sky.png" is extracted directly into the extraction
    // folder.
    EXPECT_EQ(background, f.presentation->extractionFolder() + "/sky.png");
    EXPECT_EQ(readFile(background), picture);
}

TEST(ContainerRoundTrip, OpeningAgainReplacesTheExtractionFolder) {
    kptest::TempRoot root;
    const QString container = root.file("x.tev");
    {
        DocumentFixture f;
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
    }
    const QString folder = kp::storage::ExtractionFolderOf(container);
    // Plants a leftover, so the open below meets an existing folder. No slash is added because the
    // folder's name already ends in one.
    writeFile(folder + "stale.png", "left from before");
    DocumentFixture g;
    ASSERT_EQ(g.ip()->FileOpen(container), S_OK);
    // A commands entry is written even for a lesson whose only change was an added slide.
    EXPECT_EQ(listTree(folder), QStringList({"x.cnd", "x.xml"}));
    EXPECT_EQ(listTree(root.file("")).filter(".new-").size(), 0) << "no staging folder stays";
}

TEST(ContainerRoundTrip, TagTextsWithSeparatorsDoNotSurviveWhole) {
    // The expected pairs follow from splitting at any run of '|' and '$' and pairing up the
    // pieces. "key|$|va|lue|$|" gives key, va, lue, so the value is torn and "lue" becomes a key
    // with an empty value.
    const struct {
        QString text;
        std::vector<std::pair<QString, QString>> pairs;
    } cases[] = {
        {"a|$|1|$|b|$|2|$|", {{"a", "1"}, {"b", "2"}}},
        {"", {}},
        {"key|$|va|lue|$|", {{"key", "va"}, {"lue", ""}}},
        {"k$$$v||x", {{"k", "v"}, {"x", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(kp::storage::ParseTagList(c.text), c.pairs) << c.text.toStdString();
    // The pairs come out ordered by key, not in the order given.
    EXPECT_EQ(kp::storage::FormatTagList({{"b", "2"}, {"a", "1"}}), "a|$|1|$|b|$|2|$|");
}

TEST(ContainerRoundTrip, ClashDetectionFollowsTheSortedPaths) {
    // A path clashes when its file name occurs anywhere in an earlier path, ignoring letter case,
    // or is one of the document's own entry names. This is wider than equal names: b.png is
    // renamed after ab.png. The order of the list matters, since a path is compared only with
    // those before it.
    const struct {
        QStringList sorted;
        QStringList clashing;
    } cases[] = {
        {{"/a/pic.png", "/b/pic.png"}, {"/b/pic.png"}},
        {{"/x/ab.png", "/x/b.png"}, {"/x/b.png"}},          // b.png occurs inside ab.png
        {{"/a/a.png", "/a/ba.png"}, {}},                    // ba.png is in no earlier path
        {{"/a/ba.png", "/b/a.png"}, {"/b/a.png"}},
        {{"/A/PIC.PNG", "/b/pic.png"}, {"/b/pic.png"}},     // letter case ignored
        {{"/m/lesson.xml"}, {"/m/lesson.xml"}},             // the document's own entry name
    };
    for (const auto& c : cases)
        EXPECT_EQ(kp::storage::ClashingPaths(c.sorted, {"lesson.xml", "lesson.cnd"}), c.clashing)
            << c.sorted.join(' ').toStdString();
    // RFC 1321 digests of the paths' bytes.
    EXPECT_EQ(kp::storage::ClashName("/b/pic.png"), "f368b7317fb8f8e4e555735e8f08e669.png");
    // The digest covers the whole path, not the file's content, so equal names in different
    // folders get different results. Without an extension the dot remains at the end.
    EXPECT_EQ(kp::storage::ClashName("/b/noext"), "c41d84555b1d155eb96ad4db762261c4.");
}
