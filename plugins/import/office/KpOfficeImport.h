// Word, Excel, PowerPoint and PDF documents as picture slides: PDF pages
// are drawn by Qt's PDF renderer; Office documents are first turned into
// PDF by LibreOffice (spreadsheets one page per sheet). Each page becomes a
// new slide after the active one holding the page's picture.
#pragma once

#include "interfaces/IKpApplication.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kp::tiberel {

// The plug-in's message texts (English).
QString importText(int id);

// Shared by the importers: a text said to the user (the import's message
// hook) and logged; the folder below the frame's temporary folder that
// keeps one import's pictures ("Imported/<time>/"); the numbers of an array
// value (empty when one is no number).
void TellImport(const QString& text);
QString ImportPictureFolder(IKpApplication* application);
QList<double> NumbersOfValue(const KpVariant& value);
// Removes the import folders made in this process whose lesson is no longer
// open in the frame (every one with `all`, as when the program ends): a later
// save of an open lesson still reads its imported pictures from there.
void RemoveImportFolders(IKpApplication* application, bool all);
// Removes the import folders made for the lesson of this presentation, which
// has just closed it (its slides are gone, so nothing reads them any more).
void RemoveLessonImportFolders(const IKpPresentation* presentation);

// A BMP file of the picture in the layout of a screen bitmap: the 14-byte
// file header, the 40-byte information header, the colour area (a colour
// table of 2^bits entries for 8 bits or fewer, else four zero bytes), the
// rows bottom-up padded to four bytes. 8, 24 or 32 bits per pixel.
QByteArray BmpBytes(const QImage& image, int bitsPerPixel);

// How a long import shows its progress and may be cancelled: "%d/%d" texts.
// Tests put their own in place; the default is a busy progress dialog.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    virtual void setText(const QString& text) = 0;
    virtual bool cancelled() = 0;
};
using ProgressMaker = std::function<std::unique_ptr<ImportProgress>()>;
ProgressMaker& importProgress();

// The conversion of an Office document to PDF (LibreOffice by default):
// the PDF's path, or nothing with the reason.
using PdfConverter = std::function<std::optional<QString>(const QString& input, const QString& outFolder,
                                                          bool onePagePerSheet, QString* error)>;
PdfConverter& pdfConverter();

// The sheets of an .xlsx workbook, in order, and whether each holds a cell
// with a value; empty when the file is no readable workbook.
QList<bool> WorkbookSheetsWithContent(const QString& path);

// The importers: 1 when the pages were attempted, 0 when nothing could be.
int ImportPdfFile(IKpApplication* application, const QString& path);
int ImportWordFile(IKpApplication* application, const QString& path);
int ImportExcelFile(IKpApplication* application, const QString& path);
int ImportPowerPointFile(IKpApplication* application, const QString& path);

} // namespace kp::tiberel
