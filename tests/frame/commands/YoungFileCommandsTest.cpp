// The young-pupil frame's file commands: the save question before New, Open
// and Close in every combination of answer and save outcome (a document is
// never closed while its changes are not on disk), the damaged file, and the
// ids without a command.
#include "frame/KpNotice.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/young/YoungFileCommands.h"
#include "tests/frame/commands/CommandDocument.h"

#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

const QString kSaveQuestion = QStringLiteral("frame.ask(Do you want to save changes to the file?,3)");

struct YoungFiles : CommandFixture {
    int forgotten = 0;
    kp::young::ForgetDocumentParts forget = [this] { ++forgotten; };
    bool closed() const { return !callsOf(log, "doc.FileClose").isEmpty(); }
};

TEST_F(YoungFiles, TheSaveQuestionClosesOnlyWhatIsSavedOrGivenUp) {
    enum Save { Done, Failed, Cancelled, NotAsked };
    struct Case { const char* name; bool dirty; bool saved; int answer; Save save; int result; bool closes; };
    const Case cases[] = {
        {"clean", false, true, 0, NotAsked, IDOK, true},
        {"clean, never saved", false, false, 0, NotAsked, IDOK, true},
        {"cancel", true, true, IDCANCEL, NotAsked, IDCANCEL, false},
        {"no", true, true, IDNO, NotAsked, IDOK, true},
        {"yes, saved", true, true, IDYES, Done, IDOK, true},
        {"yes, save fails", true, true, IDYES, Failed, IDCANCEL, false},
        {"yes, new, saved as", true, false, IDYES, Done, IDOK, true},
        {"yes, new, save as fails", true, false, IDYES, Failed, IDCANCEL, false},
        {"yes, new, save as cancelled", true, false, IDYES, Cancelled, IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        forgotten = 0;
        frame.visibleToolbars = {kPictureToolBar, kTableToolBar};
        doc->dirty = c.dirty;
        doc->pathName = c.saved ? QStringLiteral("/Unterricht/Brüche & <Zahlen> \"1\".tev") : QString();
        doc->saveResult = c.save == Failed ? E_ACCESSDENIED : S_OK;
        frame.answers = c.answer ? QList<int>{c.answer, IDOK} : QList<int>{};
        frame.saveChoices = {};
        if (!c.saved && c.save != Cancelled) frame.saveChoices = {FileChoice{QStringLiteral("/tmp/Üben.tev"), 1}};
        EXPECT_EQ(kp::young::CloseDocument(frame, forget), c.result);
        EXPECT_EQ(callsOf(log, "frame.ask(Do you want").size(), c.dirty ? 1 : 0);
        EXPECT_EQ(closed(), c.closes);
        EXPECT_EQ(forgotten, c.closes ? 1 : 0);
        if (c.closes) {
            EXPECT_EQ(callsOf(log, "doc.FileCloseLast").size(), 1); // the single document's close
            EXPECT_TRUE(frame.visibleToolbars.isEmpty());
            EXPECT_EQ(log.calls.last(), QStringLiteral("frame.title()"));
        } else {
            EXPECT_TRUE(doc->dirty); // the changes are still there to save
            EXPECT_FALSE(frame.visibleToolbars.isEmpty());
        }
        if (c.save == Failed)
            EXPECT_EQ(callsOf(log, "frame.ask(The document could not be saved").size(), 1);
        if (c.save == Cancelled)
            EXPECT_EQ(callsOf(log, "frame.saveDialog((*.tev)|*.tev||,*.tev,2014-3-7-9-5-2.tev)").size(), 1);
    }
    // Without a presentation: nothing to close, the caller stays.
    frame.current = nullptr;
    log.calls.clear();
    EXPECT_EQ(kp::young::CloseDocument(frame, forget), IDCANCEL);
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(YoungFiles, NewOpenAndCloseAskFirstAndACancelKeepsTheDocument) {
    // Clean: nothing is asked.
    EXPECT_EQ(kp::young::OnYoungFileCommand(frame, 35353, forget), IDOK);
    EXPECT_EQ(kp::young::OnYoungFileCommand(frame, 35369, forget), IDOK);
    EXPECT_TRUE(callsOf(log, "frame.ask").isEmpty());
    EXPECT_EQ(callsOf(log, "doc.FileNew").size(), 1);
    EXPECT_EQ(callsOf(log, "frame.writingPanel").size(), 1);
    // Changed and cancelled: New, Open and Close keep it, no dialog opens.
    for (int32_t id : {35353, 35356, 35369}) {
        doc->dirty = true;
        log.calls.clear();
        frame.answers = {IDCANCEL};
        EXPECT_EQ(kp::young::OnYoungFileCommand(frame, id, forget), IDCANCEL) << id;
        EXPECT_EQ(log.calls, QStringList{kSaveQuestion}) << id;
        EXPECT_TRUE(doc->dirty);
    }
    // Open offers only lessons; a damaged file is reported, then a new empty lesson stands.
    doc->dirty = false;
    doc->openResult = E_FAIL;
    frame.openChoices = {QStringLiteral("/tmp/kaputt.tev")};
    log.calls.clear();
    EXPECT_EQ(kp::young::OnYoungFileCommand(frame, 35356, forget), IDOK);
    EXPECT_EQ(log.calls, (QStringList{"doc.FileCloseLast", "frame.title()", "frame.openDialog((*.tev)|*.tev||)",
                                      "doc.FileOpen(/tmp/kaputt.tev)",
                                      "frame.ask(The file has been damaged or does not exist, can not be opened!,0)",
                                      "doc.FileCloseLast", "doc.FileNew"}));
    // A good file shows its name and returns to writing.
    doc->openResult = S_OK;
    frame.openChoices = {QStringLiteral("/tmp/Stunde.tev")};
    log.calls.clear();
    EXPECT_EQ(kp::young::OnYoungFileCommand(frame, 35356, forget), IDOK);
    EXPECT_EQ(log.calls.mid(3), (QStringList{"doc.FileOpen(/tmp/Stunde.tev)", "frame.title(/tmp/Stunde.tev)",
                                             "frame.writingPanel"}));
}

TEST_F(YoungFiles, IdsWithoutACommandDoNothingAndAreGreyed) {
    for (int32_t id = 35352; id <= 35401; ++id) {
        log.calls.clear();
        const bool served = kp::young::YoungFileCommandServed(id);
        if (!served) {
            EXPECT_EQ(kp::young::OnYoungFileCommand(frame, id, forget), IDOK) << id;
            EXPECT_TRUE(log.calls.isEmpty()) << id;
        }
    }
    for (int32_t id : {35352, 35362, 35363, 35365, 35368, 35370, 35372, 35374, 35375, 35376, 35401})
        EXPECT_FALSE(kp::young::YoungFileCommandServed(id)) << id;
    // Without a presentation every command answers 1 and does nothing.
    frame.current = nullptr;
    log.calls.clear();
    for (int32_t id : {35353, 35354, 35355, 35356, 35358, 35366, 35367, 35369, 35371})
        EXPECT_EQ(kp::young::OnYoungFileCommand(frame, id, forget), IDOK) << id;
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(forgotten, 0);
}

} // namespace
