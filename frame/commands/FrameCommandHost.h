// What the frame's command routines need of the frame window and the
// main-frame object. The frame window implements it (every hook has a
// harmless default, so a window without toolbars or panes still works) and
// hands itself to the routines of frame/commands.
#pragma once

#include <QString>

#include <cstdint>

struct IKpPresentation;

namespace kp::frame {

class FrameCommandHost {
public:
    virtual ~FrameCommandHost() = default;

    // --- events of the main-frame object (_IMainFrameWindowEvents)
    // PluginNotify(code, text) to every connected sink, in connection order.
    virtual void firePluginNotify(int32_t code, const QString& text) { (void)code; (void)text; }
    // SwitchPluginModule(code, text, presentation).
    virtual void fireSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation) {
        (void)code; (void)text; (void)presentation;
    }
    // IKpMainFrame::EnableCommand(name, enable) for a plug-in command.
    virtual void enablePluginCommand(const QString& name, bool enable) { (void)name; (void)enable; }

    // --- target presentation: in dual-board mode the aid presentation while
    // the cursor lies over its visible canvas (aid true), else the current one.
    virtual IKpPresentation* targetPresentation(bool* aid) {
        if (aid) *aid = false;
        return nullptr;
    }
    // The frame's aid-target flag (raised by the dual-board plug-in).
    virtual bool aidTargetFlag() const { return false; }
    virtual void setAidTargetFlag(bool raised) { (void)raised; }
    // Repaints the pen-state overlay of the active document; false without a
    // document whose module list can be obtained.
    virtual bool refreshPenState() { return false; }

    // The "UIEState" flag word of the plug-in button of this name (bit 0
    // disabled, bit 1 checked); false when no plug-in button has the name.
    virtual bool pluginButtonState(const QString& name, uint32_t* flags) { (void)name; (void)flags; return false; }
    // The UI builder hides the command (its hidden-command lists).
    virtual bool isCommandHidden(int32_t id) const { (void)id; return false; }

    // --- side panel and panes
    virtual bool hasDockingPanes() const { return false; }
    // True when a plug-in attached a window to the pane of this name.
    virtual bool isAttachedPaneWindow(const QString& name) const { (void)name; return false; }
    // Shows the side panel with the pane of this id.
    virtual void placeSidePanel(int32_t paneId) { (void)paneId; }
    // Selects the resource tab whose item data equals the id; false without tabs.
    virtual bool selectResourceTab(int32_t itemData) { (void)itemData; return false; }
    // Selects an entry of the subject-tool tree; false without the tree.
    virtual bool selectSubjectTool(const QString& command) { (void)command; return false; }
    // Sets a pane's enable option (3 enabled, 0 disabled); false without the pane.
    virtual bool setPaneEnableOption(const QString& pane, int option) { (void)pane; (void)option; return false; }

    // --- bars
    virtual void setMainToolbarControlVisible(int32_t id, bool visible) { (void)id; (void)visible; }
    virtual void setSubjectMenuVisible(bool visible) { (void)visible; }
    virtual void setStatusBarVisible(bool visible) { (void)visible; }
};

} // namespace kp::frame
