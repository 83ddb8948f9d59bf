#include "platform/zip/KpZip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <system_error>
#include <limits>
#include <mutex>
#include <stop_token>
#include <thread>
#include <memory>
#include <optional>
#include <vector>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcZip, "kp.platform.zip")

namespace kp::zip {

namespace {
std::atomic<CheckpointHook> g_hook{nullptr};

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString libzipError(::zip* z) {
    if (!z) return QStringLiteral("no archive");
    return QString::fromUtf8(zip_strerror(z));
}

QString openError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Writes all bytes; false on an error other than an interruption.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}
} // namespace

void setCheckpointHook(CheckpointHook hook) { g_hook.store(hook); }
void checkpoint(const char* label) {
    if (CheckpointHook hook = g_hook.load()) hook(label);
}

Archive::~Archive() { discard(); }

bool Archive::fail(const QString& what) {
    m_error = what;
    return false;
}

bool Archive::open(const QString& path, Mode mode) {
    discard();
    m_error.clear();
    m_path = path;
    int flags = 0;
    switch (mode) {
    case Mode::ReadOnly: flags = ZIP_RDONLY | ZIP_CHECKCONS; break;
    case Mode::Change: flags = ZIP_CHECKCONS; break;
    case Mode::Create: flags = ZIP_CREATE | ZIP_EXCL; break;
    }
    int code = 0;
    m_zip = zip_open(native(path).constData(), flags, &code);
    if (!m_zip) return fail(QStringLiteral("cannot open the archive: %1").arg(openError(code)));
    return true;
}

int64_t Archive::count() const { return m_zip ? zip_get_num_entries(m_zip, 0) : 0; }

int64_t Archive::liveCount() const {
    int64_t live = 0;
    zip_stat_t st;
    for (int64_t i = 0, n = count(); i < n; ++i)
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) == 0) ++live;
    return live;
}

EntryInfo Archive::entry(int64_t index) const {
    EntryInfo info;
    if (!m_zip || index < 0) return info;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), ZIP_FL_ENC_GUESS, &st) != 0) return info;
    if (st.valid & ZIP_STAT_NAME) info.name = QString::fromUtf8(st.name);
    if (st.valid & ZIP_STAT_SIZE) info.size = st.size;
    if (st.valid & ZIP_STAT_COMP_SIZE) info.compressedSize = st.comp_size;
    if (st.valid & ZIP_STAT_CRC) info.crc = st.crc;
    if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) info.encrypted = st.encryption_method != ZIP_EM_NONE;
    info.isDirectory = info.name.endsWith(QLatin1Char('/'));
    return info;
}

int64_t Archive::find(const QString& name, bool ignoreCase) const {
    if (!m_zip) return -1;
    return zip_name_locate(m_zip, name.toUtf8().constData(), ignoreCase ? ZIP_FL_NOCASE : 0);
}

namespace {
// Classic (PKWARE) decryption: three keys stepped by each plain byte over
// the CRC-32 table.
struct PkwareKeys {
    uint32_t k0 = 305419896u, k1 = 591751049u, k2 = 878082192u;
    const z_crc_t* table = get_crc_table();
    explicit PkwareKeys(const QByteArray& password) {
        for (char c : password) step(uint8_t(c));
    }
    void step(uint8_t c) {
        k0 = uint32_t(table[(k0 ^ c) & 0xFF]) ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
        k2 = uint32_t(table[(k2 ^ (k1 >> 24)) & 0xFF]) ^ (k2 >> 8);
    }
    void decrypt(uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            const uint32_t t = k2 | 2;
            data[i] ^= uint8_t((t * (t ^ 1)) >> 8);
            step(data[i]);
        }
    }
};

// The high byte of the DOS time an entry's modification time is stored as
// (the local time, as the archive's writer takes it).
uint8_t dosTimeHighByte(time_t mtime) {
    struct tm local {};
    localtime_r(&mtime, &local);
    return uint8_t(((local.tm_hour << 11) + (local.tm_min << 5) + (local.tm_sec >> 1)) >> 8);
}

constexpr size_t kPiece = 256 * 1024;
constexpr int kEncryptionHeader = 12;
// Encrypted entries from this size on are decrypted on a thread of their own.
constexpr uint64_t kPipedFrom = 1 << 20;
// The pieces such a thread hands over (few and small: the memory a lesson
// opens in stays as it was).
constexpr size_t kPipedPiece = 64 * 1024;

// The decrypted pieces of an entry on their way from its reading thread,
// a few at a time.
struct RawPipe {
    struct Piece {
        std::vector<uint8_t> bytes;
        zip_int64_t size = 0;  // 0: the end; negative: failed with `error`
        QString error;
    };
    static constexpr size_t kAhead = 2;
    std::mutex lock;
    std::condition_variable_any changed;
    std::deque<Piece> pieces;

    // False when the reader is asked to stop.
    bool put(Piece&& piece, std::stop_token stop) {
        std::unique_lock hold(lock);
        if (!changed.wait(hold, stop, [&] { return pieces.size() < kAhead; })) return false;
        pieces.push_back(std::move(piece));
        changed.notify_all();
        return true;
    }
    Piece take() {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return !pieces.empty(); });
        Piece piece = std::move(pieces.front());
        pieces.pop_front();
        changed.notify_all();
        return piece;
    }
};
} // namespace

int Archive::readDirect(int64_t index, const QByteArray& password, uint64_t maxBytes, char* into,
                        const std::function<bool(const char*, size_t)>& write, uint64_t* total, QString* why) {
    *total = 0;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0) return 0;
    const zip_stat_t& s = st;
    const bool known = (s.valid & ZIP_STAT_SIZE) && (s.valid & ZIP_STAT_COMP_SIZE) && (s.valid & ZIP_STAT_CRC) &&
                       (s.valid & ZIP_STAT_COMP_METHOD) && (s.valid & ZIP_STAT_ENCRYPTION_METHOD);
    if (!known || (s.comp_method != ZIP_CM_STORE && s.comp_method != ZIP_CM_DEFLATE) ||
        (s.encryption_method != ZIP_EM_NONE && s.encryption_method != ZIP_EM_TRAD_PKWARE))
        return 0;
    const bool encrypted = s.encryption_method == ZIP_EM_TRAD_PKWARE;
    if (encrypted && password.isEmpty()) {
        *why = QStringLiteral("No password provided");
        return -1;
    }
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), ZIP_FL_ENCRYPTED);
    if (!file) {
        *why = libzipError(m_zip);
        return -1;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, &zip_fclose);
    std::optional<PkwareKeys> keys;
    if (encrypted) {
        if (s.comp_size < uint64_t(kEncryptionHeader)) {
            *why = QStringLiteral("Premature end of file");
            return -1;
        }
        keys.emplace(password);
        uint8_t header[kEncryptionHeader];
        if (zip_fread(file, header, kEncryptionHeader) != kEncryptionHeader) {
            *why = QStringLiteral("Premature end of file");
            return -1;
        }
        keys->decrypt(header, kEncryptionHeader);
        // The last byte of the header checks the password: the high byte of
        // the CRC, or of the entry's time for writers that stream.
        const uint8_t check = header[kEncryptionHeader - 1];
        const bool timeMatches = (s.valid & ZIP_STAT_MTIME) && check == dosTimeHighByte(s.mtime);
        if (!timeMatches && check != uint8_t(s.crc >> 24)) {
            *why = QStringLiteral("Wrong password provided");
            return -1;
        }
    }
    const uint64_t declared = s.size;
    const uint64_t limit = std::min(declared, maxBytes);
    std::vector<char> piece(into ? 0 : kPiece);
    uint32_t crc = 0;
    // Takes `n` bytes made at `at` (into `into` or the piece).
    auto take = [&](const char* at, size_t n) {
        if (n == 0) return true;
        *total += n;
        if (*total > limit) {
            *why = QStringLiteral("entry expands past its limit");
            return false;
        }
        crc = uint32_t(crc32_z(crc, reinterpret_cast<const Bytef*>(at), n));
        if (!into && !write(at, n)) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    };
    z_stream z{};
    const bool deflated = s.comp_method == ZIP_CM_DEFLATE;
    if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        *why = QStringLiteral("Malloc failure");
        return -1;
    }
    std::unique_ptr<z_stream, int (*)(z_stream*)> ender(deflated ? &z : nullptr, &inflateEnd);
    bool ended = !deflated;
    // Exactly the stored bytes are read: libzip takes the raw bytes of a
    // stored entry for its plain ones and would check their CRC at the end.
    uint64_t left = s.comp_size - (encrypted ? kEncryptionHeader : 0);
    // A large encrypted entry is read and decrypted on a thread of its own,
    // a few pieces ahead, while this one inflates: the two take about as
    // long. From its start the thread alone touches the file and the keys.
    RawPipe pipe;
    std::jthread reader;
    if (keys && left >= kPipedFrom) {
        reader = std::jthread([&pipe, file, &keys, left](std::stop_token stop) mutable {
            while (left > 0 && !stop.stop_requested()) {
                RawPipe::Piece piece;
                piece.bytes.resize(size_t(std::min<uint64_t>(kPipedPiece, left)));
                piece.size = zip_fread(file, piece.bytes.data(), piece.bytes.size());
                if (piece.size < 0) piece.error = QString::fromUtf8(zip_file_strerror(file));
                if (piece.size > 0) {
                    left -= uint64_t(piece.size);
                    keys->decrypt(piece.bytes.data(), size_t(piece.size));
                }
                const bool last = piece.size <= 0;
                if (!pipe.put(std::move(piece), stop) || last) return;
            }
            pipe.put(RawPipe::Piece{}, stop);  // the end
        });
    }
    // Read here, the pieces go through one buffer.
    std::vector<uint8_t> raw(reader.joinable() ? 0 : kPiece);
    RawPipe::Piece current;
    for (;;) {
        zip_int64_t n = 0;
        uint8_t* data = raw.data();
        if (reader.joinable()) {
            current = pipe.take();
            n = current.size;
            data = current.bytes.data();
            if (n < 0) {
                *why = current.error;
                return -1;
            }
        } else {
            n = left ? zip_fread(file, raw.data(), std::min<uint64_t>(raw.size(), left)) : 0;
            if (n < 0) {
                *why = QString::fromUtf8(zip_file_strerror(file));
                return -1;
            }
            if (n > 0) {
                left -= uint64_t(n);
                if (keys) keys->decrypt(raw.data(), size_t(n));
            }
        }
        if (n == 0) break;
        if (!deflated) {
            if (into && *total + uint64_t(n) <= limit) std::memcpy(into + *total, data, size_t(n));
            if (!take(into ? into + *total : reinterpret_cast<const char*>(data), size_t(n))) return -1;
            continue;
        }
        if (ended) break;  // bytes past the end of the stream are not the entry's
        z.next_in = data;
        z.avail_in = uInt(n);
        while (z.avail_in > 0 && !ended) {
            char* out = into ? into + *total : piece.data();
            // Room for one byte past the limit shows an entry that yields more.
            const size_t room = into ? size_t(limit + 1 - *total) : piece.size();
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = uInt(std::min<size_t>(room, size_t(1) << 30));
            const uInt before = z.avail_out;
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_out == 0)) {
                *why = QStringLiteral("Compression error");
                return -1;
            }
            if (!take(out, size_t(before - z.avail_out))) return -1;
            ended = rc == Z_STREAM_END;
        }
    }
    if (!ended) {
        *why = QStringLiteral("Compression error");
        return -1;
    }
    if (*total != declared) {
        *why = QStringLiteral("entry shorter than declared");
        return -1;
    }
    if (crc != s.crc) {
        *why = QStringLiteral("CRC error");
        return -1;
    }
    return 1;
}

bool Archive::extractTo(int64_t index, const QString& targetFile, const QByteArray& password, uint64_t maxBytes,
                        QByteArray* keep, qsizetype room) {
    if (keep) keep->clear();
    if (!m_zip) return fail(QStringLiteral("archive not open"));
    const EntryInfo info = entry(index);
    if (keep && (info.size > maxBytes || info.size >= uint64_t(std::numeric_limits<qsizetype>::max() / 2)))
        return fail(QStringLiteral("cannot extract entry %1: entry expands past its limit").arg(index));
    {
        const int fd = ::open(native(targetFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            return fail(QStringLiteral("cannot create the file for entry %1: %2").arg(index).arg(reason));
        }
        if (keep) {
            keep->reserve(qsizetype(info.size) + std::max<qsizetype>(room, 1));
            keep->resize(qsizetype(info.size) + 1);
        }
        uint64_t total = 0;
        QString why;
        const int direct = readDirect(index, password, maxBytes, keep ? keep->data() : nullptr,
                                      [fd](const char* data, size_t size) { return writeAll(fd, data, size); },
                                      &total, &why);
        bool ok = direct > 0;
        if (ok && keep && !writeAll(fd, keep->constData(), size_t(total))) {
            ok = false;
            why = QString::fromLocal8Bit(std::strerror(errno));
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            why = QString::fromLocal8Bit(std::strerror(errno));
        }
        if (ok) {
            if (keep) keep->resize(qsizetype(total));
            return true;
        }
        ::unlink(native(targetFile).constData());
        if (keep) keep->clear();
        if (direct < 0) return fail(QStringLiteral("cannot extract entry %1: %2").arg(index).arg(why));
        // An entry of another kind: libzip reads it below.
    }
    zip_file_t* file = zip_fopen_index_encrypted(m_zip, zip_uint64_t(index), 0,
                                                 password.isEmpty() ? nullptr : password.constData());
    if (!file) return fail(QStringLiteral("cannot read entry %1: %2").arg(index).arg(libzipError(m_zip)));
    const int fd = ::open(native(targetFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        zip_fclose(file);
        return fail(QStringLiteral("cannot create the file for entry %1: %2").arg(index).arg(reason));
    }
    static constexpr size_t kBuffer = 65536;
    QByteArray buffer;
    // Kept bytes are read straight into their place, the declared size at
    // once (the size the limits let through); one byte more shows an entry
    // longer than it declares.
    const bool inPlace = keep != nullptr;
    if (keep && (info.size > maxBytes || info.size >= uint64_t(std::numeric_limits<qsizetype>::max() / 2))) {
        zip_fclose(file);
        ::close(fd);
        ::unlink(native(targetFile).constData());
        keep->clear();
        return fail(QStringLiteral("cannot extract entry %1: entry expands past its limit").arg(index));
    }
    if (inPlace) {
        keep->reserve(qsizetype(info.size) + std::max<qsizetype>(room, 1));
        keep->resize(qsizetype(info.size) + 1);
    } else {
        buffer.resize(qsizetype(kBuffer));
    }
    uint64_t total = 0;
    bool ok = true;
    QString why;
    for (;;) {
        char* into = inPlace ? keep->data() + total : buffer.data();
        const size_t want = inPlace ? size_t(info.size + 1 - std::min(total, info.size)) : kBuffer;
        const zip_int64_t n = zip_fread(file, into, want);
        if (n < 0) {
            ok = false;
            why = QString::fromUtf8(zip_file_strerror(file));
            break;
        }
        if (n == 0) break;
        total += uint64_t(n);
        if (total > maxBytes || total > info.size) {
            ok = false;
            why = QStringLiteral("entry expands past its limit");
            break;
        }
        if (!writeAll(fd, into, size_t(n))) {
            ok = false;
            why = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
    }
    if (zip_fclose(file) != 0 && ok) {
        ok = false;
        why = QStringLiteral("damaged entry data");
    }
    if (ok && total != info.size) {
        ok = false;
        why = QStringLiteral("entry shorter than declared");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!ok) {
        ::unlink(native(targetFile).constData());
        if (keep) keep->clear();
        return fail(QStringLiteral("cannot extract entry %1: %2").arg(index).arg(why));
    }
    if (inPlace) keep->resize(qsizetype(total));
    return true;
}

bool Archive::read(int64_t index, const QByteArray& password, QByteArray* out, uint64_t maxBytes) {
    if (!m_zip || !out) return fail(QStringLiteral("archive not open"));
    const EntryInfo info = entry(index);
    if (info.size > maxBytes) return fail(QStringLiteral("entry too large"));
    {
        out->resize(qsizetype(info.size) + 1);
        uint64_t total = 0;
        QString why;
        const int direct = readDirect(index, password, maxBytes, out->data(), {}, &total, &why);
        if (direct > 0) {
            out->resize(qsizetype(total));
            return true;
        }
        out->clear();
        if (direct < 0) return fail(QStringLiteral("damaged entry %1: %2").arg(index).arg(why));
    }
    zip_file_t* file = zip_fopen_index_encrypted(m_zip, zip_uint64_t(index), 0,
                                                 password.isEmpty() ? nullptr : password.constData());
    if (!file) return fail(QStringLiteral("cannot read entry %1: %2").arg(index).arg(libzipError(m_zip)));
    out->resize(qsizetype(info.size));
    zip_int64_t got = 0;
    while (uint64_t(got) < info.size) {
        const zip_int64_t n = zip_fread(file, out->data() + got, zip_uint64_t(info.size) - zip_uint64_t(got));
        if (n <= 0) break;
        got += n;
    }
    char probe = 0;
    const bool longer = zip_fread(file, &probe, 1) > 0;
    const bool closed = zip_fclose(file) == 0;
    if (uint64_t(got) != info.size || longer || !closed) {
        out->clear();
        return fail(QStringLiteral("damaged entry %1").arg(index));
    }
    return true;
}

bool Archive::addFile(const QString& file, const QString& entryName, const QByteArray& password, int level) {
    if (!m_zip) return fail(QStringLiteral("archive not open"));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(native(file).constData(), 0, -1, &error);
    if (!source) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(QStringLiteral("cannot read %1: %2").arg(file, why));
    }
    zip_error_fini(&error);
    return addSource(source, entryName, password, level);
}

bool Archive::addBytes(const QByteArray& data, const QString& entryName, int level) {
    if (!m_zip) return fail(QStringLiteral("archive not open"));
    // libzip reads the buffer at close(): keep our own copy alive until then.
    m_buffers.push_back(data);
    const QByteArray& kept = m_buffers.back();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(kept.constData(), zip_uint64_t(kept.size()), 0, &error);
    if (!source) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(QStringLiteral("cannot queue %1: %2").arg(entryName, why));
    }
    zip_error_fini(&error);
    return addSource(source, entryName, QByteArray(), level);
}

// --- entries deflated ahead -------------------------------------------------------------

namespace {
// The process's file-creation mask, read without changing it (umask()
// would change it for every thread for a moment).
mode_t creationMask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    return 022;
}
} // namespace

DeflatingWriter::DeflatingWriter(int level) : m_level(level) {
    m_result.mode = 0666 & ~uint32_t(creationMask());
    m_thread = std::thread([this] { run(); });
}

DeflatingWriter::~DeflatingWriter() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void DeflatingWriter::write(std::string&& piece) {
    if (piece.empty()) return;
    std::unique_lock<std::mutex> hold(m_lock);
    // A piece larger than the limit goes in alone.
    m_changed.wait(hold, [&] { return m_stop || m_failed || m_queued == 0 || m_queued + piece.size() <= kQueueLimit; });
    if (m_stop || m_failed || m_closed) return;
    // The CRC is taken here, on the caller's thread, which is mostly ahead
    // of the compression: the thread is left the deflating alone.
    for (size_t at = 0; at < piece.size();) {
        const size_t step = std::min<size_t>(piece.size() - at, size_t(1) << 30);
        m_crc = uint32_t(crc32_z(m_crc, reinterpret_cast<const Bytef*>(piece.data() + at), step));
        at += step;
    }
    m_queued += piece.size();
    m_queue.push_back(std::move(piece));
    hold.unlock();
    m_changed.notify_all();
}

void DeflatingWriter::write(const char* data, size_t size) {
    if (size) write(std::string(data, size));
}

bool DeflatingWriter::finish(DeflatedEntry* out) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    if (m_failed || !m_result.done) return false;
    if (out) *out = std::move(m_result);
    m_result = DeflatedEntry();
    return true;
}

namespace {
// The bytes of a piece in pages of their own, mapped and unmapped here:
// the pieces come and go on short-lived threads, and the allocator would
// keep their megabytes resident in those threads' arenas after the save.
class PieceBytes {
public:
    PieceBytes() = default;
    explicit PieceBytes(size_t capacity) { reserve(capacity); }
    ~PieceBytes() { release(); }
    PieceBytes(PieceBytes&& o) noexcept { *this = std::move(o); }
    PieceBytes& operator=(PieceBytes&& o) noexcept {
        if (this != &o) {
            release();
            std::swap(m_data, o.m_data);
            std::swap(m_size, o.m_size);
            std::swap(m_capacity, o.m_capacity);
        }
        return *this;
    }
    PieceBytes(const PieceBytes&) = delete;
    PieceBytes& operator=(const PieceBytes&) = delete;

    // False without memory; what the buffer held stays.
    bool reserve(size_t capacity) {
        if (capacity <= m_capacity) return true;
        void* at = m_data ? ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE)
                          : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return false;
        m_data = static_cast<char*>(at);
        m_capacity = capacity;
        return true;
    }
    bool empty() const { return m_size == 0; }
    char* data() { return m_data; }
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    void setSize(size_t size) { m_size = std::min(size, m_capacity); }
    // Within the capacity.
    void append(const char* bytes, size_t n) {
        n = std::min(n, m_capacity - m_size);
        std::memcpy(m_data + m_size, bytes, n);
        m_size += n;
    }

private:
    void release() {
        if (m_data) ::munmap(m_data, m_capacity);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// zlib's own state of a piece's stream, in pages of its own as well.
voidpf mapState(voidpf, uInt items, uInt size) {
    const size_t bytes = size_t(items) * size + sizeof(size_t);
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return Z_NULL;
    *static_cast<size_t*>(at) = bytes;
    return static_cast<char*>(at) + sizeof(size_t);
}
void unmapState(voidpf, voidpf address) {
    if (!address) return;
    char* at = static_cast<char*>(address) - sizeof(size_t);
    ::munmap(at, *reinterpret_cast<size_t*>(at));
}

// Deflates one piece of a large entry on a thread of its own, as the part
// of the whole stream it stands for: primed with the (up to) 32 KiB that
// come before it, so that it finds matches across the seam, and ended at a
// byte boundary (a sync-flush point) or, for the last piece, with the
// stream's end. Empty on failure (no memory).
PieceBytes deflatePiece(int level, const std::string& dictionary, const PieceBytes& input, bool last) {
    z_stream z{};
    z.zalloc = &mapState;
    z.zfree = &unmapState;
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    if (!dictionary.empty() &&
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size())) != Z_OK) {
        deflateEnd(&z);
        return {};
    }
    PieceBytes out;
    bool ok = out.reserve(deflateBound(&z, uLong(input.size())) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = uInt(input.size());
    size_t used = 0;
    while (ok) {
        ok = false;
        z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.avail_out = uInt(out.capacity() - used);
        const uInt room = z.avail_out;
        const int r = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        used += room - z.avail_out;
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) break;
        // Done once the stream ended, or once a flush left room unused.
        if (last ? r == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0)) {
            ok = true;
            break;
        }
        ok = out.reserve(out.capacity() * 2);
    }
    out.setSize(used);
    deflateEnd(&z);
    return ok && !out.empty() ? std::move(out) : PieceBytes();
}
} // namespace

void DeflatingWriter::run() {
    // The parameters libzip deflates an entry with: raw deflate (no zlib
    // header), the full window, the largest memory level, the default
    // strategy; the same input then gives the same stream.
    z_stream z{};
    if (deflateInit2(&z, m_level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_failed = true;
        m_changed.notify_all();
        return;
    }
    bool serial = true;  // the one stream is open
    QByteArray& out = m_result.deflated;
    uint64_t size = 0;
    qsizetype used = 0;
    bool ok = true;
    auto append = [&](const PieceBytes& bytes) {
        if (out.size() - used < qsizetype(bytes.size()))
            out.resize(std::max<qsizetype>(out.size() * 3 / 2, used + qsizetype(bytes.size()) + 262144));
        std::memcpy(out.data() + used, bytes.data(), bytes.size());
        used += qsizetype(bytes.size());
    };
    // Runs deflate over the bytes (none with Z_FINISH), growing the output.
    auto pump = [&](const char* data, size_t length, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = uInt(length);
        for (;;) {
            if (out.size() - used < 65536) out.resize(std::max<qsizetype>(out.size() * 3 / 2, used + 262144));
            z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            z.avail_out = uInt(std::min<qsizetype>(out.size() - used, qsizetype(1) << 30));
            const uInt room = z.avail_out;
            const int r = deflate(&z, flush);
            used += qsizetype(room - z.avail_out);
            if (r == Z_STREAM_END) return true;
            if (r != Z_OK && r != Z_BUF_ERROR) return false;
            if (z.avail_out != 0 && (flush == Z_FINISH ? r == Z_BUF_ERROR : z.avail_in == 0))
                return flush != Z_FINISH;  // all taken; a finish that cannot go on failed
        }
    };
    // Past kSerialUpTo: the one stream ends at a sync-flush point and the
    // rest goes in pieces of kParallelPiece to the helpers, at most
    // `helpers` at a time; their streams join in order.
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, kParallelHelpers);
    std::string window;  // the last 32 KiB handed to the compression
    PieceBytes gathered;
    std::deque<std::future<PieceBytes>> running;
    auto keepWindow = [&](const char* data, size_t n) {
        constexpr size_t kWindow = size_t(1) << 15;
        if (n >= kWindow) {
            window.assign(data + n - kWindow, kWindow);
            return;
        }
        window.append(data, n);
        if (window.size() > kWindow) window.erase(0, window.size() - kWindow);
    };
    auto collectOldest = [&] {
        const PieceBytes piece = running.front().get();
        running.pop_front();
        if (piece.empty()) return false;
        append(piece);
        return true;
    };
    auto sendGathered = [&](bool last) {
        while (ok && running.size() >= helpers) ok = collectOldest();
        if (!ok) return;
        // Shared, so that the piece is still here when no thread can be had.
        auto input = std::make_shared<const PieceBytes>(std::move(gathered));
        gathered = PieceBytes();
        const int level = m_level;
        try {
            running.push_back(std::async(std::launch::async, [level, window, input, last] {
                return deflatePiece(level, window, *input, last);
            }));
        } catch (const std::system_error&) {  // deflated here
            std::promise<PieceBytes> made;
            made.set_value(deflatePiece(level, window, *input, last));
            running.push_back(made.get_future());
        }
    };
    auto take = [&](const char* data, size_t n) {
        if (serial && size + n <= kSerialUpTo) {
            for (size_t at = 0; ok && at < n;) {
                const size_t step = std::min<size_t>(n - at, size_t(1) << 30);
                ok = pump(data + at, step, Z_NO_FLUSH);
                at += step;
            }
            keepWindow(data, n);
            return;
        }
        if (serial) {
            ok = pump(nullptr, 0, Z_SYNC_FLUSH);
            deflateEnd(&z);
            serial = false;
        }
        for (size_t at = 0; ok && at < n;) {
            if (gathered.capacity() == 0 && !gathered.reserve(kParallelPiece)) {
                ok = false;
                break;
            }
            const size_t step = std::min(n - at, kParallelPiece - gathered.size());
            gathered.append(data + at, step);
            at += step;
            if (gathered.size() == kParallelPiece) {
                // The dictionary of the next piece is the end of this one.
                const size_t kept = std::min<size_t>(gathered.size(), size_t(1) << 15);
                std::string next(gathered.data() + gathered.size() - kept, kept);
                sendGathered(false);
                window = std::move(next);
            }
        }
    };
    for (;;) {
        std::string piece;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait(hold, [&] { return m_stop || m_closed || !m_queue.empty(); });
            if (m_stop) break;
            if (m_queue.empty()) {  // closed, all taken
                hold.unlock();
                if (serial) {
                    ok = pump(nullptr, 0, Z_FINISH);
                } else {
                    sendGathered(true);
                    while (ok && !running.empty()) ok = collectOldest();
                }
                break;
            }
            piece = std::move(m_queue.front());
            m_queue.pop_front();
            m_queued -= piece.size();
        }
        m_changed.notify_all();
        take(piece.data(), piece.size());
        size += piece.size();
        if (!ok) break;
    }
    for (std::future<PieceBytes>& f : running) f.wait();  // stopped or failed: the helpers end first
    if (serial) deflateEnd(&z);
    std::lock_guard<std::mutex> hold(m_lock);
    if (!ok) m_failed = true;
    if (ok && !m_stop) {
        out.resize(used);
        m_result.size = size;
        m_result.crc = m_crc;
        m_result.done = true;
    }
    m_changed.notify_all();
}

namespace {
// A libzip source that hands out a stream deflated ahead, with the size,
// CRC and method it stands for, so that libzip stores it without
// compressing it again (and encrypts it when asked).
struct DeflatedSource {
    QByteArray data;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint32_t mode = 0;
    time_t mtime = 0;
    qsizetype at = 0;
    zip_error_t error;
};

zip_int64_t deflatedSourceCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* s = static_cast<DeflatedSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN: s->at = 0; return 0;
    case ZIP_SOURCE_READ: {
        const qsizetype n = std::min<qsizetype>(qsizetype(std::min<zip_uint64_t>(length, uint64_t(1) << 30)),
                                                s->data.size() - s->at);
        std::memcpy(data, s->data.constData() + s->at, size_t(n));
        s->at += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s->error);
        if (!st) return -1;
        zip_stat_init(st);
        st->size = s->size;
        st->comp_size = zip_uint64_t(s->data.size());
        st->crc = s->crc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_NONE;
        // The same time in every answer: classic encryption checks the
        // password with the time it was told.
        st->mtime = s->mtime;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                    ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        return zip_int64_t(sizeof(zip_stat_t));
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        // A regular file of the entry's mode, as libzip tells of a file it reads.
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &s->error);
        if (!attributes) return -1;
        attributes->valid |= ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        attributes->external_file_attributes = (uint32_t(S_IFREG) | (s->mode & 07777)) << 16;
        return zip_int64_t(sizeof(zip_file_attributes_t));
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_GET_FILE_ATTRIBUTES);
    default: zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}
} // namespace

bool Archive::addDeflated(const DeflatedEntry& entry, const QString& entryName, const QByteArray& password) {
    if (!m_zip) return fail(QStringLiteral("archive not open"));
    if (!entry.done) return fail(QStringLiteral("cannot add %1: its compression did not finish").arg(entryName));
    auto* state = new DeflatedSource;
    state->data = entry.deflated;  // shared, not copied
    state->size = entry.size;
    state->crc = entry.crc;
    state->mode = entry.mode;
    state->mtime = std::time(nullptr);
    zip_error_init(&state->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&deflatedSourceCall, state, &error);
    if (!source) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_error_fini(&state->error);
        delete state;
        return fail(QStringLiteral("cannot queue %1: %2").arg(entryName, why));
    }
    zip_error_fini(&error);
    return addSource(source, entryName, password, 5);
}

bool Archive::addSource(zip_source_t* source, const QString& entryName, const QByteArray& password, int level) {
    const zip_int64_t index =
        zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return fail(QStringLiteral("cannot add %1: %2").arg(entryName, libzipError(m_zip)));
    }
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0)
        return fail(QStringLiteral("cannot compress %1: %2").arg(entryName, libzipError(m_zip)));
    // No modification time is set on the entry: with classic encryption
    // that would break its password check in this libzip.
    if (!password.isEmpty() &&
        zip_file_set_encryption(m_zip, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password.constData()) != 0)
        return fail(QStringLiteral("cannot encrypt %1: %2").arg(entryName, libzipError(m_zip)));
    checkpoint("entry queued");
    return true;
}

bool Archive::remove(int64_t index) {
    if (!m_zip) return fail(QStringLiteral("archive not open"));
    if (zip_delete(m_zip, zip_uint64_t(index)) != 0)
        return fail(QStringLiteral("cannot remove entry %1: %2").arg(index).arg(libzipError(m_zip)));
    return true;
}

void Archive::setProgress(std::function<void(double)> progress) { m_progress = std::move(progress); }
void Archive::setCancel(std::function<bool()> cancel) { m_cancel = std::move(cancel); }

namespace {
void onProgress(::zip*, double share, void* state) {
    checkpoint("archive written");
    if (auto* progress = static_cast<std::function<void(double)>*>(state); progress && *progress) (*progress)(share);
}
int onCancel(::zip*, void* state) {
    auto* cancel = static_cast<std::function<bool()>*>(state);
    return cancel && *cancel && (*cancel)() ? 1 : 0;
}
} // namespace

bool Archive::close() {
    if (!m_zip) return fail(QStringLiteral("archive not open"));
    if (liveCount() == 0) {
        // libzip deletes an archive closed without entries; an empty zip
        // file is written in its place.
        zip_discard(m_zip);
        m_zip = nullptr;
        QFile out(m_path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(emptyArchiveBytes()) != 22) {
            return fail(QStringLiteral("cannot write the empty archive: %1").arg(out.errorString()));
        }
        return true;
    }
    zip_register_progress_callback_with_state(m_zip, 0.01, &onProgress, nullptr, &m_progress);
    if (m_cancel) zip_register_cancel_callback_with_state(m_zip, &onCancel, nullptr, &m_cancel);
    if (zip_close(m_zip) != 0) {
        const QString why = libzipError(m_zip);
        zip_discard(m_zip);
        m_zip = nullptr;
        m_buffers.clear();
        return fail(QStringLiteral("cannot write the archive: %1").arg(why));
    }
    m_zip = nullptr;
    m_buffers.clear();
    return true;
}

void Archive::discard() {
    if (m_zip) zip_discard(m_zip);
    m_zip = nullptr;
    m_buffers.clear();
}

QByteArray emptyArchiveBytes() {
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

namespace {
// ".<name>.saving-" with the name shortened so that the temporary name and
// the one libzip makes from it stay within the file system's 255 bytes.
QString temporaryPrefix(const QString& target) {
    QString name = QFileInfo(target).fileName();
    while (name.toUtf8().size() > 200) name.chop(1);
    return QLatin1Char('.') + name + QStringLiteral(".saving-");
}
} // namespace

QString temporaryNameBeside(const QString& target) {
    const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
    return QFileInfo(target).absolutePath() + QLatin1Char('/') + temporaryPrefix(target) + suffix;
}

int removeStaleTemporaries(const QString& target, int ageSeconds) {
    const QFileInfo info(target);
    QDir folder(info.absolutePath());
    const QString prefix = temporaryPrefix(target);
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
    int removed = 0;
    for (const QFileInfo& file : folder.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        if (file.isSymLink() || file.lastModified().toUTC() > limit) continue;
        if (QFile::remove(file.absoluteFilePath())) ++removed;
    }
    return removed;
}

bool commitReplace(const QString& temp, const QString& target, QString* error) {
    auto failWith = [&](const QString& what) {
        if (error) *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    const int fd = ::open(native(temp).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failWith(QStringLiteral("cannot reopen the new file"));
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return failWith(QStringLiteral("cannot flush the new file"));
    }
    ::close(fd);
    checkpoint("flushed");
    if (::rename(native(temp).constData(), native(target).constData()) != 0)
        return failWith(QStringLiteral("cannot move the new file into place"));
    checkpoint("renamed");
    const QString folder = QFileInfo(target).absolutePath();
    const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace kp::zip
