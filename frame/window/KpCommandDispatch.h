// Which handler family of the standard frame a command id goes to: one
// table of id ranges, tested from top to bottom (the first matching row
// decides, so a single id inside a later block wins over the block). The
// families' handlers are registered by the parts of the frame that own them
// (the document, slide, item and pen commands); a family without a handler
// logs the id and does nothing.
#pragma once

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
// Registers the handler of a family (null puts back the frame's own or the logging default).
void setFrameCommandHandler(CommandFamily family, FrameCommandHandler handler);
const FrameCommandHandler& frameCommandHandler(CommandFamily family);

// The routine that closes every document (asking whether to save), which
// the file commands bring: answers 1 when closed, 2 when cancelled.
using CloseAllDocumentsHandler = std::function<int(CKpMFCMainFrame& frame, bool fullClose, bool force)>;
void setCloseAllDocumentsHandler(CloseAllDocumentsHandler handler);
const CloseAllDocumentsHandler& closeAllDocumentsHandler();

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
