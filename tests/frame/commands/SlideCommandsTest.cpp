// Slide commands and the slide show: each id and the calls it makes on the
// slide list, the slides, the pens and the frame.
#include "frame/KpNotice.h"
#include "frame/commands/SlideCommands.h"
#include "tests/frame/commands/CommandDocument.h"

#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

struct SlideFixture : CommandFixture {
    // The slide at index 1 has a neighbour on either side, so moves to the previous and the next
    // slide have different targets, 0 and 2.
    void SetUp() override { doc->slides->shown = 1; }
};

// Position -1 stands for the end of the list. The transparent kind is the one that sets mouse mode
// 0; the other kinds that add a slide set 1. Ids 36308 and 36312 make no calls and leave the
// remembered kind alone.
TEST_F(SlideFixture, NewSlideKindsAddTheirTypeAndColourAtTheEnd) {
    const struct { int32_t id; const char* add; const char* mode; } cases[] = {
        {36304, "AddSlide(-1,Normal,ffffffff,)", "office.PutMouseMode(1)"},
        {36305, "AddSlide(-1,Normal,ff000000,)", "office.PutMouseMode(1)"},
        {36306, "AddSlide(-1,Normal,ff0000ff,)", "office.PutMouseMode(1)"},
        {36307, "AddSlide(-1,Screen,ffffffff,)", "office.PutMouseMode(1)"},
        {36311, "AddSlide(-1,Transparent,ffffffff,)", "office.PutMouseMode(0)"},
        {36308, nullptr, nullptr}, {36312, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        // The value 1 is none of the tested ids, so the check below can tell a kind that was left
        // alone from one that was stored.
        frame.lastNewSlideKind = 1;
        OnSlideNew(frame, c.id);
        QStringList want;
        if (c.add) want << QStringLiteral("doc.slides.") + QLatin1String(c.add) << QLatin1String(c.mode);
        EXPECT_EQ(log.calls, want) << c.id;
        EXPECT_EQ(frame.lastNewSlideKind, c.add ? c.id : 1) << c.id;
        // Button 36303 takes over the icon of the kind that was just added.
        if (c.add) EXPECT_EQ(frame.uiManager().GetCmdUIState(36303)->iconId, c.id);
    }
}

// The tray hears of the new slide before it is added, and the device call comes last. The test
// above runs the same ids without setting the tray flag and expects neither call.
TEST_F(SlideFixture, TransparentSlideTellsTheTrayAndTheBoardServiceOnlyWithATray) {
    frame.tray = true;
    OnSlideNew(frame, 36311);
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("frame.tray(AddSlide,ID_SLIDE_NEW_TRANSPARENT)"),
                                      QStringLiteral("doc.slides.AddSlide(-1,Transparent,ffffffff,)"),
                                      QStringLiteral("office.PutMouseMode(0)"), QStringLiteral("frame.device(249,1)")}));
    log.calls.clear();
    OnSlideNew(frame, 36304);
    // Every kind except the transparent one is expected to be announced under one shared name;
    // 36304 stands for them here.
    EXPECT_EQ(log.calls.first(), QStringLiteral("frame.tray(AddSlide,ID_SLIDE_NEW_NOTRANSPARENT)"));
}

TEST_F(SlideFixture, BackgroundSlideFollowsTheUsersBackground) {
    // No user: nothing is added, the kind is still remembered and the desktop state stays.
    frame.setUIState(kUIStateDesktop);
    OnSlideNew(frame, 36310);
    EXPECT_TRUE(callsOf(log, "doc.slides.AddSlide").isEmpty());
    EXPECT_EQ(frame.lastNewSlideKind, 36310);
    EXPECT_EQ(frame.uiState(), kUIStateDesktop);
    // A colour RGB(10, 20, 30) becomes 0x000A141E.
    frame.background = UserPageBackground{true, 10, 20, 30, {}};
    OnSlideNew(frame, 36310);
    EXPECT_EQ(callsOf(log, "doc.slides.AddSlide"), QStringList{QStringLiteral("doc.slides.AddSlide(-1,Normal,000a141e,)")});
    // The state was still kUIStateDesktop after the attempt without a background, so it is the
    // successful add that changes it.
    EXPECT_EQ(frame.uiState(), kUIStateDesktopReturn);
    // A picture that no longer exists gives way to the default picture.
    log.calls.clear();
    frame.background = UserPageBackground{false, 0, 0, 0, QStringLiteral("/nowhere/gone.jpg")};
    OnSlideNew(frame, 36310);
    // The missing file changes only the picture name; the slide is still added, with white as its
    // colour.
    EXPECT_EQ(callsOf(log, "doc.slides.AddSlide"), QStringList{QStringLiteral("doc.slides.AddSlide(-1,Normal,ffffffff,Winter.jpg)")});
    // Any kind of the range, also one that adds nothing, leaves the desktop state.
    frame.setUIState(kUIStateDesktop);
    OnSlideNew(frame, 36309);
    EXPECT_EQ(frame.uiState(), kUIStateDesktopReturn);
}

TEST_F(SlideFixture, BackgroundLinesSetAndCheckTheActiveSlidesRuling) {
    // The eleven ids map to rulings 0 to 10 by subtracting 36355, so 36360 sets ruling 5.
    for (int32_t id = 36355; id <= 36365; ++id) {
        log.calls.clear();
        OnSlideBackgroundLines(frame, id);
        EXPECT_EQ(log.calls, QStringList{QStringLiteral("doc.slide1.put_SlideBackgroundTextureLine(%1)").arg(id - 36355)});
        EXPECT_TRUE(OnUpdateSlideBackgroundLines(frame, id));
        // A neighbouring id must not be checked at the same time. The last id is compared with the
        // first, which keeps the tested id inside the range.
        EXPECT_FALSE(OnUpdateSlideBackgroundLines(frame, id == 36365 ? 36355 : id + 1));
    }
    log.calls.clear();
    // One below the first id would give ruling -1, so the command has to ignore it.
    OnSlideBackgroundLines(frame, 36354);
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(SlideFixture, SlideCommandsActOnTheShownSlide) {
    // Each row holds the complete list of calls in order, so an additional call fails the test
    // too. Rows with an empty list are ids that must do nothing.
    const struct { int32_t id; QStringList calls; } cases[] = {
        {36504, {"doc.slides.SlideChangeShow(0)", "office.PutMouseMode(1)"}},
        {36505, {"doc.slides.SlideChangeShow(2)", "office.PutMouseMode(1)"}},
        {36506, {"slideRange.Copy"}},
        {36507, {"slideRange.Cut"}},
        {36508, {"doc.slides.Paste(3)"}},
        // Deleting a page is not asked: the status bar says it can be undone.
        {36509, {"doc.slide1.Delete", "frame.status(The page was deleted - Undo (Ctrl+Z) brings it back)"}},
        {36510, {"doc.slide1.put_SlideBackFile()"}},
        {36511, {"frame.popup(36511)"}},
        {36516, {"slideRange.ChangePos(1,0)"}},
        {36517, {"slideRange.ChangePos(1,0)"}},
        {36518, {"slideRange.ChangePos(1,2)"}},
        {36519, {"slideRange.ChangePos(1,2)"}},
        {36521, {"doc.modules.switch(16,1,'',-1)", "frame.refreshPenState"}},
        {36522, {"doc.modules.switch(16,1,'Finger',-1)", "frame.refreshPenState"}},
        {36523, {"doc.modules.switch(16,2,'',-1)", "frame.refreshPenState"}},
        {36524, {"doc.modules.switch(16,3,'',-1)", "frame.refreshPenState"}},
        {36530, {"doc.slide1.SlideAllItemsVisible"}},
        {36531, {"frame.playback(0)", "doc.slides.SlidesPlayback(1,1)"}},
        {36607, {"doc.slides.put_SlideRatioSize(-10000)"}},
        {36512, {}}, {36520, {}}, {36600, {}},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        // Playback is refused while this flag is set, so each row starts with it cleared.
        frame.recordingPlayback = false;
        OnSlideCommand(frame, c.id);
        EXPECT_EQ(log.calls, c.calls) << c.id;
    }
    // Playback already running: nothing. A transparent slide after the move turns the mouse mode off.
    log.calls.clear();
    frame.recordingPlayback = true;
    OnSlideCommand(frame, 36531);
    EXPECT_TRUE(log.calls.isEmpty());
    // The fake list logs SlideChangeShow without changing the shown slide, as the rows above that
    // still act on slide 1 after both page moves show. The type is therefore set on slide 1, which
    // is the one read after the move.
    doc->slides->slides[1]->type = QStringLiteral("Transparent_PPT");
    OnSlideCommand(frame, 36505);
    EXPECT_EQ(log.calls.last(), QStringLiteral("office.PutMouseMode(0)"));
}

TEST_F(SlideFixture, ColoursSizesAndTheVotingToolbar) {
    // Cancelled colour dialog: nothing; OK: the chosen colour; the dialog starts with red.
    OnSlideCommand(frame, 36513);
    // The dialog call is logged even when it is cancelled; what must be missing is the
    // put_SlideColor call after it.
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("frame.colorDialog(255)")});
    frame.color = 0x00336699;
    log.calls.clear();
    OnSlideCommand(frame, 36513);
    EXPECT_EQ(log.calls.last(), QStringLiteral("doc.slide1.put_SlideColor(00336699)"));
    // The aid-board flag: cleared, and the aid board's slide gets the colour.
    frame.aidCommand = true;
    log.calls.clear();
    OnSlideCommand(frame, 36513);
    // With the flag set but no aid board present, the command ends before the colour dialog opens
    // and does not fall back to the main presentation.
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_FALSE(frame.aidCommand);
    frame.aid = aidDoc.get();
    // The flag serves a single command and was cleared by the previous one, so it has to be set
    // again.
    frame.aidCommand = true;
    OnSlideCommand(frame, 36513);
    EXPECT_EQ(log.calls.last(), QStringLiteral("aid.slide0.put_SlideColor(00336699)"));
    // Slide size: two decimal texts; cancelled: nothing.
    log.calls.clear();
    OnSlideCommand(frame, 36603);
    // Without a size in frame.slideSize the fake dialog counts as cancelled.
    EXPECT_TRUE(log.calls.isEmpty());
    frame.slideSize = std::pair(QStringLiteral("1280"), QStringLiteral("720"));
    OnSlideCommand(frame, 36603);
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("doc.slides.put_SlidesParameter(SlideSize,1280,720)")});
    log.calls.clear();
    frame.slideSize = std::pair(QStringLiteral("1200x"), QStringLiteral("900"));
    OnSlideCommand(frame, 36603);
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("doc.slides.put_SlidesParameter(SlideSize,1200x,900)")})
        << "the texts go as typed";
    // Copy with the voting toolbar shown hides it and returns to the selection tool.
    frame.visibleToolbars.insert(13024);
    log.calls.clear();
    OnSlideCommand(frame, 36506);
    // The copy is made first; the toolbar is hidden and the tool switched only afterwards.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("slideRange.Copy"), QStringLiteral("frame.showToolBar(13024,0)"),
                                      QStringLiteral("doc.modules.switch(6,0,'',-1)"), QStringLiteral("frame.refreshPenState")}));
}

TEST_F(SlideFixture, AnEmptyPresentationOnlyPastesAndTheDualBoardCanStopPaging) {
    doc->slides->slides.clear();
    // These commands need a shown slide. The list covers paging, copying, deleting, moving,
    // zooming and the ratio, and none of them may reach the slide list.
    for (int32_t id : {36504, 36505, 36506, 36509, 36519, 36521, 36607}) OnSlideCommand(frame, id);
    EXPECT_TRUE(log.calls.isEmpty());
    OnSlideCommand(frame, 36508);
    // In an empty list the pasted slide goes to position 0.
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("doc.slides.Paste(0)")});
    // No slide list or no presentation: nothing.
    doc->slides = nullptr;
    OnSlideCommand(frame, 36508);
    frame.current = nullptr;
    OnSlideCommand(frame, 36508);
    OnSlideNew(frame, 36304);
    // The log was not cleared after the paste above, so a size of 1 means that the three calls
    // without a slide list or presentation added nothing.
    EXPECT_EQ(log.calls.size(), 1);
}

// Writes a nonzero answer through the pointer, which tells the paging command that the event has
// been dealt with.
struct StopPaging : LogFrame {
    void fireDualBoardSlideRange(int32_t* answer, uint32_t flag, uint32_t id) override {
        add(QStringLiteral("SlideRange(%1,%2)").arg(flag).arg(id));
        *answer = 1;
    }
};

// The flag is 1 for paging back (36504) and 0 for paging forward (36505). Once answered, neither
// SlideChangeShow nor PutMouseMode follows, so the log holds only the two questions.
TEST(SlideCommandsDual, ASinkThatAnswersStopsThePaging) {
    CallLog log;
    auto doc = makeDocument(log, 2);
    StopPaging frame;
    frame.log = &log;
    frame.current = doc.get();
    OnSlideCommand(frame, 36504);
    OnSlideCommand(frame, 36505);
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("frame.SlideRange(1,36504)"), QStringLiteral("frame.SlideRange(0,36505)")}));
}

TEST_F(SlideFixture, ASlideShowStartsAndEndsAsTheTeacherAnswers) {
    frame.tray = true;
    // A selected item makes the clearing of the selection visible in the log; it has to come
    // before the switch to the selection tool.
    doc->modules->selection->items.push_back(KindItem::make("KpSmoothStroke", 0, 0, 1, 1));
    OnSlideShowCommand(frame, 36624);
    // Starting with 36624 goes to slide 0 and fires ProjectChanged(1) before the canvas is
    // repainted and ProjectChanged(8) after it. The exact list also fixes this order.
    EXPECT_EQ(log.calls, (QStringList{
        "selection.ClearItems", "doc.modules.switch(6,0,'',-1)", "frame.tabsVisible(0)", "doc.slides.SlideChangeShow(0)",
        "frame.tray(SetSlideShow,1)", "frame.ProjectChanged(1)", "frame.repaintCanvas", "frame.ProjectChanged(8)",
        "frame.ShapWnd(0,1)"}));
    EXPECT_TRUE(frame.slideShow);
    EXPECT_EQ(frame.uiState(), kUIStateSlideShow);

    // Cancel keeps the show running.
    log.calls.clear();
    // No answer is queued in frame.answers, and the fake then acts as if the question was
    // cancelled.
    OnSlideShowCommand(frame, 36626);
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("frame.ask(Keep what was written on the pages during the slide show?,3)")});
    EXPECT_TRUE(frame.slideShow);

    // No, with the zoom-in tool and a transparent slide last added.
    doc->modules->module = 16;
    doc->modules->branch = 3;
    frame.lastNewSlideKind = 36311;
    // "No" fires ProjectChanged 32 and then 0, where "Yes" further down fires 64 and then 4.
    frame.answers = {IDNO};
    log.calls.clear();
    OnSlideShowCommand(frame, 36626);
    // The question comes before any change, so cancelling has nothing to undo. Module 16 does not
    // outlast the show: the tool goes back to module 6.
    EXPECT_EQ(log.calls, (QStringList{
        "frame.ask(Keep what was written on the pages during the slide show?,3)", "frame.tray(onSetMouseStatus,0)",
        "frame.device(248,0)", "frame.tray(SetSlideShow,0)", "doc.modules.switch(6,0,'',-1)", "frame.tabsVisible(1)",
        "office.PutMouseMode(1)", "frame.device(248,0)", "frame.ProjectChanged(32)", "frame.ProjectChanged(0)",
        "frame.ShapWnd(0,0)", "frame.ShowAidTools(0)"}));
    EXPECT_FALSE(frame.slideShow);
    // A remembered transparent kind does not survive the end of the show; 36307, the Screen kind,
    // takes its place.
    EXPECT_EQ(frame.lastNewSlideKind, 36307);

    // Yes with the brush: the brush stays, 64 and 4 are fired.
    doc->modules->module = 2;
    doc->modules->branch = 0;
    // The show has already ended at this point. The ending command does not depend on the
    // slideShow flag and still asks and acts.
    frame.answers = {IDYES};
    log.calls.clear();
    OnSlideShowCommand(frame, 36626);
    EXPECT_TRUE(callsOf(log, "doc.modules.switch").isEmpty());
    EXPECT_EQ(callsOf(log, "frame.ProjectChanged"), (QStringList{"frame.ProjectChanged(64)", "frame.ProjectChanged(4)"}));
}

TEST_F(SlideFixture, FromTheCurrentSlideTheTextToolEndsAndEmptyDocumentsDoNotStart) {
    // Module 9 is the text tool, which a starting show replaces with the selection tool.
    doc->modules->module = 9;
    OnSlideShowCommand(frame, 36625);
    EXPECT_EQ(log.calls.first(), QStringLiteral("doc.modules.switch(6,0,'',-1)"));
    // Starting with 36625 stays on the shown slide, so no page change is logged, and it fires 2
    // and 16 where a start from the first slide fires 1 and 8.
    EXPECT_TRUE(callsOf(log, "doc.slides.SlideChangeShow").isEmpty());
    EXPECT_EQ(callsOf(log, "frame.ProjectChanged"), (QStringList{"frame.ProjectChanged(2)", "frame.ProjectChanged(16)"}));
    // The flag is still set from the start above. Clearing it by hand lets the last check prove
    // that an empty presentation does not start a show.
    frame.slideShow = false;
    doc->slides->slides.clear();
    log.calls.clear();
    OnSlideShowCommand(frame, 36624);
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_FALSE(frame.slideShow);
    // Ending acts even on an empty presentation.
    frame.answers = {IDYES};
    OnSlideShowCommand(frame, 36626);
    EXPECT_FALSE(log.calls.isEmpty());
}

} // namespace
