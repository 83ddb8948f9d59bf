/*
 * Decides where a press on a plug-in button or side-panel tab goes, and which state such a button
 * shows. A press is resolved from id to command name, then to a pane, a broadcast or the aid
 * presentation; RunPluginTool is the second half of that path and can be entered with a name
 * alone. The button state merges the plug-in's flag word with what the UI manager keeps. All
 * effects go through the host, and no state is held here between calls.
 */
#include "frame/commands/PluginButtons.h"

#include "frame/KpCommandNames.h"
#include "frame/UIBuilder.h"
#include "frame/commands/FrameCommandHost.h"
#include "frame/commands/PluginRouting.h"
#include "interfaces/IKpUIElmentProxy.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(buttonsLog, "kp.frame.buttons")

namespace kp::frame {

namespace {
constexpr int32_t kShortcutMaterial = 38453;
constexpr int32_t kShortcutSubjectTool = 38454;
constexpr int32_t kShortcutObjectTemplates = 38455;
constexpr int32_t kResourcePane = 12044;
constexpr int32_t kResourcePaneFallback = 37203;
} // namespace

bool IsSubjectInstrument(const QString& name) {
    static const QStringList instruments = {
        QStringLiteral("MathematicsPlugIn.ID_TOOL_4545TRIANGLE"), QStringLiteral("MathematicsPlugIn.ID_TOOL_PROTRACTOR"),
        QStringLiteral("MathematicsPlugIn.ID_TOOL_COMPASS"),      QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"),
        QStringLiteral("MathematicsPlugIn.ID_TOOL_3060TRIANGLE"),
    };
    return instruments.contains(name);
}

bool isPluginButtonId(int32_t id) { return id >= kFirstPluginButtonId && id <= kLastPluginButtonId; }

bool isPaneTabCommandId(int32_t id) {
    return id >= 38428 && id <= 38457 && id != 38437 && id != 38441 && id != 38451;
}

PluginButtonResult OnPluginButtonCommand(int32_t id, FrameCommandHost& host) {
    const QString name = GetCommandNameById(id);
    if (name.isEmpty()) {
        qCDebug(buttonsLog) << "plug-in button" << id << "has no name";
        return PluginButtonResult::NoName;
    }
    // Tested before the tool route, so a name that belongs to an attached pane places the panel
    // and is never sent to a plug-in.
    if (host.isAttachedPaneWindow(name)) {
        host.placeSidePanel(id);
        return PluginButtonResult::SidePanel;
    }
    return RunPluginTool(name, host);
}

PluginButtonResult RunPluginTool(const QString& name, FrameCommandHost& host) {
    bool aid = false;
    IKpPresentation* target = host.targetPresentation(&aid);
    if (!aid) {
        host.firePluginNotify(pluginExecute, name);
        return PluginButtonResult::Notified;
    }
    // The ruler, for example, goes out as "ID_TOOL_RULER" with pluginUpdateUI, while any other
    // tool keeps its full dotted name and pluginExecute.
    if (IsSubjectInstrument(name))
        host.fireSwitchPluginModule(pluginUpdateUI, name.mid(name.lastIndexOf(u'.') + 1), target);
    else
        host.fireSwitchPluginModule(pluginExecute, name, target);
    return PluginButtonResult::SwitchedAidModule;
}

uint32_t askButtonState(IKpUIElmentProxy& proxy) {
    intptr_t value = 0;
    // A failed query answers 0, which OnUpdatePluginButton reads as neither disabled nor checked
    // by the plug-in.
    if (FAILED(proxy.GetParameter(QStringLiteral("UIEState"), QString(), &value))) return 0;
    return static_cast<uint32_t>(value);
}

PluginButtonUI OnUpdatePluginButton(int32_t id, FrameCommandHost& host, const CUIManager* ui) {
    PluginButtonUI result;
    const QString name = GetCommandNameById(id);
    if (name.isEmpty()) return result;
    uint32_t flags = 0;
    if (!host.pluginButtonState(name, &flags)) return result;
    result.known = true;
    const CUIManager::CmdUIState* kept = ui ? ui->GetCmdUIState(id) : nullptr;
    // Bit 0 disables the button whatever the UI manager keeps; with the bit clear the kept state
    // decides, and without one the button is enabled.
    result.enabled = (flags & 1u) ? false : (kept ? kept->enabled : true);
    // Bit 1 asks for a check, but a kept state can overrule it. Flags of 2 give 2 with no kept
    // state, 1 if that is checked and 0 if it is not.
    result.check = (flags & 2u) ? (kept ? (kept->checked ? 1 : 0) : 2) : 0;
    return result;
}

int32_t paneOfTabCommand(int32_t id, const FrameCommandHost& host) {
    if (id == kShortcutMaterial || id == kShortcutSubjectTool || id == kShortcutObjectTemplates)
        return host.isCommandHidden(kResourcePane) ? kResourcePaneFallback : kResourcePane;
    return id;
}

void OnPaneTabCommand(int32_t id, FrameCommandHost& host) {
    if (!host.hasDockingPanes()) return;
    host.placeSidePanel(paneOfTabCommand(id, host));
    // The tab is chosen by the command id, not by the pane. With 12044 hidden, 38454 places pane
    // 37203, selects tab 38454 and then the geometry tool.
    if (id == kShortcutMaterial || id == kShortcutSubjectTool || id == kShortcutObjectTemplates) {
        host.selectResourceTab(id);
        if (id == kShortcutSubjectTool) host.selectSubjectTool(QStringLiteral("MathematicsPlugIn.IDR_GEOMETRY_2D"));
    }
}

} // namespace kp::frame
