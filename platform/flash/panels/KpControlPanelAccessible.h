// The buttons of a control panel as assistive technology sees them: the
// panel paints its controls itself, so without this a screen reader (or a
// switch-access tool, or an outside test) finds one nameless area. Each
// control is a push button named by its text, at its place on the screen,
// whose "press" action sends its command as a click does.
#pragma once

namespace kp::flash {

// Makes Qt's accessibility describe every control panel so; called once by
// the first panel made (later calls do nothing).
void InstallControlPanelAccessibility();

} // namespace kp::flash
