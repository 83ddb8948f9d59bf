// The command road of the young-pupil frame: every command id passes the
// filter, the preparation (the return from the desktop and the quick pens)
// and then the dispatch table of id ranges, first match wins. The tables are
// data; the frame is reached through YoungCommandTarget, which the frame
// implements and tests record.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace kp::young {

// The handler families of the dispatch table.
enum class YoungFamily : int {
    RecycleBin, Nothing, TextTool, PageProperty, Palette, PenTube, PenList, Material, PenProperty, Paste, PasteClear,
    System, UIState, Pane, TextBar, TableBar, OfficeDocument, Menu, Tool, Library, Eraser, Selection, Undo, Slide,
    NewSlide, MediaFile, SmoothPens, BrushPens, HighlighterPens, LaserPens, TexturePens, File, Item, Math, Audio, Video,
    Flash, Visualizer, Language, PluginButton, TrayMouseMode,
};

struct YoungDispatchRow {
    int32_t first, last;
    YoungFamily family;
    bool needsPresentation; // the handler runs only with a presentation (the answer is true either way)
};

// The 41 rows in their order.
std::span<const YoungDispatchRow> youngDispatchTable();
// The first row that holds the id; null for none (id 0 among them).
const YoungDispatchRow* findYoungDispatchRow(int32_t id);

// What the filter reads of the frame.
struct YoungFilterState {
    bool mainUIDisabled = false; // the UI builder has the main interface disabled
    bool customizing = false;    // the command bars are being customised
    bool hasPresentation = true;
    bool writing = false; // a pen writes
};
// The command filter: the screen keyboard and handwriting always; nothing
// while the interface is disabled or customised; everything without a
// presentation or while no pen writes; while a pen writes only the erasers,
// the pen groups (not the laser), the freehand shapes, select and the
// subject and plug-in tools.
bool youngCommandAllowed(int32_t id, const YoungFilterState& state);
// The commands that first bring the frame back from the desktop to the write panel.
bool returnsToWritePanel(int32_t id);

// The quick pen commands 42687..42691.
enum class QuickPen { None, LastStroke, Red, Black, Blue, LastEraser };
QuickPen quickPenOf(int32_t id);
// The opaque ARGB colour of a quick pen (0 for those without one).
uint32_t quickPenColour(QuickPen pen);

// The text the maths plug-in is told for a maths command's name
// ("MathematicsPlugIn." + name; the arc is the arc sector, the polygon the
// regular pentagon); empty for an empty name.
QString mathPluginText(const QString& commandName);
// The command the idle update checks for the tool of the pen in use
// (module, branch); 0 for none.
int32_t toolCommandOfModule(uint32_t module, uint32_t branch);

// The commands of the Window panel's popups: 12272 the file commands,
// 12275 the resources, 12276 the tools (with the tear-off popup of the
// shapes, 12060); empty for other ids. An entry that is a popup id opens
// that popup as a submenu.
std::span<const int32_t> youngPopupCommands(int32_t popupId);

// What the road needs of the frame.
class YoungCommandTarget {
public:
    virtual ~YoungCommandTarget() = default;
    virtual YoungFilterState filterState() = 0;
    virtual bool inDesktopState() = 0;
    virtual void returnToWritePanel() = 0;
    // The quick pens on every pen of the presentation; false without one.
    virtual bool runQuickPen(QuickPen pen) = 0;
    virtual bool hasPresentation() = 0;
    virtual void runFamily(YoungFamily family, int32_t id) = 0;
    // Posts a message to the frame (the language commands: 10438 with 34 and the id).
    virtual void postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

inline constexpr uint32_t kLanguageMessage = 10438;
inline constexpr uintptr_t kLanguageSwitch = 34;

bool IsYoungCommandAllowed(YoungCommandTarget& frame, int32_t id);
// True when the preparation took the command whole (a quick pen).
bool PrepareYoungCommand(YoungCommandTarget& frame, int32_t id);
// True when a row of the table took the id.
bool DispatchYoungCommand(YoungCommandTarget& frame, int32_t id);
// Filter, preparation, dispatch: false for a refused or unknown id.
bool RouteYoungCommand(YoungCommandTarget& frame, int32_t id);

} // namespace kp::young
