// Where a slide's page and its background picture lie on the canvas, and the
// page rectangles of projection: the rules as plain functions of sizes.
#pragma once

#include "interfaces/IKpSlide.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kp::paint {

// Largest decoded background picture (pixels); larger files are refused.
constexpr qint64 kMaxPicturePixels = 8192LL * 8192LL;

// Reads a picture file; a missing, unreadable or too large file gives a
// null image and a log line.
QImage LoadPictureFile(const QString& path);

struct BackgroundContext {
    QString fileName;          // the background file (its name decides "PPT_"/"NET_")
    ImageDisplayType displayType = DisplayCenter;
    QString slideType;         // "Normal", "Screen", "Transparent", "Transparent_PPT"
    QSizeF picture;            // picture size in pixels
    QSizeF client;             // canvas client size
    QSizeF screen;             // primary screen size
    QRectF backgroundSource;   // the slide's background source rectangle
    QRectF slideRect;          // the slide rectangle
};
struct BackgroundPlacement {
    QRectF placement;
    ImageDisplayType displayType = DisplayCenter;
    QRectF backgroundSource;
};
// The placement of a freshly loaded background picture.
BackgroundPlacement PlaceBackgroundPicture(const BackgroundContext& c);

// The page (sw x sh) laid out in a client area of W x H: at the origin along
// an axis the client does not exceed, centred along one it does.
QRectF LayoutSlideRect(const QSizeF& page, const QSizeF& client);

// The show-mode rectangle of a projecting page of W x H on a screen of
// Ws x Hs: the page fitted to the screen, centred along the free axis.
QRectF ShowModeRect(const QSizeF& page, const QSizeF& screen);

// The teach-layout page rectangle: the page fitted into the screen.
QRectF TeachRect(const QSizeF& page, const QSizeF& screen);

// The prepare-layout page rectangle of a page of W x H in a client of CW x CH.
QRectF PrepareRect(const QSizeF& page, const QSizeF& client);

// The page margins of a rectangle: width * 9 / 1024 and height * 9 / 768, truncated.
void PageMargins(const QRectF& rect, int* horizontal, int* vertical);
// The page frame: the rectangle less its margins where it is larger than them.
QRectF PageFrame(const QRectF& rect);
// The unscaled page (PW x PH) fitted into the client rectangle, placed as the
// prepare layout places it.
QRectF FitPageIntoClient(const QSizeF& page, const QSizeF& client);

} // namespace kp::paint
