// Picture files as a PDF image object can hold them as they are: a JPEG
// file whole (DCT), a PNG file's image data with its row filters as PNG
// predictors (Flate). The PDF export and the picture items share this: an
// item that draws a file the export can hold draws a small marker image in
// its place (its samples name the file), and the export puts the file's
// data where the writer put the marker, so that the file is neither decoded
// nor encoded again.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kp::pdfpicture {

// The frame header of a JPEG file: pixel size, bits and components; only
// the kinds a PDF reader decodes (baseline, extended, progressive Huffman).
struct JpegFrame {
    int width = 0, height = 0, precision = 0, components = 0;
};
std::optional<JpegFrame> JpegFrameOf(const QByteArray& file);

// The image data of a PNG file the PDF can hold as it is: 8 bits a sample,
// grey or RGB, no transparency or palette, not interlaced; its IDAT chunks
// joined are one zlib stream of rows each led by its filter byte.
struct PngData {
    int width = 0, height = 0, components = 0;
    QByteArray idat;
};
std::optional<PngData> PngDataOf(const QByteArray& file);

// A zlib stream inflated, when it gives exactly `expected` bytes.
std::optional<QByteArray> Inflated(const QByteArray& z, qsizetype expected);

// What an image object's stream becomes for a file: its bytes, the pixel
// size, 1 (grey) or 3 (RGB) components, and whether it is DCT (JPEG) data
// or PNG rows under Flate with predictors.
struct ImageStream {
    bool jpeg = false;
    int width = 0, height = 0, components = 0;
    QByteArray bytes;
};
// The stream of a file the PDF can hold as it is, or none. With `checkData`
// the data itself is checked too (a JPEG decodes at an eighth of its size,
// a PNG's rows inflate to their size with known filters), so that a file
// that would not decode is never put into a PDF.
std::optional<ImageStream> ImageStreamOf(const QByteArray& file, bool checkData);

// The marker of the file at `index` of the export's list: a small RGB image
// of fixed samples with the index in them.
constexpr int kMarkerWidth = 16;
constexpr int kMarkerHeight = 2;
QImage Marker(int index);
// The index a marker's RGB samples (3 bytes a pixel, rows in order) name,
// or -1 when they are no marker's.
int MarkerIndex(const QByteArray& samples);

} // namespace kp::pdfpicture
