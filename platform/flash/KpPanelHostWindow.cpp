/*
 * Sits between a movie panel and its owner as event filter and signal receiver, turning commands
 * and left-button input into numbered calls of one report function. SetPanel attaches and Detach
 * undoes every hook, including the report, so SetReport has to follow SetPanel. The throttle state
 * lives here and is reached from the panel through its frame gate.
 */
#include "platform/flash/KpPanelHostWindow.h"

#include <QEvent>
#include <QMouseEvent>

namespace kp::flash {

namespace {

// Position (10, 20) packs to 20 * 65536 + 10 = 1310730. A drag off the panel can give negative
// values, which keep their low 16 bits: -1 becomes 0xFFFF, so a reader must sign-extend each half.
uint32_t packedPosition(const QPoint& p) {
    return (uint32_t(p.x()) & 0xFFFFu) | ((uint32_t(p.y()) & 0xFFFFu) << 16);
}

// Codes 22 to 24 are left out because the mouse reports use them, and 0 must stay unused because
// CommandCode returns it for unknown names. Two callbacks share code 21.
const KpCommandCode kCommands[] = {
    {"onAppendEffect", 1},
    {"onRemoveAllEffect", 2},
    {"onRemoveEffect", 3},
    {"onMenuItemClick", 4},
    {"onSelectPen", 5},
    {"onCustomPen", 6},
    {"onPentubeClose", 7},
    {"onCustomColor", 8},
    {"onSaveCustomColor", 9},
    {"onSelectColor", 10},
    {"onClosePalette", 11},
    {"onHideEffectSprite", 12},
    {"onGetSpriteInfoCallback", 20},
    {"onRemoveAllEffectCallback", 21},
    {"onRemoveEffectCallback", 21},
    {"onUnlockScreen", 25},
    {"OnSlideShowOver", 26},
    {"onGetItemStatus", 27},
};

bool withoutText(int code) {
    return code == 2 || code == 3 || code == 25;
}

} // namespace

const KpCommandCode* KpMovieCommands::table() {
    return kCommands;
}

std::size_t KpMovieCommands::count() {
    return std::size(kCommands);
}

CKpPanelHostWindow::CKpPanelHostWindow() = default;

CKpPanelHostWindow::~CKpPanelHostWindow() {
    // The panel may outlive this object, and its frame gate captures this, so the hooks must go
    // first.
    Detach();
}

int CKpPanelHostWindow::CommandCode(const QString& command) const {
    const int code = LookupCommand(KpMovieCommands::table(), KpMovieCommands::count(), command);
    return code < 0 ? 0 : code;
}

void CKpPanelHostWindow::Detach() {
    m_report = nullptr;
    if (!m_panel) return;
    m_panel->removeEventFilter(this);
    disconnect(m_panel.data(), nullptr, this, nullptr);
    m_panel->frameGate = nullptr;
    // A grab left in place would keep sending all mouse input to a panel that is no longer hosted.
    if (QWidget::mouseGrabber() == m_panel.data()) m_panel->releaseMouse();
    m_panel = nullptr;
}

void CKpPanelHostWindow::SetPanel(CKpMoviePanel* panel, bool throttled) {
    Detach();
    m_panel = panel;
    if (!panel) return;
    panel->installEventFilter(this);
    connect(panel, &CKpMoviePanel::FsCommand, this, &CKpPanelHostWindow::onCommand);
    if (throttled)
        panel->frameGate = [this] { return m_throttle.OnPaint(CurrentSecondText()) == KpPaintThrottle::Paint::Drawn; };
}

void CKpPanelHostWindow::onCommand(const QString& command, const QString& arguments) {
    const int code = CommandCode(command);
    if (code == 0 || !m_report) return;
    if (withoutText(code)) {
        m_report(code, nullptr, 0);
        return;
    }
    const QString text = arguments.left(kMaxInvokeChars);
    m_report(code, &text, 0);
}

bool CKpPanelHostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_panel.data()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) return true;  // the movie's own menu never opens
        if (e->button() != Qt::LeftButton) return false;
        m_buttonDown = true;
        if (m_report) {
            // The panel keeps the mouse until the release, also off its window.
            m_panel->grabMouse();
            m_report(kPanelButtonDown, nullptr, packedPosition(e->position().toPoint()));
        }
        return false;  // the panel gets the press as well
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_report && m_buttonDown) m_report(kPanelButtonDrag, nullptr, packedPosition(e->position().toPoint()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        // Read before it is cleared, so a release without a press seen here is not reported.
        const bool wasDown = m_buttonDown;
        m_buttonDown = false;
        // The grab ends before the report, so the owner's callback runs with the mouse free.
        if (m_panel && QWidget::mouseGrabber() == m_panel.data()) m_panel->releaseMouse();
        if (m_report && wasDown) m_report(kPanelButtonUp, nullptr, packedPosition(e->position().toPoint()));
        return false;
    }
    case QEvent::Wheel:
        return true;  // not passed to the movie
    case QEvent::Close:
        // Close events start out accepted; filtering alone would still let Qt close the window.
        event->ignore();
        return true;  // the owner closes the movie
    default:
        return false;
    }
}

} // namespace kp::flash
