// The command buffer: stamping, performing and filing, undo and redo with
// their records, and which commands are published to peers.
#include "tests/canvas/commands/ProbeCommands.h"
#include "tests/support/KpCommandTestKit.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// Gives each test its own presentation with an empty buffer. Commands go in through AddCommand of
// the presentation, and the three lists are then read back from the local side of the buffer.
class BufferTest : public ::testing::Test {
protected:
    kp::ComPtr<TestPresentation> doc = TestPresentation::create();
    CKpCommandsBuffer& buffer() { return *doc->buffer; }
    // Returns the command so that a test can read its calls and stamps afterwards. The type is set
    // before AddCommand, which decides from it whether the command is performed.
    kp::ComPtr<ProbeCommand> add(CommandExecuteType type = cmdExecuteYes) {
        auto command = makeCommand<ProbeCommand>(doc->self());
        command->put_ExecuteType(type);
        EXPECT_EQ(doc->AddCommand(command.get()), S_OK);
        return command;
    }
    // The oldest entry comes first, and undo and redo append records of their own, so tests can
    // address a record by its index. The pointers are not counted references.
    QList<IKpCommand*> history() { return buffer().Local().Items(); }
    QList<IKpCommand*> undoList() { return buffer().Local().UndoList().Items(); }
    QList<IKpCommand*> redoList() { return buffer().Local().RedoList().Items(); }
};

} // namespace

TEST_F(BufferTest, AddStampsPerformsAndFiles) {
    // The batch number lives in the buffer and is stamped on each command as it is added.
    buffer().Local().SetBatchNumber(6);
    auto command = makeCommand<ProbeCommand>(doc->self());
    ASSERT_EQ(doc->AddCommand(command.get()), S_OK);
    EXPECT_EQ(command->calls, QStringList{"DoExecute"});
    EXPECT_NE(command->m_netId, 0u);
    EXPECT_NE(command->m_startTime, 0u);
    // Equality is allowed because a command may start and end within the same clock tick.
    EXPECT_GE(command->m_endTime, command->m_startTime);
    EXPECT_EQ(command->m_commandBatchNumber, 6);
    EXPECT_EQ(history(), QList<IKpCommand*>{command.get()});
    EXPECT_EQ(undoList(), QList<IKpCommand*>{command.get()});
    // One reference belongs to the test and one to the buffer. The command is also in the undo
    // list, so that list adds no count of its own.
    EXPECT_EQ(command->refCount(), 2u) << "the history holds its own reference";

    // A start and end time the caller set are kept; a second command gets a later NetID.
    auto second = makeCommand<ProbeCommand>(doc->self());
    second->put_StartTime(5);
    second->put_EndTime(6);
    doc->AddCommand(second.get());
    EXPECT_EQ(second->m_startTime, 5u);
    EXPECT_EQ(second->m_endTime, 6u);
    EXPECT_GT(second->m_netId, command->m_netId);
}

TEST_F(BufferTest, NullAndWaitingCommandsAreIgnored) {
    EXPECT_EQ(doc->AddCommand(nullptr), S_OK);
    auto waiting = makeCommand<ProbeCommand>(doc->self());
    // A wait time other than 0 makes AddCommand return S_OK without stamping, performing or filing
    // the command.
    waiting->put_WaitTime(10);
    EXPECT_EQ(doc->AddCommand(waiting.get()), S_OK);
    EXPECT_TRUE(waiting->calls.isEmpty());
    EXPECT_EQ(waiting->m_netId, 0u);
    EXPECT_TRUE(history().isEmpty());
}

TEST_F(BufferTest, NotExecutedCommandIsFiledAsYesAndUndoable) {
    auto command = add(cmdExecuteNot);
    EXPECT_TRUE(command->calls.isEmpty());
    // The change of type is what makes the undo work: a command still stored as cmdExecuteNot
    // would reach no operation on Undo.
    EXPECT_EQ(command->m_executeType, cmdExecuteYes);
    doc->UndoCommand();
    EXPECT_EQ(command->calls, QStringList{"DoUndo"});
}

TEST_F(BufferTest, UndoMovesToRedoAndRecordsACopy) {
    VARIANT_BOOL can = 0;
    auto a = add();
    doc->IsUndoCommand(&can);
    EXPECT_EQ(can, VARIANT_TRUE);
    doc->IsRedoCommand(&can);
    EXPECT_EQ(can, VARIANT_FALSE);
    auto b = add();
    // Set after the command was added, so finding 77 in the record shows that the copy is taken at
    // the time of the undo.
    b->put_TargetNetID(77);
    // The common copy does not carry a batch number; the 3 in the record comes from the buffer,
    // stamped when the undo is filed.
    buffer().Local().SetBatchNumber(3);
    ASSERT_EQ(doc->UndoCommand(), S_OK);
    EXPECT_EQ(b->calls, (QStringList{"DoExecute", "DoUndo"}));
    EXPECT_EQ(undoList(), QList<IKpCommand*>{a.get()});
    EXPECT_EQ(redoList(), QList<IKpCommand*>{b.get()});
    // Three entries: a, b, and the record of the undo. The command b itself stays in the history
    // and only moves between the undo and redo lists.
    ASSERT_EQ(history().size(), 3);
    auto* record = static_cast<ProbeCommand*>(history()[2]);
    EXPECT_NE(record, b.get());
    EXPECT_EQ(record->m_executeType, cmdExecuteUndo);
    EXPECT_EQ(record->m_commandBatchNumber, 3);
    EXPECT_EQ(record->m_targetNetId, 77u);
    // The copy starts with the NetID of b, so filing has to give the record a new one.
    EXPECT_NE(record->m_netId, b->m_netId);
    EXPECT_EQ(record->m_ids, b->m_ids);
    EXPECT_TRUE(record->calls.isEmpty()) << "the record is filed, not performed";

    ASSERT_EQ(doc->RedoCommand(), S_OK);
    EXPECT_EQ(b->calls.last(), QStringLiteral("DoRedo"));
    EXPECT_EQ(undoList(), (QList<IKpCommand*>{a.get(), b.get()}));
    EXPECT_TRUE(redoList().isEmpty());
    ASSERT_EQ(history().size(), 4);
    EXPECT_EQ(static_cast<ProbeCommand*>(history()[3])->m_executeType, cmdExecuteRedo);

    // Playing the records back performs the undo and the redo again.
    history()[2]->Execute(cmdExecuteAsOwn);
    history()[3]->Execute(cmdExecuteAsOwn);
    EXPECT_EQ(static_cast<ProbeCommand*>(history()[2])->calls, QStringList{"DoUndo"});
    EXPECT_EQ(static_cast<ProbeCommand*>(history()[3])->calls, QStringList{"DoRedo"});
}

TEST_F(BufferTest, NewCommandEmptiesTheRedoList) {
    auto a = add();
    doc->UndoCommand();
    auto c = add();
    EXPECT_TRUE(redoList().isEmpty());
    // With the redo list emptied by the new command this does nothing, and the calls of a show no
    // DoRedo.
    doc->RedoCommand();
    EXPECT_EQ(a->calls, (QStringList{"DoExecute", "DoUndo"}));
    VARIANT_BOOL can = -1;
    doc->IsRedoCommand(&can);
    EXPECT_EQ(can, VARIANT_FALSE);
}

TEST_F(BufferTest, EmptyListsChangeNothing) {
    EXPECT_EQ(doc->UndoCommand(), S_OK);
    EXPECT_EQ(doc->RedoCommand(), S_OK);
    EXPECT_TRUE(history().isEmpty());
    add();
    doc->UndoCommand();
    doc->UndoCommand();
    // The command and one undo record. The second undo finds an empty list and files nothing.
    EXPECT_EQ(history().size(), 2);
}

TEST_F(BufferTest, ReceivedCommandKeepsItsNetIDAndIsNotPublished) {
    // The sink is connected, so it is the received flag that keeps the command from being
    // published.
    doc->networkSink = true;
    auto command = makeCommand<ProbeCommand>(doc->self());
    command->put_NetCommand(VARIANT_TRUE);
    command->put_NetID(4242);
    command->put_StartTime(1);
    command->put_EndTime(2);
    doc->AddCommand(command.get());
    EXPECT_EQ(command->calls, QStringList{"DoNetExecute"});
    EXPECT_EQ(command->m_netId, 4242u);
    // The sender's times are replaced with later ones, unlike the times a caller sets on a local
    // command, which are kept.
    EXPECT_GT(command->m_startTime, 1u);
    EXPECT_GT(command->m_endTime, 2u);
    EXPECT_TRUE(buffer().Publish().IsEmpty());
}

TEST_F(BufferTest, PublishDecision) {
    struct Case {
        bool sink;
        const char* slideType;  // null: an ordinary command
        bool published;
    };
    // Publishing needs a sink, and slides of a transparent type are held back in any letter case,
    // also with a suffix as in TRANSPARENT_ppt.
    const Case cases[] = {
        {true, nullptr, true},        {false, nullptr, false},     {true, "Normal", true},
        {true, "Transparent", false}, {true, "transparent", false}, {true, "TRANSPARENT_ppt", false},
        {true, "Screen", true},       {false, "Normal", false},
    };
    for (const Case& c : cases) {
        kp::ComPtr<TestPresentation> d = TestPresentation::create();
        d->networkSink = c.sink;
        kp::ComPtr<IKpCommand> command;
        if (c.slideType) {
            auto slide = makeCommand<SlideCreateProbe>(d->self());
            slide->slideType = QString::fromLatin1(c.slideType);
            command = slide;
        } else {
            command = makeCommand<ProbeCommand>(d->self());
        }
        d->AddCommand(command.get());
        const CKpCommandsPublish& publish = d->buffer->Publish();
        // Asserted, not expected, because a wrong count would make the access to entry 0 below
        // invalid.
        ASSERT_EQ(publish.Count(), c.published ? 1 : 0) << (c.slideType ? c.slideType : "plain") << " sink " << c.sink;
        EXPECT_EQ(publish.IsTimerRunning(), c.published);
        EXPECT_EQ(d->buffer->Local().Count(), 1) << "filed whether published or not";
        if (c.published) {
            VARIANT_BOOL net = 0;
            publish.At(0)->get_NetCommand(&net);
            // The flag is 1 here, not VARIANT_TRUE, which is -1, so code reading it has to test
            // for non-zero.
            EXPECT_EQ(net, 1);
            EXPECT_NE(publish.At(0), command.get()) << "a copy is published";
        }
    }
    // A slide-create command spelled in another case is still recognised.
    kp::ComPtr<TestPresentation> d = TestPresentation::create();
    d->networkSink = true;
    auto slide = makeCommand<SlideCreateProbe>(d->self());
    slide->put_Name(QStringLiteral("slide_create"));
    slide->slideType = QStringLiteral("Transparent");
    d->AddCommand(slide.get());
    EXPECT_TRUE(d->buffer->Publish().IsEmpty());

    // Undo and redo are not published; losing the sink stops the timer.
    d->UndoCommand();
    EXPECT_TRUE(d->buffer->Publish().IsEmpty());
    d->networkSink = false;
    // The temporary pointer lives until the call ends; after that the history keeps the command
    // alive.
    d->AddCommand(makeCommand<ProbeCommand>(d->self()).get());
    EXPECT_FALSE(d->buffer->Publish().IsTimerRunning());
}
