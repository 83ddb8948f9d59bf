/*
 * Shares one KpPicture among all holders of a file and keeps a list of decoded images within a
 * byte budget. The map holds weak references only, so a picture lives as long as its users; its
 * deleter then removes its images and its map entry. One mutex guards the map, the list and the
 * byte count. Files are read with the mutex released, so Open and Image look a second time before
 * they store a result. PdfHoldsFile works beside the decoded images: it checks file data in
 * batches and remembers each answer in the picture.
 */
#include "resources/media/KpPictureCache.h"

#include "helpers/KpPdfPictureData.h"
#include "resources/KpStoweryHelpers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kp::stowery {

namespace {

// Pictures checked for the PDF at once, and the helper threads doing it.
constexpr size_t kPdfChecksTogether = 16;
constexpr size_t kPdfCheckThreads = 4;

// Size and time are part of the key, so a file rewritten on disk misses the old entry. Items that
// hold the old picture keep it, while new openings get another.
struct FileKey {
    QString path;
    qint64 size;
    qint64 modified;
    bool operator<(const FileKey& o) const {
        if (path != o.path) return path < o.path;
        if (size != o.size) return size < o.size;
        return modified < o.modified;
    }
};

// One decoded image: a picture at its own size (an invalid size) or at a
// size asked for.
struct Decoded {
    // Serves as an identity only and is never dereferenced, so it does not keep the picture alive.
    const KpPicture* picture;
    QSize size;
    QImage image;
};

qsizetype bytesOf(const QImage& image) { return image.isNull() ? 0 : image.sizeInBytes(); }

// A reader over the file, or over the payload of a resource container.
struct Reader {
    // The image reader points to the buffer and the buffer to the payload. Members are destroyed
    // in reverse order, so this order lets the reader go first. When a container gives no payload,
    // reader stays null and callers have to test it.
    QByteArray payload;
    QBuffer buffer;
    std::unique_ptr<QImageReader> reader;
    Reader(const QString& path, bool container) {
        if (container) {
            std::optional<QByteArray> bytes = ReadTevResourcePayload(path);
            if (!bytes) return;
            payload = std::move(*bytes);
            buffer.setBuffer(&payload);
            buffer.open(QIODevice::ReadOnly);
            reader = std::make_unique<QImageReader>(&buffer);
        } else {
            reader = std::make_unique<QImageReader>(path);
            // The content, not the file's suffix, decides the format.
            reader->setDecideFormatFromContent(true);
        }
    }
};

} // namespace

struct KpPictureCache::State {
    // Recursive because forget() runs in a picture's deleter, and the last reference may go on a
    // thread that already holds the lock.
    mutable std::recursive_mutex mutex;
    std::map<FileKey, std::weak_ptr<KpPicture>> pictures;
    std::list<Decoded> decoded;  // most recently used first
    qsizetype bytes = 0;
    qsizetype budget = kPictureCacheBudgetBytes;
    int64_t decodes = 0;

    // Has to run before the picture is deleted: a later picture could be allocated at the same
    // address and would find these images as its own. Map entries go by expiry, not by key, so a
    // new picture already stored under the same key stays.
    void forget(const KpPicture* picture) {
        std::lock_guard lock(mutex);
        for (auto it = decoded.begin(); it != decoded.end();) {
            if (it->picture == picture) {
                bytes -= bytesOf(it->image);
                it = decoded.erase(it);
            } else {
                ++it;
            }
        }
        // The picture's own entry has expired by now; it goes with any other expired one.
        std::erase_if(pictures, [](const auto& entry) { return entry.second.expired(); });
    }
    // Drops the least recently used images past the budget, never the newest.
    void trim() {
        // With a budget of 256 MiB, a held image of 200 and a new one of 100 make 300, so the
        // older goes and 100 remain. A single image larger than the budget stays.
        while (bytes > budget && decoded.size() > 1) {
            bytes -= bytesOf(decoded.back().image);
            decoded.pop_back();
        }
    }
    // The caller holds the lock and has made sure that this picture and size are not in the list;
    // a second entry would be counted twice.
    void keep(const KpPicture* picture, QSize size, const QImage& image) {
        decoded.push_front(Decoded{picture, size, image});
        bytes += bytesOf(image);
        trim();
    }
    std::list<Decoded>::iterator find(const KpPicture* picture, QSize size) {
        for (auto it = decoded.begin(); it != decoded.end(); ++it)
            if (it->picture == picture && it->size == size) return it;
        return decoded.end();
    }
};

KpPictureCache& KpPictureCache::Instance() {
    // Items may outlive the end of main in tests; the cache is never destroyed.
    static KpPictureCache* cache = new KpPictureCache;
    return *cache;
}

KpPictureCache::KpPictureCache() : d(std::make_unique<State>()) {}

// Null only when the path is empty or no readable file. A file that no reader recognises still
// gives a picture, with usable() false, and the first Image call marks it failed.
PictureRef KpPictureCache::Open(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) return nullptr;
    const FileKey key{info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()};
    {
        std::lock_guard lock(d->mutex);
        auto it = d->pictures.find(key);
        if (it != d->pictures.end())
            if (PictureRef held = it->second.lock()) return held;
    }
    // The header, outside the lock.
    auto* made = new KpPicture;
    made->m_path = info.absoluteFilePath();
    made->m_fileSize = key.size;
    made->m_modified = key.modified;
    made->m_container = info.suffix().compare(QLatin1String("image"), Qt::CaseInsensitive) == 0;
    Reader r(made->m_path, made->m_container);
    if (r.reader && r.reader->canRead()) {
        made->m_format = r.reader->format().toLower();
        made->m_size = r.reader->size();
        // Only these two formats are asked for their count. A reader that reports an error with a
        // negative number gives 0.
        if (made->m_format == "gif" || made->m_format == "tiff") made->m_frames = std::max(0, r.reader->imageCount());
        else made->m_frames = 1;
        // Widened before multiplying, as the product of two header values can overflow an int.
        // 8192 x 8192 pixels at 4 bytes are exactly 256 MiB and pass; one more column is refused.
        // A header without a size passes, and the decode then supplies it.
        const qint64 pixels = qint64(made->m_size.width()) * made->m_size.height();
        made->m_usable = !made->m_size.isValid() || pixels * 4 <= kMaxPictureBytes;
        if (!made->m_usable) {
            made->m_failed = true;
            qCWarning(lcStowery).noquote() << made->m_path << "claims" << made->m_size.width() << "x"
                                           << made->m_size.height() << "pixels, more than a picture may have;"
                                           << "the default picture is shown";
        }
    }
    State* state = d.get();
    // The deleter captures the bare state pointer, which stays valid because the cache is never
    // destroyed.
    PictureRef picture(made, [state](KpPicture* p) {
        state->forget(p);
        delete p;
    });
    std::lock_guard lock(d->mutex);
    // Another opening may have come first.
    auto it = d->pictures.find(key);
    // If another thread stored its picture first, that one is returned and the one made here is
    // deleted on leaving. An expired entry is overwritten below.
    if (it != d->pictures.end())
        if (PictureRef held = it->second.lock()) return held;
    d->pictures[key] = picture;
    return picture;
}

QImage KpPictureCache::Image(const PictureRef& picture, QSize size) {
    if (!picture) return {};
    // The picture's own size is turned into the invalid size, so both ways of asking share one
    // entry. A valid size with a zero side gives a null image without marking the picture failed.
    if (size.isValid() && size == picture->m_size) size = QSize();
    if (size.isValid() && size.isEmpty()) return {};
    {
        std::lock_guard lock(d->mutex);
        if (picture->m_failed) return {};
        auto it = d->find(picture.get(), size);
        if (it != d->decoded.end()) {
            // Moves the entry to the front as most recently used; no image is copied and the byte
            // count stays the same.
            d->decoded.splice(d->decoded.begin(), d->decoded, it);
            return d->decoded.front().image;
        }
        if (size.isValid()) {
            // A scaled copy of the held image costs no decode.
            auto full = d->find(picture.get(), QSize());
            if (full != d->decoded.end()) {
                const QImage source = full->image;
                const QImage scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                d->keep(picture.get(), size, scaled);
                return scaled;
            }
        }
    }
    // Decoded outside the lock.
    Reader r(picture->m_path, picture->m_container);
    QImage image;
    QString error = QStringLiteral("the file cannot be read");
    if (r.reader) {
        // JPEG readers can scale while decoding, so the full image never exists and is not kept.
        // Other formats are decoded whole and scaled below.
        const bool readerScales = size.isValid() && r.reader->supportsOption(QImageIOHandler::ScaledSize) &&
                                  (r.reader->format() == "jpeg" || r.reader->format() == "jpg");
        if (readerScales) r.reader->setScaledSize(size);
        image = r.reader->read();
        error = r.reader->errorString();
        std::lock_guard lock(d->mutex);
        // Counts every attempt to read, including one that fails.
        ++d->decodes;
        if (!image.isNull() && size.isValid() && !readerScales) {
            // The whole picture was decoded to be scaled: it is kept too.
            if (d->find(picture.get(), QSize()) == d->decoded.end()) d->keep(picture.get(), QSize(), image);
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    std::lock_guard lock(d->mutex);
    if (image.isNull()) {
        if (!picture->m_failed)
            qCWarning(lcStowery).noquote() << picture->m_path << "does not decode (" << error
                                           << "); the default picture is shown";
        picture->m_failed = true;
        return {};
    }
    // Fills in a size the header did not give. Only an unscaled decode tells it.
    if (!picture->m_size.isValid() && !size.isValid()) picture->m_size = image.size();
    auto it = d->find(picture.get(), size);
    if (it != d->decoded.end()) return it->image;  // decoded meanwhile by another thread
    d->keep(picture.get(), size, image);
    return image;
}

namespace {
// What a check for the PDF reads of a picture, copied under the cache's lock.
struct PdfCheck {
    QString path;
    bool kind = false;  // a PNG or JPEG file
    QSize size;
};
// Reads the whole file into memory and runs without the lock, so it uses only the copied PdfCheck.
// A file that cannot be opened, or whose stream has another size than the header gave, does not
// fit.
bool fileFitsPdf(const PdfCheck& check) {
    if (!check.kind) return false;
    QFile file(check.path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const std::optional<kp::pdfpicture::ImageStream> stream = kp::pdfpicture::ImageStreamOf(file.readAll(), true);
    return stream && QSize(stream->width, stream->height) == check.size;
}
} // namespace

bool KpPictureCache::PdfHoldsFile(const PictureRef& picture) {
    if (!picture || picture->m_container) return false;
    // The picture asked about is always at index 0, where the answer is read at the end. These
    // references keep all the pictures alive while the lock is released.
    std::vector<PictureRef> asked{picture};
    {
        std::lock_guard lock(d->mutex);
        if (picture->m_failed || !picture->m_usable) return false;
        if (picture->m_pdfHoldsFile >= 0) return picture->m_pdfHoldsFile == 1;
        // An export draws the other open pictures next: a few of them are
        // checked alongside on helper threads.
        for (const auto& entry : d->pictures) {
            if (asked.size() >= kPdfChecksTogether) break;
            PictureRef other = entry.second.lock();
            if (other && other != picture && !other->m_container && other->m_usable && !other->m_failed &&
                other->m_pdfHoldsFile < 0)
                asked.push_back(std::move(other));
        }
    }
    std::vector<PdfCheck> checks;
    {
        std::lock_guard lock(d->mutex);
        for (const PictureRef& p : asked) checks.push_back({p->m_path, p->m_format == "png" || p->isJpeg(), p->m_size});
    }
    // Chars, not bools: std::vector<bool> packs its elements into shared bytes, and threads
    // writing neighbouring ones would race.
    std::vector<char> holds(asked.size(), 0);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // The atomic counter gives each index to one thread, so no two write the same element.
        for (size_t i = next++; i < asked.size(); i = next++) holds[i] = fileFitsPdf(checks[i]) ? 1 : 0;
    };
    std::vector<std::thread> helpers;
    // The calling thread works too, hence both subtractions. 16 pictures on 8 cores give min(15,
    // 7) = 7, cut to 4 helpers; a single picture gives none. hardware_concurrency may return 0,
    // which max turns into 1 so that the subtraction cannot wrap.
    const size_t threads = std::min<size_t>(asked.size() - 1, std::max(1u, std::thread::hardware_concurrency()) - 1);
    for (size_t t = 0; t < std::min<size_t>(threads, kPdfCheckThreads); ++t) helpers.emplace_back(work);
    work();
    // The helpers use this function's locals by reference, so they have to end before holds is
    // read or the function returns.
    for (std::thread& helper : helpers) helper.join();
    {
        std::lock_guard lock(d->mutex);
        // Stored for the batch, so later calls for these pictures return at once, with a no as
        // well as a yes.
        for (size_t i = 0; i < asked.size(); ++i) asked[i]->m_pdfHoldsFile = holds[i];
    }
    const bool answer = holds[0] == 1;
    asked.clear();  // outside the lock: a last holder's release takes it
    return answer;
}

int KpPictureCache::DecodedCount() const {
    std::lock_guard lock(d->mutex);
    return int(d->decoded.size());
}

qsizetype KpPictureCache::DecodedBytes() const {
    std::lock_guard lock(d->mutex);
    return d->bytes;
}

int KpPictureCache::PictureCount() const {
    std::lock_guard lock(d->mutex);
    int n = 0;
    // An entry can be expired for a moment before its deleter removes it, so only live ones count.
    for (const auto& entry : d->pictures) n += entry.second.expired() ? 0 : 1;
    return n;
}

int64_t KpPictureCache::DecodeCount() const {
    std::lock_guard lock(d->mutex);
    return d->decodes;
}

qsizetype KpPictureCache::Budget() const {
    std::lock_guard lock(d->mutex);
    return d->budget;
}

void KpPictureCache::SetBudget(qsizetype bytes) {
    std::lock_guard lock(d->mutex);
    // A negative budget counts as 0, and even then trim leaves the most recent image.
    d->budget = std::max<qsizetype>(0, bytes);
    d->trim();
}

void KpPictureCache::DropDecoded() {
    std::lock_guard lock(d->mutex);
    // List and byte count are reset together, or trim would work from a wrong total. Images that
    // callers already hold stay valid, since QImage shares its data by reference count, and failed
    // marks remain.
    d->decoded.clear();
    d->bytes = 0;
}

} // namespace kp::stowery
