// The richer controls some command ids stand for in the command bars
// (galleries, colour pop-ups, sliders, combo boxes, the zoom controls), and
// which control notifications the standard frame knows.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QAction;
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

// Sets the toolbar zoom controls (scroll bar 43079, percent 43078) of every
// bar from the current zoom.
void UpdateZoomScrollBar(CKpMFCMainFrame& frame);

} // namespace kp::frame
