// The second board beside the first: which canvas the cursor is over, where
// the frame window goes when the displays change and where the dual-board
// tab panel stands against the aid canvas. The rules are plain functions so
// that they can be checked on fixed screens and rectangles.
#pragma once

#include "platform/win/KpScreenInfo.h"

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;
struct IKpPresentation;

namespace kp::frame {

// The canvas widget of a presentation (its canvas window number through the
// window table); null without a presentation, a number or a living widget.
QWidget* canvasWidgetOf(IKpPresentation* presentation);

// True unless the canvas exists, is visible and its window rectangle (in
// desktop pixels) holds the cursor.
bool cursorOutsideCanvas(const QWidget* canvas, QPoint cursor);

// Where the frame window goes after the displays changed in dual-board mode:
// with exactly two screens onto the primary screen's rectangle (wherever it
// lies in the desktop, negative origins included), with any other number at
// (0, 0) with the primary screen's size. Empty (leave the window alone)
// without a screen or without a primary one.
QRect frameRectAfterDisplayChange(const QList<kp::win::ScreenGeometry>& screens);

// Puts a top-level window so that its frame (caption and border included) covers `frame`.
void placeFrameRect(QWidget* window, const QRect& frame);

// The dual-board tab panel against the aid canvas: side 1 at its left edge,
// any other side with its right edge on the canvas's right edge; the panel's
// own width, the canvas's top and height.
QRect tabsPanelRectBeside(const QRect& aidCanvas, int side, int panelWidth);

} // namespace kp::frame
