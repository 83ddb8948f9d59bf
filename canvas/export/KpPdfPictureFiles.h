// Picture files as they are inside a PDF that QPdfWriter wrote. The writer
// takes only decoded images: it encodes a JPEG picture again (DCT at its
// quality 94) and keeps a lossless one as plain samples under Flate. This
// step finds each image object the writer made from a picture file the
// picture items drew at its own size and puts the file's data in its place:
// a JPEG file whole (the same pixel size, 8 bits, grey or RGB, both pictures
// decoded at an eighth of their size and alike), a PNG file's image data
// with its row filters as PNG predictors (8 bits, grey or RGB, without
// transparency or interlacing, and only when its samples equal the writer's
// byte for byte). A marker an item drew for a file (helpers/
// KpPdfPictureData.h) gets the file's data with a dictionary of the file's
// size and kind, or, for a file that changed since, its decoded pixels
// under Flate. Then it writes the cross-reference table anew. Anything the
// step does not understand leaves the file as the writer made it.
#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace kp::exporting {

// The picture files a picture item drew at their own size into the writer
// (the dynamic property kPdfPictureFilesProperty).
QStringList PdfPictureFilesOf(const QObject* writer);

// Rewrites the PDF file in place; the number of image objects replaced, or
// -1 when the file could not be read or written (it is then unchanged).
int PutPictureFilesIntoPdf(const QString& pdfFile, const QStringList& files, QString* error);

} // namespace kp::exporting
