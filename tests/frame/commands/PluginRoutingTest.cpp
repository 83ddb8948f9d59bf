// Plug-in command texts of the frame's own bars, and plug-in buttons and
// side-panel tab commands.
#include "frame/KpCommandNames.h"
#include "frame/UIBuilder.h"
#include "frame/commands/PluginButtons.h"
#include "frame/commands/PluginRouting.h"

#include "RecordingHost.h"

#include <gtest/gtest.h>

using kp::frame::RoutePluginCommand;
using kp::frame::RouteResult;

// A routed id is sent as its block's prefix plus its name with notify code 1, so 41731 logs
// "notify 1 CommonPlugIn.ID_UTILITY_TABLE". The renames replace some names first, which is why
// 39725 and 39727 send the same text.
TEST(PluginRoutingTest, SubjectIdsBecomePrefixedTextsWithTheRenames) {
    const struct {
        int32_t id;
        const char* sent;  // empty: nothing
    } cases[] = {
        {39722, "MathematicsPlugIn.ID_MATH_2D_SEGMENT"},
        {39725, "MathematicsPlugIn.ID_MATH_2D_ARC_SECTOR"},       // the arc button
        {39727, "MathematicsPlugIn.ID_MATH_2D_ARC_SECTOR"},       // the arc-sector button
        {39737, "MathematicsPlugIn.ID_MATH_2D_NormalTrilateral"},
        {39738, "MathematicsPlugIn.ID_MATH_2D_NormalPentagon"},
        {39739, "MathematicsPlugIn.ID_MATH_2D_NormalHexagon"},
        {40122, "MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND"},
        {40222, "PhysicsPlugIn.ID_PHYS_TRIANGLE_INCLINE"},
        {40723, "ChemistryPlugIn.ID_CHEM_CUVETTE"},
        {40777, "ChemistryPlugIn.ID_CHEM_EXPRESSIONS_FREEHAND"},  // the chemical formula pen
        {41224, "LiteraturePlugIn.ID_LETTER_BI_HUA"},
        {41731, "CommonPlugIn.ID_UTILITY_TABLE"},
        {42226, "VectorPlugIn.ID_VECTOR_PEN"},
        {42337, "ShapePlugIn.ID_SHAPE_YUN_TU"},
        {42427, "MusicPlugIn.ID_MUSIC_START"},
        {40300, ""},   // physics id without a name
        {39720, ""},   // first id of the block, unnamed
        {42527, ""},
    };
    for (const auto& c : cases) {
        // A new host for each id keeps the log down to the calls of that id alone.
        kptest::RecordingHost host;
        const RouteResult r = RoutePluginCommand(c.id, host);
        const QString sent = QString::fromLatin1(c.sent);
        // An empty text stands for two expectations at once: the result Nothing and an empty log.
        EXPECT_EQ(r, sent.isEmpty() ? RouteResult::Nothing : RouteResult::Sent) << c.id;
        EXPECT_EQ(host.calls, sent.isEmpty() ? QStringList{} : QStringList{u"notify 1 "_qs + sent}) << c.id;
    }
    // The lower-case name comes back unchanged, so a rename matches only the exact spelling.
    EXPECT_EQ(kp::frame::renamedMathematicsCommand(u"id_math_2d_arc"_qs), u"id_math_2d_arc"_qs) << "exact case";
}

// The blocks include both ends and follow each other without a gap: 40220 is still mathematics and
// 40221 is already physics. Ids outside them get an empty prefix. A prefix alone does not mean
// that something is sent, since 39720 has one but no name.
TEST(PluginRoutingTest, PrefixBlocksAndTheirBounds) {
    const struct {
        int32_t id;
        const char* prefix;
    } cases[] = {
        {39719, ""}, {39720, "MathematicsPlugIn."}, {40220, "MathematicsPlugIn."}, {40221, "PhysicsPlugIn."},
        {40721, "PhysicsPlugIn."}, {40722, "ChemistryPlugIn."}, {41222, "ChemistryPlugIn."},
        {41223, "LiteraturePlugIn."}, {41723, "LiteraturePlugIn."}, {41724, "CommonPlugIn."},
        {42224, "CommonPlugIn."}, {42225, "VectorPlugIn."}, {42325, "VectorPlugIn."}, {42326, "ShapePlugIn."},
        {42426, "ShapePlugIn."}, {42427, "MusicPlugIn."}, {42527, "MusicPlugIn."}, {42528, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kp::frame::subjectPrefixOfId(c.id), QString::fromLatin1(c.prefix)) << c.id;
}

TEST(PluginRoutingTest, UnroutedAndUnnamedIds) {
    kptest::RecordingHost host;
    // 42428 lies inside the music block and is still not routed, so its exception has to come
    // before the block's handling. An unnamed id such as 42527 is different: it is taken and ends
    // in Nothing.
    EXPECT_EQ(RoutePluginCommand(42428, host), RouteResult::NotRouted) << "numbered-notation handwriting";
    EXPECT_EQ(RoutePluginCommand(36505, host), RouteResult::NotRouted);
    EXPECT_EQ(RoutePluginCommand(42300, host), RouteResult::Nothing) << "no document";
    // From here the host's refreshPenState succeeds, so the unnamed vector id 42300 changes from
    // Nothing to a repaint.
    host.document = true;
    EXPECT_EQ(RoutePluginCommand(42300, host), RouteResult::PenStateRefreshed);
    EXPECT_EQ(RoutePluginCommand(40300, host), RouteResult::Nothing) << "physics does not repaint";
    // One log covers all five calls, so this also shows that none of them sent a text.
    EXPECT_EQ(host.calls, QStringList{u"pen state"_qs});
}

TEST(PluginRoutingTest, CloudTextsWithoutTableLookup) {
    // The unnamed ids 43168, 43174 and 43198 give Nothing rather than NotRouted: the cloud range
    // takes them without sending.
    const struct {
        int32_t id;
        const char* sent;
    } cases[] = {
        {43169, "cloudPlugin.cloudHome"},  {43170, "cloudPlugin.cloudUp"},    {43171, "cloudPlugin.cloudDown"},
        {43172, "cloudPlugin.cloudLogin"}, {43173, "cloudPlugin.cloudLogout"}, {43168, ""},
        {43174, ""},                       {43198, ""},
    };
    for (const auto& c : cases) {
        kptest::RecordingHost host;
        const RouteResult r = RoutePluginCommand(c.id, host);
        const QString sent = QString::fromLatin1(c.sent);
        EXPECT_EQ(r, sent.isEmpty() ? RouteResult::Nothing : RouteResult::Sent) << c.id;
        EXPECT_EQ(host.calls, sent.isEmpty() ? QStringList{} : QStringList{u"notify 1 "_qs + sent}) << c.id;
    }
}

// Each id is sent twice, first with the aid flag raised and then after the first call has lowered
// it. 37644 therefore sends its aid text and then the plain one.
TEST(PluginRoutingTest, PaintBucketTextsFollowTheAidFlagOnce) {
    kptest::RecordingHost host;
    host.aidFlag = true;
    EXPECT_EQ(kp::frame::RoutePaintBucketCommand(37644, host), RouteResult::Sent);
    EXPECT_FALSE(host.aidFlag);
    kp::frame::RoutePaintBucketCommand(37644, host);
    // Raised again because the first 37644 call used it up; 37645 then goes through the same pair
    // of texts.
    host.aidFlag = true;
    kp::frame::RoutePaintBucketCommand(37645, host);
    kp::frame::RoutePaintBucketCommand(37645, host);
    EXPECT_EQ(kp::frame::RoutePaintBucketCommand(37646, host), RouteResult::NotRouted);
    EXPECT_EQ(host.calls, (QStringList{u"notify 1 PlugInPaintBucket.UIBtnSetParamAid"_qs,
                                       u"notify 1 PlugInPaintBucket.UIBtnSetParam"_qs,
                                       u"notify 1 PlugInPaintBucket.UIBtnSetParam.SETTINGAID"_qs,
                                       u"notify 1 PlugInPaintBucket.UIBtnSetParam.SETTING"_qs}));
}

TEST(PluginButtonsTest, AClickGoesToEveryPlugInOrToTheAidPresentation) {
    // Ids for these names are handed out at run time, so the cases keep the returned values
    // instead of fixed numbers.
    const int32_t ruler = kp::frame::GetOrAssignCommandId(u"MathematicsPlugIn.ID_TOOL_RULER"_qs);
    const int32_t other = kp::frame::GetOrAssignCommandId(u"Gizmo.Shelf"_qs);
    const int32_t pane = kp::frame::GetOrAssignCommandId(u"Gizmo.Pane"_qs);
    ASSERT_TRUE(kp::frame::isPluginButtonId(ruler));
    // With an aid presentation, a name with a subject prefix loses it and goes out with code 0
    // (ID_TOOL_RULER), while another name stays whole with code 1 (Gizmo.Shelf). An attached pane
    // opens its side panel even when the aid presentation is there.
    const struct {
        int32_t id;
        bool aid;
        kp::frame::PluginButtonResult result;
        QString call;
    } cases[] = {
        {ruler, false, kp::frame::PluginButtonResult::Notified, u"notify 1 MathematicsPlugIn.ID_TOOL_RULER"_qs},
        {ruler, true, kp::frame::PluginButtonResult::SwitchedAidModule, u"switch 0 ID_TOOL_RULER aid"_qs},
        {other, true, kp::frame::PluginButtonResult::SwitchedAidModule, u"switch 1 Gizmo.Shelf aid"_qs},
        {other, false, kp::frame::PluginButtonResult::Notified, u"notify 1 Gizmo.Shelf"_qs},
        {pane, true, kp::frame::PluginButtonResult::SidePanel, u"panel %1"_qs.arg(pane)},
        {57000, false, kp::frame::PluginButtonResult::NoName, QString()},
    };
    for (const auto& c : cases) {
        kptest::RecordingHost host;
        host.aid = c.aid;
        // Attached in each case, but it matters only for the id whose name is Gizmo.Pane.
        host.attachedPanes.insert(u"Gizmo.Pane"_qs);
        EXPECT_EQ(kp::frame::OnPluginButtonCommand(c.id, host), c.result) << c.id;
        EXPECT_EQ(host.calls, c.call.isEmpty() ? QStringList{} : QStringList{c.call}) << c.id;
    }
}

// Flag 1 disables and flag 2 checks. Without a builder state a checked button reports 2; with one
// it reports 1, and only if the builder has it checked too. Enabled likewise needs both sides:
// flags 0 with builder 0 is disabled.
TEST(PluginButtonsTest, UIEStateFlagsAndTheBuilderState) {
    const int32_t id = kp::frame::GetOrAssignCommandId(u"Gizmo.Toggle"_qs);
    const struct {
        uint32_t flags;
        int builder;  // -1 none, else 0/1 enabled+checked
        bool enabled;
        int check;
    } cases[] = {
        {0, -1, true, 0}, {1, -1, false, 0}, {2, -1, true, 2}, {3, -1, false, 2},
        {0, 0, false, 0}, {0, 1, true, 0},   {2, 0, false, 0}, {2, 1, true, 1}, {1, 1, false, 1 - 1},
    };
    for (const auto& c : cases) {
        kptest::RecordingHost host;
        host.buttons.insert(u"Gizmo.Toggle"_qs, c.flags);
        CUIManager ui;
        // For -1 the builder is still passed but holds no state for the id, so this is not the
        // null builder case.
        if (c.builder >= 0) {
            ui.Enable(id, c.builder == 1);
            ui.SetCheck(id, c.builder == 1);
        }
        const kp::frame::PluginButtonUI s = kp::frame::OnUpdatePluginButton(id, host, &ui);
        EXPECT_TRUE(s.known);
        EXPECT_EQ(s.enabled, c.enabled) << c.flags << " " << c.builder;
        EXPECT_EQ(s.check, c.check) << c.flags << " " << c.builder;
    }
    kptest::RecordingHost none;
    // This host has no buttons, so pluginButtonState returns false and the state stays unknown
    // although the id has a name.
    EXPECT_FALSE(kp::frame::OnUpdatePluginButton(id, none, nullptr).known) << "no button of that name";
    EXPECT_FALSE(kp::frame::OnUpdatePluginButton(57001, none, nullptr).known) << "no name";
}

// The panel is placed before its tab is selected. A hidden 12044 is replaced by 37203, so 38455
// then logs "panel 37203" and "tab 38455". 38454 also picks a subject tool, while 38429 and 38456
// place a panel under their own id and select no tab.
TEST(PluginButtonsTest, SidePanelTabCommands) {
    const struct {
        int32_t id;
        bool hidden12044;
        QStringList calls;
    } cases[] = {
        {38453, false, {u"panel 12044"_qs, u"tab 38453"_qs}},
        {38454, false, {u"panel 12044"_qs, u"tab 38454"_qs, u"subject MathematicsPlugIn.IDR_GEOMETRY_2D"_qs}},
        {38455, false, {u"panel 12044"_qs, u"tab 38455"_qs}},
        {38455, true, {u"panel 37203"_qs, u"tab 38455"_qs}},
        {38429, true, {u"panel 38429"_qs}},
        {38456, false, {u"panel 38456"_qs}},
    };
    for (const auto& c : cases) {
        kptest::RecordingHost host;
        if (c.hidden12044) host.hidden.insert(12044);
        kp::frame::OnPaneTabCommand(c.id, host);
        EXPECT_EQ(host.calls, c.calls) << c.id;
    }
    kptest::RecordingHost bare;
    // Turning docking off has to stop the command before the panel, not just before the tab.
    bare.docking = false;
    kp::frame::OnPaneTabCommand(38453, bare);
    EXPECT_TRUE(bare.calls.isEmpty()) << "no docking panes: nothing";
    // 38437, 38441 and 38451 lie between accepted ids, so the tab commands are not one unbroken
    // range; 38457 is in and 38458 is out.
    for (int32_t id : {38427, 38437, 38441, 38451, 38458}) EXPECT_FALSE(kp::frame::isPaneTabCommandId(id)) << id;
    for (int32_t id : {38428, 38429, 38453, 38457}) EXPECT_TRUE(kp::frame::isPaneTabCommandId(id)) << id;
}
