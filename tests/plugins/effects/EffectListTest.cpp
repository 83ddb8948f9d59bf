// The effect list over fixture stores: what a refill shows, the edits of
// cells and commands going into the store with the rows, the row moves of
// Up, Down and row drags (rows and store order checked together), and
// canvas items dropped on the picture cells.
#include "plugins/effects/ui/KpActionDialogs.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpEffectStrings.h"
#include "platform/win/KpThreadLocale.h"
#include "plugins/effects/ui/KpEffectVocabulary.h"
#include "plugins/effects/ui/KpPropertiesView.h"
#include "tests/plugins/effects/ItemSelection.h"
#include "tests/plugins/effects/LessonKit.h"
#include "tests/support/KpTestApp.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QDropEvent>
#include <QTest>
#include <QToolButton>

using namespace kp::glamorel;

namespace {

// Names of the fixture's actions by type, to read rows and store alike.
const QMap<QString, QString>& names() {
    // Built on the first call and kept. The keys are the type names the store holds, so storedRows
    // can look them up directly, while nameOfText searches backwards from the shown text.
    static const QMap<QString, QString> n = {
        {"ANIMATION_FLY_LEFT_IN", "a0"}, {"ANIMATION_ZOOM", "a1"},     {"ACTION_SHOW", "a2"},
        {"ACTION_HIDE", "a3"},           {"ANIMATION_FADE_IN", "b0"},  {"ANIMATION_FADE_OUT", "b1"}};
    return n;
}

// Gives a test an empty store, its own service hooks and a view whose dialogs never wait for a
// user. Store and services are reached through global accessors, so both are reset before and
// after a test. Tests change the store directly and call Refill, or act through the view, and then
// compare shownRows with storedRows.
class EffectList : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        Lesson::clearStore();
        // Starts from default services, so no hook from an earlier test remains; the two hooks
        // below are then put on top, before the view is created.
        Services() = EffectServices();
        // Snapshots of items: a picture file per call, its colour from the first NetID.
        Services().renderItems = [this](const QList<uint64_t>& ids) {
            // Counted before the file name is built, so the first snapshot is snap1.png and no
            // later call overwrites an earlier file. Tests also read the counter to see how many
            // pictures were made.
            ++rendered;
            QImage picture(64, 48, QImage::Format_ARGB32);
            // The product is cut to its low 32 bits and the alpha byte is then forced to FF. NetID
            // 1 gives 0x9E3779B1 and so the colour 0xFF3779B1; an empty list counts as id 0 and
            // gives opaque black.
            picture.fill(QColor::fromRgb(QRgb(0xFF000000u | uint32_t(ids.value(0) * 2654435761u))));
            const QString path = m_root.file(QStringLiteral("snap%1.png").arg(rendered));
            picture.save(path);
            return path;
        };
        // Events are logged as "name:param" and the third argument is dropped, so a test can
        // compare the whole call as one string.
        Services().raiseEvent = [this](const QString& name, const QString& param, int32_t) { raised << name + u':' + param; };
        view = std::make_unique<CPropertiesView>();
        view->resize(900, 400);
        // Stands in for running the dialog modally. The object name is logged before the handler
        // runs, so cancelled dialogs are listed too. With no onDialog set the answer is Rejected,
        // which is how tests get a cancel.
        view->runDialog = [this](QDialog* dialog) {
            opened << dialog->objectName();
            return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        };
    }
    void TearDown() override {
        // The view goes first, while the services and the store it works on are still in place.
        // Resetting the services then drops the lambdas that hold this fixture's pointer, before
        // the fixture itself is destroyed.
        view.reset();
        Services() = EffectServices();
        Lesson::clearStore();
    }
    static CKpInteractiveStore& store() { return GetInteractiveStore(); }
    void fixture() {
        // Read as (entry, action), this gives (0,0) to (0,3) = a0 to a3 and (1,0), (1,1) = b0, b1.
        // The assignment replaces the records behind the view's back, so the Refill that follows
        // is needed before rows can be looked up.
        store().records = {
            makeTrigger({100}, {makeAction("ANIMATION_FLY_LEFT_IN", {1}, 10), makeAction("ANIMATION_ZOOM", {2}, 11),
                                makeAction("ACTION_SHOW", {3}, 12), makeAction("ACTION_HIDE", {4}, 13)},
                        1),
            makeTrigger({200}, {makeAction("ANIMATION_FADE_IN", {5}, 20), makeAction("ANIMATION_FADE_OUT", {6}, 21)}, 2)};
        view->Refill();
    }
    // Builds a canvas selection with one new item per id, in the given order. A 0 in the list
    // makes an item whose NetID is 0, which the drop tests use for items that must be skipped.
    kp::ComPtr<kptest::ItemSelection> selectionOf(QList<uint64_t> ids) {
        auto s = kptest::ItemSelection::create();
        for (uint64_t id : ids) {
            kp::ComPtr<IKpPrimitiveItem> item;
            lesson.doc->presentation->CreateItemByName(QStringLiteral("KpProbeItem"), item.put());
            EXPECT_TRUE(item);
            item->put_NetID(id);
            s->items.push_back(item);
        }
        return s;
    }
    CEffectListModel* model() const { return view->model(); }
    // Maps store positions to rows: an entry's first action shares the top-level row with the
    // trigger, so action j sits in child j - 1. For example row(0, 2) is children[1] of the first
    // entry, which is a2 in the fixture. A missing top-level row gives an invalid index; j must be
    // an action that is shown.
    QModelIndex row(int i, int j) const {
        CMessageRecord* top = model()->top(i);
        if (!top) return {};
        return j == 0 ? model()->indexOf(top) : model()->indexOf(top->children.at(size_t(j - 1)).get());
    }
    CMessageRecord* record(int i, int j) const { return model()->recordOf(row(i, j)); }
    // The rows as the fixture's names, top-level rows separated by "|".
    QString shownRows() const {
        // Writes the top row's own action first and its children after it, the same layout
        // storedRows uses, so one expected string can check both the view and the store.
        QStringList tops;
        for (int i = 0; i < model()->topCount(); ++i) {
            QStringList r;
            CMessageRecord* top = model()->top(i);
            r << nameOfText(top->typeText);
            for (const auto& child : top->children) r << nameOfText(child->typeText);
            tops << r.join(u' ');
        }
        return tops.join(QStringLiteral(" | "));
    }
    // Turns a shown text back into a fixture name by translating each known type the way the list
    // would and comparing the results. An empty cell becomes "-", and a text outside the fixture
    // comes back as it is, so a failed comparison shows what was in the row.
    static QString nameOfText(const QString& text) {
        for (auto it = names().cbegin(); it != names().cend(); ++it)
            if (EffectString(FindEffectIdByValueName(it.key())) == text) return it.value();
        return text.isEmpty() ? QStringLiteral("-") : text;
    }
    // Reads the store without going through the model, which makes it an independent check on
    // shownRows. A type missing from names() is printed under its own type name.
    static QString storedRows() {
        QStringList tops;
        for (const KpInteractiveItem& entry : store().records) {
            QStringList r;
            for (const KpInteractiveAction& a : entry.actions) r << names().value(a.interactiveType, a.interactiveType);
            tops << r.join(u' ');
        }
        return tops.join(QStringLiteral(" | "));
    }
    // Goes by the current index, not by the selection. An empty string means that no record is
    // current.
    QString focused() const {
        CMessageRecord* r = model()->recordOf(view->list()->currentIndex());
        return r ? nameOfText(r->typeText) : QString();
    }
    // The columns are 0 for the trigger picture, 1 for the result picture, 2 for the trigger text
    // and 3 for the action kind.
    QModelIndex cell(int i, int j, int column) const { return row(i, j).siblingAtColumn(column); }

    kptest::TempRoot m_root;
    Lesson lesson{1, false};
    std::unique_ptr<CPropertiesView> view;
    std::function<int(QDialog*)> onDialog;
    QStringList opened, raised;
    int rendered = 0;
};

// The placeholder is a row without a store entry behind it, so a refill of an empty store still
// shows one row while the store stays empty.
TEST_F(EffectList, AnEmptyStoreShowsThePlaceholderRowWhosePicksChangeNothing) {
    ASSERT_TRUE(view->Refill());
    ASSERT_EQ(model()->topCount(), 1);
    CMessageRecord* placeholder = model()->top(0);
    EXPECT_EQ(placeholder->triggerText, u"Click");
    EXPECT_EQ(placeholder->typeText, u"Fly in");
    EXPECT_EQ(placeholder->triggerPicture, -1);
    EXPECT_EQ(placeholder->resultPicture, -1);
    // Both picks are aimed at the placeholder. On a real row 32896 stores a new kind and opens a
    // dialog; here the store must stay empty and no dialog may open.
    view->OnValueChanged(cell(0, 0, 2), 32853);
    view->OnValueChanged(cell(0, 0, 3), 32896);
    EXPECT_TRUE(store().records.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Result object");
    EXPECT_EQ(view->list()->columnWidth(0), 200);
    EXPECT_EQ(view->list()->columnWidth(3), 260);
    // Qt draws the branch lines and the indentation in the tree position's column, so the nesting
    // shows at the result pictures and not in column 0.
    EXPECT_EQ(view->list()->treePosition(), 1);
    EXPECT_EQ(rendered, 0);
}

// Five entries cover the cases of a refill: a page-in trigger, a trigger with two actions, a
// trigger without items, unknown names, and an entry without actions.
TEST_F(EffectList, ARefillShowsTriggersActionsPicturesAndTexts) {
    store().records = {
        makeTrigger({7}, {makeAction("ANIMATION_FLY_LEFT_IN", {8}, 1)}, 2),
        makeTrigger({9}, {makeAction("ANIMATION_ZOOM", {10}, 3), makeAction("ACTION_COMMAND", {}, 4)}, 5),
        makeTrigger({}, {makeAction("ACTION_SHOW", {11}, 6)}, 7),
        makeTrigger({12}, {makeAction("ACTION_NEW_KIND", {13}, 8)}, 9),
        makeTrigger({14}, {}, 10)};
    // The mode is read from an entry's first action: "enter" makes entry 0 a page-in trigger, and
    // "wave" is a mode the list has no text for.
    store().records[0].actions[0].activeMode = QStringLiteral("enter");
    store().records[3].actions[0].activeMode = QStringLiteral("wave");
    ASSERT_TRUE(view->Refill());
    ASSERT_EQ(model()->topCount(), 5);
    EXPECT_EQ(model()->top(0)->triggerPicture, 0) << "the page-in picture, not the items'";
    EXPECT_EQ(model()->top(0)->triggerText, u"Page in");
    EXPECT_EQ(model()->top(0)->resultPicture, 1) << "item pictures count from 1";
    EXPECT_EQ(model()->top(1)->triggerPicture, 2);
    EXPECT_EQ(model()->top(1)->typeText, u"Zoom");
    ASSERT_EQ(model()->top(1)->children.size(), 1u);
    EXPECT_EQ(model()->top(1)->children[0]->typeText, u"Command");
    EXPECT_EQ(model()->top(1)->children[0]->resultPicture, -1) << "no result items";
    EXPECT_EQ(model()->top(1)->children[0]->triggerPicture, -1);
    EXPECT_EQ(model()->top(2)->triggerPicture, -1) << "a page trigger without items";
    EXPECT_EQ(model()->top(3)->triggerText, u"") << "unknown names show empty cells";
    EXPECT_EQ(model()->top(3)->typeText, u"");
    EXPECT_EQ(model()->top(4)->typeText, u"") << "an entry without actions";
    // Id 0 is the page-in picture. The item pictures follow row by row, trigger before result:
    // NetID 8 gets 1, then 9 and 10 get 2 and 3, 11 gets 4, 12 and 13 get 5 and 6, and 14 gets 7.
    // That makes seven snapshots and eight pictures. NetID 7 is not rendered, because its trigger
    // shows picture 0.
    for (int id = 0; id <= 7; ++id) EXPECT_TRUE(model()->pictures.contains(id)) << id;
    EXPECT_EQ(model()->pictures.value(1).size(), QSize(32, 32));
    EXPECT_EQ(rendered, 7) << "each picture rendered once";
    // A second refill starts the numbering again.
    view->Refill();
    EXPECT_EQ(model()->top(0)->resultPicture, 1);
    // Still eight after the second refill: the old pictures are replaced and do not pile up beside
    // the new ones.
    EXPECT_EQ(model()->pictures.size(), 8);
}

// Checks three outcomes: a command dialog for Command, no dialog for Show, and the property dialog
// for Zoom and Photo. What an accepted dialog holds must end up in the matching action of the
// store.
TEST_F(EffectList, ExpandOpensTheDialogOfTheActionsKind) {
    store().records = {makeTrigger({1}, {makeAction("ACTION_COMMAND", {}, 1), makeAction("ACTION_SHOW", {2}, 2),
                                         makeAction("ANIMATION_ZOOM", {3}, 3), makeAction("ANIMATION_PHOTO", {4}, 4)},
                                   9)};
    store().records[0].actions[0].reservation = QStringLiteral("ID_TOOL_RULER");
    store().records[0].actions[2].speed = 2.5f;
    store().records[0].actions[2].scale = 1.2f;
    store().records[0].actions[3].speed = 1.0f;
    store().records[0].actions[3].scale = 0.7f;
    view->Refill();
    QStringList commandsShown;
    // One handler serves both dialog classes and tells them apart by dynamic_cast. It records the
    // command it was shown before changing it, so the test can check what the dialog was filled
    // with as well as what was stored.
    onDialog = [&commandsShown](QDialog* d) {
        if (auto* cmd = dynamic_cast<CCmdDlg*>(d)) {
            commandsShown << cmd->value;
            cmd->value = QStringLiteral("ID_TOOL_CLOCK_TIMER");
        }
        if (auto* p = dynamic_cast<CPropertySetDlg*>(d)) {
            // Ratio 1.2 belongs to the Zoom action and must arrive with flag 1; ratio 0.7 belongs
            // to the Photo action and must arrive with flag 0.
            EXPECT_EQ(p->ratioFlag, p->ratio == 1.2f ? 1 : 0) << "the ratio only for Zoom";
            p->speed = 5.0f;
        }
        return int(QDialog::Accepted);
    };
    view->EditActionParameters(row(0, 0));
    EXPECT_EQ(store().records[0].actions[0].reservation, u"ID_TOOL_CLOCK_TIMER");
    EXPECT_EQ(store().records[0].actions[0].interactiveType, u"ACTION_COMMAND") << "the kind is not touched";
    view->EditActionParameters(row(0, 1));
    EXPECT_EQ(opened, QStringList{u"Dialog398"_qs}) << "Show opens nothing";
    view->EditActionParameters(row(0, 2));
    view->EditActionParameters(row(0, 3));
    EXPECT_EQ(opened, (QStringList{u"Dialog398"_qs, u"Dialog393"_qs, u"Dialog393"_qs}));
    // The handler set the speed to 5.0 and left the ratio alone, so speed changes from 2.5 while
    // scale keeps its 1.2.
    EXPECT_EQ(store().records[0].actions[2].speed, 5.0f);
    EXPECT_EQ(store().records[0].actions[2].scale, 1.2f);
    EXPECT_EQ(store().records[0].actions[3].scale, 0.7f) << "written back unchanged";

    // The button inside the cell of a Command row.
    view->show();
    // The button exists only while the cell is being edited, so the cell is made current, its
    // editor is opened, and pending events are run before the button is searched for.
    view->list()->setCurrentIndex(cell(0, 0, 3));
    view->list()->edit(cell(0, 0, 3));
    QCoreApplication::processEvents();
    // Qt parents cell editors to the viewport, and findChild searches the whole subtree, so the
    // button is found inside the editor.
    auto* expand = view->list()->viewport()->findChild<QToolButton*>(QStringLiteral("ExpandButton"));
    ASSERT_NE(expand, nullptr);
    expand->click();
    EXPECT_EQ(opened.last(), u"Dialog398");
    // The second entry is the value accepted in the first dialog, which shows that the button's
    // dialog was filled from the store and not from an older copy.
    EXPECT_EQ(commandsShown, (QStringList{u"ID_TOOL_RULER"_qs, u"ID_TOOL_CLOCK_TIMER"_qs}));
}

// The new kind is stored whatever the dialog answers; the reservation is replaced only when the
// dialog is accepted.
TEST_F(EffectList, CellPicksGoIntoTheStoreAndCancelKeepsTheNewKindWithTheOldReservation) {
    fixture();
    store().records[1].actions[1].reservation = QStringLiteral("old.html");
    // No onDialog is set yet, so the fixture answers Rejected.
    view->OnValueChanged(cell(1, 1, 3), 32896); // Visit website, cancelled
    EXPECT_EQ(store().records[1].actions[1].interactiveType, u"ACTION_OPENWEB");
    EXPECT_EQ(store().records[1].actions[1].reservation, u"old.html");
    EXPECT_EQ(record(1, 1)->typeText, u"Visit website");
    EXPECT_EQ(opened, QStringList{u"Dialog396"_qs});
    // The cast is unchecked, so while this handler is set the test may only make picks that open a
    // CTextValueDlg or no dialog.
    onDialog = [](QDialog* d) {
        static_cast<CTextValueDlg*>(d)->value = QStringLiteral("/tmp/notes.pdf");
        return int(QDialog::Accepted);
    };
    view->OnValueChanged(cell(0, 2, 3), 32895);
    EXPECT_EQ(store().records[0].actions[2].reservation, u"/tmp/notes.pdf");
    // A trigger mode is picked in column 2 and goes straight to the store and the row; no dialog
    // takes part.
    view->OnValueChanged(cell(0, 0, 2), 32854);
    EXPECT_EQ(store().records[0].actions[0].activeMode, u"after");
    EXPECT_EQ(record(0, 0)->triggerText, u"After");
    // Ids the list does not offer change nothing.
    view->OnValueChanged(cell(0, 0, 2), 32852);
    view->OnValueChanged(cell(0, 0, 3), 32900);
    view->OnValueChanged(cell(0, 0, 3), 32850);
    EXPECT_EQ(store().records[0].actions[0].activeMode, u"after");
    EXPECT_EQ(store().records[0].actions[0].interactiveType, u"ANIMATION_FLY_LEFT_IN");
    EXPECT_EQ(model()->topCount(), 2) << "no refill";
}

// The steps build on each other: the store grows from three entries to four, is emptied row by
// row, and then gets one entry again.
TEST_F(EffectList, AddDeleteAndPreviewWorkOnTheSelectedRow) {
    store().records = {makeTrigger({1}, {makeAction("ACTION_SHOW", {2}, 1)}, 1),
                       makeTrigger({3}, {makeAction("ACTION_SHOW", {4}, 2), makeAction("ACTION_HIDE", {5}, 3)}, 2),
                       makeTrigger({6}, {makeAction("ACTION_SHOW", {7}, 4)}, 3)};
    view->Refill();
    // An action row is focused on purpose. The new trigger must go after the whole second entry,
    // at index 1 + 1 = 2, and not between that entry's actions.
    view->focusRecord(record(1, 1));
    view->AddPageInTrigger();
    ASSERT_EQ(store().records.size(), 4);
    EXPECT_TRUE(store().records[2].triggerIds.isEmpty()) << "entry 2, right after the second trigger";
    EXPECT_EQ(store().records[2].actions.value(0).activeMode, u"enter");
    EXPECT_EQ(store().records[2].actions.value(0).interactiveType, u"ANIMATION_FLY_LEFT_IN");
    // Add gives the new row the page-in picture directly. The refill below decides by the
    // trigger's items instead and finds none, so the same row then shows -1.
    EXPECT_EQ(record(2, 0)->triggerPicture, 0);
    EXPECT_EQ(record(2, 0)->triggerText, u"Page in");
    // After a refill a trigger without items shows no picture.
    view->Refill();
    EXPECT_EQ(record(2, 0)->triggerPicture, -1);

    view->focusRecord(record(2, 0));
    view->PreviewSelected();
    // The parameter is the entry index and the action index joined by a semicolon, here entry 2,
    // action 0.
    EXPECT_EQ(raised, QStringList{u"OnPerviewTarget:2;0"_qs});

    view->focusRecord(record(1, 0));
    // Deleting a top-level row removes its entry with its child rows, so four entries become
    // three.
    view->DeleteSelected();
    EXPECT_EQ(store().records.size(), 3) << "the trigger with both actions";
    EXPECT_EQ(model()->topCount(), 3);
    // The record is looked up again before each deletion, since row 0 stands for another entry
    // once the previous one is gone. Three rounds empty the store.
    view->focusRecord(record(0, 0));
    view->DeleteSelected();
    view->focusRecord(record(0, 0));
    view->DeleteSelected();
    view->focusRecord(record(0, 0));
    view->DeleteSelected();
    EXPECT_TRUE(store().records.isEmpty());
    ASSERT_EQ(model()->topCount(), 1);
    EXPECT_TRUE(model()->top(0)->placeholder) << "the placeholder row comes back";
    // Deleting the placeholder must leave it in place, as there is no entry behind it.
    view->focusRecord(record(0, 0));
    view->DeleteSelected();
    EXPECT_EQ(model()->topCount(), 1);
    // Add on the empty list replaces the placeholder.
    view->AddPageInTrigger();
    EXPECT_EQ(model()->topCount(), 1);
    EXPECT_EQ(store().records.size(), 1);
    raised.clear();
    // In Qt clearing the selection does not clear the current index, so this checks that the
    // preview goes by the selected row. The event log was emptied first because the earlier
    // preview is still in it.
    view->list()->clearSelection();
    view->PreviewSelected();
    EXPECT_TRUE(raised.isEmpty());
}

// A move is checked three ways: the rows shown, the order stored, and the focus, which must follow
// the moved row even when the move is refused.
TEST_F(EffectList, RowMovesChangeRowsAndStoreTogether) {
    // The row (si, sj) is dropped on (ti, tj), and above means the target's upper half. A trigger
    // lands before or after another trigger, or after another entry's last action; elsewhere among
    // another entry's actions it stays put. Within its own entry a top row moves like an action.
    // An action never leaves its entry: a2 dropped on b0 changes nothing.
    struct Move {
        int si, sj, ti, tj;
        bool above;
        const char* rows;
        const char* focus;
    };
    // Fixture: a0 a1 a2 a3 | b0 b1.
    const Move table[] = {
        {1, 0, 0, 0, true, "b0 b1 | a0 a1 a2 a3", "b0"},   // trigger on a trigger, upper half
        {0, 0, 1, 0, false, "b0 b1 | a0 a1 a2 a3", "a0"},  // lower half
        {1, 0, 0, 2, true, "a0 a1 a2 a3 | b0 b1", "b0"},   // on another object's action row
        {0, 0, 1, 1, false, "b0 b1 | a0 a1 a2 a3", "a0"},  // below another object's last action
        {1, 0, 0, 1, false, "a0 a1 a2 a3 | b0 b1", "b0"},  // below another object's other action
        {0, 0, 0, 1, true, "a0 a1 a2 a3 | b0 b1", "a0"},   // its own first action, upper half
        {0, 0, 0, 1, false, "a1 a0 a2 a3 | b0 b1", "a0"},  // lower half
        {0, 0, 0, 3, true, "a1 a2 a0 a3 | b0 b1", "a0"},   // its own action 3, upper half
        {0, 0, 0, 3, false, "a1 a2 a3 a0 | b0 b1", "a0"},  // lower half
        {0, 2, 1, 0, true, "a0 a1 a2 a3 | b0 b1", "a2"},   // an action onto another object
        {0, 2, 0, 0, true, "a2 a0 a1 a3 | b0 b1", "a2"},   // onto its own trigger row, upper half
        {0, 2, 0, 0, false, "a0 a2 a1 a3 | b0 b1", "a2"},  // lower half
        {0, 3, 0, 1, true, "a0 a3 a1 a2 | b0 b1", "a3"},   // onto its own action row, upper half
        {0, 1, 0, 2, false, "a0 a2 a1 a3 | b0 b1", "a1"},  // lower half
    };
    for (const Move& m : table) {
        // Names the case in a failure message, since the checks below are the same lines for the
        // whole table.
        SCOPED_TRACE(testing::Message() << "(" << m.si << "," << m.sj << ") onto (" << m.ti << "," << m.tj << ") "
                                        << (m.above ? "above" : "below"));
        // Resets store and rows each round, so a case does not depend on the moves before it.
        fixture();
        view->focusRecord(record(m.si, m.sj));
        // The source is not passed in; it is the row focused just before, so the focus has to be
        // set first.
        view->list()->MoveSelectedRowTo(row(m.ti, m.tj), m.above);
        EXPECT_EQ(shownRows(), QString::fromLatin1(m.rows));
        EXPECT_EQ(storedRows(), QString::fromLatin1(m.rows));
        EXPECT_EQ(focused(), QString::fromLatin1(m.focus));
    }
    // Action row 1 onto its own trigger's upper half: the two change places.
    fixture();
    view->focusRecord(record(0, 1));
    view->list()->MoveSelectedRowTo(row(0, 0), true);
    EXPECT_EQ(storedRows(), u"a1 a0 a2 a3 | b0 b1");
    EXPECT_EQ(shownRows(), u"a1 a0 a2 a3 | b0 b1");
    EXPECT_EQ(focused(), u"a1");
}

// Moves at either end of a list must change nothing, while moves in the middle must change rows
// and store alike.
TEST_F(EffectList, UpAndDownKeepTheirEdges) {
    // Row (i, j) is moved one place, up or down; rows and focus are what must be seen afterwards.
    struct Step {
        int i, j;
        bool up;
        const char* rows;
        const char* focus;
    };
    // Top rows move whole entries and child rows move inside their entry. Moving (0,1) up gives
    // "a1 a0 a2 a3": a1 takes over the top-level row and a0 becomes the first child.
    const Step table[] = {
        {0, 0, true, "a0 a1 a2 a3 | b0 b1", "a0"},  // the first trigger up: nothing
        {1, 0, false, "a0 a1 a2 a3 | b0 b1", "b0"}, // the last trigger down: nothing
        {0, 3, false, "a0 a1 a2 a3 | b0 b1", "a3"}, // the last action down: nothing
        {1, 0, true, "b0 b1 | a0 a1 a2 a3", "b0"},  // a whole trigger up
        {0, 0, false, "b0 b1 | a0 a1 a2 a3", "a0"}, // a whole trigger down
        {0, 1, true, "a1 a0 a2 a3 | b0 b1", "a1"},  // the first child up: swapped with the top row, which is focused
        {0, 2, true, "a0 a2 a1 a3 | b0 b1", "a2"},
        {0, 1, false, "a0 a2 a1 a3 | b0 b1", "a1"},
    };
    for (const Step& s : table) {
        SCOPED_TRACE(testing::Message() << "(" << s.i << "," << s.j << ") " << (s.up ? "up" : "down"));
        fixture();
        view->focusRecord(record(s.i, s.j));
        s.up ? view->MoveSelectedUp() : view->MoveSelectedDown();
        EXPECT_EQ(shownRows(), QString::fromLatin1(s.rows));
        EXPECT_EQ(storedRows(), QString::fromLatin1(s.rows));
        EXPECT_EQ(focused(), QString::fromLatin1(s.focus));
    }
}

TEST_F(EffectList, ADropBelowAllRowsTargetsTheLastRowsLowerHalf) {
    fixture();
    view->show();
    QCoreApplication::processEvents();
    bool above = true;
    // The point is two pixels above the viewport's lower edge, under the six rows of the fixture.
    // The flag starts as true, so the false expected below must have been written by dropTarget.
    const QModelIndex target = view->list()->dropTarget(QPoint(50, view->list()->viewport()->height() - 2), &above);
    ASSERT_TRUE(target.isValid());
    EXPECT_EQ(model()->recordOf(target), record(1, 1));
    EXPECT_FALSE(above);
    // Two points one pixel inside the top and on the bottom line of the first row check that the
    // half is decided by the height within the row.
    const QRect first = view->list()->visualRect(row(0, 0));
    view->list()->dropTarget(QPoint(50, first.top() + 1), &above);
    EXPECT_TRUE(above);
    view->list()->dropTarget(QPoint(50, first.bottom()), &above);
    EXPECT_FALSE(above);
    // The trigger dropped there goes last.
    view->focusRecord(record(0, 0));
    // The target is the lower half of b1, the last action of another entry, so the whole first
    // entry moves behind it. The index is still good because no row has moved since it was taken.
    view->list()->MoveSelectedRowTo(target, false);
    EXPECT_EQ(storedRows(), u"b0 b1 | a0 a1 a2 a3");
}

// Over a picture cell the lower half inserts a new entry or action after the row, and the upper
// half replaces the row's items. The cursor shape has to announce which one will happen.
TEST_F(EffectList, CanvasItemsDroppedOnAPictureCellInsertOrSet) {
    fixture();
    view->show();
    QCoreApplication::processEvents();
    QPoint cursor;
    // The view asks this hook for the mouse position, so the test steers a drop by changing a
    // variable and the real mouse plays no part.
    view->cursorPosition = [&cursor] { return cursor; };
    // Puts the cursor one pixel inside the upper or lower edge of a cell, in global coordinates.
    // The rectangle is read on each call because earlier drops add rows and shift the ones below.
    auto at = [&](QModelIndex index, bool lower) {
        const QRect r = view->list()->visualRect(index);
        cursor = view->list()->viewport()->mapToGlobal(QPoint(r.center().x(), lower ? r.bottom() - 1 : r.top() + 1));
    };
    // The lower half of the second trigger's picture: a new trigger after it.
    at(cell(1, 0, 0), true);
    auto selection = selectionOf({501, 0, 502});
    // In this test feedback answers 2 where a drop will be taken and 0 where it will not; the drop
    // itself answers 10 or 0.
    EXPECT_EQ(view->SelectionDragFeedback(selection.get()), 2);
    // Copies of a QPixmap that share their data have the same cache key, so this tells the insert
    // cursor from the set cursor without comparing pixels.
    EXPECT_EQ(view->list()->viewport()->cursor().pixmap().cacheKey(), view->insertCursor().pixmap().cacheKey());
    EXPECT_EQ(view->DropSelection(selection.get()), 10);
    ASSERT_EQ(store().records.size(), 3);
    EXPECT_EQ(store().records[2].triggerIds, (QList<uint64_t>{501, 502})) << "NetID 0 left out";
    EXPECT_EQ(store().records[2].actions.size(), 1);
    EXPECT_TRUE(store().records[2].actions[0].targetIds.isEmpty());
    EXPECT_GE(record(2, 0)->triggerPicture, 1);
    EXPECT_EQ(record(2, 0)->typeText, u"") << "until the next refill";
    // The upper half of the first trigger's picture: its items replaced.
    at(cell(0, 0, 0), false);
    EXPECT_EQ(view->SelectionDragFeedback(selection.get()), 2);
    EXPECT_EQ(view->list()->viewport()->cursor().pixmap().cacheKey(), view->setCursor().pixmap().cacheKey());
    EXPECT_EQ(view->DropSelection(selection.get()), 10);
    // The former trigger id 100 is gone: setting replaces the list and does not add to it.
    EXPECT_EQ(store().records[0].triggerIds, (QList<uint64_t>{501, 502}));
    EXPECT_EQ(store().records.size(), 3);
    // The lower half of an action's result picture: a new action after it.
    at(cell(0, 1, 1), true);
    EXPECT_EQ(view->DropSelection(selectionOf({600}).get()), 10);
    // The drop was on action 1, so the new action becomes number 2 and the old a2 and a3 move to 3
    // and 4.
    ASSERT_EQ(store().records[0].actions.size(), 5);
    EXPECT_EQ(store().records[0].actions[2].targetIds, QList<uint64_t>{600});
    // The "a0" at the end is the trigger inserted by the first drop, whose single action also has
    // the fly-in type that names() calls a0.
    EXPECT_EQ(storedRows(), u"a0 a1 a0 a2 a3 | b0 b1 | a0") << "a new action: fly in";
    // Picture ids and the snapshot counter agree here because the fixture was refilled once;
    // another refill would restart the ids while the counter goes on.
    EXPECT_EQ(record(0, 2)->resultPicture, rendered);
    // Items without NetIDs, text cells and points off the list answer 0.
    EXPECT_EQ(view->DropSelection(selectionOf({0, 0}).get()), 0);
    at(cell(0, 0, 2), true);
    EXPECT_EQ(view->SelectionDragFeedback(selection.get()), 0);
    EXPECT_EQ(view->DropSelection(selection.get()), 0);
    cursor = view->list()->mapToGlobal(QPoint(-20, -20));
    EXPECT_EQ(view->SelectionDragFeedback(selection.get()), 0);
    EXPECT_EQ(view->DropSelection(selection.get()), 0);
    EXPECT_EQ(store().records.size(), 3);
}

// The placeholder has no entry to set, so the drop first creates one with the default action and
// the click trigger, and then puts the items into it.
TEST_F(EffectList, ADropOnThePlaceholderMakesEntryZeroThenSetsIt) {
    // Starts again from an empty store for each picture column, since the first drop replaces the
    // placeholder with a real entry.
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        Lesson::clearStore();
        view->Refill();
        view->show();
        QCoreApplication::processEvents();
        const QRect r = view->list()->visualRect(cell(0, 0, column));
        // The lower half is used because on a real row it would insert; here the set cursor must
        // still show.
        const QPoint lower = view->list()->viewport()->mapToGlobal(QPoint(r.center().x(), r.bottom() - 1));
        view->cursorPosition = [lower] { return lower; };
        auto selection = selectionOf({77});
        EXPECT_EQ(view->SelectionDragFeedback(selection.get()), 2);
        EXPECT_EQ(view->list()->viewport()->cursor().pixmap().cacheKey(), view->setCursor().pixmap().cacheKey())
            << "the placeholder sets, in either half";
        EXPECT_EQ(view->DropSelection(selection.get()), 10);
        ASSERT_EQ(store().records.size(), 1);
        ASSERT_EQ(store().records[0].actions.size(), 1);
        EXPECT_EQ(store().records[0].actions[0].interactiveType, u"ANIMATION_FLY_LEFT_IN");
        EXPECT_EQ(store().records[0].actions[0].activeMode, u"click");
        // The column decides where the id goes: column 0 fills the trigger's items and leaves the
        // targets empty, column 1 does the opposite.
        EXPECT_EQ(store().records[0].triggerIds, column == 0 ? QList<uint64_t>{77} : QList<uint64_t>{});
        EXPECT_EQ(store().records[0].actions[0].targetIds, column == 1 ? QList<uint64_t>{77} : QList<uint64_t>{});
    }
}

// Two kinds of mismatch are covered: rows whose store entry is gone, and items for which no
// snapshot can be made.
TEST_F(EffectList, StaleRowsAndVanishedItemsChangeNothing) {
    fixture();
    // The store changed behind the view: rows point past its end.
    store().records.removeLast();
    // The view was not refilled, so the rows of the second entry still exist and can be focused,
    // though the store now ends after entry 0.
    view->focusRecord(record(1, 1));
    view->OnValueChanged(cell(1, 1, 3), 32898);
    view->EditActionParameters(row(1, 1));
    view->MoveSelectedDown();
    EXPECT_EQ(storedRows(), u"a0 a1 a2 a3");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(view->GetActionAt(1, 0), nullptr);
    // Entry 0 has actions 0 to 3, so index 4 is the first one past its end; the checks around it
    // cover a missing entry and a negative index.
    EXPECT_EQ(view->GetActionAt(0, 4), nullptr);
    EXPECT_EQ(view->GetActionAt(-1, 0), nullptr);
    // Items whose snapshot cannot be made show no picture.
    Services().renderItems = [](const QList<uint64_t>&) { return QString(); };
    // The hook now returns an empty path, which counts as no picture, so the rows are filled with
    // -1 and keep their texts.
    view->Refill();
    EXPECT_EQ(record(0, 0)->triggerPicture, -1);
    EXPECT_EQ(record(0, 1)->resultPicture, -1);
    EXPECT_EQ(view->InsertDroppedItems(0, 0, {5}), false) << "no picture, nothing inserted";
    // Entry 99 does not exist, so setting has to refuse it, just as the inserts refuse items
    // without a picture.
    EXPECT_EQ(view->SetDroppedItems(99, 0, {5}), false);
    EXPECT_EQ(view->InsertDroppedItems(0, 2, {5}), false);
    EXPECT_EQ(store().records.size(), 1);
}

TEST_F(EffectList, DropsOfOtherProgramsDataChangeNothing) {
    fixture();
    view->show();
    QCoreApplication::processEvents();
    // A row is selected so that a wrongly accepted drop would have something to move, a0 onto b0,
    // and would show up in the order checked at the end.
    view->focusRecord(record(0, 0));
    QMimeData foreign;
    foreign.setText(QStringLiteral("a0"));
    // Data under this format name is not enough to be taken: the drag also has to come from the
    // list itself.
    foreign.setData(QStringLiteral("ReportList"), QByteArray("0;"));
    const QPoint at = view->list()->visualRect(row(1, 0)).center();
    QDragEnterEvent enter(at, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    // Qt's item views receive drag events through their viewport, so the event is sent there and
    // not to the list widget.
    QCoreApplication::sendEvent(view->list()->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted()) << "not the list's own drag";
    QDropEvent drop(QPointF(at), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->list()->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(storedRows(), u"a0 a1 a2 a3 | b0 b1");
    EXPECT_EQ(shownRows(), u"a0 a1 a2 a3 | b0 b1");
}

TEST_F(EffectList, ALanguageSwitchWithAnOpenCellEditorRebuildsTheList) {
    fixture();
    view->show();
    view->list()->setCurrentIndex(cell(0, 0, 3));
    // The editor is left open on purpose, so that the rebuild has to replace rows while one of
    // them is being edited.
    view->list()->edit(cell(0, 0, 3));
    QCoreApplication::processEvents();
    // The table holds just the two texts checked below: the header of column 0 and the name of the
    // fly-in action.
    RegisterEffectStringTable(0x0407, {{32846, QStringLiteral("Ausloeser")}, {32878, QStringLiteral("Einfliegen")}});
    const LCID before = kp::win::GetThreadLocale();
    kp::win::SetThreadLocale(0x0407);
    view->Rebuild();
    // The locale is restored right after the rebuild, so other tests keep their language. The
    // checks below still find the new texts, because the list took them during Rebuild.
    kp::win::SetThreadLocale(before);
    // Runs the events still queued after the rebuild before the rows are read, so a late one from
    // the editor cannot go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"Ausloeser");
    EXPECT_EQ(record(0, 0)->typeText, u"Einfliegen");
    EXPECT_EQ(storedRows(), u"a0 a1 a2 a3 | b0 b1");
}

} // namespace
