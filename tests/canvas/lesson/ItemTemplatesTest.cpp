// Item templates: a kit file written from a teacher's items is a real zip
// archive (read back with unzip) holding the template XML, every attached
// file and the thumbnail; inserting it puts fresh copies of the items on the
// active slide, fitted into a rectangle, as one undo step; the inserted
// pictures survive a save and a reopen of the lesson.
#include "canvas/lesson/KpItemActionMenu.h"
#include "canvas/lesson/KpTemplateFiles.h"
#include "canvas/storage/KpDocumentContainer.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "tests/canvas/lesson/TemplateTestKit.h"
#include "tests/support/KpTestApp.h"

#include <QFileInfo>
#include <QMenu>

using namespace kptest;

namespace {

// Three items (one hidden, all locked) saved as a kit in the users folder.
struct SavedKit {
    // Declared first and so destroyed last: the item pointers below are released while their
    // lesson still exists.
    TemplateLesson lesson;
    QString picture;
    kp::ComPtr<IKpPrimitiveItem> shownPicture, shownProbe, hidden;
    QString kit;
    // A constructor cannot return a result and gtest's ASSERT macros do not work in one, so the
    // outcome is kept here. Each test asserts it before using the kit.
    HRESULT saved = E_FAIL;
    SavedKit() {
        // The colour is the mark by which later tests recognise this picture in the thumbnail and
        // in a reopened lesson.
        picture = writePicture(lesson.root.file(QStringLiteral("sky.png")), QColor(10, 200, 30));
        shownPicture = lesson.addPicture(picture, 100, 100, 40, 20);
        shownProbe = lesson.addProbe(200, 150);
        hidden = lesson.addProbe(300, 300);
        // Hidden before saving, far from the others, so it would add to the item list and stretch
        // the thumbnail if it were not left out.
        kp::query<IKpItemProperties>(hidden.get())->put_Visible(VARIANT_FALSE);
        for (IKpPrimitiveItem* i : {shownPicture.get(), shownProbe.get(), hidden.get()})
            kp::query<IKpItemProperties>(i)->put_LockIn(VARIANT_TRUE);
        // The base name "two" also names the XML and the thumbnail inside the kit.
        kit = lesson.objectFolder() + QStringLiteral("/two.kit");
        saved = lesson.templates()->AddItemsTemplate(
            kit, lesson.range({shownPicture.get(), shownProbe.get(), hidden.get()}).get());
    }
};

VARIANT_BOOL lockOf(IKpPrimitiveItem* item) {
    VARIANT_BOOL locked = VARIANT_FALSE;
    kp::query<IKpItemProperties>(item)->get_LockIn(&locked);
    return locked;
}

} // namespace

// The kit is opened from outside with unzip and its XML is read step by step, so the format itself
// is checked and not only that the program can read what it wrote.
TEST(ItemTemplates, AKitHoldsTheXmlTheFilesAndTheThumbnailOfTheVisibleItems) {
    SavedKit k;
    ASSERT_EQ(k.saved, S_OK);
    EXPECT_EQ(unzipNames(k.kit), (QStringList{"two.xml", "sky.png", "two.png"})) << "bare names, xml first";
    const QByteArray xml = unzipEntry(k.kit, QStringLiteral("two.xml"));
    ASSERT_FALSE(xml.isEmpty()) << "readable with the document password";
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.left(60).constData();
    kp::xml::Result result;
    const kp::xml::Document document = kp::xml::Document::fromXml(QString::fromUtf8(xml), &result);
    ASSERT_TRUE(result) << result.message.toStdString();
    const kp::xml::Element root = document.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("WorkSpace"));
    const kp::xml::Element manager = root.firstChildElement("DataManager");
    EXPECT_EQ(manager.attributeOr(QStringLiteral("Tev-Version"), QString()), QStringLiteral("5"));
    // Only the presence of the attribute is tested, not its value. The same goes for LockIn below,
    // which must be missing altogether.
    EXPECT_TRUE(manager.attribute(QStringLiteral("PixelDeleteItems"))) << "an empty range still writes its text";
    const kp::xml::Element slide = manager.firstChildElement("Slides").firstChildElement("Slide");
    EXPECT_EQ(slide.attributeOr(QStringLiteral("CXscreen"), QString()), QStringLiteral("1024"));
    EXPECT_EQ(slide.attributeOr(QStringLiteral("CYscreen"), QString()), QStringLiteral("768"));
    const kp::xml::Element sons = slide.firstChildElement("Items").firstChildElement("GroupSonItems");
    QStringList written;
    // Goes through the children in stored order, so the list also shows that the picture comes
    // before the probe.
    for (kp::xml::Element e = sons.firstChildElement(); e; e = e.nextSiblingElement()) {
        written << e.tagName();
        EXPECT_FALSE(e.attribute(QStringLiteral("LockIn"))) << "the template's copy is unlocked";
    }
    EXPECT_EQ(written, (QStringList{"KpPictureProbe", "KpProbeItem"})) << "the hidden item is left out";
    for (IKpPrimitiveItem* i : {k.shownPicture.get(), k.shownProbe.get(), k.hidden.get()})
        EXPECT_EQ(lockOf(i), VARIANT_TRUE) << "the teacher's items stay locked";

    // The thumbnail: the visible items' box, the picture drawn in it; the
    // same PNG beside the kit, and nothing else left there.
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(unzipEntry(k.kit, QStringLiteral("two.png"))));
    // The two visible boxes together measure 120 x 60. The hidden item at (300, 300) would make
    // the picture much larger. Parts of a pixel are rounded up, so no edge is cut off.
    const QRectF visible = boxOf(k.shownPicture.get()).united(boxOf(k.shownProbe.get()));
    EXPECT_EQ(thumbnail.size(), QSize(int(std::ceil(visible.width())), int(std::ceil(visible.height()))));
    // The picture is 40 x 20 and lies in the top left corner of the box, so (20, 10) is its
    // middle.
    EXPECT_EQ(thumbnail.pixelColor(20, 10), QColor(10, 200, 30));
    EXPECT_EQ(QImage(k.lesson.objectFolder() + QStringLiteral("/two.png")), thumbnail);
    // The XML written on the way into the archive must not stay behind in the folder.
    EXPECT_EQ(QDir(k.lesson.objectFolder()).entryList(QDir::Files), (QStringList{"two.kit", "two.png"}));
}

TEST(ItemTemplates, InsertedTwiceGivesTwoSetsWithTheirOwnNetIDsEachOneUndoStep) {
    SavedKit k;
    ASSERT_EQ(k.saved, S_OK);
    // A second lesson, so the items can reach it only through the kit.
    TemplateLesson other;
    auto templates = other.templates();
    const int before = other.undoable();
    ThumbnailNotices notices(other.presentation.get());
    kp::ComPtr<IKpPrimitiveItem> first, second;
    // The set measures 120 x 60, so a rectangle of 240 x 120 scales it by 2 in both directions.
    ASSERT_EQ(templates->ApplyItemsTemplate(k.kit, 500, 400, 240, 120, -1, first.put()), S_OK);
    EXPECT_TRUE(notices.take().endsWith(QStringLiteral("SlideUpdateNotify:0"))) << "the thumbnail after the placing";
    // Zero for width and height means no fitting: the set is only moved.
    ASSERT_EQ(templates->ApplyItemsTemplate(k.kit, 10, 20, 0, 0, -1, second.put()), S_OK);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(other.undoable(), before + 2);
    ASSERT_EQ(other.shown().size(), 4u) << "two items from each insertion";
    // A set drops repeats, so four entries prove four different NetIDs, both within one insertion
    // and between the two.
    std::set<uint64_t> ids;
    for (IKpPrimitiveItem* i : other.shown()) ids.insert(netIdOf(i));
    EXPECT_EQ(ids.size(), 4u);
    for (IKpPrimitiveItem* i : other.shown()) EXPECT_EQ(lockOf(i), VARIANT_FALSE);
    // Fitted: the first set fills (500, 400, 240, 120), so doubled; the
    // second keeps its own size at (10, 20).
    const QRectF placed = boxOf(first.get());
    EXPECT_NEAR(placed.x(), 500, 0.5);
    EXPECT_NEAR(placed.y(), 400, 0.5);
    EXPECT_NEAR(placed.width(), 240, 0.5);
    EXPECT_NEAR(placed.height(), 120, 0.5);
    const QRectF own = boxOf(second.get());
    EXPECT_NEAR(own.x(), 10, 0.5);
    EXPECT_NEAR(own.width(), 120, 0.5);
    // The template item stands for its set in the list of all items, unseen
    // and never stored.
    const auto all = other.list()->items(List::All);
    EXPECT_EQ(std::count(all.begin(), all.end(), first.get()), 1);
    // Starts as true, so the false below must have been written by the call.
    VARIANT_BOOL stored = VARIANT_TRUE;
    kp::query<IKpStorage>(first.get())->GetStorageState(&stored);
    EXPECT_EQ(stored, VARIANT_FALSE);

    ASSERT_EQ(other.ip()->UndoCommand(), S_OK);
    ASSERT_EQ(other.shown().size(), 2u) << "undo takes one set away";
    EXPECT_TRUE(notices.take().contains(QStringLiteral("SlideUpdateNotify:0")));
    // Undo takes back the latest insertion, so the items still shown must be children of the first
    // template item.
    const auto firstSet = childrenOf(first.get());
    for (IKpPrimitiveItem* i : other.shown()) EXPECT_EQ(std::count(firstSet.begin(), firstSet.end(), i), 1);
    ASSERT_EQ(other.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(other.shown().size(), 4u);
}

TEST(ItemTemplates, InsertedPicturesStillShowAfterTheLessonIsSavedAndOpenedAgain) {
    SavedKit k;
    ASSERT_EQ(k.saved, S_OK);
    // With the original gone, the picture can only come out of the kit.
    QFile::remove(k.picture);  // the teacher's own file is gone
    TemplateLesson other;
    kp::ComPtr<IKpPrimitiveItem> inserted;
    // 120 x 60 is the set's own size, so nothing is scaled and only the file handling is under
    // test.
    ASSERT_EQ(other.templates()->ApplyItemsTemplate(k.kit, 0, 0, 120, 60, -1, inserted.put()), S_OK);
    const QString lesson = other.root.file(QStringLiteral("lesson.tev"));
    ASSERT_TRUE(other.presentation->SaveDocument(lesson, kp::storage::kOptionsTev));

    TemplateLesson reopened;
    ASSERT_TRUE(reopened.presentation->OpenDocument(lesson, kp::storage::kOptionsTev));
    std::vector<IKpPrimitiveItem*> items;
    for (CKpSlide* slide : reopened.slides()->visible())
        for (IKpPrimitiveItem* i : slide->itemList()->items(List::Shown)) items.push_back(i);
    ASSERT_EQ(items.size(), 2u) << "the items, not the template item";
    void* object = nullptr;
    // The raw object may be cast to the picture class only because the picture was stored first
    // and the order is kept.
    items[0]->GetCOMObj(&object);
    const QString file = static_cast<CKpPictureProbe*>(object)->file;
    // The lesson must not point into the folder where the kit was unpacked, as that is only
    // temporary; it needs a copy of its own.
    EXPECT_FALSE(file.contains(QLatin1String("TemplatesTempPath"))) << file.toStdString();
    EXPECT_EQ(QImage(file).pixelColor(0, 0), QColor(10, 200, 30)) << file.toStdString();
}

TEST(ItemTemplates, TheVersionGivesTheReadingOptionsAndStrangeVersionsReadAsOld) {
    // Every result has the bit 0x01. Version 2 adds 0x40, version 4 adds 0x80 and version 5 adds
    // 0x100, while 7 adds nothing. A negative version or one that is no number gives the same
    // options as version 2.
    const struct {
        const char* version;
        int options;
    } cases[] = {{"2", 0x41}, {"4", 0x81}, {"5", 0x101}, {"7", 0x01}, {"-1", 0x41}, {"abc", 0x41}};
    for (const auto& c : cases) {
        kp::xml::Document document;
        kp::xml::Element manager = document.setDocumentElement(document.createElement("DataManager"));
        manager.setAttribute(QStringLiteral("Tev-Version"), QString::fromLatin1(c.version));
        EXPECT_EQ(int(kp::templates::LoadOptionsOfVersion(kp::templates::TemplateVersionOf(manager))), c.options)
            << c.version;
    }
}

TEST(ItemTemplates, AttachedFilesAreCountedAfreshAndWithoutExtentNothingIsScaled) {
    TemplateLesson lesson;
    const QString picture = writePicture(lesson.root.file(QStringLiteral("a.png")), Qt::red);
    auto item = lesson.addPicture(picture, 10, 10, 50, 25);
    CKpItemsTemplates* made = nullptr;
    ASSERT_EQ(lesson.operation()->CreateItemsTemplate(&made), S_OK);
    // The ComPtr takes a reference of its own, so the one that came from CreateItemsTemplate is
    // given back by hand. From there on made is valid only as long as templ lives.
    kp::ComPtr<CKpItemsTemplates> templ(made);
    made->Release();
    templ->SetChildren(lesson.range({item.get()}).get());
    auto* info = static_cast<IKpAttachFileInfo*>(templ.get());
    int32_t count = 0;
    // Asked twice on purpose: a count that went on from the last call would give 2.
    info->GetAttachFileCount(&count);
    info->GetAttachFileCount(&count);
    EXPECT_EQ(count, 1);
    QString name = QStringLiteral("untouched");
    // The result is S_OK even though the index is out of range, so a caller has to go by the
    // count.
    EXPECT_EQ(info->GetAttachFile(1, &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("untouched")) << "an index equal to the count writes nothing";
    info->GetAttachFile(0, &name);
    EXPECT_EQ(name, picture);

    // The rectangle's example: moved by (90, 40), scaled by 4 about (100, 50).
    auto* shortCut = static_cast<IKpHideShortCut*>(templ.get());
    // The item is 50 x 25 at (10, 10), so 200 / 50 and 100 / 25 both give 4.
    EXPECT_EQ(shortCut->SetBounds(100, 50, 200, 100), S_OK);
    const QRectF placed = boxOf(item.get());
    EXPECT_NEAR(placed.x(), 100, 1e-3);
    EXPECT_NEAR(placed.y(), 50, 1e-3);
    EXPECT_NEAR(placed.width(), 200, 1e-3);
    EXPECT_NEAR(placed.height(), 100, 1e-3);
    // Setting the frame to the value it already has is answered with S_FALSE.
    EXPECT_EQ(shortCut->SetFrame(VARIANT_TRUE), S_OK);
    EXPECT_EQ(shortCut->SetFrame(VARIANT_TRUE), S_FALSE);

    // A child without extent: the factors would be infinite.
    auto flat = lesson.addPicture(picture, 5, 5, 0, 0);
    // The new range takes the place of the earlier one, so the picture placed above no longer
    // counts in the box.
    templ->SetChildren(lesson.range({flat.get()}).get());
    QTransform before;
    flat->GetItemMatrix(&before);
    // The refusal has to come before any change: the matrix is compared as a whole and must still
    // be finite.
    EXPECT_EQ(shortCut->SetBounds(100, 50, 200, 100), S_FALSE);
    QTransform after;
    flat->GetItemMatrix(&after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(std::isfinite(after.m11()));
}

TEST(ItemTemplates, APreviewComesFromTheStoredPictureOrTheKitsOwnPng) {
    SavedKit k;
    ASSERT_EQ(k.saved, S_OK);
    const QString beside = k.lesson.objectFolder() + QStringLiteral("/two.png");
    // Saving the kit left this file there. Once it is removed, a picture found later must have
    // been put back by RenderItemsTemplate.
    ASSERT_TRUE(QFile::remove(beside));
    auto templates = k.lesson.templates();
    EXPECT_EQ(templates->RenderItemsTemplate(k.kit, 0, 0, 0, 0, -1, nullptr), S_OK);
    EXPECT_FALSE(QImage(beside).isNull());
    EXPECT_EQ(templates->RenderItemsTemplate(k.kit + QStringLiteral(".none"), 0, 0, 0, 0, -1, nullptr), E_FAIL);
    // No picture at all: E_FAIL; no unpacking folder is left behind.
    const QString bare = k.lesson.objectFolder() + QStringLiteral("/bare.kit");
    const QString xml = k.lesson.root.file(QStringLiteral("bare.xml"));
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Well-formed, but with neither a stored picture nor a PNG beside it in the archive.
    f.write("<WorkSpace/>");
    // Closed before packing, so the text is on disk when the archive helper reads it.
    f.close();
    KpHelperArchiveFiles helper;
    ASSERT_TRUE(helper.AddFiles({xml}, bare));
    EXPECT_EQ(templates->RenderItemsTemplate(bare, 0, 0, 0, 0, -1, nullptr), E_FAIL);
    // Looked at after a good, a missing and a bare kit, so the failing path has to clear its
    // folder too.
    EXPECT_TRUE(QDir(k.lesson.operation()->tempFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ItemTemplates, TheOperationsMenuKeepsTheSelectionInTheUsersItemTemplates) {
    // A QMenu is a widget and needs the widget application to exist first.
    kptest::ensureWidgetApp();
    TemplateLesson lesson;
    auto one = lesson.addProbe(10, 10);
    auto two = lesson.addProbe(60, 40);
    // The menus have no parent, so the unique_ptr is what deletes them.
    std::unique_ptr<QMenu> none(kp::lesson::MakeSelectionActionMenu(lesson.presentation.get(), {}, nullptr));
    // Found by object name, which stays the same when the shown text changes.
    QAction* greyed = none->findChild<QAction*>(QStringLiteral("AddToItemTemplates"));
    ASSERT_TRUE(greyed);
    EXPECT_FALSE(greyed->isEnabled()) << "nothing selected";
    std::unique_ptr<QMenu> menu(kp::lesson::MakeSelectionActionMenu(lesson.presentation.get(), {one, two}, nullptr));
    QAction* add = menu->findChild<QAction*>(QStringLiteral("AddToItemTemplates"));
    ASSERT_TRUE(add && add->isEnabled());
    EXPECT_EQ(add->text(), QStringLiteral("Add to item templates"));
    // The kit is looked for directly afterwards, so the action has to finish writing before
    // trigger returns.
    add->trigger();
    const QStringList kits = QDir(lesson.objectFolder()).entryList({QStringLiteral("*.kit")}, QDir::Files);
    ASSERT_EQ(kits.size(), 1);
    // The action picks the file name itself, so the test reads it from the folder and expects the
    // XML inside to carry the same base name.
    const QString base = QFileInfo(kits[0]).completeBaseName();
    EXPECT_TRUE(unzipNames(lesson.objectFolder() + QLatin1Char('/') + kits[0]).contains(base + QStringLiteral(".xml")));
    // The kit goes back in as two items.
    kp::ComPtr<IKpPrimitiveItem> placed;
    ASSERT_EQ(lesson.templates()->ApplyItemsTemplate(lesson.objectFolder() + QLatin1Char('/') + kits[0], 300, 300, 0, 0,
                                                     -1, placed.put()),
              S_OK);
    // Counts the children of the template item, which is what ApplyItemsTemplate hands back for
    // the whole set.
    EXPECT_EQ(childrenOf(placed.get()).size(), 2u);
}
