// The item template library of the subject pane on the offscreen platform:
// real template folders with kit and png files, the category tree by command
// names, thumbnails rendered before a folder is listed, delete only in the
// current user's own folder, and a thumbnail dragged out of the list.
#include "frame/library/ThumbnailTestKit.h"
#include "frame/library/frames/ResourceObjectTemplateFrame.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"
#include "platform/win/KpScreenInfo.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

template <typename F>
bool waitFor(F done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void writePng(const QString& path, int w = 60, int h = 40) {
    ASSERT_TRUE(kptest::halves(w, h).save(path, "PNG")) << path.toStdString();
}

class ObjectTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        userFolder = root.path() + QStringLiteral("/Users/Default/Template/ObjectTemplate/");
        systemFolder = root.path() + QStringLiteral("/Template/ObjectTemplate/");
        ASSERT_TRUE(QDir().mkpath(userFolder));
        ASSERT_TRUE(QDir().mkpath(systemFolder));
        frame.resize(400, 600);
        frame.show();
        view()->userFolder = [this] { return userFolder; };
        // What the lesson's template operations do for a real kit: the PNG
        // beside it. A file that is no zip has no preview to render.
        view()->renderThumbnail = [this](const QString& kit) {
            rendered << QFileInfo(kit).fileName();
            if (!kptest::readFile(kit).startsWith("PK")) return false;
            return kptest::halves(50, 50).save(kit.left(kit.size() - 3) + QStringLiteral("png"), "PNG");
        };
    }
    CResourceObjectListView* view() { return frame.listFrame()->view(); }
    QStringList listed() {
        QStringList names;
        for (int i = 0; i < view()->grid()->filledSlots(); ++i) names << view()->grid()->slot(i).fileName;
        return names;
    }
    void select(const QString& name) {
        CThumbnailWnd* grid = view()->grid();
        ASSERT_TRUE(waitFor([&] { return !grid->busy(); }));
        for (int i = 0; i < grid->filledSlots(); ++i)
            if (grid->slot(i).fileName == name) {
                QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->layout().cell(i, grid->cellSize()).center());
                return;
            }
        FAIL() << "not listed: " << name.toStdString();
    }
    kptest::TempRoot root;
    QString userFolder, systemFolder;
    QStringList rendered;
    CResourceObjectTemplateFrame frame;
};

TEST_F(ObjectTemplates, CategoriesGrowByCommandNamesAndAKnownPathOnlyRebinds) {
    QTreeWidget* tree = frame.tree();
    // Refused with nothing added: no names, a name the command table lacks.
    for (const QString& bad : {QString(), QStringLiteral("\\"), QStringLiteral("\\\\;"), QStringLiteral(";"),
                               QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE\\ID_NO_SUCH_COMMAND"),
                               QStringLiteral("ID_\u00DCBER_VORLAGEN")})
        EXPECT_FALSE(frame.AddCategory(bad, systemFolder)) << bad.toStdString();
    EXPECT_EQ(tree->topLevelItemCount(), 0);

    ASSERT_TRUE(frame.AddCategory(QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE"), systemFolder));
    ASSERT_TRUE(frame.AddCategory(QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE\\IDR_SUBJECT_PHYS"), systemFolder + "Physics"));
    ASSERT_TRUE(frame.AddCategory(QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE\\IDR_SUBJECT_CHEM"), systemFolder + "Chemistry"));
    ASSERT_TRUE(frame.AddCategory(QStringLiteral("ID_USER_OBJECT_TEMPLATE"), userFolder));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* system = tree->topLevelItem(0);
    EXPECT_EQ(system->text(0), QStringLiteral("System templates"));
    ASSERT_EQ(system->childCount(), 2);
    EXPECT_EQ(system->child(0)->text(0), QStringLiteral("Physics"));
    EXPECT_EQ(system->child(1)->text(0), QStringLiteral("Chemistry"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("User defined templates"));
    EXPECT_EQ(tree->currentItem(), system) << "the system templates show as chosen";
    EXPECT_EQ(frame.GetCurrentFolder(), QString()) << "nothing is listed before a click";

    // A known path again: the same items, the new folder.
    ASSERT_TRUE(frame.AddCategory(QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE\\IDR_SUBJECT_PHYS"), userFolder));
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(system->childCount(), 2);
    EXPECT_EQ(frame.folderOf(ID_SYSTEM_OBJECT_TEMPLATE), systemFolder);
    EXPECT_EQ(frame.folderOf(system->child(0)->data(0, Qt::UserRole).toInt()), userFolder);
}

TEST_F(ObjectTemplates, ACategoryClickListsOnceAndAnIntermediateOneEmptiesTheList) {
    writePng(userFolder + "one.png");
    ASSERT_TRUE(kptest::writeFile(userFolder + "one.kit", "PK\x03\x04 kit"));
    ASSERT_TRUE(frame.AddCategory(QStringLiteral("ID_USER_OBJECT_TEMPLATE"), userFolder));
    // A longer path makes an intermediate category without a folder of its own.
    ASSERT_TRUE(frame.AddCategory(QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE\\IDR_SUBJECT_PHYS"), systemFolder));
    QTreeWidgetItem* user = frame.findCategory(ID_USER_OBJECT_TEMPLATE);
    QTreeWidgetItem* system = frame.findCategory(ID_SYSTEM_OBJECT_TEMPLATE);
    ASSERT_TRUE(user && system);

    frame.ClickCategory(user);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("one.png")});
    EXPECT_EQ(frame.GetCurrentFolder(), userFolder);
    // The same category again loads nothing: a picture added since stays unlisted.
    writePng(userFolder + "two.png");
    frame.ClickCategory(user);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("one.png")});
    frame.ClickCategory(system);
    EXPECT_TRUE(listed().isEmpty()) << "an intermediate category empties a filled list";
    EXPECT_EQ(view()->GetItemCount(), 0);
}

TEST_F(ObjectTemplates, AMissingThumbnailIsRenderedFirstAndOnlyAThumbnailWithItsKitDrops) {
    // a.kit without its picture, b.png without its kit, c with both, a file
    // that is no zip, a kit named in another alphabet, and a folder named like a kit.
    ASSERT_TRUE(kptest::writeFile(userFolder + "a.kit", "PK\x03\x04 a"));
    writePng(userFolder + "b.png");
    ASSERT_TRUE(kptest::writeFile(userFolder + "c.kit", "PK\x03\x04 c"));
    writePng(userFolder + "c.png", 80, 40);
    ASSERT_TRUE(kptest::writeFile(userFolder + "broken.kit", "this is no zip"));
    ASSERT_TRUE(kptest::writeFile(userFolder + "\u0444\u0438\u0437\u0438\u043A\u0430.kit", "PK\x03\x04 ru"));
    ASSERT_TRUE(QDir().mkpath(userFolder + "folder.kit"));

    ASSERT_TRUE(frame.ShowFolder(userFolder));
    EXPECT_EQ(rendered, (QStringList{QStringLiteral("a.kit"), QStringLiteral("broken.kit"),
                                     QStringLiteral("\u0444\u0438\u0437\u0438\u043A\u0430.kit")}));
    EXPECT_TRUE(QFileInfo::exists(userFolder + "a.png")) << "rendered before the list shows";
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png"),
                                     QStringLiteral("\u0444\u0438\u0437\u0438\u043A\u0430.png")}));
    // Listed again: every thumbnail is there, nothing rendered but the broken one.
    rendered.clear();
    frame.ShowFolder(userFolder);
    EXPECT_EQ(rendered, QStringList{QStringLiteral("broken.kit")});

    kp::win::FixedScreenInfo screens({{QRect(0, 0, 1600, 1000), true, {}}});
    kp::win::setScreenInfo(&screens);
    struct Placed {
        QString path, type;
        QRectF rect;
    };
    QList<Placed> placed;
    int switched = 0;
    view()->insertResourceItem = [&](const QString& path, const QString& type, float x, float y, float w, float h) {
        placed.append({path, type, QRectF(x, y, w, h)});
        return 1;
    };
    view()->switchPensToSelect = [&] { ++switched; };
    CThumbnailWnd* grid = view()->grid();
    ASSERT_TRUE(waitFor([&] { return !grid->busy(); }));
    auto drag = [&](const QString& name, const QPoint& releaseGlobal) {
        int index = -1;
        for (int i = 0; i < grid->filledSlots(); ++i)
            if (grid->slot(i).fileName == name) index = i;
        ASSERT_GE(index, 0) << name.toStdString();
        const QPoint grab = grid->layout().cell(index, grid->cellSize()).topLeft() + QPoint(10, 12);
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, grab);
        QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(5, 5)), QPointF(grid->mapToGlobal(grab + QPoint(5, 5))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(grid->mapFromGlobal(releaseGlobal)), QPointF(releaseGlobal),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &up);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    drag(QStringLiteral("b.png"), QPoint(900, 500));
    EXPECT_TRUE(placed.isEmpty()) << "a picture without its template drops nothing";
    EXPECT_EQ(switched, 0);
    drag(QStringLiteral("c.png"), QPoint(900, 500));
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed[0].path, userFolder + "c.kit");
    EXPECT_EQ(placed[0].type, QStringLiteral("KpItemsTemplates"));
    EXPECT_EQ(placed[0].rect, QRectF(885, 483, 80, 40)) << "at the grab point, in the thumbnail's own size";
    EXPECT_EQ(switched, 1);
    // A template gone since the list was made drops nothing either.
    ASSERT_TRUE(QFile::remove(userFolder + "c.kit"));
    drag(QStringLiteral("c.png"), QPoint(900, 500));
    EXPECT_EQ(placed.size(), 1);
    kp::win::setScreenInfo(nullptr);

    EXPECT_EQ(TemplateOfThumbnail(QStringLiteral("/x/y.z/name")), QString());
    EXPECT_EQ(TemplateOfThumbnail(QStringLiteral("/x/y/name.png")), QStringLiteral("/x/y/name.kit"));
}

TEST_F(ObjectTemplates, DeleteIsOfferedOnlyInTheUsersOwnFolder) {
    CResourceObjectListFrame* list = frame.listFrame();
    QAction* remove = nullptr;
    for (QAction* a : list->toolBar()->actions())
        if (a->data().toInt() == ID_VIEW_DELETE) remove = a;
    ASSERT_TRUE(remove);
    int asked = 0;
    bool answer = false;
    list->confirmDelete = [&] {
        ++asked;
        return answer;
    };
    const QString other = root.path() + QStringLiteral("/Users/Mary/Template/ObjectTemplate/");
    // A folder whose name only holds the user's folder as a part.
    const QString lookalike = root.path() + QStringLiteral("/Elsewhere/Users/Default/Template/ObjectTemplate/");
    const QString physics = userFolder + "Physics/";
    for (const QString& folder : {other, lookalike, physics}) ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& folder : {userFolder, systemFolder, other, lookalike, physics}) {
        writePng(folder + "t.png");
        ASSERT_TRUE(kptest::writeFile(folder + "t.kit", "PK\x03\x04 t"));
    }
    struct Case {
        QString folder;
        bool allowed;
    };
    // The user's folder named in another letter case is still the user's
    // (the folder is found on disk in the case it was made in).
    QString otherCase = userFolder;
    otherCase.replace(QStringLiteral("/Users/Default/"), QStringLiteral("/USERS/default/"));
    const Case cases[] = {{userFolder, true}, {physics, true}, {systemFolder, false}, {other, false}, {lookalike, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(list->ShowFolder(c.folder)) << c.folder.toStdString();
        EXPECT_FALSE(remove->isEnabled()) << "nothing selected yet: " << c.folder.toStdString();
        select(QStringLiteral("t.png"));
        // The button follows the click (no update pass in between).
        ASSERT_TRUE(waitFor([&] { return remove->isEnabled() == c.allowed; }, 3000)) << c.folder.toStdString();
        EXPECT_EQ(view()->outsideUserTemplates(), !c.allowed) << c.folder.toStdString();
        // Not even the command itself deletes outside.
        if (!c.allowed) {
            EXPECT_FALSE(list->OnCommand(ID_VIEW_DELETE));
            EXPECT_TRUE(QFileInfo::exists(c.folder + "t.png"));
        }
    }
    EXPECT_TRUE(IsInUserTemplateFolder(otherCase, userFolder));
    EXPECT_TRUE(IsInUserTemplateFolder(userFolder + "Physics/../", userFolder));
    EXPECT_FALSE(IsInUserTemplateFolder(userFolder + "../", userFolder));
    EXPECT_FALSE(IsInUserTemplateFolder(QString(), userFolder));
    EXPECT_FALSE(IsInUserTemplateFolder(userFolder, QString()));
    EXPECT_EQ(asked, 0);

    // In the user's folder: "No" keeps both files, "Yes" deletes the picture and its template.
    ASSERT_TRUE(list->ShowFolder(userFolder));
    select(QStringLiteral("t.png"));
    EXPECT_FALSE(list->OnCommand(ID_VIEW_DELETE));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFileInfo::exists(userFolder + "t.png"));
    answer = true;
    select(QStringLiteral("t.png"));
    EXPECT_TRUE(list->OnCommand(ID_VIEW_DELETE));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QFileInfo::exists(userFolder + "t.png"));
    EXPECT_FALSE(QFileInfo::exists(userFolder + "t.kit"));
    EXPECT_TRUE(listed().isEmpty()) << "the list shows the folder again";
    EXPECT_TRUE(QFileInfo::exists(physics + "t.kit")) << "only the selected template goes";
}

} // namespace
