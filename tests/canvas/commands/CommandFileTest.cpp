// The factory by name and the command files ("CommandPump"), including old
// files and bad input.
#include "canvas/commands/KpCommandItemDataUpdate.h"
#include "canvas/commands/KpCommandKept.h"
#include "tests/canvas/commands/ProbeCommands.h"
#include "tests/support/KpCommandTestKit.h"
#include "tests/support/TempRoot.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// The order matters as well as the names: the list is compared as a whole with the factory's own.
const char* const kNames[] = {
    "Item_Create", "Slide_Change_Show", "Slide_Change_BackFile", "Slides_Change_Color", "Slide_Change_Pos",
    "Slide_Create", "Slide_Paste", "Slide_Translate", "Slide_Translate_And_Scale", "Slides_Delete",
    "ItemRange_Mirror", "ItemsProperty_Change", "SlidesProperty_Change", "Template_DataUpdate", "ItemRange_Delete",
    "Item_Flip", "Item_Rotate", "Item_Scale", "Item_Translate", "ItemRange_Group", "Item_Ungroup", "Item_Adjust",
    "Slide_Scale", "Item_Translate_And_Clone", "Item_Change_Pos", "Item_Pixel_Delete", "Item_Clone", "Item_Paste",
    "Item_DataUpdate", "InsertQuestion_NewSlide", "InsertQuestion_CurrentSlide", "Item_Content_Change",
};

class FileTest : public ::testing::Test {
protected:
    // Declared before the document, and so destroyed after it: the folder is still there while the
    // document is taken down.
    TempRoot root;
    kp::ComPtr<TestPresentation> doc = TestPresentation::create();
    CKpCommandsBuffer& buffer() { return *doc->buffer; }

    // Writes a file into the test's folder and gives its path. The QFile closes when the function
    // returns, so the loader finds the complete text. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    QString write(const QString& name, const QByteArray& text) {
        const QString path = root.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    // An item-create command as a peer or the loader would make it.
    kp::ComPtr<IKpCommand> itemCreate(uint64_t netId, KpNetIDList ids, CommandExecuteType type = cmdExecuteYes) {
        kp::ComPtr<IKpCommand> command;
        buffer().CreateCommandByName(QStringLiteral("Item_Create"), command.put());
        // The cast relies on the factory making this class for "Item_Create". The fields are set
        // directly, and the command is not added to any history; that is left to the test.
        auto* c = static_cast<CKpCommandItemCreate*>(command.get());
        c->m_netId = netId;
        c->m_ids = ids;
        c->m_executeType = type;
        return command;
    }
    // The names of the local history, oldest first, so that a comparison checks the order as well
    // as the content.
    QStringList historyNames() {
        QStringList names;
        for (IKpCommand* c : buffer().Local().Items()) {
            QString n;
            c->get_Name(&n);
            names << n;
        }
        return names;
    }
};

} // namespace

// Three answers are told apart: S_OK with a command, E_NOTIMPL for a name that is listed but not
// built, and E_FAIL for a name that is not listed. A created command must also report the name it
// was asked for by.
TEST_F(FileTest, FactoryKnowsEveryNameExactly) {
    QStringList names;
    for (const char* n : kNames) names << QString::fromLatin1(n);
    EXPECT_EQ(CKpCommandsBuffer::FactoryNames(), names);
    for (const QString& name : names) {
        kp::ComPtr<IKpCommand> command;
        const HRESULT hr = buffer().CreateCommandByName(name, command.put());
        static const QStringList built = {"Item_Create", "Item_DataUpdate", "Slide_Create", "Slide_Change_Show",
                                          "ItemRange_Group", "Item_Ungroup", "Slides_Delete",
                                          "Slide_Paste", "Slides_Change_Color", "Slide_Change_BackFile",
                                          "Slide_Change_Pos", "SlidesProperty_Change", "Item_Pixel_Delete",
                                          "ItemRange_Delete", "Item_Clone", "Item_Paste", "ItemRange_Mirror",
                                          "InsertQuestion_NewSlide", "InsertQuestion_CurrentSlide",
                                          "Template_DataUpdate",
                                          "Item_Rotate", "Item_Scale", "Item_Translate", "Item_Translate_And_Clone",
                                          "ItemsProperty_Change", "Item_Change_Pos", "Item_Flip", "Item_Adjust",
                                          "Slide_Translate", "Slide_Scale", "Slide_Translate_And_Scale",
                                          "Item_Content_Change"};
        if (built.contains(name)) {
            ASSERT_EQ(hr, S_OK) << name.toStdString();
            QString own;
            command->get_Name(&own);
            EXPECT_EQ(own, name);
            // AddRef returns 2, so the new command arrived with exactly one reference, held by the
            // pointer. One more would be a leak and one fewer would destroy it too early. The
            // Release below restores the count.
            EXPECT_EQ(command->AddRef(), 2u);
            command->Release();
        } else {
            EXPECT_EQ(hr, E_NOTIMPL) << name.toStdString() << " is known but not built here";
            EXPECT_FALSE(command);
        }
    }
    // Near misses show that names are matched exactly: another case, a trailing blank and the
    // empty text are all unknown.
    for (const char* unknown : {"item_create", "Item_Align", "Item_Recognize", "", "Item_Create "}) {
        kp::ComPtr<IKpCommand> command;
        EXPECT_EQ(buffer().CreateCommandByName(QString::fromLatin1(unknown), command.put()), E_FAIL) << unknown;
        EXPECT_FALSE(command);
    }
}

// Names without an entry come back unchanged, and case counts. "Item_Translate" is also a current
// name with a command of its own, so the mapping must be applied to old files alone. The mapping
// does not ask the factory either: "Item_Recognize" is a result here although the factory refuses
// it.
TEST_F(FileTest, OldNamesMap) {
    const std::pair<const char*, const char*> map[] = {
        {"Slide_Change_Color", "Slides_Change_Color"}, {"Item_Delete", "ItemRange_Delete"},
        {"Item_Translate", "Item_Translate_And_Clone"}, {"Recognized_Item", "Item_Recognize"},
        {"Slide_Delete", "Slides_Delete"},              {"Item_Create", "Item_Create"},
        {"item_delete", "item_delete"},
    };
    for (const auto& [stored, readAs] : map)
        EXPECT_EQ(CKpCommandsBuffer::MapOldName(QString::fromLatin1(stored)), QString::fromLatin1(readAs));
}

// The commands are handed to the save directly and are not in the history. Reading into a second
// document shows that everything checked comes from the file, including the start time and the
// execute type.
TEST_F(FileTest, SaveAndLoadRoundTrip) {
    buffer().Local().SetBatchNumber(4);
    buffer().SetStartTime(123456789);
    QList<kp::ComPtr<IKpCommand>> made = {itemCreate(11, {1, 2}), itemCreate(12, {1, 3}, cmdExecuteUndo)};
    const QString path = root.file("commands.cnd");
    ASSERT_EQ(buffer().SaveCommandPump(path, saveBaseInformation, {{made[0].get(), made[1].get()}}), S_OK);

    const kp::xml::Document written = kp::xml::Document::fromFile(path);
    const kp::xml::Element pump = written.documentElement();
    EXPECT_EQ(pump.tagName(), QStringLiteral("CommandPump"));
    EXPECT_EQ(pump.attributeOr("Tev-Version", {}), QStringLiteral("5"));
    EXPECT_EQ(pump.attributeOr("StartTime", {}), QStringLiteral("123456789"));
    // Both commands went in as one list and end up in a single "LocalCommands" element.
    EXPECT_EQ(pump.childElements().size(), 1);
    EXPECT_EQ(pump.firstChildElement().attributeOr("BatchNumber", {}), QStringLiteral("4"));
    EXPECT_EQ(pump.firstChildElement().childElements("Command").size(), 2);

    kp::ComPtr<TestPresentation> other = TestPresentation::create();
    KpCommandLoadReport report;
    ASSERT_EQ(other->buffer->LoadCommandPump(path, &report), S_OK) << report.errors.join('\n').toStdString();
    EXPECT_EQ(report.loaded, 2);
    EXPECT_FALSE(other->buffer->IsOldFormat());
    EXPECT_EQ(other->buffer->StartTime(), 123456789u);
    // The file holds batch 4 and the history continues with 4 + 1 = 5, so that commands made after
    // loading do not join a batch that was read.
    EXPECT_EQ(other->buffer->Local().BatchNumber(), 5);
    ASSERT_EQ(other->buffer->Local().Count(), 2);
    EXPECT_TRUE(other->buffer->Local().UndoList().IsEmpty()) << "loaded commands are not undoable";
    auto* second = static_cast<CKpCommandItemCreate*>(other->buffer->Local().At(1));
    EXPECT_EQ(second->m_netId, 12u);
    EXPECT_EQ(second->m_ids, (KpNetIDList{1, 3}));
    EXPECT_EQ(second->m_executeType, cmdExecuteUndo);
}

// Elements other than those expected, beside the command lists or inside them, are passed over
// without an error. The commands are joined in file order, and the batch number goes on from the
// last element: 7 + 1 = 8.
TEST_F(FileTest, TwoLocalCommandsElementsBothLoad) {
    const QString path = write("two.cnd", R"(<?xml version="1.0"?>
<CommandPump Tev-Version="5">
  <LocalCommands BatchNumber="2"><Command Name="Item_Create" NetID="1" IDs="5,7,"/></LocalCommands>
  <Other/>
  <LocalCommands BatchNumber="7"><Command Name="Item_Create" NetID="2" IDs="5,8,"/><Note/>
    <Command Name="Item_DataUpdate" NetID="3" IDs="5,8,"/></LocalCommands>
</CommandPump>)");
    KpCommandLoadReport report;
    EXPECT_EQ(buffer().LoadCommandPump(path, &report), S_OK);
    EXPECT_EQ(historyNames(), (QStringList{"Item_Create", "Item_Create", "Item_DataUpdate"}));
    EXPECT_EQ(buffer().Local().BatchNumber(), 8);
}

TEST_F(FileTest, OldFormatMapsNamesAndRenumbersExecuteTypes) {
    // An older name whose class comes from a registered builder.
    doc->commandBuilders << [&](const QString& name, IKpCommand** out) -> HRESULT {
        // Answers for this one name and gives E_FAIL for the others, so the rest of the file does
        // not get probes.
        if (name != QLatin1String("Item_Translate_And_Clone")) return E_FAIL;
        auto probe = makeCommand<ProbeCommand>(doc->self());
        // A probe has a name of its own, so the requested one is set to let the history show which
        // name was asked for.
        probe->put_Name(name);
        *out = probe.detach();
        return S_OK;
    };
    // The root has no "Tev-Version", which is what makes this an old file. The third record is
    // stored as "Item_Translate" and must be asked for by its newer name.
    const QString path = write("old.cnd", R"(<CommandPump StartMark="1" StopMark="3">
  <LocalCommands BatchNumber="3">
    <Command Name="Item_Create" NetID="1" IDs="999,5,7," ExecuteType="2"/>
    <Command Name="Item_Create" NetID="2" IDs="999,5,8," ExecuteType="3"/>
    <Command Name="Item_Translate" NetID="3" IDs="5,7," Offsets="1,1," Times="1,"/>
  </LocalCommands>
</CommandPump>)");
    KpCommandLoadReport report;
    EXPECT_EQ(buffer().LoadCommandPump(path, &report), S_OK) << report.errors.join('\n').toStdString();
    EXPECT_TRUE(buffer().IsOldFormat());
    EXPECT_EQ(buffer().StartMark(), 1);
    EXPECT_EQ(buffer().StopMark(), 3);
    EXPECT_EQ(buffer().Local().BatchNumber(), 4);
    ASSERT_EQ(historyNames(), (QStringList{"Item_Create", "Item_Create", "Item_Translate_And_Clone"}));
    auto* first = static_cast<CKpCommandItemCreate*>(buffer().Local().At(0));
    auto* second = static_cast<CKpCommandItemCreate*>(buffer().Local().At(1));
    // The numbers mean different things in the two formats: an old 2 is read as undo and an old 3
    // as redo, whereas a current file writes 3 for the record of an undo.
    EXPECT_EQ(first->m_executeType, cmdExecuteUndo);
    EXPECT_EQ(second->m_executeType, cmdExecuteRedo);
    // "999,5,7," becomes {5, 7}: the first of the three ids is dropped.
    EXPECT_EQ(first->m_ids, (KpNetIDList{5, 7})) << "old records carry one more leading id";
}

// Two kinds of bad input are covered. A file that cannot be read as a command file fails as a
// whole and changes nothing; a readable file with some bad records loads the good ones and answers
// S_FALSE.
TEST_F(FileTest, BadInputIsRefusedAndTheRestLoads) {
    // Something already in the document.
    doc->AddCommand(itemCreate(0, {}).get());
    ASSERT_EQ(buffer().Local().Count(), 1);

    // The four texts are an unclosed document, an empty one, one that is not XML, and a
    // well-formed one with the wrong root.
    for (const QByteArray& broken : {QByteArray("<CommandPump><LocalCommands>"), QByteArray(""),
                                     QByteArray("not xml at all"), QByteArray("<Other/>")}) {
        KpCommandLoadReport report;
        EXPECT_EQ(buffer().LoadCommandPump(write("broken.cnd", broken), &report), E_FAIL);
        EXPECT_FALSE(report.errors.isEmpty());
        EXPECT_EQ(buffer().Local().Count(), 1) << "nothing already in the document is lost";
    }
    // The report may be left out; the result alone tells of the failure.
    EXPECT_EQ(buffer().LoadCommandPump(root.file("missing.cnd")), E_FAIL);

    // Refused are the records with NetIDs 1 and 2 for their names, 3 and 4 for too few ids, 5 and
    // 6 for their execute types, 9 for an angle that is not a number, and the second 10 as a
    // repeat. That makes eight.
    const QString path = write("bad.cnd", R"(<CommandPump Tev-Version="5">
  <LocalCommands BatchNumber="99999999999">
    <Command NetID="1" IDs="5,7,"/>
    <Command Name="" NetID="2" IDs="5,7,"/>
    <Command Name="Item_Create" NetID="3"/>
    <Command Name="Item_Create" NetID="4" IDs="5,"/>
    <Command Name="Item_Create" NetID="5" IDs="5,7," ExecuteType="12"/>
    <Command Name="Item_Create" NetID="6" IDs="5,7," ExecuteType="two"/>
    <Command Name="No_Such_Command" NetID="7" IDs="5,7,"/>
    <Command Name="item_create" NetID="8" IDs="5,7,"/>
    <Command Name="Item_Rotate" NetID="9" IDs="5,7," Angles="half,"/>
    <Command Name="Item_Create" NetID="10" IDs="5,7,"/>
    <Command Name="Item_Create" NetID="10" IDs="5,7,"/>
  </LocalCommands>
  <LocalCommands BatchNumber="2147483647"><Command Name="Item_Create" NetID="11" IDs="5,9,"/></LocalCommands>
  <LocalCommands BatchNumber="-4"><Command Name="Item_Create" NetID="12" IDs="5,9,"/></LocalCommands>
  <LocalCommands BatchNumber="3"/>
  <LocalCommands BatchNumber="3"><Command Name="Item_DataUpdate" NetID="13" IDs="5,9,"/></LocalCommands>
</CommandPump>)");
    // Taken before loading because filing the first command may already have moved the number.
    const int32_t batchBefore = buffer().Local().BatchNumber();
    KpCommandLoadReport report;
    EXPECT_EQ(buffer().LoadCommandPump(path, &report), S_FALSE);
    // The two names no factory knows (7, 8) are kept as read.
    EXPECT_EQ(report.refused, 8) << report.errors.join('\n').toStdString();
    EXPECT_EQ(report.loaded, 6);
    QList<uint64_t> loaded;
    // Begins at 1 to pass over the command that was in the history before the file was read.
    for (qsizetype i = 1; i < buffer().Local().Count(); ++i) {
        uint64_t id = 0;
        buffer().Local().At(i)->get_NetID(&id);
        loaded << id;
    }
    EXPECT_EQ(loaded, (QList<uint64_t>{7, 8, 10, 11, 12, 13}));
    EXPECT_EQ(buffer().Local().Count(), 7) << "the command already filed is kept";
    // 99999999999 does not fit the type, 2147483647 leaves no room for the next number, and -4 is
    // negative; the commands in those lists load all the same. What counts is the 3, which gives 3
    // + 1 = 4 unless the history was already further on.
    EXPECT_EQ(buffer().Local().BatchNumber(), std::max(batchBefore, 4)) << "refused batch numbers change nothing";
}

// The start mark is the length of the history when recording begins, so the first command lies
// before it. The undo adds a record of its own, which makes two commands to write: the second
// create and its undo.
TEST_F(FileTest, RecordingWritesOnlyCommandsSinceItsStart) {
    doc->AddCommand(itemCreate(0, {}).get());
    buffer().SetStartMark(buffer().Local().Count());
    doc->AddCommand(itemCreate(0, {}).get());
    doc->UndoCommand();
    const QString path = root.file("Unique.cnd");
    ASSERT_EQ(buffer().SaveCommandPump(path, saveBaseInformation | saveDPBInformation, {buffer().RecordedCommands()}), S_OK);
    const kp::xml::Element local = kp::xml::Document::fromFile(path).documentElement().firstChildElement("LocalCommands");
    const QList<kp::xml::Element> commands = local.childElements("Command");
    ASSERT_EQ(commands.size(), 2);
    // An ordinary execution is the default, and defaults are left out. The undo record differs
    // from it and so carries its number.
    EXPECT_FALSE(commands[0].hasAttribute("ExecuteType"));
    EXPECT_EQ(commands[1].attributeOr("ExecuteType", {}), QStringLiteral("3"));
}

// Commands are sorted into one list per slide by the slide they name. A command may stand in
// several lists, but the file holds it once, so reading it back cannot run into a repeated NetID.
TEST_F(FileTest, SlideListsShareACommandWhichLoadsOnce) {
    auto slideA = doc->addSlide(100);
    auto slideB = doc->addSlide(200);
    auto shared = makeCommand<ProbeCommand>(doc->self());  // concerns the slide in IDs[0]
    doc->AddCommand(shared.get());
    shared->m_ids = {100};
    doc->AddCommand(itemCreate(0, {}).get());  // no active item: names nothing
    QList<QList<IKpCommand*>> lists;
    // Both ends of the range count, so 0 to 1 gives two lists for two slides.
    buffer().CollectSlideCommands(0, 1, false, lists);
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0], QList<IKpCommand*>{shared.get()});
    EXPECT_TRUE(lists[1].isEmpty());
    lists[1] << shared.get();  // a command that concerns both slides
    QList<QList<IKpCommand*>> none;
    buffer().CollectSlideCommands(0, 2, false, none);
    EXPECT_TRUE(none.isEmpty()) << "last must be below the slide count";

    const QString path = root.file("slides.cnd");
    ASSERT_EQ(buffer().SaveCommandPump(path, saveBaseInformation, lists), S_OK);
    EXPECT_EQ(kp::xml::Document::fromFile(path).elementsByTagName("Command").size(), 1)
        << "a command in two lists is written once";

    // The file reads back whole, and the slides' lists made from what was
    // read match those of the original history (the shared command in the
    // first slide's list, nothing in the second's).
    kp::ComPtr<TestPresentation> other = TestPresentation::create();
    // The second document needs this builder: the factory does not know the probe's name and would
    // keep the record as an unknown one, whose slide could not be told from it.
    other->commandBuilders << [&](const QString& name, IKpCommand** out) -> HRESULT {
        if (name != QLatin1String("Probe_Command")) return E_FAIL;
        *out = makeCommand<ProbeCommand>(other->self()).detach();
        return S_OK;
    };
    // The same slide ids as in the first document, since the command's first id is what ties it to
    // a slide.
    other->addSlide(100);
    other->addSlide(200);
    KpCommandLoadReport report;
    EXPECT_EQ(other->buffer->LoadCommandPump(path, &report), S_OK) << report.errors.join('\n').toStdString();
    EXPECT_EQ(report.loaded, 1);
    EXPECT_EQ(report.refused, 0);
    QList<QList<IKpCommand*>> reread;
    other->buffer->CollectSlideCommands(0, 1, false, reread);
    ASSERT_EQ(reread.size(), 2);
    ASSERT_EQ(reread[0].size(), 1);
    uint64_t id = 0, original = 0;
    reread[0][0]->get_NetID(&id);
    shared->get_NetID(&original);
    // The NetID was given when the command was filed and has to survive the file, as it is what
    // identifies the command.
    EXPECT_EQ(id, original);
    EXPECT_TRUE(reread[1].isEmpty());

    // Each list written alone and the lists written together hold the same
    // commands.
    const QString twice = root.file("twice.cnd");
    // One list is even passed twice here, and the command is still written once.
    ASSERT_EQ(buffer().SaveCommandPump(twice, saveBaseInformation, {lists[1], lists[0], lists[1]}), S_OK);
    EXPECT_EQ(kp::xml::Document::fromFile(twice).elementsByTagName("Command").size(), 1);
}

// The execute type is read from its stored text as the general decimal
// reading with blanks trimmed reads it: every short text over digits, signs,
// blanks and letters, and random ones, give the same answer both ways.
TEST(ExecuteTypeText, ReadsAsTheTrimmedDecimalText) {
    // The slow but plain reading that the fast one is measured against. It writes the type only on
    // success, so a refused text can be seen to leave the value alone.
    auto reference = [](const std::string& text, int32_t& type) {
        bool ok = false;
        const int32_t value = QString::fromUtf8(text.c_str()).trimmed().toInt(&ok);
        if (!ok || !kp::commands::isKnownExecuteType(value)) return false;
        type = value;
        return true;
    };
    // Includes blanks and digits outside ASCII, where a reading of single bytes could differ from
    // one of characters. "\xC2\xA0" "2" is written as two literals because a hex escape goes on as
    // long as hex digits follow and would swallow the 2.
    std::vector<std::string> texts = {"", "0", "1", "2", "3", "4", "5", "6", "9", "-1", "+2", "02", "002", " 3",
                                      "3 ", "\t1\n", "2x", "x2", "1e0", "0x2", "\xC2\xA0" "2", "2\xC2\xA0",
                                      "\xEF\xBC\x92", "99999999999", "-0", "+", "-", " ", "１"};
    const std::string alphabet = "0123456789 +-x\t";
    // The alphabet has 15 characters, so the loops give 15 + 225 + 3375 = 3615 texts: each one of
    // length one to three.
    for (char a : alphabet) {
        texts.push_back(std::string(1, a));
        for (char b : alphabet) {
            texts.push_back(std::string{a, b});
            for (char c : alphabet) texts.push_back(std::string{a, b, c});
        }
    }
    // A fixed seed makes a failure repeatable. The unsigned arithmetic wraps by definition.
    uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        seed = seed * 1103515245u + 12345u;
        // The top four bits give a length from 0 to 15. The characters below are also taken from
        // higher bits, as the low bits of such a generator repeat after a short period.
        const int length = int(seed >> 28);
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text.push_back(alphabet[(seed >> 16) % alphabet.size()]);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // -100 is not an execute type, so a value that was never written can be recognised.
        int32_t fast = -100, slow = -100;
        const bool fastOk = kp::commands::readExecuteType(text.c_str(), fast);
        const bool slowOk = reference(text, slow);
        ASSERT_EQ(fastOk, slowOk) << '"' << text << '"';
        if (fastOk) {
            EXPECT_EQ(fast, slow) << '"' << text << '"';
        } else {
            EXPECT_EQ(fast, -100) << "a refused text leaves the type as it was: \"" << text << '"';
        }
    }
    // A null text, as for an absent attribute, is refused like an unreadable one, and the value
    // keeps its 7.
    int32_t untouched = 7;
    EXPECT_FALSE(kp::commands::readExecuteType(nullptr, untouched));
    EXPECT_EQ(untouched, 7);
}

// A long batch mixing known names, more unknown names than are kept between
// commands, repeated NetIDs and NetIDs already in the history: every command
// is made by its own name (an unknown one kept as read), every refusal says
// which command and why, and each NetID enters the history once.
TEST_F(FileTest, LongMixedBatchLoadsEachCommandByItsNameOnce) {
    // Puts two commands into the history first, so that the file can clash with commands filed
    // before it as well as with its own.
    for (uint64_t id : {900001u, 900002u}) doc->AddCommand(itemCreate(id, {1, 2}).get());
    // AddCommand stamps new NetIDs; take the ones the history holds now.
    QList<uint64_t> historyIds;
    for (IKpCommand* c : buffer().Local().Items()) {
        uint64_t id = 0;
        c->get_NetID(&id);
        historyIds << id;
    }
    QByteArray text = "<CommandPump Tev-Version=\"5\"><LocalCommands BatchNumber=\"1\">";
    QStringList expectedNames;
    QStringList expectedErrors;
    QList<uint64_t> expectedIds;
    // Starts with the NetIDs of the history, as a record that repeats one of those is refused too.
    QSet<uint64_t> seen(historyIds.begin(), historyIds.end());
    const int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        QString name;
        switch (i % 5) {
        case 0: name = QStringLiteral("Item_Create"); break;
        case 1: name = QStringLiteral("Item_DataUpdate"); break;
        // 5 and 37 share no factor, so this branch goes through all 37 names; the default branch
        // adds 11 more.
        case 2: name = QStringLiteral("Unknown_%1").arg(i % 37); break;  // 37 different unknown names
        case 3: name = QStringLiteral("Item_Create"); break;
        default: name = QStringLiteral("Unknown_%1_\u00e9").arg(i % 11); break;  // non-ASCII names too
        }
        // Every ninth command repeats an earlier NetID; two name the history's.
        uint64_t netId = 1000000000000000000ull + uint64_t(i) * 7919u;
        // i = 8 takes the NetID of i = 4 and is refused. i = 17 takes the one belonging to i = 8,
        // which no record has used so far, and is loaded. The expectation therefore comes from the
        // set of ids seen, not from the position.
        if (i % 9 == 8) netId = 1000000000000000000ull + uint64_t(i / 2) * 7919u;
        if (i == 100) netId = historyIds[0];
        if (i == 2001) netId = historyIds[1];
        text += QStringLiteral("<Command Name=\"%1\" NetID=\"%2\" IDs=\"5,%3,\"/>").arg(name).arg(netId).arg(i + 10).toUtf8();
        // The messages count commands from 1, across known and unknown names alike.
        const int position = i + 1;
        // Unknown names are kept as they stand, as every other command.
        if (seen.contains(netId)) {
            expectedErrors << QStringLiteral("command %1 refused: \"%2\" repeats the command %3").arg(position).arg(name).arg(netId);
        } else {
            seen.insert(netId);
            // A record is expected in the history under the name it has in the file, whether or
            // not the factory knows that name.
            expectedNames << name;
            expectedIds << netId;
        }
    }
    text += "</LocalCommands></CommandPump>";
    KpCommandLoadReport report;
    EXPECT_EQ(buffer().LoadCommandPump(write("mixed.cnd", text), &report), S_FALSE);
    EXPECT_EQ(report.errors, expectedErrors);
    EXPECT_EQ(report.refused, expectedErrors.size());
    EXPECT_EQ(report.loaded, expectedNames.size());
    // The two commands filed at the start come first and keep their places, which is why the
    // comparisons after this skip two.
    ASSERT_EQ(buffer().Local().Count(), 2 + expectedNames.size());
    EXPECT_EQ(historyNames().mid(2), expectedNames);
    QList<uint64_t> loadedIds;
    for (qsizetype i = 2; i < buffer().Local().Count(); ++i) {
        uint64_t id = 0;
        buffer().Local().At(i)->get_NetID(&id);
        loadedIds << id;
    }
    EXPECT_EQ(loadedIds, expectedIds);
}

// Old files: names met many times are each read as their newer name, also
// when a different name stands between them.
TEST_F(FileTest, OldFormatNamesMapEveryTimeTheyAreMet) {
    QByteArray text = "<CommandPump><LocalCommands>";
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        // One create is followed by two translates, so the mapped name is met both directly after
        // itself and after a different name.
        const bool translate = i % 3 != 0;
        // The creates have the extra leading id of old records and the translates do not. The one
        // argument fills both places marked %1, the NetID and the last id.
        text += (translate ? QStringLiteral("<Command Name=\"Item_Translate\" NetID=\"%1\" IDs=\"5,%1,\" "
                                            "Offsets=\"1,1,\" Times=\"1,\"/>")
                           : QStringLiteral("<Command Name=\"Item_Create\" NetID=\"%1\" IDs=\"999,5,%1,\"/>"))
                    .arg(i + 1)
                    .toUtf8();
        expected << (translate ? "Item_Translate_And_Clone" : "Item_Create");
    }
    text += "</LocalCommands></CommandPump>";
    KpCommandLoadReport report;
    EXPECT_EQ(buffer().LoadCommandPump(write("old-many.cnd", text), &report), S_OK) << report.errors.join('\n').toStdString();
    EXPECT_EQ(historyNames(), expected);
}

// Thousands of commands in overlapping lists: each is written once, where it
// first appears.
TEST_F(FileTest, OverlappingListsWriteEachCommandOnceInFirstOrder) {
    QList<kp::ComPtr<IKpCommand>> made;
    // The ids begin at 1, because a NetID of 0 counts as unset and would not be written.
    for (int i = 0; i < 2500; ++i) made << itemCreate(uint64_t(i) + 1, {1, uint64_t(i) + 100});
    QList<QList<IKpCommand*>> lists(3);
    // The first list takes the even positions, the second the multiples of three, and the third
    // all of them backwards. The file must therefore hold the even ones rising, then the odd
    // multiples of three, then the remainder falling, beginning with position 2497.
    for (int i = 0; i < made.size(); ++i) {
        if (i % 2 == 0) lists[0] << made[i].get();
        if (i % 3 == 0) lists[1] << made[i].get();
        lists[2] << made[made.size() - 1 - i].get();
    }
    // An empty entry in a list is skipped and must not end the writing.
    lists[1] << nullptr;
    QList<uint64_t> expected;
    QSet<IKpCommand*> seen;
    for (const QList<IKpCommand*>& list : lists)
        for (IKpCommand* c : list)
            if (c && !seen.contains(c)) {
                // Marks a command on its first appearance, so later lists do not add it again.
                // This is the order the file is compared with.
                seen.insert(c);
                uint64_t id = 0;
                c->get_NetID(&id);
                expected << id;
            }
    const QString path = root.file("overlap.cnd");
    ASSERT_EQ(buffer().SaveCommandPump(path, saveBaseInformation, lists), S_OK);
    QList<uint64_t> written;
    for (const kp::xml::Element& e : kp::xml::Document::fromFile(path).elementsByTagName("Command"))
        written << e.attributeOr("NetID", {}).toULongLong();
    EXPECT_EQ(written.size(), made.size());
    EXPECT_EQ(written, expected);
}

// The common attributes: a command writes its class's name until it is
// renamed; values at their defaults are left out of a new element and
// removed from one that holds them.
TEST_F(FileTest, CommonAttributesWriteTheNameInUseAndDropDefaults) {
    kp::ComPtr<IKpCommand> command = itemCreate(77, {3, 4});
    kp::ComPtr<IKpCommand> copy;
    ASSERT_EQ(command->GetCopyCommand(copy.put()), S_OK);
    kp::xml::Document document;
    // Writes a command into the given element and lists its attributes in the order they stand
    // there, so the comparisons fix the order as well as the values.
    auto attributesOf = [&](IKpCommand* c, const kp::xml::Element& e) {
        c->ToXmlElement(document, e, saveBaseInformation);
        QStringList out;
        for (const kp::xml::Attribute& a : e.attributes()) out << a.name + '=' + a.value;
        return out;
    };
    // The copy must write the same text as its original, including the class's name, which neither
    // command has been given explicitly.
    EXPECT_EQ(attributesOf(command.get(), document.createElement("Command")),
              (QStringList{"NetID=77", "Name=Item_Create", "IDs=3,4,"}));
    EXPECT_EQ(attributesOf(copy.get(), document.createElement("Command")),
              (QStringList{"NetID=77", "Name=Item_Create", "IDs=3,4,"}));

    command->put_Name(QStringLiteral("Item_Create_Renamed \u00e9"));
    EXPECT_EQ(attributesOf(command.get(), document.createElement("Command")),
              (QStringList{"NetID=77", "Name=Item_Create_Renamed \u00e9", "IDs=3,4,"}));
    // An empty name is also a value that was set: the attribute disappears instead of falling back
    // to the class's name.
    command->put_Name(QString());
    EXPECT_EQ(attributesOf(command.get(), document.createElement("Command")), (QStringList{"NetID=77", "IDs=3,4,"}));
    QString copyName;
    copy->get_Name(&copyName);
    EXPECT_EQ(copyName, QStringLiteral("Item_Create")) << "renaming one command leaves the others' name";

    // An element that already holds every common attribute.
    const kp::xml::Element held = document.createElement("Command");
    for (const char* name : {"NetID", "TargetNetID", "StartTime", "EndTime", "Name", "ExecuteType", "InfoTotalSize",
                             "IDs", "WholeNetIDs", "CommandBatchNumber"})
        held.setAttribute(name, "9");
    // The copy is brought back to defaults, with no ids and a NetID of 0. Writing into the filled
    // element must then remove the old values, as a leftover "9" would be read later as real data.
    auto* plain = static_cast<CKpCommandItemCreate*>(copy.get());
    plain->m_ids.clear();
    plain->m_netId = 0;
    EXPECT_EQ(attributesOf(copy.get(), held), (QStringList{"Name=Item_Create"}));
    // Values away from their defaults appear again, each at its fixed place; the ids and the NetID
    // stay out because they are still empty and 0.
    plain->m_targetNetId = 5;
    plain->m_executeType = cmdExecuteRedo;
    plain->m_commandBatchNumber = 2;
    plain->m_wholeNetIds = {8};
    EXPECT_EQ(attributesOf(copy.get(), document.createElement("Command")),
              (QStringList{"TargetNetID=5", "Name=Item_Create", "ExecuteType=" + QString::number(int(cmdExecuteRedo)),
                           "WholeNetIDs=8,", "CommandBatchNumber=2"}));
}

namespace {

// Attribute texts for the common attributes: numbers as written, blanks,
// signs, exponents, overflow, lists with odd commas, and plain junk.
const char* const kValueTexts[] = {
    "0", "1", "2", "3", "4", "5", "7", " 3 ", "-1", "+2", "02", "1e3", "12345678901234567890",
    "99999999999999999999", "-9223372036854775809", "", " ", "abc", "0x10", "5,", "5,6,", "5,6,7,",
    " 8 , 9 ", ",", "1,,2", "4,x,", "1700000000000000000,1700000000000000001,", "\t6\t,7",
};
// The last two are not common attributes: "netid" differs in case and "Other" is foreign. Neither
// may affect what is read.
const char* const kAttributeNames[] = {
    "ExecuteType", "NetID",       "TargetNetID",        "StartTime", "EndTime", "InfoTotalSize",
    "IDs",         "WholeNetIDs", "CommandBatchNumber", "Name",      "netid",   "Other",
};
// "Item_Delete" is known only through the old names: an old file gets the newer command, while a
// current one keeps the record as unknown. The empty name leads to a refusal.
const char* const kCommandNames[] = {"Item_Create", "Item_DataUpdate", "Slide_Change_Show", "Item_Delete", ""};

// The values are placed inside quoted attributes, so characters with a meaning in XML have to be
// escaped.
QString escaped(const char* text) { return QString::fromUtf8(text).toHtmlEscaped(); }

// A "Command" element with a random choice, order and repetition of the
// common attributes (and a few others); IDs present most of the time so that
// many records read.
QString randomCommand(std::mt19937& random, int serial) {
    // Gives a number from 0 to n - 1, so pick(8) is false once in eight: about one record in eight
    // gets no name from that line.
    auto pick = [&](size_t n) { return size_t(random() % n); };
    QStringList attributes;
    if (pick(8)) attributes << QStringLiteral("Name=\"%1\"").arg(escaped(kCommandNames[pick(std::size(kCommandNames))]));
    if (pick(4)) attributes << QStringLiteral("IDs=\"%1,%2,\"").arg(serial % 7).arg(serial);
    // The serial stays below 1500 in the test, so these NetIDs do not repeat among themselves.
    // Repeats come from the value texts, where small numbers turn up again and again.
    if (pick(3)) attributes << QStringLiteral("NetID=\"%1\"").arg(1000 + serial % 1500);
    const size_t extra = pick(9);
    for (size_t i = 0; i < extra; ++i)
        attributes << QStringLiteral("%1=\"%2\"")
                          .arg(QString::fromLatin1(kAttributeNames[pick(std::size(kAttributeNames))]),
                               escaped(kValueTexts[pick(std::size(kValueTexts))]));
    std::shuffle(attributes.begin(), attributes.end(), random);
    // XML allows an attribute name once per element: later repeats go.
    QStringList kept;
    QSet<QString> seen;
    for (const QString& a : attributes) {
        const QString name = a.left(a.indexOf('='));
        // The first occurrence after shuffling is the one kept, so a junk value can take the place
        // of the regular NetID or ids.
        if (!seen.contains(name)) kept << a, seen.insert(name);
    }
    return QStringLiteral("<Command %1/>").arg(kept.join(' '));
}

} // namespace

// The loader reads every command's common attributes in one pass and hands
// them to the command's own reading: what it loads and refuses must be what
// each command reads from the element by itself (FromString, without the
// loader), for random records in both file formats.
TEST_F(FileTest, LoadedCommandsReadAsEachRecordReadsAlone) {
    // The two formats use different seeds, so their records differ as well as their rules.
    for (const bool oldFormat : {false, true}) {
        SCOPED_TRACE(oldFormat ? "old format" : "current format");
        std::mt19937 random(oldFormat ? 1517u : 2026u);
        // The single reading must get the option that fits the format, or the extra leading id of
        // old records would be treated differently on the two sides.
        const LoadFileOption option = oldFormat ? (loadBaseInformation | loadOldDpbInformation)
                                                : (loadBaseInformation | loadDPBInformation);
        QString text = oldFormat ? QStringLiteral("<CommandPump><LocalCommands>")
                                 : QStringLiteral("<CommandPump Tev-Version=\"5\"><LocalCommands>");
        QStringList expectedErrors;
        QStringList expectedTexts;
        QSet<uint64_t> seen;
        const int kCount = 1500;
        for (int i = 0; i < kCount; ++i) {
            const QString element = randomCommand(random, i);
            text += element;
            const QString at = QStringLiteral("command %1 refused: ").arg(i + 1);
            const kp::xml::Element alone = kp::xml::Document::fromXml(element).documentElement();
            const char* stored = alone.attributeUtf8("Name");
            // A missing and an empty name are refused alike, before a command is made.
            if (!stored || !*stored) {
                expectedErrors << at + QStringLiteral("it has no \"Name\"");
                continue;
            }
            const QString name = oldFormat ? CKpCommandsBuffer::MapOldName(QString::fromUtf8(stored))
                                           : QString::fromUtf8(stored);
            kp::ComPtr<IKpCommand> reference;
            if (FAILED(buffer().CreateCommandByName(name, reference.put())) || !reference) {
                // An unknown name: the record is kept as it stands.
                reference.reset();
                // Stands in for what the loader does with a name that cannot be made, so unknown
                // records take part in the comparison instead of being left out.
                ASSERT_EQ(CKpCommandKept::Create(doc->self(), kp::commands::servicesOf(doc->self()), name,
                                                 reference.put()),
                          S_OK);
            }
            const HRESULT read = reference->FromString(element, option);
            if (FAILED(read)) {
                expectedErrors << at + QStringLiteral("\"%1\" does not read (0x%2)").arg(name).arg(uint32_t(read), 8, 16, QLatin1Char('0'));
                continue;
            }
            // Reading a record by itself does not turn the old numbers into the current ones, so
            // that is done here. Only the exact texts "2" and "3" count; others keep what the
            // general reading made of them.
            if (oldFormat) {
                const char* type = alone.attributeUtf8("ExecuteType");
                if (type && std::strcmp(type, "2") == 0) reference->put_ExecuteType(cmdExecuteUndo);
                else if (type && std::strcmp(type, "3") == 0) reference->put_ExecuteType(cmdExecuteRedo);
            }
            uint64_t netId = 0;
            reference->get_NetID(&netId);
            // A NetID of 0 means that none was given, so any number of such records may load. A
            // repeat is refused and leaves the first one in place.
            if (netId && seen.contains(netId)) {
                expectedErrors << at + QStringLiteral("\"%1\" repeats the command %2").arg(name).arg(netId);
                continue;
            }
            if (netId) seen.insert(netId);
            QString written;
            // The commands are compared by the text they write, which brings all the stored values
            // into one comparison.
            reference->ToString(saveBaseInformation, &written);
            expectedTexts << written;
        }
        text += QStringLiteral("</LocalCommands></CommandPump>");

        kp::ComPtr<TestPresentation> other = TestPresentation::create();
        KpCommandLoadReport report;
        other->buffer->LoadCommandPump(write(oldFormat ? "old-random.cnd" : "random.cnd", text.toUtf8()), &report);
        EXPECT_EQ(report.errors, expectedErrors);
        // Stops here if the counts differ, before the longer lists of texts are compared.
        ASSERT_EQ(report.loaded, expectedTexts.size());
        // The mix must reach every path, or the comparison says little.
        EXPECT_GT(expectedTexts.size(), kCount / 5);
        EXPECT_GT(expectedErrors.filter(QStringLiteral("does not read")).size(), 20);
        QStringList loadedTexts;
        for (IKpCommand* command : other->buffer->Local().Items()) {
            QString written;
            command->ToString(saveBaseInformation, &written);
            loadedTexts << written;
        }
        EXPECT_EQ(loadedTexts, expectedTexts);
    }
}

// Texts read ahead for one element are never taken for another.
TEST(CommonAttributesReadAhead, AppliesOnlyToItsOwnElement) {
    const kp::xml::Document document = kp::xml::Document::fromXml(
        QStringLiteral("<Batch><Command NetID=\"5\" IDs=\"1,2,\" StartTime=\"9\"/><Command NetID=\"6\" IDs=\"3,4,\"/></Batch>"));
    const kp::xml::Element first = document.documentElement().firstChildElement("Command");
    const kp::xml::Element second = first.nextSiblingElement("Command");
    kp::commands::CommonAttributeTexts texts;
    // The texts are tied to an element by its address, so first has to stay in place for as long
    // as the texts are in use.
    texts.element = &first;
    first.attributesUtf8(kp::commands::kCommonAttributes, texts.values);
    const kp::commands::ReadAhead ahead(texts);
    auto command = makeCommand<ProbeCommand>();
    // The prepared texts are in force but belong to the other element. Used by mistake, they would
    // give NetID 5 and the ids {1, 2}.
    ASSERT_EQ(command->ReadCommonAttributes(second), S_OK);
    EXPECT_EQ(command->m_netId, 6u);
    EXPECT_EQ(command->m_ids, (KpNetIDList{3, 4}));
    // The second element has no start time. The 9 from the prepared texts must not slip in for the
    // missing attribute.
    EXPECT_EQ(command->m_startTime, 0u);
    // The same command reads again, so this also shows that earlier values are replaced.
    ASSERT_EQ(command->ReadCommonAttributes(first), S_OK);
    EXPECT_EQ(command->m_netId, 5u);
    EXPECT_EQ(command->m_ids, (KpNetIDList{1, 2}));
    EXPECT_EQ(command->m_startTime, 9u);
}

namespace {

// A document whose services make commands in a way the test chooses.
class ChoosingDocument : public kp::ComObject<ChoosingDocument, PresentationStub, DocumentServicesStub> {
public:
    std::function<HRESULT(const QString&, IKpCommand**)> make;  // none: every name is refused
    HRESULT CreateCommandByName(const QString& name, IKpCommand** command) override {
        // The test for an empty function is needed because calling an empty std::function throws.
        return make ? make(name, command) : E_NOTIMPL;
    }
    IKpPresentation* self() { return static_cast<IKpPresentation*>(this); }
};

} // namespace

// Each command is what the document's services make of its name, however
// they make it: refused, of another class, bound to another document, or by
// this factory for one name and refused for another.
TEST_F(FileTest, CommandsAreWhatTheDocumentMakesOfTheirNames) {
    QByteArray text = "<CommandPump Tev-Version=\"5\"><LocalCommands>";
    const int kCount = 60;
    for (int i = 0; i < kCount; ++i)
        text += QStringLiteral("<Command Name=\"%1\" NetID=\"%2\" IDs=\"5,%2,\"/>")
                    .arg(i % 3 == 2 ? QStringLiteral("Item_DataUpdate") : QStringLiteral("Item_Create"))
                    .arg(100 + i)
                    .toUtf8();
    text += "</LocalCommands></CommandPump>";
    const QString path = write("chosen.cnd", text);

    // One document serves all the cases; what changes between them is the function that makes its
    // commands.
    kp::ComPtr<ChoosingDocument> chooser = ChoosingDocument::create();
    IKpDocumentServices* chooserServices = kp::commands::servicesOf(chooser->self());
    ASSERT_TRUE(chooserServices);
    // Lives through the whole loop, because the commands of one case are bound to this document.
    kp::ComPtr<TestPresentation> elsewhere = TestPresentation::create();
    IKpDocumentServices* elsewhereServices = kp::commands::servicesOf(elsewhere->self());
    int asked = 0;
    // The number is how many of the 60 records become commands of the document's making; the
    // remainder is kept as read.
    struct Case {
        const char* what;
        std::function<HRESULT(const QString&, IKpCommand**)> make;
        int loaded;
        // What the i-th loaded command must be (its class and what it is bound to).
        std::function<bool(IKpCommand*)> check;
    };
    const Case cases[] = {
        {"refused", nullptr, 0, nullptr},
        {"another class",
         [&](const QString&, IKpCommand** out) {
             ++asked;
             *out = makeCommand<ProbeCommand>(chooser->self()).detach();
             return S_OK;
         },
         kCount,
         [&](IKpCommand* c) {
             // Checks the binding as well as the class, as the loader must pass on the object it
             // was given and not make one of its own.
             auto* probe = dynamic_cast<ProbeCommand*>(c);
             return probe && probe->m_presentation == chooser->self();
         }},
        {"bound to another document",
         [&](const QString& name, IKpCommand** out) {
             ++asked;
             return elsewhere->buffer->CreateCommandByName(name, out);
         },
         kCount,
         [&](IKpCommand* c) {
             // Both the document and its services must still be those of the other document, which
             // shows that the loader does not bind a command to itself.
             auto* own = dynamic_cast<IKpPureCommandImpl*>(c);
             return own && own->m_presentation == elsewhere->self() && own->m_services == elsewhereServices;
         }},
        {"one name only",
         [&](const QString& name, IKpCommand** out) {
             ++asked;
             if (name != QLatin1String("Item_DataUpdate")) return E_FAIL;
             // A buffer just for this call, gone when it returns. The command outlives it, being
             // bound to the document and its services, which the check below confirms.
             CKpCommandsBuffer own(chooser->self());
             return own.CreateCommandByName(name, out);
         },
         kCount / 3,
         [&](IKpCommand* c) {
             auto* update = dynamic_cast<CKpCommandItemDataUpdate*>(c);
             return update && update->m_presentation == chooser->self() && update->m_services == chooserServices;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chooser->make = c.make;
        asked = 0;
        // A new buffer for each case, so the history starts empty and the counts are those of this
        // load.
        CKpCommandsBuffer loader(chooser->self());
        KpCommandLoadReport report;
        loader.LoadCommandPump(path, &report);
        // What the document does not make is kept as read.
        EXPECT_EQ(report.loaded, kCount);
        EXPECT_EQ(report.refused, 0);
        ASSERT_EQ(loader.Local().Count(), kCount);
        int kept = 0;
        for (IKpCommand* command : loader.Local().Items()) {
            if (dynamic_cast<CKpCommandKept*>(command)) {
                ++kept;
                continue;
            }
            // The first case has no check function. It is not reached there, because all its
            // commands are kept ones and were passed over above.
            EXPECT_TRUE(c.check(command));
        }
        // For the last case, i % 3 == 2 holds for 20 of the 60 records, so 60 - 20 = 40 are kept.
        EXPECT_EQ(kept, kCount - c.loaded);
        // Asks for one call at least and not for sixty, which leaves the loader free not to ask
        // again for a name it has already met.
        if (c.make) EXPECT_GE(asked, 1);
    }
}

// Records whose names no factory knows (a plug-in's commands, a hostile one
// with a huge attribute, many children or broken numbers) are kept as they
// stand among the known ones: saved again they are the same bytes, in the
// same order, and do nothing when performed.
TEST_F(FileTest, RecordsOfUnknownNamesAreWrittenBackAsRead) {
    QString children;
    for (int i = 0; i < 3000; ++i) children += QStringLiteral("<Step X=\"%1\"/>").arg(i);
    // The three unknown records differ in what could get lost: an attribute order with NetID
    // before Name, escaped characters and nested text, a value of 1048576 characters, and lists
    // with values that are not usable numbers beside 3000 children.
    const QString records[] = {
        QStringLiteral("<Command Name=\"Item_Create\" NetID=\"501\" IDs=\"5,6,\"/>"),
        QStringLiteral("<Command NetID=\"502\" Name=\"Maths_Formula_Edit\" IDs=\"5,7,\" Formula=\"a&lt;b &amp; c\">"
                       "<Old Value=\"x\"/><New Value=\"y\">text</New></Command>"),
        QStringLiteral("<Command Name=\"Camera_Shot\" NetID=\"503\" Picture=\"%1\"/>").arg(QString(1 << 20, QLatin1Char('p'))),
        QStringLiteral("<Command Name=\"Effects_Track\" NetID=\"504\" IDs=\"5,\" Rates=\"1e999,nan,,-\">%1</Command>")
            .arg(children),
        QStringLiteral("<Command Name=\"Item_Create\" NetID=\"505\" IDs=\"5,8,\"/>"),
    };
    QString text = QStringLiteral("<CommandPump Tev-Version=\"5\"><LocalCommands BatchNumber=\"3\">");
    for (const QString& r : records) text += r;
    text += QStringLiteral("</LocalCommands></CommandPump>");
    KpCommandLoadReport report;
    ASSERT_EQ(buffer().LoadCommandPump(write("plugins.cnd", text.toUtf8()), &report), S_OK);
    // Kept records count as loaded, so the result is S_OK and not the S_FALSE of a partly refused
    // file.
    EXPECT_EQ(report.loaded, 5);
    EXPECT_EQ(report.refused, 0);
    EXPECT_EQ(historyNames(), (QStringList{"Item_Create", "Maths_Formula_Edit", "Camera_Shot", "Effects_Track",
                                           "Item_Create"}));
    for (IKpCommand* c : buffer().Local().Items()) {
        if (!dynamic_cast<CKpCommandKept*>(c)) continue;
        // Performing and undoing answer S_OK, so a kept record in the middle of a history does not
        // stop a replay.
        EXPECT_EQ(c->Execute(cmdExecuteYes), S_OK);
        EXPECT_EQ(c->Undo(), S_OK);
        kp::ComPtr<IKpCommand> copy;
        EXPECT_EQ(c->GetPublishCommand(copy.put()), E_FAIL) << "never sent to a peer";
    }

    const QString first = root.file("first.cnd");
    ASSERT_EQ(buffer().SaveCommandPump(first, saveBaseInformation, {buffer().Local().Items()}), S_OK);
    const kp::xml::Document saved = kp::xml::Document::fromFile(first);
    QStringList written;
    for (kp::xml::Element c = saved.documentElement().firstChildElement("LocalCommands").firstChildElement("Command"); c;
         c = c.nextSiblingElement("Command"))
        written << c.xml();
    // The entries are reached by index next, so the number has to be right first.
    ASSERT_EQ(written.size(), 5);
    // The original goes through the same parser and writer, so a difference is one of content and
    // not of formatting. The known commands at 0 and 4 are left out, as they write their
    // attributes in an order of their own.
    for (int i : {1, 2, 3}) EXPECT_EQ(written[i], kp::xml::Document::fromXml(records[i]).documentElement().xml()) << i;

    // A second load and save shows that the form is stable: what was written once is not changed
    // by being read again.
    kp::ComPtr<TestPresentation> other = TestPresentation::create();
    ASSERT_EQ(other->buffer->LoadCommandPump(first), S_OK);
    const QString second = root.file("second.cnd");
    ASSERT_EQ(other->buffer->SaveCommandPump(second, saveBaseInformation, {other->buffer->Local().Items()}), S_OK);
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytesA = a.readAll(), bytesB = b.readAll();
    // The batch number moves on with every load; the commands are the same bytes.
    const QByteArray commandsA = bytesA.mid(bytesA.indexOf("<Command ")), commandsB = bytesB.mid(bytesB.indexOf("<Command "));
    // The picture alone has 1 << 20 characters, so a smaller result would mean it had been cut.
    EXPECT_GT(commandsA.size(), 1 << 20);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of over a megabyte
    // each.
    EXPECT_TRUE(commandsA == commandsB);
}
