/*
 * Forwards the command routines' requests from a running main frame to whatever can carry them
 * out. Plug-in notifications and command enabling go straight to the main-frame object, while
 * pane, tool and pen requests go to the window's own host when it has one. Without that host a
 * call uses the plain window interface if an equivalent exists, and otherwise does nothing or
 * answers false. The object borrows the frame and the window, so both must outlive it.
 */
#include "frame/commands/MainFrameCommandHost.h"

#include "frame/KpFrameWindowSeam.h"
#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/FrameUIState.h"
#include "frame/commands/PluginButtons.h"

namespace kp::frame {

namespace {
constexpr int32_t kSubjectMenu = 12305;  // IDR_MAIN_MENU_SUBJECT
}

// A null window is accepted: dynamic_cast then gives null, so m_own is set only when m_window is.
MainFrameCommandHost::MainFrameCommandHost(CKpMainFrame& mainFrame, KpFrameWindow* window)
    : m_main(mainFrame), m_window(window), m_own(dynamic_cast<FrameCommandHost*>(window)) {}

void MainFrameCommandHost::firePluginNotify(int32_t code, const QString& text) { m_main.Fire_PluginNotify(code, text); }

void MainFrameCommandHost::fireSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* p) {
    // Dropped without an own host. RunPluginTool never gets here in that case, because
    // targetPresentation then reports aid as false.
    if (m_own) m_own->fireSwitchPluginModule(code, text, p);
}

void MainFrameCommandHost::enablePluginCommand(const QString& name, bool enable) {
    m_main.EnableCommand(name, enable ? VARIANT_TRUE : VARIANT_FALSE);
}

IKpPresentation* MainFrameCommandHost::targetPresentation(bool* aid) {
    if (m_own) return m_own->targetPresentation(aid);
    if (aid) *aid = false;
    return m_window ? m_window->currentPresentation() : nullptr;
}

bool MainFrameCommandHost::aidTargetFlag() const { return m_own && m_own->aidTargetFlag(); }
void MainFrameCommandHost::setAidTargetFlag(bool raised) {
    if (m_own) m_own->setAidTargetFlag(raised);
}
bool MainFrameCommandHost::refreshPenState() { return m_own && m_own->refreshPenState(); }

bool MainFrameCommandHost::pluginButtonState(const QString& name, uint32_t* flags) {
    // The own host is asked first; a name it does not know still gets a second chance through the
    // main frame's proxy.
    if (m_own && m_own->pluginButtonState(name, flags)) return true;
    IKpUIElmentProxy* proxy = m_main.pluginButtonProxy(name);
    if (!proxy) return false;
    const uint32_t answer = askButtonState(*proxy);
    if (flags) *flags = answer;
    return true;
}

bool MainFrameCommandHost::isCommandHidden(int32_t id) const {
    // With no builder the command counts as visible, so paneOfTabCommand then stays with its first
    // choice of pane.
    return state().builder ? state().builder->IsCommandHidden(id) : false;
}

bool MainFrameCommandHost::hasDockingPanes() const { return m_own && m_own->hasDockingPanes(); }
bool MainFrameCommandHost::isAttachedPaneWindow(const QString& name) const {
    return m_own && m_own->isAttachedPaneWindow(name);
}
void MainFrameCommandHost::placeSidePanel(int32_t paneId) {
    if (m_own) m_own->placeSidePanel(paneId);
}
bool MainFrameCommandHost::selectResourceTab(int32_t itemData) { return m_own && m_own->selectResourceTab(itemData); }
bool MainFrameCommandHost::selectSubjectTool(const QString& command) {
    return m_own && m_own->selectSubjectTool(command);
}

bool MainFrameCommandHost::setPaneEnableOption(const QString& pane, int option) {
    if (m_own) return m_own->setPaneEnableOption(pane, option);
    return m_window && m_window->hasPane(pane) && m_window->paneAction(pane, QStringLiteral("Enable"), {option});
}

void MainFrameCommandHost::setMainToolbarControlVisible(int32_t id, bool visible) {
    if (m_own) m_own->setMainToolbarControlVisible(id, visible);
    else if (m_window) m_window->setCommandVisible(id, visible);
}

void MainFrameCommandHost::setSubjectMenuVisible(bool visible) {
    if (m_own) m_own->setSubjectMenuVisible(visible);
    else if (m_window) m_window->setCommandVisible(kSubjectMenu, visible);
}

void MainFrameCommandHost::setStatusBarVisible(bool visible) {
    if (m_own) m_own->setStatusBarVisible(visible);
}

FrameUIState& frameUIState() {
    // One object for the whole process, created on the first call; every caller shares and changes
    // the same state.
    static FrameUIState s;
    return s;
}

} // namespace kp::frame
