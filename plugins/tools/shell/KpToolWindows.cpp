#include "plugins/tools/shell/KpToolWindows.h"

#include "plugins/tools/shell/KpToolStrings.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kp::gizmark {

CKpMessageBox::~CKpMessageBox() {
    if (QCoreApplication::instance()) delete m_dialog.data();
}

QDialog* CKpMessageBox::Show(QWidget* owner) {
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
    setMouseTracking(true);
}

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

} // namespace kp::gizmark
