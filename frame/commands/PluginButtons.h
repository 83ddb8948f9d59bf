// Toolbar and menu buttons that plug-ins add at run time (ids 43802..57373)
// and the side-panel tab commands (ID_TABS_* and ID_SHORTCUTBAR_*).
#pragma once

#include <QString>

#include <cstdint>

class CUIManager;
struct IKpUIElmentProxy;

namespace kp::frame {

class FrameCommandHost;

constexpr int32_t kFirstPluginButtonId = 43802;
constexpr int32_t kLastPluginButtonId = 57373;
bool isPluginButtonId(int32_t id);
// 38428..38457 except 38437, 38441 and 38451, which the dispatcher handles first.
bool isPaneTabCommandId(int32_t id);

// What a plug-in button press did.
enum class PluginButtonResult { NoName, SidePanel, Notified, SwitchedAidModule };
// A click on a plug-in button: its name opens an attached pane window, or
// goes to every plug-in (PluginNotify), or in dual-board mode with the cursor
// over the aid canvas to the aid presentation's plug-ins (SwitchPluginModule;
// the five instruments by their short name with the update-UI code).
PluginButtonResult OnPluginButtonCommand(int32_t id, FrameCommandHost& host);

// The enable and check state of a plug-in button.
struct PluginButtonUI {
    bool known = false;   // false: the request is left alone
    bool enabled = true;
    int check = 0;        // 0 unchecked, 1 checked (builder), 2 checked
};
// The "UIEState" flag word a plug-in button's proxy answers (asked with an
// empty sub-index and the value preset to 0, so a proxy that leaves it
// unset or fails answers 0).
uint32_t askButtonState(IKpUIElmentProxy& proxy);
PluginButtonUI OnUpdatePluginButton(int32_t id, FrameCommandHost& host, const CUIManager* ui);

// The pane a side-panel tab command opens (the resource pane 12044, or 37203
// when 12044 is hidden, for the three shortcut-bar commands).
int32_t paneOfTabCommand(int32_t id, const FrameCommandHost& host);
// Shows the pane of a tab command; the shortcut-bar commands also select the
// resource tab of their id (and the subject tools the geometry entry).
void OnPaneTabCommand(int32_t id, FrameCommandHost& host);

// The five measuring instruments of the maths plug-in (by command text).
bool IsSubjectInstrument(const QString& commandName);
// A plug-in tool chosen: PluginNotify (execute) with its command text, or
// with the aid presentation active, SwitchPluginModule for that presentation
// (an instrument's update by its name after the last full stop).
PluginButtonResult RunPluginTool(const QString& commandName, FrameCommandHost& host);

} // namespace kp::frame
