// The command routines' view of the running main frame: events go out
// through the main-frame object, everything else to the frame window. A frame
// window that implements FrameCommandHost itself receives every call (its
// panes, bars and target presentation); any other window is driven through
// the frame-window seam (panes by name, command visibility).
#pragma once

#include "frame/commands/FrameCommandHost.h"

class CKpMainFrame;

namespace kp::frame {

class KpFrameWindow;
struct FrameUIState;

class MainFrameCommandHost final : public FrameCommandHost {
public:
    MainFrameCommandHost(CKpMainFrame& mainFrame, KpFrameWindow* window);

    void firePluginNotify(int32_t code, const QString& text) override;
    void fireSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation) override;
    void enablePluginCommand(const QString& name, bool enable) override;
    IKpPresentation* targetPresentation(bool* aid) override;
    bool aidTargetFlag() const override;
    void setAidTargetFlag(bool raised) override;
    bool refreshPenState() override;
    bool pluginButtonState(const QString& name, uint32_t* flags) override;
    bool isCommandHidden(int32_t id) const override;
    bool hasDockingPanes() const override;
    bool isAttachedPaneWindow(const QString& name) const override;
    void placeSidePanel(int32_t paneId) override;
    bool selectResourceTab(int32_t itemData) override;
    bool selectSubjectTool(const QString& command) override;
    bool setPaneEnableOption(const QString& pane, int option) override;
    void setMainToolbarControlVisible(int32_t id, bool visible) override;
    void setSubjectMenuVisible(bool visible) override;
    void setStatusBarVisible(bool visible) override;

private:
    CKpMainFrame& m_main;
    KpFrameWindow* m_window;
    FrameCommandHost* m_own;  // the window's own implementation, when it has one
};

// The UI state SetUIState records for the frame's other command handlers.
FrameUIState& frameUIState();

} // namespace kp::frame
