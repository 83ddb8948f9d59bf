/*
 * Shows the shade models as frameless windows and turns Qt's mouse and key events into model
 * calls. The pointer methods pass client pixels to the model; when it reports a change, follow()
 * brings the window into line: the geometry of a cover, the mask and opacity of the spotlight.
 * Menus are built from the model at each opening and send their commands to the host, which also
 * carries out the exit. The rectangle picker is a dialog that leaves the picked corners in its
 * model and ends with accept() or reject().
 */
#include "plugins/tools/shades/KpShadeWindows.h"

#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/shell/KpToolStrings.h"
#include "plugins/tools/shell/KpToolWindows.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

namespace kp::gizmark {

namespace {

constexpr Qt::WindowFlags kShadeFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowStaysOnTopHint;

// A menu item of the host's command, checkable where the check says so.
QAction* addItem(QMenu* to, int32_t id, KpShadeHost* host, const std::function<std::optional<bool>(int32_t)>& check) {
    QAction* a = to->addAction(ToolString(uint32_t(id)));
    a->setData(id);
    // An empty answer makes a plain item. setChecked() does not emit triggered, so placing the
    // mark sends no command.
    if (const std::optional<bool> c = check(id)) {
        a->setCheckable(true);
        a->setChecked(*c);
    }
    // The menu is the context object, so the connection ends with it. The host is held as a bare
    // pointer and has to outlive the menu.
    QObject::connect(a, &QAction::triggered, to, [host, id] { host->onShadeCommand(id); });
    return a;
}

} // namespace

// ---- the rectangle picker ----

KpRectPickerDialog::KpRectPickerDialog(QPoint origin, QWidget* owner) : QDialog(owner, kShadeFlags) {
    setWindowTitle(QString());
    setCursor(Qt::CrossCursor);
    QSize screen = kp::win::currentScreenInfo().primaryScreen().size();
    // An empty size would leave no surface to drag on.
    if (screen.isEmpty()) screen = QSize(640, 480);
    setGeometry(QRect(origin, screen));
    // About 0.49, so what lies below stays visible while picking.
    setWindowOpacity(125.0 / 255.0);
}

void KpRectPickerDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_model.tracking()) return;
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    // The drag may run up or to the left; normalized() puts the corners in order.
    painter.drawRect(QRect(m_model.start(), m_model.last()).normalized());
}

void KpRectPickerDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_model.press(event->position().toPoint());
    update();
}

void KpRectPickerDialog::mouseMoveEvent(QMouseEvent* event) {
    // The returned band only serves as a sign that tracking is on; paintEvent() draws from the
    // model's start and last points.
    if (m_model.move(event->position().toPoint())) update();
}

void KpRectPickerDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The end point must be in the model before accept() ends the dialog. The size is not judged
    // here; PickedRectangle() does that.
    m_model.release(event->position().toPoint());
    accept();
}

void KpRectPickerDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: reject(); return;
    // Enter before any press leaves start and end both at (0, 0), which PickedRectangle() refuses
    // as too small.
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// ---- the curtain and the wrap screen ----

KpCoverWindow::KpCoverWindow(KpCoverModel& model, KpShadeHost& host, QWidget* owner)
    : QWidget(owner, kShadeFlags), m_model(model), m_host(host) {
    // Qt does not clear the background then, so the model's paint() has to fill the client area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString());
    // Without tracking, moves arrive only while a button is held. The curtain needs the others for
    // its zone cursors; the wrap screen has no zones.
    setMouseTracking(model.kind() == KpCoverModel::Kind::Curtain);
    follow();
    // Sends the same command as the menu's exit item and the curtain's close box.
    new ToolWindowCloser(this, [this] { m_host.onShadeCommand(ID_COVER_EXIT); });
}

void KpCoverWindow::follow() {
    // The geometry is set only when it differs, but the repaint is not skipped: the colour,
    // picture or stretch mode can change without a move.
    if (geometry() != m_model.rect()) setGeometry(m_model.rect());
    update();
}

void KpCoverWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_model.paint(&painter);
}

void KpCoverWindow::pointerPress(QPoint c) {
    m_model.press(c);
    if (const std::optional<Qt::CursorShape> cursor = m_model.hoverCursor(c)) setCursor(*cursor);
}

void KpCoverWindow::pointerMove(QPoint c) {
    // During a drag the cursor is left alone, so it keeps the shape of the pressed zone even when
    // the pointer slips out of it.
    if (!m_model.pressed()) {
        // The inside and the close box have no cursor of their own, so the curtain drops the one
        // that a frame zone had set. The wrap screen's cursor is not touched.
        if (const std::optional<Qt::CursorShape> cursor = m_model.hoverCursor(c)) setCursor(*cursor);
        else if (m_model.kind() == KpCoverModel::Kind::Curtain) unsetCursor();
        return;
    }
    if (m_model.move(c)) follow();
}

void KpCoverWindow::pointerRelease(QPoint c, QPoint screen) {
    switch (m_model.release(c)) {
    case CoverRelease::Close: m_host.onShadeCommand(ID_COVER_EXIT); return;
    case CoverRelease::Menu: openMenu(screen); return;
    case CoverRelease::Nothing: return;
    }
}

void KpCoverWindow::openMenu(QPoint screen) {
    // The menu is replaced and not reused, so its marks are read from the model afresh. Deleting
    // is harmless when there is none.
    delete m_menu.data();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Menu207"));
    const bool topmost = m_host.topmostChecked();
    const auto check = [this, topmost](int32_t id) -> std::optional<bool> {
        switch (id) {
        case ID_COVER_MOVE_VERTICAL:
        case ID_COVER_MOVE_HORIZONTAL:
        case ID_COVER_STRETCH:
        case ID_COVER_TILE:
        case ID_COVER_TOPMOST: return m_model.checked(id, topmost);
        default: return std::nullopt;
        }
    };
    for (int32_t id : {ID_COVER_MOVE_VERTICAL, ID_COVER_MOVE_HORIZONTAL, ID_COVER_COLOUR, ID_COVER_PICTURE})
        addItem(menu, id, &m_host, check);
    QMenu* photo = menu->addMenu(ToolString(IDS_MENU_PHOTO_LOCATION));
    addItem(photo, ID_COVER_STRETCH, &m_host, check);
    addItem(photo, ID_COVER_TILE, &m_host, check);
    for (int32_t id : {ID_COVER_RESET, ID_COVER_SPECIFY_RECT, ID_COVER_TOPMOST}) addItem(menu, id, &m_host, check);
    menu->addSeparator();
    addItem(menu, ID_COVER_EXIT, &m_host, check);
    m_menu = menu;
    // popup() returns at once, so the menu has to live on after this method: it is a child of the
    // window and stays until the next opening.
    menu->popup(screen);
}

void KpCoverWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) { // the menu from anywhere on the shade
        openMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A fast drag can leave the window between two events; the grab keeps the moves and the
    // release coming here.
    grabMouse();
    pointerPress(event->position().toPoint());
}

// The model adds the same corner back, so the global position comes through exactly: with the
// rectangle at (100, 100) and the pointer at (150, 130), the client point is (50, 30) and the
// model arrives at (150, 130) again.
void KpCoverWindow::mouseMoveEvent(QMouseEvent* event) {
    // Client pixels of the window where it stands now (it may have moved).
    pointerMove(event->globalPosition().toPoint() - m_model.rect().topLeft());
}

void KpCoverWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The grab ends before the model's answer is acted on, since that may open a menu, which needs
    // the mouse itself.
    releaseMouse();
    const QPoint screen = event->globalPosition().toPoint();
    pointerRelease(screen - m_model.rect().topLeft(), screen);
}

// ---- the spotlight ----

KpSpotlightWindow::KpSpotlightWindow(KpSpotlightModel& model, KpShadeHost& host, QWidget* owner)
    : QWidget(owner, kShadeFlags), m_model(model), m_host(host) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString());
    // Sets mask and opacity before the window is first shown, so the light is open from the start.
    follow();
    new ToolWindowCloser(this, [this] { m_host.onShadeCommand(ID_SPOT_EXIT); });
}

void KpSpotlightWindow::follow() {
    // The light is a hole in the mask: what lies below shows through and gets the mouse there. The
    // window's geometry is not touched; a drag changes the mask.
    const QRegion shade = m_model.shadeRegion();
    // An empty mask would show the whole window: keep one pixel instead.
    setMask(shade.isEmpty() ? QRegion(0, 0, 1, 1) : shade);
    // An alpha of 127 gives an opacity of about 0.5. It applies to the whole window, so the red
    // band fades with the shade.
    setWindowOpacity(m_model.alpha() / 255.0);
    update();
}

void KpSpotlightWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_model.paint(&painter);
}

void KpSpotlightWindow::pointerPress(QPoint c) {
    m_model.press(c);
    update(); // the red band goes while pressed
}

void KpSpotlightWindow::pointerMove(QPoint c) {
    if (m_model.move(c)) follow();
}

void KpSpotlightWindow::pointerRelease(QPoint c, QPoint screen) {
    // Read before release(), which clears it.
    const bool pressed = m_model.pressed();
    const bool click = m_model.release(c);
    update(); // the band returns
    if (pressed && click) openMenu(screen);
}

void KpSpotlightWindow::openMenu(QPoint screen) {
    delete m_menu.data();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Menu208"));
    const bool topmost = m_host.topmostChecked();
    const auto check = [this, topmost](int32_t id) -> std::optional<bool> {
        // These three are plain commands; the other items take their mark from the model.
        if (id == ID_SPOT_RESET || id == ID_SPOT_EXIT || id == ID_SPOT_COLOUR) return std::nullopt;
        return m_model.checked(id, topmost);
    };
    QMenu* transparency = menu->addMenu(ToolString(IDS_MENU_TRANSPARENCY));
    // The six numbers, 10201 to 10206, have to stay consecutive and known to alphaOf().
    for (int32_t id = ID_SPOT_OPAQUE; id <= ID_SPOT_OPAQUE + 5; ++id) addItem(transparency, id, &m_host, check);
    QMenu* shape = menu->addMenu(ToolString(IDS_MENU_SHAPE));
    for (int32_t id = ID_SPOT_RECTANGLE; id <= ID_SPOT_STAR; ++id) addItem(shape, id, &m_host, check);
    for (int32_t id : {ID_SPOT_RESET, ID_SPOT_SPECIFIED, ID_SPOT_COLOUR, ID_SPOT_TOPMOST})
        addItem(menu, id, &m_host, check);
    menu->addSeparator();
    addItem(menu, ID_SPOT_EXIT, &m_host, check);
    m_menu = menu;
    menu->popup(screen);
}

void KpSpotlightWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) { // the menu from anywhere on the shade
        openMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    grabMouse();
    pointerPress(event->position().toPoint());
}

// The event's own client position will do, because this window stays in place during a drag, while
// a cover moves under the pointer.
void KpSpotlightWindow::mouseMoveEvent(QMouseEvent* event) { pointerMove(event->position().toPoint()); }

void KpSpotlightWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // As with the covers, the mouse is let go before a click can open the menu.
    releaseMouse();
    pointerRelease(event->position().toPoint(), event->globalPosition().toPoint());
}

} // namespace kp::gizmark
