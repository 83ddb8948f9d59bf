// The resource strip and the puzzle library over real folders of pictures:
// the toolbar's commands and their states, the edge drag in whole cells, the
// folder popup and pane, putting the window away, the language switch, and
// the young-pupil frame's placing of both windows.
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "support/TempRoot.h"
#include "tests/support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QPointer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

// Creates missing parent levels too, so a name such as "ImageLib/Annotation" works in one call.
// The cleaned path is returned because the tests compare it as plain text with what GetFolder
// gives back.
QString makeFolder(const QString& base, const QString& name) {
    const QString path = QDir(base).filePath(name);
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

// `first` moves the numbering, so a second call can add files beside those already there:
// addPictures(f, 2) writes 00 and 01, and addPictures(f, 1, 10) then adds 10. The function returns
// void because ASSERT_TRUE needs that. A failed save ends this helper but not the test that called
// it.
void addPictures(const QString& folder, int count, int first = 0) {
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int i = first; i < first + count; ++i) {
        // Steps the hue by 37 degrees and wraps at 360, so neighbouring pictures differ in colour:
        // number 9 gets 333, number 10 gets 370 - 360 = 10.
        picture.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
        ASSERT_TRUE(picture.save(QStringLiteral("%1/picture %2.png").arg(folder).arg(i, 2, 10, QLatin1Char('0'))));
    }
}

// Polls `done` about every 10 ms and keeps the event loop running in between, so timers and queued
// calls can bring the condition about. The condition is tested before the clock, so one that
// already holds returns true at once. False means more than `ms` milliseconds passed.
template <class F>
bool waitFor(F done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// A mouse event on the frame at a local point (the global point follows its place).
void send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    // Uses the geometry at the moment of sending. The same local point therefore maps to another
    // global point once the window's left or top edge has moved, which matters when several moves
    // follow one press.
    const QPointF global = QPointF(w->geometry().topLeft() + local);
    // By Qt's convention a move names no button of its own and reports the held ones in `buttons`.
    // For a release, the caller passes the state after it, which is no button.
    QMouseEvent e(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can read the new geometry on its next line.
    QApplication::sendEvent(w, &e);
}

// Member order matters. The folders are built from `root`, so it comes first, and members are
// destroyed in reverse, so `owner` goes while the temporary folders still exist. `frame` is a
// plain pointer that is not deleted here, because the window is created with `owner` as its
// parent.
struct Strip {
    kptest::TempRoot root;
    QString imageLib = makeFolder(root.path(), QStringLiteral("ImageLib"));
    QString boutique = makeFolder(root.path(), QStringLiteral("BoutiqueFlash"));
    QString pictures = makeFolder(imageLib, QStringLiteral("Animals"));
    QWidget owner;
    CResourceLibFrame* frame = nullptr;

    // Mode 1 gives the full toolbar whose commands most tests press; mode 0 leaves Exit as the one
    // visible command.
    explicit Strip(int mode = 1) {
        frame = new CResourceLibFrame(&owner, mode);
        frame->imageLibFolder = imageLib;
        frame->CreateTopBar();
    }
    // Shows the strip with whole columns and one row of 80-pixel cells.
    void showWithColumns(int columns) {
        // `frameExtra` is what the window needs around the view. With 80-pixel cells and three
        // columns the width is 240 plus that extra, so the strip starts on a whole number of cells
        // and the page size is known before a folder is listed.
        const QSize cell = frame->view()->GetCellSize(), extra = frame->frameExtra();
        frame->setGeometry(100, 100, columns * cell.width() + extra.width(), cell.height() + 22 + extra.height());
        frame->show();
        // Returns as soon as the window is exposed; the 30 seconds are an upper bound for a slow
        // machine, not a fixed delay.
        QTest::qWaitForWindowExposed(frame, 30000);
        QCoreApplication::sendPostedEvents(); // the layout the new size asks for
    }
    // Looks the action up on each call instead of keeping pointers, so a test that calls
    // CreateTopBar again gets the action that belongs to the current toolbar.
    QAction* action(int id) const { return frame->commandAction(id); }
};

} // namespace

// Seven pictures at three per page give pages of 3, 3 and 1. That is enough for a first, a middle
// and a last page, which are the three states the paging commands can show.
TEST(ResourceLibFrame, SizeButtonsSetTheInsertSizeWithOneCheckAndPagingFollowsThePage) {
    Strip s;
    addPictures(s.pictures, 7);
    s.showWithColumns(3);
    ASSERT_TRUE(s.frame->ShowFolder(s.pictures));
    EXPECT_EQ(s.frame->GetItemCount(), 7);

    // The original size is expressed as {0, 0}, so an empty insert size is a valid setting here
    // and does not mean that nothing was chosen.
    const struct { int id; QSize size; } sizes[] = {
        {ID_RESOURCE_SIZE_ORIGINAL, {0, 0}}, {ID_RESOURCE_SIZE_SMALL, {60, 60}},
        {ID_RESOURCE_SIZE_MIDDLE, {120, 120}}, {ID_RESOURCE_SIZE_LARGE, {180, 180}}};
    // Presses the four sizes out of table order and checks all four actions after each press. This
    // catches a check mark left behind on the previous size as well as one missing on the new
    // size.
    for (const auto& c : {sizes[2], sizes[0], sizes[3], sizes[1]}) {
        s.action(c.id)->trigger();
        EXPECT_EQ(s.frame->view()->GetInsertSize(), c.size) << c.id;
        for (const auto& other : sizes)
            EXPECT_EQ(s.action(other.id)->isChecked(), other.id == c.id) << c.id << " pressed, " << other.id;
    }

    // Three cells a page: pages 1..3.
    ASSERT_EQ(s.frame->view()->GetPageCount(), 3);
    // Packs the enabled states into one string in the order first, previous, next, last. "0011"
    // means that only forward paging is possible, "1100" only backward.
    auto enabled = [&] {
        QString out;
        for (int id : {ID_VIEW_FIRST, ID_VIEW_PRE, ID_VIEW_NEXT, ID_VIEW_LAST}) out += s.action(id)->isEnabled() ? u'1' : u'0';
        return out;
    };
    EXPECT_EQ(enabled(), u"0011"_qs);
    s.action(ID_VIEW_NEXT)->trigger();
    EXPECT_EQ(enabled(), u"1111"_qs);
    s.action(ID_VIEW_LAST)->trigger();
    // Page numbers count from zero, so the last of three pages is 2.
    EXPECT_EQ(s.frame->view()->GetCurrentPage(), 2);
    EXPECT_EQ(enabled(), u"1100"_qs);
    // Calls OnCommand directly because triggering a disabled QAction does nothing. The command
    // itself must also refuse and report false.
    EXPECT_FALSE(s.frame->OnCommand(ID_VIEW_NEXT)) << "no page after the last";
    s.action(ID_VIEW_FIRST)->trigger();
    EXPECT_EQ(s.frame->view()->GetCurrentPage(), 0);
    EXPECT_EQ(enabled(), u"0011"_qs);
}

TEST(ResourceLibFrame, TheFolderShownIsNotListedAgainUntilTheWindowIsPutAway) {
    Strip s;
    addPictures(s.pictures, 2);
    QStringList handedBack;
    s.frame->folderHandedBack = [&](const QString& f) { handedBack << f; };
    s.showWithColumns(4);
    ASSERT_TRUE(s.frame->ShowFolder(s.pictures));
    // Adds a third file behind the strip's back. The count must stay at 2, since the repeated
    // ShowFolder below returns false without reading the folder again.
    addPictures(s.pictures, 1, 10);
    EXPECT_FALSE(s.frame->ShowFolder(s.pictures)) << "the same folder again lists nothing";
    EXPECT_EQ(s.frame->GetItemCount(), 2);

    // Putting the window away passes the shown folder to folderHandedBack, clears the current
    // folder and empties the view. Because the folder is cleared, the next ShowFolder with the
    // same path counts as a new one and finds all three files.
    s.frame->HideFrame();
    EXPECT_FALSE(s.frame->isVisible());
    EXPECT_EQ(handedBack, QStringList{s.pictures});
    EXPECT_TRUE(s.frame->GetFolder().isEmpty());
    EXPECT_EQ(s.frame->GetItemCount(), 0) << "put away, the view lets its items go";
    s.showWithColumns(4);
    EXPECT_TRUE(s.frame->ShowFolder(s.pictures));
    EXPECT_EQ(s.frame->GetItemCount(), 3);

    // Escape and the window's close put it away too; the window stays for the next show.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes straight to the frame, so the test does not depend on which window has the
    // keyboard focus.
    QApplication::sendEvent(s.frame, &escape);
    EXPECT_FALSE(s.frame->isVisible());
    s.showWithColumns(4);
    s.frame->ShowFolder(s.pictures);
    s.frame->close();
    EXPECT_FALSE(s.frame->isVisible());
    // One hand-back for each way of hiding so far: HideFrame, Escape and close. The folder has to
    // be shown again before each of them, because hiding clears it.
    EXPECT_EQ(handedBack.size(), 3);
    s.frame->rememberFolder = false;
    s.showWithColumns(4);
    s.frame->ShowFolder(s.pictures);
    s.action(ID_RESOURCE_EXIT)->trigger();
    EXPECT_FALSE(s.frame->isVisible());
    EXPECT_EQ(handedBack.size(), 3) << "remember folder off: nothing handed back";
}

TEST(ResourceLibFrame, DraggedEdgesSnapToWholeCells) {
    Strip s;
    s.showWithColumns(4);
    const QSize extra = s.frame->frameExtra();
    const QRect start = s.frame->geometry();
    const int border = CResourceLibFrame::kBorder;
    // The last pixel column at half height lies on the right edge but far from the corners, so the
    // drag changes the width alone.
    const QPoint rightEdge(start.width() - 1, start.height() / 2);

    // The view dragged to 250 pixels wide becomes 240: three columns.
    send(s.frame, QEvent::MouseButtonPress, rightEdge, Qt::LeftButton);
    // The offset is chosen so that the window would become 250 + extra wide, starting from 320 +
    // extra. The remainder 250 % 80 = 10 is cut off, which leaves 240.
    send(s.frame, QEvent::MouseMove, rightEdge + QPoint(250 + extra.width() - start.width(), 0), Qt::LeftButton);
    EXPECT_EQ(s.frame->geometry().width() - extra.width(), 240);
    EXPECT_EQ(s.frame->columns(), 3);
    // A right-edge drag must leave the left side in place. It also keeps the global points of the
    // later moves comparable, since `send` derives them from the window's current position.
    EXPECT_EQ(s.frame->geometry().left(), start.left());
    // Below one cell the edge stays where it was.
    send(s.frame, QEvent::MouseMove, rightEdge + QPoint(50 + extra.width() - start.width(), 0), Qt::LeftButton);
    // Fifty pixels hold no whole 80-pixel cell, so the move is ignored and the size from the
    // previous move remains, not the size at the press.
    EXPECT_EQ(s.frame->geometry().width() - extra.width(), 240);
    EXPECT_EQ(s.frame->columns(), 3);
    send(s.frame, QEvent::MouseButtonRelease, rightEdge, Qt::NoButton);

    // The bottom edge: rows x cell height + extra + 22.
    const QRect before = s.frame->geometry();
    const QSize cell = s.frame->view()->GetCellSize();
    const QPoint bottom(before.width() / 2, before.height() - 1);
    send(s.frame, QEvent::MouseButtonPress, bottom, Qt::LeftButton);
    // The view has one row before the drag. Two more cell heights plus 10 pixels are proposed, and
    // the 10 are dropped, so three rows remain.
    send(s.frame, QEvent::MouseMove, bottom + QPoint(0, 2 * cell.height() + 10), Qt::LeftButton);
    send(s.frame, QEvent::MouseButtonRelease, bottom, Qt::NoButton);
    EXPECT_EQ(s.frame->rows(), 3);
    EXPECT_EQ(s.frame->geometry().height(), 3 * cell.height() + extra.height() + 22);
    EXPECT_EQ(s.frame->geometry().top(), before.top());

    // A press inside the frame (away from the edges) resizes nothing.
    const QRect settled = s.frame->geometry();
    send(s.frame, QEvent::MouseButtonPress, QPoint(border + 20, border + 40), Qt::LeftButton);
    // A move of 180 by 160 pixels would change the size by whole cells if the press had started a
    // resize, so unchanged geometry is a meaningful result.
    send(s.frame, QEvent::MouseMove, QPoint(border + 200, border + 200), Qt::LeftButton);
    send(s.frame, QEvent::MouseButtonRelease, QPoint(border + 200, border + 200), Qt::NoButton);
    EXPECT_EQ(s.frame->geometry(), settled);
}

TEST(ResourceLibFrame, TheToolbarModesAndTheFolderPopupAndPane) {
    // The standard frame's strip shows Exit alone.
    Strip standard(0);
    // Collects the captions of visible command actions. An action without the kpCommandId property
    // converts to 0 and is skipped, so separators and helper entries do not count as commands.
    QStringList visible;
    for (QAction* a : standard.frame->toolBar()->actions())
        if (a->isVisible() && !a->isSeparator() && a->property("kpCommandId").toInt()) visible << a->text();
    QString exitText;
    // The expected caption comes from the command string table, so the check holds whatever
    // language the table has loaded.
    LoadCommandString(&exitText, nullptr, ID_RESOURCE_EXIT);
    EXPECT_EQ(visible, QStringList{exitText});

    Strip s(1);
    makeFolder(s.imageLib, QStringLiteral("Maps"));
    makeFolder(s.pictures, QStringLiteral("Cats"));
    addPictures(s.pictures, 2);
    s.showWithColumns(5);
    for (int id : std::initializer_list<int>{IDR_RESOURCE_FOLDERS, ID_RESOURCE_SIZE_ORIGINAL, ID_RESOURCE_SIZE_LARGE, ID_RESOURCE_BROWSER,
                   ID_VIEW_FIRST, ID_VIEW_LAST, ID_RESOURCE_EXIT}) {
        QAction* a = s.action(id);
        ASSERT_TRUE(a) << id;
        EXPECT_TRUE(a->isVisible()) << id;
        QString text, tip;
        ASSERT_TRUE(LoadCommandString(&text, &tip, id)) << id << " has a string";
        EXPECT_EQ(a->text(), text) << id;
        EXPECT_EQ(a->toolTip(), tip) << id;
        EXPECT_FALSE(a->icon().isNull()) << id;
    }

    // 12047: the sub-folders of the picture library; an entry shows its folder.
    s.action(IDR_RESOURCE_FOLDERS)->trigger();
    // The popup is found by object name after trigger() has returned, so opening it must not block
    // until the user chooses something.
    auto* popup = s.frame->findChild<QMenu*>(QStringLiteral("ResourceFolderPopup"));
    ASSERT_TRUE(popup);
    QAction* animals = nullptr;
    for (QAction* a : popup->actions()) {
        if (a->text() == u"Animals") animals = a;
        // Every entry carries its folder path as action data, and that path is the parameter
        // FindControlByParameter looks for, starting with the action it is given.
        EXPECT_TRUE(CResourceLibFrame::FindControlByParameter(a, a->data().toString()));
    }
    ASSERT_TRUE(animals && animals->menu()) << "Animals has a sub-folder, so it is a sub-popup";
    // The search also goes down into the entry's sub-menu. The next check shows that the path is
    // compared with regard to case: "/Cats" is found, "/cats" is not.
    EXPECT_TRUE(CResourceLibFrame::FindControlByParameter(animals, s.pictures + QStringLiteral("/Cats")));
    EXPECT_FALSE(CResourceLibFrame::FindControlByParameter(animals, s.pictures + QStringLiteral("/cats")));
    popup->close();
    // Emits the signal by hand to run the choice without a real click. The popup must still exist
    // after close() for this. value(0) yields a null pointer instead of an out-of-range access if
    // the sub-menu were empty.
    emit popup->triggered(animals->menu()->actions().value(0));
    EXPECT_EQ(s.frame->GetFolder(), s.pictures + QStringLiteral("/Cats"));

    // 13009 twice: the floating folder pane opens 200 x 450 and closes.
    s.action(ID_RESOURCE_BROWSER)->trigger();
    ASSERT_TRUE(s.frame->folderPane());
    EXPECT_TRUE(s.frame->folderPane()->isVisible());
    EXPECT_EQ(s.frame->folderPane()->size(), QSize(200, 450));
    // The command's check mark follows the pane's visibility. The second press hides the pane but
    // keeps the object, as the later use of folderPane() relies on.
    EXPECT_TRUE(s.action(ID_RESOURCE_BROWSER)->isChecked());
    s.action(ID_RESOURCE_BROWSER)->trigger();
    EXPECT_FALSE(s.frame->folderPane()->isVisible());
    // A click on a folder of the tree shows it.
    s.action(ID_RESOURCE_BROWSER)->trigger();
    QTreeView* tree = s.frame->folderTree();
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_TRUE(model);
    // Asking the model by path gives an index without expanding the tree's branches first.
    const QModelIndex maps = model->index(s.imageLib + QStringLiteral("/Maps"));
    ASSERT_TRUE(maps.isValid());
    // Stands in for a mouse click, so the test needs no position of the row on the screen.
    emit tree->clicked(maps);
    EXPECT_EQ(s.frame->GetFolder(), s.imageLib + QStringLiteral("/Maps"));
    // Put away, the pane goes too.
    s.frame->HideFrame();
    EXPECT_FALSE(s.frame->folderPane()->isVisible());
}

TEST(ResourceLibFrame, AMissingPictureLibraryOffersNoFolders) {
    Strip s;
    // Removes the folder that the fixture created, together with the Animals folder inside it.
    // That is why ShowFolder on `pictures` must fail below as well.
    QDir(s.imageLib).removeRecursively();
    s.showWithColumns(3);
    s.action(IDR_RESOURCE_FOLDERS)->trigger();
    // No empty menu may be left behind: without a library the command creates no popup at all.
    EXPECT_FALSE(s.frame->findChild<QMenu*>(QStringLiteral("ResourceFolderPopup")));
    EXPECT_FALSE(s.frame->ShowFolder(s.pictures));
    EXPECT_EQ(s.frame->GetItemCount(), 0);
    // Folder names with non-ASCII letters and a newline list like any other.
    const QString odd = makeFolder(s.root.path(), QString::fromUtf8("Bilder \xC3\xA4\nzwei"));
    addPictures(odd, 2);
    EXPECT_TRUE(s.frame->ShowFolder(odd));
    EXPECT_EQ(s.frame->GetItemCount(), 2);
}

TEST(ResourceLibFrame, ALanguageSwitchRelabelsTheToolbarAndKeepsFolderAndPage) {
    kptest::TempRoot strings;
    // The language number is the file name: applyLanguage is given the folder and 2052 and has to
    // find 2052.xml there.
    QFile file(strings.file(QStringLiteral("2052.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each string holds three parts separated by line feeds. The checks below expect the second as
    // the button's caption and the third as its tooltip.
    file.write(QString::fromUtf8("<Strings><String id=\"37206\">\xE4\xB8\xAD\n\xE4\xB8\xAD\xE5\x8F\xB7\n\xE4\xB8\xAD\xE7\xAD\x89\xE5\xB0\xBA\xE5\xAF\xB8</String>"
                                 "<String id=\"35557\">\xE4\xB8\x8B\n\xE4\xB8\x8B\xE9\xA1\xB5\n\xE4\xB8\x8B\xE4\xB8\x80\xE9\xA1\xB5</String></Strings>")
                   .toUtf8());
    file.close();
    Strip s;
    addPictures(s.pictures, 7);
    s.showWithColumns(3);
    s.frame->ShowFolder(s.pictures);
    // Page, insert size and folder are all moved away from their starting values, so a toolbar
    // rebuild that reset one of them would show up.
    s.action(ID_VIEW_NEXT)->trigger();
    s.action(ID_RESOURCE_SIZE_LARGE)->trigger();
    QString before;
    LoadCommandString(&before, nullptr, ID_RESOURCE_SIZE_MIDDLE);
    EXPECT_EQ(s.action(ID_RESOURCE_SIZE_MIDDLE)->text(), before);

    // The return value counts the names taken from the file, here both of them. The table must
    // change before CreateTopBar runs, because that call is what puts the new captions on the
    // actions.
    ASSERT_EQ(GetCommandNameTable().applyLanguage(strings.path(), 2052), 2);
    s.frame->CreateTopBar();
    EXPECT_EQ(s.action(ID_RESOURCE_SIZE_MIDDLE)->text(), QString::fromUtf8("\xE4\xB8\xAD\xE5\x8F\xB7"));
    EXPECT_EQ(s.action(ID_VIEW_NEXT)->toolTip(), QString::fromUtf8("\xE4\xB8\x8B\xE4\xB8\x80\xE9\xA1\xB5"));
    EXPECT_EQ(s.frame->GetFolder(), s.pictures);
    EXPECT_EQ(s.frame->view()->GetCurrentPage(), 1);
    EXPECT_TRUE(s.action(ID_RESOURCE_SIZE_LARGE)->isChecked());
    // On page 1 the way back is open, so the rebuilt actions must take their states from the view
    // instead of starting disabled.
    EXPECT_TRUE(s.action(ID_VIEW_FIRST)->isEnabled());
    // The table is shared and outlives this test, so it is moved off the language loaded above
    // before the temporary folder goes.
    GetCommandNameTable().applyLanguage(strings.path(), 1033);
    EXPECT_EQ(s.frame->toolBar()->findChildren<QAction*>().isEmpty(), false);
}

TEST(ResourceLibFrame, ThePuzzleLibraryShowsASubjectFolderAfterItsPause) {
    kptest::TempRoot root;
    const QString boutique = makeFolder(root.path(), QStringLiteral("BoutiqueFlash"));
    const QString maths = makeFolder(boutique, QStringLiteral("Mathematics"));
    addPictures(maths, 2);
    QWidget owner;
    auto* puzzle = new CResourceLibExFrame(&owner);
    puzzle->boutiqueFlashFolder = boutique;
    puzzle->subjectDelayMs = 150;
    bool young = false;
    // Captures `young` by reference, so the test can switch the interface later without setting a
    // new callback.
    puzzle->youngPupilInterface = [&] { return young; };
    QStringList handedBack;
    puzzle->folderHandedBack = [&](const QString& f) { handedBack << f; };
    ASSERT_TRUE(puzzle->CreateTopBar());
    puzzle->setGeometry(50, 50, 600, 200);
    puzzle->show();
    // Relies on the subject commands having consecutive ids from science to language.
    for (int id = ID_PUZZLE_SCIENCE; id <= ID_PUZZLE_LANGUAGE; ++id) {
        QAction* a = puzzle->commandAction(id);
        ASSERT_TRUE(a) << id;
        // The folder path is attached to an action whether or not the folder exists: this test
        // creates Mathematics alone.
        EXPECT_TRUE(CResourceLibFrame::FindControlByParameter(a, boutique + u'/' + CResourceLibExFrame::subjectFolderName(id)));
    }
    EXPECT_EQ(puzzle->toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << "icon and caption";

    QElapsedTimer clock;
    // Started before the press, so the measured time cannot come out shorter than the pause
    // itself.
    clock.start();
    puzzle->commandAction(37214)->trigger();
    EXPECT_TRUE(puzzle->GetFolder().isEmpty()) << "not before the pause";
    ASSERT_TRUE(waitFor([&] { return !puzzle->GetFolder().isEmpty(); }));
    // Allows 10 ms less than the 150 ms pause, since a Qt timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 140);
    EXPECT_EQ(puzzle->GetFolder(), maths);
    EXPECT_EQ(puzzle->GetItemCount(), 2);

    // Outside the young-pupil interface the folder stays with the window.
    puzzle->HideFrame();
    EXPECT_TRUE(handedBack.isEmpty());
    young = true;
    puzzle->show();
    // A direct ShowFolder takes effect at once; the pause belongs to the subject buttons.
    puzzle->ShowFolder(maths);
    puzzle->HideFrame();
    EXPECT_EQ(handedBack, QStringList{maths});
    // A subject pressed just before the window goes away shows nothing later.
    puzzle->show();
    puzzle->commandAction(37213)->trigger();
    // Hiding must also drop the pending subject. Otherwise the pause would run out later and fill
    // a window that is no longer visible.
    puzzle->HideFrame();
    kptest::letTimePass(250); // a late answer to the press that must show nothing has its chance
    EXPECT_TRUE(puzzle->GetFolder().isEmpty());
}

TEST(ResourceLibFrame, TheYoungPupilFramePlacesBothWindowsAlongTheWorkspaceAndSharesTheFolder) {
    kptest::TempRoot root;
    const QString imageLib = makeFolder(root.path(), QStringLiteral("ImageLib"));
    const QString annotation = makeFolder(imageLib, QStringLiteral("Annotation"));
    const QString boutique = makeFolder(root.path(), QStringLiteral("BoutiqueFlash"));
    const QString science = makeFolder(boutique, QStringLiteral("Science"));
    addPictures(annotation, 3);
    QWidget owner;
    LibraryWindows windows;
    LibraryWindowPlace place;
    place.owner = &owner;
    place.workspace = QRect(10, 20, 1000, 700);
    place.imageLibFolder = imageLib;
    place.annotationFolder = annotation;
    place.boutiqueFlashFolder = boutique;
    int bound = 0;
    // Counts how often a new view is offered for binding. One window has been built by the time it
    // is checked, so the expected count is 1.
    place.bindView = [&](CLocalResourceView&) { ++bound; };
    place.youngPupilInterface = [] { return true; };

    // A command that belongs to neither library returns false, which tells the caller that it was
    // not handled here.
    EXPECT_FALSE(ToggleLibraryWindow(windows, 37210, place));
    ASSERT_TRUE(ToggleLibraryWindow(windows, ID_RESOURCE_LIBRARY, place));
    ASSERT_TRUE(windows.resource);
    CResourceLibFrame* library = windows.resource;
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(library->toolbarMode(), 1);
    EXPECT_EQ(library->GetFolder(), annotation);
    EXPECT_EQ(bound, 1);
    const QRect g = library->geometry();
    const QSize cell = library->view()->GetCellSize(), extra = library->frameExtra();
    // QRect::bottom is the last row inside the rectangle, hence the -1: 20 + 700 - 1 - 64 = 655
    // leaves a 64-pixel margin under the window.
    EXPECT_EQ(g.bottom(), 20 + 700 - 1 - 64);
    EXPECT_EQ((g.width() - extra.width()) % cell.width(), 0);
    // 64 pixels stay free at both sides, 128 together. Leaving the extra aside, 1000 - 128 = 872
    // holds ten 80-pixel columns, and the rest is given up.
    EXPECT_EQ((g.width() - extra.width()) / cell.width(), (1000 - 128 - extra.width()) / cell.width());
    EXPECT_EQ(g.height(), cell.height() + 22 + extra.height());
    // Only the margins are fixed here; where the strip sits between them is left open.
    EXPECT_GE(g.left(), 10 + 64);
    EXPECT_LE(g.right(), 10 + 1000 - 64);

    // The second command puts it away; the folder it showed is the shared one.
    library->ShowFolder(science);
    ASSERT_TRUE(ToggleLibraryWindow(windows, ID_RESOURCE_LIBRARY, place));
    EXPECT_FALSE(library->isVisible());
    // The folder left behind by one window is kept in LibraryWindows and becomes the first folder
    // of the other, as the puzzle window shows next.
    EXPECT_EQ(windows.libraryFolder, science);
    ASSERT_TRUE(ToggleLibraryWindow(windows, ID_PUZZLE_LIBRARY, place));
    ASSERT_TRUE(windows.puzzle);
    EXPECT_EQ(windows.puzzle->GetFolder(), science);
    EXPECT_EQ(windows.resource, library) << "one window each, kept";
    // Hides the windows without deleting them; the pointer is used again on the next line.
    HideLibraryWindows(windows);
    EXPECT_FALSE(windows.puzzle->isVisible());

    // The puzzle library's first folder is Science when nothing was shown yet.
    LibraryWindows fresh;
    // With an empty shared folder the puzzle library falls back to the Science folder under the
    // BoutiqueFlash folder.
    ASSERT_TRUE(ToggleLibraryWindow(fresh, ID_PUZZLE_LIBRARY, place));
    EXPECT_EQ(fresh.puzzle->GetFolder(), science);
    // The windows go with their owner.
    QPointer<CResourceLibExFrame> alive = fresh.puzzle;
    {
        QWidget* other = new QWidget;
        place.owner = other;
        LibraryWindows gone;
        ToggleLibraryWindow(gone, ID_RESOURCE_LIBRARY, place);
        QPointer<CResourceLibFrame> window = gone.resource;
        // Deleting the owner must take the window with it, and the QPointer turns null to show
        // that. LibraryWindows therefore does not need to delete it.
        delete other;
        EXPECT_FALSE(window);
    }
}

TEST(ResourceLibFrame, TheStandardFramesStripIsMadeHiddenAndPlacedAlongTheBottom) {
    kptest::TempRoot root;
    const QString annotation = makeFolder(root.path(), QStringLiteral("ImageLib/Annotation"));
    addPictures(annotation, 2);
    QWidget owner;
    // Holds the strip between calls. The same ShowResourceLibraryStrip call therefore acts as a
    // toggle: it creates and shows, then hides, then shows again.
    ResourceStripState state;
    int made = 0;
    // A factory that counts its calls. It must run for the first showing alone; later calls reuse
    // the strip in `state`, so `made` stays at 1.
    auto create = [&] {
        ++made;
        return MakeResourceLibraryStrip(&owner, root.path() + QStringLiteral("/ImageLib"), QString(), false, {});
    };
    const QRect canvas(0, 0, 900, 600);
    ShowResourceLibraryStrip(state, -1, {}, canvas, create, annotation);
    CResourceLibFrame* frame = ResourceLibFrameOf(state.strip.get());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetFolder(), annotation);
    // This strip touches the lower edge of the canvas, without the 64-pixel margin used for the
    // young-pupil windows.
    EXPECT_EQ(frame->geometry().bottom(), canvas.bottom());
    EXPECT_EQ((frame->geometry().width() - frame->frameExtra().width()) % frame->view()->GetCellSize().width(), 0);
    ShowResourceLibraryStrip(state, -1, {}, canvas, create, annotation);
    EXPECT_FALSE(frame->isVisible());
    ShowResourceLibraryStrip(state, -1, {}, canvas, create, annotation);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(made, 1);
    // Its own Exit hides it.
    frame->commandAction(ID_RESOURCE_EXIT)->trigger();
    // Exit is pressed on the frame but checked on the strip that holds it, since that is the
    // object whose visibility the toggle works with.
    EXPECT_FALSE(state.strip->isVisible());
}
