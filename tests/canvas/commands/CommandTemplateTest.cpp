// The command template: dispatch of Execute, Undo and Redo by execute type,
// the common XML attributes, the common copy and the query variants.
#include "tests/canvas/commands/ProbeCommands.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// One row of the dispatch table: stored is set on the command beforehand, asked is the argument of
// Execute. An asked cmdExecuteAsOwn means that the stored type decides; another asked value
// overrides it.
struct ExecuteCase {
    CommandExecuteType stored;
    CommandExecuteType asked;
    // Tested for non-zero, not for VARIANT_TRUE: the row with a plain 1 also expects DoNetExecute.
    VARIANT_BOOL net;
    const char* expected;  // the own operation called, or "" for none
};

// The net flag matters for cmdExecuteYes alone, where it picks DoNetExecute over DoExecute; undo
// and redo run the same operation either way. Types without an operation, including numbers
// outside the enumeration such as 9 and 7, call nothing. The row with stored cmdExecuteNot and
// asked cmdExecuteYes shows that an explicit request wins over the stored type.
const ExecuteCase kExecuteCases[] = {
    {cmdExecuteYes, cmdExecuteAsOwn, VARIANT_FALSE, "DoExecute"},
    {cmdExecuteYes, cmdExecuteAsOwn, VARIANT_TRUE, "DoNetExecute"},
    {cmdExecuteYes, cmdExecuteAsOwn, 1, "DoNetExecute"},
    {cmdExecuteUndo, cmdExecuteAsOwn, VARIANT_FALSE, "DoUndo"},
    {cmdExecuteRedo, cmdExecuteAsOwn, VARIANT_TRUE, "DoRedo"},
    {cmdExecuteNot, cmdExecuteAsOwn, VARIANT_FALSE, ""},
    {cmdExecuteOnce, cmdExecuteAsOwn, VARIANT_FALSE, ""},
    {cmdExecuteAsOwn, cmdExecuteAsOwn, VARIANT_FALSE, ""},
    {CommandExecuteType(9), cmdExecuteAsOwn, VARIANT_FALSE, ""},
    {cmdExecuteYes, cmdExecuteNot, VARIANT_FALSE, ""},
    {cmdExecuteYes, cmdExecuteOnce, VARIANT_FALSE, ""},
    {cmdExecuteYes, CommandExecuteType(7), VARIANT_FALSE, ""},
    {cmdExecuteNot, cmdExecuteYes, VARIANT_FALSE, "DoExecute"},
    {cmdExecuteYes, cmdExecuteUndo, VARIANT_TRUE, "DoUndo"},
    {cmdExecuteYes, cmdExecuteRedo, VARIANT_FALSE, "DoRedo"},
};

// The operations that Undo and Redo must reach for one stored type, with "" for none.
struct UndoRedoCase {
    CommandExecuteType stored;
    const char* undo;
    const char* redo;
};

// A command stored as cmdExecuteUndo swaps the pair, since undoing an undo means doing the edit
// again. Types other than yes, redo and undo reach no operation in either direction.
const UndoRedoCase kUndoRedoCases[] = {
    {cmdExecuteYes, "DoUndo", "DoRedo"},   {cmdExecuteRedo, "DoUndo", "DoRedo"},
    {cmdExecuteUndo, "DoRedo", "DoUndo"},  {cmdExecuteNot, "", ""},
    {cmdExecuteOnce, "", ""},              {cmdExecuteAsOwn, "", ""},
    {CommandExecuteType(42), "", ""},
};

// Turns "" into an empty list, so one comparison with calls covers both the right operation and no
// operation at all.
QStringList expected(const char* name) { return *name ? QStringList{QString::fromLatin1(name)} : QStringList{}; }

} // namespace

TEST(CommandTemplate, ExecuteDispatchesByTypeAndNetFlag) {
    for (const ExecuteCase& c : kExecuteCases) {
        // A new command for each row, because calls keeps growing over the life of a command.
        auto command = makeCommand<ProbeCommand>();
        command->put_ExecuteType(c.stored);
        command->put_NetCommand(c.net);
        // The result is S_OK even where nothing is dispatched, so only the calls list tells the
        // rows apart.
        EXPECT_EQ(command->Execute(c.asked), S_OK);
        EXPECT_EQ(command->calls, expected(c.expected))
            << "stored " << c.stored << " asked " << c.asked << " net " << c.net;
    }
}

TEST(CommandTemplate, UndoRedoAndPlaybackDispatchOnStoredType) {
    for (const UndoRedoCase& c : kUndoRedoCases) {
        // The same expectations hold for both flags: undo and redo of a received command do not
        // take a separate network path.
        for (VARIANT_BOOL net : {VARIANT_FALSE, VARIANT_TRUE}) {
            auto command = makeCommand<ProbeCommand>();
            command->put_ExecuteType(c.stored);
            command->put_NetCommand(net);
            EXPECT_EQ(command->Undo(), S_OK);
            EXPECT_EQ(command->calls, expected(c.undo)) << "undo of type " << c.stored;
            // Cleared between steps so that each comparison sees one operation, not the sum of
            // those before it.
            command->calls.clear();
            EXPECT_EQ(command->Redo(), S_OK);
            EXPECT_EQ(command->calls, expected(c.redo)) << "redo of type " << c.stored;
            command->calls.clear();
            // Playback takes a pointer that may be null here, and must choose the same operation
            // as Undo does.
            command->PlayBackUndo(nullptr);
            EXPECT_EQ(command->calls, expected(c.undo));
            command->calls.clear();
            command->PlayBackRedo(nullptr);
            EXPECT_EQ(command->calls, expected(c.redo));
        }
    }
    // Lesson playback of the template: redo for a performed edit, undo for an undo record.
    const std::pair<CommandExecuteType, const char*> playback[] = {
        {cmdExecuteYes, "DoRedo"}, {cmdExecuteRedo, "DoRedo"}, {cmdExecuteUndo, "DoUndo"}, {cmdExecuteNot, ""}};
    // Unlike Execute, local playback answers cmdExecuteYes with DoRedo, not DoExecute.
    for (const auto& [type, call] : playback) {
        auto command = makeCommand<ProbeCommand>();
        command->put_ExecuteType(type);
        EXPECT_EQ(command->LocalPlayBack(nullptr, nullptr), S_OK);
        EXPECT_EQ(command->calls, expected(call));
    }
}

TEST(CommandTemplate, DefaultsAreNotWrittenAndReadBackAsDefaults) {
    auto command = makeCommand<ProbeCommand>();
    QString text;
    ASSERT_EQ(command->ToString(saveBaseInformation, &text), S_OK);
    const kp::xml::Element written = kp::xml::Document::fromXml(text).documentElement();
    EXPECT_EQ(written.tagName(), QStringLiteral("Probe_Command"));
    // Name is the one attribute a fresh command writes; an absent attribute therefore stands for
    // its default when the text is read.
    ASSERT_EQ(written.attributeCount(), 1) << text.toStdString();
    EXPECT_EQ(written.attributeOr("Name", {}), QStringLiteral("Probe_Command"));

    auto reader = makeCommand<ProbeCommand>();
    // These two values differ from the defaults on purpose of the check: after reading, the type
    // must be back at cmdExecuteYes, while the NetID must still be 99. Absent attributes are thus
    // not all treated alike.
    reader->put_NetID(99);
    reader->put_ExecuteType(cmdExecuteUndo);
    ASSERT_EQ(reader->FromString(text, loadBaseInformation), S_OK);
    // Starts with a value that is neither the one set on the reader nor the one expected, so a
    // getter that writes nothing would show up.
    CommandExecuteType type = cmdExecuteAsOwn;
    reader->get_ExecuteType(&type);
    EXPECT_EQ(type, cmdExecuteYes);
    uint64_t netId = 0;
    reader->get_NetID(&netId);
    EXPECT_EQ(netId, 99u) << "an absent NetID leaves the field as it was";
}

TEST(CommandTemplate, CommonAttributesRoundTrip) {
    auto command = makeCommand<ProbeCommand>();
    command->put_NetID(1234567890123ull);
    command->put_TargetNetID(42);
    command->put_StartTime(1000);
    command->put_EndTime(2000);
    // The wait time is set but must not reach the XML, so the reader further down ends with 0.
    command->put_WaitTime(500);
    command->put_ExecuteType(cmdExecuteRedo);
    command->put_AttachInfoTotalSize(16);
    command->put_CommandBatchNumber(3);
    command->m_ids = {5, 7};
    command->m_wholeNetIds = {5, 7, 8};

    kp::xml::Document document;
    kp::xml::Element element = document.createElement(QStringLiteral("Command"));
    ASSERT_EQ(command->ToXmlElement(document, element, saveBaseInformation), S_OK);
    QStringList names;
    for (const kp::xml::Attribute& a : element.attributes()) names << a.name;
    // Lists compare in order, so this fixes the sequence of the attributes as well as their names.
    // A new common attribute has to be added here at its place.
    EXPECT_EQ(names, (QStringList{"NetID", "TargetNetID", "StartTime", "EndTime", "Name", "ExecuteType",
                                  "InfoTotalSize", "IDs", "WholeNetIDs", "CommandBatchNumber"}));
    // Each number is followed by a comma, the last one too: {5, 7} becomes "5,7,".
    EXPECT_EQ(element.attributeOr("IDs", {}), QStringLiteral("5,7,"));
    EXPECT_EQ(element.attributeOr("WholeNetIDs", {}), QStringLiteral("5,7,8,"));
    EXPECT_EQ(element.attributeOr("ExecuteType", {}), QStringLiteral("4"));
    EXPECT_FALSE(element.hasAttribute("WaitTime"));

    // Another command's record read into a command keeps the reader's Name.
    auto reader = makeCommand<SlideCreateProbe>();
    ASSERT_EQ(reader->FromXmlElement(document, element, loadBaseInformation), S_OK);
    EXPECT_EQ(reader->m_name, QStringLiteral("Slide_Create"));
    EXPECT_EQ(reader->m_netId, 1234567890123ull);
    EXPECT_EQ(reader->m_targetNetId, 42u);
    EXPECT_EQ(reader->m_startTime, 1000u);
    EXPECT_EQ(reader->m_endTime, 2000u);
    EXPECT_EQ(reader->m_waitTime, 0u);
    EXPECT_EQ(reader->m_executeType, cmdExecuteRedo);
    // The size travels on its own here; no attachment bytes were ever given to the command.
    EXPECT_EQ(reader->m_attachInfoTotalSize, 16);
    EXPECT_EQ(reader->m_ids, (KpNetIDList{5, 7}));
    EXPECT_EQ(reader->m_wholeNetIds, (KpNetIDList{5, 7, 8}));
    EXPECT_EQ(reader->m_commandBatchNumber, 3);
}

TEST(CommandTemplate, UnknownExecuteTypeIsRefusedAndUnparsableTextChangesNothing) {
    // Numbers outside the known types and text that is no number are refused alike. The empty
    // string shows that a present but empty attribute is an error, whereas a missing one means
    // cmdExecuteYes.
    for (const char* bad : {"6", "-1", "99", "x", ""}) {
        auto command = makeCommand<ProbeCommand>();
        command->m_ids = {1, 2};
        // NetID and IDs stand before the bad type and are well formed, yet neither may be stored.
        // The type therefore has to be checked before the first field is changed.
        const QString text = QStringLiteral("<Probe_Command NetID=\"5\" IDs=\"9,\" ExecuteType=\"%1\"/>").arg(bad);
        EXPECT_EQ(command->FromString(text, loadBaseInformation), E_INVALIDARG) << bad;
        EXPECT_EQ(command->m_netId, 0u);
        EXPECT_EQ(command->m_ids, (KpNetIDList{1, 2}));
    }
    auto command = makeCommand<ProbeCommand>();
    command->put_NetID(3);
    // The tag is never closed, so the text is not XML. The result is still S_OK, and a caller
    // cannot learn from it that nothing was read.
    EXPECT_EQ(command->FromString(QStringLiteral("<Probe_Command NetID=\"5\""), loadBaseInformation), S_OK);
    EXPECT_EQ(command->m_netId, 3u);
}

TEST(CommandTemplate, CopyCarriesTheCommonRecordButNotBatchWaitOrAttachment) {
    auto command = makeCommand<ProbeCommand>();
    command->put_NetID(11);
    command->put_TargetNetID(12);
    command->put_StartTime(13);
    command->put_EndTime(14);
    command->put_WaitTime(15);
    command->put_ExecuteType(cmdExecuteUndo);
    command->put_NetCommand(VARIANT_TRUE);
    command->put_CommandBatchNumber(4);
    char* bytes = static_cast<char*>(std::malloc(4));
    command->put_AttachInfo(bytes);
    command->put_AttachInfoTotalSize(4);
    command->m_ids = {1, 2};
    command->m_wholeNetIds = {1, 2, 3};

    kp::ComPtr<IKpCommand> copy;
    ASSERT_EQ(command->GetCopyCommand(copy.put()), S_OK);
    // The cast relies on the copy being made in the same class as the command it comes from.
    auto* probe = static_cast<ProbeCommand*>(copy.get());
    EXPECT_EQ(probe->m_netId, 11u);
    EXPECT_EQ(probe->m_targetNetId, 12u);
    EXPECT_EQ(probe->m_startTime, 13u);
    EXPECT_EQ(probe->m_endTime, 14u);
    EXPECT_EQ(probe->m_executeType, cmdExecuteUndo);
    EXPECT_EQ(probe->m_netCommand, VARIANT_TRUE);
    EXPECT_EQ(probe->m_ids, command->m_ids);
    EXPECT_EQ(probe->m_wholeNetIds, command->m_wholeNetIds);
    EXPECT_EQ(probe->m_name, command->m_name);
    EXPECT_EQ(probe->m_waitTime, 0u);
    EXPECT_EQ(probe->m_commandBatchNumber, 0);
    // The copy gets neither pointer nor size, so two commands never refer to the same raw buffer.
    EXPECT_EQ(probe->m_attachInfo, nullptr);
    EXPECT_EQ(probe->m_attachInfoTotalSize, 0);
    // Release returns the references left, and 0 means the copy is gone. The detach that follows
    // is needed, or the ComPtr would release the destroyed object a second time.
    EXPECT_EQ(copy->Release(), 0u) << "the caller holds the only reference";
    copy.detach();

    kp::ComPtr<IKpCommand> published;
    EXPECT_EQ(command->GetPublishCommand(published.put()), S_OK);
    EXPECT_TRUE(published);
}

TEST(CommandTemplate, QueryVariants) {
    auto command = makeCommand<ProbeCommand>();  // later IDs, slide
    // Starts at a value no query gives, so the 0 checked next must have been written by the call.
    LONG need = -5;
    command->IsNeedSlideCommands(1, &need);
    EXPECT_EQ(need, 0) << "an empty IDs list names no slide";
    command->IsNeedItemCommands(1, &need);
    EXPECT_EQ(need, 0);

    // The first entry of the list is the slide, the later ones are items. So 100 answers as slide
    // but not as item, and 5 and 7 the other way round; 8 stands only in the whole list, which the
    // plain item query ignores.
    command->m_ids = {100, 5, 7};
    command->m_wholeNetIds = {100, 8};
    const std::pair<uint64_t, LONG> slide[] = {{100, 1}, {5, 0}};
    for (const auto& [id, want] : slide) {
        command->IsNeedSlideCommands(id, &need);
        EXPECT_EQ(need, want);
        command->IsNeedToSaveCommands(id, &need);
        EXPECT_EQ(need, want);
    }
    const std::pair<uint64_t, LONG> items[] = {{100, 0}, {5, 1}, {7, 1}, {8, 0}};
    for (const auto& [id, want] : items) {
        command->IsNeedItemCommands(id, &need);
        EXPECT_EQ(need, want) << id;
    }
    // This variant skips the first entry of the whole list: of {100, 8} it accepts 8 and not 100.
    EXPECT_TRUE(command->itemQuery(KpItemQuery::LaterWholeNetIDs, 8));
    EXPECT_FALSE(command->itemQuery(KpItemQuery::LaterWholeNetIDs, 100));
    // Looks at the second ID alone: in {100, 5, 7} that is 5, so 7 is turned down although it is
    // listed.
    EXPECT_TRUE(command->itemQuery(KpItemQuery::SecondID, 5));
    EXPECT_FALSE(command->itemQuery(KpItemQuery::SecondID, 7));
    EXPECT_FALSE(command->itemQuery(KpItemQuery::Never, 5));
    EXPECT_FALSE(command->saveQuery(KpSaveQuery::Never, 100));
    EXPECT_FALSE(command->saveQuery(KpSaveQuery::SlideAndShownItem, 100)) << "no presentation: no slide list";
}

TEST(CommandTemplate, AClassWithoutArgumentsTakesOnlyAnEmptyRecord) {
    // A null object still makes a list of one entry, so the refusal goes by the number of
    // arguments, not by what they hold.
    IUnknown* none = nullptr;
    const struct {
        const char* what;
        KpCommandArguments arguments;
        HRESULT expected;
    } cases[] = {
        {"empty", {}, S_OK},
        {"a NetID", {.netIds = {7}}, E_INVALIDARG},
        {"an object", {.objects = {none}}, E_INVALIDARG},
        {"a value", {.values = {1}}, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto command = makeCommand<ProbeCommand>();
        // The table rows are const, so SetArguments works on a copy it may write to.
        KpCommandArguments arguments = c.arguments;
        EXPECT_EQ(command->SetArguments(arguments), c.expected);
        EXPECT_TRUE(command->calls.isEmpty()) << "taking arguments performs nothing";
    }
}
