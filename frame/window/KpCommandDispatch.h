// Which handler family of the standard frame a command id goes to: one
// table of id ranges, tested from top to bottom (the first matching row
// decides, so a single id inside a later block wins over the block). The
// standard frame owns one registry of the families' handlers
// (FrameCommandRegistry): its own families and those of the parts that own
// them (the document, slide, item and pen commands) are registered when the
// frame is made; a family without a handler logs the id and does nothing,
// and its commands are greyed.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace kp::frame {

class CKpMFCMainFrame;

enum class CommandFamily : uint8_t {
    None, // not handled (0)
    CustomizeUI, UserManager, PenSetup, StretchToolBar, System, UIState, Pane, FrameBar, SubjectToolBar,
    Subject, RecycleBin, PasteTool, PasteClear, TextKeyboard, ItemTool, ItemEdit, ItemDelete, Tool, Image,
    Audio, Video, Flash, Text, Table, Cloud, Geometry2D, NoEffect, MathExpression, ChemExpression, PluginCommand,
    Record, DocProcess, SlideNew, SlideBackground, Slide, SlideShow, ThumbnailMultiSelect, RenderProperty,
    BrushPen, DefaultPen, LaserPen, HighlighterPen, TexturePen, BambooPen, ShapeRecognizer, GestureTool,
    PresetPen, UndoRedo, File, MediaStream, DeviceSetup, PenSwitch, Voting, Visualizer, Popup, Language,
    PluginButton, TrayMouseMode, RecentFile,
    ElectromagneticPenStyle, // the pen styles of electromagnetic boards
    ActionButton,            // a new action button on the current page
};

struct CommandRange {
    int32_t first, last;
    CommandFamily family;
    const char* pluginPrefix; // the plug-in blocks' text prefix, else null
};

// The rows in their order.
const std::vector<CommandRange>& standardCommandRanges();
// The first row holding the id (family None when no row does).
const CommandRange& commandRangeOf(int32_t id);
inline CommandFamily commandFamilyOf(int32_t id) { return commandRangeOf(id).family; }
// The family's name for log lines ("File", "Slide", ...).
QString commandFamilyName(CommandFamily family);

// The families whose handler needs the frame's current presentation (the pen blocks).
bool familyNeedsPresentation(CommandFamily family);

// A handler of one family: the frame and the command id.
using FrameCommandHandler = std::function<void(CKpMFCMainFrame& frame, int32_t id)>;

// The handlers of one frame, by family.
class FrameCommandRegistry {
public:
    // Registers the handler of a family (null removes it).
    void set(CommandFamily family, FrameCommandHandler handler);
    // The family's handler, or an empty one.
    const FrameCommandHandler& handler(CommandFamily family) const;

private:
    QHash<int, FrameCommandHandler> m_handlers;
};

// The routine that closes every document (asking whether to save), which
// the file commands bring: answers 1 when closed, 2 when cancelled.
using CloseAllDocumentsHandler = std::function<int(CKpMFCMainFrame& frame, bool fullClose, bool force)>;
void setCloseAllDocumentsHandler(CloseAllDocumentsHandler handler);
const CloseAllDocumentsHandler& closeAllDocumentsHandler();

// Insert > Question...: the first id of the voting block, the question wizard.
constexpr int32_t kInsertQuestion = 42743;

// Quick commands (fixed ids outside the command-name table).
constexpr int32_t ID_QUICK_COPY = 42682;
constexpr int32_t ID_QUICK_CUT = 42683;
constexpr int32_t ID_QUICK_PASTE = 42684;
constexpr int32_t ID_QUICK_SELECT_ALL = 42685;
constexpr int32_t ID_QUICK_ERASE = 42686;
constexpr int32_t ID_QUICK_PREVIOUS_PEN = 42687;
constexpr int32_t ID_QUICK_PEN_RED = 42688;
constexpr int32_t ID_QUICK_PEN_BLACK = 42689;
constexpr int32_t ID_QUICK_PEN_BLUE = 42690;
constexpr int32_t ID_QUICK_PREVIOUS_ERASER = 42691;

// The commands that pass the gate while a pen is writing.
bool passesWhileWriting(int32_t id);

} // namespace kp::frame
