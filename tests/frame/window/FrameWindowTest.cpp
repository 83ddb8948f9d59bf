// The standard frame window as a teacher meets it: its bars, panes, status
// bar and slide area, its documents (one workspace or tabs), the pens a tab
// switch carries, and the user-interface state file.
#include "frame/KpCommandNames.h"
#include "frame/window/KpMFCMainFrame.h"
#include "platform/xml/KpXml.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/TempRoot.h"

#include "tests/frame/window/FrameWindowTestKit.h"
#include "tests/support/Waits.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

QApplication* app() { return kptest::frameWindowApp(); }

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

std::unique_ptr<CKpMFCMainFrame> makeFrame(bool multiFile = false) {
    app();
    auto frame = std::make_unique<CKpMFCMainFrame>();
    frame->setMultiFile(multiFile);
    EXPECT_TRUE(frame->create());
    frame->window()->resize(1280, 800);
    settle();
    return frame;
}

QString writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

} // namespace

TEST(StandardFrame, ShowsItsBarsPanesAndStatusBarAroundTheSlide) {
    kptest::TempRoot root;
    auto frame = makeFrame();
    QMainWindow* w = frame->window();
    ASSERT_TRUE(w->isVisible());

    // Menu bar: every popup has its text, every item its text.
    const QList<QAction*> menus = w->menuBar()->actions();
    ASSERT_EQ(menus.size(), standardMenus().size());
    for (QAction* m : menus) {
        EXPECT_FALSE(m->text().isEmpty());
        ASSERT_TRUE(m->menu());
        for (QAction* item : m->menu()->actions())
            if (!item->isSeparator()) EXPECT_FALSE(item->text().isEmpty()) << item->data().toInt();
    }
    // Main toolbar at the top, side bars left and right; every button with icon and tooltip.
    const struct { int32_t id; const char* name; Qt::ToolBarArea area; } bars[] = {
        {13002, "IDR_TOOLBAR_MAIN", Qt::TopToolBarArea},
        {13047, "LeftBar", Qt::LeftToolBarArea},
        {13048, "RightBar", Qt::RightToolBarArea},
    };
    for (const auto& b : bars) {
        QToolBar* bar = frame->toolBar(b.id);
        ASSERT_TRUE(bar) << b.name;
        EXPECT_EQ(bar->objectName(), QString::fromLatin1(b.name));
        EXPECT_EQ(w->toolBarArea(bar), b.area) << b.name;
        EXPECT_TRUE(bar->isVisible()) << b.name;
        int buttons = 0;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            ++buttons;
            EXPECT_FALSE(a->icon().isNull()) << b.name << a->data().toInt();
            EXPECT_FALSE(a->toolTip().isEmpty()) << b.name << a->data().toInt();
        }
        EXPECT_GT(buttons, 5) << b.name;
    }
    // The status bar describes a command apart from its tooltip.
    ASSERT_TRUE(frame->commandAction(35353));
    EXPECT_EQ(frame->commandAction(35353)->statusTip(), u"Creates a new lesson");
    EXPECT_EQ(frame->commandAction(35353)->toolTip().left(3), u"New");
    // Panes by their command names.
    for (const char* name : {"ID_TABS_THUMBNAIL", "ID_TABS_PROPERTY_BROWSER", "IDR_MENU_SUBJECT_SWITCH"}) {
        QDockWidget* pane = frame->pane(QString::fromLatin1(name));
        ASSERT_TRUE(pane) << name;
        EXPECT_TRUE(frame->hasPane(QString::fromLatin1(name)));
        EXPECT_FALSE(pane->windowTitle().isEmpty());
    }
    EXPECT_EQ(w->dockWidgetArea(frame->pane("ID_TABS_THUMBNAIL")), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(frame->hasPane("Thumbnail")); // exact names only
    // Status bar with the page count of the first document.
    ASSERT_TRUE(w->statusBar()->isVisible());
    EXPECT_EQ(frame->pageLabel()->text(), "Page 1 / 1");
    // The slide pane shows the thumbnails of the canvas's lesson (the page
    // list only stands in for a frame without a canvas).
    QWidget* thumbs = frame->paneContent("ID_TABS_THUMBNAIL");
    ASSERT_TRUE(thumbs);
    EXPECT_EQ(thumbs->objectName(), u"ThumbNail");
    if (auto* list = qobject_cast<QListWidget*>(thumbs)) EXPECT_EQ(list->count(), 1);

    // The slide area takes the space that is left: the largest part of the window.
    const QRect canvas = frame->canvasScreenRect();
    ASSERT_FALSE(canvas.isEmpty());
    EXPECT_GT(canvas.width() * canvas.height(), w->width() * w->height() / 3);
    EXPECT_TRUE(frame->canvasUnderPoint(canvas.center()));
    EXPECT_FALSE(frame->canvasUnderPoint(canvas.topLeft() - QPoint(5, 5)));

    // What the user sees.
    const QString shot =
        kptest::testOutputFile(QStringLiteral("standard-frame-%1.png").arg(QGuiApplication::platformName()));
    ASSERT_TRUE(kp::ui::writeScreenshot(w, shot));
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    const QPoint pageCentre = w->mapFromGlobal(canvas.center()) * image.devicePixelRatio();
    EXPECT_EQ(image.pixelColor(pageCentre), QColor(Qt::white)); // the page
    const QPoint menuPoint = w->menuBar()->geometry().center();
    EXPECT_NE(image.pixelColor(menuPoint), QColor(Qt::white));
}

TEST(StandardFrame, OneWorkspaceWithoutMultiFileHidesSaveAll) {
    kptest::TempRoot root;
    auto frame = makeFrame(false);
    EXPECT_FALSE(frame->multiDocument());
    EXPECT_FALSE(frame->tabBar()->isVisible());
    ASSERT_TRUE(frame->commandAction(ID_KP_FILE_SAVEALL));
    EXPECT_FALSE(frame->commandAction(ID_KP_FILE_SAVEALL)->isVisible());
    IKpPresentation* first = frame->currentPresentation();
    ASSERT_TRUE(first);
    EXPECT_EQ(frame->sendMessage(kWmCommand, 35353, 0), 0); // ID_KP_FILE_NEW through the window
    EXPECT_EQ(frame->documentCount(), 1);
    EXPECT_EQ(frame->currentPresentation(), first);
    EXPECT_EQ(frame->documentTitles(), QStringList{"New1"});
}

TEST(StandardFrame, MultiFileTabsAreNamedByANeverReusedCounter) {
    kptest::TempRoot root;
    auto frame = makeFrame(true);
    EXPECT_TRUE(frame->tabBar()->isVisible());
    EXPECT_TRUE(frame->commandAction(ID_KP_FILE_SAVEALL)->isVisible());
    EXPECT_EQ(frame->newDocument(), 1);
    EXPECT_EQ(frame->newDocument(), 2);
    EXPECT_EQ(frame->documentTitles(), (QStringList{"New1", "New2", "New3"}));
    EXPECT_EQ(frame->currentDocument(), 2);
    IKpPresentation* third = frame->currentPresentation();
    ASSERT_TRUE(third);

    ASSERT_TRUE(frame->closeDocument(1));
    EXPECT_EQ(frame->documentTitles(), (QStringList{"New1", "New3"}));
    EXPECT_EQ(frame->sendMessage(kWmCommand, 35353, 0), 0);
    EXPECT_EQ(frame->documentTitles(), (QStringList{"New1", "New3", "New4"}));
    QStringList tabTexts;
    for (int i = 0; i < frame->tabBar()->count(); ++i) tabTexts << frame->tabBar()->tabText(i);
    EXPECT_EQ(tabTexts, frame->documentTitles());

    // Clicking a tab makes its document the frame's current one.
    frame->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(frame->currentDocument(), 1);
    EXPECT_EQ(frame->currentPresentation(), third);
    EXPECT_FALSE(frame->closeDocument(7));
}

// ---------------------------------------------------------------- pens on a tab switch

namespace {
class PenDocument : public kp::ComObject<PenDocument, kptest::PresentationStub> {
public:
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    HRESULT get_Modules(IKpModules** out) override {
        *out = modules.get();
        (*out)->AddRef();
        return S_OK;
    }
};
} // namespace

TEST(StandardFrame, ATabSwitchCarriesPensByTheModuleRule) {
    struct Case { const char* name; ULONG module; ULONG expected; ULONG outgoingAfter; };
    const Case cases[] = {
        {"a pen tool stays", 5, 5, 5},
        {"text becomes select, also in the old document", 9, 6, 6},
        {"a document-only tool becomes select", 17, 6, 17},
        {"select stays select", 6, 6, 6},
    };
    for (const Case& c : cases) {
        auto from = PenDocument::create();
        auto to = PenDocument::create();
        from->modules->ProcessSwitchModule(c.module, 3, KpVariant(QString()), 0);
        to->modules->ProcessSwitchModule(1, 0, KpVariant(QString()), 0);
        int32_t pens = 0;
        from->modules->GetDevicePenCount(&pens);
        EXPECT_EQ(carryPens(from.get(), to.get()), pens) << c.name;
        ULONG module = 0, branch = 0;
        to->modules->GetPenModuleID(0, &module, &branch);
        EXPECT_EQ(module, c.expected) << c.name;
        if (c.expected == c.module) EXPECT_EQ(branch, 3u) << c.name;
        from->modules->GetPenModuleID(0, &module, &branch);
        EXPECT_EQ(module, c.outgoingAfter) << c.name;
    }
    // Different pen counts: the new document keeps its own pens.
    auto from = PenDocument::create();
    auto to = PenDocument::create();
    to->modules->pens.resize(2);
    from->modules->ProcessSwitchModule(5, 0, KpVariant(QString()), 0);
    to->modules->ProcessSwitchModule(1, 0, KpVariant(QString()), 0);
    EXPECT_EQ(carryPens(from.get(), to.get()), 0);
    ULONG module = 0, branch = 0;
    to->modules->GetPenModuleID(0, &module, &branch);
    EXPECT_EQ(module, 1u);
}

// ---------------------------------------------------------------- user-interface state

// The bars and options come back; a pane hidden before the save comes back as
// the frame lays it out (the standard frame keeps no pane layout).
TEST(StandardFrame, UIStateFileRoundTripKeepsBarsAndOptions) {
    kptest::TempRoot root;
    const QString file = root.file("user.Interface.xml");
    {
        auto frame = makeFrame();
        frame->toolBar(13047)->hide();
        frame->pane("ID_TABS_PROPERTY_BROWSER")->hide();
        frame->window()->addToolBar(Qt::BottomToolBarArea, frame->toolBar(13002));
        frame->switchUIStateByIndex(3); // full screen
        ASSERT_TRUE(frame->saveUIState(file, QString()));
    }
    auto frame = makeFrame();
    ASSERT_TRUE(frame->loadUIState(file, QString()));
    settle();
    EXPECT_TRUE(frame->toolBar(13047)->isHidden());
    EXPECT_FALSE(frame->toolBar(13048)->isHidden());
    EXPECT_EQ(frame->window()->toolBarArea(frame->toolBar(13002)), Qt::BottomToolBarArea);
    EXPECT_FALSE(frame->pane("ID_TABS_PROPERTY_BROWSER")->isHidden());
    EXPECT_FALSE(frame->pane("ID_TABS_THUMBNAIL")->isHidden());
    EXPECT_EQ(frame->uiStateCommand(), ID_UISTATE_FULLSCREEN);
    EXPECT_EQ(frame->previousUIState(), ID_UISTATE_WINDOW);
    EXPECT_EQ(frame->layoutFile(), file);
    EXPECT_EQ(frame->layoutSection(), "NormalLayout");

    // Other sections of the file survive a save.
    kp::xml::Document doc;
    ASSERT_TRUE(doc.loadFile(file));
    doc.documentElement().appendChildElement("OtherLayout").setAttribute("Kept", "1");
    ASSERT_TRUE(doc.saveFile(file));
    ASSERT_TRUE(frame->saveUIState(QString(), QString())); // the file and section last used
    ASSERT_TRUE(doc.loadFile(file));
    EXPECT_FALSE(doc.documentElement().firstChildElement("OtherLayout").isNull());
    EXPECT_EQ(doc.documentElement().childElements("NormalLayout").size(), 1);
}

TEST(StandardFrame, BadUIStateFilesLeaveDefaults) {
    kptest::TempRoot root;
    struct Case { const char* name; QByteArray text; bool loads; int32_t state; int32_t previous; bool shown = true; };
    const Case cases[] = {
        {"another root", "<Configuration><NormalLayout><Options UIState=\"35337\"/></NormalLayout></Configuration>",
         false, ID_UISTATE_WINDOW, ID_UISTATE_WINDOW},
        {"not XML", "<Settings><NormalLayout", false, ID_UISTATE_WINDOW, ID_UISTATE_WINDOW},
        {"states out of range", "<Settings><NormalLayout><Options UIState=\"35338\" UIStateReturn=\"35334\"/>"
                                "</NormalLayout></Settings>", true, ID_UISTATE_WINDOW, ID_UISTATE_WINDOW},
        {"negative and bad numbers", "<Settings><NormalLayout><Options UIState=\"-5\" UIStateReturn=\"x\"/>"
                                     "<CommandBars Geometry=\"@@@\"><Bar Name=\"LeftBar\" Area=\"-3\" Visible=\"1\"/>"
                                     "</CommandBars></NormalLayout></Settings>", true, ID_UISTATE_WINDOW, ID_UISTATE_WINDOW},
        // A frame not shown yet takes the stored states as they are.
        {"valid states, frame not shown yet", "<Settings><NormalLayout><Options UIState=\"35334\" UIStateReturn=\"35337\"/>"
                         "</NormalLayout></Settings>", true, ID_UISTATE_DESKTOP, ID_UISTATE_FULLSCREEN, false},
        // A shown frame is not put out of the way by a file: the desktop
        // gives way to the state it returns to (full screen, entered).
        {"valid states, frame shown", "<Settings><NormalLayout><Options UIState=\"35334\" UIStateReturn=\"35337\"/>"
                         "</NormalLayout></Settings>", true, ID_UISTATE_FULLSCREEN, ID_UISTATE_WINDOW},
        {"a desktop returning to the window, frame shown", "<Settings><NormalLayout><Options UIState=\"35334\" "
                         "UIStateReturn=\"35335\"/></NormalLayout></Settings>", true, ID_UISTATE_WINDOW, ID_UISTATE_WINDOW},
    };
    for (const Case& c : cases) {
        auto frame = makeFrame();
        if (!c.shown) frame->window()->hide();
        const QString file = writeText(root.file(QString::fromLatin1(c.name) + ".xml"), c.text);
        EXPECT_EQ(frame->loadUIState(file, QString()), c.loads) << c.name;
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(frame->window()->isVisible(), c.shown) << c.name;
        EXPECT_EQ(frame->uiStateCommand(), c.state) << c.name;
        EXPECT_EQ(frame->previousUIState(), c.previous) << c.name;
        EXPECT_EQ(frame->window()->toolBarArea(frame->toolBar(13047)), Qt::LeftToolBarArea) << c.name;
    }
    {
        // Shown after the load, as the program shows its frame once started:
        // the window on the screen is the state the desktop returns to.
        auto later = makeFrame();
        later->window()->hide();
        ASSERT_TRUE(later->loadUIState(writeText(root.file("desktop.xml"), "<Settings><NormalLayout><Options "
                                                 "UIState=\"35334\" UIStateReturn=\"35335\"/></NormalLayout></Settings>"),
                                       QString()));
        ASSERT_EQ(later->uiStateCommand(), ID_UISTATE_DESKTOP);
        later->window()->show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(later->uiStateCommand(), ID_UISTATE_WINDOW) << "the shown frame still answers desktop";
        EXPECT_FALSE(later->window()->isMinimized());
    }
    auto frame = makeFrame();
    EXPECT_FALSE(frame->loadUIState(QString(), QString()));
    EXPECT_FALSE(frame->saveUIState(QString(), QString())); // no file used yet
}

// The standard frame lays its panes out itself: a stored pane layout (one
// naming a pane that is gone, one moving the thumbnails) changes no pane, and
// the file it writes holds no pane layout.
TEST(StandardFrame, ALayoutWithPanesKeepsTheBarsAndLeavesThePanesAsTheFrameLaysThemOut) {
    kptest::TempRoot root;
    const QString file = writeText(root.file("old.xml"),
        "<Settings><NormalLayout><CommandBars><Bar Name=\"RightBar\" Area=\"1\" Visible=\"0\"/></CommandBars>"
        "<DockingPane><Pane Name=\"ID_TABS_RETIRED\" Area=\"1\" Visible=\"1\"/>"
        "<Pane Name=\"ID_TABS_THUMBNAIL\" Area=\"2\" Visible=\"1\"/></DockingPane></NormalLayout></Settings>");
    auto frame = makeFrame();
    const Qt::DockWidgetArea laidOut = frame->window()->dockWidgetArea(frame->pane("ID_TABS_THUMBNAIL"));
    ASSERT_NE(laidOut, Qt::RightDockWidgetArea);
    ASSERT_TRUE(frame->loadUIState(file, QString()));
    EXPECT_EQ(frame->window()->toolBarArea(frame->toolBar(13048)), Qt::LeftToolBarArea);
    EXPECT_TRUE(frame->toolBar(13048)->isHidden());
    EXPECT_EQ(frame->window()->dockWidgetArea(frame->pane("ID_TABS_THUMBNAIL")), laidOut);
    EXPECT_FALSE(frame->hasPane("ID_TABS_RETIRED"));
    const QString saved = root.file("saved.xml");
    ASSERT_TRUE(frame->saveUIState(saved, QString()));
    const kp::xml::Document back = kp::xml::Document::fromFile(saved);
    const kp::xml::Element section = back.documentElement().firstChildElement(u"NormalLayout"_qs);
    ASSERT_TRUE(section);
    EXPECT_TRUE(section.firstChildElement(u"CommandBars"_qs));
    EXPECT_TRUE(section.firstChildElement(u"Options"_qs));
    EXPECT_FALSE(section.firstChildElement(u"DockingPane"_qs)) << "the standard frame wrote a pane layout";
}

