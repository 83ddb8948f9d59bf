/*
 * Puts the data of JPEG and PNG files into a finished PDF in place of the image data the PDF
 * writer made. PutPictureFilesIntoPdf() reads the PDF whole, cuts it into objects along its
 * cross-reference table, loads the picture files and then goes through the image objects. A marker
 * image names its file by an index; other images are compared with the files of the same size.
 * Changed objects keep their numbers, so references to them still hold; only their offsets move,
 * and a new table records those. The file on disk is not touched before the final save, and a PDF
 * of an unexpected form stays as it is.
 */
#include "canvas/export/KpPdfPictureFiles.h"

#include "helpers/KpPdfPictureData.h"
#include "interfaces/KpPdfPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include <zlib.h>

Q_DECLARE_LOGGING_CATEGORY(lcExport)

namespace kp::exporting {

namespace {

using namespace kp::pdfpicture;


// The rows of a PNG's inflated data with their filters undone.
std::optional<QByteArray> unfiltered(const QByteArray& filtered, int width, int height, int bpp) {
    // A filter byte precedes each row: 4 pixels of 3 bytes make a row of 12 bytes, stored as 13.
    // The exact size test keeps the indexing below inside the buffer.
    const qsizetype row = qsizetype(width) * bpp;
    if (filtered.size() != (row + 1) * height) return std::nullopt;
    QByteArray out(row * height, Qt::Uninitialized);
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    const auto* in = reinterpret_cast<const uint8_t*>(filtered.constData());
    // Top to bottom and left to right is required: the neighbours used for prediction are bytes
    // already restored in `out`, not the filtered ones.
    for (int y = 0; y < height; ++y) {
        const uint8_t filter = in[y * (row + 1)];
        const uint8_t* src = in + y * (row + 1) + 1;
        uint8_t* cur = o + y * row;
        const uint8_t* up = y ? cur - row : nullptr;
        for (qsizetype x = 0; x < row; ++x) {
            // The same channel of the pixel to the left (a), above (b) and above left (c); a
            // neighbour outside the picture counts as 0.
            const int a = x >= bpp ? cur[x - bpp] : 0, b = up ? up[x] : 0, c = up && x >= bpp ? up[x - bpp] : 0;
            int predicted = 0;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: {
                // Takes the neighbour nearest to a + b - c, with ties going to a, then b. For a =
                // 10, b = 20, c = 15, p is 15 and the distances are 5, 5 and 0, so c is chosen.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: return std::nullopt;
            }
            // The sum wraps at 256, as PNG prescribes: 200 + 100 is stored as 44.
            cur[x] = uint8_t(src[x] + predicted);
        }
    }
    return out;
}

// A JPEG decoded at an eighth of its size (its blocks' means, cheaply).
QImage eighthOf(const QByteArray& jpeg, int width, int height) {
    QByteArray copy = jpeg;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Rounds up and never reaches 0: a width of 801 gives 101, a width of 3 gives 1. Both pictures
    // of a comparison are scaled with the same width and height, so their results have one size.
    reader.setScaledSize(QSize(std::max(1, (width + 7) / 8), std::max(1, (height + 7) / 8)));
    // A failed read gives a null image, which the conversion leaves null. RGB32 is required
    // because distance() reads the rows as QRgb values.
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The mean difference of the colour channels of two pictures of one size.
double distance(const QImage& a, const QImage& b) {
    // Far above kSamePicture, so a picture that could not be decoded never counts as a match.
    if (a.isNull() || a.size() != b.size()) return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(la[x]) - qRed(lb[x])) + std::abs(qGreen(la[x]) - qGreen(lb[x])) +
                   std::abs(qBlue(la[x]) - qBlue(lb[x]));
    }
    // The mean over three channels and all pixels: a single pixel that is off by 3, 6 and 0 gives
    // 9 / 3 = 3.
    return sum / (3.0 * a.width() * a.height());
}

// The same picture after the writer's encoding at quality 94: its block
// means lie within a few levels of the file's.
constexpr double kSamePicture = 8.0;

// `bytes` runs from `offset` up to the next object or the table, so it includes any white space
// after "endobj".
struct PdfObject {
    int number = 0;
    qsizetype offset = 0;
    QByteArray bytes;
};

// An image object of its own dictionary: 8 bits a sample, grey or RGB,
// DCT data or PNG rows under Flate (with predictors) or plain samples under
// Flate (`predictors` false).
QByteArray imageObject(int number, int width, int height, int components, bool jpeg, const QByteArray& data,
                       bool interpolate, bool predictors = true) {
    QByteArray o = QByteArray::number(number) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
                   QByteArray::number(width) + "\n/Height " + QByteArray::number(height) +
                   "\n/BitsPerComponent 8\n/ColorSpace " + (components == 1 ? "/DeviceGray" : "/DeviceRGB") + "\n";
    if (interpolate) o += "/Interpolate true\n";
    if (jpeg) {
        o += "/Filter /DCTDecode\n";
    } else {
        o += "/Filter /FlateDecode\n";
        // The PNG rows keep their filters: the reader undoes them (PNG predictors).
        if (predictors)
            o += "/DecodeParms << /Predictor 15 /Colors " + QByteArray::number(components) +
                 " /BitsPerComponent 8 /Columns " + QByteArray::number(width) + " >>\n";
    }
    // Counts the data alone; the line break before "endstream" is not part of the stream.
    o += "/Length " + QByteArray::number(data.size()) + "\n>>\nstream\n";
    o += data;
    o += "\nendstream\nendobj\n";
    return o;
}

// The image object of a file's decoded pixels (RGB samples under Flate).
std::optional<QByteArray> decodedImageObject(int number, const QString& path, bool interpolate) {
    QImageReader reader(path);
    // The content picks the decoder, not the ending of the file's name.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return std::nullopt;
    // QImage pads its rows to multiples of 4 bytes: a row 5 pixels wide has 15 bytes of samples in
    // 16. The rows are therefore copied one by one without the padding.
    QByteArray samples;
    samples.reserve(qsizetype(image.width()) * image.height() * 3);
    for (int y = 0; y < image.height(); ++y)
        samples.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 3);
    // Room for the worst case; compress2() then sets `size` to the length really used, and the
    // buffer is cut to it.
    uLongf size = compressBound(uLong(samples.size()));
    QByteArray z(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(samples.constData()),
                  uLong(samples.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    z.truncate(qsizetype(size));
    // No predictors, because these samples carry no filter byte in front of their rows.
    return imageObject(number, image.width(), image.height(), 3, false, z, interpolate, false);
}

// The first whole number after the key: "/Height 600" gives 600. White space must follow the key,
// so a longer name that begins with it does not match. Without a match the answer is 0 and *ok is
// false.
int intAfter(const QByteArray& text, const char* key, bool* ok) {
    const QRegularExpression re(QRegularExpression::escape(QLatin1String(key)) + QStringLiteral("\\s+(\\d+)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    *ok = m.hasMatch();
    return *ok ? m.captured(1).toInt() : 0;
}

} // namespace

// A null writer gives an empty list, with which PutPictureFilesIntoPdf() returns at once.
QStringList PdfPictureFilesOf(const QObject* writer) {
    return writer ? writer->property(kPdfPictureFilesProperty).toStringList() : QStringList();
}

// Answers how many image objects were changed, 0 when nothing matched or the PDF's form is not
// understood, and -1 with `error` set when the PDF cannot be read or written. Markers refer to
// `files` by index, so the list must keep the order they were numbered by.
int PutPictureFilesIntoPdf(const QString& pdfFile, const QStringList& files, QString* error) {
    if (files.isEmpty()) return 0;
    QFile in(pdfFile);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return -1;
    }
    const QByteArray pdf = in.readAll();
    in.close();
    // For a PDF of a form not handled here: a warning in the log and the answer 0, with `error`
    // left alone. It is used only before the first object is changed.
    const auto keep = [&](const char* why) {
        qCWarning(lcExport).noquote() << "the PDF's pictures stay as written:" << why;
        return 0;
    };

    // The cross-reference table: one section, an offset per object.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) return keep("no startxref");
    // Skips the 9 letters of "startxref" and reads the first line after them. Text that is not a
    // number reads as 0, which the next test refuses.
    const qsizetype xref = QByteArray(pdf.mid(startxref + 9, 24)).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref")) return keep("no cross-reference table");
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (trailer < 0) return keep("no trailer");
    const QList<QByteArray> tokens = pdf.mid(xref + 4, trailer - xref - 4).simplified().split(' ');
    if (tokens.size() < 2 || tokens[0] != "0") return keep("a cross-reference table of another form");
    const int count = tokens[1].toInt();
    // The tokens are the two numbers of the section's head, then offset, generation and "n" or "f"
    // per entry, so object 1 has tokens 5, 6 and 7. The exact count rules out a second section and
    // keeps the indexing below in range.
    if (count < 1 || tokens.size() != 2 + 3 * count) return keep("a cross-reference table of another form");
    std::vector<PdfObject> objects;
    // Entry 0 heads the list of free entries and is no object. Other free entries are skipped too
    // and come out as "f" again in the new table.
    for (int i = 1; i < count; ++i) {
        if (tokens[2 + 3 * i + 2] != "n") continue;
        objects.push_back(PdfObject{i, qsizetype(tokens[2 + 3 * i].toLongLong()), {}});
    }
    // The table goes by number, the file by position. Once sorted, an object ends where the next
    // begins: with offsets 15 and 200 the first has 185 bytes, and the last one ends at the table.
    // No byte between the first object and the table is lost that way.
    std::sort(objects.begin(), objects.end(), [](const PdfObject& a, const PdfObject& b) { return a.offset < b.offset; });
    if (objects.empty()) return keep("no objects");
    std::map<int, size_t> byNumber;
    for (size_t k = 0; k < objects.size(); ++k) {
        const qsizetype end = k + 1 < objects.size() ? objects[k + 1].offset : xref;
        if (objects[k].offset <= 0 || end <= objects[k].offset) return keep("overlapping objects");
        objects[k].bytes = pdf.mid(objects[k].offset, end - objects[k].offset);
        // Also refuses objects of a generation other than 0, since the objects made here are
        // written with generation 0.
        if (!objects[k].bytes.startsWith(QByteArray::number(objects[k].number) + " 0 obj")) return keep("an object out of place");
        byNumber[objects[k].number] = k;
    }

    // The files, read once: a JPEG file whole, a PNG file's image data.
    struct Source {
        bool jpeg = false;
        int width = 0, height = 0, components = 0;
        QByteArray bytes;  // what the image object's stream becomes
        QImage eighth;     // a JPEG at an eighth of its size, made when first compared
        QByteArray pixels; // a PNG's samples, made when first compared
        bool unreadable = false;
    };
    std::vector<Source> sources;
    // The source of each file of the list (a marker names the file by its place).
    std::vector<int> sourceOfFile(size_t(files.size()), -1);
    // A file that cannot be opened or whose form ImageStreamOf() does not accept keeps -1 and
    // takes no part in the comparisons. Places are stored as indexes because `sources` may move in
    // memory while it grows.
    for (qsizetype k = 0; k < files.size(); ++k) {
        QFile f(files[k]);
        if (!f.open(QIODevice::ReadOnly)) continue;
        std::optional<ImageStream> stream = ImageStreamOf(f.readAll(), false);
        if (!stream) continue;
        sourceOfFile[size_t(k)] = int(sources.size());
        sources.push_back(Source{stream->jpeg, stream->width, stream->height, stream->components,
                                 std::move(stream->bytes), {}, {}, false});
    }

    int replaced = 0;
    for (PdfObject& object : objects) {
        const qsizetype streamAt = object.bytes.indexOf(">>\nstream\n");
        if (streamAt < 0) continue;
        const QByteArray dict = object.bytes.left(streamAt);
        const bool dct = dict.contains("/Filter /DCTDecode");
        // Leaves alone images with a mask or a remapping of their samples. The test for "/Decode"
        // also hits "/DecodeParms", so an image that already has predictors is passed over and the
        // insertion further down never adds a second entry. "/FlateDecode" does not hit it, as no
        // slash stands right before "Decode".
        if (!dict.contains("/Subtype /Image") || (!dct && !dict.contains("/Filter /FlateDecode")) ||
            dict.contains("/Decode") || dict.contains("/SMask") || dict.contains("/Mask"))
            continue;
        bool okW = false, okH = false, okBits = false;
        const int width = intAfter(dict, "/Width", &okW), height = intAfter(dict, "/Height", &okH);
        const int bits = intAfter(dict, "/BitsPerComponent", &okBits);
        const int components = dict.contains("/ColorSpace /DeviceRGB") ? 3 : dict.contains("/ColorSpace /DeviceGray") ? 1 : 0;
        if (!okW || !okH || !okBits || bits != 8 || !components) continue;
        // The stream's length: a number in the dictionary or an object of its own.
        const QRegularExpressionMatch lengthMatch =
            QRegularExpression(QStringLiteral("/Length\\s+(\\d+)(\\s+0\\s+R)?")).match(QString::fromLatin1(dict));
        if (!lengthMatch.hasMatch()) continue;
        // "/Length 12 0 R" points to object 12, which holds the number; "/Length 3456" is the
        // number itself. The second group is filled only in the first form.
        const bool indirect = !lengthMatch.captured(2).isEmpty();
        qsizetype length = 0;
        PdfObject* lengthObject = nullptr;
        if (indirect) {
            const auto found = byNumber.find(lengthMatch.captured(1).toInt());
            if (found == byNumber.end()) continue;
            // `objects` does not grow after the table is read, so this pointer stays valid while
            // the bytes are exchanged.
            lengthObject = &objects[found->second];
            // The object "12 0 obj 3456 endobj" splits into five parts, with the length in
            // parts[3].
            const QList<QByteArray> parts = lengthObject->bytes.simplified().split(' ');
            if (parts.size() < 4 || parts[2] != "obj") continue;
            length = parts[3].toLongLong();
        } else {
            length = lengthMatch.captured(1).toLongLong();
        }
        // The text searched for, from ">>" to the line break after "stream", is 10 bytes long; the
        // data starts right behind it.
        const qsizetype dataAt = streamAt + 10;
        // The length must stay inside the object and lead to "endstream"; otherwise the data would
        // be cut at the wrong place, so the object is left alone.
        if (length <= 0 || dataAt + length > object.bytes.size() ||
            !object.bytes.mid(dataAt + length).trimmed().startsWith("endstream"))
            continue;
        const QByteArray written = object.bytes.mid(dataAt, length);
        if (!dct && width == kMarkerWidth && height == kMarkerHeight && components == 3) {
            // A marker a picture item drew for a file: the file's data in its place.
            const std::optional<QByteArray> samples = Inflated(written, qsizetype(width) * height * 3);
            // A negative index means an ordinary image that merely has the marker's size; it goes
            // on to the comparison with the files below.
            const int file = samples ? MarkerIndex(*samples) : -1;
            if (file >= 0) {
                const bool interpolate = dict.contains("/Interpolate true");
                const int source = file < files.size() ? sourceOfFile[size_t(file)] : -1;
                std::optional<QByteArray> made;
                if (source >= 0) {
                    // The object is built anew instead of patched, because the marker's width and
                    // height have to give way to the file's own.
                    const Source& s = sources[size_t(source)];
                    made = imageObject(object.number, s.width, s.height, s.components, s.jpeg, s.bytes, interpolate);
                } else if (file < files.size()) {
                    // A file changed since it was drawn: its decoded pixels, lossless.
                    made = decodedImageObject(object.number, files[file], interpolate);
                }
                if (!made) {
                    qCWarning(lcExport).noquote() << "a picture of the PDF cannot be put in:"
                                                  << (file < files.size() ? files[file] : QString());
                    continue;
                }
                object.bytes = *made;
                if (indirect)
                    lengthObject->bytes = QByteArray::number(lengthObject->number) + " 0 obj\n" +
                                          QByteArray::number(made->size()) + "\nendobj\n";
                ++replaced;
                continue;
            }
        }
        const Source* best = nullptr;
        if (dct) {
            // The writer's JPEG and each JPEG file of its size, at an eighth of their size.
            double bestDistance = kSamePicture;
            QImage eighth;
            for (Source& s : sources) {
                // Size and components are compared first, so only real candidates are decoded. The
                // small picture of a file is kept in its source for later objects, that of the
                // written image for the rest of this loop.
                if (!s.jpeg || s.width != width || s.height != height || s.components != components) continue;
                if (eighth.isNull()) eighth = eighthOf(written, width, height);
                if (eighth.isNull()) break;
                if (s.eighth.isNull()) s.eighth = eighthOf(s.bytes, width, height);
                const double d = distance(eighth, s.eighth);
                // Must be strictly nearer than the best so far, which starts at kSamePicture: a
                // distance of 8.0 is refused, and of two equally near files the earlier one stays.
                if (d < bestDistance) bestDistance = d, best = &s;
            }
        } else {
            // The writer's samples and each PNG file's of its size, byte for byte.
            std::optional<QByteArray> samples;
            // Tells "not tried yet" from "tried and failed", so that data that cannot be inflated
            // is not tried again.
            bool inflatedOnce = false;
            for (Source& s : sources) {
                if (s.jpeg || s.unreadable || s.width != width || s.height != height || s.components != components) continue;
                if (!inflatedOnce) samples = Inflated(written, qsizetype(width) * height * components), inflatedOnce = true;
                if (!samples) break;
                // The unfiltered samples serve the comparison alone and are kept for later
                // objects; what goes into the PDF is `bytes`, with the rows still filtered.
                if (s.pixels.isEmpty()) {
                    const std::optional<QByteArray> rows =
                        Inflated(s.bytes, (qsizetype(width) * components + 1) * height);
                    const std::optional<QByteArray> plain =
                        rows ? unfiltered(*rows, width, height, components) : std::nullopt;
                    if (!plain) {
                        s.unreadable = true;
                        continue;
                    }
                    s.pixels = *plain;
                }
                // Flate loses nothing, so equality can be demanded without the tolerance the JPEG
                // pictures need.
                if (s.pixels == *samples) {
                    best = &s;
                    break;
                }
            }
        }
        if (!best) continue;
        // The stream is exchanged first, then the parameters go in at the end of the dictionary,
        // and the length is changed last. The first two edits lie behind the /Length entry, so the
        // position found for it at the start still holds.
        object.bytes = object.bytes.left(dataAt) + best->bytes + object.bytes.mid(dataAt + length);
        if (!best->jpeg) {
            // The PNG rows keep their filters: the reader undoes them (PNG predictors).
            const QByteArray parms = "/DecodeParms << /Predictor 15 /Colors " + QByteArray::number(best->components) +
                                     " /BitsPerComponent 8 /Columns " + QByteArray::number(width) + " >>\n";
            object.bytes.insert(streamAt, parms);
        }
        const QByteArray newLength = QByteArray::number(best->bytes.size());
        if (indirect) {
            lengthObject->bytes = QByteArray::number(lengthObject->number) + " 0 obj\n" + newLength + "\nendobj\n";
        } else {
            // The dictionary is Latin-1 text: its character positions are byte positions.
            const qsizetype at = lengthMatch.capturedStart(0);
            object.bytes = object.bytes.left(at) + "/Length " + newLength + object.bytes.mid(at + lengthMatch.capturedLength(0));
        }
        ++replaced;
    }
    // Without a replacement the file is not written at all.
    if (!replaced) return 0;

    // The file again: the header, the objects in their order, a new table.
    QByteArray out = pdf.left(objects.front().offset);
    // Indexed by object number; -1 marks a number that has no object.
    std::vector<qsizetype> offsets(size_t(count), -1);
    for (const PdfObject& object : objects) {
        offsets[size_t(object.number)] = out.size();
        out += object.bytes;
    }
    const qsizetype newXref = out.size();
    out += "xref\n0 " + QByteArray::number(count) + "\n";
    // An entry must be exactly 20 bytes, as readers compute its position: ten digits, five digits,
    // the letter and the separators. Offset 15 is written as "0000000015 00000 n" and two closing
    // bytes.
    for (int i = 0; i < count; ++i) {
        const QByteArray gen = tokens[2 + 3 * i + 1];
        if (i == 0 || offsets[size_t(i)] < 0)
            out += tokens[2 + 3 * i].rightJustified(10, '0') + ' ' + gen.rightJustified(5, '0') + " f \n";
        else
            out += QByteArray::number(offsets[size_t(i)]).rightJustified(10, '0') + ' ' + gen.rightJustified(5, '0') + " n \n";
    }
    // The trailer can be copied unchanged because neither the number of objects nor their
    // numbering has changed.
    out += pdf.mid(trailer, startxref - trailer);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";

    // QSaveFile writes to a temporary file and puts it over the PDF only at commit(), so after a
    // failed or short write the PDF is still the old one.
    QSaveFile save(pdfFile);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit()) {
        if (error) *error = save.errorString();
        return -1;
    }
    return replaced;
}

} // namespace kp::exporting
