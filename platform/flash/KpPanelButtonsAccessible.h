// The buttons a movie panel paints itself (the young-pupil panels' controls,
// the tool tray's items) as assistive technology sees them: without this a
// screen reader (or a switch-access tool, or an outside test) finds one
// nameless area. Each button is a push button named by its text, at its
// place on the screen, whose "press" action does what a click does.
#pragma once

namespace kp::flash {

// Makes Qt's accessibility describe every panel with painted buttons so;
// called by the first such panel made (later calls do nothing).
void InstallPanelButtonsAccessibility();

} // namespace kp::flash
