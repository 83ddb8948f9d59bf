// Through the real standard frame and real documents: the buttons and menu
// entries show what the update handlers say (on idle and as a menu opens),
// the pen styles and the table-size selector reach their handlers, the
// print preview and the part-of-slide print, and the screen recorder.
#include "frame/commands/FileCommands.h"
#include "frame/commands/PrintDialogs.h"
#include "frame/library/print/KpPrintPreviewDialog.h"
#include "frame/commands/RenderPropertyCommands.h"
#include "frame/window/KpBarControls.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/KpCommandDispatch.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/FrameTestKit.h"
#include "tests/frame/commands/window/CommandFrameFixture.h"
#include "frame/KpCommandNames.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace kp::frame;

namespace {

// Adds the helpers that several tests below share: event settling, the module list, a drawn stroke
// and the lookup of a command's action. It relies on makeFrame having run first, since each of
// them but settle reads m_frame.
class UpdateAndDialogsTest : public kptest::CommandFrameFixture {
protected:
    // Handling one event can post others, such as a layout followed by a paint, so the queue is
    // drained ten times. It does not wait for time to pass; a timer that is not yet due stays
    // pending.
    void settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    // The raw pointer is owned by m_modules, so it stays valid until the next call or the end of
    // the test. The old list is dropped first, and without a presentation, or when the list cannot
    // be had, the result is null.
    IKpModules* modules() {
        m_modules = nullptr;
        if (IKpPresentation* p = m_frame->currentPresentation()) p->get_Modules(m_modules.put());
        return m_modules.get();
    }
    // A stroke drawn with the default pen across the canvas.
    void drawStroke() {
        QWidget* canvas = m_frame->currentCanvasWidget();
        // A fatal assertion leaves this helper and not the test that called it, so the tests check
        // the effect of the stroke themselves, for example that something is selected.
        ASSERT_TRUE(canvas);
        const QPoint mid = canvas->rect().center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, mid - QPoint(100, 0));
        // The moves run from x = mid - 90 to mid + 100 in steps of 10 along a sine of height 30,
        // giving a curved stroke with many points. For i = 1 the offset is (-90, 9), as 30 *
        // sin(1/3) = 9.8 is cut to 9.
        for (int i = 1; i <= 20; ++i) QTest::mouseMove(canvas, mid + QPoint(-100 + i * 10, int(30 * std::sin(i / 3.0))));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, mid + QPoint(100, 0));
        settle();
    }
    // A non-fatal check is used because ASSERT macros cannot stand in a function that returns a
    // value. A missing action is thus recorded as a failure and returned as null, and callers
    // assert it before using it.
    QAction* action(int32_t id) {
        QAction* a = m_frame->commandAction(id);
        EXPECT_TRUE(a) << id;
        return a;
    }
    kp::ComPtr<IKpModules> m_modules;
};

// A plug-in's button object: its name, caption and the state flags it answers.
class ButtonProxy : public kp::ComObject<ButtonProxy, kp::DispatchImpl<ButtonProxy, IKpUIElmentProxy>,
                                         kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    static const kp::DispatchTable<ButtonProxy>& dispatchTable() {
        static const kp::DispatchTable<ButtonProxy> t;
        return t;
    }
    // Strings are handed out as new QString objects of which the proxy keeps no pointer, while
    // pictures are handed out as pointers to its own members and are good just as long as the
    // proxy lives. A null picture is answered with success and the value 0; an unknown index
    // fails.
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override {
        if (index == u"ID") *value = reinterpret_cast<intptr_t>(new QString(id));
        else if (index == u"Caption") *value = reinterpret_cast<intptr_t>(new QString(id.section(u'.', 1)));
        else if (index == u"Image_Small") *value = small.isNull() ? 0 : reinterpret_cast<intptr_t>(&small);
        else if (index == u"Image_Large") *value = large.isNull() ? 0 : reinterpret_cast<intptr_t>(&large);
        else if (index == u"UIEState") {
            // The incoming value is logged before it is overwritten, so a test can see what the
            // caller had preset as well as which sub-index it asked for.
            asked << QStringLiteral("UIEState/%1=%2").arg(subindex).arg(*value);
            // The request is already logged here and *value is left untouched, so a silent plug-in
            // still shows that it was asked.
            if (flags < 0) return E_FAIL; // a plug-in that does not answer
            *value = flags;
        } else return E_FAIL;
        return S_OK;
    }
    QString id;
    int flags = 0;
    QStringList asked;
    QImage small, large; // the pictures it answers (none when null)
};

// The colour at the middle of an action's icon as the bars draw it.
QRgb iconCentre(const QAction* action, int size) {
    // An icon may yield a pixmap smaller than the size asked for, so the middle is taken from the
    // drawn image. The mask removes the alpha byte. No icon gives 0, the same as black, which is
    // why the tests use red and blue pictures.
    const QImage drawn = action->icon().pixmap(size, size).toImage();
    return drawn.isNull() ? 0 : drawn.pixel(drawn.width() / 2, drawn.height() / 2) & 0xFFFFFFu;
}

QImage filled(int size, QColor colour) {
    // A QImage made from a size has undefined pixels until it is filled.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Buttons that plug-ins add appear in the standard frame's bars with the
// plug-in's caption and picture, and pressing one reaches the plug-ins.
TEST_F(UpdateAndDialogsTest, PluginButtonsAppearOnTheirBarsAndReachTheirPlugins) {
    makeFrame();
    QTabWidget* tabs = frameBarsOf(*m_frame) ? frameBarsOf(*m_frame)->tabs(13107) : nullptr;
    ASSERT_TRUE(tabs);
    // The button goes on the second tab and must be absent from the first, so the test needs at
    // least two.
    ASSERT_GE(tabs->count(), 2);
    // A tab carries its command id as tab data, but AddToolbarButton takes the tab by command
    // name, so the id is translated first.
    const QString secondTab = GetCommandNameById(tabs->tabBar()->tabData(1).toInt());
    ASSERT_FALSE(secondTab.isEmpty());

    auto ruler = ButtonProxy::create();
    ruler->id = QStringLiteral("Gizmo.Ruler");
    ruler->small = filled(24, Qt::red);
    ruler->large = filled(32, Qt::blue);
    // The toolbar is named by its resource name and the tab by its command name. Success registers
    // the plug-in's name as a command, whose id is then looked up by that name.
    ASSERT_EQ(m_object->AddToolbarButton(ruler.get(), QStringLiteral("IDR_MAIN_TOOLBAR"), secondTab), S_OK);
    const int32_t id = GetCommandIdByName(ruler->id);
    ASSERT_GE(id, 43802);
    QAction* button = m_frame->commandAction(id);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), u"Ruler"_qs);
    EXPECT_EQ(button->toolTip(), u"Ruler"_qs);
    EXPECT_EQ(iconCentre(button, 24), 0xFF0000u) << "the plug-in's small picture";
    EXPECT_TRUE(tabs->widget(1)->actions().contains(button)) << "on the named tab";
    EXPECT_FALSE(tabs->widget(0)->actions().contains(button));

    // The bars' requests for the caption and the picture are answered from the plug-in.
    QString caption;
    // Message 10436 takes the command id in the first parameter and a pointer to a QString in the
    // second. It returns 1 and fills the string for a plug-in's button; for the frame's own
    // command 35353 it returns 0 and leaves the string empty, hence the clear in between.
    EXPECT_EQ(m_frame->sendMessage(10436, WPARAM(id), reinterpret_cast<LPARAM>(&caption)), 1);
    EXPECT_EQ(caption, u"Ruler"_qs);
    caption.clear();
    EXPECT_EQ(m_frame->sendMessage(10436, 35353, reinterpret_cast<LPARAM>(&caption)), 0) << "the frame's own command";
    EXPECT_TRUE(caption.isEmpty());
    // Message 10433 takes the picture size as its second parameter and sets the icon on the action
    // itself. The centre was red from the 24 pixel picture and turns blue once 32 is asked for.
    EXPECT_EQ(m_frame->sendMessage(10433, WPARAM(id), 32), 1);
    EXPECT_EQ(iconCentre(button, 32), 0x0000FFu) << "the large picture for a large request";

    // Pressed, the button goes to the plug-ins by its name.
    m_events->plugin.clear();
    button->trigger();
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:Gizmo.Ruler"_qs});

    // A tab that no tab toolbar has refuses the button; a plain toolbar ignores the tab name.
    auto lost = ButtonProxy::create();
    lost->id = QStringLiteral("Gizmo.Lost");
    // A refused button must leave no proxy behind. The same object is then accepted by the plain
    // toolbar, which shows that the refusal does not block a later try under the same name.
    EXPECT_EQ(m_object->AddToolbarButton(lost.get(), QStringLiteral("IDR_MAIN_TOOLBAR"), u"NoSuchTab"_qs), E_FAIL);
    EXPECT_EQ(m_object->pluginButtonProxy(lost->id), nullptr);
    EXPECT_EQ(m_object->AddToolbarButton(lost.get(), QStringLiteral("IDR_TOOLBAR_MAIN"), u"NoSuchTab"_qs), S_OK);
    QAction* plain = m_frame->commandAction(GetCommandIdByName(lost->id));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(m_frame->toolBar(13002)->actions().contains(plain));
    EXPECT_EQ(m_frame->sendMessage(10433, WPARAM(GetCommandIdByName(lost->id)), 24), 0) << "a plug-in without a picture";

    // Added again under the same name: the same id and button, the new proxy answers.
    auto again = ButtonProxy::create();
    again->id = ruler->id;
    ASSERT_EQ(m_object->AddToolbarButton(again.get(), QStringLiteral("IDR_MAIN_TOOLBAR"), secondTab), S_OK);
    EXPECT_EQ(GetCommandIdByName(again->id), id);
    EXPECT_EQ(m_object->pluginButtonProxy(again->id), static_cast<IKpUIElmentProxy*>(again.get()));
    EXPECT_EQ(tabs->widget(1)->actions().count(button), 1);

    // A menu entry in a popup control of the bars.
    QAction* colours = m_frame->commandAction(37545);
    // The popup is addressed by the name of the command that opens it, and that command's action
    // must already have a menu to take the entry. Command 35353 has none, so the same call on it
    // fails further down.
    ASSERT_TRUE(colours && colours->menu());
    auto entry = ButtonProxy::create();
    entry->id = QStringLiteral("Gizmo.Shade");
    ASSERT_EQ(m_object->AddMenuButton(entry.get(), GetCommandNameById(37545)), S_OK);
    QAction* shade = m_frame->commandAction(GetCommandIdByName(entry->id));
    ASSERT_TRUE(shade);
    EXPECT_EQ(colours->menu()->actions().last(), shade);
    EXPECT_EQ(shade->text(), u"Shade"_qs);
    m_events->plugin.clear();
    shade->trigger();
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:Gizmo.Shade"_qs});
    auto stray = ButtonProxy::create();
    stray->id = QStringLiteral("Gizmo.Stray");
    EXPECT_EQ(m_object->AddMenuButton(stray.get(), GetCommandNameById(35353)), E_FAIL) << "not a popup";
    EXPECT_EQ(m_object->AddMenuButton(stray.get(), u"ID_NO_SUCH_MENU"_qs), E_FAIL);
    EXPECT_EQ(m_frame->commandAction(GetCommandIdByName(stray->id)), nullptr);
}

TEST_F(UpdateAndDialogsTest, PluginButtonsShowTheStateTheirPluginsAnswer) {
    makeFrame();
    // The main-frame object takes the plug-ins' buttons (here through a
    // window that has the main toolbar), then the standard frame shows them.
    kptest::TestFrameWindow bars(FrameWindowKind::Standard);
    bars.toolbars << 13107;
    state().frameWindow = &bars;
    // Flag 1 disables the button and flag 2 checks it, so 3 gives a disabled, checked button. With
    // -1 the proxy fails the request, and the button falls back to enabled and unchecked.
    const struct { const char* name; int flags; bool enabled, checked; } cases[] = {
        {"Gizmo.Plain", 0, true, false}, {"Gizmo.Locked", 1, false, false}, {"Gizmo.Pinned", 2, true, true},
        {"Gizmo.Both", 3, false, true},  {"Gizmo.Silent", -1, true, false},
    };
    QList<kp::ComPtr<ButtonProxy>> proxies;
    QList<QAction*> actions;
    for (const auto& c : cases) {
        auto proxy = ButtonProxy::create();
        proxy->id = QString::fromLatin1(c.name);
        proxy->flags = c.flags;
        ASSERT_EQ(m_object->AddToolbarButton(proxy.get(), QStringLiteral("IDR_MAIN_TOOLBAR"), QString()), S_OK) << c.name;
        const int32_t id = GetCommandIdByName(proxy->id);
        ASSERT_GE(id, 43802);
        // The button as the frame shows it: unchecked and enabled, the other way round as the plug-in says.
        auto* action = new QAction(proxy->id, m_frame->window());
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(!c.checked);
        action->setEnabled(!c.enabled);
        // Actions, proxies and cases are filled in the same order, and the checks below use one
        // index for all three.
        actions << action;
        proxies << proxy;
    }
    // A button the window refused has no state to give.
    auto refused = ButtonProxy::create();
    refused->id = QStringLiteral("Gizmo.Nowhere");
    EXPECT_EQ(m_object->AddToolbarButton(refused.get(), QStringLiteral("IDR_DESKTOP_MODE_BAR"), QString()), E_FAIL);
    EXPECT_EQ(m_object->pluginButtonProxy(refused->id), nullptr);
    EXPECT_EQ(m_object->pluginButtonProxy(proxies[0]->id), static_cast<IKpUIElmentProxy*>(proxies[0].get()));
    state().frameWindow = m_frame.get();
    // A single pass is run, so the exact comparison of the asked list also shows that each plug-in
    // is asked once per pass and not separately for its enabled and checked states.
    UpdateCommandActions(*m_frame, actions);
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->isEnabled(), cases[i].enabled) << cases[i].name;
        EXPECT_EQ(actions[i]->isChecked(), cases[i].checked) << cases[i].name;
        EXPECT_EQ(proxies[i]->asked, QStringList{QStringLiteral("UIEState/=0")}) << "asked with an empty sub-index and 0 preset";
    }

    // The builder's state of a button decides where the plug-in lets it.
    const int32_t pinned = actions[2]->data().toInt();
    const int32_t plain = actions[0]->data().toInt();
    // Pinned still answers flag 2 and Plain still answers 0, so by the plug-ins alone the first
    // would be checked and the second enabled. The builder's false has to win over both answers.
    m_builder->SetCheck(pinned, false);
    m_builder->Enable(plain, false);
    UpdateCommandActions(*m_frame, actions);
    EXPECT_FALSE(actions[2]->isChecked()) << "the builder keeps it unchecked";
    EXPECT_FALSE(actions[0]->isEnabled()) << "the builder keeps it disabled";
    proxies[1]->flags = 0;
    UpdateCommandActions(*m_frame, actions);
    EXPECT_TRUE(actions[1]->isEnabled()) << "the plug-in lets it go";

    // Once the buttons are given up, the frame leaves the actions as they are.
    m_object->releaseProxies();
    actions[3]->setEnabled(true);
    UpdateCommandActions(*m_frame, actions);
    EXPECT_TRUE(actions[3]->isEnabled());
}

TEST_F(UpdateAndDialogsTest, TheActiveToolIsCheckedOncePerPass) {
    makeFrame();
    // The tool is switched before the first idle pass, and that pass brings the buttons into line.
    // The signal handlers are connected after it, so the first change is not counted.
    ASSERT_TRUE(m_frame->OnFrameCommand(37028)); // the smooth pen
    m_frame->idleUpdate();
    QAction* smooth = action(37028);
    QAction* brush = action(37008);
    ASSERT_TRUE(smooth && brush);
    ASSERT_EQ(penTool().first, 1u);
    EXPECT_TRUE(smooth->isChecked());
    EXPECT_FALSE(brush->isChecked());
    // QAction emits toggled on a real change of its check state. A pass that unchecked a button
    // and checked it again would end in the right state but leave two entries here, which the
    // final states alone would not show.
    QStringList toggles;
    QObject::connect(smooth, &QAction::toggled, [&](bool on) { toggles << QStringLiteral("smooth=%1").arg(on); });
    QObject::connect(brush, &QAction::toggled, [&](bool on) { toggles << QStringLiteral("brush=%1").arg(on); });
    for (int pass = 0; pass < 3; ++pass) m_frame->idleUpdate();
    EXPECT_TRUE(toggles.isEmpty()) << toggles.join(u',').toStdString();
    EXPECT_TRUE(smooth->isChecked());

    // A stored check of the builder does not fight the active tool; its enable state still counts.
    m_builder->SetCheck(37028, false);
    m_builder->Enable(37008, false);
    m_frame->idleUpdate();
    EXPECT_TRUE(toggles.isEmpty()) << toggles.join(u',').toStdString();
    EXPECT_FALSE(brush->isEnabled());
    m_builder->Enable(37008, true);

    ASSERT_TRUE(m_frame->OnFrameCommand(37008));
    // Cleared after the command, so the log covers the two idle passes alone. The first pass
    // unchecks the old tool and checks the new one; a second that repeated any of it would make
    // the list longer than two.
    toggles.clear();
    m_frame->idleUpdate();
    m_frame->idleUpdate();
    EXPECT_EQ(toggles, (QStringList{QStringLiteral("smooth=0"), QStringLiteral("brush=1")}));
}

TEST_F(UpdateAndDialogsTest, UndoAndPagingAreEnabledOncePerPass) {
    makeFrame();
    m_frame->window()->resize(1280, 800);
    while (slideCount() < 3) m_frame->OnFrameCommand(36304);
    // With three slides and the last one current, one step back leaves a slide on either side, so
    // both paging buttons have a reason to be enabled.
    m_frame->OnFrameCommand(36504); // back to the middle slide
    m_frame->idleUpdate();
    QAction* undo = action(35516);
    QAction* redo = action(35518);
    QAction* previous = action(36504);
    QAction* next = action(36505);
    ASSERT_TRUE(undo && redo && previous && next);
    // The changed signal fires for any property of an action, including its text, icon and enabled
    // state. An empty log therefore means that an idle pass with nothing new writes no different
    // value, not even for a moment.
    QStringList changes;
    for (QAction* a : {undo, redo, previous, next})
        QObject::connect(a, &QAction::changed, [&changes, a] { changes << a->data().toString(); });
    for (int pass = 0; pass < 3; ++pass) m_frame->idleUpdate();
    EXPECT_TRUE(changes.isEmpty()) << changes.join(u',').toStdString();
    EXPECT_FALSE(redo->isEnabled()) << "nothing undone";

    // The last slide: no next one, and the state changes once.
    m_frame->OnFrameCommand(36505);
    // The log starts after the command and before the passes. At most one change is accepted for
    // 36505, not exactly one, because the button may already have been switched while the command
    // ran.
    changes.clear();
    m_frame->idleUpdate();
    m_frame->idleUpdate();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_LE(changes.count(QStringLiteral("36505")), 1) << changes.join(u',').toStdString();
    EXPECT_EQ(changes.count(QStringLiteral("36504")), 0) << changes.join(u',').toStdString();

    drawStroke();
    m_frame->idleUpdate();
    EXPECT_TRUE(undo->isEnabled()) << "a stroke to undo";
    changes.clear();
    m_frame->idleUpdate();
    EXPECT_TRUE(changes.isEmpty()) << changes.join(u',').toStdString();
    // The builder's state still disables it, whatever the lesson allows.
    m_builder->Enable(35516, false);
    m_frame->idleUpdate();
    EXPECT_FALSE(undo->isEnabled());
    m_builder->Enable(35516, true);
    m_frame->idleUpdate();
    EXPECT_TRUE(undo->isEnabled());
}

TEST_F(UpdateAndDialogsTest, ItemButtonsFollowTheSelectionAndTheBuildersStateOnIdle) {
    makeFrame();
    m_frame->window()->resize(1280, 800);
    QAction* copy = action(36809); // grouping
    QAction* print = action(35366);
    ASSERT_TRUE(copy && print);
    m_frame->idleUpdate();
    EXPECT_FALSE(copy->isEnabled()) << "nothing selected";
    EXPECT_TRUE(print->isEnabled());

    drawStroke();
    // Drawing leaves the stroke unselected, so it is selected by command. The count is then read
    // from the selection itself: if the selection cannot be had, it stays 0 and the test stops
    // here, before a disabled button could be blamed on the update.
    m_frame->OnFrameCommand(ID_QUICK_SELECT_ALL);
    kp::ComPtr<IKpSelection> selection;
    LONG selected = 0;
    ASSERT_TRUE(modules());
    modules()->get_Selection(-1, selection.put());
    if (selection) selection->Count(&selected);
    ASSERT_GT(selected, 0) << "the stroke was not selected";
    m_frame->idleUpdate();
    EXPECT_TRUE(copy->isEnabled()) << "a stroke is selected";

    // The UI builder's stored state: disabled, checked and captioned.
    m_builder->Enable(35366, false);
    m_builder->SetCheck(35366, true);
    m_builder->SetText(35366, QStringLiteral("Drucken"));
    m_frame->idleUpdate();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(print->isChecked());
    EXPECT_EQ(print->text(), QStringLiteral("Drucken"));
    m_builder->Enable(35366, true);
    m_frame->idleUpdate();
    EXPECT_TRUE(print->isEnabled());
}

TEST_F(UpdateAndDialogsTest, AMenuShowsTheCurrentStatesAsItOpens) {
    makeFrame();
    m_frame->idleUpdate(); // the menus are watched from the first pass on
    // The menu is found by its object name, so this lookup depends on the frame naming it
    // "Menu12204" and not on the visible caption.
    QMenu* edit = m_frame->window()->menuBar()->findChild<QMenu*>(QStringLiteral("Menu12204"));
    ASSERT_TRUE(edit);
    QAction* desktop = action(35334);
    QAction* fullScreen = action(35337);
    ASSERT_TRUE(desktop && fullScreen);
    // The state changes behind the menu's back: nothing runs until it opens.
    m_builder->Enable(35516, false);
    commandFrameOf(*m_frame).slideShow = true;
    // popup returns at once, unlike exec, and emits aboutToShow before it does. The states can be
    // checked on the next line without an idle pass, which would hide whether the opening of the
    // menu did the update.
    edit->popup(m_frame->window()->mapToGlobal(QPoint(10, 30)));
    EXPECT_FALSE(desktop->isEnabled()) << "a slide show locks the interface states";
    EXPECT_FALSE(fullScreen->isEnabled());
    // The menu has to be closed before the slide show flag changes, since it is the next opening
    // that refreshes the entries.
    edit->close();
    commandFrameOf(*m_frame).slideShow = false;
    edit->popup(m_frame->window()->mapToGlobal(QPoint(10, 30)));
    EXPECT_TRUE(desktop->isEnabled());
    // The check mark is compared with the frame's own interface state instead of a fixed value, so
    // the test holds whichever state the frame starts in.
    EXPECT_EQ(fullScreen->isChecked(), m_frame->uiStateCommand() == 35337);
    edit->close();
}

TEST_F(UpdateAndDialogsTest, RulingLinesAndPenColourShowOnTheirButtons) {
    makeFrame();
    QAction* squared = action(36358);
    QAction* horizontal = action(36356);
    ASSERT_TRUE(squared && horizontal);
    EXPECT_TRUE(m_frame->OnFrameCommand(36358));
    m_frame->idleUpdate();
    EXPECT_TRUE(squared->isChecked());
    EXPECT_FALSE(horizontal->isChecked());
    EXPECT_TRUE(m_frame->OnFrameCommand(36356));
    m_frame->idleUpdate();
    EXPECT_FALSE(squared->isChecked());
    EXPECT_TRUE(horizontal->isChecked());

    // The pen-colour selector shows the pens' colour, as a swatch too.
    SetPresentationPenColor(m_frame->currentPresentation(), 0x00336699); // red 0x99, green 0x66, blue 0x33
    QAction* pen = action(37547);
    ASSERT_TRUE(pen);
    m_frame->idleUpdate();
    EXPECT_EQ(pen->property("kpColor").toUInt(), 0x00336699u);
    const QImage swatch = pen->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(swatch.isNull());
    // QColor takes red first, while the stored number has red in its lowest byte, so 0x00336699
    // must come out as 0x99, 0x66, 0x33. A swatch drawn with the bytes in number order would be
    // blue here.
    EXPECT_EQ(swatch.pixelColor(8, 8), QColor(0x99, 0x66, 0x33));
    // The transparency slider shows 255 less the pens' transparency.
    SetPresentationTransparency(m_frame->currentPresentation(), 55);
    QAction* transparency = action(37533);
    ASSERT_TRUE(transparency);
    m_frame->idleUpdate();
    EXPECT_EQ(transparency->property("kpSlider").toList(), (QVariantList{0, 255, 55}));
}

TEST_F(UpdateAndDialogsTest, PenStylesAndTheTableSelectorReachTheirHandlers) {
    makeFrame();
    // Both ways into the handlers are covered: a plain frame command and a control notification.
    // Each entry differs from the one before, so every step has a mark to move, and the inner loop
    // checks that exactly one of the three styles is checked.
    const struct { int32_t id; bool control; } styles[] = {{38696, false}, {38697, true}, {38695, false}};
    for (const auto& s : styles) {
        EXPECT_TRUE(s.control ? m_frame->OnControlCommand(NotifyExecute, s.id, 0) : m_frame->OnFrameCommand(s.id)) << s.id;
        m_frame->idleUpdate();
        for (int32_t id : {38695, 38696, 38697}) EXPECT_EQ(action(id)->isChecked(), id == s.id) << s.id << " " << id;
    }
    // The table-size selector of the table button goes to the table tool
    // (whose module this canvas may lack), so no plug-in hears of it; the
    // plain table command is a plug-in command.
    QAction* table = action(41731);
    ASSERT_TRUE(table && table->menu());
    auto* selector = table->menu()->findChild<CControlTable*>();
    ASSERT_TRUE(selector && selector->picked);
    m_events->plugin.clear();
    // Calling the stored callback stands in for a click on the grid's cell. The next line sends a
    // size as a control notification, and the plug-in log is checked after both, so neither way
    // may reach the plug-ins.
    selector->picked(QSize(4, 3));
    EXPECT_TRUE(m_frame->OnControlCommand(NotifyExecute, 41731, 2, 5));
    EXPECT_TRUE(m_events->plugin.isEmpty()) << m_events->plugin.join(u',').toStdString();
    EXPECT_TRUE(m_frame->OnFrameCommand(41731));
    EXPECT_EQ(m_events->plugin, QStringList{QStringLiteral("plugin:1:CommonPlugIn.ID_UTILITY_TABLE")});
}

TEST_F(UpdateAndDialogsTest, ThePreviewShowsEverySlideAsAPage) {
    makeFrame();
    while (slideCount() < 4) m_frame->OnFrameCommand(36304);
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(m_frame->currentPresentation()->get_Slides(slides.put()), S_OK);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    auto dialog = MakePrintPreviewDialog(slides.get(), printer, {1024, 768});
    dialog->show();
    // show does not block, unlike the frame's command below, so the events that lay out and fill
    // the preview must be run before its pages are counted.
    settle();
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 4);
    dialog->close();

    // The frame's command shows it modally; it ends the editing first.
    // It is the full-screen thumbnail grid; the real slides paint their thumbnails.
    int shownSlides = -1;
    bool painted = false;
    // The timer is set before the command because the command blocks in the dialog's own event
    // loop, where this function then runs. The Escape at its end closes the dialog and lets the
    // command return; the results are kept in locals that start at values no success could leave.
    QTimer::singleShot(0, [&] {
        auto* shown = dynamic_cast<kp::print::KpPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!shown) return;
        shownSlides = shown->preview()->slideCount();
        const QImage grid = shown->preview()->grab().toImage();
        const QRect first = shown->preview()->layout().slideRect(0, 0);
        // The emptiness test comes first so that no pixel is read from a missing cell. A thumbnail
        // counts as drawn when the centre of the first slide differs from the grey 0x80, 0x80,
        // 0x80.
        painted = !first.isEmpty() && grid.pixel(first.center()) != qRgb(0x80, 0x80, 0x80);
        QTest::keyClick(shown->preview(), Qt::Key_Escape);
    });
    EXPECT_EQ(OnFileCommand(commandFrameOf(*m_frame), 35367), 1);
    EXPECT_EQ(shownSlides, 4);
    EXPECT_TRUE(painted) << "the first slide's thumbnail is not drawn";
}

// Replaces the printer dialog by a fixed PDF target and accepts the page range it is offered. The
// count lets a test tell that printing was given up before a printer was asked for; out must be
// set before the command runs.
struct PartPrinting : StandardFrameCommands {
    using StandardFrameCommands::StandardFrameCommands;
    QString out;
    int dialogs = 0;
    std::optional<PrintChoice> printDialog(QPrinter& printer, int from, int to) override {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return PrintChoice{false, from, to, 1};
    }
};

// Drags a rectangle on the part-of-slide dialog and picks a menu entry.
void markAndChoose(QPoint from, QPoint to, int command, QRect* band, bool* printEnabled) {
    auto* dialog = dynamic_cast<KpPrintHelpDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    QTest::mousePress(dialog, Qt::LeftButton, {}, from);
    QTest::mouseMove(dialog, (from + to) / 2);
    QTest::mouseMove(dialog, to);
    QTest::mouseRelease(dialog, Qt::LeftButton, {}, to);
    *band = dialog->band();
    QMenu* menu = dialog->menu();
    if (!menu->isVisible()) return;
    for (QAction* a : menu->actions()) {
        // The state is read before the trigger, because choosing an entry may close the dialog.
        // Triggering a disabled action has no effect.
        if (a->data().toInt() == KpPrintHelpDlg::kPrintCommand) *printEnabled = a->isEnabled();
        if (a->data().toInt() == command) a->trigger();
    }
    // An entry that did not close the dialog would leave the command waiting in its loop, so the
    // dialog is rejected here.
    if (dialog->isVisible()) dialog->reject();
}

TEST_F(UpdateAndDialogsTest, APartOfTheSlideIsMarkedOnTheCanvasAndPrintedOnOnePage) {
    makeFrame();
    m_frame->window()->resize(1024, 700);
    settle();
    PartPrinting printing(*m_frame);
    printing.out = file(QStringLiteral("Ausschnitt.pdf"));
    QRect band;
    bool printEnabled = false;
    // Dragged from the lower right to the upper left, the band must become (10, 10) with size 110
    // - 10 = 100 by 60 - 10 = 50. The size is the plain difference of the corners, not the 101 by
    // 51 of a QRect that includes both points.
    QTimer::singleShot(0, [&] { markAndChoose({110, 60}, {10, 10}, KpPrintHelpDlg::kPrintCommand, &band, &printEnabled); });
    EXPECT_EQ(OnFileCommand(printing, 35371), 1);
    EXPECT_EQ(band, QRect(10, 10, 100, 50)) << "normalised whichever way it was dragged";
    EXPECT_TRUE(printEnabled);
    EXPECT_EQ(printing.dialogs, 1);
    QFile pdf(printing.out);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    // The byte after "/Type /Page" is part of each pattern so that the page tree's "/Type /Pages"
    // entry is not counted as a page.
    EXPECT_EQ(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/") +
                  data.count("/Type /Page>"),
              1);
    pdf.close();
    // The first PDF is removed so that the check at the end can tell that the second run wrote no
    // file.
    QFile::remove(printing.out);

    // Too small a rectangle cannot be printed; "End" prints nothing and asks for no printer.
    QTimer::singleShot(0, [&] { markAndChoose({10, 10}, {20, 30}, KpPrintHelpDlg::kEndCommand, &band, &printEnabled); });
    EXPECT_EQ(OnFileCommand(printing, 35371), 1);
    EXPECT_FALSE(printEnabled);
    EXPECT_EQ(printing.dialogs, 1);
    EXPECT_FALSE(QFileInfo::exists(printing.out));
}

// A stand-in for the recorder program: writes its arguments, a short
// "video" into its last argument, and ends when it reads "q".
QString writeRecorderProgram(const QString& folder) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("ffmpeg"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The loop leaves the last argument in out. The argument and answer files are written under a
    // .part name and then renamed, so a test that sees the final name finds complete content. The
    // script then blocks in read, which keeps the recorder running until it is told to stop.
    script.write("#!/bin/sh\n"
                 "for a in \"$@\"; do out=\"$a\"; done\n"
                 "printf '%s\\n' \"$@\" > \"$0.args.part\"\n"
                 "mv \"$0.args.part\" \"$0.args\"\n"
                 "printf 'video' > \"$out\"\n"
                 "read answer\n"
                 "printf '%s\\n' \"$answer\" > \"$0.stdin.part\"\n"
                 "mv \"$0.stdin.part\" \"$0.stdin\"\n");
    // The file is closed before it is used so that the whole script is on disk and no writer holds
    // it open when it is executed. Without the execute permission it could not be started.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST_F(UpdateAndDialogsTest, TheScreenRecorderRunsTheRecorderProgramAndKeepsTheRecording) {
    makeFrame();
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":77");
    const QString program = writeRecorderProgram(m_builder->programFolder);
    const QString target = file(QStringLiteral("Aufnahmen/Stunde 3 – Brüche"));
    QDir().mkpath(file(QStringLiteral("Aufnahmen")));
    QString proposed, answer = target;
    // The answer is captured by reference, so emptying it later turns the same handler into a
    // cancelled dialog. The target has no extension, while the file is later expected with .avi
    // added.
    kptest::scriptedQuestions(*m_frame).file = [&](bool save, const QString& name) { proposed = save ? name : QString(); return answer; };

    EXPECT_TRUE(m_frame->OnFrameCommand(37740));
    EXPECT_TRUE(commandFrameOf(*m_frame).screenRecorder().recording());
    EXPECT_FALSE(m_builder->GetEnable(37740));
    EXPECT_TRUE(m_builder->GetEnable(37741));
    QFile args(program + QStringLiteral(".args"));
    // The program starts as a separate process, so its argument file appears some time after the
    // command returns. The wait keeps the event loop running meanwhile and gives up after ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return args.exists(); }, 10000)) << "the recorder did not start";
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList given = QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(given.contains(QStringLiteral("x11grab")));
    // The value of an option is the argument after it. Were "-i" missing, indexOf would give -1
    // and the first argument would be compared instead, which fails the check without reading
    // outside the list.
    EXPECT_EQ(given.value(given.indexOf(QStringLiteral("-i")) + 1).left(4), QStringLiteral(":77+"));
    EXPECT_EQ(given.value(given.indexOf(QStringLiteral("-framerate")) + 1), QStringLiteral("20"));
    EXPECT_TRUE(given.last().endsWith(QStringLiteral("/temp.avi"))) << given.last().toStdString();

    // The save's messages (the recording went without sound here) are answered as they come.
    QStringList messages;
    QTimer answerer;
    // The stop command shows its messages modally and would block, so a repeating timer looks
    // every 10 ms for an open message box, notes its text and accepts it. It keeps running through
    // the cancelled save below, where no message may appear.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text();
            box->accept();
        }
    });
    answerer.start(10);
    EXPECT_TRUE(m_frame->OnFrameCommand(37741));
    EXPECT_FALSE(commandFrameOf(*m_frame).screenRecorder().recording());
    EXPECT_TRUE(m_builder->GetEnable(37740));
    EXPECT_FALSE(m_builder->GetEnable(37741));
    QFile answered(program + QStringLiteral(".stdin"));
    // Opened without a wait: the stop command is expected to return after the program has read its
    // answer, so the file must already be there.
    ASSERT_TRUE(answered.open(QIODevice::ReadOnly)) << "the recorder was not asked to finish";
    EXPECT_EQ(answered.readAll().trimmed(), "q");
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".avi")));
    QFile kept(target + QStringLiteral(".avi"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "video");
    EXPECT_FALSE(QFileInfo::exists(given.last())) << "the Temp copy moved to the chosen place";
    const QString sound = commandFrameOf(*m_frame).screenRecorder().soundOutput();
    // An empty path means that there was no sound file, and then there is nothing to look for.
    if (!sound.isEmpty()) EXPECT_FALSE(QFileInfo::exists(sound)) << "the recorded sound stayed behind";
    EXPECT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("without sound"))) << messages.value(0).toStdString();
    // Hidden files are listed too, so a partial file with a leading dot would also break the exact
    // comparison.
    EXPECT_EQ(QDir(file(QStringLiteral("Aufnahmen"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(target).fileName() + QStringLiteral(".avi")})
        << "no partial file is left beside the saved one";

    // A cancelled save dialog deletes the recorded files and writes nothing;
    // the recording saved before is untouched.
    QFile::remove(program + QStringLiteral(".args"));
    EXPECT_TRUE(m_frame->OnFrameCommand(37740));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(program + QStringLiteral(".args")); }, 10000)) << "the recorder did not start";
    answer.clear();
    messages.clear();
    EXPECT_TRUE(m_frame->OnFrameCommand(37741));
    EXPECT_FALSE(QFileInfo::exists(given.last()));
    const QString secondSound = commandFrameOf(*m_frame).screenRecorder().soundOutput();
    if (!secondSound.isEmpty()) EXPECT_FALSE(QFileInfo::exists(secondSound));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_TRUE(kept.isOpen());
    // Reopening by path reads from the start again and sees the file now standing there; the old
    // handle was at its end and would still refer to the earlier file had it been replaced.
    kept.close();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "video");
    // Stopped before the next part because it would compete with the single timer below for the
    // same message box, and the text would then end up in messages instead of told.
    answerer.stop();

    // Without a recorder program the user is told why, and the buttons stay as they were.
    QFile::remove(program);
    QString told;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    const bool pathHasRecorder = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    if (!pathHasRecorder) {
        EXPECT_TRUE(m_frame->OnFrameCommand(37740));
        EXPECT_TRUE(told.contains(QStringLiteral("ffmpeg"))) << told.toStdString();
        EXPECT_TRUE(m_builder->GetEnable(37740));
        EXPECT_FALSE(m_builder->GetEnable(37741));
    }
    // An empty value and an unset variable are different to other code, so a variable that was not
    // there is removed again instead of being set to nothing.
    if (display.isNull()) qunsetenv("DISPLAY");
    else qputenv("DISPLAY", display);
}

} // namespace
