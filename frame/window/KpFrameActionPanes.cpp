// The frame's action pane (38444) and effects pane (38445): made for the
// derived frame to dock, and fed with the presentation's property owner and
// every slide it activates.
#include "frame/window/KpFrameWnd.h"

#include "frame/LanguageManager.h"
#include "frame/library/panes/PaneAction.h"
#include "frame/library/panes/PaneAnimation.h"

namespace kp::frame {

// The presentation is looked up at each call, not stored, so a pane follows the frame when another
// presentation becomes current. The lambda captures this, so the frame has to outlive the last
// call through the host.
kp::panes::PaneHost CKpFrameWnd::paneHost() {
    kp::panes::PaneHost host;
    host.presentation = [this] { return currentPresentation(); };
    host.language = [] { return languageManager().GetLangID(); };
    return host;
}

// Null until makeActionPane has run, since qobject_cast passes null through.
kp::panes::CPaneAction* CKpFrameWnd::actionPane() const {
    return qobject_cast<kp::panes::CPaneAction*>(m_actionPane.data());
}

kp::panes::CPaneAnimation* CKpFrameWnd::effectsPane() const {
    return qobject_cast<kp::panes::CPaneAnimation*>(m_effectsPane.data());
}

QWidget* CKpFrameWnd::makeActionPane() {
    if (!m_actionPane) {
        auto* pane = new kp::panes::CPaneAction;
        pane->setHost(paneHost());
        pane->setMinimumWidth(200);
        m_actionPane = pane;
    }
    return m_actionPane;
}

// Made once, without a parent; later calls return the same pane, and the one who docks it gives it
// its place in the widget tree.
QWidget* CKpFrameWnd::makeEffectsPane() {
    if (!m_effectsPane) {
        auto* pane = new kp::panes::CPaneAnimation;
        pane->setHost(paneHost());
        pane->setMinimumWidth(200);
        m_effectsPane = pane;
    }
    return m_effectsPane;
}

void CKpFrameWnd::onPropertyOwnerChanged(IUnknown* owner) {
    if (kp::panes::CPaneAction* pane = actionPane()) kp::panes::FeedActionPane(*pane, owner);
}

// A slide that arrives before the pane exists is dropped here, not kept for it.
void CKpFrameWnd::onSlideActivated(IUnknown* slide) {
    if (kp::panes::CPaneAnimation* pane = effectsPane()) kp::panes::FeedEffectsPane(*pane, slide);
}

} // namespace kp::frame
