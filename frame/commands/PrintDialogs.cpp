/*
 * Builds the preview of a whole lesson and lets the user mark a part of the slide to print. The
 * preview does its work in a callback that runs whenever the dialog asks for its pages. In the
 * marking dialog, press, move and release set two corners from which band() derives the rectangle,
 * and the menu opened on release ends the dialog. ShowPrintHelpDialog only hands the rectangle
 * back; the printing itself is left to its caller.
 */
#include "frame/commands/PrintDialogs.h"

#include "frame/LanguageManager.h"
#include "frame/commands/CommandFrame.h"
#include "frame/commands/FileCommands.h"
#include "interfaces/IKpSlides.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace kp::frame {

namespace {
QString stringOr(int32_t id, const char* english) {
    QString text, tip;
    // The English text is used both when the lookup fails and when it yields an empty string.
    if (LoadCommandString(&text, &tip, id) && !text.isEmpty()) return text;
    return QString::fromLatin1(english);
}
} // namespace

std::unique_ptr<QPrintPreviewDialog> MakePrintPreviewDialog(IKpSlides* slides, QPrinter& printer, const QSize& screen,
                                                           QWidget* parent) {
    LONG count = 0;
    if (slides) slides->get_SlideCount(&count);
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    dialog->setObjectName(QStringLiteral("KpPrintPreviewDialog"));
    kp::ComPtr<IKpSlides> kept(slides);
    const QSize slideSize = PrintedSlideSize(slides, screen);
    // The callback works with the count and slide size taken at creation, so slides added later
    // are not in the preview. A count of 5 prints 0 to 4; null slides leave the count at 0 and
    // print nothing.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [kept, count, slideSize](QPrinter* target) {
                         if (kept && count > 0) PrintSlides(kept.get(), *target, 0, int(count) - 1, 1, slideSize);
                     });
    return dialog;
}

KpPrintHelpDlg::KpPrintHelpDlg(const QPixmap& canvas, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), m_picture(canvas) {
    setObjectName(QStringLiteral("KpPrintHelpDlg"));
    setCursor(Qt::CrossCursor);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PrintPartMenu"));
    QAction* print = m_menu->addAction(stringOr(kPrintCommand, "Print"));
    print->setData(kPrintCommand);
    QAction* end = m_menu->addAction(stringOr(kEndCommand, "End"));
    end->setData(kEndCommand);
    // The band differs from one drag to the next, so the Print action is brought up to date each
    // time the menu opens.
    QObject::connect(m_menu, &QMenu::aboutToShow, this, [this, print] { print->setEnabled(printAllowed()); });
    QObject::connect(print, &QAction::triggered, this, [this] {
        if (!printAllowed()) return;
        const QRect r = band();
        m_result = r;
        accept();
    });
    QObject::connect(end, &QAction::triggered, this, [this] { reject(); });
}

// The corners may come in any order: a press at (120, 80) and a release at (40, 30) give left 40,
// top 30, width 80, height 50.
QRect KpPrintHelpDlg::band() const {
    const int left = std::min(m_start.x(), m_end.x()), right = std::max(m_start.x(), m_end.x());
    const int top = std::min(m_start.y(), m_end.y()), bottom = std::max(m_start.y(), m_end.y());
    return QRect(left, top, right - left, bottom - top);
}

bool KpPrintHelpDlg::printAllowed() const {
    const QRect r = band();
    return r.width() >= kMinimumSide && r.height() >= kMinimumSide;
}

void KpPrintHelpDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_picture.isNull()) painter.drawPixmap(rect(), m_picture);
    // After the release a band with some area stays drawn, so the marked part remains visible
    // behind the menu.
    if (!m_dragging && band().isEmpty()) return;
    // The band in both colours, so it shows on light and dark slides alike.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(band());
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(band());
}

void KpPrintHelpDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    // Both corners start at the same point, which discards the band of an earlier drag.
    m_start = m_end = event->position().toPoint();
    m_dragging = true;
    update();
}

void KpPrintHelpDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_end = event->position().toPoint();
        update();
    }
    QDialog::mouseMoveEvent(event);
}

void KpPrintHelpDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging) return QDialog::mouseReleaseEvent(event);
    m_dragging = false;
    m_end = event->position().toPoint();
    update();
    // popup returns at once and the dialog stays open, so closing the menu without a choice lets
    // the user drag again. A plain click opens it too, with Print disabled.
    m_menu->popup(mapToGlobal(m_end));
}

QRect ShowPrintHelpDialog(QWidget* canvas) {
    if (!canvas || !canvas->isVisible()) return {};
    // A still picture of the canvas, shown exactly where the canvas is.
    const QPixmap picture = canvas->grab();
    KpPrintHelpDlg dialog(picture, canvas->window());
    // The dialog gets the canvas's exact size and place, so mouse positions in it are already
    // canvas coordinates and the result needs no conversion.
    dialog.setGeometry(QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()));
    if (dialog.exec() != QDialog::Accepted) return {};
    // This is the dialog's own result(), which hides the integer one of QDialog and returns the
    // rectangle stored by Print.
    return dialog.result();
}

} // namespace kp::frame
