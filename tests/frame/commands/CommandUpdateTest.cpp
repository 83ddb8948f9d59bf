// The update-UI dispatcher: each id range reaches its rule, and every other
// command shows the UI builder's stored state.
#include "frame/commands/CommandUpdate.h"
#include "frame/commands/FrameUIState.h"
#include "frame/commands/MainFrameCommandHost.h"
#include "frame/commands/SlideCommands.h"
#include "tests/frame/commands/CommandDocument.h"

#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

// A control that writes down what the dispatcher sets on it.
struct RecordingUI : CommandUI {
    // Tests often pass in the opposite of the state they expect, such as a disabled control for
    // enable(1), so that the recorded call stands for a real change.
    RecordingUI(int32_t id, bool enabled = true, bool checked = false) : CommandUI(id), enabled(enabled), checked(checked) {}
    bool enabled, checked;
    // Calls are kept in order, and the setters record them even when the value stays the same.
    // Comparing the list therefore pins the order too, and an empty list means the dispatcher left
    // the control alone.
    QStringList calls;
    bool isEnabled() const override { return enabled; }
    bool isChecked() const override { return checked; }
    void Enable(bool on) override { enabled = on; calls << QStringLiteral("enable(%1)").arg(on); }
    void SetCheck(bool on) override { checked = on; calls << QStringLiteral("check(%1)").arg(on); }
    void SetText(const QString& t) override { calls << QStringLiteral("text(%1)").arg(t); }
    void SetIconID(int32_t icon) override { calls << QStringLiteral("icon(%1)").arg(icon); }
    // Six is a minimum width, padded with zeros: 0x12 reads color(000012). A value that still
    // carried an alpha byte of FF would show eight digits and fail the comparison.
    void SetColor(uint32_t c) override { calls << QStringLiteral("color(%1)").arg(c, 6, 16, QLatin1Char('0')); }
    void SetSlider(int32_t lo, int32_t hi, int32_t pos) override { calls << QStringLiteral("slider(%1,%2,%3)").arg(lo).arg(hi).arg(pos); }
    void SetTexture(const QString& p) override { calls << QStringLiteral("texture(%1)").arg(p); }
};

struct BarFrame : LogFrame {
    QSet<int32_t> toolbars; // the toolbars the frame has (shown or not)
    bool hasToolBar(int32_t id) const override { return toolbars.contains(id); }
    // Answers canMakeToolBar for whatever id is asked. It is separate from toolbars, so a test can
    // have a bar that is missing but could be made.
    bool makesBars = false;
    bool canMakeToolBar(int32_t) const override { return makesBars; }
};

struct UpdateFixture : CommandFixture {
    BarFrame bars;
    // The base fixture is built first, so log and doc already exist here. The second frame writes
    // to the same log and shows the same document as frame.
    UpdateFixture() {
        bars.log = &log;
        bars.current = doc.get();
    }
    // Each call uses a fresh control, so nothing carries over from one update to the next except
    // what the frame, the document or the shared UI state holds.
    QStringList update(CommandFrame& f, int32_t id, bool enabled = true, bool checked = false) {
        RecordingUI ui(id, enabled, checked);
        OnUpdateCommandRange(f, ui);
        return ui.calls;
    }
    // frameUIState() outlives the fixture. Without this reset, a lock set in one test would still
    // hold in the tests that run after it.
    ~UpdateFixture() override { frameUIState() = FrameUIState{}; }
};

TEST_F(UpdateFixture, OtherCommandsShowTheStoredStateAndTheRecentFilesKeepTheirOwn) {
    EXPECT_EQ(update(frame, 35366, false, true), (QStringList{"enable(1)", "check(0)"})) << "no state: enabled, unchecked";
    frame.uiManager().Enable(35366, false);
    frame.uiManager().SetCheck(35366, true);
    frame.uiManager().SetText(35366, QStringLiteral("Drucken"));
    frame.uiManager().SetIconID(35366, 36305);
    // With a stored state the check comes before the enabling, then icon and text. Without one, as
    // in the first expectation, the enabling comes first.
    EXPECT_EQ(update(frame, 35366), (QStringList{"check(1)", "enable(0)", "icon(36305)", "text(Drucken)"}));
    frame.uiManager().Enable(35602, false);
    // 35602 was just disabled in the store and 35613 has no entry there; neither gets a call, so
    // the stored state is not consulted for them.
    EXPECT_TRUE(update(frame, 35602).isEmpty());
    EXPECT_TRUE(update(frame, 35613).isEmpty());
    // The EM pen styles keep the check their command stored.
    frame.uiManager().SetCheck(38696, true);
    EXPECT_EQ(update(frame, 38696), (QStringList{"check(1)", "enable(1)"}));
    // The neighbour 38695 has no stored state and falls back to enabled and unchecked, although
    // its control came in checked.
    EXPECT_EQ(update(frame, 38695, true, true), (QStringList{"enable(1)", "check(0)"}));
}

TEST_F(UpdateFixture, TextControlsAreAlwaysUsableAndTheirColourSelectorsKeepTheirState) {
    frame.uiManager().Enable(37151, false);
    // 37151 is disabled in the store and still gets enable(1), the same single call as its
    // neighbours, which have no entry.
    for (int32_t id : {37149, 37150, 37151, 37152, 37153}) EXPECT_EQ(update(frame, id, false), QStringList{"enable(1)"}) << id;
    frame.uiManager().Enable(37161, false);
    EXPECT_TRUE(update(frame, 37161).isEmpty());
    EXPECT_TRUE(update(frame, 37164).isEmpty());
}

TEST_F(UpdateFixture, RulingLinesOnlyCheckAndItemCommandsFollowTheSelection) {
    OnSlideBackgroundLines(frame, 36358);
    // The control comes in disabled and gets no enable call: for ruling lines the rule sets the
    // check and nothing else. Running the command for 36358 is what moved the check there and away
    // from 36357.
    EXPECT_EQ(update(frame, 36358, false), QStringList{"check(1)"});
    EXPECT_EQ(update(frame, 36357, true, true), QStringList{"check(0)"});
    // No selection: the item commands are disabled, their check stays as the control has it.
    doc->modules->selection->noRange = true;
    // check(1) is the control's own check handed back, since the control came in checked. With an
    // unchecked control the same rule gives check(0), as the test without a lesson shows.
    EXPECT_EQ(update(frame, 36805, true, true), (QStringList{"enable(0)", "check(1)"}));
    doc->modules->selection->noRange = false;
    doc->modules->selection->rotateCenter = VARIANT_TRUE;
    EXPECT_EQ(update(frame, 36839), (QStringList{"enable(1)", "check(1)"}));
}

TEST_F(UpdateFixture, UIStateCommandsCheckTheShownStateAndLockDuringASlideShow) {
    frame.setUIState(kUIStateDesktop);
    EXPECT_EQ(update(frame, 35334, false), (QStringList{"check(1)", "enable(1)"}));
    EXPECT_EQ(update(frame, 35335, true, true), (QStringList{"check(0)", "enable(1)"}));
    frame.slideShow = true;
    EXPECT_EQ(update(frame, 35333, false), (QStringList{"check(0)", "enable(1)"})) << "desktop return stays usable";
    EXPECT_EQ(update(frame, 35335), (QStringList{"check(0)", "enable(0)"}));
    frame.slideShow = false;
    // The lock works without a slide show and also disables 35333, which the slide show had left
    // usable. The checks go on following the UI state: 35334 stays checked.
    frameUIState().desktopReturnLocked = true;
    EXPECT_EQ(update(frame, 35333), (QStringList{"check(0)", "enable(0)"}));
    EXPECT_EQ(update(frame, 35334), (QStringList{"check(1)", "enable(0)"}));
}

TEST_F(UpdateFixture, SubjectButtonsFollowTheirToolbarsInTheDesktopState) {
    bars.uiManager().Enable(12213, false);
    EXPECT_EQ(update(bars, 12213), (QStringList{"check(0)", "enable(0)"})) << "outside the desktop: the stored state";
    bars.setUIState(kUIStateDesktop);
    // Existing and visible are two separate sets: 13052 exists but is hidden, 13059 exists and is
    // shown, and 13070 is in neither.
    bars.toolbars = {13052, 13059};
    bars.visibleToolbars = {13059};
    // 12213 goes to the music toolbar 13059 (crossed with 12214 and 13058).
    EXPECT_EQ(update(bars, 12213), QStringList{"check(1)"});
    // check(0) instead of no call means that the frame has the toolbar of 12207 but does not show
    // it, which leaves 13052.
    EXPECT_EQ(update(bars, 12207, true, true), QStringList{"check(0)"});
    EXPECT_TRUE(update(bars, 12214).isEmpty()) << "the frame has no general toolbar";
    EXPECT_TRUE(update(bars, 12230).isEmpty()) << "an id outside the table is its own toolbar id";
    EXPECT_EQ(subjectToolbarOfCommand(12215), 13061);
    EXPECT_EQ(subjectToolbarOfCommand(12216), 13060);
    // The subject toolbar buttons: checked while their toolbar shows, greyed without one
    // (unless the frame makes the bar from its resource when asked).
    EXPECT_EQ(update(bars, 13059, false), (QStringList{"enable(1)", "check(1)"}));
    EXPECT_EQ(update(bars, 13052, true, true), (QStringList{"enable(1)", "check(0)"}));
    // A missing toolbar gives enable(0) with no check call. Once the frame can make the bar the
    // button is enabled, but there is still no bar whose visibility could set a check.
    EXPECT_EQ(update(bars, 13070), QStringList{"enable(0)"});
    bars.makesBars = true;
    EXPECT_EQ(update(bars, 13070, false), QStringList{"enable(1)"});
}

TEST_F(UpdateFixture, RenderPropertyControlsShowThePensValues) {
    auto& pens = *doc->modules->render;
    pens.drawColor = 0xFF112233;
    pens.fillColor = 0xFF445566;
    pens.drawTransparency = 200;
    pens.fillTransparency = 90;
    pens.width = 6.f;
    // The alpha byte is dropped and red and blue change places: 0xFF112233 becomes 332211.
    EXPECT_EQ(update(frame, 37547), QStringList{"color(332211)"});
    EXPECT_EQ(update(frame, 37551), QStringList{"color(665544)"});
    // The drawing transparency is shown reversed, 255 - 200 = 55, while the fill transparency
    // below goes to its slider unchanged as 90.
    EXPECT_EQ(update(frame, 37533), QStringList{"slider(0,255,55)"});
    EXPECT_EQ(update(frame, 37636), QStringList{"slider(0,255,90)"});
    // The width 6 is passed on as the position even though the range ends at 1; it is not clamped
    // to the range.
    EXPECT_EQ(update(frame, 37641), QStringList{"slider(1,1,6)"}) << "no user: the range is 1";
    EXPECT_EQ(update(frame, 37642).size(), 1);
    // The other render-property commands are plain buttons with the stored state.
    frame.uiManager().Enable(37560, false);
    EXPECT_EQ(update(frame, 37560), (QStringList{"check(0)", "enable(0)"}));
    // Without pens the controls are left as they are.
    doc->modules = nullptr;
    for (int32_t id : {37533, 37547, 37551, 37636, 37641, 37642, 37643}) EXPECT_TRUE(update(frame, id).isEmpty()) << id;
}

TEST_F(UpdateFixture, WithoutALessonItemsAreDisabledAndValuesStayAsTheyAre) {
    frame.current = nullptr;
    // The control starts enabled and unchecked. Item commands and 35366 are disabled, ruling lines
    // get their check alone, value controls get no call, and the UI state button 35334 stays
    // usable because it does not depend on a lesson.
    const struct { int32_t id; QStringList calls; } cases[] = {
        {36805, {"enable(0)", "check(0)"}}, {36839, {"enable(0)", "check(0)"}}, {36358, {"check(0)"}},
        {37547, {}}, {37641, {}}, {37642, {}}, {35366, {"enable(0)", "check(0)"}}, {35334, {"check(0)", "enable(1)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(update(frame, c.id), c.calls) << c.id;
}

// What saves, prints, exports, mails or closes the lesson is greyed once
// File > Close left no page; New and Open stay.
TEST_F(UpdateFixture, SaveAndPrintAreGreyedWhileNoLessonIsOpen) {
    const int32_t onTheLesson[] = {35354, 35355, 35358, 35360, 35363, 35366, 35367, 35371, 35369};
    for (int32_t id : onTheLesson) EXPECT_EQ(update(frame, id, false), (QStringList{"enable(1)", "check(0)"})) << id;
    // The document stays the frame's current one; an empty slide list is enough to count as no
    // open lesson.
    doc->slides->slides.clear(); // as File > Close leaves the lesson
    for (int32_t id : onTheLesson) EXPECT_EQ(update(frame, id), (QStringList{"enable(0)", "check(0)"})) << id;
    for (int32_t id : {35353, 35356}) EXPECT_EQ(update(frame, id, false), (QStringList{"enable(1)", "check(0)"})) << id;
}

TEST_F(UpdateFixture, PenToolsLeaveTheirCheckToTheToolPassWhileTheLessonHasATool) {
    frame.uiManager().SetCheck(37028, true);
    frame.uiManager().Enable(37008, false);
    frame.uiManager().SetText(37008, QStringLiteral("Pinsel"));
    // The stored check of 37028 is held back here. Passing it on would compete with the tool pass,
    // which sets the check from the lesson's tool. Enabling and text still come from the store, as
    // 37008 shows.
    EXPECT_EQ(update(frame, 37028, true, true), QStringList{"enable(1)"});
    EXPECT_EQ(update(frame, 37008, true, false), (QStringList{"enable(0)", "text(Pinsel)"}));
    EXPECT_EQ(update(frame, 35309), QStringList{"enable(1)"}) << "mouse mode is one of the tools";
    EXPECT_EQ(update(frame, 35366, true, true), (QStringList{"enable(1)", "check(0)"})) << "not a tool";
    // Without a lesson the tool pass does nothing: the stored state holds, check included.
    frame.current = nullptr;
    EXPECT_EQ(update(frame, 37028), (QStringList{"check(1)", "enable(1)"}));
    EXPECT_EQ(update(frame, 37108, true, true), (QStringList{"enable(1)", "check(0)"}));
}

TEST_F(UpdateFixture, PluginButtonsWithoutAButtonObjectAreLeftAlone) {
    EXPECT_TRUE(update(frame, 43802).isEmpty());
    EXPECT_TRUE(update(frame, 57373).isEmpty());
}

} // namespace
