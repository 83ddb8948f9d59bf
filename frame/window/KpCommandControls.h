// The richer controls some command ids stand for in the command bars
// (galleries, colour pop-ups, sliders, combo boxes, the zoom controls), and
// which control notifications the standard frame knows.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace kp::frame {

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

// Control notification codes as the bars send them.
enum ControlNotify : int32_t {
    NotifyExecute = 100, NotifySelectionChange = 4096, NotifyEditChange = 4097, NotifyTableState = 4102,
    NotifyScroll = 4103,
};
// True when the frame handles the notification of the control.
bool isKnownControlNotification(int32_t code, int32_t id);

} // namespace kp::frame
