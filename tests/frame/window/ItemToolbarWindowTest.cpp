// The item toolbars in the standard frame over a real lesson: a picture
// placed with Insert Picture and a click shows its bar 25 pixels under it, the bar's
// transparency slider reaches the picture, and the item context menu runs
// its entry on the picture. With KP_ITEM_BAR_SHOTS set to a folder (under
// Xvfb) the screen is saved there at each step.
#include "frame/commands/ItemToolbars.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/KpFrameWnd.h"
#include "frame/library/panes/PaneAction.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"
#include "tests/frame/window/LoopRangeKit.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "tests/support/Waits.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QtTest/QTest>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QToolBar>
#include <QTransform>

using namespace kp::frame;

namespace {

class ItemToolbarWindow : public kptest::FrameFixture {};

kp::ComPtr<IKpPrimitiveItems> itemsOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

void shot(const char* name) {
    const QString folder = qEnvironmentVariable("KP_ITEM_BAR_SHOTS");
    if (folder.isEmpty() || !QGuiApplication::primaryScreen()) return;
    // Only for the pictures looked at by hand: the canvas's deferred repaints land first.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    settle();
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + QLatin1String(name) + ".png");
}

} // namespace

TEST_F(ItemToolbarWindow, APictureShowsItsBarUnderItAndItsMenuActsOnIt) {
    const QString picture = file(QStringLiteral("tree.png"));
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(picture));
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1200, 800);
    frame->window()->show();
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    kp::ComPtr<IKpModules> modules;
    ASSERT_TRUE(SUCCEEDED(lesson->get_Modules(modules.put())) && modules);
    kptest::ScriptedFrameDialogs dialogs;
    dialogs.pictureFile = [&] { return picture; };
    frame->setDialogs(&dialogs);
    ASSERT_TRUE(frame->OnFrameCommand(37210)); // Insert > Picture, then a press on the canvas
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(lesson);
    ASSERT_TRUE(items);
    // The picture tool places the picture where the teacher clicks; it is selected afterwards.
    QWidget* canvasWidget = frame->currentCanvasWidget();
    ASSERT_TRUE(canvasWidget);
    const QPoint press = canvasWidget->rect().center() - QPoint(canvasWidget->width() / 5, canvasWidget->height() / 5);
    QTest::mousePress(canvasWidget, Qt::LeftButton, {}, press);
    QTest::mouseRelease(canvasWidget, Qt::LeftButton, {}, press);
    settle();
    ULONG placed = 0;
    items->get_Count(&placed);
    ASSERT_EQ(placed, 1u) << "no picture on the slide";
    kp::ComPtr<IKpPrimitiveItem> made;
    items->Item(KpVariant(int32_t(0)), made.put());
    ASSERT_TRUE(made);
    kp::ComPtr<IKpSelection> selection;
    ASSERT_TRUE(SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection);
    LONG selected = 0;
    selection->Count(&selected);
    ASSERT_EQ(selected, 1);
    settle();

    // Show toolbar (36837) on the selected picture: the bar 25 pixels under it.
    ASSERT_TRUE(frame->OnFrameCommand(36837));
    settle();
    QToolBar* bar = frame->toolBar(kPictureToolBar);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    float x = 0, y = 0, w = 0, h = 0;
    made->GetBoundingBox(&x, &y, &w, &h);
    // Under the picture as the canvas shows it (the page is zoomed to fit the window).
    QWidget* canvas = frame->currentCanvasWidget();
    const QTransform view = canvas->property("kpPageTransform").value<QTransform>();
    const QRectF onScreen = view.mapRect(QRectF(x, y, w, h)).translated(canvas->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(bar->pos(), QPoint(int(onScreen.left()), int(onScreen.bottom() + 25)));
    auto* slider = bar->findChild<QSlider*>(QStringLiteral("Control37202"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 255);
    shot("1-picture-bar");

    // Dragging the transparency slider reaches the picture.
    for (int value : {200, 120, 90}) slider->setValue(value);
    settle();
    kp::ComPtr<IKpItemPic> pic;
    ASSERT_TRUE(SUCCEEDED(made->QueryInterface(kp::iidOf<IKpItemPic>(), pic.putVoid())) && pic);
    int32_t transparency = 0;
    pic->get_DrawTransparency(&transparency);
    EXPECT_EQ(transparency, 90);
    // The canvas shows it: the blue picture on the white page is much lighter.
    const QRectF page = view.mapRect(QRectF(x, y, w, h));
    const QColor middle = canvas->grab().toImage().pixelColor(page.center().toPoint());
    EXPECT_GT(middle.red(), 150) << middle.name().toStdString();
    shot("2-transparency-90");

    // The item context menu over the picture: no Recognition; Delete removes it and the bar's item.
    QStringList shown;
    kptest::scriptedQuestions(*frame).popupEntry = [&](QMenu* menu, QPoint at) -> int32_t {
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) shown << action->text();
        if (!qEnvironmentVariable("KP_ITEM_BAR_SHOTS").isEmpty()) {
            menu->popup(at);
            shot("3-context-menu");
            menu->hide();
        }
        return 36808;
    };
    // The canvas pops up its own operations menu with the same request: it becomes a submenu.
    auto* canvasMenu = new QMenu;
    canvasMenu->setObjectName(QStringLiteral("SelectionActionMenu"));
    canvasMenu->setAttribute(Qt::WA_DeleteOnClose);
    canvasMenu->addAction(QStringLiteral("Fly in"));
    frame->onBuildMenus(selection.get());
    canvasMenu->popup(QPoint(40, 40));
    QPointer<QMenu> adopted = canvasMenu;
    settle();
    EXPECT_TRUE(shown.contains(QStringLiteral("Actions and effects")));
    EXPECT_TRUE(adopted.isNull() || !adopted->isVisible()) << "two menus at once";
    EXPECT_TRUE(shown.contains(QStringLiteral("Save as")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Show toolbar")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Recognition")));
    ULONG count = 0;
    items->get_Count(&count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(commandFrameOf(*frame).toolbarItem(), nullptr);
    // A slider step on a bar whose picture is gone changes nothing.
    slider->setValue(30);
    settle();
    pic->get_DrawTransparency(&transparency);
    EXPECT_EQ(transparency, 90);
}

// The smooth-pen gallery's presets: all pens take the smooth pen, then the
// entry's colour, width, dash style and start cap; other entries only the tool.
TEST_F(ItemToolbarWindow, SmoothPenGalleryPresets) {
    CKpMFCMainFrame* frame = makeFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    kp::ComPtr<IKpModules> modules;
    ASSERT_TRUE(SUCCEEDED(lesson->get_Modules(modules.put())) && modules);
    const struct { int32_t entry; ULONG argb; float width; int32_t dash, cap; } cases[] = {
        {0, 0xFFFF0000u, 3, 0, 2}, {1, 0xFF008000u, 6, 1, 2}, {2, 0xFF0000FFu, 9, 3, 3},
        {3, 0xFFFF8C00u, 12, 2, 20}, {4, 0xFF000000u, 15, 3, 0}, {7, 0xFF000000u, 15, 3, 0}, {-1, 0xFF000000u, 15, 3, 0},
    };
    for (const auto& c : cases) {
        modules->ProcessSwitchModule(6, 0, KpVariant(QString()), -1); // the select tool first
        EXPECT_TRUE(frame->OnControlCommand(ControlNotification{NotifyExecute, 37028, c.entry, 0, {}}));
        ULONG module = 0, branch = 0;
        modules->GetPenModuleID(-1, &module, &branch);
        EXPECT_EQ(module, 1u) << c.entry;
        kp::ComPtr<IKpRenderProperty> pens;
        ASSERT_TRUE(SUCCEEDED(modules->GetPenRenderProperty(-1, pens.put())) && pens);
        ULONG argb = 0;
        float width = 0;
        int32_t dash = -1, cap = -1;
        pens->GetDrawColor(&argb);
        pens->GetWidth(&width);
        pens->GetDashStyle(&dash);
        pens->GetStartCap(&cap);
        EXPECT_EQ(argb, c.argb) << c.entry;
        EXPECT_EQ(width, c.width) << c.entry;
        EXPECT_EQ(dash, c.dash) << c.entry;
        EXPECT_EQ(cap, c.cap) << c.entry;
    }
}

// The selection's menu offers "Actions and effects": the action pane and the
// effects pane (both made closed) come forward through it, the action pane
// showing the menu's item.
TEST_F(ItemToolbarWindow, TheSelectionsMenuBringsTheActionAndEffectsPanes) {
    const QString picture = file(QStringLiteral("leaf.png"));
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 160, 60));
    ASSERT_TRUE(image.save(picture));
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1200, 800);
    frame->window()->show();
    settle();
    QDockWidget* actions = frame->pane(QStringLiteral("ID_TABS_ACTION"));
    QDockWidget* effects = frame->pane(QStringLiteral("ID_TABS_EFFECTS"));
    ASSERT_TRUE(actions && effects);
    EXPECT_FALSE(actions->isVisible()) << "made closed";
    EXPECT_FALSE(effects->isVisible());
    ASSERT_TRUE(frame->actionPane() && frame->effectsPane());
    EXPECT_TRUE(actions->isAncestorOf(frame->actionPane()));

    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    const QPoint at = canvas->mapToGlobal(canvas->rect().center());
    ASSERT_EQ(frame->InsertResourceItem(picture, QStringLiteral("KpImagePic"), float(at.x()), float(at.y()), 120, 80), 1);
    settle();
    kp::ComPtr<IKpModules> modules;
    frame->currentPresentation()->get_Modules(modules.put());
    kp::ComPtr<IKpSelection> selection;
    ASSERT_TRUE(modules && SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection);
    LONG selected = 0;
    selection->Count(&selected);
    ASSERT_EQ(selected, 1);

    for (int32_t chosen : {38445, 38444}) {
        QStringList offered;
        kptest::scriptedQuestions(*frame).popupEntry = [&](QMenu* menu, QPoint) -> int32_t {
            for (QAction* a : menu->actions())
                if (a->menu() && a->text() == u"Actions and effects")
                    for (QAction* entry : a->menu()->actions())
                        if (!entry->isSeparator()) offered << entry->text() + (entry->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
            return chosen;
        };
        frame->onBuildMenus(selection.get());
        settle();
        EXPECT_TRUE(offered.contains(QStringLiteral("Action panel"))) << qPrintable(offered.join(u", "));
        EXPECT_TRUE(offered.contains(QStringLiteral("Effects panel"))) << qPrintable(offered.join(u", "));
    }
    EXPECT_TRUE(effects->isVisible());
    EXPECT_TRUE(actions->isVisible());
    EXPECT_NE(frame->actionPane()->shownSettings(), nullptr) << "the pane shows the menu's item";
}

// The frame's tick and its idle update agree on the item bars: the text bar
// the text tool keeps (a handwritten box is never typed in) stays over the
// ticks, a change of the selection and the box's release, until another
// tool is the pen; a box handed over with another pen keeps its bar only
// while it is typed in; a picture's bar goes once the picture is static.
TEST_F(ItemToolbarWindow, TheTickKeepsTheTextToolsBarUntilAnotherToolAndTakesTheRestAway) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    settle();
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(frame->currentPresentation());
    ASSERT_TRUE(items);
    kp::ComPtr<kptest::SlideItem> box = kptest::SlideItem::make(501, QStringLiteral("KpTextBoard"));
    ASSERT_EQ(items->AddPrimitiveItem(-1, box.get(), 1), S_OK);
    IKpPrimitiveItem* boxItem = box.get();
    const auto shown = [&](int32_t id) {
        QToolBar* bar = frame->itemToolBar(id, false);
        return bar && bar->isVisible();
    };
    const auto handOver = [&](IKpPrimitiveItem* item) {
        frame->postMessage(kWmFrameRequest, 39, reinterpret_cast<intptr_t>(item));
        settle();
    };
    const auto ticks = [&] {
        for (int i = 0; i < 3; ++i) {
            frame->UpdateItemContextToolbars();
            frame->syncItemToolBars();
        }
    };

    ASSERT_TRUE(frame->OnFrameCommand(37148)); // the text tool
    box->put_StateType(StateUnselect);
    handOver(boxItem);
    ASSERT_TRUE(shown(kTextToolBar));
    ticks();
    frame->syncItemToolBars(true); // the selection changed
    EXPECT_TRUE(shown(kTextToolBar)) << "the bar the text tool keeps went";
    handOver(nullptr); // the tool let the box go
    ticks();
    frame->syncItemToolBars(true);
    EXPECT_TRUE(shown(kTextToolBar)) << "the bar went with the box, before the next one";
    EXPECT_TRUE(frame->keepsTextBar());
    ASSERT_TRUE(frame->OnFrameCommand(37028)); // a pen
    frame->UpdateItemContextToolbars();
    EXPECT_FALSE(shown(kTextToolBar)) << "the text bar stayed with another tool";
    EXPECT_FALSE(frame->keepsTextBar());

    // Another pen: the box's bar lasts while the box is typed in.
    box->put_StateType(StateEdit);
    handOver(boxItem);
    ASSERT_TRUE(shown(kTextToolBar));
    ticks();
    EXPECT_TRUE(shown(kTextToolBar)) << "the typed box lost its bar";
    box->put_StateType(StateSelect);
    frame->UpdateItemContextToolbars();
    EXPECT_FALSE(shown(kTextToolBar)) << "the bar outlived the typing";

    // A picture's bar: kept while it is selected, gone once it is static.
    kp::ComPtr<kptest::SlideItem> picture = kptest::SlideItem::make(502, QStringLiteral("KpImagePic"));
    ASSERT_EQ(items->AddPrimitiveItem(-1, picture.get(), 1), S_OK);
    picture->put_StateType(StateSelect);
    StandardFrameCommands& commands = commandFrameOf(*frame);
    ASSERT_TRUE(commands.openItemToolBar(kPictureToolBar));
    commands.setToolbarItem(picture.get());
    frame->UpdateItemContextToolbars();
    EXPECT_TRUE(shown(kPictureToolBar));
    picture->put_StateType(StateStatic);
    frame->UpdateItemContextToolbars();
    EXPECT_FALSE(shown(kPictureToolBar));
}

// A video's bar in the standard frame: the loop buttons mark the range from
// the position slider's place at each press, and the slider paints it as a
// band along its groove between the two places (none before).
TEST_F(ItemToolbarWindow, TheVideosLoopRangeIsPaintedOnItsPositionSlider) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1200, 800);
    frame->window()->show();
    settle();
    QTemporaryDir folder;
    std::string why;
    if (!kptest::placeSelectedVideo(frame, folder, &why)) GTEST_SKIP() << why;
    ASSERT_TRUE(frame->OnFrameCommand(36837));
    settle();
    QToolBar* bar = frame->toolBar(kVideoToolBar);
    ASSERT_TRUE(bar && bar->isVisible()) << "no video bar";
    auto* position = bar->findChild<QSlider*>(QStringLiteral("Control42596"));
    ASSERT_TRUE(position);
    const int width = position->width();
    ASSERT_GT(width, 40);
    EXPECT_FALSE(kptest::loopRangeColumns(position)) << "a range painted before any was marked";
    SetControlSlider(frame->window(), 42596, 25);
    ASSERT_TRUE(frame->OnFrameCommand(42605)); // loop begin
    SetControlSlider(frame->window(), 42596, 60);
    ASSERT_TRUE(frame->OnFrameCommand(42602)); // loop end
    ASSERT_EQ(ControlSliderSelection(frame->window(), 42596), (std::pair<int32_t, int32_t>{25, 60}));
    shot("video-loop-range");
    const auto band = kptest::loopRangeColumns(position);
    ASSERT_TRUE(band) << "the marked range is not painted";
    EXPECT_NEAR(band->first, width * 25 / 100, width / 10);
    EXPECT_NEAR(band->second, width * 60 / 100, width / 10);
    EXPECT_EQ(kptest::changedOutsideColumns(position, *band), 0) << "the groove or the handle is not painted as without a range";
}
