// The picture page (its worker loader, presets, custom pictures) and the
// page property dialog's animation pages and box, on a real lesson.
#include "frame/young/dialogs/PagePropertyDlgNew.h"
#include "frame/library/ThumbnailTestKit.h"
#include "frame/young/YoungMovies.h"
#include "platform/flash/panels/KpPlaceholderPanel.h"
#include "tests/frame/young/dialogs/PageBackgroundKit.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTest>

#include <dirent.h>
#include <unistd.h>

using namespace kp::young;

namespace {

// The names of a folder in the order the file system returns them.
QStringList directoryOrder(const QString& folder) {
    // Names come in the order readdir gives them, without sorting, and a folder that cannot be
    // opened gives an empty list. The tests build their expected lists from this, because the
    // order differs from one file system to another.
    QStringList names;
    if (DIR* d = opendir(QFile::encodeName(folder).constData())) {
        while (dirent* e = readdir(d)) {
            const QString n = QFile::decodeName(e->d_name);
            if (n != u"."_qs && n != u".."_qs) names << n;
        }
        // Reached only after opendir succeeded, so closedir never gets a null handle.
        closedir(d);
    }
    return names;
}

// Callers assert the result, so a load that does not finish ends the test before it looks at the
// cells.
bool waitLoaded(CPageBGImageDlg* page) { return waitUntil([page] { return page->loaded(); }); }

// The default point lies near the top left corner, clear of the delete mark that the custom
// picture test hits at the right edge of a cell.
void click(QWidget* w, QPoint at = QPoint(8, 8)) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }

// Used where a cell must get a player to click on. Tests that look only at paths write a few bytes
// instead.
QByteArray movie() {
    // An uncompressed movie header: version 10, a 5-bit rectangle 0..100 x 0..100 twips, rate, frames.
    return QByteArray::fromHex("4657530a1a000000" "2800c800c80000" "000c0100") ;
}

} // namespace

// Expected paths are computed from the folder itself, since which of the jpg files come first
// depends on the file system.
TEST(PageBackgroundPictures, PresetsAreTheFirstSevenJpgInDirectoryOrderAndNoPng) {
    PageBgKit kit;
    const QString folder = kit.env.backgroundFolder;
    // These eight and PHOTO.JPG make nine candidates for seven places, so two jpg files must be
    // left out whatever the order.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(PageBgKit::picture(folder + QStringLiteral("p%1.jpg").arg(i), {40, 30}, Qt::red, "JPG"));
    ASSERT_TRUE(PageBgKit::picture(folder + u"PHOTO.JPG"_qs, {40, 30}, Qt::blue, "JPG"));
    ASSERT_TRUE(PageBgKit::picture(folder + u"a.png"_qs, {40, 30}, Qt::green, "PNG"));
    ASSERT_TRUE(PageBgKit::picture(folder + u"b.png"_qs, {40, 30}, Qt::green, "PNG"));
    QStringList expected;
    // Stops adding at seven; PHOTO.JPG may or may not be among them, which is why a second kit
    // checks upper-case extensions on its own.
    for (const QString& n : directoryOrder(folder))
        if (n.endsWith(u".jpg"_qs, Qt::CaseInsensitive) && expected.size() < 7) expected << folder + n;
    EXPECT_EQ(BackgroundPresets(folder), expected);
    // 8 numbered pictures, PHOTO.JPG and 2 png files are 11; the animation folder, which lies
    // inside this one, makes 12.
    EXPECT_EQ(directoryOrder(folder).size(), 12) << "eleven pictures and the animation folder";
    // Upper-case extensions count.
    PageBgKit other;
    // With a single jpg in the folder the result does not depend on directory order, and Z.PNG
    // must stay out although its extension is upper-case too.
    ASSERT_TRUE(PageBgKit::picture(other.env.backgroundFolder + u"PHOTO.JPG"_qs, {40, 30}, Qt::blue, "JPG"));
    ASSERT_TRUE(PageBgKit::picture(other.env.backgroundFolder + u"Z.PNG"_qs, {40, 30}, Qt::blue, "PNG"));
    EXPECT_EQ(BackgroundPresets(other.env.backgroundFolder), QStringList({other.env.backgroundFolder + u"PHOTO.JPG"_qs}));

    CPageBGImageDlg page(&kit.env);
    page.OnInitDialog();
    // Taken before LoadThumbnails starts, so this is the placeholder. Taken later it might already
    // be the thumbnail and the comparison below would fail.
    const QImage loading = page.cell(CPageBGImageDlg::kPresetCells[0])->iconPicture().toImage();
    page.LoadThumbnails();
    ASSERT_TRUE(waitLoaded(&page));
    EXPECT_EQ(page.presetPaths(), expected);
    EXPECT_NE(page.cell(CPageBGImageDlg::kPresetCells[0])->iconPicture().toImage(), loading) << "the thumbnail replaced the placeholder";
    // Loading a thumbnail must not mark the cell as chosen.
    EXPECT_EQ(page.cell(CPageBGImageDlg::kPresetCells[0])->faceColour(), ColorOfRef(kCellFace));
    // Cell index and path index agree: the third preset cell applies expected[2].
    click(page.cell(CPageBGImageDlg::kPresetCells[2]));
    EXPECT_EQ(kit.triple().picture, expected[2]);
    EXPECT_EQ(page.highlighted(), CPageBGImageDlg::kPresetCells[2]);
    EXPECT_EQ(page.cell(CPageBGImageDlg::kPresetCells[2])->faceColour(), ColorOfRef(kCellHighlight));
    // The blank cell takes the picture away and drops the highlight to 0 rather than leaving it on
    // the preset.
    click(page.cell(CPageBGImageDlg::kBlankCell));
    EXPECT_TRUE(kit.triple().picture.isEmpty());
    EXPECT_EQ(page.highlighted(), 0);
    // The blank click is an undo step of its own, so one undo returns to the preset and not to the
    // state before it.
    kit.doc.ip()->UndoCommand();
    EXPECT_EQ(kit.triple().picture, expected[2]) << "undo brings the picture back";
}

// The five stored paths go from {kept, -, gone, -, -} to {kept, pic, gone, -, -} after browsing
// and to {-, pic, gone, -, -} after the delete mark. The settings file is read back after both
// steps, so each change must be saved at once and not when the page closes.
TEST(PageBackgroundPictures, CustomPicturesFillDeleteAndVanish) {
    PageBgKit kit;
    const QString kept = kit.path(u"mine/kept.jpg"_qs);
    ASSERT_TRUE(PageBgKit::picture(kept, {20, 20}, Qt::cyan, "JPG"));
    const QString pic = kit.path(u"mine/one.png"_qs);
    ASSERT_TRUE(PageBgKit::picture(pic, {20, 20}, Qt::yellow, "PNG"));
    // No file is written under this name, so the third entry has a path but nothing to show.
    const QString gone = kit.path(u"mine/gone.jpg"_qs);
    // Stored before the page is made, because the page fills its custom cells from these settings.
    ASSERT_TRUE(SaveCustomPictures(kit.env.settingsPath(), {kept, QString(), gone, QString(), QString()}));
    CPageBGImageDlg page(&kit.env);
    page.OnInitDialog();
    page.LoadThumbnails();
    ASSERT_TRUE(waitLoaded(&page));
    EXPECT_TRUE(page.filled(0));
    EXPECT_FALSE(page.filled(2)) << "a vanished picture is an empty cell";
    EXPECT_EQ(page.cell(CPageBGImageDlg::kCustomCellIds[2])->iconPicture().toImage(),
              PageBackgroundIcon(131).pixmap(64, 64).toImage());
    // A filled cell applies without asking.
    click(page.cell(CPageBGImageDlg::kCustomCellIds[0]));
    // No answer has been queued in kit.pictures yet, so the path can only have come from the cell.
    EXPECT_EQ(kit.triple().picture, kept);
    // Browse: applied and kept in the first empty cell; the vanished path stays.
    kit.pictures.push_back(pic);
    // Browsing uses up the one queued answer. The click on the empty cell at the end therefore
    // finds none, which counts as Cancel.
    click(page.cell(CPageBGImageDlg::kBrowseCell));
    EXPECT_EQ(kit.triple().picture, pic);
    EXPECT_TRUE(page.filled(1));
    EXPECT_EQ(page.highlighted(), CPageBGImageDlg::kCustomCellIds[1]);
    EXPECT_EQ(LoadCustomPictures(kit.env.settingsPath()), CustomPictures({kept, pic, gone, QString(), QString()}));
    // The delete mark empties a cell without applying it.
    CStyleButton* c = page.cell(CPageBGImageDlg::kCustomCellIds[0]);
    // The position decides: 4 pixels from the right edge and 3 from the top hits the delete mark,
    // while the same cell clicked at (8, 8) was applied.
    click(c, QPoint(c->width() - 4, 3));
    EXPECT_EQ(kit.triple().picture, pic);
    EXPECT_FALSE(page.filled(0));
    EXPECT_EQ(LoadCustomPictures(kit.env.settingsPath()), CustomPictures({QString(), pic, gone, QString(), QString()}));
    // An empty cell asks; Cancel changes nothing.
    click(page.cell(CPageBGImageDlg::kCustomCellIds[3]));
    EXPECT_FALSE(page.filled(3));
    EXPECT_EQ(kit.triple().picture, pic);
}

// On a transparent slide the blank and browse cells still write the background, while preset cells
// and filled custom cells do not.
TEST(PageBackgroundPictures, TransparentSlideTakesBlankAndBrowseOnly) {
    PageBgKit kit("Transparent");
    // Stops here if the kit did not make the transparent slide the active one; the checks below
    // hold only for that type.
    ASSERT_EQ(kit.activeType(), u"Transparent"_qs);
    const QString pic = kit.path(u"one.bmp"_qs);
    ASSERT_TRUE(PageBgKit::picture(pic, {20, 20}, Qt::yellow, "BMP"));
    // A bmp counts as a preset as jpg does, so the first preset cell has a picture that could be
    // applied.
    ASSERT_TRUE(PageBgKit::picture(kit.env.backgroundFolder + u"a.bmp"_qs, {20, 20}, Qt::red, "BMP"));
    CPageBGImageDlg page(&kit.env);
    page.OnInitDialog();
    page.LoadThumbnails();
    ASSERT_TRUE(waitLoaded(&page));
    // The slide list's own background setting is what the dialog writes; the
    // transparent page itself keeps the desktop picture it was made over.
    const auto listPicture = [&kit] { return kit.doc.slides()->slidesBackFile(); };
    // Remembered before the click, so that the page's own picture can be shown to be untouched by
    // it.
    const QString shown = kit.triple().picture;
    // Only the highlight moves; neither the list's setting nor the page's picture follows.
    click(page.cell(CPageBGImageDlg::kPresetCells[0]));
    EXPECT_TRUE(listPicture().isEmpty()) << "a preset changes nothing";
    EXPECT_EQ(kit.triple().picture, shown);
    EXPECT_EQ(page.highlighted(), CPageBGImageDlg::kPresetCells[0]) << "but is highlighted";
    kit.pictures.push_back(pic);
    click(page.cell(CPageBGImageDlg::kBrowseCell));
    EXPECT_EQ(listPicture(), pic);
    click(page.cell(CPageBGImageDlg::kCustomCellIds[0]));  // filled now: changes nothing here
    EXPECT_EQ(listPicture(), pic);
    // Blank does reach the list's setting, unlike the preset and the filled cell.
    click(page.cell(CPageBGImageDlg::kBlankCell));
    EXPECT_TRUE(listPicture().isEmpty());
}

// The first part checks which folders are hidden, the second the limit on the number of tabs. Each
// has its own kit, so the folders of one do not count in the other.
TEST(PagePropertyDialog, FoldersGiveTabsWithoutTheHiddenOnesAndAtMostTwenty) {
    {
        PageBgKit kit;
        // Three folders exist but only Animals gets a tab; the other two names are the hidden
        // ones.
        for (const char* f : {"Animals", "景物", "季节"}) QDir().mkpath(kit.env.backgroundFlashFolder + QString::fromUtf8(f));
        CPagePropertyDlgNew dlg(kit.env);
        EXPECT_EQ(dlg.folders(), QStringList({u"Animals"_qs}));
        EXPECT_EQ(dlg.flashTab()->pageCount(), 1);
        EXPECT_EQ(dlg.flashTab()->tabBar()->count(), 1);
    }
    PageBgKit kit;
    // 22 folders against a limit of 20. They are left empty, so a folder needs no movie to get a
    // tab.
    for (int i = 0; i < 22; ++i) QDir().mkpath(kit.env.backgroundFlashFolder + QStringLiteral("F%1").arg(i));
    // Set before the dialog is built, which takes its tab texts from here: a folder F7 becomes
    // "tab F7".
    kit.env.folderCaption = [](const QString& f) { return u"tab "_qs + f; };
    CPagePropertyDlgNew dlg(kit.env);
    EXPECT_EQ(dlg.flashTab()->pageCount(), 20);
    EXPECT_EQ(dlg.flashTab()->tabBar()->count(), 20);
    // Compared with folders()[3] and not with a fixed name, because the order of the folders is
    // not known here; tabs and folders must share one index.
    EXPECT_EQ(dlg.flashTab()->tabBar()->tabText(3), u"tab "_qs + dlg.folders()[3]);
    click(dlg.exitButton());
}

// Follows one choice through everything it touches: the slide's animation, the cell colour, the
// notification with code 103 and the user's settings file. Then it shows that the box controls the
// announcing while cells keep applying. The steps build on each other, so their order matters.
TEST(PagePropertyDialog, CellsAnnounceAndTheBoxTakesTheAnimationAwayAndBack) {
    PageBgKit kit;
    // The name selects the settings file, here Ann.Config.xml in the configuration folder.
    kit.env.userName = u"Ann"_qs;
    const QString ann = kit.env.configFolder + u"Ann.Config.xml"_qs;
    // The element starts with Name alone, so the test can see SelectedFlashItem being added
    // without Name getting lost.
    ASSERT_TRUE(PageBgKit::write(ann, "<Configuration><UsersInfo Name=\"Ann\"/></Configuration>"));
    const QString first = kit.env.backgroundFlashFolder + u"A/"_qs;
    const QString second = kit.env.backgroundFlashFolder + u"B/"_qs;
    // c.txt has movie content but the wrong extension and must be passed over; B.SWF counts
    // despite its case. That leaves two movies for the cells.
    for (const char* n : {"a.swf", "B.SWF", "c.txt"}) ASSERT_TRUE(PageBgKit::write(first + QString::fromUtf8(n), movie()));
    for (const char* n : {"x.swf", "y.swf", "z.swf"}) ASSERT_TRUE(PageBgKit::write(second + QString::fromUtf8(n), movie()));
    CPagePropertyDlgNew dlg(kit.env);
    dlg.show();
    ASSERT_EQ(dlg.flashTab()->pageCount(), 2);
    // Pages are looked up by folder name, as either folder may come first.
    CPageBGFlashDlg* a = dlg.flashTab()->page(dlg.folders().indexOf(u"A"_qs));
    CPageBGFlashDlg* b = dlg.flashTab()->page(dlg.folders().indexOf(u"B"_qs));
    ASSERT_TRUE(a && b);
    QStringList movies;
    for (const QString& n : directoryOrder(first))
        if (n.endsWith(u".swf"_qs, Qt::CaseInsensitive)) movies << first + n;
    EXPECT_EQ(a->path(1), movies[0]);
    EXPECT_EQ(a->path(2), movies[1]);
    // Cells count from 1 to 14. Two movies fill cells 1 and 2, so 3 to 14 have no path and show
    // the colour of an empty cell.
    for (int k = 3; k <= 14; ++k) {
        EXPECT_TRUE(a->path(k).isEmpty());
        EXPECT_EQ(a->cell(k)->bgColor(), u"#EEE8AA"_qs) << k;
    }
    // The colour of a filled cell that is not chosen; a chosen one turns to #3333FF further down.
    EXPECT_EQ(a->cell(1)->bgColor(), u"#3399FF"_qs);

    // Cell 3 of the second tab: stored for Ann, applied, announced.
    dlg.flashTab()->tabBar()->setCurrentIndex(dlg.flashTab()->page(1) == b ? 1 : 0);
    // Players open only on a page that is shown, so the wait below would not end on a hidden tab.
    ASSERT_TRUE(b->isVisible());
    ASSERT_TRUE(waitUntil([&] { return b->playersOpen(); })) << "the movies are described on a worker";
    ASSERT_NE(b->cell(3)->player(), nullptr) << "a shown page opens its players";
    // The player lies over its cell, so the click goes to the player. Empty cells have none and
    // are clicked directly.
    click(b->cell(3)->player());
    EXPECT_EQ(kit.triple().animation, b->path(3));
    EXPECT_EQ(b->cell(3)->bgColor(), u"#3333FF"_qs);
    ASSERT_EQ(kit.notes.size(), 1);
    EXPECT_EQ(kit.notes.last(), qMakePair(int32_t(103), b->path(3)));
    kp::xml::Document d;
    // Loaded from disk, so the index must have been saved by the click itself.
    ASSERT_TRUE(d.loadFile(ann).ok());
    EXPECT_EQ(d.documentElement().firstChildElement(u"UsersInfo"_qs).attribute(u"SelectedFlashItem"_qs), u"3"_qs);
    EXPECT_EQ(d.documentElement().firstChildElement(u"UsersInfo"_qs).attribute(u"Name"_qs), u"Ann"_qs);

    // An empty cell stores its index and changes no background.
    click(b->cell(9));
    EXPECT_EQ(kit.triple().animation, b->path(3));
    // Still the one note from cell 3: an empty cell announces nothing.
    EXPECT_EQ(kit.notes.size(), 1);
    ASSERT_TRUE(d.loadFile(ann).ok());
    EXPECT_EQ(d.documentElement().firstChildElement(u"UsersInfo"_qs).attribute(u"SelectedFlashItem"_qs), u"9"_qs);

    // Clearing the box empties the animation and announces "".
    click(dlg.animationBox(), QPoint(4, dlg.animationBox()->height() / 2));
    EXPECT_FALSE(dlg.animationBox()->isChecked());
    EXPECT_TRUE(kit.triple().animation.isEmpty());
    // Taking the animation away uses the same code 103, with an empty text in place of a path.
    EXPECT_EQ(kit.notes.last(), qMakePair(int32_t(103), QString()));
    // Set again: the old one comes back and is announced.
    click(dlg.animationBox(), QPoint(4, dlg.animationBox()->height() / 2));
    EXPECT_EQ(kit.triple().animation, b->path(3));
    EXPECT_EQ(kit.notes.last(), qMakePair(int32_t(103), b->path(3)));
    // Chosen while the box is clear: applied, not announced.
    click(dlg.animationBox(), QPoint(4, dlg.animationBox()->height() / 2));
    // The count is compared and not the last note, because a repeated announcement could carry the
    // same text.
    const int before = int(kit.notes.size());
    click(b->cell(1)->player());
    EXPECT_EQ(kit.triple().animation, b->path(1));
    EXPECT_EQ(kit.notes.size(), before);
    click(dlg.animationBox(), QPoint(4, dlg.animationBox()->height() / 2));
    // Setting the box announces the movie chosen in the meantime, path(1), and not path(3), which
    // was in force when the box was cleared.
    EXPECT_EQ(kit.notes.last(), qMakePair(int32_t(103), b->path(1)));
    ASSERT_TRUE(waitLoaded(dlg.imageTab()->imagePage()));
    click(dlg.exitButton());
    EXPECT_FALSE(dlg.isVisible());
}

// A click on a cell shows as chosen but changes neither slide nor plug-ins, whereas the box
// announces even here.
TEST(PagePropertyDialog, TransparentSlideHighlightsButTheBoxStillWrites) {
    PageBgKit kit("Transparent");
    const QString folder = kit.env.backgroundFlashFolder + u"A/"_qs;
    ASSERT_TRUE(PageBgKit::write(folder + u"a.swf"_qs, movie()));
    CPagePropertyDlgNew dlg(kit.env);
    dlg.show();
    CPageBGFlashDlg* a = dlg.flashTab()->page(0);
    ASSERT_TRUE(waitUntil([&] { return a->playersOpen(); })) << "the movies are described on a worker";
    ASSERT_NE(a->cell(1)->player(), nullptr);
    click(a->cell(1)->player());
    EXPECT_EQ(a->cell(1)->bgColor(), u"#3333FF"_qs);
    EXPECT_TRUE(kit.triple().animation.isEmpty());
    EXPECT_TRUE(kit.notes.isEmpty());
    // One click on the box gives exactly one note, though the cell click before it gave none.
    click(dlg.animationBox(), QPoint(4, dlg.animationBox()->height() / 2));
    EXPECT_EQ(kit.notes.size(), 1);
    ASSERT_TRUE(waitLoaded(dlg.imageTab()->imagePage()));
}

// The same close() is tried during and after loading, so only the state of the loader can make the
// difference.
TEST(PagePropertyDialog, TheCloseBoxWaitsForThePictures) {
    PageBgKit kit;
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(PageBgKit::picture(kit.env.backgroundFolder + QStringLiteral("big%1.jpg").arg(i), {3000, 2000}, Qt::darkGreen, "JPG"));
    CPagePropertyDlgNew dlg(kit.env);
    dlg.show();
    // A precondition and not a result: had the pictures been loaded by now, the refusals below
    // could not be seen.
    ASSERT_FALSE(dlg.imageTab()->imagePage()->loaded()) << "seven large pictures take longer than opening";
    dlg.close();
    EXPECT_TRUE(dlg.isVisible()) << "the close box is ignored while the pictures load";
    // Escape must be held back as well, or it would be a way round the refusal.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(waitLoaded(dlg.imageTab()->imagePage()));
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
}

// The exit button, unlike the close box, works during loading, so the loader may still be running
// when the dialog is destroyed.
TEST(PagePropertyDialog, ExitWhileLoadingStopsTheLoaderFirst) {
    PageBgKit kit;
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(PageBgKit::picture(kit.env.backgroundFolder + QStringLiteral("big%1.jpg").arg(i), {3000, 2000}, Qt::darkGreen, "JPG"));
    // Held by pointer so that the dialog can be destroyed at a chosen moment, before the end of
    // the test.
    auto dlg = std::make_unique<CPagePropertyDlgNew>(kit.env);
    dlg->show();
    click(dlg->exitButton());
    EXPECT_FALSE(dlg->isVisible());
    dlg.reset();  // no worker writes into the gone page
    // Runs what is still queued now that the page is gone; a late delivery to it would show up
    // here.
    QCoreApplication::processEvents();
}

// Bad input must cost no more than the entry concerned: the other movies and pictures still get
// their cells.
TEST(PagePropertyDialog, LargeFoldersAndNamesThatAreNotUtf8OpenWithoutHarm) {
    PageBgKit kit;
    const QString many = kit.env.backgroundFlashFolder + u"Many/"_qs;
    QDir().mkpath(many);
    // Names run from m0000.swf to m0999.swf. Three bytes are no complete movie, which is enough
    // because only the paths are checked.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(PageBgKit::write(many + QStringLiteral("m%1.swf").arg(i, 4, 10, QLatin1Char('0')), "FWS"));
    // A movie and a picture whose names are not UTF-8, and a damaged picture.
    const QByteArray rawFolder = QFile::encodeName(kit.env.backgroundFolder);
    // Kept as bytes so that the files can be removed under exactly these names at the end.
    QList<QByteArray> raw;
    for (const QByteArray& name : {QByteArray("bad\xff\xfe.jpg"), QByteArray("Many/x\xe9.swf")}) {
        // The prefix decides the folder: names starting with Many go below the animation folder,
        // the other beside the pictures.
        const QByteArray full = (name.startsWith("Many") ? QFile::encodeName(kit.env.backgroundFlashFolder) : rawFolder) + name;
        raw << full;
        // Written with fopen because a QString cannot be relied on to carry bytes that are not
        // UTF-8 through to the file name unchanged.
        FILE* f = fopen(full.constData(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("not a picture", f);
        fclose(f);
    }
    // Cannot be decoded, yet it is listed below, since presets are picked by name and not by
    // content.
    ASSERT_TRUE(PageBgKit::write(kit.env.backgroundFolder + u"broken.jpg"_qs, "\xff\xd8\xff garbage"));
    ASSERT_TRUE(PageBgKit::picture(kit.env.backgroundFolder + u"good.bmp"_qs, {16, 16}, Qt::red, "BMP"));
    CPagePropertyDlgNew dlg(kit.env);
    dlg.show();
    ASSERT_TRUE(waitLoaded(dlg.imageTab()->imagePage()));
    ASSERT_EQ(dlg.flashTab()->pageCount(), 1);
    CPageBGFlashDlg* page = dlg.flashTab()->page(0);
    for (int k = 1; k <= 14; ++k) EXPECT_FALSE(page->path(k).isEmpty()) << "the first fourteen of a thousand";
    // The name that is not UTF-8 is passed over or does not read; the others are there.
    const QStringList presets = dlg.imageTab()->imagePage()->presetPaths();
    // Looked up with contains, because the position depends on directory order.
    EXPECT_TRUE(presets.contains(kit.env.backgroundFolder + u"broken.jpg"_qs));
    EXPECT_TRUE(presets.contains(kit.env.backgroundFolder + u"good.bmp"_qs));
    // Every preset cell can be chosen; an unreadable one keeps the loading icon.
    for (int i = 0; i < 7; ++i) click(dlg.imageTab()->imagePage()->cell(CPageBGImageDlg::kPresetCells[i]));
    click(dlg.exitButton());
    // Removed by raw bytes, for the same reason they were created that way.
    for (const QByteArray& f : raw) ::unlink(f.constData());
}

// The colour is chosen before the picture, and the two undo steps at the end rely on that order.
TEST(PagePropertyDialog, AChosenColourAndPictureAreInTheLessonAfterSaveAndReopen) {
    PageBgKit kit;
    const QString pic = kit.env.backgroundFolder + u"sky.jpg"_qs;
    ASSERT_TRUE(PageBgKit::picture(pic, {64, 48}, Qt::blue, "JPG"));
    // Queued as the answer to the colour question, with red in the lowest byte: red 0x80, green
    // 0x40, blue 0x20.
    kit.colors.push_back(0x00204080u);
    {
        CPagePropertyDlgNew dlg(kit.env);
        dlg.show();
        ASSERT_TRUE(waitLoaded(dlg.imageTab()->imagePage()));
        click(dlg.imageTab()->colorPage()->cell(CPageBGColorDlg::kMoreCell));
        click(dlg.imageTab()->imagePage()->cell(CPageBGImageDlg::kPresetCells[0]));
        click(dlg.exitButton());
    }
    EXPECT_EQ(kit.triple().color, 0x204080u);
    EXPECT_EQ(kit.triple().picture, pic);
    const QString lesson = kit.path(u"lesson.tev"_qs);
    ASSERT_EQ(kit.doc.ip()->FileSaveAs(lesson), S_OK);
    // A second document, so that what is read below comes from the saved file and not from memory.
    DocumentFixture reopened;
    ASSERT_EQ(reopened.ip()->FileOpen(lesson), S_OK);
    // The slide that was active when the background was chosen (the last one).
    LONG count = 0;
    reopened.slides()->get_SlideCount(&count);
    ASSERT_EQ(count, 2);
    // Slides count from 0, so 1 is the last of the two.
    CKpSlide* slide = reopened.slides()->GetSlideAt(1);
    ASSERT_TRUE(slide);
    // The mask drops alpha. Red and blue change places between the two forms: 0x204080 becomes
    // 0x804020.
    EXPECT_EQ(slide->color() & 0xFFFFFFu, 0x804020u) << "ARGB of the chosen colour";
    // Only the name is compared, as the reopened lesson may keep its picture in another folder;
    // the next check makes sure the file is really there.
    EXPECT_EQ(QFileInfo(slide->backgroundFile()).fileName(), u"sky.jpg"_qs);
    EXPECT_TRUE(QFileInfo::exists(slide->backgroundFile())) << slide->backgroundFile().toStdString();
    // Undo on the first lesson takes both back, one step each.
    kit.doc.ip()->UndoCommand();
    EXPECT_TRUE(kit.triple().picture.isEmpty());
    EXPECT_EQ(kit.triple().color, 0x204080u);
    kit.doc.ip()->UndoCommand();
    // Checks only that the chosen colour is gone, without assuming which colour the slide had
    // before.
    EXPECT_NE(kit.triple().color, 0x204080u);
}

// A description is kept for a path, but must be dropped when the file behind that path changes.
TEST(PagePropertyDialog, AKeptMovieDescriptionFollowsTheFile) {
    PageBgKit kit;
    const QString path = kit.path(u"m.swf"_qs);
    // Movie rectangles are in twips, 20 to a pixel, so 640 * 20 is described as a width of 640.
    ASSERT_TRUE(PageBgKit::write(path, kptest::fwsMovie(10, 15, 0, 640 * 20, 0, 480 * 20)));
    EXPECT_EQ(CachedMovieDescription(path).size, QSize(640, 480));
    // Asked again with the file unchanged, the answer must stay the same.
    EXPECT_EQ(CachedMovieDescription(path).size, QSize(640, 480));
    // Rewritten with a larger header (another file size): described anew.
    ASSERT_TRUE(PageBgKit::write(path, kptest::fwsMovie(10, 17, 0, 1280 * 20, 0, 720 * 20)));
    // A description kept by path alone would still say 640 x 480 here.
    EXPECT_EQ(CachedMovieDescription(path).size, QSize(1280, 720));
}
