// Bitmap routines of the canvas server for the slide painter and the creating
// painter: a picture turned into a packed device-independent bitmap (the
// Windows byte layout: a 40-byte BITMAPINFOHEADER, the colour table, then the
// rows from the bottom row up, each padded to 4 bytes) and such a bitmap
// painted onto a painter.
#pragma once

#include "platform/win/KpWinTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <cstddef>

class QPainter;

// The packed DIB of the picture; empty for a null picture. The bit count is
// the picture's depth raised to 1, 4, 8 or 24 (above 8 bits: 24, the colours
// composed over black). For 1 and 8 bits the colour table is the palette when
// one is given (the pixels take its nearest colours), else the picture's own.
// When palette points to an empty list, it receives the colour table used.
QByteArray BitmapToDIB(const QImage& bitmap, QList<QRgb>* palette = nullptr);

// Size in bytes of the colour table of a packed DIB whose header starts at
// dib (size bytes readable). For a BITMAPINFOHEADER (and its longer forms):
// the used-colour count times 4 when that count is not 0, else 8, 64 or 1024
// for 1, 4 or 8 bits per pixel; for a 12-byte BITMAPCOREHEADER 6, 48 or 768.
// 0 for every other bit count and for a header the bytes do not hold.
UINT DIBPaletteSize(const void* dib, size_t size);
inline UINT DIBPaletteSize(const QByteArray& dib) { return DIBPaletteSize(dib.constData(), size_t(dib.size())); }

// Paints the source rectangle of the packed DIB into the destination
// rectangle: a direct copy when both have the same width and height, else
// stretched without smoothing. Nothing for an empty or damaged DIB.
void PaintDIB(QPainter* painter, const RECT& destination, const QByteArray& dib, const RECT& source);

// The picture a packed DIB holds (1, 4, 8, 24 or 32 bits, uncompressed), or a
// null image when the bytes do not hold a whole DIB.
QImage DIBToImage(const QByteArray& dib);
