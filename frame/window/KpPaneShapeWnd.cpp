/*
 * Shows a small edge handle that stands in for a side panel while the panel is tucked away, and
 * swaps the two as the cursor, the auto-hide button and the frame change. A repeating timer drives
 * it: each tick asks the host for the current state and runs one step, which either holds the
 * panel out or tucks it and places the handle. The side is coded 1 for left and 3 for right, and
 * m_side carries it from one step to clicks and layout events. With the dual board the handle
 * widget stays hidden and shape events go to the host instead.
 */
#include "frame/window/KpPaneShapeWnd.h"

#include "frame/commands/BuiltinCommands.h"
#include "frame/window/KpDualBoard.h"
#include "platform/ui/KpUiWidgets.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(paneShapeLog, "kp.frame.paneshape")

namespace kp::frame {

CPaneShapeWnd::CPaneShapeWnd(PaneShapeHost& host, QImage left, QImage right, int32_t pendingPane, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_host(host), m_left(std::move(left)), m_right(std::move(right)), m_pending(pendingPane) {
    setObjectName(QStringLiteral("PaneShapeWnd"));
    setAccessibleName(QStringLiteral("Side panel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(m_alpha / 255.0);
    hide();
    // Its place decides the panel's side: Qt must know where it stands.
    kp::ui::keepPlaceKnownOnEveryMap(this);
    m_timer.setInterval(kPeriodMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    // The timer keeps running while the handle is hidden, since a tick is also what shows it
    // again.
    m_timer.start();
}

CPaneShapeWnd::~CPaneShapeWnd() = default;

// Returns false and leaves the old picture, mask and opacity in place when the new picture is null
// or has no visible pixel.
bool CPaneShapeWnd::SetShape(int alpha, const QImage& picture) {
    if (picture.isNull()) return false;
    // placeHandle calls this on every pass, so an unchanged picture must leave here before the
    // conversion and pixel scan.
    if (!m_shown.isNull() && picture.cacheKey() == m_shown.cacheKey()) return true;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QBitmap mask = QBitmap::fromImage(argb.createAlphaMask());
    bool anyPixel = false;
    for (int y = 0; y < argb.height() && !anyPixel; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                anyPixel = true;
                break;
            }
    }
    if (!anyPixel) {
        qCWarning(paneShapeLog) << "the handle's picture is fully transparent: the shape stays";
        return false;
    }
    m_alpha = alpha;
    m_shown = picture;
    setFixedSize(picture.size());
    setMask(mask);
    // Maps 0..255 to Qt's 0..1 range: alpha 204 gives 0.8.
    setWindowOpacity(alpha / 255.0);
    update();
    return true;
}

void CPaneShapeWnd::paintEvent(QPaintEvent*) {
    if (m_shown.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_shown);
}

// A close from the system menu or the window manager does nothing: the
// handle lives with the frame (the desktop's screen saver and monitor power
// never reach a window here).
void CPaneShapeWnd::closeEvent(QCloseEvent* event) { event->ignore(); }

namespace {
// Set on the side panel while this handle holds it tucked away.
constexpr char kTuckedByHandle[] = "kpTuckedByHandle";
} // namespace

void CPaneShapeWnd::tick() {
    if (m_host.panelDocked()) {
        hide();
        return;
    }
    // m_mainSide keeps the single-board step in use even while the host's dual-board flag is on.
    step(m_host.dualBoardFlag() && !m_mainSide);
}

void CPaneShapeWnd::singleBoardStep() { step(false); }
void CPaneShapeWnd::dualBoardStep() { step(true); }

// Splits the canvas at its middle: with left 100 and width 800, x 499 gives 1 and x 500 gives 3.
int CPaneShapeWnd::sideFromPosition(const QRect& canvas) const {
    return pos().x() < canvas.left() + canvas.width() / 2 ? 1 : 3;
}

void CPaneShapeWnd::placeHandle(int side, const QRect& canvas) {
    const QImage& picture = side == 1 ? m_left : m_right;
    SetShape(m_alpha, picture);
    if (!m_host.frameVisible() || canvas.isEmpty()) {
        hide();
        return;
    }
    // Measured from m_shown, not the picture asked for, because SetShape may have refused that one
    // and kept the earlier.
    const QSize size = m_shown.isNull() ? this->size() : m_shown.size();
    // With canvas left 100, width 800 and a handle 20 wide, the right side gives x 880, flush with
    // the edge. QRect::right() would be one pixel less than left plus width.
    const int x = side == 1 ? canvas.left() : canvas.left() + canvas.width() - size.width();
    const int y = canvas.top() + (canvas.height() - size.height()) / 2;
    move(x, y);
    if (!m_shown.isNull()) show();
}

void CPaneShapeWnd::step(bool dual) {
    const QRect canvas = m_host.canvasRect();
    QWidget* panel = m_host.sidePanel();
    if (!panel) {
        if (!dual) placeHandle(1, canvas);
        else m_host.fireShapeEvent(-1, 0);
        return;
    }
    const bool frameShown = m_host.frameVisible();
    const bool panelShown = panel->isVisible();
    // A panel the teacher closed stays closed: only one this handle tucked
    // away is held out again (a panel shown by any way is no longer tucked).
    if (panelShown) panel->setProperty(kTuckedByHandle, false);
    else if (!panel->property(kTuckedByHandle).toBool()) {
        hide();
        if (dual) m_host.fireShapeEvent(-1, 0);
        return;
    }
    // Dual mode reuses the remembered side. A single-board step under the dual-board flag reads it
    // from where the handle stands; otherwise the host decides.
    int side = dual ? m_side : (m_host.dualBoardFlag() ? sideFromPosition(canvas) : m_host.panelSide());
    const QRect panelRect = panel->frameGeometry();
    const bool mouseOver = panelRect.contains(m_host.cursor());
    bool heldOut;
    if (dual) {
        const bool aidShown = m_host.aidCanvasVisible();
        heldOut = (m_host.hasAutoHideButton() && !m_host.autoHidePressed() && aidShown) || (mouseOver && aidShown);
    } else {
        heldOut = !m_host.autoHidePressed() || mouseOver;
    }
    // A hidden frame overrides both the button and the cursor, so a panel still over the target is
    // tucked below.
    heldOut = heldOut && frameShown;
    const QRect target = dual ? m_host.aidCanvasRect() : canvas;
    const bool overlaps = panelShown && panelRect.intersects(target);
    if (heldOut) {
        hide();
        if (dual) m_host.fireShapeEvent(-1, 0);
        // A visible panel already touching the target is left where it is; only a tucked or stray
        // one is placed again.
        if (overlaps) return;
        holdOut(panel, side, target, dual);
        return;
    }
    if (overlaps) {
        // Within 10 pixels counts as at the edge: for target left 100, a panel starting at 110 is
        // left, at 111 it is not. Left is tested first, so it wins for a panel spanning both
        // edges; a panel near neither keeps the side chosen above.
        if (target.left() + 10 >= panelRect.left()) side = 1;
        else if (panelRect.right() >= target.right() - 10) side = 3;
        m_host.setPanelSide(side);
        // A hidden panel keeps its geometry, and the mouseOver test reads it. Left in place, the
        // panel would come back whenever the cursor crossed that spot.
        panel->move(kTucked);
        // Without this mark the next step would take the panel for one closed by the user and hide
        // the handle too.
        panel->setProperty(kTuckedByHandle, true);
        panel->hide();
        m_host.repaintCanvas(dual);
    }
    m_side = side;
    if (!dual) {
        placeHandle(side, canvas);
        return;
    }
    hide(); // the dual-board plug-in draws its own handle
    // Side 1 is sent as 0 and side 3 as 1; the pair -1, 0 is sent when there is no handle to draw.
    if (m_host.aidCanvasVisible()) m_host.fireShapeEvent(side != 1 ? 1 : 0, 1);
    else m_host.fireShapeEvent(-1, 0);
}

// Fits the panel to the target's full height at the given edge, keeping its own width. The mark is
// cleared so that a later close by the user is respected.
void CPaneShapeWnd::holdOut(QWidget* panel, int side, const QRect& target, bool dual) {
    const int width = panel->frameGeometry().width();
    const int left = side == 1 ? target.left() : target.left() + target.width() - width;
    placeFrameRect(panel, QRect(left, target.top(), width, target.height()));
    panel->setProperty(kTuckedByHandle, false);
    panel->show();
    if (dual) panel->raise();
}

// Ignores the auto-hide button. The next step tucks the panel again if that button is pressed and
// the cursor is not over the panel.
void CPaneShapeWnd::bringPanelOut() {
    QWidget* panel = m_host.sidePanel();
    if (!panel || !m_host.frameVisible() || m_host.panelDocked()) return;
    const bool dual = m_host.dualBoardFlag() && !m_mainSide;
    const QRect target = dual ? m_host.aidCanvasRect() : m_host.canvasRect();
    if (target.isEmpty()) return;
    hide();
    holdOut(panel, m_side, target, dual);
    panel->raise();
}

void CPaneShapeWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) bringPanelOut();
    event->accept();
}

void CPaneShapeWnd::announceLayout() {
    const int side = m_host.sidePanel() ? m_side : 1;
    if (m_host.aidCanvasVisible() && m_host.dualBoardLayout()) m_host.fireShapeEvent(side != 1 ? 1 : 0, 1);
    else m_host.fireShapeEvent(-1, 0);
}

// Takes the side from the handle's present position, so the handle must already stand in the
// wanted half when this is called.
void CPaneShapeWnd::placeBesidePanel() {
    const QRect canvas = m_host.canvasRect();
    const int side = m_host.sidePanel() ? sideFromPosition(canvas) : 1;
    m_side = side;
    placeHandle(side, canvas);
}

// Codes 0 and 1 place the handle left or right on the main canvas; 3 and 4 announce left or right
// for the dual board. Other codes only move the focus.
void CPaneShapeWnd::showAtSide(int code, int32_t paneId) {
    if (QWidget* panel = m_host.sidePanel()) panel->setFocus();
    m_pending = paneId;
    const QRect canvas = m_host.canvasRect();
    switch (code) {
    case 0: case 1:
        m_side = code == 0 ? 1 : 3;
        placeHandle(m_side, canvas);
        m_host.sendCommand(cmd::IDR_TABS_MANAGER);
        break;
    case 3: case 4:
        m_mainSide = false;
        m_host.fireShapeEvent(code == 3 ? 0 : 1, 1);
        m_host.sendCommand(cmd::IDR_DUALBOARD_TABS_MANAGER);
        break;
    default:
        break;
    }
    // paneId is held in m_pending only during this call, so whatever handles the command has to
    // read it before sendCommand returns.
    m_pending = 0;
}

} // namespace kp::frame
