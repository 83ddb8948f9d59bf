#include "canvas/export/KpPdfPictureFiles.h"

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

// The frame header of a JPEG file: pixel size, bits and components; only
// the kinds a PDF reader decodes (baseline, extended, progressive Huffman).
struct JpegFrame {
    int width = 0, height = 0, precision = 0, components = 0;
};

std::optional<JpegFrame> jpegFrame(const QByteArray& b) {
    const auto at = [&](qsizetype i) { return i < b.size() ? uint8_t(b[i]) : uint8_t(0); };
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return std::nullopt;
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (at(i) != 0xFF) return std::nullopt;
        uint8_t marker = at(i + 1);
        while (marker == 0xFF && i + 2 < b.size()) marker = at(++i + 1);
        i += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        const int length = (at(i) << 8) | at(i + 1);
        if (length < 2) return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8) return std::nullopt;
            return JpegFrame{(at(i + 5) << 8) | at(i + 6), (at(i + 3) << 8) | at(i + 4), at(i + 2), at(i + 7)};
        }
        if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA)
            return std::nullopt;  // another kind of frame, or data before any frame
        i += length;
    }
    return std::nullopt;
}

// The image data of a PNG file the PDF can hold as it is: 8 bits a sample,
// grey or RGB, no transparency, not interlaced; its IDAT chunks joined are
// one zlib stream of rows each led by its filter byte (PNG predictors).
struct PngData {
    int width = 0, height = 0, components = 0;
    QByteArray idat;
};

std::optional<PngData> pngData(const QByteArray& b) {
    if (!b.startsWith("\x89PNG\r\n\x1a\n")) return std::nullopt;
    const auto u32 = [&](qsizetype i) {
        return uint32_t(uint8_t(b[i])) << 24 | uint32_t(uint8_t(b[i + 1])) << 16 | uint32_t(uint8_t(b[i + 2])) << 8 |
               uint32_t(uint8_t(b[i + 3]));
    };
    PngData png;
    bool header = false;
    for (qsizetype i = 8; i + 12 <= b.size();) {
        const qsizetype length = qsizetype(u32(i));
        const QByteArray type = b.mid(i + 4, 4);
        if (length < 0 || i + 12 + length > b.size()) return std::nullopt;
        const qsizetype data = i + 8;
        if (type == "IHDR") {
            if (length < 13) return std::nullopt;
            png.width = int(u32(data));
            png.height = int(u32(data + 4));
            const int depth = uint8_t(b[data + 8]), colour = uint8_t(b[data + 9]);
            if (depth != 8 || (colour != 0 && colour != 2) || b[data + 10] != 0 || b[data + 11] != 0 || b[data + 12] != 0)
                return std::nullopt;
            png.components = colour == 2 ? 3 : 1;
            header = true;
        } else if (type == "tRNS" || type == "PLTE") {
            return std::nullopt;
        } else if (type == "IDAT") {
            png.idat += b.mid(data, length);
        } else if (type == "IEND") {
            break;
        }
        i += 12 + length;
    }
    if (!header || png.idat.isEmpty() || png.width < 1 || png.height < 1) return std::nullopt;
    return png;
}

// A zlib stream inflated, when it gives exactly `expected` bytes.
std::optional<QByteArray> inflated(const QByteArray& z, qsizetype expected) {
    QByteArray out(expected + 1, Qt::Uninitialized);
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.constData()));
    s.avail_in = uInt(z.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const qsizetype got = qsizetype(s.total_out);
    inflateEnd(&s);
    if (rc != Z_STREAM_END || got != expected) return std::nullopt;
    out.truncate(got);
    return out;
}

// The rows of a PNG's inflated data with their filters undone.
std::optional<QByteArray> unfiltered(const QByteArray& filtered, int width, int height, int bpp) {
    const qsizetype row = qsizetype(width) * bpp;
    if (filtered.size() != (row + 1) * height) return std::nullopt;
    QByteArray out(row * height, Qt::Uninitialized);
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    const auto* in = reinterpret_cast<const uint8_t*>(filtered.constData());
    for (int y = 0; y < height; ++y) {
        const uint8_t filter = in[y * (row + 1)];
        const uint8_t* src = in + y * (row + 1) + 1;
        uint8_t* cur = o + y * row;
        const uint8_t* up = y ? cur - row : nullptr;
        for (qsizetype x = 0; x < row; ++x) {
            const int a = x >= bpp ? cur[x - bpp] : 0, b = up ? up[x] : 0, c = up && x >= bpp ? up[x - bpp] : 0;
            int predicted = 0;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: return std::nullopt;
            }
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
    reader.setScaledSize(QSize(std::max(1, (width + 7) / 8), std::max(1, (height + 7) / 8)));
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The mean difference of the colour channels of two pictures of one size.
double distance(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size()) return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(la[x]) - qRed(lb[x])) + std::abs(qGreen(la[x]) - qGreen(lb[x])) +
                   std::abs(qBlue(la[x]) - qBlue(lb[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

// The same picture after the writer's encoding at quality 94: its block
// means lie within a few levels of the file's.
constexpr double kSamePicture = 8.0;

struct PdfObject {
    int number = 0;
    qsizetype offset = 0;
    QByteArray bytes;
};

int intAfter(const QByteArray& text, const char* key, bool* ok) {
    const QRegularExpression re(QRegularExpression::escape(QLatin1String(key)) + QStringLiteral("\\s+(\\d+)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    *ok = m.hasMatch();
    return *ok ? m.captured(1).toInt() : 0;
}

} // namespace

QStringList PdfPictureFilesOf(const QObject* writer) {
    return writer ? writer->property(kPdfPictureFilesProperty).toStringList() : QStringList();
}

int PutPictureFilesIntoPdf(const QString& pdfFile, const QStringList& files, QString* error) {
    if (files.isEmpty()) return 0;
    QFile in(pdfFile);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return -1;
    }
    const QByteArray pdf = in.readAll();
    in.close();
    const auto keep = [&](const char* why) {
        qCWarning(lcExport).noquote() << "the PDF's pictures stay as written:" << why;
        return 0;
    };

    // The cross-reference table: one section, an offset per object.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) return keep("no startxref");
    const qsizetype xref = QByteArray(pdf.mid(startxref + 9, 24)).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref")) return keep("no cross-reference table");
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (trailer < 0) return keep("no trailer");
    const QList<QByteArray> tokens = pdf.mid(xref + 4, trailer - xref - 4).simplified().split(' ');
    if (tokens.size() < 2 || tokens[0] != "0") return keep("a cross-reference table of another form");
    const int count = tokens[1].toInt();
    if (count < 1 || tokens.size() != 2 + 3 * count) return keep("a cross-reference table of another form");
    std::vector<PdfObject> objects;
    for (int i = 1; i < count; ++i) {
        if (tokens[2 + 3 * i + 2] != "n") continue;
        objects.push_back(PdfObject{i, qsizetype(tokens[2 + 3 * i].toLongLong()), {}});
    }
    std::sort(objects.begin(), objects.end(), [](const PdfObject& a, const PdfObject& b) { return a.offset < b.offset; });
    if (objects.empty()) return keep("no objects");
    std::map<int, size_t> byNumber;
    for (size_t k = 0; k < objects.size(); ++k) {
        const qsizetype end = k + 1 < objects.size() ? objects[k + 1].offset : xref;
        if (objects[k].offset <= 0 || end <= objects[k].offset) return keep("overlapping objects");
        objects[k].bytes = pdf.mid(objects[k].offset, end - objects[k].offset);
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
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QByteArray bytes = f.readAll();
        if (const std::optional<JpegFrame> frame = jpegFrame(bytes)) {
            if (frame->precision == 8 && (frame->components == 1 || frame->components == 3))
                sources.push_back(Source{true, frame->width, frame->height, frame->components, std::move(bytes), {}, {}, false});
        } else if (std::optional<PngData> png = pngData(bytes)) {
            sources.push_back(Source{false, png->width, png->height, png->components, std::move(png->idat), {}, {}, false});
        }
    }

    int replaced = 0;
    for (PdfObject& object : objects) {
        const qsizetype streamAt = object.bytes.indexOf(">>\nstream\n");
        if (streamAt < 0) continue;
        const QByteArray dict = object.bytes.left(streamAt);
        const bool dct = dict.contains("/Filter /DCTDecode");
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
        const bool indirect = !lengthMatch.captured(2).isEmpty();
        qsizetype length = 0;
        PdfObject* lengthObject = nullptr;
        if (indirect) {
            const auto found = byNumber.find(lengthMatch.captured(1).toInt());
            if (found == byNumber.end()) continue;
            lengthObject = &objects[found->second];
            const QList<QByteArray> parts = lengthObject->bytes.simplified().split(' ');
            if (parts.size() < 4 || parts[2] != "obj") continue;
            length = parts[3].toLongLong();
        } else {
            length = lengthMatch.captured(1).toLongLong();
        }
        const qsizetype dataAt = streamAt + 10;
        if (length <= 0 || dataAt + length > object.bytes.size() ||
            !object.bytes.mid(dataAt + length).trimmed().startsWith("endstream"))
            continue;
        const QByteArray written = object.bytes.mid(dataAt, length);
        const Source* best = nullptr;
        if (dct) {
            // The writer's JPEG and each JPEG file of its size, at an eighth of their size.
            double bestDistance = kSamePicture;
            QImage eighth;
            for (Source& s : sources) {
                if (!s.jpeg || s.width != width || s.height != height || s.components != components) continue;
                if (eighth.isNull()) eighth = eighthOf(written, width, height);
                if (eighth.isNull()) break;
                if (s.eighth.isNull()) s.eighth = eighthOf(s.bytes, width, height);
                const double d = distance(eighth, s.eighth);
                if (d < bestDistance) bestDistance = d, best = &s;
            }
        } else {
            // The writer's samples and each PNG file's of its size, byte for byte.
            std::optional<QByteArray> samples;
            bool inflatedOnce = false;
            for (Source& s : sources) {
                if (s.jpeg || s.unreadable || s.width != width || s.height != height || s.components != components) continue;
                if (!inflatedOnce) samples = inflated(written, qsizetype(width) * height * components), inflatedOnce = true;
                if (!samples) break;
                if (s.pixels.isEmpty()) {
                    const std::optional<QByteArray> rows =
                        inflated(s.bytes, (qsizetype(width) * components + 1) * height);
                    const std::optional<QByteArray> plain =
                        rows ? unfiltered(*rows, width, height, components) : std::nullopt;
                    if (!plain) {
                        s.unreadable = true;
                        continue;
                    }
                    s.pixels = *plain;
                }
                if (s.pixels == *samples) {
                    best = &s;
                    break;
                }
            }
        }
        if (!best) continue;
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
    if (!replaced) return 0;

    // The file again: the header, the objects in their order, a new table.
    QByteArray out = pdf.left(objects.front().offset);
    std::vector<qsizetype> offsets(size_t(count), -1);
    for (const PdfObject& object : objects) {
        offsets[size_t(object.number)] = out.size();
        out += object.bytes;
    }
    const qsizetype newXref = out.size();
    out += "xref\n0 " + QByteArray::number(count) + "\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray gen = tokens[2 + 3 * i + 1];
        if (i == 0 || offsets[size_t(i)] < 0)
            out += tokens[2 + 3 * i].rightJustified(10, '0') + ' ' + gen.rightJustified(5, '0') + " f \n";
        else
            out += QByteArray::number(offsets[size_t(i)]).rightJustified(10, '0') + ' ' + gen.rightJustified(5, '0') + " n \n";
    }
    out += pdf.mid(trailer, startxref - trailer);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";

    QSaveFile save(pdfFile);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit()) {
        if (error) *error = save.errorString();
        return -1;
    }
    return replaced;
}

} // namespace kp::exporting
