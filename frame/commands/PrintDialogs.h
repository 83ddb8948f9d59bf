// The two dialogs of the print commands: the print preview (every slide of
// the lesson as the print path lays it on the page) and the part-of-slide
// dialog, in which the user marks the rectangle of the slide to print.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class QMenu;
class QPrinter;
class QPrintPreviewDialog;
struct IKpSlides;

namespace kp::frame {

// A preview dialog whose pages are the slides 0 .. count - 1 (the count read
// now), printed as the print command prints them. The printer must outlive it.
std::unique_ptr<QPrintPreviewDialog> MakePrintPreviewDialog(IKpSlides* slides, QPrinter& printer, const QSize& screen,
                                                           QWidget* parent = nullptr);

// The part-of-slide dialog: it shows a still picture of the canvas in the
// canvas's place; the user drags a rectangle, and on release a menu offers
// "Print" (only for a rectangle of at least 16 x 16 pixels) and "End".
class KpPrintHelpDlg : public QDialog {
public:
    static constexpr int kPrintCommand = 14124, kEndCommand = 14125, kMinimumSide = 16;

    explicit KpPrintHelpDlg(const QPixmap& canvas, QWidget* parent = nullptr);

    // The rectangle chosen with "Print" (left, top, width, height in canvas
    // pixels); empty when none was chosen.
    QRect result() const { return m_result; }
    // The rectangle being marked, normalised.
    QRect band() const;
    bool printAllowed() const;
    // The menu shown on release (its actions: print, end).
    QMenu* menu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    QPoint m_start, m_end;
    bool m_dragging = false;
    QRect m_result;
    QMenu* m_menu = nullptr;
};

// Shows the part-of-slide dialog over the canvas window (modal) and answers
// the rectangle chosen; empty when cancelled or without a canvas.
QRect ShowPrintHelpDialog(QWidget* canvas);

} // namespace kp::frame
