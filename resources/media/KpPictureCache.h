// The pictures the picture items show, shared by file: one picture per file
// (its path, size on disk and modification time), held by every item that
// shows that file. Opening a picture reads its header only (pixel size,
// format, frame count); its pixels are decoded when first asked for (a
// paint, an export, a request for the image), once for all items, and kept
// in a bounded cache of decoded images: at its own size and at the sizes
// asked for (thumbnails, down-scaled copies), each once. Decoded images
// past the budget are dropped, least recently used first, and decoded again
// when next asked for. A picture whose pixels do not decode is marked
// failed once (one log line) and asked no more.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

namespace kp::stowery {

// The budget of decoded images the cache keeps: 256 MiB.
constexpr qsizetype kPictureCacheBudgetBytes = qsizetype(256) * 1024 * 1024;
// The largest decoded picture a header may claim (bytes at 32 bits a pixel):
// the limit of the image readers, 256 MiB.
constexpr qsizetype kMaxPictureBytes = qsizetype(256) * 1024 * 1024;

class KpPictureCache;

// One picture file, shared by the items that show it.
class KpPicture {
public:
    const QString& path() const { return m_path; }
    // From the header: the pixel size (empty when the header gives none),
    // the reader's format name in lower case ("png", "jpeg", ...) and the
    // number of frames (0 when the reader cannot tell).
    QSize size() const { return m_size; }
    const QByteArray& format() const { return m_format; }
    int frames() const { return m_frames; }
    // The header was read and claims a size within the limit.
    bool usable() const { return m_usable; }
    // Its pixels did not decode (or its header was refused).
    bool failed() const { return m_failed; }
    // A picture kept exactly as stored: JPEG files.
    bool isJpeg() const { return m_format == "jpeg" || m_format == "jpg"; }

private:
    friend class KpPictureCache;
    QString m_path;
    qint64 m_fileSize = -1;
    qint64 m_modified = 0;
    bool m_container = false;  // a resource container (".image"): the picture is its payload
    QSize m_size;
    QByteArray m_format;
    int m_frames = 0;
    bool m_usable = false;
    bool m_failed = false;
    int m_pdfHoldsFile = -1;  // not asked yet, else 0 or 1
};

using PictureRef = std::shared_ptr<KpPicture>;

class KpPictureCache {
public:
    // The process's cache.
    static KpPictureCache& Instance();

    // The shared picture of a file, its header read on first opening; null
    // when the file cannot be read. A file changed on disk since gives a
    // new picture.
    PictureRef Open(const QString& path);
    // The picture's pixels at its own size (an empty `size`) or scaled to
    // `size` (smoothly, aspect ratio as given); decoded now when not held.
    // A null image when the picture does not decode, which marks it failed
    // and writes one log line.
    QImage Image(const PictureRef& picture, QSize size = QSize());
    // Whether a PDF can hold the picture's file as it is (a JPEG or PNG file
    // of the kinds a PDF holds, of the size its header gave, its data checked
    // once without decoding it whole): the export then puts the file in and
    // no pixels are decoded.
    bool PdfHoldsFile(const PictureRef& picture);

    // Decoded images held now (all pictures, all sizes), and their bytes.
    int DecodedCount() const;
    qsizetype DecodedBytes() const;
    // Pictures shared now (opened and still held by some item).
    int PictureCount() const;
    // Decodes of a file's pixels since the process started (a scaled copy
    // made from a held image is no decode).
    int64_t DecodeCount() const;
    qsizetype Budget() const;
    void SetBudget(qsizetype bytes);
    // Drops every decoded image (the pictures stay; they decode again).
    void DropDecoded();

private:
    KpPictureCache();
    struct State;
    std::unique_ptr<State> d;
};

} // namespace kp::stowery
