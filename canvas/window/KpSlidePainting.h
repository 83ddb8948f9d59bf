// Paints one area of a slide: its background colour and every item of its
// item list in list order, each through its own painting. The canvas calls
// only this function, so a cached slide painter can take its place.
#pragma once

#include <QRectF>

class QPainter;
class CKpSlide;

namespace kp::canvas {

void PaintSlideArea(QPainter& painter, CKpSlide* slide, const QRectF& area);

} // namespace kp::canvas
