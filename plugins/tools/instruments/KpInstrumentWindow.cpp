/*
 * Turns pointer input on an instrument into calls on its model and carries out the action the
 * model answers with. Press, move and release each give an InstrumentAction, which run() turns
 * into a repaint, a window move, a rubber band, a menu or a report to the host. The model works in
 * client pixels; lines and arcs are mapped to screen pixels before they leave the window.
 * refresh() is the one place that takes a new picture from the model, and it sets size, mask and
 * repaint area together. The rubber band is a separate overlay shared by the instruments and
 * cleared on every release.
 */
#include "plugins/tools/instruments/KpInstrumentWindow.h"

#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/shell/KpToolStrings.h"
#include "plugins/tools/shell/KpToolWindows.h"

#include <QAction>
#include <QBitmap>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>

namespace kp::gizmark {

// Model and host are kept by reference, so both must outlive the window.
KpInstrumentWindow::KpInstrumentWindow(KpInstrumentGestures& model, KpInstrumentHost& host, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_model(model), m_host(host) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString());
    setCursor(Qt::ArrowCursor);
    // Gives the window its size and mask before it is first shown; centreOver() relies on that
    // size.
    refresh();
    // Closing goes through the Exit command, so the tool's state changes along with the window's
    // visibility.
    new ToolWindowCloser(this, [this] { m_host.onInstrumentCommand(ID_INSTRUMENT_EXIT); });
}

// The size must follow the picture before the mask is set, because the mask is worked out from
// that same picture.
void KpInstrumentWindow::refresh() {
    m_picture = m_model.render();
    if (size() != m_picture.size()) resize(m_picture.size());
    // Only the instrument is the window: the rest shows and takes what lies beneath.
    setMask(m_model.inputShape(m_picture));
    // Over the compasses' whole range only what was and is painted changes.
    const QRect painted = m_model.paintedBounds();
    // An empty rectangle means the model names no smaller area, so the whole window is repainted.
    if (painted.isEmpty()) {
        update();
        return;
    }
    // The old area is included so that what was painted there is wiped. With (10,10) 50x50 before
    // and (40,40) 50x50 now, the bounding rectangle (10,10) 80x80 is repainted.
    update(painted | m_painted);
    m_painted = painted;
}

// The ink has to reach the model before refresh(), since the picture is rendered there.
void KpInstrumentWindow::repaintWithSlide() {
    const QColor ink = m_host.previewInk();
    if (!ink.isValid()) return; // no target slide: the window keeps its picture
    m_model.setInk(ink);
    refresh();
}

void KpInstrumentWindow::centreOver(const QRect& owner) {
    QRect place = owner;
    // An invalid owner rectangle has no useful centre, so the screen nearest to (0, 0) is taken
    // and its work area stands in for the owner.
    const QRect area = kp::win::currentScreenInfo().workAreaNearest(owner.isValid() ? owner.center() : QPoint(0, 0));
    if (!place.isValid()) place = area;
    QRect box(QPoint(0, 0), size());
    box.moveCenter(place.center());
    if (area.isValid()) {
        // Inside the work area; its left and top edges win for a larger window.
        if (box.right() > area.right()) box.moveRight(area.right());
        if (box.bottom() > area.bottom()) box.moveBottom(area.bottom());
        // Tested after right and bottom, and that order decides for oversized windows: in a work
        // area from x 0 to 1919, a 2500 wide window is first moved to left -580, then back to left
        // 0, and runs off at the right.
        if (box.left() < area.left()) box.moveLeft(area.left());
        if (box.top() < area.top()) box.moveTop(area.top());
    }
    move(box.topLeft());
}

void KpInstrumentWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Source mode replaces the pixels, alpha included; blending would let an older picture show
    // through the transparent parts.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), m_picture, area);
}

void KpInstrumentWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) pointerPress(event->position().toPoint());
    // The instrument's menu, from anywhere on it.
    else if (event->button() == Qt::RightButton) openMenu(event->position().toPoint());
}

// Nothing here turns on mouse tracking, so by Qt's default moves arrive only while a button is
// held.
void KpInstrumentWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    pointerMove(event->position().toPoint());
}

void KpInstrumentWindow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) pointerRelease(event->position().toPoint());
}

void KpInstrumentWindow::pointerPress(QPoint p) { run(m_model.press(p)); }
void KpInstrumentWindow::pointerMove(QPoint p) { run(m_model.move(p)); }
// The band is cleared first, whatever the model answers, so a drag that ends without a line leaves
// none on the screen.
void KpInstrumentWindow::pointerRelease(QPoint p) {
    const InstrumentAction action = m_model.release(p);
    KpRubberBand::instance().clear();
    // The compasses and the protractor show themselves without the preview again.
    if (m_model.paintsWithSlide()) repaintWithSlide();
    // A Repaint answer is not run here; models that paint with the slide have just been repainted
    // above.
    if (action.kind != InstrumentAction::Repaint) run(action);
}

void KpInstrumentWindow::run(const InstrumentAction& action) {
    switch (action.kind) {
    case InstrumentAction::None: return;
    case InstrumentAction::Repaint:
        if (m_model.paintsWithSlide()) repaintWithSlide();
        else refresh();
        return;
    // The offset is relative to the window's present position, not an absolute place.
    case InstrumentAction::Move: move(pos() + action.offset); return;
    case InstrumentAction::RubberBand: {
        const QColor colour = m_host.rubberBandColour();
        if (colour.isValid())
            KpRubberBand::instance().showLine(mapToGlobal(action.start).toPoint(), mapToGlobal(action.end).toPoint(),
                                              colour);
        return;
    }
    case InstrumentAction::Line: m_host.onInstrumentLine(mapToGlobal(action.start), mapToGlobal(action.end)); return;
    case InstrumentAction::Menu: openMenu(action.at); return;
    case InstrumentAction::Arc: {
        InstrumentArc arc = action.arc;
        // Going from client to screen pixels is a pure shift, so only the three points change;
        // radius and angles stay as they are.
        const QPointF offset = QPointF(mapToGlobal(QPoint(0, 0)));
        arc.centre += offset;
        arc.arm1 += offset;
        arc.arm3 += offset;
        m_host.onInstrumentArc(arc);
        return;
    }
    }
}

void KpInstrumentWindow::openMenu(QPoint at) {
    // popup() below returns at once, so the menu outlives this call and is deleted only when the
    // next one opens. The QPointer reads null if it has gone already, and deleting null does
    // nothing.
    delete m_menu.data();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Menu40004"));
    KpInstrumentHost* host = &m_host;
    auto add = [host](QMenu* to, int32_t id) {
        QAction* a = to->addAction(ToolString(uint32_t(id)));
        a->setData(id);
        // The menu is the connection's context, so the connection ends with it.
        QObject::connect(a, &QAction::triggered, to, [host, id] { host->onInstrumentCommand(id); });
        return a;
    };
    // Menu 40004 as it stands; each instrument takes out what it does not offer.
    const KpInstrumentGestures* model = &m_model;
    auto choice = [&](QMenu* to, int32_t id) {
        QAction* a = add(to, id);
        a->setCheckable(true);
        a->setChecked(model->menuChecked(id));
        return a;
    };
    // The order of entries matters, because menuRemovals() names positions: angle is 0, foot
    // length 3, Exit 9 with the separator counted. Each removal shortens the menu before the next
    // position is looked up, so 0 followed by 0 takes out angle and then arc.
    choice(menu, ID_INSTRUMENT_ANGLE);
    choice(menu, ID_INSTRUMENT_ARC);
    choice(menu, ID_INSTRUMENT_SECTOR);
    QMenu* foot = menu->addMenu(ToolString(IDS_MENU_FOOT_LENGTH));
    for (int32_t id : {ID_INSTRUMENT_SHORT, ID_INSTRUMENT_FOOT_MEDIUM, ID_INSTRUMENT_LONG}) choice(foot, id);
    QMenu* sizes = menu->addMenu(ToolString(IDS_MENU_SIZE));
    for (int32_t id : {ID_INSTRUMENT_LARGE, ID_INSTRUMENT_MEDIUM, ID_INSTRUMENT_SMALL}) choice(sizes, id);
    add(menu, ID_INSTRUMENT_RESET);
    add(menu, ID_INSTRUMENT_FLIP);
    QAction* topmost = add(menu, ID_INSTRUMENT_TOPMOST);
    topmost->setCheckable(true);
    topmost->setChecked(m_host.topmostChecked());
    menu->addSeparator();
    add(menu, ID_INSTRUMENT_EXIT);
    // Each instrument takes out, by position, what it does not offer.
    for (int position : m_model.menuRemovals())
        if (position < menu->actions().size()) menu->removeAction(menu->actions().at(position));
    m_menu = menu;
    menu->popup(mapToGlobal(at));
}

KpRubberBand& KpRubberBand::instance() {
    // One overlay for every instrument, made with the first line.
    static QPointer<KpRubberBand> band;
    // The QPointer becomes null if the overlay is destroyed, and the next call then makes a new
    // one.
    if (!band) band = new KpRubberBand;
    return *band;
}

KpRubberBand::KpRubberBand()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("KpRubberBand"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void KpRubberBand::showLine(QPoint start, QPoint end, const QColor& colour) {
    const QRect desktop = kp::win::currentScreenInfo().virtualDesktop();
    if (geometry() != desktop) setGeometry(desktop);
    // The desktop can start at negative coordinates: with its left edge at -1920, a screen x of
    // -100 becomes 1820 in the overlay.
    m_line = QLine(start - desktop.topLeft(), end - desktop.topLeft());
    m_colour = colour;
    QPainterPath path(m_line.p1());
    path.lineTo(m_line.p2());
    QPainterPathStroker stroker;
    stroker.setWidth(4);
    // When start and end coincide the stroke is empty; the 2x2 square keeps the mask from being
    // empty, which Qt would treat as no mask at all.
    const QRegion shape = QRegion(stroker.createStroke(path).toFillPolygon().toPolygon()).united(QRect(m_line.p1(), QSize(2, 2)));
    setMask(shape);
    if (!isVisible()) show();
    update();
}

void KpRubberBand::clear() {
    m_line = QLine();
    hide();
}

void KpRubberBand::paintEvent(QPaintEvent*) {
    // Only the cleared line is skipped, the one with both ends at (0, 0).
    if (m_line.isNull() && m_line.p1().isNull()) return;
    QPainter painter(this);
    painter.setPen(QPen(m_colour, 4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(m_line);
}

} // namespace kp::gizmark
