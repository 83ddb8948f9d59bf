// The young-pupil command road over a frame that records what it is asked:
// the order of the dispatch table decides, the filter while a pen writes
// and while the interface is disabled, the return from the desktop before
// some commands, the quick pens and the language commands posted one
// message later.
#include "frame/young/YoungCommandRouting.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace kp::young;

namespace {

// Stands in for the frame and writes each action into one shared list, so a test can check order
// as well as content. The questions about state are answered from public fields and leave no
// entry, which lets an empty list mean that nothing was done.
class RecordingFrame : public YoungCommandTarget {
public:
    YoungFilterState state;
    bool desktop = false;
    bool presentation = true;
    QStringList calls;

    YoungFilterState filterState() override { return state; }
    bool inDesktopState() override { return desktop; }
    void returnToWritePanel() override {
        calls << QStringLiteral("write-panel");
        // Clears the flag as a real return would. A test that wants the desktop again has to set
        // it anew.
        desktop = false;
    }
    // The call is recorded even when the answer is false, so a refused quick pen can still be seen
    // in the list.
    bool runQuickPen(QuickPen pen) override {
        calls << QStringLiteral("quick:%1").arg(int(pen));
        return presentation;
    }
    bool hasPresentation() override { return presentation; }
    void runFamily(YoungFamily family, int32_t id) override { calls << QStringLiteral("%1:%2").arg(int(family)).arg(id); }
    void postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        calls << QStringLiteral("post:%1:%2:%3").arg(message).arg(wParam).arg(lParam);
    }
};

// Has to build the same text as runFamily above, since the expected lists are compared with its
// entries.
QString ran(YoungFamily family, int32_t id) { return QStringLiteral("%1:%2").arg(int(family)).arg(id); }

} // namespace

TEST(YoungCommandRouting, TheFirstMatchingRowDecides) {
    // The row count is fixed here, so adding or removing a row fails the test until the cases
    // below have been looked at again.
    ASSERT_EQ(youngDispatchTable().size(), 41u);
    // Ranges in the table overlap, so the order of the rows matters. 37148 lies inside the text
    // bar's 37147..37197 but must reach the text tool; with the wide row first it would be
    // swallowed. The neighbours 37147 and 37197 show that the rest of the range still goes to the
    // bar.
    struct Case {
        int32_t id;
        YoungFamily family;
    } cases[] = {
        {37148, YoungFamily::TextTool},   // not the text bar's 37147..37197
        {37147, YoungFamily::TextBar},    {37197, YoungFamily::TextBar},
        {12278, YoungFamily::PageProperty}, // not the menus 12001..13000
        {12279, YoungFamily::Material},   {12003, YoungFamily::Menu},
        {36834, YoungFamily::Paste},      // not the item commands 36803..36903
        {36835, YoungFamily::PasteClear}, {36803, YoungFamily::Item},
        {35543, YoungFamily::RecycleBin}, {35311, YoungFamily::System},
        {35334, YoungFamily::UIState},    {35360, YoungFamily::File},
        {37028, YoungFamily::SmoothPens}, {37048, YoungFamily::LaserPens},
        {37068, YoungFamily::HighlighterPens}, {43045, YoungFamily::Visualizer},
        {43520, YoungFamily::Language},   {43802, YoungFamily::PluginButton},
        {57373, YoungFamily::PluginButton}, {43140, YoungFamily::TrayMouseMode},
    };
    for (const Case& c : cases) {
        const YoungDispatchRow* row = findYoungDispatchRow(c.id);
        // Stops the test on a missing row, because the next line reads through the pointer.
        ASSERT_TRUE(row) << c.id;
        EXPECT_EQ(row->family, c.family) << c.id;
    }
    // 11999 and 57374 are close to ids that are used, so a range that is one too wide shows up
    // here.
    for (int32_t id : {0, 1, 11999, 57374, 65535}) EXPECT_EQ(findYoungDispatchRow(id), nullptr) << id;

    RecordingFrame frame;
    // An id without a row answers false and leaves no entry; zero, negative numbers and values
    // above 16 bits go the same way.
    EXPECT_FALSE(RouteYoungCommand(frame, 0));
    EXPECT_FALSE(RouteYoungCommand(frame, -5));
    EXPECT_FALSE(RouteYoungCommand(frame, 65535));
    EXPECT_FALSE(RouteYoungCommand(frame, 70000));
    EXPECT_TRUE(frame.calls.isEmpty());
    EXPECT_TRUE(RouteYoungCommand(frame, 37148));
    EXPECT_EQ(frame.calls, QStringList{ran(YoungFamily::TextTool, 37148)});
    // A language command is posted: 10438 with 34 and the id, handled one message later.
    frame.calls.clear();
    EXPECT_TRUE(RouteYoungCommand(frame, 43520));
    EXPECT_EQ(frame.calls, QStringList{u"post:10438:34:43520"_qs});
    // The pen rows need a presentation; without one they answer true and do nothing.
    frame.calls.clear();
    frame.presentation = false;
    EXPECT_TRUE(RouteYoungCommand(frame, 37028));
    EXPECT_TRUE(frame.calls.isEmpty());
}

TEST(YoungCommandRouting, TheFilterWhileAPenWritesOrTheInterfaceIsDisabled) {
    // The other fields keep their defaults, which include a presentation; without one the pen
    // filter does not apply, as `noLesson` shows.
    YoungFilterState writing;
    writing.writing = true;
    for (int32_t id : {37028, 37008, 37068, 37088, 37371, 36926, 36929, 37109, 39736, 42527, 37929, 37949})
        EXPECT_TRUE(youngCommandAllowed(id, writing)) << id;
    // The laser pens' 37048 is refused although the smooth pens' 37028 and the highlighters' 37068
    // pass, so the filter does not treat the pens as one group. Id 0 is refused as well, while an
    // idle frame lets it through.
    for (int32_t id : {37048, 37047, 37066, 0, 35311, 36504, 42528, 12279}) EXPECT_FALSE(youngCommandAllowed(id, writing)) << id;
    YoungFilterState idle;
    for (int32_t id : {0, 37048, 35311}) EXPECT_TRUE(youngCommandAllowed(id, idle)) << id;
    YoungFilterState noLesson = writing;
    noLesson.hasPresentation = false;
    EXPECT_TRUE(youngCommandAllowed(37048, noLesson));
    // Two states, each with a different one of the first two flags off. Either is enough to shut
    // out even 37028, which passes while a pen writes; of the ids tried, 37929 and 37949 still get
    // through.
    for (YoungFilterState off : {YoungFilterState{true, false, true, false}, YoungFilterState{false, true, true, false}}) {
        EXPECT_TRUE(youngCommandAllowed(37929, off));
        EXPECT_TRUE(youngCommandAllowed(37949, off));
        for (int32_t id : {0, 37028, 37371, 35311}) EXPECT_FALSE(youngCommandAllowed(id, off)) << id;
    }
    RecordingFrame frame;
    frame.state = writing;
    // The filter is asked before anything is run, so a refused command answers false and leaves
    // the list empty.
    EXPECT_FALSE(RouteYoungCommand(frame, 37048));
    EXPECT_TRUE(frame.calls.isEmpty());
}

TEST(YoungCommandRouting, SomeCommandsFirstReturnFromTheDesktopAndQuickPensAreTakenWhole) {
    RecordingFrame frame;
    frame.desktop = true;
    EXPECT_TRUE(RouteYoungCommand(frame, 36504));
    // The order matters: the write panel comes back first, and then the slide command runs on it.
    EXPECT_EQ(frame.calls, QStringList({u"write-panel"_qs, ran(YoungFamily::Slide, 36504)}));
    frame.calls.clear();
    // Set again because the return recorded above has cleared it.
    frame.desktop = true;
    EXPECT_TRUE(RouteYoungCommand(frame, 37028));
    EXPECT_EQ(frame.calls, QStringList{ran(YoungFamily::SmoothPens, 37028)}) << "a pen never switches the state";
    EXPECT_TRUE(frame.desktop);

    // Colours are ARGB with full opacity, so red is 0xFFFF0000. The two "last" entries bring no
    // colour of their own and answer 0.
    struct Case {
        int32_t id;
        QuickPen pen;
        uint32_t colour;
    } cases[] = {{42687, QuickPen::LastStroke, 0},   {42688, QuickPen::Red, 0xFFFF0000u}, {42689, QuickPen::Black, 0xFF000000u},
                 {42690, QuickPen::Blue, 0xFF0000FFu}, {42691, QuickPen::LastEraser, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(quickPenOf(c.id), c.pen);
        EXPECT_EQ(quickPenColour(c.pen), c.colour);
        // The desktop flag is still set from the pen command above, yet the list holds one quick
        // entry and no write panel: quick pens do not leave the desktop either.
        frame.calls.clear();
        EXPECT_TRUE(RouteYoungCommand(frame, c.id));
        EXPECT_EQ(frame.calls, QStringList{QStringLiteral("quick:%1").arg(int(c.pen))}) << c.id;
    }
    // Without a presentation they are taken all the same.
    frame.presentation = false;
    // runQuickPen answers false here, but the router still reports the command as taken.
    EXPECT_TRUE(RouteYoungCommand(frame, 42688));
    EXPECT_EQ(quickPenOf(42692), QuickPen::None);
}

TEST(YoungCommandRouting, TheMathsTextsAndTheToolChecks) {
    // Two names are replaced and not just prefixed: the polygon becomes the normal pentagon and
    // the arc the arc sector. The cube keeps its name, and an empty text stays empty and gets no
    // prefix.
    EXPECT_EQ(mathPluginText(u"ID_MATH_2D_POLYGON"_qs), u"MathematicsPlugIn.ID_MATH_2D_NormalPentagon"_qs);
    EXPECT_EQ(mathPluginText(u"ID_MATH_2D_ARC"_qs), u"MathematicsPlugIn.ID_MATH_2D_ARC_SECTOR"_qs);
    EXPECT_EQ(mathPluginText(u"ID_MATH_3D_CUBE"_qs), u"MathematicsPlugIn.ID_MATH_3D_CUBE"_qs);
    EXPECT_EQ(mathPluginText(QString()), QString());
    // The branch matters for module 16, where 1, 2 and 3 lead to three commands and 0 to none. A
    // result of 0 means that no tool is checked.
    struct Case {
        uint32_t module, branch;
        int32_t checked;
    } cases[] = {{1, 0, 37028}, {2, 0, 37008}, {3, 0, 37048}, {5, 0, 37068}, {6, 0, 37371}, {7, 0, 12006},
                 {16, 1, 36521}, {16, 2, 36523}, {16, 3, 36524}, {16, 0, 0}, {25, 0, 37088}, {27, 0, 40777},
                 {29, 0, 0},     {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(toolCommandOfModule(c.module, c.branch), c.checked) << c.module << "/" << c.branch;
}
