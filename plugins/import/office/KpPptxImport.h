// PowerPoint decks as slides with editable parts: the .pptx package is read
// here (slide size, slide order, each slide's shapes, its transition), while
// LibreOffice draws each slide without its shapes as the new slide's
// background, and every other visible shape alone as a picture of its own.
// Texts become text boxes, pictures pictures, movies and sounds video and
// audio items, drawn shapes pictures, and a transition the slide's
// page-effect tag. A .ppt file is
// first made a .pptx by LibreOffice.
#pragma once

#include "interfaces/IKpApplication.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace kp::tiberel {

// The slide size in pixels and the scale the shapes take with it.
struct PptxFit {
    QSizeF pixels;
    double scale = 1.0;
};
// A slide of `points` at the screen's resolution: kept when 800..5000 by
// 600..5000 pixels, else brought to 800 wide (portrait or square) or 600
// high (landscape). Nothing for a side ratio below 0.16 or above 8.333333.
std::optional<PptxFit> FitSlideSize(QSizeF points, double dpiX, double dpiY);

// The page effect's clip for PowerPoint's entry-effect number ("erase_29_mc"
// for one it does not name).
QString PageEffectClipOf(int entryEffect);
// The page effect's sound for a transition sound: sound type 2 (a file) by
// its exact file name, "CHIMES" for any other name; "" for other types.
QString PageEffectSoundOf(int soundType, const QString& fileName);
// PowerPoint's transition speed (1 slow, 2 medium, 3 fast) as the page
// effect's duration text; "" for another value.
QString PageEffectSpeedOf(int speed);
// The entry-effect number of a "p:transition" element's XML text; 0 for no
// transition (or text that is no transition).
int EntryEffectOfTransition(const QString& transitionXml);

struct PptxShape {
    enum class Kind { Text, Picture, Video, Audio, Drawn };
    Kind kind = Kind::Drawn;
    bool hidden = false;
    QRectF box;             // in points
    QString text;           // Text: the plain text, paragraphs on lines of their own
    double fontPoints = 0;  // Text: the first run's size, 0 when not given
    QString fontFamily;     // Text: the first run's typeface, empty when not given or taken from the theme
    QString file;           // Picture, Video, Audio: the part's file; empty when missing or outside the package
};

struct PptxTransition {
    int entryEffect = 0;
    int speed = 3;  // 1 slow, 2 medium, 3 fast
    int soundType = 0;  // 0 none, 1 stop the previous sound, 2 a sound file
    QString soundName;
};

struct PptxSlide {
    QString part;  // the slide's XML file
    QList<PptxShape> shapes;
    PptxTransition transition;
};

struct PptxDeck {
    QSizeF points;  // the slide size
    QList<PptxSlide> slides;
};

// The deck of a package unpacked into `folder`; nothing, with the reason,
// when it is no presentation. Relationship targets that leave the package
// (external links, "..", absolute paths) are refused: their shapes keep an
// empty file.
std::optional<PptxDeck> ReadPptxPackage(const QString& folder, QString* error = nullptr);

// Takes every shape out of the deck's slide files in `folder` (each is an
// item of its own, or hidden) and zips the folder as the package `target`:
// the background pictures show the slides' backgrounds and their masters.
bool WriteBackgroundPackage(const QString& folder, const PptxDeck& deck, const QString& target,
                            QString* error = nullptr);

// Writes the package `target` from the deck unpacked in `folder` with two
// slides for every visible drawn shape (neither text, picture nor media), in
// the order of the deck's slides and shapes: the shape alone on a black and
// then on a white background, without the master's shapes. The deck's own
// files are left as they were. False, with the reason, when no slide has
// such a shape or the parts cannot be written.
bool WriteShapesPackage(const QString& folder, const PptxDeck& deck, const QString& target, QString* error = nullptr);
// A shape's picture with its transparency, from the same page drawn over a
// black and over a white background: the part of the page it covers and
// that part's place in the page; nothing when it covers none.
struct DrawnShape {
    QImage picture;  // ARGB, not premultiplied
    QRect box;       // in the page's pixels
};
std::optional<DrawnShape> DrawnShapeOf(const QImage& onBlack, const QImage& onWhite);
// A document converted by LibreOffice into the format of `suffix` ("pdf",
// "pptx") in `outFolder`: the converted file's path, or nothing with the
// reason. Tests may put their own in place.
using OfficeConverter = std::function<std::optional<QString>(const QString& input, const QString& suffix,
                                                             const QString& outFolder, QString* error)>;
OfficeConverter& officeConverter();

// The screen resolution the fit rule and the shapes' boxes use (the primary
// screen's logical dots per inch, 96 without one). Tests may fix it.
std::function<QSizeF()>& screenDpi();

// Imports a .pptx (or .ppt) file after the active slide: 1 when its slides
// were attempted, 0 when nothing could be.
int ImportPptxFile(IKpApplication* application, const QString& path);

} // namespace kp::tiberel
