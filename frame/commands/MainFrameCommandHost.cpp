#include "frame/commands/MainFrameCommandHost.h"

#include "frame/KpFrameWindowSeam.h"
#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/FrameUIState.h"

namespace kp::frame {

namespace {
constexpr int32_t kSubjectMenu = 12305;  // IDR_MAIN_MENU_SUBJECT
}

MainFrameCommandHost::MainFrameCommandHost(CKpMainFrame& mainFrame, KpFrameWindow* window)
    : main_(mainFrame), window_(window), own_(dynamic_cast<FrameCommandHost*>(window)) {}

void MainFrameCommandHost::firePluginNotify(int32_t code, const QString& text) { main_.Fire_PluginNotify(code, text); }

void MainFrameCommandHost::fireSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* p) {
    if (own_) own_->fireSwitchPluginModule(code, text, p);
}

void MainFrameCommandHost::enablePluginCommand(const QString& name, bool enable) {
    main_.EnableCommand(name, enable ? VARIANT_TRUE : VARIANT_FALSE);
}

IKpPresentation* MainFrameCommandHost::targetPresentation(bool* aid) {
    if (own_) return own_->targetPresentation(aid);
    if (aid) *aid = false;
    return window_ ? window_->currentPresentation() : nullptr;
}

bool MainFrameCommandHost::aidTargetFlag() const { return own_ && own_->aidTargetFlag(); }
void MainFrameCommandHost::setAidTargetFlag(bool raised) {
    if (own_) own_->setAidTargetFlag(raised);
}
bool MainFrameCommandHost::refreshPenState() { return own_ && own_->refreshPenState(); }

bool MainFrameCommandHost::pluginButtonState(const QString& name, uint32_t* flags) {
    return own_ && own_->pluginButtonState(name, flags);
}

bool MainFrameCommandHost::isCommandHidden(int32_t id) const {
    return state().builder ? state().builder->IsCommandHidden(id) : false;
}

bool MainFrameCommandHost::hasDockingPanes() const { return own_ && own_->hasDockingPanes(); }
bool MainFrameCommandHost::isAttachedPaneWindow(const QString& name) const {
    return own_ && own_->isAttachedPaneWindow(name);
}
void MainFrameCommandHost::placeSidePanel(int32_t paneId) {
    if (own_) own_->placeSidePanel(paneId);
}
bool MainFrameCommandHost::selectResourceTab(int32_t itemData) { return own_ && own_->selectResourceTab(itemData); }
bool MainFrameCommandHost::selectSubjectTool(const QString& command) {
    return own_ && own_->selectSubjectTool(command);
}

bool MainFrameCommandHost::setPaneEnableOption(const QString& pane, int option) {
    if (own_) return own_->setPaneEnableOption(pane, option);
    return window_ && window_->hasPane(pane) && window_->paneAction(pane, QStringLiteral("Enable"), {option});
}

void MainFrameCommandHost::setMainToolbarControlVisible(int32_t id, bool visible) {
    if (own_) own_->setMainToolbarControlVisible(id, visible);
    else if (window_) window_->setCommandVisible(id, visible);
}

void MainFrameCommandHost::setSubjectMenuVisible(bool visible) {
    if (own_) own_->setSubjectMenuVisible(visible);
    else if (window_) window_->setCommandVisible(kSubjectMenu, visible);
}

void MainFrameCommandHost::setStatusBarVisible(bool visible) {
    if (own_) own_->setStatusBarVisible(visible);
}

FrameUIState& frameUIState() {
    static FrameUIState s;
    return s;
}

} // namespace kp::frame
