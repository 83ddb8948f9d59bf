/*
 * Builds the error box, passes mouse events from one window to another, and gives a tool window
 * its ways to be closed. The box and the closer hold their windows through guarded pointers,
 * because Qt may destroy those on its own. The closer watches both its window and the whole
 * application: window events move the close button, and Escape or a click on the button leads to
 * the same close callback, which runs later from the event loop.
 */
#include "plugins/tools/shell/KpToolWindows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

#include "plugins/tools/shell/KpToolStrings.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kp::gizmark {

// Widgets must not be deleted once the application object is gone, so the dialog is then left
// alone. If its owner or its own closing has already destroyed it, the pointer is null and the
// delete does nothing.
CKpMessageBox::~CKpMessageBox() {
    if (QCoreApplication::instance()) delete m_dialog.data();
}

QDialog* CKpMessageBox::Show(QWidget* owner) {
    // A box that still exists is shown again with the texts and parent it was made with; only the
    // centring follows the owner given now.
    if (!m_dialog) {
        auto* dialog = new QDialog(owner);
        dialog->setObjectName(QStringLiteral("KpMessageBox"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(false);
        dialog->setWindowTitle(ToolString(IDS_OPENFILE_ERROR_CAPTION));
        auto* layout = new QVBoxLayout(dialog);
        auto* text = new QLabel(ToolString(IDS_OPENFILE_ERROR_TEXT), dialog);
        text->setObjectName(QStringLiteral("ctl_text"));
        layout->addWidget(text);
        auto* ok = new QPushButton(ToolString(IDS_OK), dialog);
        ok->setObjectName(QStringLiteral("ctl_1"));
        ok->setDefault(true);
        layout->addWidget(ok, 0, Qt::AlignHCenter);
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::close);
        m_dialog = dialog;
    }
    m_dialog->show(); // shown first: the frame is known then
    if (owner) {
        const QRect frame(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        QRect box = m_dialog->frameGeometry();
        box.moveCenter(frame.center());
        m_dialog->move(box.topLeft());
    }
    return m_dialog.data();
}

CKpWindow::CKpWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CKpWindow"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt reports moves only while a button is down, and the target would miss
    // plain hovering.
    setMouseTracking(true);
}

// Needs a target; the handlers test for one first. With this window at (100,100) on the screen and
// the target at (80,90), a point (5,5) becomes (105,105) globally and (25,15) in the target.
void CKpWindow::forward(QMouseEvent* event) {
    QWidget* target = m_target.data();
    const QPointF global = mapToGlobal(event->position());
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent copy(event->type(), local, global, event->button(), event->buttons(), event->modifiers());
    // Straight to the target: the application would drop a move without a
    // button for a window that does not track the mouse.
    static_cast<QObject*>(target)->event(&copy);
}

void CKpWindow::mousePressEvent(QMouseEvent* event) {
    // Accepted before the button is tested, so presses of other buttons end here too and do not
    // travel on to the parent.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (m_target) forward(event);
    else m_pressed = true;
}

void CKpWindow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (m_target) forward(event);
    else m_pressed = false;
}

void CKpWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (m_target) forward(event);
}

ToolWindowCloser::ToolWindowCloser(QWidget* window, std::function<void()> close)
    : QObject(window), m_window(window), m_close(std::move(close)) {
    // The button has no parent, as it is a top-level window of its own; the destructor must
    // therefore delete it.
    auto* button = new QToolButton(nullptr);
    button->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    button->setAttribute(Qt::WA_ShowWithoutActivating);
    button->setObjectName(QStringLiteral("ToolCloseButton"));
    button->setText(QStringLiteral("\u2715"));
    button->setToolTip(QStringLiteral("Close (Esc)"));
    button->setAccessibleName(QStringLiteral("Close")); // not the cross it shows
    button->setFixedSize(28, 28);
    button->setStyleSheet(QStringLiteral("QToolButton{background:#c62828;color:white;font-weight:bold;border:1px solid #7f1010;"
                                         "border-radius:4px;}QToolButton:hover{background:#e53935;}"));
    QObject::connect(button, &QToolButton::clicked, this, [this] {
        // The callback may destroy the window and this closer with it, so it waits until the click
        // has been fully handled. With this object as context, the timer drops the call if the
        // closer goes first.
        if (m_close) QTimer::singleShot(0, this, [this] { if (m_close) m_close(); });
    });
    m_button = button;
    window->installEventFilter(this);
    // Qt asks the application filter installed last first, which is why the newest closer gets
    // Escape before the older ones.
    qApp->installEventFilter(this);
    if (window->isVisible()) place();
}

ToolWindowCloser::~ToolWindowCloser() {
    if (qApp) qApp->removeEventFilter(this);
    delete m_button.data();
}

void ToolWindowCloser::place() {
    if (!m_button || !m_window) return;
    if (!m_window->isVisible()) {
        m_button->hide();
        return;
    }
    const QRect frame = m_window->frameGeometry();
    // QRect's right() is left + width - 1: for a frame at x 100, 400 wide, it is 499, so the
    // 28-pixel button starts at 469.
    m_button->move(frame.right() - m_button->width() - 2, frame.top() + 2);
    if (!m_button->isVisible()) m_button->show();
    m_button->raise();
}

bool ToolWindowCloser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show: case QEvent::Move: case QEvent::Resize: case QEvent::Hide:
            // A filter runs before the window has handled the event, so placing waits one turn and
            // then reads the resulting geometry.
            QTimer::singleShot(0, this, [this] { place(); });
            break;
        default: break;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Escape with a modifier, or while this window is hidden, passes on to the next filter.
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !m_window || !m_window->isVisible()) return false;
    if (QApplication::activePopupWidget()) return false; // an open menu closes first
    event->accept();
    // The ShortcutOverride that comes ahead of the key press is claimed but closes nothing, so one
    // stroke gives one close. Repeats from a held key are swallowed as well, otherwise holding
    // Escape would close one tool after another.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && m_close)
        QTimer::singleShot(0, this, [this] { if (m_close) m_close(); });
    return true; // the newest tool closes; the frame does not see this Escape
}

} // namespace kp::gizmark
