// Template files against hostile input: paths that leave the users folder,
// archives whose entries leave the unpacking folder or are too many or too
// large, wrong passwords and cut files, broken template XML, a link in place
// of the templates folder and deletions outside the template folders; and
// slide templates: what a kst holds and how its preview is made; and the
// slide-template item as a plain leaf item.
#include "canvas/lesson/KpSlideTemplates.h"
#include "canvas/lesson/KpTemplateFiles.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpPixelDelete.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/zip/KpZip.h"
#include "tests/canvas/lesson/TemplateTestKit.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kptest;

namespace {

// A kit whose XML is the text, made with the archive helper.
QString kitWithXml(TemplateLesson& lesson, const QString& name, const QString& xml) {
    // The source goes to a folder of its own beside the template folders, so the kit is the one
    // file this adds to the object folder. The XML inside bears the kit's name, as in kits the
    // lesson writes.
    const QString folder = lesson.root.file(QStringLiteral("src-") + name);
    QDir().mkpath(folder);
    const QString xmlFile = folder + QStringLiteral("/") + name + QStringLiteral(".xml");
    QFile f(xmlFile);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    f.close();
    const QString kit = lesson.objectFolder() + QLatin1Char('/') + name + QStringLiteral(".kit");
    // Made without a password argument, the helper writes kits that the lesson can read. The
    // wrong-password case below differs in passing a password of its own.
    KpHelperArchiveFiles helper;
    EXPECT_TRUE(helper.AddFiles({xmlFile}, kit));
    return kit;
}

// The placeholders stand in the reverse order of the parameters: %1 takes the attributes and %2
// the items. Both are filled by one call to arg, so a percent sign and digit inside the first text
// are not replaced by the second.
QString itemsXml(const QString& sons, const QString& managerAttributes = {}) {
    return QStringLiteral("<WorkSpace><DataManager Tev-Version=\"5\" %1><Slides><Slide CXscreen=\"1024\" "
                          "CYscreen=\"768\"><Items><GroupSonItems>%2</GroupSonItems></Items></Slide></Slides>"
                          "</DataManager></WorkSpace>")
        .arg(managerAttributes, sons);
}

// An archive with raw entries (names as given, no encryption).
QString rawArchive(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries) {
    kp::zip::Archive archive;
    EXPECT_TRUE(archive.open(path, kp::zip::Archive::Mode::Create));
    // The names go in unchanged, even "../x.png", which is what the tests need. Adding files from
    // disk through the helper gives no such choice.
    for (const auto& [name, bytes] : entries) EXPECT_TRUE(archive.addBytes(bytes, name)) << name.toStdString();
    EXPECT_TRUE(archive.close());
    return path;
}

QStringList filesBelow(const QString& folder) {
    QStringList out;
    // Hidden files and subfolders are included, so a leftover cannot escape the checks for an
    // empty folder. A folder that does not exist gives an empty list as well.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
}

} // namespace

// Decides by where a path leads, not by its text. Paths that contain or resemble the users folder
// but end elsewhere get S_FALSE and leave no file.
TEST(TemplateFiles, OnlyTheUsersFolderTakesTemplates) {
    TemplateLesson lesson;
    auto templates = lesson.templates();
    auto probe = lesson.addProbe(10, 10);
    auto range = lesson.range({probe.get()});
    QTemporaryDir elsewhere;
    QDir().mkpath(elsewhere.path() + QStringLiteral("/Users"));
    const QString users = lesson.root.file(QStringLiteral("Users"));
    const QString cases[] = {
        users + QStringLiteral("/Default/../../x.kit"),       // holds the users folder's text, lies beside it
        users + QStringLiteral("\\Default\\..\\..\\y.kit"),  // the same with backslashes
        elsewhere.path() + QStringLiteral("/Users/x.kit"),    // another "Users"
        lesson.root.file(QStringLiteral("UsersX/x.kit")),     // a name that starts alike
    };
    // The folder is made so that the refusal cannot be put down to its absence.
    QDir().mkpath(lesson.root.file(QStringLiteral("UsersX")));
    for (const QString& path : cases) {
        EXPECT_EQ(templates->AddItemsTemplate(path, range.get()), S_FALSE) << path.toStdString();
        // One case is written with backslashes, so the path is brought to the platform's
        // separators before looking for the file.
        EXPECT_FALSE(QFileInfo::exists(KpHelperPath::ToNativeSeparators(path))) << path.toStdString();
        EXPECT_EQ(templates->AddSlideTemplate(KpHelperPath::GetFolder(path), -1), S_FALSE) << path.toStdString();
    }
    EXPECT_TRUE(filesBelow(elsewhere.path()).isEmpty());
    // A path may contain ".." as long as it stays below the users folder: this one leads to
    // Default/Template/ok.kit and is accepted.
    EXPECT_EQ(templates->AddItemsTemplate(users + QStringLiteral("/Default/Template/ObjectTemplate/../ok.kit"), range.get()),
              S_OK);
    EXPECT_TRUE(QFileInfo::exists(users + QStringLiteral("/Default/Template/ok.kit")));
}

// Feeds kits that must be refused to both applying and rendering, then looks for traces: items in
// the slide, undo steps, files at the places the entries name, and leftovers in the temporary
// folder. A good kit at the end shows that the same calls do work.
TEST(TemplateFiles, HostileArchivesAreRefusedAndNothingLandsOutsideTheUnpackingFolder) {
    TemplateLesson lesson;
    auto templates = lesson.templates();
    const QString xml = itemsXml(QStringLiteral("<KpProbeItem Bound=\"0,0,10,0,10,10,0,10\"/>")).toUtf8();
    const QByteArray xmlBytes = xml.toUtf8();
    const QString folder = lesson.objectFolder() + QLatin1Char('/');
    std::vector<std::pair<QString, QByteArray>> many;
    // Together with t.xml, added last, the archive holds 10001 entries. The template itself is
    // valid, so the number of entries is what gets it refused.
    for (int i = 0; i < 10000; ++i) many.push_back({QStringLiteral("f%1.txt").arg(i), QByteArray("x")});
    many.push_back({QStringLiteral("t.xml"), xmlBytes});
    struct Case {
        const char* what;
        QString file;
    };
    // Each of these archives holds a valid t.xml, which makes the other entries the reason for the
    // refusal. In "twice" the names P.png and p.png differ by case alone. In "bomb" the 64 << 20
    // zero bytes, 67,108,864 in all, pack into a small file.
    std::vector<Case> cases = {
        {"../x", rawArchive(folder + "up.kit", {{"t.xml", xmlBytes}, {"../x.png", "evil"}})},
        {"/abs", rawArchive(folder + "abs.kit", {{"t.xml", xmlBytes}, {"/tmp/abs-evil.png", "evil"}})},
        {"a\\..\\b", rawArchive(folder + "back.kit", {{"t.xml", xmlBytes}, {"a\\..\\..\\b.png", "evil"}})},
        {"twice", rawArchive(folder + "twice.kit", {{"t.xml", xmlBytes}, {"P.png", "1"}, {"p.png", "2"}})},
        {"10,000 entries", rawArchive(folder + "many.kit", many)},
        {"bomb", rawArchive(folder + "bomb.kit", {{"t.xml", xmlBytes}, {"zero.bin", QByteArray(64 << 20, '\0')}})},
    };
    // A kit written with another password and a kit cut short.
    const QString other = folder + QStringLiteral("other.kit");
    {
        const QString src = lesson.root.file(QStringLiteral("t.xml"));
        QFile f(src);
        f.open(QIODevice::WriteOnly);
        f.write(xmlBytes);
        f.close();
        // Same source and same helper as the good kit, with another password, so the password is
        // the sole difference.
        KpHelperArchiveFiles foreign(QByteArray("not the document password"));
        ASSERT_TRUE(foreign.AddFiles({src}, other));
        KpHelperArchiveFiles own;
        ASSERT_TRUE(own.AddFiles({src}, folder + QStringLiteral("good.kit")));
        QFile whole(folder + QStringLiteral("good.kit"));
        whole.open(QIODevice::ReadOnly);
        const QByteArray bytes = whole.readAll();
        QFile cut(folder + QStringLiteral("cut.kit"));
        cut.open(QIODevice::WriteOnly);
        // A zip archive ends with the record that leads to its list of entries, at least 22 bytes
        // long, so taking off 30 bytes removes it. The files close at the end of this block, which
        // puts the cut kit on disk before it is read.
        cut.write(bytes.left(bytes.size() - 30));
    }
    cases.push_back({"wrong password", other});
    cases.push_back({"cut end", folder + QStringLiteral("cut.kit")});
    cases.push_back({"no DataManager", kitWithXml(lesson, QStringLiteral("nomanager"), QStringLiteral("<WorkSpace/>"))});
    cases.push_back({"no GroupSonItems",
                     kitWithXml(lesson, QStringLiteral("nosons"),
                                QStringLiteral("<WorkSpace><DataManager Tev-Version=\"5\"/></WorkSpace>"))});
    cases.push_back({"file name leaving",
                     kitWithXml(lesson, QStringLiteral("leave"),
                                itemsXml(QStringLiteral("<KpPictureProbe MultiMediaFile=\"..\"/>")))});
    // Counts taken before the loop. After all the refusals the shown items, the full list and the
    // undo steps must be back at these numbers.
    const auto before = lesson.shown().size();
    const int undoable = lesson.undoable();
    for (const Case& c : cases) {
        // Declared inside the loop, so each case starts with a null item and the check below
        // cannot pass or fail because of the case before.
        kp::ComPtr<IKpPrimitiveItem> item;
        EXPECT_EQ(templates->ApplyItemsTemplate(c.file, 0, 0, 100, 100, -1, item.put()), E_FAIL) << c.what;
        EXPECT_FALSE(item) << c.what;
        EXPECT_EQ(templates->RenderItemsTemplate(c.file, 0, 0, 0, 0, -1, nullptr), E_FAIL) << c.what;
    }
    EXPECT_EQ(lesson.shown().size(), before);
    // The full list is checked besides the shown one, since an item that was read and then merely
    // hidden would not show up in the first count.
    EXPECT_EQ(lesson.list()->items(List::All).size(), before) << "nothing read stays in the slide";
    EXPECT_EQ(lesson.undoable(), undoable);
    // These are places where the entries would land if their names were followed as written.
    EXPECT_FALSE(QFileInfo::exists(lesson.objectFolder() + QStringLiteral("/../x.png")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/abs-evil.png")));
    EXPECT_FALSE(QFileInfo::exists(lesson.root.file(QStringLiteral("b.png"))));
    EXPECT_TRUE(filesBelow(lesson.operation()->tempFolder()).isEmpty()) << "refused folders are removed";

    // Good: unknown item names are skipped, the rest is read.
    const QString mixed = kitWithXml(
        lesson, QStringLiteral("mixed"),
        itemsXml(QStringLiteral("<KpNoSuchItem/><KpProbeItem Bound=\"0,0,10,0,10,10,0,10\"/><Other/>")));
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(templates->ApplyItemsTemplate(mixed, 0, 0, 50, 50, -1, item.put()), S_OK);
    // Of the three sons two have unknown names, so the group gets one child, and the slide gains
    // one item, the group.
    EXPECT_EQ(childrenOf(item.get()).size(), 1u);
    EXPECT_EQ(lesson.shown().size(), before + 1);
}

// A kit can carry eraser strokes of its own. Strokes are told apart by NetID: one the lesson
// already has is skipped and a new one goes into both the applied and the known list, so inserting
// the same kit twice adds it once.
TEST(TemplateFiles, AKnownEraserIsNotRegisteredTwice) {
    TemplateLesson lesson;
    auto eraser = lesson.addProbe(0, 0);  // stands for an eraser stroke the lesson keeps
    const uint64_t known = netIdOf(eraser.get());
    KpEraserLists* lists = nullptr;
    ASSERT_EQ(lesson.presentation->GetEraserLists(&lists), S_OK);
    // The stroke is put into both lists by hand, as if the lesson had registered it, so each list
    // starts with one entry.
    lists->applied.emplace_back(kp::query<IUnknown>(eraser.get()));
    lists->known.emplace_back(kp::query<IUnknown>(eraser.get()));
    // The strokes are XML stored inside an attribute of other XML, so the markup has to be
    // escaped. The first stroke repeats the known NetID and the second brings 777, which the
    // lesson does not have yet.
    const QString strokes = QStringLiteral("<Items><KpProbeItem NetID=\"%1\"/><KpProbeItem NetID=\"777\"/></Items>")
                                .arg(known)
                                .toHtmlEscaped();
    const QString kit = kitWithXml(lesson, QStringLiteral("erasers"),
                                   itemsXml(QStringLiteral("<KpProbeItem Bound=\"0,0,10,0,10,10,0,10\"/>"),
                                            QStringLiteral("PixelDeleteItems=\"%1\"").arg(strokes)));
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(lesson.templates()->ApplyItemsTemplate(kit, 0, 0, 10, 10, -1, item.put()), S_OK);
    // One entry from the setup and one new stroke make 2. A count of 3 would mean that the known
    // stroke was registered again.
    ASSERT_EQ(lists->applied.size(), 2u);
    ASSERT_EQ(lists->known.size(), 2u);
    EXPECT_EQ(netIdOf(kp::query<IKpPrimitiveItem>(lists->known[1].get()).get()), 777u);
    ASSERT_EQ(lesson.templates()->ApplyItemsTemplate(kit, 0, 0, 10, 10, -1, item.put()), S_OK);
    EXPECT_EQ(lists->known.size(), 2u) << "the second insertion knows both";
}

// If the folder for unpacking is a link, files would be written wherever it points. The lookup
// must then give an empty path, and adding a template must fail with nothing written to the link's
// target.
TEST(TemplateFiles, ALinkInPlaceOfTheTemplatesFolderIsRefused) {
    TemplateLesson lesson;
    const QString temp = kp::win::knownFolder(kp::win::KnownFolder::LocalAppData) + QStringLiteral("/TemplatesTempPath");
    // The real folder has to go first, since a link cannot be made where the name is taken.
    QDir(temp).removeRecursively();
    QTemporaryDir target;
    ASSERT_TRUE(QFile::link(target.path(), temp));
    EXPECT_TRUE(kp::templates::TemplatesTempFolder().isEmpty());
    auto probe = lesson.addProbe(10, 10);
    // Made after the link was set, so it cannot hold a folder from before. The pointer takes its
    // own reference before the temporary from create() ends with the statement.
    kp::ComPtr<IKpTemplatesOperation> fresh(CKpTemplatesOperation::create().get());
    static_cast<CKpTemplatesOperation*>(fresh.get())->SetPresentation(lesson.presentation.get());
    const QString kit = lesson.objectFolder() + QStringLiteral("/l.kit");
    EXPECT_EQ(fresh->AddItemsTemplate(kit, lesson.range({probe.get()}).get()), E_FAIL);
    EXPECT_TRUE(filesBelow(target.path()).isEmpty());
    // Removes the link and not the folder it points to, so later tests can make the real folder
    // again.
    QFile::remove(temp);
}

// Deleting needs both a place inside the template folders and the ending of a template file.
// notes.kit has the ending but lies outside, notes.txt lies inside but has the wrong ending, and
// both must remain.
TEST(TemplateFiles, DeletingTouchesOnlyTemplateFilesOfTheTemplateFolders) {
    TemplateLesson lesson;
    auto templates = lesson.templates();
    const QString kit = lesson.objectFolder() + QStringLiteral("/d.kit");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The content does not matter here.
    QFile(kit).open(QIODevice::WriteOnly);
    const QString outside = lesson.root.file(QStringLiteral("notes.kit"));
    QFile(outside).open(QIODevice::WriteOnly);
    const QString textInside = lesson.objectFolder() + QStringLiteral("/notes.txt");
    QFile(textInside).open(QIODevice::WriteOnly);
    EXPECT_EQ(templates->DeleteTemplatesFile(QStringLiteral("/etc/passwd")), E_ACCESSDENIED);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/passwd")));
    EXPECT_EQ(templates->DeleteTemplatesFile(outside), E_ACCESSDENIED);
    EXPECT_EQ(templates->DeleteTemplatesFile(textInside), E_ACCESSDENIED);
    // The text of this path starts with the object folder, yet the steps up lead out of it, so a
    // comparison of the beginning alone would let it through.
    EXPECT_EQ(templates->DeleteTemplatesFile(lesson.objectFolder() + QStringLiteral("/../../../../notes.kit")),
              E_ACCESSDENIED);
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(textInside));
    EXPECT_EQ(templates->DeleteTemplatesFile(kit), S_OK);
    EXPECT_FALSE(QFileInfo::exists(kit));
    // A file that is already gone counts as deleted, so a repeated call is not an error.
    EXPECT_EQ(templates->DeleteTemplatesFile(kit), S_OK) << "gone already";
}

// Follows a transparent slide through its template: written as Type=Screen with BackColor=-1,
// previewed, then applied to a normal slide. Comparing the complete list of attributes also shows
// that values at their default are left out.
TEST(SlideTemplates, ATransparentSlideIsWrittenAsAScreenSlideWithoutDefaults) {
    TemplateLesson lesson;
    CKpSlide* slide = lesson.slide();
    slide->SetSlideType(QStringLiteral("Transparent"));
    auto templates = lesson.templates();
    ASSERT_EQ(templates->AddSlideTemplate(lesson.slideFolder(), -1), S_OK);
    // The call does not hand back the name it chose, so the folder is searched for the one kst
    // file.
    const QStringList written = QDir(lesson.slideFolder()).entryList({QStringLiteral("*.kst")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString kst = lesson.slideFolder() + QLatin1Char('/') + written[0];
    const QString base = QFileInfo(kst).completeBaseName();
    bool number = false;
    base.toULongLong(&number);
    EXPECT_TRUE(number) << "named by the clock";
    const QStringList entries = unzipNames(kst);
    EXPECT_TRUE(entries.contains(base + QStringLiteral(".xml")));
    EXPECT_TRUE(entries.contains(QStringLiteral("TevKIT1235679SlideTempl.png")));
    kp::xml::Result result;
    const kp::xml::Document document =
        kp::xml::Document::fromXml(QString::fromUtf8(unzipEntry(kst, base + QStringLiteral(".xml"))), &result);
    ASSERT_TRUE(result);
    const kp::xml::Element e =
        document.documentElement().firstChildElement("DataManager").firstChildElement("Slides").firstChildElement("Slide");
    QStringList names;
    for (const kp::xml::Attribute& a : e.attributes()) names << a.name + QLatin1Char('=') + a.value;
    // The comparison covers the order and the number of attributes too: an additional one, or the
    // same ones written in another order, fails the test.
    EXPECT_EQ(names, (QStringList{"CXscreen=1024", "CYscreen=768", "Type=Screen", "BackColor=-1"}))
        << "the slide's screen, the type and the colour; nothing at its default";

    // No PNG beside it until the preview is made from the stored thumbnail.
    const QString png = kp::templates::SiblingPath(kst, "png");
    EXPECT_FALSE(QFileInfo::exists(png));
    // The preview is made on request: adding the template leaves just the kst, and rendering it
    // puts a PNG of the same base name beside it.
    EXPECT_EQ(templates->RenderSlideTemplate(kst, ApplyTemplateVertical, 0, 0, 0, 0, -1, nullptr), S_OK);
    EXPECT_FALSE(QImage(png).isNull());

    // Applied to a normal slide, it gives the slide the transparent look (-1).
    slide->SetSlideType(QStringLiteral("Normal"));
    // Given a different colour first, so the value checked below must come from the template.
    slide->SetPageColor(0xFF102030u);
    ASSERT_EQ(templates->ApplySlideTemplate(kst, VARIANT_TRUE, ApplyTemplateVertical), S_OK);
    // The stored -1 read as an unsigned 32-bit colour is 0xFFFFFFFF.
    EXPECT_EQ(slide->color(), 0xFFFFFFFFu);
}

// The counterpart to the transparent slide: colour, picture and texture line differ from the
// defaults and are written, while the type of a normal slide and the thumbnail rate are not. The
// template must then work in a lesson that never saw the picture.
TEST(SlideTemplates, AColouredSlideWithAPictureCarriesThePictureAndOnlyWhatDiffers) {
    TemplateLesson lesson;
    CKpSlide* slide = lesson.slide();
    const QString picture = writePicture(lesson.root.file(QStringLiteral("back.png")), QColor(1, 2, 3));
    slide->SetPageColor(0xFF405060u);
    slide->SetBackgroundFileValue(picture);
    slide->put_SlideBackgroundTextureLine(BackgroundTextureLineType(3));
    // The folder is passed with a slash at its end here and without one in the test before; both
    // give one kst inside it.
    ASSERT_EQ(lesson.templates()->AddSlideTemplate(lesson.slideFolder() + QLatin1Char('/'), -1), S_OK);
    const QStringList written = QDir(lesson.slideFolder()).entryList({QStringLiteral("*.kst")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString kst = lesson.slideFolder() + QLatin1Char('/') + written[0];
    EXPECT_TRUE(unzipNames(kst).contains(QStringLiteral("back.png")));
    const QString base = QFileInfo(kst).completeBaseName();
    const kp::xml::Document document =
        kp::xml::Document::fromXml(QString::fromUtf8(unzipEntry(kst, base + QStringLiteral(".xml"))));
    const kp::xml::Element e =
        document.documentElement().firstChildElement("DataManager").firstChildElement("Slides").firstChildElement("Slide");
    // The attribute holds the bare file name, which matches the entry in the archive. A full path
    // would tie the template to the folder of this lesson.
    EXPECT_EQ(e.attributeOr(QStringLiteral("MultiMediaFile"), QString()), QStringLiteral("back.png"));
    EXPECT_EQ(e.attributeOr(QStringLiteral("TextureLineType"), QString()), QStringLiteral("3"));
    EXPECT_FALSE(e.attribute(QStringLiteral("Type")));
    EXPECT_FALSE(e.attribute(QStringLiteral("ThumbnailRate")));

    // Applied on another lesson: its slide gets the colour and the picture.
    TemplateLesson other;
    ASSERT_EQ(other.templates()->ApplySlideTemplate(kst, VARIANT_TRUE, ApplyTemplateVertical), S_OK);
    EXPECT_EQ(other.slide()->color(), 0xFF405060u);
    // Compares a pixel instead of the path, because the other lesson's slide need not refer to the
    // file this lesson started from.
    EXPECT_EQ(QImage(other.slide()->backgroundFile()).pixelColor(0, 0), QColor(1, 2, 3));
}

// Checks the item by itself: its box, hit test and state, what a copy and the stored form leave
// out, and scaling with the lock on and off.
TEST(SlideTemplates, TheItemIsAPlainLeafWhoseCopiesCarryNothing) {
    TemplateLesson lesson;
    CKpSlideTemplates* made = nullptr;
    ASSERT_EQ(lesson.operation()->CreateSlideTemplate(&made), S_OK);
    kp::ComPtr<CKpSlideTemplates> item(made);
    // CreateSlideTemplate hands out a pointer with a reference, and the ComPtr above takes
    // another. Releasing the first leaves item as the test's one holder.
    made->Release();
    auto* primitive = static_cast<IKpPrimitiveItem*>(item.get());
    static_cast<IKpHideShortCut*>(item.get())->SetBounds(10, 20, 100, 50);
    EXPECT_EQ(boxOf(primitive), QRectF(10, 20, 100, 50));
    VARIANT_BOOL hit = VARIANT_FALSE;
    primitive->put_StateType(StateUnselect);
    // The box covers x from 10 up to but not including 110 and y from 20 up to 70, so its far
    // corner is a miss. A miss leaves the state as it was, while the hit at (10, 20) below changes
    // it to 2.
    item->HitTest(110, 70, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE) << "the bottom-right corner is outside";
    StateType state = StateStatic;
    primitive->get_StateType(&state);
    EXPECT_EQ(state, StateUnselect);
    item->HitTest(10, 20, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);
    primitive->get_StateType(&state);
    EXPECT_EQ(int(state), 2);

    kp::ComPtr<IKpPrimitiveItem> copy;
    ASSERT_EQ(primitive->Clone(5, 5, copy.put()), S_OK);
    // The copy keeps neither the box nor the state of its source, and the offset of 5 by 5 has no
    // box to move.
    EXPECT_TRUE(boxOf(copy.get()).isEmpty()) << "no bound points";
    copy->get_StateType(&state);
    EXPECT_EQ(int(state), 0);
    QString path = QStringLiteral("x");
    kp::query<IKpTemplatesOperation>(copy.get())->GetTemplatesFilePath(&path);
    EXPECT_TRUE(path.isEmpty());
    int32_t files = -1;
    kp::query<IKpAttachFileInfo>(copy.get())->GetAttachFileCount(&files);
    EXPECT_EQ(files, 0);
    QString xml;
    kp::query<IKpStorage>(primitive)->ToString(saveBaseInformation, &xml);
    // The stored form is the bare element: neither the bounds set above nor the state are written.
    EXPECT_EQ(xml, QStringLiteral("<KpSlideTemplates/>"));

    // Leaf scaling: a locked item refuses; (0, 5) keeps the line factor;
    // (2, 2) about the top-left doubles the box and halves the factor.
    auto* transform = static_cast<IKpTransform*>(item.get());
    kp::query<IKpItemProperties>(primitive)->put_LockIn(VARIANT_TRUE);
    EXPECT_EQ(transform->Scale(10, 20, 2, 2, 0), S_FALSE);
    EXPECT_EQ(boxOf(primitive), QRectF(10, 20, 100, 50));
    EXPECT_FLOAT_EQ(item->m_factor, 1.0f);
    kp::query<IKpItemProperties>(primitive)->put_LockIn(VARIANT_FALSE);
    // About (10, 20) the corner stays and 100 by 50 becomes 200 by 100, while the factor goes from
    // 1 to 0.5. The refused call before it changed neither, or the results here would be 400 by
    // 200 and 0.25.
    EXPECT_EQ(transform->Scale(10, 20, 2, 2, 0), S_OK);
    EXPECT_EQ(boxOf(primitive), QRectF(10, 20, 200, 100));
    EXPECT_FLOAT_EQ(item->m_factor, 0.5f);
    EXPECT_EQ(transform->Scale(10, 20, 0, 5, 0), S_OK);
    EXPECT_FLOAT_EQ(item->m_factor, 0.5f);
}

TEST(TemplateFiles, TheServerMakesBothTemplateItemsByNameAndTheLessonReadsThem) {
    for (const char* name : {"KpItemsTemplates", "KpSlideTemplates"}) {
        void* out = nullptr;
        ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Slatewell.dll", QStringLiteral("Slatewell.") + QLatin1String(name),
                                                         &out),
                  S_OK)
            << name;
        // The object arrives as a bare pointer that already carries a reference. adopt takes that
        // one over without adding another; plain construction would leave one too many.
        kp::ComPtr<IUnknown> unknown = kp::ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(out));
        kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(unknown.get());
        ASSERT_TRUE(item) << name;
        QString type;
        item->get_Type(&type);
        EXPECT_EQ(type, QLatin1String(name));
        EXPECT_TRUE(kp::query<IKpTemplatesOperation>(unknown.get())) << name;
        EXPECT_TRUE(kp::query<IKpHideShortCut>(unknown.get())) << name;
        EXPECT_TRUE(kp::query<IKpAttachFileInfo>(unknown.get())) << name;
        TemplateLesson lesson;
        kp::ComPtr<IKpPrimitiveItem> made;
        // The same names must work through the lesson's own lookup, besides the creation from the
        // module above.
        EXPECT_EQ(lesson.presentation->CreateItemByName(QLatin1String(name), made.put()), S_OK) << name;
    }
}

// With an empty data folder the shared one takes its place. The last argument widens the question:
// false accepts users folders alone, true also the Template folder beside them, so c.kst passes
// the second check and not the first.
TEST(TemplateFiles, WithoutADataFolderTheUsersFoldersOfTheSharedDataFolderTakeTemplates) {
    TemplateLesson lesson;
    const QString shared = kp::win::knownFolder(kp::win::KnownFolder::CommonAppData);
    QDir().mkpath(shared + QStringLiteral("/Edition/Users/Default/Template"));
    QDir().mkpath(shared + QStringLiteral("/Edition/Template/SlideTemplate"));
    const struct {
        QString path;
        bool users, area;
    } cases[] = {
        {shared + QStringLiteral("/Edition/Users/Default/Template/a.kit"), true, true},
        {shared + QStringLiteral("/Users/b.kit"), true, true},
        {shared + QStringLiteral("/Edition/Template/SlideTemplate/c.kst"), false, true},
        {shared + QStringLiteral("/Edition/Users/../d.kit"), false, false},
        {shared + QStringLiteral("/e.kit"), false, false},
        {QStringLiteral("/tmp/Users/f.kit"), false, false},
        {shared + QStringLiteral("/Edition/Users"), false, false},  // the folder itself
    };
    // Each path is judged twice, with the two expected answers in users and area.
    // "Edition/Users/../d.kit" names a users folder but leads to Edition/d.kit and fails both, as
    // does a users folder itself, since something has to lie inside it.
    for (const auto& c : cases) {
        EXPECT_EQ(kp::templates::IsInTemplateArea(c.path, QString(), false), c.users) << c.path.toStdString();
        EXPECT_EQ(kp::templates::IsInTemplateArea(c.path, QString(), true), c.area) << c.path.toStdString();
    }
}

namespace {
// An item the lesson's first eraser stroke acts on.
class ErasedProbe : public CKpComItemControl<ErasedProbe, IKpProbeItem, IKpRenderPropertyImpl<ErasedProbe, false>,
                                             IKpPixelDelete> {
public:
    ErasedProbe() { m_typeName = QStringLiteral("KpProbeItem"); }
    // A plain pointer that holds no reference, so the test has to keep the eraser alive while the
    // probe is in use.
    IUnknown* eraser = nullptr;
    HRESULT GetBoundRect(QRectF* r) override {
        *r = QRectF(0, 0, 10, 10);
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override { *r = VARIANT_FALSE; return S_OK; }
    HRESULT PixelDelete(IUnknown*) override { return S_OK; }
    HRESULT UndoPixelDelete() override { return S_OK; }
    HRESULT RedoPixelDelete() override { return S_OK; }
    HRESULT IsPixelDeletable(VARIANT_BOOL* d) override { *d = VARIANT_TRUE; return S_OK; }
    HRESULT BindEraser(IUnknown*) override { return S_OK; }
    // Two interface pointers to one object may differ, but querying for IUnknown gives the same
    // pointer each time. The eraser field must therefore be set from such a query as well, or no
    // stroke would match.
    HRESULT HasEraser(IUnknown* e, VARIANT_BOOL* has) override {
        *has = kp::query<IUnknown>(e).get() == eraser ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT RebuildClipRegion() override { return S_OK; }
};
} // namespace

// Saving items writes the eraser strokes that act on them into the PixelDeleteItems attribute. One
// stroke acts on the saved item and one does not, so exactly one may appear, even though each
// stands in both the applied and the known list.
TEST(TemplateFiles, TheErasersOfTheSavedItemsAreWrittenOnce) {
    TemplateLesson lesson;
    auto acting = lesson.addProbe(0, 0);     // an eraser stroke acting on the item
    auto elsewhere = lesson.addProbe(50, 0); // one acting on something else
    KpEraserLists* lists = nullptr;
    ASSERT_EQ(lesson.presentation->GetEraserLists(&lists), S_OK);
    for (auto* e : {acting.get(), elsewhere.get()}) {
        lists->applied.emplace_back(kp::query<IUnknown>(e));
        lists->known.emplace_back(kp::query<IUnknown>(e));
    }
    kp::ComPtr<ErasedProbe> erased = ErasedProbe::create();
    // The temporary from the query ends with the statement; acting keeps the stroke alive for the
    // rest of the test, so the bare pointer stays valid.
    erased->eraser = kp::query<IUnknown>(acting.get()).get();
    auto* item = static_cast<IKpPrimitiveItem*>(erased.get());
    const QString kit = lesson.objectFolder() + QStringLiteral("/erased.kit");
    ASSERT_EQ(lesson.templates()->AddItemsTemplate(kit, lesson.range({item}).get()), S_OK);
    // The XML entry bears the base name of the kit, so erased.kit holds erased.xml.
    const kp::xml::Document document = kp::xml::Document::fromXml(QString::fromUtf8(unzipEntry(kit, "erased.xml")));
    const QString text = document.documentElement().firstChildElement("DataManager").attributeOr(
        QStringLiteral("PixelDeleteItems"), QString());
    // The attribute's value is XML in itself, so it is parsed a second time once the outer
    // document has undone the escaping.
    const kp::xml::Document strokes = kp::xml::Document::fromXml(text);
    QList<uint64_t> ids;
    for (kp::xml::Element e = strokes.documentElement().firstChildElement(); e; e = e.nextSiblingElement())
        ids << e.attributeOr(QStringLiteral("NetID"), QString()).toULongLong();
    // Comparing the complete list catches a stroke written twice as well as the one that acts on
    // something else.
    EXPECT_EQ(ids, QList<uint64_t>{netIdOf(acting.get())}) << text.toStdString();
}
