// Bitmaps, image encoders, screen capture, outlines and colour comparison.
// Bitmaps are QImage in 32-bit ARGB (QImage::Format_ARGB32); colours are
// uint32_t ARGB (alpha in the top byte), the layout of QRgb.
#pragma once

#include "platform/win/KpWinTypes.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>

class QPainter;

namespace KpHelperGraphics {

// Decodes a picture kept as a resource of the program (a Qt resource path
// such as ":/Slatewell/cursor.png"). 0 when the resource cannot be read, else
// 1 with *bitmap set to the decoded picture (a null image when the bytes are
// no picture). The picture owns its pixels: it does not depend on the bytes.
int LoadBitmapFromResource(const QString& resource, QImage* bitmap);
// Decodes the picture file into *bitmap; always 1, a null image tells that
// the file could not be read or decoded.
int BitmapFromFile(const QString& path, QImage* bitmap);
// The index of the first image writer whose MIME type equals the text
// exactly ("image/png", "image/jpeg", "image/bmp"), with its format name
// (what QImage::save takes) copied to *format; -1 when there is none.
int GetEncoderClsid(const QString& mimeType, QByteArray* format);
// A new picture of the screen area from its top edge: the whole primary
// screen when the request covers it within 2 pixels, else the area
// (left, 0, width, height). A null image when no screen can be read.
QImage CaptureScreen(int left, int width, int height);
// With the painter's pen: from b to (b.x, a.y), to a, to (a.x, b.y), back to b.
void DrawRectOutline(const POINT& a, const POINT& b, QPainter* painter);
// With the painter's pen: the rectangle's outline from (x, y) clockwise, with
// coordinates truncated to whole numbers.
void DrawRectFOutline(const QRectF& rect, QPainter* painter);
// The "Arial" font (on this system the font configuration names Liberation
// Sans for it) at the size in points, regular; the generic sans-serif family
// when no font answers to the name. *ok (when given) tells whether a font of
// either family was found.
QFont CreateArialFont(float pointSize, bool* ok = nullptr);
// True when red, green and blue are equal and, with compareAlpha, alpha too.
bool ColorEquals(uint32_t a, uint32_t b, bool compareAlpha);

} // namespace KpHelperGraphics
