// The local resource frame over real folders: the favourites kept in a real
// user file, the list editor driven through its buttons, the search history
// file, and the sound position dialog.
#include "frame/KpConfigUser.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/frames/ResourceTreeFrame.h"
#include "frame/library/frames/SearchHistory.h"
#include "frame/library/frames/StripSnapping.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "frame/young/dialogs/EditListDlg.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QComboBox>
#include <QToolBar>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

QString makeFolder(const QString& base, const QString& name) {
    // The cleaned form uses forward slashes and has no trailing one, so it equals the paths that
    // the frame, the editor and the user file give back.
    const QString path = QDir(base).filePath(name);
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

// Runs `steps` inside the dialog's own loop, then presses OK or Cancel.
std::function<void(QDialog*)> drive(std::function<void(QDialog*, QListWidget*)> steps, bool ok) {
    // The result is meant for a dialog's `opened` hook. `steps` and `ok` are stored by value
    // because drive() has long returned when the hook runs.
    return [steps = std::move(steps), ok](QDialog* dialog) {
        // A zero timer defers the work until the dialog's event loop is running. With the dialog
        // as context object, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [dialog, steps, ok] {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("EditListEntries"));
            steps(dialog, list);
            auto* box = dialog->findChild<QDialogButtonBox*>();
            // Ends the modal loop. Without this click the test would hang inside DoModal. A failed
            // ASSERT in `steps` leaves only that function, so the click still happens.
            box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    };
}

QPushButton* button(QDialog* dialog, const char* name) { return dialog->findChild<QPushButton*>(QString::fromLatin1(name)); }

// `frame` is declared last and so destroyed first, because its callbacks use `user`, `loggedIn`,
// `asked` and `answer` through the captured `this`. For the same reason the fixture must not be
// copied or moved.
struct FrameFixture {
    kptest::TempRoot root;
    QString imageLib = makeFolder(root.path(), QStringLiteral("ImageLib"));
    // Puts back the trailing slash that cleaning the path removed, since the folder is handed on
    // in that form.
    QString config = makeFolder(root.path(), QStringLiteral("Config")) + QLatin1Char('/');
    KpConfigUser user{QStringLiteral("Teacher"), config};
    bool loggedIn = true;
    QStringList asked;
    bool answer = true;
    CResourceTreeFrame frame;

    FrameFixture() {
        // Writes the user file once, so later reads find a file even when no favourite has been
        // added.
        user.Save();
        frame.setFolders(imageLib, config);
        // Evaluated at each call, so setting `loggedIn` to false later logs the user out; a null
        // pointer means that nobody is logged in.
        frame.setCurrentUser([this] { return loggedIn ? &user : nullptr; });
        // Replaces the message box: it records the question and returns the prepared answer, so a
        // test can count questions and say yes or no without a dialog.
        frame.askYesNo = [this](QWidget*, const QString& text) {
            asked << text;
            return answer;
        };
        // Comes after the callbacks because the favourites menu is filled from the current user
        // while the bars are built.
        frame.CreateToolBars();
    }
    // Reads the file into a new object, so the result shows what was really saved and not what
    // `user` holds in memory.
    QStringList storedFavourites() const {
        KpConfigUser again(QStringLiteral("Teacher"), config);
        again.Load();
        return again.favoriteResource;
    }
    QList<QAction*> favouriteEntries() {
        QList<QAction*> out;
        // Favourites are the checkable entries of the menu; this leaves out "Edit" and any
        // separators.
        for (QAction* a : frame.favourites().GetItemsMenu()->actions())
            if (a->isCheckable()) out << a;
        return out;
    }
};

} // namespace

TEST(EditListDialog, LimitNewEntriesNormaliseOnOkAndHandBackNothingOnCancel) {
    // Fills the editor exactly to its limit, the state in which New has to be refused.
    QStringList twenty;
    for (int i = 0; i < CEditListDlg::kMaxEntries; ++i) twenty << QStringLiteral("/data/f%1").arg(i);
    {
        // At twenty entries New adds nothing, but an entry can still be edited.
        CEditListDlg dialog(twenty, QStringLiteral("Edit"), QStringLiteral("*.*|*.*||"), 1, nullptr);
        dialog.opened = drive([](QDialog* d, QListWidget* list) {
            button(d, "EditListNew")->click();
            EXPECT_EQ(list->count(), 20);
            // Covers the whole clean-up in one entry: outer blanks go, backslashes become slashes,
            // the doubled one shrinks to one, and the trailing one is removed. The result is
            // C:/lessons/maps.
            list->item(3)->setText(QStringLiteral("  C:\\lessons\\\\maps\\ "));
        }, true);
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
        ASSERT_EQ(dialog.entries().size(), 20);
        EXPECT_EQ(dialog.entries().at(3), QStringLiteral("C:/lessons/maps"));
    }
    {
        // Empty entries are dropped; Up and Down reorder.
        CEditListDlg dialog({QStringLiteral("/a"), QStringLiteral("/b")}, QStringLiteral("Edit"), QString(), 1, nullptr);
        // New appends an empty row, giving /a, /b, "". Up on row 1 gives /b, /a, "". Down on row 1
        // swaps /a with the empty row, giving /b, "", /a. OK then drops the empty one and leaves
        // /b, /a.
        dialog.opened = drive([](QDialog* d, QListWidget* list) {
            button(d, "EditListNew")->click();
            EXPECT_EQ(list->count(), 3);
            list->setCurrentRow(1);
            button(d, "EditListUp")->click();
            list->setCurrentRow(1);
            button(d, "EditListDown")->click();
        }, true);
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
        EXPECT_EQ(dialog.entries(), (QStringList{QStringLiteral("/b"), QStringLiteral("/a")}));
    }
    {
        CEditListDlg dialog({QStringLiteral("/a")}, QStringLiteral("Edit"), QString(), 1, nullptr);
        dialog.opened = drive([](QDialog* d, QListWidget*) { button(d, "EditListRemove")->click(); }, false);
        EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
        // After Cancel the list is empty, which also looks like a list with everything removed. A
        // caller must therefore test DoModal's result before taking over the entries.
        EXPECT_TRUE(dialog.entries().isEmpty());
    }
}

TEST(AudioPositionDialog, ShowsAndHandsBackWholeSecondsAndTakesDigitsOnly) {
    CSetAudioSS_Pos_Dlg dialog;
    dialog.startText = QStringLiteral("5");
    dialog.endText = QStringLiteral("30");
    // Queued before exec(), so it runs once the dialog's loop has started and the boxes have been
    // filled from the two texts.
    QTimer::singleShot(0, &dialog, [&dialog] {
        EXPECT_EQ(dialog.startBox()->text(), QStringLiteral("5"));
        EXPECT_EQ(dialog.endBox()->text(), QStringLiteral("30"));
        dialog.endBox()->setFocus();
        // Neither character is a digit, so the box must refuse both and still read 30 when OK is
        // pressed.
        QTest::keyClicks(dialog.endBox(), QStringLiteral("x-"));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.startText, QStringLiteral("5"));
    EXPECT_EQ(dialog.endText, QStringLiteral("30"));
}

TEST(ResourceTreeFavourites, AddAsksOnceListsCheckTheCurrentFolderAndEditsReachTheUserFile) {
    FrameFixture f;
    const QString maps = makeFolder(f.imageLib, QStringLiteral("Karten äö"));
    const QString odd = makeFolder(f.imageLib, QStringLiteral("line\nbreak"));
    ASSERT_TRUE(f.frame.OnCommand(ID_RESOURCE_DEFAULT));
    EXPECT_EQ(f.frame.GetCurrentFolder(), f.imageLib);
    EXPECT_EQ(f.frame.treeRoot(), f.imageLib);

    f.frame.ShowFolder(maps);
    f.frame.OnCommand(IDR_RESOURCE_FAVORITE);
    // The question is built from the prompt, the folder path and a question mark. Comparing the
    // full list also proves that it was asked exactly once.
    ASSERT_EQ(f.asked, QStringList{QStringLiteral("Do you want to save?") + maps + QStringLiteral("?")});
    EXPECT_EQ(f.storedFavourites(), QStringList{maps});
    // A known favourite asks nothing; a "No" adds nothing.
    f.frame.OnCommand(ID_RESOURCE_ADD_FAVORITE);
    EXPECT_EQ(f.asked.size(), 1);
    f.frame.ShowFolder(odd);
    f.answer = false;
    f.frame.OnCommand(ID_RESOURCE_ADD_FAVORITE);
    // The question was asked a second time, but the "No" left the file unchanged.
    EXPECT_EQ(f.asked.size(), 2);
    EXPECT_EQ(f.storedFavourites(), QStringList{maps});
    // A folder that is gone is refused without a question.
    f.answer = true;
    const QString gone = makeFolder(f.imageLib, QStringLiteral("gone"));
    f.frame.ShowFolder(gone);
    // Removed after it was shown, so the frame's current folder is a path that no longer exists
    // when the add command runs.
    QDir(gone).removeRecursively();
    f.frame.OnCommand(ID_RESOURCE_ADD_FAVORITE);
    EXPECT_EQ(f.asked.size(), 2);

    // The menu: "Edit" first, then the favourite, checked while it is listed.
    f.frame.ShowFolder(maps);
    QList<QAction*> entries = f.favouriteEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0)->text(), QStringLiteral("Karten äö"));
    // Favourites are numbered from ID_FAVORITE_FIRST + 1, so the first one in the list does not
    // use ID_FAVORITE_FIRST itself.
    EXPECT_EQ(entries.at(0)->data().toInt(), ID_FAVORITE_FIRST + 1);
    EXPECT_TRUE(f.frame.IsCommandChecked(ID_FAVORITE_FIRST + 1));
    f.frame.OnCommand(ID_RESOURCE_DEFAULT);
    // The check mark depends on the current folder: going back to the library root clears it,
    // although the favourite is still in the list.
    EXPECT_FALSE(f.frame.IsCommandChecked(ID_FAVORITE_FIRST + 1));
    ASSERT_TRUE(f.frame.OnCommand(ID_FAVORITE_FIRST + 1));
    EXPECT_EQ(f.frame.GetCurrentFolder(), maps);
    // Choosing a favourite also makes it the root of the tree, not just the folder being listed.
    EXPECT_EQ(f.frame.treeRoot(), maps);

    // Edits through the list editor reach the user file and the menu.
    f.frame.editListOpened = drive([&odd](QDialog* d, QListWidget* list) {
        button(d, "EditListNew")->click();
        // The new row is the last one. The name contains a line break, so this also checks that
        // such a path survives both the editor and the user file.
        list->item(list->count() - 1)->setText(odd);
    }, true);
    f.frame.OnCommand(ID_EDIT_TOOLS);
    EXPECT_EQ(f.storedFavourites(), (QStringList{maps, odd}));
    EXPECT_EQ(f.favouriteEntries().size(), 2);
    // Cancel keeps the list.
    f.frame.editListOpened = drive([](QDialog* d, QListWidget*) { button(d, "EditListRemove")->click(); }, false);
    f.frame.OnCommand(ID_EDIT_TOOLS);
    EXPECT_EQ(f.storedFavourites(), (QStringList{maps, odd}));

    // Without a user: no favourites, adding and editing do nothing.
    f.loggedIn = false;
    // The menu is filled when the bars are built, so they have to be rebuilt before the logged-out
    // state shows in it.
    f.frame.CreateToolBars();
    EXPECT_TRUE(f.favouriteEntries().isEmpty());
    EXPECT_FALSE(f.frame.IsCommandEnabled(ID_EDIT_TOOLS));
    f.frame.ShowFolder(f.imageLib);
    f.frame.OnCommand(ID_RESOURCE_ADD_FAVORITE);
    // Still two questions: without a user the add command stops before it asks.
    EXPECT_EQ(f.asked.size(), 2);
}

TEST(ResourceTreeFavourites, ManyAndVanishedFavouritesAndAMissingLibrary) {
    FrameFixture f;
    // Changes the user in memory without saving. The frame sees the entries because its callback
    // returns a pointer to this same object.
    for (int i = 0; i < 120; ++i) f.user.favoriteResource << QStringLiteral("/nowhere/folder%1").arg(i);
    f.frame.CreateToolBars();
    const QList<QAction*> entries = f.favouriteEntries();
    ASSERT_EQ(entries.size(), 120);
    // Entry n carries the id ID_FAVORITE_FIRST + n. All 120 are listed, but those whose id lies
    // beyond ID_FAVORITE_LAST are disabled, because such an id is no longer a favourite command.
    for (QAction* a : entries) EXPECT_EQ(a->isEnabled(), a->data().toInt() <= ID_FAVORITE_LAST) << a->data().toInt();
    EXPECT_FALSE(f.frame.OnCommand(ID_FAVORITE_LAST + 1));
    // A favourite that no longer exists lists nothing and does not crash.
    ASSERT_TRUE(f.frame.OnCommand(ID_FAVORITE_FIRST + 1));
    EXPECT_EQ(f.frame.view()->GetItemCount(), 0);

    QFile picture(QDir(f.imageLib).filePath(QStringLiteral("one.png")));
    // An empty file is enough, since the item count does not depend on the picture being readable.
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    f.frame.OnCommand(ID_RESOURCE_DEFAULT);
    EXPECT_EQ(f.frame.view()->GetItemCount(), 1);
    QDir(f.imageLib).removeRecursively();
    EXPECT_TRUE(f.frame.OnCommand(ID_RESOURCE_DEFAULT));
    EXPECT_EQ(f.frame.view()->GetItemCount(), 0);
}

TEST(ResourceSearchHistory, OpenedFolderIsKeptAndBadFilesReadAsEmpty) {
    FrameFixture f;
    const QString file = SearchHistory::fileIn(f.config);
    SearchHistory history;
    // "Tree" replaces "tree" because words are compared without regard to case, and it moves to
    // the front. After "c" the list is c, b, a, Tree, sun. Adding "d" goes over the limit of five
    // and pushes out the oldest, "sun".
    for (const char* word : {"tree", "sun", "Tree", "a", "b", "c", "d"}) history.Remember(QString::fromLatin1(word));
    EXPECT_EQ(history.rows, (QStringList{"d", "c", "b", "a", "Tree"}));
    ASSERT_TRUE(history.Save(file));

    const QString maps = makeFolder(f.imageLib, QStringLiteral("maps"));
    // Stores the folder as the recent path in the same history file. The words saved before must
    // survive that, so the file cannot simply be written from scratch.
    f.frame.OpenFolder(maps);
    EXPECT_EQ(f.frame.GetCurrentFolder(), maps);
    SearchHistory back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back.recentPath, maps);
    EXPECT_EQ(back.rows, history.rows);

    // A well-formed file with a ten-megabyte first row, to show that an oversized value is not
    // taken into the list.
    const QByteArray huge = "<SearchInfo><ListBox RowOne=\"" + QByteArray(10 * 1024 * 1024, 'x') +
                            "\" RowTwo=\"kept\"/></SearchInfo>";
    for (const QByteArray& bad : {QByteArray("not xml <"), QByteArray("<Other><ListBox RowOne=\"x\"/></Other>"), huge}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bad);
        // Closing flushes the data, so the Load below reads the complete file.
        out.close();
        SearchHistory read;
        read.Load(file);
        // Two outcomes are accepted: nothing read at all, or the normal second row kept while the
        // huge first one is dropped. The message is cut to 40 characters so that a failure does
        // not print megabytes.
        EXPECT_TRUE(read.rows.isEmpty() || read.rows == QStringList{QStringLiteral("kept")}) << read.rows.join(',').left(40).toStdString();
        // Opening a folder must replace the damaged file with a readable one, which the second
        // Load confirms.
        f.frame.OpenFolder(maps);
        ASSERT_TRUE(read.Load(file));
        EXPECT_EQ(read.recentPath, maps);
    }
}

namespace {
// Creates an empty file, which the destructor closes. A file that already exists would be emptied.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
} // namespace

TEST(ResourceListFrame, KeywordSearchHistoryNotFoundTextAndReset) {
    FrameFixture f;
    for (const char* name : {"oak_tree.png", "Treetop.jpg", "sun.png"}) touch(QDir(f.imageLib).filePath(QString::fromLatin1(name)));
    f.frame.OpenFolder(f.imageLib);  // leaves the recent path in the history file
    CResourceListFrame* list = f.frame.listFrame();
    ASSERT_NE(list->searchBox(), nullptr);
    EXPECT_EQ(list->GetItemCount(), 3);

    list->searchBox()->setEditText(QStringLiteral("  tree "));
    list->OnCommand(IDR_BEGIN_SEARCH);
    // Blanks around the keyword are ignored and so is case: oak_tree.png and Treetop.jpg match,
    // sun.png does not.
    EXPECT_EQ(list->GetItemCount(), 2);
    // "b" and "c" occur in none of the three file names, so the list also shows that words without
    // a hit are remembered.
    for (const char* text : {"sun", "a", "b", "c", "TREE "}) {
        list->searchBox()->setEditText(QString::fromLatin1(text));
        list->OnCommand(ID_SEARCH_TEXT_CONTROL);
    }
    SearchHistory history;
    ASSERT_TRUE(history.Load(SearchHistory::fileIn(f.config)));
    // The words are stored as typed, newest first: "TREE " keeps its trailing blank although the
    // search ignores it.
    EXPECT_EQ(history.rows, (QStringList{"TREE ", "c", "b", "a", "sun"}));
    EXPECT_EQ(history.recentPath, f.imageLib);

    list->searchBox()->setEditText(QStringLiteral("nothing here"));
    list->OnCommand(IDR_BEGIN_SEARCH);
    // The message takes the place of the keyword in the search box itself, so code that reads the
    // box after a failed search gets this text.
    EXPECT_EQ(list->searchBox()->currentText(), QStringLiteral("The corresponding resources are not found"));
    list->OnCommand(IDR_CANCEL_SEARCH);
    EXPECT_TRUE(list->searchBox()->currentText().isEmpty());
    // Cancelling a search lists the whole folder again.
    EXPECT_EQ(list->GetItemCount(), 3);

    // The history comes back with the bars; "0" in the option removes the search bar.
    list->CreateToolBars();
    ASSERT_GE(list->searchBox()->count(), 5);
    // The keyword was remembered before the box text was replaced; the not-found message must
    // never appear as a history row.
    EXPECT_EQ(list->searchBox()->itemText(0), QStringLiteral("nothing here"));
    // An option without a value counts as switched on; of the three cases, "0" alone removes the
    // bar.
    for (const auto& [value, bar] : std::initializer_list<std::pair<std::optional<QString>, bool>>{
             {QStringLiteral("0"), false}, {QStringLiteral("1"), true}, {std::nullopt, true}}) {
        // The explicit copy `value = value` is needed because a structured binding cannot be
        // captured by name before C++20. The option takes effect when the bars are built, hence
        // the CreateToolBars call after it.
        list->searchOption = [value = value] { return value; };
        list->CreateToolBars();
        EXPECT_EQ(list->searchBar() != nullptr, bar) << value.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(ResourceListFrame, InsertSizesCarryOneCheckAndPagingIsOffOnASinglePage) {
    FrameFixture f;
    touch(QDir(f.imageLib).filePath(QStringLiteral("one.png")));
    CResourceListFrame* list = f.frame.listFrame();
    list->ShowFolder(f.imageLib);
    const std::pair<int, QSize> sizes[] = {{ID_ITEM_SIZE_ORIGINAL, {0, 0}}, {ID_ITEM_SIZE_SMALL, {60, 60}},
                                           {ID_ITEM_SIZE_MIDDLE, {120, 120}}, {ID_ITEM_SIZE_LARGE, {180, 180}}};
    for (const auto& [id, size] : sizes) {
        ASSERT_TRUE(list->OnCommand(id));
        EXPECT_EQ(list->view()->GetInsertSize(), size) << id;
        // Checks all four after each command, so a mark left on the previous size is noticed too.
        for (const auto& [other, otherSize] : sizes) EXPECT_EQ(list->IsCommandChecked(other), other == id) << id << " " << other;
    }
    list->OnCommand(ID_VIEW_SMALL_ICON);
    EXPECT_TRUE(list->IsCommandChecked(ID_VIEW_SMALL_ICON));
    EXPECT_FALSE(list->IsCommandChecked(ID_VIEW_LARGE_ICON));
    // One picture fits on one page, so there is nowhere to go in either direction.
    for (int id : {ID_VIEW_FIRST, ID_VIEW_PRE, ID_VIEW_NEXT, ID_VIEW_LAST}) EXPECT_FALSE(list->IsCommandEnabled(id)) << id;
}

TEST(ResourceStripSnapping, WholeCellsWhileAnEdgeIsDragged) {
    const QSize cell(80, 80);
    // The rectangle before the drag holds four columns (4 x 80 = 320) and one row (80 + 22 = 102).
    const QRect before(100, 100, 320, 102);
    // `columns` and `rows` are 0 when that direction is not being dragged or when not even one
    // cell would fit, so 0 means "unchanged" and not an empty strip.
    struct Case {
        QRect proposed;
        Qt::Edges edges;
        QSize extra;
        QRect expected;
        int columns, rows;
    };
    // Top edge: the proposed bottom is 50 + 200 - 1 = 249 and stays. Of the height 200, 200 - 6 -
    // 22 = 172 holds two rows, so the result is 188 high and starts at 249 - 188 + 1 = 62. Too
    // narrow at the left: the left side returns to 100 while the proposed right side, 259, is
    // kept, giving a width of 160.
    const Case cases[] = {
        // 250 wide becomes 240: three columns, the right edge moved back.
        {QRect(100, 100, 250, 102), Qt::RightEdge, {0, 0}, QRect(100, 100, 240, 102), 3, 0},
        // The left edge moves forward by the remainder instead.
        {QRect(90, 100, 250, 102), Qt::LeftEdge, {0, 0}, QRect(100, 100, 240, 102), 3, 0},
        // The frame's own width around the view counts apart.
        {QRect(100, 100, 270, 102), Qt::RightEdge, {20, 0}, QRect(100, 100, 260, 102), 3, 0},
        // Below one cell the dragged edge stays.
        {QRect(100, 100, 60, 102), Qt::RightEdge, {0, 0}, QRect(100, 100, 320, 102), 0, 0},
        {QRect(200, 100, 60, 102), Qt::LeftEdge, {0, 0}, QRect(100, 100, 160, 102), 0, 0},
        // Height: rows x cell height + extra + 22.
        {QRect(100, 100, 320, 200), Qt::BottomEdge, {0, 6}, QRect(100, 100, 320, 2 * 80 + 6 + 22), 0, 2},
        {QRect(100, 50, 320, 200), Qt::TopEdge, {0, 6}, QRect(100, 249 - (2 * 80 + 6 + 22) + 1, 320, 2 * 80 + 6 + 22), 0, 2},
        {QRect(100, 100, 320, 40), Qt::BottomEdge, {0, 6}, QRect(100, 100, 320, 102), 0, 0},
        // A corner snaps both.
        {QRect(100, 100, 250, 200), Qt::RightEdge | Qt::BottomEdge, {0, 0}, QRect(100, 100, 240, 182), 3, 2},
    };
    for (const Case& c : cases) {
        // The result depends on the arguments alone, so the rule can be tested without a window or
        // mouse events.
        const StripSnap snap = SnapStripToCells(c.proposed, before, c.edges, cell, c.extra);
        EXPECT_EQ(snap.rect, c.expected) << c.proposed.x() << "," << c.proposed.width() << "x" << c.proposed.height();
        EXPECT_EQ(snap.columns, c.columns);
        EXPECT_EQ(snap.rows, c.rows);
    }
}

TEST(ResourceListFrame, BoardTypeTwoOnANarrowScreenKeepsCompactIcons) {
    kptest::TempRoot root;
    const QString board2 = root.file(QStringLiteral("Configure.xml"));
    const QString board3 = root.file(QStringLiteral("Configure3.xml"));
    for (const auto& [path, text] : {std::pair{board2, "<Configuration><TypeVision BoardType=\"2\"/></Configuration>"},
                                     std::pair{board3, "<Configuration><TypeVision BoardType=\"3\"/></Configuration>"}}) {
        // The file object ends with each pass of the loop, which closes and flushes it before the
        // sizes are read below.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The pairs 1439 and 1440 mark the limit: board type 2 gets compact icons below 1440 even when
    // large ones are requested. Board type 3 has no such limit, and a missing file is treated as
    // not being type 2. At 1440, asking for small icons gives 24 and 32 again.
    struct Case {
        QString path;
        int width;
        bool large;
        int icon, largeIcon;
    } cases[] = {
        {board2, 1439, true, 24, 32}, {board2, 1440, true, 48, 64}, {board2, 1440, false, 24, 32},
        {board3, 1439, true, 48, 64}, {root.file(QStringLiteral("missing.xml")), 1024, true, 48, 64},
    };
    for (const Case& c : cases) {
        const LibraryIconSizes sizes = LibraryIconSizesFor(c.path, c.width, c.large);
        EXPECT_EQ(sizes.icon, c.icon) << c.path.toStdString() << " " << c.width;
        EXPECT_EQ(sizes.large, c.largeIcon) << c.path.toStdString() << " " << c.width;
    }
}
