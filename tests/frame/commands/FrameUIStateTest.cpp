// What SetUIState locks and unlocks, the tool status names and the toolbar
// button size of the board-type adaptation.
#include "frame/UIBuilder.h"
#include "frame/commands/FrameUIState.h"

#include "RecordingHost.h"
#include "support/TempRoot.h"

#include <QFile>

#include <gtest/gtest.h>

using kp::frame::ApplyUIState;
using kp::frame::FrameUIState;

namespace {

// Drives ApplyUIState against a real CUIManager and a recording host, then checks the three places
// its effects land: command states in the manager, lock flags in FrameUIState, and toolbar, pane
// and status bar changes in the host. The rig bundles these three, and a test that needs a clean
// start makes a new one. The remaining tests need no rig: they call the lookup and parsing helpers
// directly, among them the button size read from a configuration file on disk.
struct UIStateRig {
    CUIManager ui;
    FrameUIState state;
    kptest::RecordingHost host;
    UIStateRig() {
        // A pane option is set only for panes the host has, so the fixed ones are registered here.
        // ID_TABS_EFFECTS is added as a pane outside the fixed set, to show whether a call reaches
        // too far.
        for (const QString& p : kp::frame::fixedUIStatePanes()) host.panes.insert(p);
        host.panes.insert(u"ID_TABS_EFFECTS"_qs);
    }
};

} // namespace

TEST(FrameUIStateTest, EmptyListsLockTheFixedSetAndUnlockItAgain) {
    UIStateRig rig;
    // An empty command list and an empty pane list each stand for the fixed set; false locks it
    // and true unlocks it.
    ApplyUIState({}, {}, false, rig.ui, rig.state, rig.host);
    for (int32_t id : {12001, 12500, 12999, 36302, 36801, 36925, 37370, 37691, 41724, 42223, 43044, 43056, 37926,
                       38425, 35516, 35311, 13027, 37203})
        EXPECT_FALSE(rig.ui.GetEnable(id)) << id;
    // 12009 lies between the locked ids 12001 and 12999, so it has to be left out of that range
    // explicitly.
    EXPECT_TRUE(rig.ui.GetEnable(12009)) << "the tab manager stays usable";
    // A null state proves that nothing was recorded for these ids, which a plain "enabled" would
    // not. 12000 and 13000 sit just outside the locked 12001 and 12999.
    for (int32_t outside : {12000, 13000, 36945, 37146, 42224, 43057, 38426})
        EXPECT_EQ(rig.ui.GetCmdUIState(outside), nullptr) << outside;
    // The default of true makes a control that was never reported fail the check; -1 does the same
    // for the panes below, where 0 means locked and 3 unlocked.
    for (int32_t id : kp::frame::subjectToolbarControls()) EXPECT_FALSE(rig.host.toolbarControls.value(id, true)) << id;
    for (const QString& p : kp::frame::fixedUIStatePanes()) EXPECT_EQ(rig.host.paneOptions.value(p, -1), 0) << p.toStdString();
    EXPECT_FALSE(rig.host.paneOptions.contains(u"ID_TABS_EFFECTS"_qs));
    EXPECT_FALSE(rig.host.statusBar);
    EXPECT_TRUE(rig.state.desktopReturnLocked);
    EXPECT_TRUE(rig.state.transparentSlideLocked);
    EXPECT_FALSE(rig.state.itemPlaybackEnabled);
    EXPECT_EQ(rig.state.itemPlaybackCommands, (QList<int32_t>{36830, 36831}));
    // The whole list is compared, so an extra, missing or reordered host call fails too.
    EXPECT_EQ(rig.host.calls, (QStringList{u"enable ContainerPlugIn.UIBtnSetParam 0"_qs,
                                           u"enable PlugInPaintBucket.UIBtnSetParam 0"_qs}));

    rig.host.calls.clear();
    // Unlocking runs on the same rig, so it has to undo the recorded locks; on a new one,
    // untouched defaults could pass for success.
    ApplyUIState({}, {}, true, rig.ui, rig.state, rig.host);
    for (int32_t id : {12001, 12999, 36302, 38425, 35311}) EXPECT_TRUE(rig.ui.GetEnable(id)) << id;
    for (int32_t id : kp::frame::subjectToolbarControls()) EXPECT_TRUE(rig.host.toolbarControls.value(id)) << id;
    for (const QString& p : kp::frame::fixedUIStatePanes()) EXPECT_EQ(rig.host.paneOptions.value(p), 3);
    EXPECT_TRUE(rig.host.statusBar);
    EXPECT_FALSE(rig.state.desktopReturnLocked);
    EXPECT_FALSE(rig.state.transparentSlideLocked);
    EXPECT_TRUE(rig.state.itemPlaybackEnabled);
}

TEST(FrameUIStateTest, NamedCommandsLockJustThemselvesAndTheirState) {
    UIStateRig rig;
    // A different command is stored beforehand, so ending with 36830 alone shows that the list is
    // replaced, not extended.
    rig.state.itemPlaybackCommands = {36831};
    ApplyUIState({u"ID_SLIDE_DELETE"_qs, u"ID_KP_ITEM_PLAYBACK"_qs}, {}, false, rig.ui, rig.state, rig.host);
    EXPECT_FALSE(rig.ui.GetEnable(36509));
    EXPECT_FALSE(rig.ui.GetEnable(36830));
    EXPECT_EQ(rig.ui.GetCmdUIState(36311), nullptr);
    // 12001 belongs to the fixed set. Naming any command drops that whole set, while the empty
    // pane list still falls back to the fixed panes: the two lists are judged separately.
    EXPECT_EQ(rig.ui.GetCmdUIState(12001), nullptr);
    EXPECT_TRUE(rig.state.transparentSlideLocked);
    EXPECT_FALSE(rig.state.desktopReturnLocked);
    EXPECT_EQ(rig.state.itemPlaybackCommands, (QList<int32_t>{36830}));
    EXPECT_FALSE(rig.state.itemPlaybackEnabled);
    EXPECT_EQ(rig.host.calls, (QStringList{u"enable ID_SLIDE_DELETE 0"_qs, u"enable ID_KP_ITEM_PLAYBACK 0"_qs}));
    EXPECT_EQ(rig.host.paneOptions.value(u"ID_TABS_SLIDES"_qs), 0) << "empty pane list: the fixed panes";
}

TEST(FrameUIStateTest, SubjectButtonsAndDesktopReturnByName) {
    const struct {
        const char16_t* name;
        int32_t control;  // main-toolbar control shown or hidden, 0 for none
        bool subjectMenu;
        bool desktopReturn;
    } cases[] = {
        {u"IDR_SUBJECT_MATH_TOOLBAR", 13052, true, false},
        {u"IDR_SUBJECT_ENGLISH_TOOLBAR", 13057, true, false},
        {u"IDR_SHORTCUTS_BIN", 38057, true, false},
        {u"IDR_SUBJECT_LETTER_TOOLBAR", 0, false, false},
        {u"ID_UISTATE_DESKTOP_RETURN", 0, false, true},
        {u"Nobody.Knows", 0, false, false},
    };
    for (const auto& c : cases) {
        // A new rig for each row, since the checks for an empty control map and for the exact pane
        // keys would see what earlier rows left behind.
        UIStateRig rig;
        const QString name = QString::fromUtf16(c.name);
        ApplyUIState({name}, {u"ID_TABS_EFFECTS"_qs, u"NoSuchPane"_qs}, false, rig.ui, rig.state, rig.host);
        if (c.control) EXPECT_FALSE(rig.host.toolbarControls.value(c.control, true)) << name.toStdString();
        else EXPECT_TRUE(rig.host.toolbarControls.isEmpty()) << name.toStdString();
        EXPECT_EQ(rig.host.calls.contains(u"subject menu 0"_qs), c.subjectMenu) << name.toStdString();
        EXPECT_EQ(rig.state.desktopReturnLocked, c.desktopReturn) << name.toStdString();
        // NoSuchPane is not registered in the host and so gets no option. The fixed panes are
        // absent as well, because the pane list is not empty.
        EXPECT_EQ(rig.host.paneOptions.keys(), QList<QString>{u"ID_TABS_EFFECTS"_qs}) << "only the named pane that exists";
    }
}

TEST(FrameUIStateTest, StateTextsOtherThanTrueAndFalseChangeNothing) {
    const struct {
        const char* text;
        int expected;  // 1 true, 0 false, -1 nothing
    } cases[] = {{"TRUE", 1}, {"true", 1}, {"TrUe", 1}, {"FALSE", 0}, {"false", 0},
                 {"", -1},    {"1", -1},   {"yes", -1}, {" TRUE", -1}, {"TRUE;", -1}};
    for (const auto& c : cases) {
        const std::optional<bool> v = kp::frame::parseUIStateText(QString::fromLatin1(c.text));
        // The optional is tested for presence, not for its value, so a parsed false gives 0 and an
        // unrecognised text gives -1. Case is ignored, but blanks are not trimmed.
        EXPECT_EQ(v ? int(*v) : -1, c.expected) << c.text;
    }
}

TEST(FrameUIStateTest, ToolStatusNames) {
    const struct {
        int32_t id;
        // Several ids can share one name, as 37377 and 37108 do; an id without a name gives an
        // empty string.
        const char* name;
    } cases[] = {
        {37377, "ID_ITEM_STROKE_PAI"}, {37108, "ID_ITEM_STROKE_PAI"}, {14799, "IDR_PAINT_TOOLS"},
        {12006, "IDR_ERASE_TOOLS"},    {40777, "ID_CHEM_EXPRESSIONS_FREEHAND"}, {37693, "ID_MEDIASTREAM_START"},
        {38627, "ID_DOCPROCESS_MOUSE_MODE"}, {12313, ""}, {0, ""}, {-1, ""}, {37109 + 100000, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kp::frame::GetToolStatusName(c.id), QString::fromLatin1(c.name)) << c.id;
}

TEST(FrameUIStateTest, ToolbarButtonSizeByBoardTypeAndScreenWidth) {
    using kp::frame::ToolbarButtonSize;
    const struct {
        const char* boardType;
        // The limit is 1440: 1439 gives Small and 1440 gives Large, and only for the exact board
        // type "2".
        int width;
        ToolbarButtonSize size;
    } cases[] = {
        {"2", 1366, ToolbarButtonSize::Small},     {"2", 1920, ToolbarButtonSize::Large},
        {"2", 1440, ToolbarButtonSize::Large},     {"2", 1439, ToolbarButtonSize::Small},
        {"1", 1920, ToolbarButtonSize::Unchanged}, {"", 1366, ToolbarButtonSize::Unchanged},
        {"2x", 1366, ToolbarButtonSize::Unchanged}, {"0x2", 1366, ToolbarButtonSize::Unchanged},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kp::frame::toolbarButtonSizeFor(QString::fromLatin1(c.boardType), c.width), c.size)
            << c.boardType << " " << c.width;
    EXPECT_EQ(kp::frame::boardTypeToolbars().size(), 4);
}

TEST(FrameUIStateTest, BoardTypeFromARealConfigurationFile) {
    using kp::frame::ToolbarButtonSize;
    kptest::TempRoot root;
    const struct {
        const char* xml;  // null: no file
        int width;
        ToolbarButtonSize size;
    } cases[] = {
        {"<Configuration><TypeVision BoardType=\"2\"/></Configuration>", 1366, ToolbarButtonSize::Small},
        {"<Configuration><TypeVision BoardType=\"2\"/></Configuration>", 1920, ToolbarButtonSize::Large},
        {"<Configuration><TypeVision BoardType=\"3\"/></Configuration>", 1366, ToolbarButtonSize::Unchanged},
        {"<Configuration><TypeVision/></Configuration>", 1366, ToolbarButtonSize::Unchanged},
        {"<Configuration/>", 1366, ToolbarButtonSize::Unchanged},
        {"<Other><TypeVision BoardType=\"2\"/></Other>", 1366, ToolbarButtonSize::Unchanged},
        {"<Configuration><TypeVision BoardType=\"2\"", 1366, ToolbarButtonSize::Unchanged},
        {nullptr, 1366, ToolbarButtonSize::Unchanged},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row has its own file name, so the last row's Configure7.xml really is missing and
        // not left over from an earlier row.
        const QString path = root.file(QStringLiteral("Configure%1.xml").arg(n++));
        if (c.xml) {
            // The file object ends with this block, which closes it and flushes the text before
            // boardTypeToolbarSize reads the path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.xml);
        }
        EXPECT_EQ(kp::frame::boardTypeToolbarSize(path, c.width), c.size) << (c.xml ? c.xml : "(no file)");
    }
}

TEST(FrameUIStateTest, CustomizeDialogCategoriesByStyleStateAndMode) {
    // Flattens the categories to text such as "T13147 T13157", so one comparison covers kind, id
    // and order.
    const auto names = [](const QList<kp::frame::CustomizeCategory>& cats) {
        QStringList out;
        for (const auto& c : cats) out << QStringLiteral("%1%2").arg(c.toolbar ? u"T" : u"M").arg(c.barId);
        return out.join(u' ');
    };
    const struct {
        kp::frame::CustomizeOptions options;
        // With all three flags false, 0 lists nine categories, while 12 and 13 drop just M12311.
        const char* categories;
    } cases[] = {
        {{true, false, false, 0}, "T13146"},
        {{true, true, false, 6}, "T13147 T13157"},
        {{false, true, true, 0}, "T13129"},
        {{false, false, true, 0}, "T13101 M12254 M12253 T13103 T13105"},
        {{false, false, false, 0}, "M12301 M12302 M12303 M12304 M12305 M12306 M12307 M12311 M12308"},
        {{false, false, false, 12}, "M12301 M12302 M12303 M12304 M12305 M12306 M12307 M12308"},
        {{false, false, false, 13}, "M12301 M12302 M12303 M12304 M12305 M12306 M12307 M12308"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(kp::frame::customizeCategories(c.options)), QString::fromLatin1(c.categories)) << c.categories;
    // Same options as the first row, now for the fields that the flattened text leaves out.
    const QList<kp::frame::CustomizeCategory> toggled = kp::frame::customizeCategories({true, false, false, 0});
    EXPECT_EQ(toggled.first().nameString, 13002);
    EXPECT_EQ(toggled.first().name, u"Main toolbar"_qs);
    EXPECT_EQ(toggled.first().removedControls, QList<int32_t>{12251});
    EXPECT_EQ(toggled.first().captions.size(), 5);
    const QList<kp::frame::CustomizeCategory> plain = kp::frame::customizeCategories({});
    // Indexes are positions in the returned list, so a category inserted earlier shifts what these
    // two checks look at.
    EXPECT_EQ(plain.at(2).captions, (QList<std::pair<int32_t, QString>>{{36511, u"Background image"_qs}}));
    EXPECT_EQ(plain.at(7).name, u"BrevCloud"_qs);
}
