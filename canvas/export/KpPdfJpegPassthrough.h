// JPEG pictures as they are in their files inside a PDF that QPdfWriter
// wrote. The writer takes only decoded images and encodes those it does not
// keep lossless as JPEG again (quality 94); this step finds each image
// object the writer encoded from a JPEG picture and puts the file's own
// bytes in its place, then writes the cross-reference table anew. An image
// object is replaced only when a JPEG file of the same pixel size, 8 bits,
// and the same number of colour components (1 grey, 3 RGB) shows the same
// picture (both decoded at an eighth of their size); anything the step does
// not understand leaves the file as the writer made it.
#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace kp::exporting {

// The JPEG files a picture item drew at their own size into the writer (the
// dynamic property kPdfJpegPicturesProperty).
QStringList PdfJpegPicturesOf(const QObject* writer);

// Rewrites the PDF file in place; the number of image objects replaced, or
// -1 when the file could not be read or written (it is then unchanged).
int PassJpegFilesThrough(const QString& pdfFile, const QStringList& jpegFiles, QString* error);

} // namespace kp::exporting
