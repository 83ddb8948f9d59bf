#include "plugins/desktop/loupe/KpLoupeWindow.h"

#include "platform/win/KpScreenCapture.h"
#include "platform/win/KpScreenInfo.h"
#include "platform/win/KpWindowMessages.h"

#include "platform/ui/KpUiWidgets.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kp::tramble {

namespace {
QString menuText(int id) {
    switch (id) {
    case loupecmd::TwoTimes: return QStringLiteral("2 times");
    case loupecmd::FourTimes: return QStringLiteral("4 times");
    case loupecmd::ShowStaff: return QStringLiteral("Show Staff");
    case loupecmd::Exit: return QStringLiteral("Exit");
    case loupecmd::Topmost: return QStringLiteral("Topmost");
    default: return QString();
    }
}
} // namespace

CKpLoupeWindow::CKpLoupeWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ScreenLoupe"));
    setWindowTitle(QStringLiteral("Screen Loupe"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(200, 200);
    // Others close the loupe by its message, as the frame's windows do.
    m_messageWindow = kp::win::CreateMessageWindow(QStringLiteral("KpToolsZoom"), QStringLiteral("Screen Loupe"),
                                                   [this](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
                                                       if (msg == kLoupeCloseMessage && w == 2) command(loupecmd::Exit);
                                                       return 0;
                                                   });
}

CKpLoupeWindow::~CKpLoupeWindow() {
    if (m_messageWindow) kp::win::DestroyWindow(m_messageWindow);
    if (m_menu) delete m_menu.data();
}

void CKpLoupeWindow::setTopmost(bool on) {
    m_topmost = on;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) show();
}

QRect CKpLoupeWindow::sourceRect() const {
    const int w = width() / m_magnification, h = height() / m_magnification;
    const QPoint c = geometry().topLeft() + QPoint(width() / 2, height() / 2);
    return QRect(c.x() - w / 2, c.y() - h / 2, w, h);
}

void CKpLoupeWindow::takeSnapshot() {
    kp::win::ScreenCapture& capture = kp::win::currentScreenCapture();
    const bool shown = isVisible();
    if (shown) {
        hide();
        capture.waitForHiddenWindows();
    }
    m_shot = capture.grabPrimaryScreen();
    m_shotOrigin = kp::win::currentScreenInfo().primaryScreen().topLeft();
    if (shown) show();
    m_blank = false;
    update();
}

void CKpLoupeWindow::setSnapshot(const QImage& shot, const QPoint& origin) {
    m_shot = shot;
    m_shotOrigin = origin;
}

QList<CKpLoupeWindow::Label> CKpLoupeWindow::staffLabels() const {
    QList<Label> labels;
    const int cx = width() / 2, cy = height() / 2;
    const int nx = cx / kTickSpacing, ny = cy / kTickSpacing;
    for (int i = 1; i < nx; ++i) {
        if (i % m_magnification) continue;
        const QString t = QString::asprintf("%d", i / m_magnification);
        if (i < nx - 1) labels.append({t, QRect(cx + i * kTickSpacing - 5, cy, 60, 30)});      // right arm
        labels.append({t, QRect(cx - i * kTickSpacing - 5, cy - 25, 60, 30)});                 // left arm
    }
    for (int i = 1; i < ny; ++i) {
        if (i % m_magnification) continue;
        const QString t = QString::asprintf("%d", i / m_magnification);
        if (i < ny - 1) labels.append({t, QRect(cx + 10, cy - i * kTickSpacing - 9, 60, 30)}); // upper arm
        labels.append({t, QRect(cx - 13, cy + i * kTickSpacing - 7, 60, 30)});                 // lower arm
    }
    return labels;
}

void CKpLoupeWindow::paintLoupe(QPainter& p) const {
    const QRect client = rect();
    if (m_blank) {
        p.fillRect(client, Qt::white);
    } else {
        // What lies off the screen shows as dark grey; the picture itself is
        // never copied into a padded one.
        p.fillRect(client, QColor(64, 64, 64));
        const QRect source = sourceRect().translated(-m_shotOrigin);
        const QRect inside = source & m_shot.rect();
        if (!inside.isEmpty()) {
            const double sx = double(client.width()) / source.width(), sy = double(client.height()) / source.height();
            const QRectF target((inside.x() - source.x()) * sx, (inside.y() - source.y()) * sy, inside.width() * sx,
                                inside.height() * sy);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, m_shot, inside);
        }
    }
    if (m_staff) {
        const QColor grey(0x64, 0x64, 0x64);
        p.setPen(QPen(grey, 1));
        const int cx = width() / 2, cy = height() / 2;
        p.drawLine(0, cy, width(), cy);
        p.drawLine(cx, 0, cx, height());
        const int nx = cx / kTickSpacing, ny = cy / kTickSpacing;
        for (int i = 1; i < nx; ++i) {
            const int len = i % 2 == 0 ? 10 : 5;
            p.drawLine(cx + i * kTickSpacing, cy, cx + i * kTickSpacing, cy - len);
            p.drawLine(cx - i * kTickSpacing, cy, cx - i * kTickSpacing, cy - len);
        }
        for (int i = 1; i < ny; ++i) {
            const int len = i % 2 == 0 ? 10 : 5;
            p.drawLine(cx, cy - i * kTickSpacing, cx + len, cy - i * kTickSpacing);
            p.drawLine(cx, cy + i * kTickSpacing, cx + len, cy + i * kTickSpacing);
        }
        QFont f(QStringLiteral("Times New Roman"));
        f.setPointSize(10);
        p.setFont(f);
        for (const Label& l : staffLabels()) p.drawText(l.box, Qt::AlignLeft | Qt::AlignTop, l.text);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(client.adjusted(0, 0, -1, -1));
    p.drawLine(width() - 1, height() - 21, width() - 21, height() - 1);
}

void CKpLoupeWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLoupe(p);
}

bool CKpLoupeWindow::inGrip(const QPoint& at) const {
    return at.x() >= width() - kGripSize && at.y() >= height() - kGripSize;
}

bool CKpLoupeWindow::command(int id) {
    switch (id) {
    case loupecmd::TwoTimes: m_magnification = 2; break;
    case loupecmd::FourTimes: m_magnification = 4; break;
    case loupecmd::ShowStaff: m_staff = !m_staff; break;
    case loupecmd::Topmost: setTopmost(!m_topmost); break;
    case loupecmd::Exit:
        m_blank = true;
        repaint();
        if (onExit) onExit();
        hide();
        m_active = false;
        return true;
    default: return false;
    }
    update();
    return true;
}

void CKpLoupeWindow::showMenu(const QPoint& global) {
    if (m_menu) delete m_menu.data();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("LoupeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Topmost is not offered, though its command stands.
    for (int id : {loupecmd::TwoTimes, loupecmd::FourTimes, loupecmd::ShowStaff, loupecmd::Exit}) {
        QAction* a = menu->addAction(menuText(id));
        a->setProperty("kpMenuId", id);
        const bool checkable = id != loupecmd::Exit;
        a->setCheckable(checkable);
        a->setChecked((id == loupecmd::TwoTimes && m_magnification == 2) || (id == loupecmd::FourTimes && m_magnification == 4) ||
                      (id == loupecmd::ShowStaff && m_staff));
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        if (id == loupecmd::ShowStaff) menu->addSeparator();
    }
    m_menu = menu;
    menu->popup(global);
}

void CKpLoupeWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragDistance = 0;
    m_pressPoint = m_lastPoint = event->position().toPoint();
    m_pressed = true;
    m_pressRect = geometry();
    m_resizing = inGrip(m_pressPoint);
    // The picture is renewed when the drag ends: hiding the window now
    // would end the press on this window system.
}

void CKpLoupeWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!m_pressed) {
        setCursor(inGrip(at) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    if (m_resizing) {
        const QPoint travel = event->globalPosition().toPoint() - (m_pressRect.topLeft() + m_pressPoint);
        const QSize size = m_pressRect.size() + QSize(travel.x(), travel.y());
        if (size.width() < kMinSide || size.height() < kMinSide || size.width() > kMaxSide || size.height() > kMaxSide) return;
        resize(size);
        update();
        return;
    }
    const QPoint step = at - m_lastPoint;
    const double length = std::hypot(double(step.x()), double(step.y()));
    if (length < 5) return;
    m_dragDistance += length;
    move(pos() + (at - m_pressPoint)); // the press point stays under the pointer
    m_lastPoint = m_pressPoint;
    update();
}

void CKpLoupeWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) return;
    m_pressed = false;
    const bool wasResize = m_resizing;
    m_resizing = false;
    if (m_dragDistance < 5 && !wasResize) {
        showMenu(event->globalPosition().toPoint());
        return;
    }
    takeSnapshot();
}

void CKpLoupeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    kp::ui::takeKeyboardOnceShown(this);
}

void CKpLoupeWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        command(loupecmd::Exit);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kp::tramble
