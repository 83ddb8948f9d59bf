// The window of an instrument: a frameless tool window with a translucent
// background, painted from a fresh ARGB32 picture of its model, its shape
// cut to the model's input shape (the rest lets presses through), placed in
// the work area (the compasses' over the reset range). Presses, moves and
// releases go to the model; what it answers is done here: repaint (for the
// compasses and the protractor only with a target slide, whose colour gives
// the preview's ink), move, the rubber band, the finished line or arc and
// the context menu (menu 40004, trimmed as the instrument offers it).
#pragma once

#include "plugins/tools/instruments/KpInstrumentModel.h"

#include <QColor>
#include <QImage>
#include <QLine>
#include <QMenu>
#include <QPointer>
#include <QWidget>



namespace kp::gizmark {

// What the window asks its tool.
class KpInstrumentHost {
public:
    virtual ~KpInstrumentHost() = default;
    // A finished line, screen pixels.
    virtual void onInstrumentLine(QPointF start, QPointF end) = 0;
    // A finished arc, sector, circle or angle, screen pixels.
    virtual void onInstrumentArc(const InstrumentArc&) {}
    // The ink of the compasses' and the protractor's preview (black, white
    // on a black slide); invalid when no slide is found, which skips the repaint.
    virtual QColor previewInk() { return QColor(Qt::black); }
    // A command of the context menu.
    virtual void onInstrumentCommand(int32_t id) = 0;
    // The rubber band's colour (grey, white on a black slide); invalid when
    // no slide is found, which skips the rubber band.
    virtual QColor rubberBandColour() = 0;
    // The check marks of the menu: the size command and the topmost flag.
    virtual bool topmostChecked() const = 0;
};

class KpInstrumentWindow : public QWidget {
public:
    KpInstrumentWindow(KpInstrumentGestures& model, KpInstrumentHost& host, QWidget* owner);
    // The picture, the shape and the size again from the model.
    void refresh();
    // Centred over the owner's rectangle when it is shown, else over the work
    // area of the nearest screen, and kept inside that work area.
    void centreOver(const QRect& owner);
    const QImage& picture() const { return m_picture; }
    QMenu* menu() const { return m_menu.data(); }

    // The pointer protocol in client pixels (the mouse events come here too).
    void pointerPress(QPoint p);
    void pointerMove(QPoint p);
    void pointerRelease(QPoint p);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void run(const InstrumentAction& action);
    void openMenu(QPoint at);
    // A repaint that needs the target slide's colour; skipped without one.
    void repaintWithSlide();

    KpInstrumentGestures& m_model;
    QRect m_painted; // the area the compasses painted last
    KpInstrumentHost& m_host;
    QImage m_picture;
    QPointer<QMenu> m_menu;
};

// The one rubber band of the instruments: a topmost, translucent overlay
// over the whole desktop that takes no input, showing one line 4 pixels wide
// (its shape cut to the line, so it needs no compositor).
class KpRubberBand : public QWidget {
public:
    static KpRubberBand& instance();
    void showLine(QPoint start, QPoint end, const QColor& colour);
    void clear();
    QLine line() const { return m_line; }
    bool showing() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KpRubberBand();
    QLine m_line;
    QColor m_colour;
};

} // namespace kp::gizmark
