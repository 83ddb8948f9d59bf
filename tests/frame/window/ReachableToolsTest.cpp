// Tools the standard frame advertises can be reached from its menus: shape
// recognition (the pen that turns drawn shapes into neat ones) stands on the
// Insert menu, enabled, and its entry gives every pen that tool; Help > User
// Guide without a guide says so in the status bar.
#include "frame/KpCommandNames.h"
#include "frame/commands/SubjectTools.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTemplatesOperation.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QToolBar>
#include <QToolButton>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QLabel>
#include <QStatusBar>

#include "tests/frame/window/XInputKit.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "support/TestOutput.h"

using namespace kp::frame;

namespace {
class ReachableTools : public kptest::FrameFixture {
protected:
    // The program's plug-ins connected to the frame, its bars laid out; null when they did not connect.
    IKpPluginMgr* withThePlugIns(CKpMFCMainFrame* frame, kptest::FakeApplication* app) {
        app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
        IKpPluginMgr* plugins = m_object->pluginManager();
        const QString folder = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
        if (!plugins || plugins->Init(6, app, pluginMsgRegisterAll, folder) != S_OK) return nullptr;
        frame->loadUIState(file(QStringLiteral("missing.xml")), QString());
        return plugins;
    }
};

QAction* menuEntry(CKpMFCMainFrame* frame, int32_t menu, int32_t id) {
    auto* m = frame->window()->findChild<QMenu*>(QStringLiteral("Menu%1").arg(menu));
    if (!m) return nullptr;
    for (QAction* a : m->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

// Chooses the entry as a teacher does on an X display (through XTest: the
// menu's title on the menu bar, then the entry); elsewhere triggers it.
bool choose(CKpMFCMainFrame* frame, int32_t menu, QAction* entry) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        entry->trigger();
        return true;
    }
    kptest::XInput x;
    QMenuBar* bar = frame->window()->menuBar();
    auto* m = bar->findChild<QMenu*>(QStringLiteral("Menu%1").arg(menu));
    if (!x.ok() || !m) return false;
    frame->window()->activateWindow();
    x.click(bar->mapToGlobal(bar->actionGeometry(m->menuAction()).center()));
    if (!kptest::waitFor([m] { return m->isVisible(); }, 3000)) return false;
    x.click(m->mapToGlobal(m->actionGeometry(entry).center()));
    return kptest::waitFor([m] { return !m->isVisible(); }, 3000);
}
} // namespace

// Insert > Math brings up the maths plug-in's bar, hidden at start and
// otherwise reached only through a right-click on a toolbar.
TEST_F(ReachableTools, TheMathBarIsOnTheInsertMenu) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    auto app = kptest::FakeApplication::create();
    IKpPluginMgr* plugins = withThePlugIns(frame, app.get());
    ASSERT_TRUE(plugins);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    QToolBar* bar = frame->toolBar(13052);
    ASSERT_TRUE(bar);
    ASSERT_FALSE(bar->isVisible()) << "the Math bar shows at start";
    QAction* math = menuEntry(frame, 12253, 13052);
    ASSERT_TRUE(math) << "the Math bar is on no menu";
    EXPECT_EQ(math->text(), QStringLiteral("Math"));
    EXPECT_TRUE(math->isEnabled());
    ASSERT_TRUE(choose(frame, 12253, math));
    EXPECT_TRUE(kptest::waitFor([bar] { return bar->isVisible(); }, 3000)) << "Insert > Math did not bring up the bar";
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // On the screen: the bar's tool pictures stand inside the window.
        kptest::XInput x;
        const QRect onScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        EXPECT_TRUE(frame->window()->geometry().intersects(onScreen));
        const QImage shot = x.screen().copy(onScreen);
        shot.save(kptest::testOutputFile(QStringLiteral("reachable-math-bar.png")));
        QSet<QRgb> colours;
        for (int yy = 0; yy < shot.height(); ++yy)
            for (int xx = 0; xx < shot.width(); ++xx) colours.insert(shot.pixel(xx, yy));
        EXPECT_GT(colours.size(), 20) << "the Math bar shows no tool pictures";
    }
    plugins->Uninit(KpVariant(int32_t(0)));
}

// Every tool of the Math bar tells a teacher hovering it what it draws: its
// button has a tooltip, and assistive technology reads a name for it.
TEST_F(ReachableTools, EveryToolOfTheMathBarHasATooltipAndAName) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    auto app = kptest::FakeApplication::create();
    IKpPluginMgr* plugins = withThePlugIns(frame, app.get());
    ASSERT_TRUE(plugins);
    QToolBar* bar = frame->toolBar(13052);
    ASSERT_TRUE(bar);
    bar->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    int tools = 0;
    QStringList tips;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        ++tools;
        const int id = action->data().toInt();
        EXPECT_FALSE(action->toolTip().isEmpty()) << "tool " << id << " has no tooltip";
        EXPECT_FALSE(tips.contains(action->toolTip())) << "tool " << id << " repeats the tooltip " << action->toolTip().toStdString();
        tips << action->toolTip();
        QWidget* button = bar->widgetForAction(action);
        ASSERT_TRUE(button) << "tool " << id << " has no button";
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible) << "tool " << id;
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << "tool " << id << " has no accessible name";
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty()) << "tool " << id << " has no accessible description";
    }
    EXPECT_EQ(tools, 48) << "the Math bar's tools";
    // Tools the plug-in gives no caption are named by the frame's own
    // strings, and stay the plug-in's buttons.
    for (const auto& [name, text] : {std::pair{"ID_MATH_2D_RHOMBUS", "Rhombus"}, {"ID_MATH_2D_PLANE", "Plane"}}) {
        const QString command = QStringLiteral("MathematicsPlugIn.") + QLatin1StringView(name);
        IKpUIElmentProxy* proxy = m_object->pluginElementProxy(command);
        ASSERT_TRUE(proxy) << name << " is not the plug-in's button";
        EXPECT_TRUE(kp::frame::SubjectToolText(proxy, u"Caption", command).isEmpty()) << name;
        const int32_t id = kp::frame::GetCommandIdByName(command);
        QAction* action = nullptr;
        for (QAction* a : bar->actions())
            if (a->data().toInt() == id) action = a;
        ASSERT_TRUE(action) << name << " is not on the bar";
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(text));
        EXPECT_EQ(kp::frame::GetCommandIdByName(QString::fromLatin1(name)), -1) << name << " became a frame command";
    }
    // The bar is wider than most screens: the button that opens the tools it
    // has no room for is named as well.
    bar->resize(400, bar->height());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QList<QToolButton*> more = bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_EQ(more.size(), 1);
    EXPECT_TRUE(more.first()->isVisible()) << "a narrow bar shows no button for the tools it has no room for";
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(more.first());
    ASSERT_TRUE(accessible);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << "the button for the other tools has no accessible name";
    EXPECT_FALSE(more.first()->toolTip().isEmpty()) << "the button for the other tools has no tooltip";
    plugins->Uninit(KpVariant(int32_t(0)));
}

// Without the maths plug-in nothing puts up the Math bar: Insert > Math is
// greyed, and a click on it (through XTest on the open menu) shows nothing.
TEST_F(ReachableTools, InsertMathIsGreyedWithoutTheMathsPlugIn) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    QToolBar* bar13052 = frame->toolBar(13052);
    QAction* math = menuEntry(frame, 12253, 13052);
    ASSERT_TRUE(math) << "the Math bar is on no menu";
    EXPECT_FALSE(math->isEnabled()) << "Insert > Math looks usable while no maths tool can work";
    EXPECT_TRUE(math->toolTip().endsWith(QStringLiteral("Not available in this version"))) << math->toolTip().toStdString();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    kptest::XInput x;
    ASSERT_TRUE(x.ok());
    QMenuBar* bar = frame->window()->menuBar();
    auto* m = bar->findChild<QMenu*>(QStringLiteral("Menu12253"));
    ASSERT_TRUE(m);
    frame->window()->activateWindow();
    x.click(bar->mapToGlobal(bar->actionGeometry(m->menuAction()).center()));
    ASSERT_TRUE(kptest::waitFor([m] { return m->isVisible(); }, 3000));
    const QRect entry(m->mapToGlobal(m->actionGeometry(math).topLeft()), m->actionGeometry(math).size());
    x.screen().copy(m->geometry()).save(kptest::testOutputFile(QStringLiteral("reachable-math-greyed.png")));
    x.click(entry.center());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(!bar13052 || !bar13052->isVisible()) << "the greyed entry brought up a bar of tools that do not work";
    x.key(XK_Escape);
    EXPECT_TRUE(kptest::waitFor([m] { return !m->isVisible(); }, 3000));
}

TEST_F(ReachableTools, ShapeRecognitionIsOnTheInsertMenuAndGivesThePensItsTool) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    frame->idleUpdate();
    auto* insert = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12253"));
    ASSERT_TRUE(insert);
    QAction* shapes = nullptr;
    for (QAction* a : insert->actions())
        if (a->data().toInt() == 37109) shapes = a;
    ASSERT_TRUE(shapes) << "shape recognition is on no menu";
    EXPECT_TRUE(shapes->isEnabled());
    EXPECT_EQ(shapes->text(), QStringLiteral("Shape Recognition"));
    shapes->trigger();
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(frame->currentPresentation()->get_Modules(modules.put()), S_OK);
    ULONG module = 0, branch = 0;
    modules->GetPenModuleID(-1, &module, &branch);
    EXPECT_EQ(module, 15u) << "the pens did not take the shape-recognition tool";
}

TEST_F(ReachableTools, TheUserGuideWithoutAHelpFileSaysSo) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    frame->idleUpdate();
    ASSERT_TRUE(frame->commandAction(35304));
    frame->commandAction(35304)->trigger();
    EXPECT_TRUE(frame->window()->statusBar()->currentMessage().startsWith(QStringLiteral("No user guide is installed")))
        << frame->window()->statusBar()->currentMessage().toStdString();
}

// A lesson opened straight into the document (as the command line's lesson
// is) is named in the status bar after its file, not "New1".
TEST_F(ReachableTools, TheStatusBarNamesALessonOpenedOutsideTheFrameCommands) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    IKpPresentation* doc = frame->currentPresentation();
    ASSERT_TRUE(doc);
    const QString path = file(QStringLiteral("Lesson One.tev"));
    ASSERT_EQ(doc->FileSaveAs(path), S_OK);
    ASSERT_EQ(doc->FileOpen(path), S_OK);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    auto* name = frame->window()->findChild<QLabel*>(QStringLiteral("DocumentPane"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Lesson One"));
}

// File > New after a lesson with a file: the status bar names the new lesson, not the last one.
TEST_F(ReachableTools, NewNamesTheNewLessonNotTheLastOne) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    IKpPresentation* doc = frame->currentPresentation();
    ASSERT_TRUE(doc);
    const QString path = file(QStringLiteral("Last Lesson.tev"));
    kptest::scriptedQuestions(*frame).file = [path](bool, const QString&) { return path; };
    frame->OnFrameCommand(35355); // File > Save As
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    auto* name = frame->window()->findChild<QLabel*>(QStringLiteral("DocumentPane"));
    ASSERT_TRUE(name);
    ASSERT_EQ(name->text(), QStringLiteral("Last Lesson"));
    frame->OnFrameCommand(35353); // File > New
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("New"))) << name->text().toStdString();
}

// File > Open names each lesson opened in the window title (the second
// one's name replaces the first one's); File > Close leaves no lesson, and
// neither the title nor the status bar names one.
TEST_F(ReachableTools, OpenAndCloseNameTheLessonInTheTitleAndTheStatusBar) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    IKpPresentation* doc = frame->currentPresentation();
    ASSERT_TRUE(doc);
    const QString product = frame->window()->windowTitle();
    const QString first = file(QStringLiteral("Plants need light.tev")), second = file(QStringLiteral("Water cycle.tev"));
    ASSERT_EQ(doc->FileSaveAs(first), S_OK);
    ASSERT_EQ(doc->FileSaveAs(second), S_OK);
    auto* name = frame->window()->findChild<QLabel*>(QStringLiteral("DocumentPane"));
    ASSERT_TRUE(name);
    QString chosen;
    kptest::scriptedQuestions(*frame).file = [&chosen](bool, const QString&) { return chosen; };
    const auto settleFrame = [&] {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        frame->idleUpdate();
    };
    for (const QString& lesson : {first, second}) {
        chosen = lesson;
        frame->OnFrameCommand(35356); // File > Open
        settleFrame();
        EXPECT_EQ(frame->window()->windowTitle(), QFileInfo(lesson).fileName());
        EXPECT_EQ(name->text(), QFileInfo(lesson).completeBaseName());
    }
    frame->OnFrameCommand(35369); // File > Close
    settleFrame();
    EXPECT_EQ(frame->window()->windowTitle(), product);
    EXPECT_EQ(name->text(), QString()) << "no lesson is open";
}

namespace {
kp::ComPtr<IKpPrimitiveItems> itemsOfActive(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}
int countOf(IKpPresentation* p) {
    ULONG n = 0;
    if (auto items = itemsOfActive(p)) items->get_Count(&n);
    return int(n);
}
} // namespace

// Page > Use a Template: an object template (kit) chosen in the file dialog
// puts its items on the current page, as dropping its file does; a cancel
// changes nothing; a file that is no template says so.
TEST_F(ReachableTools, AnObjectTemplateChosenInTheFileDialogLandsOnTheCurrentPage) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1280, 860);
    frame->window()->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString picture = file(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(picture));
    const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(frame->InsertResourceItem(picture, QStringLiteral("KpImagePic"), origin.x() + 100, origin.y() + 100, 120, 80), 1);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    ASSERT_EQ(lesson->GetCommandItemRange(range.put()), S_OK);
    kp::ComPtr<IKpPrimitiveItem> item;
    itemsOfActive(lesson)->Item(KpVariant(int32_t(0)), item.put());
    ASSERT_TRUE(item);
    range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(lesson->get_Slides(slides.put()), S_OK);
    kp::ComPtr<IKpTemplatesOperation> templates;
    ASSERT_EQ(slides->get_TemplatesOperation(templates.put()), S_OK);
    QString data;
    kp::query<IKpDocumentServices>(lesson)->GetDataFolder(&data);
    if (data.isEmpty()) data = dataFolder(); // the frame's, which the lesson takes
    const QString folder = data + QStringLiteral("/Users/Default/Template/ObjectTemplate/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString kit = folder + QStringLiteral("one picture.kit");
    ASSERT_EQ(templates->AddItemsTemplate(kit, range.get()), S_OK);
    kp::ComPtr<IKpSlide> added;
    ASSERT_EQ(slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), added.put()), S_OK);
    frame->OnFrameCommand(36505); // next page
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(countOf(lesson), 0);

    frame->idleUpdate();
    QAction* use = menuEntry(frame, 12254, 36605);
    ASSERT_TRUE(use) << "no Page menu entry uses a template file";
    EXPECT_EQ(use->text(), QStringLiteral("Use a Template..."));
    EXPECT_TRUE(use->isEnabled());
    QString chosen;
    kptest::ScriptedFrameDialogs dialogs;
    dialogs.templateFile = [&chosen] { return chosen; };
    frame->setDialogs(&dialogs);
    ASSERT_TRUE(choose(frame, 12254, use)); // cancelled
    EXPECT_EQ(countOf(lesson), 0);
    chosen = picture; // no template
    ASSERT_TRUE(choose(frame, 12254, use));
    EXPECT_EQ(countOf(lesson), 0);
    EXPECT_TRUE(frame->window()->statusBar()->currentMessage().contains(QStringLiteral("could not be used as a template")))
        << frame->window()->statusBar()->currentMessage().toStdString();
    chosen = kit;
    ASSERT_TRUE(choose(frame, 12254, use));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(countOf(lesson), 1) << "the kit's picture is not on the current page";
}

// File > Close (chosen on the menu bar): no lesson is open, so Save, Print
// and the other commands on the lesson stand greyed and the status bar
// names no lesson; File > New brings them back.
TEST_F(ReachableTools, AfterCloseSaveAndPrintAreGreyedUntilALessonIsOpenAgain) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    IKpPresentation* doc = frame->currentPresentation();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->FileSaveAs(file(QStringLiteral("Kept Lesson.tev"))), S_OK);
    ASSERT_EQ(doc->FileOpen(file(QStringLiteral("Kept Lesson.tev"))), S_OK);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    auto* name = frame->window()->findChild<QLabel*>(QStringLiteral("DocumentPane"));
    ASSERT_TRUE(name);
    ASSERT_EQ(name->text(), QStringLiteral("Kept Lesson"));
    const int32_t onTheLesson[] = {35354, 35355, 35366, 35367, 35360, 35369};
    for (int32_t id : onTheLesson) {
        ASSERT_TRUE(menuEntry(frame, 12045, id)) << id;
        EXPECT_TRUE(menuEntry(frame, 12045, id)->isEnabled()) << id;
    }
    ASSERT_TRUE(choose(frame, 12045, menuEntry(frame, 12045, 35369))); // File > Close
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    for (int32_t id : onTheLesson) EXPECT_FALSE(menuEntry(frame, 12045, id)->isEnabled()) << id << " after Close";
    EXPECT_TRUE(menuEntry(frame, 12045, 35353)->isEnabled()) << "New";
    EXPECT_TRUE(menuEntry(frame, 12045, 35356)->isEnabled()) << "Open";
    EXPECT_NE(name->text(), QStringLiteral("Kept Lesson")) << "the status bar keeps the closed lesson's name";
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        kptest::XInput x;
        QMenuBar* bar = frame->window()->menuBar();
        auto* m = bar->findChild<QMenu*>(QStringLiteral("Menu12045"));
        x.click(bar->mapToGlobal(bar->actionGeometry(m->menuAction()).center()));
        if (kptest::waitFor([m] { return m->isVisible(); }, 3000)) {
            x.screen()
                .copy(m->geometry())
                .save(kptest::testOutputFile(QStringLiteral("reachable-file-after-close.png")));
            x.key(XK_Escape);
            kptest::waitFor([m] { return !m->isVisible(); }, 3000);
        }
    }
    ASSERT_TRUE(choose(frame, 12045, menuEntry(frame, 12045, 35353))); // File > New
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    EXPECT_TRUE(menuEntry(frame, 12045, 35354)->isEnabled()) << "Save after New";
    EXPECT_TRUE(menuEntry(frame, 12045, 35366)->isEnabled()) << "Print after New";
}

// Insert > Action button (on the menu bar, through XTest on an X display):
// one action button in the middle of the page, selected alone with the select
// tool; one undo takes it back, redo gives it back; it is saved with the
// lesson; without a lesson the entry is greyed.
TEST_F(ReachableTools, InsertActionButtonPutsOneButtonInTheMiddleOfThePageAsOneUndoStep) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1280, 860);
    frame->window()->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    frame->OnFrameCommand(37028); // a pen in hand, as a teacher has it
    frame->idleUpdate();
    QAction* place = menuEntry(frame, 12253, 37480);
    ASSERT_TRUE(place) << "no Insert menu entry places an action button";
    EXPECT_EQ(place->text(), QStringLiteral("Action button"));
    ASSERT_TRUE(place->isEnabled());
    ASSERT_TRUE(choose(frame, 12253, place));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(countOf(lesson), 1);
    kp::ComPtr<IKpPrimitiveItem> button;
    itemsOfActive(lesson)->Item(KpVariant(int32_t(0)), button.put());
    ASSERT_TRUE(button);
    QString type;
    button->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpActionButton"));
    const QRectF expected = canvasPageRect(canvas, QRect(canvas->mapToGlobal(canvas->rect().center()) - QPoint(15, 15), QSize(30, 30)));
    float x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(button->GetBoundingBox(&x, &y, &width, &height), S_OK);
    EXPECT_NEAR(x + width / 2, expected.center().x(), 4.0);
    EXPECT_NEAR(y + height / 2, expected.center().y(), 4.0);
    EXPECT_NEAR(width, 30.0, 1.0);
    EXPECT_NEAR(height, 30.0, 1.0);
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(lesson->get_Modules(modules.put()), S_OK);
    ULONG module = 0, branch = 0;
    modules->GetPenModuleID(-1, &module, &branch);
    EXPECT_EQ(module, 6u) << "the pens did not go to the select tool";
    kp::ComPtr<IKpSelection> selection;
    ASSERT_EQ(modules->get_Selection(-1, selection.put()), S_OK);
    kp::ComPtr<IKpPrimitiveItem> selected;
    ASSERT_TRUE(selection && SUCCEEDED(selection->GetItem(0, selected.put())) && selected);
    EXPECT_EQ(selected.get(), button.get()) << "the new button is not the one selected";

    ASSERT_EQ(lesson->UndoCommand(), S_OK);
    EXPECT_EQ(countOf(lesson), 0) << "one undo does not take the button back";
    ASSERT_EQ(lesson->RedoCommand(), S_OK);
    EXPECT_EQ(countOf(lesson), 1);

    // Saved and opened again, the page holds the button.
    const QString saved = file(QStringLiteral("button.tev"));
    ASSERT_EQ(lesson->FileSaveAs(saved), S_OK);
    ASSERT_EQ(lesson->FileOpen(saved), S_OK);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    kp::ComPtr<IKpPrimitiveItem> read;
    ASSERT_EQ(countOf(frame->currentPresentation()), 1);
    itemsOfActive(frame->currentPresentation())->Item(KpVariant(int32_t(0)), read.put());
    ASSERT_TRUE(read);
    QString readType;
    read->get_Type(&readType);
    EXPECT_EQ(readType, QStringLiteral("KpActionButton"));

    // File > Close: no page to put one on, the entry is greyed and the command places nothing.
    ASSERT_TRUE(choose(frame, 12045, menuEntry(frame, 12045, 35369)));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    frame->idleUpdate();
    EXPECT_FALSE(menuEntry(frame, 12253, 37480)->isEnabled());
    EXPECT_FALSE(frame->PlaceActionButton());
}
