// The richer controls some command ids stand for in the command bars
// (galleries, colour pop-ups, sliders, combo boxes, the zoom controls), and
// which control notifications the standard frame knows.
#pragma once

#include <QList>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QAction;
class QMenu;
class QWidget;
class QObject;
class QToolBar;

namespace kp::frame {

class CKpMFCMainFrame;

enum class ControlKind {
    Default,          // the bars' plain button
    NoControl,        // a popup id used as a button: nothing of its own
    FontCombo, SizeCombo,
    GalleryPopup,     // a popup holding a gallery (and a button)
    ColorPopup,       // a popup holding a colour selector, a more-colours button and maybe a slider
    LinePopup,        // a popup of line buttons (widths, caps or dash styles) and maybe a slider
    Slider,
    TableSelector,
    StaticText,
    ZoomScrollBar,
};

struct ControlShape {
    ControlKind kind = ControlKind::Default;
    QList<int32_t> children; // the ids of the controls inside a popup, in order
    int32_t width = 0, minimum = 0, maximum = 0, position = 0; // sliders and bars
    QString text;            // static texts
};

// The control of a command id in a bar (toolbarId: the bar being built).
ControlShape controlForCommand(int32_t id, int32_t toolbarId);
// The same for the young-pupil frame's bars: the video volume runs -5000..0 there.
ControlShape youngControlForCommand(int32_t id, int32_t toolbarId);

// What a line button draws and sets: width, dash style and the caps of
// both ends (render-property values: 16 none, 2 round, 1 square, 3
// triangle, 17..20 the anchors); none for other ids.
struct LineButtonValues {
    float width = 0;
    int32_t dash = 0, startCap = 16, endCap = 16;
    bool operator==(const LineButtonValues&) const = default;
};
std::optional<LineButtonValues> lineButtonValues(int32_t id);

// Control notification codes as the bars send them.
enum ControlNotify : int32_t {
    NotifyExecute = 100, NotifySelectionChange = 4096, NotifyEditChange = 4097, NotifyTableState = 4102,
    NotifyScroll = 4103,
};
// True when the frame handles the notification of the control.
bool isKnownControlNotification(int32_t code, int32_t id);

// One notification of a control: a colour (0x00BBGGRR), a slider's
// position, a scroll code (value) with the bar's position, the table
// selector's columns (value) and rows (position), or a text (a font, a
// size, a texture or picture file).
struct ControlNotification {
    int32_t code = 0;
    int32_t id = 0;
    int32_t value = 0;
    int32_t position = 0;
    QString text;
};

// Where a built control reports: its notifications, and the commands of
// its own buttons (more colours, a width, a cap, a dash style).
struct ControlSinks {
    std::function<void(const ControlNotification&)> notify;
    std::function<void(int32_t id)> command;
};
// The popup of a colour, line or table-size control of that shape (null
// for other shapes): colour grids, texture palettes, sliders, line buttons
// drawn with their widths, caps and dashes, the table-size picker (its
// pick as execute with columns and rows, its hover as 4102).
QMenu* makeControlPopup(QWidget* parent, int32_t id, const ControlShape& shape, const ControlSinks& sinks);
// The widget of a combo box, slider, static text or zoom bar control of
// that shape, named "Control<id>" (null for other kinds).
QWidget* makeControlWidget(QWidget* parent, int32_t id, const ControlShape& shape, const ControlSinks& sinks);

// The format a face (37149) or size (37150, points) chosen in the text
// bar's boxes stands for; a size that is no number gives height 0.
struct CharFormat;
CharFormat CharFormatOfChoice(const ControlNotification& note);
// The size boxes (37150) under a window show the format's size.
void ShowSizeInCombos(QWidget* window, const CharFormat& format);

// Runs a known notification on the frame (execute false: only tells
// whether it is known). The frame's gate comes first (CKpMFCMainFrame::OnControlCommand).
bool HandleControlCommand(CKpMFCMainFrame& frame, const ControlNotification& note, bool execute);

// Gives the command's action the popup of its control (colour selectors
// with their transparency slider, pen widths, line caps and dash styles,
// texture palettes), once; true when the command has such a popup. Menus
// and bars share the action, so the popup shows in both.
bool attachCommandPopup(CKpMFCMainFrame& frame, int32_t id);

// Puts a command into a bar as its control: a font or size combo box, a
// slider, a static text or the zoom scroll bar become widgets of the bar;
// any other command is its action (with its popup attached). False when the
// command has neither.
bool addCommandToBar(CKpMFCMainFrame& frame, QToolBar* bar, int32_t toolbarId, int32_t id);

// The bars' slider of a control (named "Control<id>") under a window:
// its position (set without a notification) and its marked part (a loop range).
void SetControlSlider(QWidget* root, int32_t id, int32_t position);
std::optional<int32_t> ControlSliderValue(QWidget* root, int32_t id);
// The marked part is painted as a band of kMarkedRangeColour along the
// slider's groove (nothing when it is empty or reversed).
void SetControlSliderSelection(QWidget* root, int32_t id, int32_t start, int32_t end);
inline constexpr QRgb kMarkedRangeColour = 0xFFF08C00;
std::optional<std::pair<int32_t, int32_t>> ControlSliderSelection(QWidget* root, int32_t id);
// A bar's controls without its separators: how many, and one taken off by its index.
int BarControlCount(QToolBar* bar);
void RemoveBarControl(QToolBar* bar, int index);

// A floating item toolbar (a tool window that never docks nor takes the
// focus) from its resource; `addControl` puts each command in (false: left out, logged).
struct ItemToolBarResource;
QToolBar* MakeItemToolBar(QWidget* window, const ItemToolBarResource& resource,
                          const std::function<bool(QToolBar*, int32_t)>& addControl);
// An item's box on the screen through the canvas widget's view of the page
// (its zoom and scroll) and its screen origin; none without a canvas.
std::optional<QRectF> CanvasBoxOnScreen(QWidget* canvas, const QRectF& box);

// Fills an item menu from its entries (0 a separator; a submenu is its id
// followed by its entries between -1 and -2); `all` gets the command entries
// (named "ItemMenuEntry<id>", the id as data).
void FillItemMenu(QMenu* menu, const QList<int32_t>& entries, QList<QAction*>& all);

// Sets the toolbar zoom controls (scroll bar 43079, percent 43078) of every
// bar from the current zoom.
void UpdateZoomScrollBar(CKpMFCMainFrame& frame);

} // namespace kp::frame
