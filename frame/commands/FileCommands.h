// The file menu of the standard frame: new, open, save, save as, save all,
// close, import, recent documents; closing all documents; own command
// recordings and the Office document commands; export, mail and print.
#pragma once

#include "frame/commands/CommandFrame.h"

#include <QDateTime>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QPrinter;
struct IKpSlide;
struct IKpSlides;

namespace kp::frame {

// "%d-%d-%d-%d-%d-%d" of the local time without leading zeros, then the extension (".tev").
QString TimeStampedName(const QDateTime& time, const QString& extension);

// 35352 .. 35401: the dialog result callers use (1 done, 2 cancelled,
// 7 closed without saving, 0 already open).
int OnFileCommand(CommandFrame& frame, int32_t id);
// The single steps the file commands are made of, for frames that route
// the file ids themselves. Save: in place, or Save as for a never-saved
// document; a failed save is reported and answers IDCANCEL (nothing lost).
int SaveDocument(CommandFrame& frame);
int SaveDocumentAs(CommandFrame& frame);
// Export of all slides in a format (1 pictures .. 5 Word); no slides: no dialog.
int ExportSlides(CommandFrame& frame, int32_t format);
int PrintSlideRange(CommandFrame& frame);
int PrintSlidePart(CommandFrame& frame);
int ShowPrintPreview(CommandFrame& frame);

// Closes every open document, asking whether to save: 1 closed, 2 cancelled.
int CloseAllDocuments(CommandFrame& frame, bool fullClose, bool force);
// Closes a shown own command document after its playback (title: the frame's title text).
int CloseFinishedDpbDocument(CommandFrame& frame, const QString& title);
// 37724 .. 37824.
void OnRecordCommand(CommandFrame& frame, int32_t id);
// 38618 .. 38647.
void OnDocProcessCommand(CommandFrame& frame, int32_t id);

// The path an export writes: the chosen path when its extension is one the
// format accepts, else with the format's extension (pictures: by filter index).
QString ExportPath(int32_t format, const QString& chosen, int filterIndex);

// How a slide of that many pixels lies on a page (millimetres per pixel,
// offsets in millimetres): whole, with its proportions, centred.
struct PageFit {
    double scale = 1, offsetX = 0, offsetY = 0;
};
PageFit FitSlideOnPage(const QSizeF& pageMillimetres, const QSize& slidePixels);

// The slide list's page size in pixels ("SlideSize"); `fallback` when the
// list has none or an unusable one.
QSize PrintedSlideSize(IKpSlides* slides, const QSize& fallback);

// A band in the canvas window's coordinates as it lies on the page of the
// slide (slide pixels), from the slide's page rectangle in the window
// ("EditMode-SlideSize"); the band as it is when the slide has none.
QRectF BandOnSlide(IKpSlide* slide, const QSize& slideSize, const QRectF& band);

// Prints slides first .. last (0-based, inclusive) to the printer, one page
// each, painted `copies` times; false when the printer cannot be started.
// Each page holds a slide of `slideSize` pixels fitted on the paper; the clip
// is in slide pixels. `progress` hears every finished page (index in the range, count).
bool PrintSlides(IKpSlides* slides, QPrinter& printer, int first, int last, int copies, const QSize& slideSize,
                 const QRectF& clip = {}, const std::function<void(int, int)>& progress = {});

} // namespace kp::frame
