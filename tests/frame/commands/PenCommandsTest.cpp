// Pens, erasers and drawing tools: each command id and the switch it makes
// on the pens of the right presentation.
#include "frame/commands/PenCommands.h"
#include "tests/frame/commands/CommandDocument.h"

#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

// Adds nothing of its own; frame, doc, aidDoc and the call log come from CommandFixture, and the
// cases compare that log.
struct PenFixture : CommandFixture {
};

// The calls are the whole expected log in order, so an empty list means the id is accepted without
// a single call.
struct PenCase {
    int32_t id;
    QStringList calls;
};

TEST_F(PenFixture, EachPenAndShapeCommandSwitchesEveryPenAndRepaintsTheOverlay) {
    // Builds the expected log text: "2,0,'',-1" becomes doc.modules.switch(2,0,'',-1).
    const auto sw = [](const char* args) { return QStringLiteral("doc.modules.switch(%1)").arg(QLatin1String(args)); };
    const QString repaint = QStringLiteral("frame.refreshPenState");
    // The first four ids are accepted but make no call, and 37008 and 37015 share one switch.
    // 37118 is the one switching id here that goes without a repaint.
    const PenCase cases[] = {
        {36948, {}}, {36968, {}}, {36988, {}}, {37006, {}},
        {37008, {sw("2,0,'',-1"), repaint}}, {37015, {sw("2,0,'',-1"), repaint}},
        {37028, {sw("1,0,'',-1"), repaint}}, {37048, {sw("3,0,'',-1"), repaint}},
        {37068, {sw("5,0,'',-1"), repaint}}, {37088, {sw("25,0,'',-1"), repaint}},
        {37108, {sw("4,0,'',-1"), repaint}}, {37109, {sw("15,0,'',-1"), repaint}},
        {37110, {sw("24,0,'',-1"), repaint}},
        {37118, {QStringLiteral("office.PutMouseMode(0)"), QStringLiteral("doc.modules.Switch2PreCommand(-1,0)")}},
    };
    for (const PenCase& c : cases) {
        log.calls.clear();
        // Set again for each case, because 37118 logs PutMouseMode(0) only when the mode is not
        // already 0.
        doc->office->mouseMode = 1;
        EXPECT_TRUE(OnPenCommand(frame, c.id)) << c.id;
        EXPECT_EQ(log.calls, c.calls) << c.id;
    }
    // Directly below the accepted 37108, yet refused: a false return leaves the id unhandled.
    EXPECT_FALSE(OnPenCommand(frame, 37107));
    // The preset return leaves a mouse mode of 0 alone.
    log.calls.clear();
    doc->office->mouseMode = 0;
    // 37117 takes the same way back as 37118; with the mode at 0 only the second of its two calls
    // is left.
    OnPenCommand(frame, 37117);
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("doc.modules.Switch2PreCommand(-1,0)")});
}

TEST_F(PenFixture, GeometryShapesPassTheirBranchAndUnknownShapesOnlyRepaint) {
    // A branch of -1 means no switch is expected. Branches do not follow the ids (38731 gives 43,
    // 38732 gives 8), so an offset cannot stand in for the lookup.
    const struct { int32_t id; int branch; } cases[] = {
        {38731, 43}, {38732, 8}, {38735, 52}, {38739, 10}, {38742, 13}, {38747, 19}, {38741, -1}, {38800, -1},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        OnGeometryShapeTool(frame, c.id);
        QStringList want;
        if (c.branch >= 0) want << QStringLiteral("doc.modules.switch(12,%1,'',-1)").arg(c.branch);
        want << QStringLiteral("frame.refreshPenState");
        EXPECT_EQ(log.calls, want) << c.id;
    }
    // Without a presentation even the repaint is left out, which an unknown shape still gets.
    frame.current = nullptr;
    log.calls.clear();
    OnGeometryShapeTool(frame, 38731);
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(PenFixture, ErasersGoToTheAidBoardOnceAfterItsRequest) {
    // A null call means nothing is logged. 36929 to 36931 share module 7 and branch 245 and differ
    // only in the third argument, while 36927 goes to the slide instead of the module list.
    const struct { int32_t id; const char* call; } cases[] = {
        {36926, "doc.modules.switch(7,244,'',-1)"},
        {36929, "doc.modules.switch(7,245,'Pixel',-1)"},
        {36930, "doc.modules.switch(7,245,'Pixel_Rectangle',-1)"},
        {36931, "doc.modules.switch(7,245,'Circle_Unchange',-1)"},
        {36927, "doc.slide0.SlideClearUp"},
        {36925, nullptr}, {36928, nullptr}, {36940, nullptr},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        OnItemDelete(frame, c.id);
        EXPECT_EQ(log.calls, c.call ? QStringList{QLatin1String(c.call)} : QStringList{}) << c.id;
    }
    // The aid request: first eraser to the aid board, the second to the main board.
    frame.aid = aidDoc.get();
    // The flag holds for one eraser: the first call uses it up, so the same id then reaches the
    // main board.
    frame.aidFlag = true;
    log.calls.clear();
    OnItemDelete(frame, 36926);
    OnItemDelete(frame, 36926);
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("aid.modules.switch(7,244,'',-1)"),
                                      QStringLiteral("doc.modules.switch(7,244,'',-1)")}));
    EXPECT_FALSE(frame.aidFlag);
    // Raised without an aid board: nothing, and the request stays.
    frame.aid = nullptr;
    // A raised flag without an aid board must not fall back to the main board, and an eraser that
    // went nowhere must not use the flag up.
    frame.aidFlag = true;
    log.calls.clear();
    OnItemDelete(frame, 36929);
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_TRUE(frame.aidFlag);
    // Clear-all during playback does nothing; the circle eraser of a dual board needs the aid board.
    frame.recordingPlayback = true;
    // The aid board is still null from the step above, which is what stops the circle eraser.
    frame.dual = true;
    log.calls.clear();
    OnItemDelete(frame, 36927);
    OnItemDelete(frame, 36931);
    EXPECT_TRUE(log.calls.isEmpty());
    frame.aid = aidDoc.get();
    // Playback is still on here, so it holds back clear-all but not the circle eraser.
    frame.targetDoc = aidDoc.get();
    OnItemDelete(frame, 36931);
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("aid.modules.switch(7,245,'Circle_Unchange',-1)")});
}

TEST_F(PenFixture, AidFreehandNeedsTheAidBoardAndNoPresentationChangesNothing) {
    SelectAidFreehandGeometry(frame);
    EXPECT_TRUE(log.calls.isEmpty());
    frame.aid = aidDoc.get();
    SelectAidFreehandGeometry(frame);
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("aid.modules.switch(15,0,'',-1)"), QStringLiteral("frame.refreshPenState")}));
    frame.current = nullptr;
    log.calls.clear();
    // The ids still count as handled without a presentation, so a true return does not prove that
    // a switch took place.
    for (int32_t id : {37008, 37108, 37110, 37118}) EXPECT_TRUE(OnPenCommand(frame, id));
    OnItemDelete(frame, 36926);
    EXPECT_TRUE(log.calls.isEmpty());
    // A presentation without a module list ends quietly as well.
    doc->modules = nullptr;
    // The presentation is put back so that the calls get past that check and meet the null module
    // list; the repaint is left out too.
    frame.current = doc.get();
    OnPenCommand(frame, 37028);
    OnGeometryShapeTool(frame, 38731);
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST(ToolCommandIds, ModulesAndBranchesMapToTheirCommands) {
    // An id of 0 means no command. The mapping does not simply reverse the shape tools: 38731
    // switches to module 12, branch 43, which maps to 37008. For module 16 the branch picks the
    // command, and branch 0 has none.
    const struct { uint32_t module, branch; int32_t id; } cases[] = {
        {1, 0, 37028}, {2, 0, 37008}, {12, 43, 37008}, {3, 0, 37048}, {5, 0, 37068}, {6, 0, 37371},
        {7, 244, 12006}, {9, 0, 37148}, {9, 1, 37949}, {16, 1, 36521}, {16, 2, 36523}, {16, 3, 36524},
        {16, 0, 0}, {24, 0, 37110}, {25, 0, 37088}, {30, 0, 14799}, {99, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetToolCommandId(c.module, c.branch), c.id) << c.module << "/" << c.branch;
}

} // namespace
