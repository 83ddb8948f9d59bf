// "Slides_Delete" on the real slide list: deleting through the selected
// thumbnails, the active slide afterwards, undo back to the old positions,
// redo, records from peers and old dual-board records.
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/commands/KpCommandSlidesDelete.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "tests/canvas/document/DocumentTestKit.h"

#include <gtest/gtest.h>

namespace {

// Deletes slides by their selected thumbnails and compares the outcome as small numbers instead of
// NetIDs. The fixture creates slides with Slide_Create commands and keeps their NetIDs in creation
// order; order() and activeOf() look the current slides up in that list, so a slide keeps its
// number while neighbours go and come back. One test runs a table of selections through delete,
// undo and redo. The other looks at the record: refused selections, stored positions, a peer's
// record, an old one and one naming unknown slides.
struct SlidesFixture : DocumentFixture {
    std::vector<uint64_t> ids;  // the slides in their first order

    // The loop index goes to Init so that creation order and shown order agree; the tests pass
    // slide numbers as thumbnail indexes on that basis.
    explicit SlidesFixture(int count) {
        for (int i = 0; i < count; ++i) {
            kp::ComPtr<IKpCommand> made;
            presentation->CreateCommandByName(QStringLiteral("Slide_Create"), made.put());
            static_cast<CKpCommandSlideCreate*>(made.get())->Init(i, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, {});
            ip()->AddCommand(made.get());
            // Reading the NetID here relies on AddCommand having run the command and left the new
            // slide active.
            ids.push_back(slides()->activeSlide()->netId());
        }
        // Drops the events of the setup, so a test sees those it causes itself.
        recorder->events.clear();
    }
    // The visible slides as their positions in the first order.
    std::vector<int> order() const {
        std::vector<int> out;
        for (CKpSlide* s : slides()->visible())
            out.push_back(int(std::find(ids.begin(), ids.end(), s->netId()) - ids.begin()));
        return out;
    }
    int activeOf() const {
        // -1 means no active slide; a slide missing from ids would give ids.size() instead, for
        // example 5 with five slides.
        CKpSlide* a = slides()->activeSlide();
        return a ? int(std::find(ids.begin(), ids.end(), a->netId()) - ids.begin()) : -1;
    }
    HRESULT deleteSelected(std::vector<int32_t> indexes) {
        // The indexes are passed on in the caller's order, because the record keeps that order.
        slides()->SetSelectedThumbnails(std::move(indexes));
        return slides()->DeleteMultiSelectSlides();
    }
    kp::ComPtr<CKpCommandSlidesDelete> last() const {
        // Needs at least one command in the undo list. The name is compared because the
        // static_cast below does not check the type.
        IKpCommand* c = presentation->commandBuffer()->Local().UndoList().Items().back();
        QString name;
        c->get_Name(&name);
        EXPECT_EQ(name, QStringLiteral("Slides_Delete"));
        return kp::ComPtr<CKpCommandSlidesDelete>(static_cast<CKpCommandSlidesDelete*>(c));
    }
};

struct DeleteCase {
    const char* what;
    std::vector<int32_t> selected;
    int activeBefore;
    std::vector<int> left;
    int activeAfter;  // -1: none
};

TEST(SlidesDelete, DeleteUndoRedoTable) {
    // The expected active slide fits one rule: the remaining slide at index max(first named - 1,
    // 0). For {3, 1} that is index 2 of {0, 2, 4}, slide 4; for {0} it is index 0, slide 1,
    // although the active slide 4 survived.
    const DeleteCase cases[] = {
        {"the first of five", {0}, 4, {1, 2, 3, 4}, 1},
        {"positions 2 and 3 of five", {2, 3}, 4, {0, 1, 4}, 1},
        {"named out of order", {3, 1}, 0, {0, 2, 4}, 4},
        {"every slide", {0, 1, 2, 3, 4}, 2, {}, -1},
        {"the last one", {4}, 4, {0, 1, 2, 3}, 3},
        {"the same slide twice", {2, 2}, 2, {0, 1, 3, 4}, 1},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        SlidesFixture f(5);
        f.slides()->ShowSlideByIndex(c.activeBefore);
        ASSERT_EQ(f.activeOf(), c.activeBefore);
        // ShowSlideByIndex may leave events of its own, and the first event checked below has to
        // belong to the deletion.
        f.recorder->events.clear();
        ASSERT_EQ(f.deleteSelected(c.selected), S_OK);
        EXPECT_EQ(f.order(), c.left);
        EXPECT_EQ(f.activeOf(), c.activeAfter);
        // Turns the slide number into its place among those left: slide 4 in {0, 2, 4} is at index
        // 2.
        EXPECT_EQ(f.slides()->activeIndex(), c.activeAfter < 0 ? -1 : int(std::find(c.left.begin(), c.left.end(),
                                                                                    c.activeAfter) - c.left.begin()));
        EXPECT_EQ(f.slides()->owned().size(), 5u) << "deleted slides stay in the pool";
        ASSERT_FALSE(f.recorder->events.isEmpty());
        EXPECT_EQ(f.recorder->events.first().toStdString(), "SlideChanged:BeforeSlideDelet");
        EXPECT_EQ(f.recorder->events.last().toStdString(), "SlideChanged:AfterSlideDelet");

        ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
        EXPECT_EQ(f.order(), (std::vector<int>{0, 1, 2, 3, 4}));
        // Undo returns to the slide that was active before the deletion, not to the one chosen
        // after it.
        EXPECT_EQ(f.activeOf(), c.activeBefore);
        EXPECT_EQ(f.slides()->activeIndex(), c.activeBefore);
        ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
        EXPECT_EQ(f.order(), c.left);
        EXPECT_EQ(f.activeOf(), c.activeAfter);
    }
}

TEST(SlidesDelete, RecordRefusalsPeersAndOldRecords) {
    SlidesFixture f(3);
    const int commands = f.presentation->commandBuffer()->Local().UndoList().Count();
    // With three slides the valid indexes are 0 to 2. Index 1 alone would be fine, but one bad
    // index refuses the whole selection.
    EXPECT_EQ(f.deleteSelected({1, 3}), E_FAIL) << "an index past the slides deletes nothing";
    EXPECT_EQ(f.deleteSelected({-1}), E_FAIL);
    // An empty selection succeeds, yet it adds no command either, as the unchanged count below
    // shows.
    EXPECT_EQ(f.deleteSelected({}), S_OK);
    EXPECT_EQ(f.order(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(f.presentation->commandBuffer()->Local().UndoList().Count(), commands);

    ASSERT_EQ(f.deleteSelected({2, 0}), S_OK);
    auto command = f.last();
    // IDs and positions run in parallel in the order named: slide 2 with position 2, then slide 0
    // with position 0.
    EXPECT_EQ(command->m_ids, (KpNetIDList{f.ids[2], f.ids[0]}));
    EXPECT_EQ(command->positions(), (QList<int32_t>{2, 0}));
    // Starts at 1 so that the 0 expected below must have been written by the call.
    LONG need = 1;
    command->IsNeedSlideCommands(f.ids[2], &need);
    EXPECT_EQ(need, 0);
    command->IsNeedToSaveCommands(f.ids[2], &need);
    EXPECT_EQ(need, 0);
    QString text;
    command->ToString(saveBaseInformation | saveNetworkInformation, &text);
    EXPECT_TRUE(text.contains(QLatin1String("Pos=\"2,0,\""))) << text.toStdString();
    kp::ComPtr<IKpCommand> copy;
    ASSERT_EQ(command->GetCopyCommand(copy.put()), S_OK);
    EXPECT_EQ(static_cast<CKpCommandSlidesDelete*>(copy.get())->positions(), command->positions());
    f.ip()->UndoCommand();
    ASSERT_EQ(f.order(), (std::vector<int>{0, 1, 2}));

    // A peer deletes by NetID and records its own positions; a slide it
    // does not show is left out, so its undo still restores the rest.
    kp::ComPtr<IKpCommand> received;
    f.presentation->CreateCommandByName(QStringLiteral("Slides_Delete"), received.put());
    // 4242 is no slide here and position 9 does not exist. After the command has run, the
    // positions are {1}: the sender's values are replaced and the unknown slide has no entry.
    received->FromString(QStringLiteral("<Slides_Delete IDs=\"%1,4242,\" Pos=\"9,9,\"/>").arg(f.ids[1]),
                         loadBaseInformation | loadNetworkInformation);
    received->put_NetCommand(-1);
    ASSERT_EQ(f.ip()->AddCommand(received.get()), S_OK);
    EXPECT_EQ(f.order(), (std::vector<int>{0, 2}));
    auto* peer = static_cast<CKpCommandSlidesDelete*>(received.get());
    EXPECT_EQ(peer->positions(), (QList<int32_t>{1}));
    EXPECT_EQ(received->Undo(), S_OK);
    EXPECT_EQ(f.order(), (std::vector<int>{0, 1, 2}));

    // An old dual-board record brings its one slide back at index 1.
    received->Redo();
    ASSERT_EQ(f.order(), (std::vector<int>{0, 2}));
    kp::ComPtr<IKpCommand> old;
    f.presentation->CreateCommandByName(QStringLiteral("Slides_Delete"), old.put());
    // There is no Pos attribute to read, so the old-format flag decides where the slide goes.
    old->FromString(QStringLiteral("<Slides_Delete IDs=\"%1,\"/>").arg(f.ids[1]), LoadFileOption(loadBaseInformation | loadOldDpbInformation));
    EXPECT_TRUE(static_cast<CKpCommandSlidesDelete*>(old.get())->oldDpbFormat());
    old->Undo();
    EXPECT_EQ(f.order(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(f.activeOf(), 1);
    // A record whose slides are in neither list changes nothing.
    kp::ComPtr<IKpCommand> stray;
    f.presentation->CreateCommandByName(QStringLiteral("Slides_Delete"), stray.put());
    stray->FromString(QStringLiteral("<Slides_Delete IDs=\"77,\" Pos=\"0,\"/>"), loadBaseInformation);
    stray->Undo();
    stray->Redo();
    EXPECT_EQ(f.order(), (std::vector<int>{0, 1, 2}));
}

} // namespace
