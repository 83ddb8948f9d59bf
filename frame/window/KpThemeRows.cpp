/*
 * Turns the state of a command bar control into a row or column of its theme picture, by plain
 * tests with no stored state. In the two split button functions the order of the tests is the
 * rule: a part disabled on its own comes first, then a fully disabled control, then the popped,
 * checked, pressed and hot cases. Both parts share one state, so the row of one also depends on
 * whether the other is hot.
 */
#include "frame/window/KpThemeRows.h"

namespace kp::frame::theme {
namespace {
bool hot(const SplitControlState& s) { return s.selected != 0; }
bool keyboard(const SplitControlState& s) { return s.selected == 2 || s.selected == 3; }
bool keyboardPress(const SplitControlState& s) { return s.pressed == 2 || s.pressed == 3; }
} // namespace

int splitCommandRow(const SplitControlState& s) {
    const bool pressed = s.pressed != 0;
    if (s.enabled == 5 && (hot(s) || pressed || s.popped)) return 4;
    if (s.enabled == 0) return keyboard(s) ? 5 : -1;
    if (s.checked) {
        if (s.popped) return 5;
        if (!hot(s) && !pressed) return 2;
        if (hot(s) && !pressed) return 3;
        if (keyboardPress(s) || hot(s)) return 1;
        return 2; // pressed while not hot
    }
    if (s.popped) return 5;
    if (pressed && (keyboardPress(s) || hot(s))) return 1;
    // Hot on this part (4) gives row 0; hot elsewhere, such as 5 on the arrow, gives row 5.
    if (hot(s) && !pressed) return s.selected == 4 ? 0 : 5;
    if (pressed) return 5;
    return -1;
}

int splitArrowRow(const SplitControlState& s) {
    const bool pressed = s.pressed != 0;
    if (s.enabled == 4 && (hot(s) || pressed || s.popped)) return 3;
    if (s.enabled == 0) return keyboard(s) ? 4 : -1;
    if (s.popped) return 2;
    if (s.checked && !hot(s) && !pressed) return 2;
    if (pressed && (keyboardPress(s) || hot(s))) return 0;
    if (hot(s) && !pressed) return s.selected == 5 ? 0 : 4;
    if (pressed) return 4;
    return -1;
}

int groupedStripRow(int row) { return row < 0 ? 0 : row + 1; }

int menuSplitItemRow(int height, bool enabled, const SplitControlState& s) {
    // A height of 33 still gives -1; 34 is the first that paints.
    if (height <= 33 || !enabled) return -1;
    if (!hot(s)) return 0;
    if (s.selected == 4 || (keyboard(s) && !s.popped)) return 2;
    return 1;
}

int menuSplitDropDownRow(bool enabled, const SplitControlState& s) {
    if (!hot(s) || !enabled) return 0;
    return s.popped ? 2 : 1;
}

int statusSwitchRow(const SwitchState& s) {
    if (!s.enabled) return 5;
    if (s.pressed) return 2;
    if (s.checked) return s.hot ? 4 : 3;
    return s.hot ? 1 : 0;
}

int statusSwitchColumn(int index, int count, bool rightToLeft) {
    int column = 1;
    if (count <= 1) column = 3;
    else if (index <= 0) column = 0;
    else if (index >= count - 1) column = 2;
    return rightToLeft ? 3 - column : column;
}

int statusSwitchPaneWidth(int count) { return count <= 0 ? 0 : 28 * count + 1; }

} // namespace kp::frame::theme
