// Which row of a theme picture the command bars paint for a control in a
// given state: split buttons on toolbars (command part and arrow part),
// split items in popup bars, and the status bar's switches. -1 means the
// part paints nothing.
#pragma once

namespace kp::frame::theme {

struct SplitControlState {
    // 0 not hot, 1 hot, 2 or 3 selected from the keyboard, 4 hot on the
    // command part, 5 hot on the arrow part.
    int selected = 0;
    // 0 not pressed; any other value pressed (2 and 3 are keyboard presses).
    int pressed = 0;
    bool checked = false;
    bool popped = false;
    // 0 disabled, 1 enabled, 4 only the command part, 5 only the arrow part.
    int enabled = 1;
};

// Row of the command-part picture (6 rows), -1 for none.
int splitCommandRow(const SplitControlState& s);
// Row of the arrow-part picture (5 rows), -1 for none.
int splitArrowRow(const SplitControlState& s);
// The grouped-strip pictures carry an idle row on top: the row shifts by
// one, and a part without a row shows the idle row.
int groupedStripRow(int row);

// A split item in a popup bar: -1 when the item paints no command-part
// picture (30 pixels high or less, or disabled).
int menuSplitItemRow(int height, bool enabled, const SplitControlState& s);
int menuSplitDropDownRow(bool enabled, const SplitControlState& s);

struct SwitchState {
    bool enabled = true;
    bool pressed = false;
    bool checked = false;
    bool hot = false;
};
// Row of the status-bar switch picture (6 rows).
int statusSwitchRow(const SwitchState& s);
// Column of the switch picture: 0 first, 1 middle, 2 last, 3 single;
// mirrored for a right-to-left status bar.
int statusSwitchColumn(int index, int count, bool rightToLeft);
// Layout width of a switch pane: 28 pixels a switch, the last one 29.
int statusSwitchPaneWidth(int count);

} // namespace kp::frame::theme
