// The action pane and the effects pane over a real presentation: its module
// list with the action pool, action buttons on the slides, the slides' own
// effect lists, the real parameter dialogs (answered through their buttons)
// and the presentation's undo.
#include "../../../../canvas/lesson/LessonTestKit.h"

#include "canvas/lesson/KpItemEffect.h"
#include "canvas/lesson/KpLessonStrings.h"
#include "frame/library/panes/PaneAction.h"
#include "frame/library/panes/PaneAnimation.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpSelection.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kp::panes;
using namespace kptest;

namespace {

// Answers the next parameter dialog through its Ok or Cancel button (bounded wait).
void answerNextDialog(bool accept) {
    // Call this before the command that opens the dialog: a modal dialog runs its own event loop,
    // so the test's next statement runs only after it closes, while a timer still fires inside
    // that loop. The timer has no parent and outlives this function, hence the heap and the
    // captures by value.
    auto* poll = new QTimer;
    const QDeadlineTimer deadline(10000);
    QObject::connect(poll, &QTimer::timeout, [poll, accept, deadline] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            // An accepting answer needs the button named ctl_1. Where the dialog has none, it is
            // rejected, so the test goes on with nothing added instead of hanging in the dialog's
            // loop.
            if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("ctl_1")); ok && accept) ok->click();
            else dialog->reject();
        }
        // One dialog is answered per call. If none shows within ten seconds the timer goes too, so
        // it can't answer a dialog meant for a later step. It is running its own signal here, so
        // it is deleted later, not at once.
        if (dialog || deadline.hasExpired()) poll->deleteLater();
    });
    poll->start(20);
}

// Both panes share one host, whose callbacks capture this fixture, so a fixture must stay where it
// was built: no copying or moving. Each test makes its own as a local variable.
struct PaneFixture : LessonFixture {
    PaneFixture() : LessonFixture(2) {
        host.presentation = [this] { return ip(); };
        host.language = [this] { return language; };
        // Takes the place of a popup menu. It notes the texts of the latest menu only, then
        // returns the data of the first entry whose text equals choose. With no match it returns
        // 0, which stands for a dismissed menu.
        host.trackMenu = [this](QMenu* menu) {
            offered.clear();
            for (QAction* a : menu->actions()) offered << a->text();
            for (QAction* a : menu->actions())
                if (a->text() == choose) return a->data().toInt();
            return 0;
        };
        actions.setHost(host);
        effects.setHost(host);
    }
    kp::ComPtr<IKpSelection> selection() {
        kp::ComPtr<IKpSelection> s;
        modules->get_Selection(-1, s.put());
        return s;
    }
    // Replaces the selection; an empty list leaves nothing selected. The panes are not told, so
    // tests call updateCommands or feed the pane afterwards when its state matters.
    void select(std::initializer_list<kp::ComPtr<IKpPrimitiveItem>> items) {
        kp::ComPtr<IKpSelection> s = selection();
        s->ClearItems();
        for (const auto& item : items) s->AddPrimitiveItem(VARIANT_TRUE, item.get(), 0);
    }
    // Adds straight to the item under trigger 0, past the pane and its dialog. The tests then use
    // SetActionItem, RebuildRows or FeedActionPane to have the pane read the list. The pointer is
    // only lent with get(), while the pool calls further down give their reference away with
    // detach().
    void give(const kp::ComPtr<IKpPrimitiveItem>& item, const QString& kind, int times = 1) {
        for (int i = 0; i < times; ++i)
            kp::query<IKpActionSettings>(item.get())->AddAction(0, setting(kind).get());
    }
    // Asks the item itself, for trigger 0, so a check on it holds even when the pane's rows have
    // not been refreshed.
    int32_t count(const kp::ComPtr<IKpPrimitiveItem>& item) {
        int32_t n = 0;
        kp::query<IKpActionSettings>(item.get())->GetActionCount(0, &n);
        return n;
    }
    // Flattens the rows to "caption=value". The category row has neither, so it reads "=", and a
    // list of n entries gives n + 1 strings: two actions give "=", "1.=..." and "2.=...".
    QStringList rows(const CPaneEntryList& pane) const {
        QStringList out;
        for (int r = 0; r < pane.rowCount(); ++r) out << pane.rowCaption(r) + QLatin1Char('=') + pane.rowValue(r);
        return out;
    }
    kp::ComPtr<IKpSlide> slide(int index) {
        kp::ComPtr<IKpSlide> s;
        slides()->get_Slide(index, s.put());
        return s;
    }

    // Members are destroyed in reverse order, so the panes declared last go first, while the host
    // and the fields its callbacks read still exist. Keep the panes below them.
    PaneHost host;
    // The host callback reads this on each call, so a test can switch language midway.
    uint16_t language = kp::lesson::kLanguageEnglish;
    // The text of the menu entry to pick; left empty, it matches no captioned entry.
    QString choose;
    QStringList offered;
    CPaneAction actions;
    CPaneAnimation effects;
};

} // namespace

TEST(ActionPane, TriggersRowsAndAnItemWithoutActions) {
    PaneFixture f;
    auto button = f.placeButton(10, 10);
    ASSERT_EQ(f.actions.SetActionItem(button.get()), S_OK);
    QStringList triggers;
    QList<int> data;
    // Text and data are collected apart because the data carries the trigger number: 单击 (click) is
    // 0 and 双击 (double click) is 3.
    for (int i = 0; i < f.actions.combo()->count(); ++i) {
        triggers << f.actions.combo()->itemText(i);
        data << f.actions.combo()->itemData(i).toInt();
    }
    EXPECT_EQ(triggers, (QStringList{u"单击"_qs, u"HoverIn"_qs, u"HoverOut"_qs, u"双击"_qs}));
    EXPECT_EQ(data, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(f.actions.combo()->currentIndex(), 0);
    EXPECT_FALSE(f.actions.command(kPaneCombo)->isVisible()) << "the trigger list stays hidden";
    EXPECT_EQ(f.actions.rowCount(), 0) << "no actions: no category row either";
    // With no rows there is nothing these commands could act on; they must leave the item alone
    // and not fail.
    for (int32_t id : {kPaneDelete, kPaneUp, kPaneDown}) f.actions.OnCommand(id);
    EXPECT_EQ(f.count(button), 0);

    f.give(button, CKpActionSetting::kHyperlink);
    f.give(button, CKpActionSetting::kGotoSlide);
    // The two actions went to the item behind the pane's back, so the rows are rebuilt by hand.
    f.actions.RebuildRows();
    EXPECT_EQ(f.rows(f.actions), (QStringList{u"="_qs, u"1.=Hyper link ..."_qs, u"2.=Turn to Slide"_qs}));
    EXPECT_EQ(f.actions.grid()->topLevelItem(0)->data(0, kRoleRowId).toInt(), kActionCategoryRow);
    // The grid is a tree: the category is the top item and the actions are its children. Entries
    // count from 0 and rows from the category, so child(1) is row 2 and holds entry 1.
    EXPECT_EQ(f.actions.grid()->topLevelItem(0)->child(1)->data(0, kRoleEntry).toInt(), 1);

    // The description follows the interface language.
    f.language = kp::lesson::kLanguageSimplifiedChinese;
    f.actions.RebuildRows();
    EXPECT_EQ(f.actions.rowValue(1), u"超链接 ..."_qs);

    // Null is a valid way to empty the pane and gives S_FALSE; an object that has no actions gives
    // E_FAIL, as a later test checks.
    EXPECT_EQ(f.actions.SetActionItem(nullptr), S_FALSE);
    EXPECT_EQ(f.actions.rowCount(), 0);
    EXPECT_EQ(f.actions.shownSettings(), nullptr);
}

TEST(ActionPane, AddOffersThePoolWithoutNoneOrEffectAndACancelAddsNothing) {
    PaneFixture f;
    auto button = f.placeButton(10, 10);
    // Puts a "none" action in the pool so that its absence from the offered list below means
    // something. The cast picks the interface the pool expects.
    f.pool()->Add2ActionPool(static_cast<IKpActionSetting*>(CKpActionSetting::Make(u"actionNone"_qs, nullptr).detach()));
    f.select({button});
    ASSERT_EQ(f.actions.SetActionItem(button.get()), S_OK);
    f.actions.updateCommands();
    ASSERT_TRUE(f.actions.command(kPaneAdd)->isEnabled());

    f.choose = u"Turn to Slide"_qs;
    answerNextDialog(false);
    // Taken after the setup, so the later comparisons count only what Add itself puts on the undo
    // stack.
    const qsizetype undoBefore = f.undoCount();
    f.actions.OnCommand(kPaneAdd);
    EXPECT_EQ(f.offered, (QStringList{u"Open file ..."_qs, u"Turn to Slide"_qs, u"Hyper link ..."_qs}));
    EXPECT_EQ(f.count(button), 0) << "a cancelled dialog adds nothing";
    EXPECT_EQ(f.undoCount(), undoBefore);

    answerNextDialog(true);
    f.actions.OnCommand(kPaneAdd);
    ASSERT_EQ(f.count(button), 1);
    EXPECT_EQ(f.rows(f.actions), (QStringList{u"="_qs, u"1.=Turn to Slide"_qs}));
    EXPECT_EQ(f.actions.selectedRow(), 1) << "the new action is selected";
    EXPECT_EQ(f.undoCount(), undoBefore + 1) << "one undoable step";

    ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(f.count(button), 0) << "one undo takes the added action away";
    // Undo works on the item, not on the pane; this call brings the rows back in line. With the
    // last action gone the category row goes as well, hence 0 and not 1.
    f.actions.refreshIfChanged();
    EXPECT_EQ(f.actions.rowCount(), 0);
    ASSERT_EQ(f.presentation->RedoCommand(), S_OK);
    EXPECT_EQ(f.count(button), 1);

    // Two items selected: Add is greyed.
    auto other = f.placeButton(100, 100);
    f.select({button, other});
    f.actions.updateCommands();
    EXPECT_FALSE(f.actions.command(kPaneAdd)->isEnabled());
}

TEST(ActionPane, DeleteUpAndDownAtTheEdges) {
    PaneFixture f;
    auto button = f.placeButton(10, 10);
    f.give(button, CKpActionSetting::kOpen);
    f.give(button, CKpActionSetting::kHyperlink);
    f.give(button, CKpActionSetting::kGotoSlide);
    ASSERT_EQ(f.actions.SetActionItem(button.get()), S_OK);
    const QStringList start{u"="_qs, u"1.=Open file ..."_qs, u"2.=Hyper link ..."_qs, u"3.=Turn to Slide"_qs};
    ASSERT_EQ(f.rows(f.actions), start);

    f.actions.selectRow(1);
    f.actions.OnCommand(kPaneUp);
    EXPECT_EQ(f.rows(f.actions), start) << "Up on the first does nothing";
    f.actions.selectRow(3);
    f.actions.OnCommand(kPaneDown);
    EXPECT_EQ(f.rows(f.actions), start) << "Down on the last does nothing";
    f.actions.selectRow(0);
    f.actions.OnCommand(kPaneDelete);
    EXPECT_EQ(f.count(button), 3) << "the category row is no action";

    // Row 1 is Open file. Down swaps it with Hyper link, so it lands in row 2 and the selection
    // follows, which lets the Up below bring it straight back.
    f.actions.selectRow(1);
    f.actions.OnCommand(kPaneDown);
    EXPECT_EQ(f.actions.rowValue(2), u"Open file ..."_qs);
    EXPECT_EQ(f.actions.selectedRow(), 2) << "the moved action stays selected";
    f.actions.OnCommand(kPaneUp);
    EXPECT_EQ(f.rows(f.actions), start);
    EXPECT_EQ(f.actions.selectedRow(), 1);

    f.actions.OnCommand(kPaneDelete);
    EXPECT_EQ(f.count(button), 2);
    EXPECT_EQ(f.actions.selectedRow(), 0) << "deleting the first selects the category row";
    EXPECT_EQ(f.actions.rowValue(1), u"Hyper link ..."_qs);
    // Each edit is one undoable step.
    ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(f.count(button), 3);

    // Loop and single step toggle the trigger's flags and can be switched back.
    VARIANT_BOOL loop = VARIANT_FALSE;
    kp::query<IKpActionSettings>(button.get())->GetLoopExecute(0, &loop);
    f.actions.OnCommand(kPaneLoop);
    // Starts from the old value, so a read that left it untouched would fail the next check
    // instead of passing by chance.
    VARIANT_BOOL after = loop;
    kp::query<IKpActionSettings>(button.get())->GetLoopExecute(0, &after);
    EXPECT_NE(after == VARIANT_TRUE, loop == VARIANT_TRUE);
    f.actions.updateCommands();
    EXPECT_TRUE(f.actions.command(kPaneLoop)->isEnabled());
    f.actions.OnCommand(kPaneLoop);
    kp::query<IKpActionSettings>(button.get())->GetLoopExecute(0, &after);
    EXPECT_EQ(after == VARIANT_TRUE, loop == VARIANT_TRUE);
}

TEST(ActionPane, FollowsTheSelectionAsThePropertyOwner) {
    PaneFixture f;
    auto a = f.placeButton(10, 10), b = f.placeButton(100, 100);
    f.give(a, CKpActionSetting::kHyperlink);
    f.select({a});
    // One selected item is shown as if it had been set directly: the category row and one action
    // make 2 rows.
    FeedActionPane(f.actions, f.selection().get());
    EXPECT_EQ(f.actions.rowCount(), 2);
    f.select({a, b});
    FeedActionPane(f.actions, f.selection().get());
    EXPECT_EQ(f.actions.rowCount(), 0) << "two selected items empty the pane";
    EXPECT_EQ(f.actions.shownSettings(), nullptr);
    f.select({a});
    FeedActionPane(f.actions, f.selection().get());
    EXPECT_EQ(f.actions.rowCount(), 2);
    FeedActionPane(f.actions, f.ip()); // an owner that is no selection
    EXPECT_EQ(f.actions.rowCount(), 0);
    FeedActionPane(f.actions, nullptr);
    EXPECT_EQ(f.actions.shownSettings(), nullptr);
    EXPECT_EQ(f.actions.SetActionItem(f.ip()), E_FAIL) << "an object without actions";
}

TEST(ActionPane, ManyActionsAndAThousandPoolEntries) {
    PaneFixture f;
    auto button = f.placeButton(10, 10);
    f.give(button, CKpActionSetting::kHyperlink, 200);
    for (int i = 0; i < 1000; ++i) f.pool()->Add2ActionPool(f.setting(CKpActionSetting::kOpen).detach());
    f.select({button});
    ASSERT_EQ(f.actions.SetActionItem(button.get()), S_OK);
    // 200 actions and the category row; since the category is row 0, row 200 is captioned "200.".
    EXPECT_EQ(f.actions.rowCount(), 201);
    EXPECT_EQ(f.actions.rowCaption(200), u"200."_qs);
    f.choose.clear(); // the menu is dismissed
    // No dialog is due, as the menu returns 0, so no answer is prepared. The pool starts with
    // three offered entries and keeps repeated kinds: 3 + 1000 = 1003.
    f.actions.OnCommand(kPaneAdd);
    EXPECT_EQ(f.offered.size(), 1003);
    EXPECT_EQ(f.count(button), 200);
}

TEST(EffectsPane, AddDeleteAndMoveOnTheActiveSlide) {
    PaneFixture f;
    f.presentation->SetCanvasWnd(4711); // effects place their buttons on a canvas
    auto a = f.placeButton(10, 10), b = f.placeButton(100, 100);
    // This pane is fed a slide, whose effect list it shows. The selection only decides which item
    // a new effect is for.
    FeedEffectsPane(f.effects, f.slide(f.active()).get());
    ASSERT_NE(f.effects.shownEffects(), nullptr);
    QStringList names;
    for (int i = 0; i < f.effects.combo()->count(); ++i) names << f.effects.combo()->itemText(i);
    EXPECT_EQ(names, (QStringList{u"飞入"_qs, u"飞出"_qs, u"旋转"_qs, u"渐现"_qs}));
    // The effects pane reuses the loop command's id for another command, "show effect objects".
    EXPECT_EQ(f.effects.command(kPaneLoop)->text(), u"显示特效对象"_qs);

    f.select({});
    f.effects.OnCommand(kPaneAdd);
    EXPECT_EQ(f.effects.rowCount(), 0) << "no selection: nothing added";
    ULONG count = 0;
    f.effects.shownEffects()->get_Count(&count);
    EXPECT_EQ(count, 0u);

    f.select({a});
    f.effects.OnCommand(kPaneAdd);
    // Add takes the name from the combo box: the first Add used entry 0, 飞入 (fly in), and entry 2
    // is 旋转 (rotate).
    f.effects.combo()->setCurrentIndex(2);
    f.select({b});
    f.effects.OnCommand(kPaneAdd);
    EXPECT_EQ(f.rows(f.effects), (QStringList{u"="_qs, u"1.=飞入"_qs, u"2.=旋转"_qs}));
    EXPECT_EQ(f.effects.selectedRow(), 2);
    EXPECT_EQ(f.effects.grid()->topLevelItem(0)->data(0, kRoleRowId).toInt(), kEffectCategoryRow);

    f.effects.OnCommand(kPaneDown);
    EXPECT_EQ(f.rows(f.effects), (QStringList{u"="_qs, u"1.=飞入"_qs, u"2.=旋转"_qs})) << "Down on the last";
    f.effects.OnCommand(kPaneUp);
    EXPECT_EQ(f.rows(f.effects), (QStringList{u"="_qs, u"1.=旋转"_qs, u"2.=飞入"_qs}));
    EXPECT_EQ(f.effects.selectedRow(), 1);
    f.effects.OnCommand(kPaneUp);
    EXPECT_EQ(f.effects.rowValue(1), u"旋转"_qs) << "Up on the first";
    // 旋转 is in row 1 by now. Deleting it moves 飞入 up into that row, which stays selected, whereas
    // the action pane went to its category row after a like deletion.
    f.effects.OnCommand(kPaneDelete);
    EXPECT_EQ(f.rows(f.effects), (QStringList{u"="_qs, u"1.=飞入"_qs}));
    EXPECT_EQ(f.effects.selectedRow(), 1) << "the row at the same place";
    f.effects.OnCommand(kPaneDelete);
    EXPECT_EQ(f.effects.rowCount(), 0);

    // A typed name is what the effect stores.
    f.effects.combo()->setEditText(u"渐现"_qs);
    f.select({a});
    f.effects.OnCommand(kPaneAdd);
    EXPECT_EQ(f.effects.rowValue(1), u"渐现"_qs);
}

TEST(EffectsPane, ANewlyActivatedSlideReplacesTheList) {
    PaneFixture f;
    f.presentation->SetCanvasWnd(4711);
    auto a = f.placeButton(10, 10);
    FeedEffectsPane(f.effects, f.slide(0).get());
    f.select({a});
    f.effects.OnCommand(kPaneAdd);
    ASSERT_EQ(f.effects.rowCount(), 2);
    FeedEffectsPane(f.effects, f.slide(1).get());
    EXPECT_EQ(f.effects.rowCount(), 0) << "an empty list drops the category row";
    FeedEffectsPane(f.effects, f.ip()); // no slide: the pane keeps what it shows
    EXPECT_NE(f.effects.shownEffects(), nullptr);
    // The effect is back because it lives in the slide's list; the pane only shows it.
    FeedEffectsPane(f.effects, f.slide(0).get());
    EXPECT_EQ(f.rows(f.effects), (QStringList{u"="_qs, u"1.=飞入"_qs}));
    // Unlike the action pane, which answers null with S_FALSE, this one reports a failure, yet it
    // empties its rows too.
    EXPECT_EQ(f.effects.SetEffectInfos(nullptr), E_FAIL);
    EXPECT_EQ(f.effects.rowCount(), 0);
}

TEST(ActionPane, AnActionAddedToAStrokeComesBackWithRedo) {
    PaneFixture f;
    // The ink plug-in makes the strokes, as in the program.
    void* made = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Inkrill.dll", QStringLiteral("Inkrill.KpModuleSmooth"), &made), S_OK);
    kp::ComPtr<IKpModule> ink;
    // Takes over the reference that creation returned, without adding one. A cast from void*
    // adjusts nothing, so the pointer must already be an IKpModule.
    ink.attach(static_cast<IKpModule*>(made));
    // Has to come before CreateItemByName, which finds the stroke's name through the registered
    // builders.
    f.presentation->AddItemBuilder(ink.get());
    kp::ComPtr<IKpPrimitiveItem> stroke;
    ASSERT_EQ(f.presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), stroke.put()), S_OK);
    // Drawn as a pen draws it.
    kp::ComPtr<IKpCreator> pen = kp::query<IKpCreator>(stroke.get());
    ASSERT_TRUE(pen);
    pen->CreateStart(20, 20, 0, 0.5f, 1);
    // Step i goes to (20 + 10i, 20 + i), so the last drag ends at (220, 40), just where CreateEnd
    // closes the stroke.
    for (int i = 1; i <= 20; ++i) pen->CreateDrag(20.f + 10 * i, 20.f + i, ULONG(10 * i), 0.5f, 1);
    pen->CreateEnd(220, 40, 220, 0.5f, 1);
    // As the program's pens leave it: without the lesson's action pool.
    kp::query<IKpActionSettings>(stroke.get())->SetActionPool(nullptr);
    f.slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, stroke.get(), 1);
    f.select({stroke});
    ASSERT_EQ(f.actions.SetActionItem(stroke.get()), S_OK);
    f.choose = u"Hyper link ..."_qs;
    // The address typed into the dialog, then Ok.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // No dialog yet: the timer stays and looks again 20 ms later.
        if (!dialog) return;
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->isVisible()) edit->setText(u"http://example.org/stroke"_qs);
        if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("ctl_1"))) ok->click();
        poll->deleteLater();
    });
    poll->start(20);
    f.actions.OnCommand(kPaneAdd);
    ASSERT_EQ(f.count(stroke), 1);
    ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(f.count(stroke), 0);
    ASSERT_EQ(f.presentation->RedoCommand(), S_OK);
    EXPECT_EQ(f.count(stroke), 1) << "redo gives the stroke its action again";
    // A redone action must be undoable again, so the history is walked both ways.
    ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(f.count(stroke), 0);
}
