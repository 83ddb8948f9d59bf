/*
 * Takes a command id from its arrival to the handler family that serves it. RouteYoungCommand
 * checks the id's range, then runs the filter, the preparation and the dispatch, and stops at the
 * first step that refuses or takes the command. The lookups work on constant tables and switches
 * and keep no state of their own; what changes at run time is asked of the YoungCommandTarget
 * passed in.
 */
#include "frame/young/YoungCommandRouting.h"

#include "frame/commands/BuiltinCommands.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(youngRoutingLog, "kp.frame.young.routing")

namespace kp::young {

namespace {
using F = YoungFamily;
// The order matters because the search stops at the first match. Single ids stand before the wider
// ranges that also contain them: 12278 must meet PageProperty before Menu (12001 to 13000), and
// 36834 must meet Paste before Item (36803 to 36903). Moving such a row below its range would make
// it unreachable.
constexpr YoungDispatchRow kRows[] = {
    {35543, 35543, F::RecycleBin, false},
    {38441, 38441, F::Nothing, false},
    {37148, 37148, F::TextTool, false},
    {12278, 12278, F::PageProperty, false},
    {35546, 35546, F::Palette, false},
    {35547, 35547, F::PenTube, false},
    {35548, 35548, F::PenList, false},
    {12279, 12279, F::Material, false},
    {35545, 35545, F::PenProperty, false},
    {36834, 36834, F::Paste, false},
    {36835, 36835, F::PasteClear, false},
    {35302, 35331, F::System, false},
    {35332, 35351, F::UIState, false},
    {38428, 38457, F::Pane, false},
    {37147, 37197, F::TextBar, false},
    {42702, 42742, F::TableBar, false},
    {38618, 38647, F::OfficeDocument, false},
    {12001, 13000, F::Menu, false},
    {37926, 38426, F::Tool, false},
    {37198, 37228, F::Library, false},
    {36925, 36945, F::Eraser, false},
    {37370, 37470, F::Selection, false},
    {35516, 35518, F::Undo, false},
    {36503, 36622, F::Slide, false},
    {36303, 36352, F::NewSlide, false},
    {37693, 37723, F::MediaFile, false},
    {37027, 37046, F::SmoothPens, true},
    {37007, 37026, F::BrushPens, true},
    {37067, 37086, F::HighlighterPens, true},
    {37047, 37066, F::LaserPens, true},
    {37087, 37106, F::TexturePens, true},
    {35352, 35401, F::File, false},
    {36803, 36903, F::Item, false},
    {39720, 40220, F::Math, false},
    {42571, 42591, F::Audio, false},
    {42592, 42612, F::Video, false},
    {42660, 42680, F::Flash, false},
    {43044, 43074, F::Visualizer, false},
    {43501, 43801, F::Language, false},
    {43802, 57373, F::PluginButton, false},
    {43137, 43167, F::TrayMouseMode, false},
};

// Both ends belong to the range, so a row with equal ends holds exactly one id.
bool in(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }
} // namespace

std::span<const YoungDispatchRow> youngDispatchTable() { return kRows; }

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const YoungDispatchRow* findYoungDispatchRow(int32_t id) {
    for (const YoungDispatchRow& row : kRows)
        if (in(id, row.first, row.last)) return &row;
    return nullptr;
}

// The order of the tests is the rule: the two ids at the top pass even while the interface is
// disabled or customised, and the writing limits count only once a presentation exists.
bool youngCommandAllowed(int32_t id, const YoungFilterState& s) {
    if (id == 37929 || id == 37949) return true; // screen keyboard, handwriting
    if (s.mainUIDisabled || s.customizing) return false;
    if (!s.hasPresentation || !s.writing) return true;
    // The gap between the two pen ranges, 37047 to 37066, is the laser group. Passing here does
    // not promise a handler: 39720 to 42527 reaches beyond the Math row, which ends at 40220, and
    // an id without a row is still turned down by the dispatch.
    return id == 36926 || id == 36929 || in(id, 37007, 37046) || in(id, 37067, 37106) || id == 37108 || id == 37109 ||
           id == 37371 || in(id, 39720, 42527);
}

bool returnsToWritePanel(int32_t id) {
    switch (id) {
    case 12003: case 12272: case 12275: case 12276: case 12278: case 12279: case 35516: case 35545: case 35546:
    case 35547: case 36504: case 36505: case 36926: case 37371:
        return true;
    default:
        return false;
    }
}

// These ids lie in no row of the dispatch table, so the preparation has to catch them; a new quick
// pen needs its case here.
QuickPen quickPenOf(int32_t id) {
    switch (id) {
    case 42687: return QuickPen::LastStroke;
    case 42688: return QuickPen::Red;
    case 42689: return QuickPen::Black;
    case 42690: return QuickPen::Blue;
    case 42691: return QuickPen::LastEraser;
    default: return QuickPen::None;
    }
}

uint32_t quickPenColour(QuickPen pen) {
    switch (pen) {
    case QuickPen::Red: return 0xFFFF0000u;
    case QuickPen::Black: return 0xFF000000u;
    case QuickPen::Blue: return 0xFF0000FFu;
    // Zero has no alpha, so it cannot be mistaken for the black pen, which is 0xFF000000.
    default: return 0;
    }
}

// The lists are static, so the returned spans stay valid after the call. The 12060 that ends the
// tools list is itself a popup id, and asking again with it gives the shapes.
std::span<const int32_t> youngPopupCommands(int32_t popupId) {
    // New, Open, Save, Save As, Export PDF, Print, Print preview, Exit.
    static constexpr int32_t kFile[] = {35353, 35356, 35354, 35355, 35360, 35366, 35367, 35311};
    // Insert Picture, the resource library, the puzzle library.
    static constexpr int32_t kResources[] = {37210, 37209, 37211};
    // Screen keyboard, screen capture, the screen recorder, the shortcuts, the regular polygon of
    // the maths tools, the document camera, then the shapes as a tear-off popup.
    static constexpr int32_t kTools[] = {37929, 37933, 37931, 38057, 39736, 43045, 12060};
    // The plane shapes the maths plug-in draws.
    static constexpr int32_t kShapes[] = {39721, 39722, 39724, 39728, 39729, 39730, 39732, 39733, 39734, 39735, 39736};
    switch (popupId) {
    case kp::frame::cmd::IDR_PRESCHOOLEDU_FILE: return kFile;
    case kp::frame::cmd::IDR_PRESCHOOLEDU_RESOURCE: return kResources;
    case kp::frame::cmd::IDR_PRESCHOOLEDU_SUB_TOOLS: return kTools;
    case 12060: return kShapes;
    default: return {};
    }
}

QString mathPluginText(const QString& commandName) {
    if (commandName.isEmpty()) return {};
    QString name = commandName;
    // Only the whole name is replaced: ID_MATH_2D_ARC becomes
    // MathematicsPlugIn.ID_MATH_2D_ARC_SECTOR, while other names pass unchanged behind the prefix.
    if (name == u"ID_MATH_2D_ARC") name = QStringLiteral("ID_MATH_2D_ARC_SECTOR");
    if (name == u"ID_MATH_2D_POLYGON") name = QStringLiteral("ID_MATH_2D_NormalPentagon");
    return QStringLiteral("MathematicsPlugIn.") + name;
}

int32_t toolCommandOfModule(uint32_t module, uint32_t branch) {
    switch (module) {
    case 1: return 37028;
    case 2: return 37008;
    case 3: return 37048;
    case 4: return 37108;
    case 5: return 37068;
    case 6: return 37371;
    case 7: return 12006;
    case 8: return 36834;
    case 15: return 37109;
    // Module 16 is the only one where the branch counts: branch 2 gives 36523, and a branch other
    // than 1, 2 or 3 gives 0.
    case 16: return branch == 1 ? 36521 : branch == 2 ? 36523 : branch == 3 ? 36524 : 0;
    case 24: return 37110;
    case 25: return 37088;
    case 27: return 40777;
    default: return 0;
    }
}

// The state is asked of the frame anew for each command, so a change between two commands takes
// effect at once.
bool IsYoungCommandAllowed(YoungCommandTarget& frame, int32_t id) { return youngCommandAllowed(id, frame.filterState()); }

// Returning to the write panel does not end the road: 12278 first brings the panel back, then gets
// false here and goes on to its PageProperty row.
bool PrepareYoungCommand(YoungCommandTarget& frame, int32_t id) {
    if (frame.inDesktopState() && returnsToWritePanel(id)) frame.returnToWritePanel(); // never counts as handling
    const QuickPen pen = quickPenOf(id);
    if (pen == QuickPen::None) return false;
    frame.runQuickPen(pen); // without a presentation: taken, nothing done
    return true;
}

bool DispatchYoungCommand(YoungCommandTarget& frame, int32_t id) {
    const YoungDispatchRow* row = findYoungDispatchRow(id);
    if (!row) {
        if (id != 0) qCInfo(youngRoutingLog) << "command" << id << "is not routed by the young-pupil frame";
        return false;
    }
    // Language ids leave as a message with the id in its last parameter and do not reach
    // runFamily.
    if (row->family == YoungFamily::Language) {
        frame.postToFrame(kLanguageMessage, kLanguageSwitch, intptr_t(id));
        return true;
    }
    // The pen families count as handled without a presentation, so the caller does not take the id
    // for an unknown one.
    if (row->needsPresentation && !frame.hasPresentation()) return true;
    frame.runFamily(row->family, id);
    return true;
}

bool RouteYoungCommand(YoungCommandTarget& frame, int32_t id) {
    if (id <= 0 || id > 0xFFFF) {
        qCInfo(youngRoutingLog) << "command id" << id << "refused";
        return false;
    }
    // The filter must come before the preparation, which already acts on the frame: otherwise a
    // refused command could still leave the desktop or switch the pen.
    if (!IsYoungCommandAllowed(frame, id)) return false;
    if (PrepareYoungCommand(frame, id)) return true;
    return DispatchYoungCommand(frame, id);
}

} // namespace kp::young
