// The local resource frame on a real X display under a window manager: its
// toolbar buttons, the favourites' split button and menu, and a click in the
// folder tree, all through XTest as a teacher would. Screenshots go to the
// build's screenshot folder.
#include "frame/KpConfigUser.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/frames/ResourceTreeFrame.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "support/TempRoot.h"
#include "support/XvfbWidgetApp.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

void shot(const char* name) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(kptest::testOutputFile(QString::fromLatin1(name)));
}

void clickAt(kptest::XTestPointer& pointer, QWidget* w, QPoint local) {
    const QPoint g = w->mapToGlobal(local);
    pointer.moveTo(g.x(), g.y());
    pointer.press();
    pointer.release();
}

// Press and release at once: a menu opened by the press takes the release in its own loop.
void tap(kptest::XTestPointer& pointer, QWidget* w, QPoint local) {
    const QPoint g = w->mapToGlobal(local);
    pointer.moveTo(g.x(), g.y());
    pointer.press();
    pointer.release();
}

template <class F>
bool waitFor(F condition, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

QWidget* buttonOf(CResourceTreeFrame& frame, int id) {
    for (QAction* a : frame.toolBar()->actions())
        if (a->data().toInt() == id) return frame.toolBar()->widgetForAction(a);
    return nullptr;
}

} // namespace

// The display (and the window manager on it) is the one the test run
// started; the program makes its widget application there.
QApplication* displayApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "kptest";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

TEST(ResourceTreeXvfb, ToolbarFavouritesMenuAndTreeClickThroughXTest) {
    if (!displayApp() || QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    kptest::TempRoot root;
    const QString lib = root.file(QStringLiteral("ImageLib"));
    const QString config = root.file(QStringLiteral("Config")) + QLatin1Char('/');
    QDir().mkpath(lib + QStringLiteral("/Animals"));
    QDir().mkpath(config);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(colours[i]);
        ASSERT_TRUE(picture.save(lib + QStringLiteral("/pic%1.png").arg(i)));
    }
    const QString animals = QDir::cleanPath(lib + QStringLiteral("/Animals"));
    KpConfigUser user(QStringLiteral("Teacher"), config);
    ASSERT_TRUE(user.Save());
    QStringList asked;

    CResourceTreeFrame frame;
    frame.setFolders(QDir::cleanPath(lib), config);
    frame.setCurrentUser([&user] { return &user; });
    frame.askYesNo = [&asked](QWidget*, const QString& text) {
        asked << text;
        return true;
    };
    frame.CreateToolBars();
    frame.resize(700, 600);
    frame.move(40, 40);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));

    // "Default" lists the picture library and roots the tree there.
    QWidget* defaultButton = buttonOf(frame, ID_RESOURCE_DEFAULT);
    ASSERT_NE(defaultButton, nullptr);
    clickAt(pointer, defaultButton, defaultButton->rect().center());
    ASSERT_TRUE(waitFor([&] { return frame.GetCurrentFolder() == QDir::cleanPath(lib); }));
    EXPECT_EQ(frame.view()->GetItemCount(), 3);

    // A click on the "Animals" folder's name in the tree lists it.
    QModelIndex animalsIndex;
    ASSERT_TRUE(waitFor([&] {
        auto* model = qobject_cast<QFileSystemModel*>(frame.tree()->model());
        animalsIndex = model->index(animals);
        return animalsIndex.isValid() && frame.tree()->visualRect(animalsIndex).isValid();
    }));
    const QRect cell = frame.tree()->visualRect(animalsIndex);
    clickAt(pointer, frame.tree()->viewport(), cell.center());
    ASSERT_TRUE(waitFor([&] { return frame.GetCurrentFolder() == animals; }));
    shot("resource_tree_frame.png");

    // The split button's button part adds the folder after the question.
    auto* select = qobject_cast<QToolButton*>(buttonOf(frame, IDR_RESOURCE_FAVORITE));
    ASSERT_NE(select, nullptr);
    clickAt(pointer, select, QPoint(select->width() / 3, select->height() / 2));
    ASSERT_TRUE(waitFor([&] { return user.favoriteResource == QStringList{animals}; }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Do you want to save?") + animals + QStringLiteral("?")});

    // Its arrow opens the menu (a loop of its own: what is done while it is
    // open runs from a timer) with the favourite unchecked while the library
    // is listed; Escape closes it.
    clickAt(pointer, defaultButton, defaultButton->rect().center());
    ASSERT_TRUE(waitFor([&] { return frame.GetCurrentFolder() == QDir::cleanPath(lib); }));
    select = qobject_cast<QToolButton*>(buttonOf(frame, IDR_RESOURCE_FAVORITE));
    QMenu* menu = frame.favourites().GetItemsMenu();
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == ID_FAVORITE_FIRST + 1) entry = a;
    ASSERT_NE(entry, nullptr);
    int stage = 0;
    bool checkedWhileOpen = true;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!menu->isVisible()) return;
        if (stage == 0) {
            stage = 1;
            checkedWhileOpen = entry->isChecked();
            shot("resource_tree_favourites_menu.png");
            QTest::keyClick(menu, Qt::Key_Escape);
        } else if (stage == 2) {
            stage = 3;
            tap(pointer, menu, menu->actionGeometry(entry).center());
        } else if (stage == 4) {
            stage = 5;
            tap(pointer, menu, menu->actionGeometry(menu->actions().first()).center());
        }
    });
    poll.start();
    const QPoint arrow(select->width() - 4, select->height() / 2);
    tap(pointer, select, arrow);
    ASSERT_TRUE(waitFor([&] { return stage == 1 && !menu->isVisible(); }));
    EXPECT_FALSE(checkedWhileOpen);

    // Open it again and pick the favourite: the tree is rooted there and it is listed.
    stage = 2;
    tap(pointer, select, arrow);
    ASSERT_TRUE(waitFor([&] { return frame.GetCurrentFolder() == animals; }));
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(frame.treeRoot(), animals);
    EXPECT_TRUE(frame.IsCommandChecked(ID_FAVORITE_FIRST + 1));

    // "Edit" opens the list editor with the favourites; Escape closes it and keeps them.
    QStringList shown;
    bool editorClosed = false;
    frame.editListOpened = [&](QDialog* dialog) {
        QTimer::singleShot(0, dialog, [&, dialog] {
            QTest::qWaitForWindowExposed(dialog, 30000);
            for (QListWidget* list : dialog->findChildren<QListWidget*>())
                for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
            shot("resource_tree_edit_list.png");
            QTest::keyClick(dialog, Qt::Key_Escape);
            editorClosed = !dialog->isVisible();
        });
    };
    stage = 4;
    tap(pointer, select, arrow);
    ASSERT_TRUE(waitFor([&] { return editorClosed; }));
    EXPECT_EQ(shown, QStringList{animals});
    EXPECT_EQ(user.favoriteResource, QStringList{animals});

    // "System" roots the tree at the home folder and lists the desktop folder.
    const QString desktop = QDir::cleanPath(root.file(QStringLiteral("Desktop")));
    QDir().mkpath(desktop);
    frame.desktopFolder = [&desktop] { return desktop; };
    QWidget* system = buttonOf(frame, ID_RESOURCE_SYSTEM);
    ASSERT_NE(system, nullptr);
    clickAt(pointer, system, system->rect().center());
    ASSERT_TRUE(waitFor([&] { return frame.GetCurrentFolder() == desktop; }));
    EXPECT_EQ(frame.treeRoot(), QDir::homePath());
}

TEST(ResourceTreeXvfb, ListBarSizesSearchAndResetThroughXTest) {
    if (!displayApp() || QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    kptest::TempRoot root;
    const QString lib = QDir::cleanPath(root.file(QStringLiteral("ImageLib")));
    const QString config = root.file(QStringLiteral("Config")) + QLatin1Char('/');
    QDir().mkpath(lib);
    QDir().mkpath(config);
    for (const char* name : {"oak_tree.png", "palm_tree.png", "sun.png"}) {
        QImage picture(100, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(lib + QLatin1Char('/') + QString::fromLatin1(name)));
    }
    CResourceTreeFrame frame;
    frame.setFolders(lib, config);
    frame.resize(700, 600);
    frame.move(40, 40);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));
    frame.OnCommand(ID_RESOURCE_DEFAULT);
    CResourceListFrame* list = frame.listFrame();
    ASSERT_EQ(list->GetItemCount(), 3);
    auto listButton = [list](QToolBar* bar, const QString& text) -> QWidget* {
        for (QAction* a : bar->actions())
            if (a->text() == text) return bar->widgetForAction(a);
        return nullptr;
    };
    // Paging is off on the one page.
    for (const char* text : {"First", "Pre", "Next", "Last"}) {
        QWidget* b = listButton(list->toolBar(), QString::fromLatin1(text));
        ASSERT_NE(b, nullptr) << text;
        EXPECT_FALSE(b->isEnabled()) << text;
    }
    // "Output Size" > "Large size" (the popup runs its own loop; a timer picks the entry).
    QWidget* sizes = listButton(list->toolBar(), QStringLiteral("Output Size"));
    ASSERT_NE(sizes, nullptr);
    bool picked = false;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || picked) return;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == ID_ITEM_SIZE_LARGE) {
                picked = true;
                shot("resource_list_sizes_menu.png");
                tap(pointer, menu, menu->actionGeometry(a).center());
            }
    });
    poll.start();
    tap(pointer, sizes, sizes->rect().center());
    ASSERT_TRUE(waitFor([&] { return list->view()->GetInsertSize() == QSize(180, 180); }));
    EXPECT_TRUE(list->IsCommandChecked(ID_ITEM_SIZE_LARGE));
    poll.stop();

    // A keyword typed into the box and "Search" clicked lists the two trees; "Reset" all three.
    ASSERT_NE(list->searchBox(), nullptr);
    clickAt(pointer, list->searchBox(), list->searchBox()->rect().center() - QPoint(list->searchBox()->width() / 4, 0));
    QTest::keyClicks(list->searchBox()->lineEdit(), QStringLiteral(" TREE "));
    QWidget* search = listButton(list->searchBar(), QStringLiteral("Search"));
    ASSERT_NE(search, nullptr);
    clickAt(pointer, search, search->rect().center());
    ASSERT_TRUE(waitFor([&] { return list->GetItemCount() == 2; }));
    kptest::screenAtRest();
    shot("resource_list_search.png");
    QWidget* reset = listButton(list->searchBar(), QStringLiteral("Reset"));
    ASSERT_NE(reset, nullptr);
    clickAt(pointer, reset, reset->rect().center());
    ASSERT_TRUE(waitFor([&] { return list->GetItemCount() == 3; }));
    EXPECT_TRUE(list->searchBox()->currentText().isEmpty());
}
