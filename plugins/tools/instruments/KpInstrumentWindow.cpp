#include "plugins/tools/instruments/KpInstrumentWindow.h"

#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/shell/KpToolStrings.h"

#include <QAction>
#include <QBitmap>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>

namespace kp::gizmark {

KpInstrumentWindow::KpInstrumentWindow(KpInstrumentModel& model, KpInstrumentHost& host, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_model(model), m_host(host) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString());
    setCursor(Qt::ArrowCursor);
    refresh();
}

void KpInstrumentWindow::refresh() {
    m_picture = m_model.render();
    if (size() != m_picture.size()) resize(m_picture.size());
    // Only the opaque pixels are the window: the rest shows and takes what lies beneath.
    const QBitmap shape = QBitmap::fromImage(m_picture.createAlphaMask());
    setMask(shape.isNull() ? QRegion(0, 0, 1, 1) : QRegion(shape));
    update();
}

void KpInstrumentWindow::centreOver(const QRect& owner) {
    QRect place = owner;
    const QRect area = kp::win::currentScreenInfo().workAreaNearest(owner.isValid() ? owner.center() : QPoint(0, 0));
    if (!place.isValid()) place = area;
    QRect box(QPoint(0, 0), size());
    box.moveCenter(place.center());
    if (area.isValid()) {
        // Inside the work area; its left and top edges win for a larger window.
        if (box.right() > area.right()) box.moveRight(area.right());
        if (box.bottom() > area.bottom()) box.moveBottom(area.bottom());
        if (box.left() < area.left()) box.moveLeft(area.left());
        if (box.top() < area.top()) box.moveTop(area.top());
    }
    move(box.topLeft());
}

void KpInstrumentWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}

void KpInstrumentWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) pointerPress(event->position().toPoint());
}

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
void KpInstrumentWindow::pointerRelease(QPoint p) {
    const InstrumentAction action = m_model.release(p);
    KpRubberBand::instance().clear();
    run(action);
}

void KpInstrumentWindow::run(const InstrumentAction& action) {
    switch (action.kind) {
    case InstrumentAction::None: return;
    case InstrumentAction::Repaint: refresh(); return;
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
    }
}

void KpInstrumentWindow::openMenu(QPoint at) {
    delete m_menu.data();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Menu40004"));
    KpInstrumentHost* host = &m_host;
    auto add = [host](QMenu* to, int32_t id) {
        QAction* a = to->addAction(ToolString(uint32_t(id)));
        a->setData(id);
        QObject::connect(a, &QAction::triggered, to, [host, id] { host->onInstrumentCommand(id); });
        return a;
    };
    // Menu 40004 as it stands; each instrument takes out what it does not offer.
    add(menu, 40009);
    add(menu, 40007);
    add(menu, 40008);
    QMenu* foot = menu->addMenu(ToolString(IDS_MENU_FOOT_LENGTH));
    for (int32_t id : {32780, 32781, 32782}) add(foot, id);
    QMenu* sizes = menu->addMenu(ToolString(IDS_MENU_SIZE));
    for (const InstrumentSize& s : instrumentSizes(m_model.shape())) {
        QAction* a = add(sizes, s.command);
        a->setCheckable(true);
        a->setChecked(s.name == m_model.sizeName());
    }
    add(menu, ID_INSTRUMENT_RESET);
    add(menu, 32808);
    QAction* topmost = add(menu, ID_INSTRUMENT_TOPMOST);
    topmost->setCheckable(true);
    topmost->setChecked(m_host.topmostChecked());
    menu->addSeparator();
    add(menu, ID_INSTRUMENT_EXIT);
    // The ruler and the set squares: "Angle", "Arc", "Sector", "Foot length" and "Flip" go.
    for (int i = 0; i < 4; ++i) menu->removeAction(menu->actions().at(0));
    menu->removeAction(menu->actions().at(2));
    m_menu = menu;
    menu->popup(mapToGlobal(at));
}

KpRubberBand& KpRubberBand::instance() {
    // One overlay for every instrument, made with the first line.
    static QPointer<KpRubberBand> band;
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
    m_line = QLine(start - desktop.topLeft(), end - desktop.topLeft());
    m_colour = colour;
    QPainterPath path(m_line.p1());
    path.lineTo(m_line.p2());
    QPainterPathStroker stroker;
    stroker.setWidth(4);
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
    if (m_line.isNull() && m_line.p1().isNull()) return;
    QPainter painter(this);
    painter.setPen(QPen(m_colour, 4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(m_line);
}

} // namespace kp::gizmark
