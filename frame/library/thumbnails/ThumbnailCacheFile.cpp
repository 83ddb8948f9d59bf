#include "frame/library/thumbnails/ThumbnailCacheFile.h"

#include "frame/library/thumbnails/ThumbnailLog.h"

#include <QList>
#include <QSet>
#include <QStringView>
#include <QtEndian>

#include <cstring>
#include <vector>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

namespace kp::frame {

namespace {

// A name is stored only as it is: one that would be stored changed could
// meet another name, so it is not stored at all. Names are stored as
// zero-terminated texts (one holding a zero character would be cut at it),
// and reach the compound-file writer as UTF-8, which has no form for a
// UTF-16 surrogate without its partner (it would become another character).
bool storable(const QString& name) {
    if (name.contains(QChar(u'\0'))) {
        qCWarning(thumbnailLog) << "cache entry name" << name.left(name.indexOf(QChar(u'\0')))
                                << "holds a zero character; left out";
        return false;
    }
    if (!QStringView(name).isValidUtf16()) {
        qCWarning(thumbnailLog) << "cache entry name" << name << "holds an unpaired surrogate; left out";
        return false;
    }
    return true;
}

bool writeStream(GsfOutfile* parent, const QString& name, const QByteArray& bytes) {
    if (!storable(name)) return true;
    GsfOutput* out = gsf_outfile_new_child(parent, name.toUtf8().constData(), FALSE);
    if (!out) return false;
    bool ok = bytes.isEmpty() || gsf_output_write(out, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
    ok = gsf_output_close(out) && ok;
    g_object_unref(out);
    return ok;
}

} // namespace

namespace {

// A reader of single streams of a compound file's bytes. Every sector number,
// chain and size is checked against the bytes there; chains are followed at
// most as many steps as the file has sectors.
class CompoundFileReader {
public:
    explicit CompoundFileReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool open() {
        static const char kSignature[8] = {'\xd0', '\xcf', '\x11', '\xe0', '\xa1', '\xb1', '\x1a', '\xe1'};
        if (m_bytes.size() < 512 || std::memcmp(m_bytes.constData(), kSignature, 8) != 0) return false;
        const int shift = u16(0x1E);
        const int miniShift = u16(0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6 || u16(0x1C) != 0xFFFE) return false;
        m_sectorSize = 1 << shift;
        m_sectorCount = quint32((m_bytes.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize);
        if (m_bytes.size() < m_sectorSize) return false;
        m_miniCutoff = u32(0x38);
        // The sectors of the allocation table: 109 in the header, the rest in
        // the chain of further sectors.
        const quint32 fatSectors = u32(0x2C);
        if (fatSectors > m_sectorCount) return false;
        QList<quint32> fatList;
        for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i) fatList.append(u32(0x4C + 4 * i));
        quint32 difat = u32(0x44);
        for (quint32 steps = 0; quint32(fatList.size()) < fatSectors; ++steps) {
            if (steps > m_sectorCount || !valid(difat)) return false;
            const qint64 at = offsetOf(difat);
            const int perSector = m_sectorSize / 4 - 1;
            for (int i = 0; i < perSector && quint32(fatList.size()) < fatSectors; ++i) fatList.append(u32(at + 4 * i));
            difat = u32(at + 4 * perSector);
        }
        m_fat.reserve(fatList.size() * (m_sectorSize / 4));
        for (quint32 sector : fatList) {
            if (!valid(sector)) return false;
            const qint64 at = offsetOf(sector);
            for (int i = 0; i < m_sectorSize / 4; ++i) m_fat.append(u32(at + 4 * i));
        }
        m_directory = chain(u32(0x30), m_fat);
        if (m_directory.isEmpty()) return false;
        m_entries = quint32(m_directory.size()) * quint32(m_sectorSize / 128);
        if (type(0) != 5) return false;
        // The small-stream table and the sectors of the small-stream container.
        const quint32 miniFatStart = u32(0x3C);
        if (miniFatStart < kMaxSector) {
            for (quint32 sector : chain(miniFatStart, m_fat)) {
                const qint64 at = offsetOf(sector);
                for (int i = 0; i < m_sectorSize / 4; ++i) m_miniFat.append(u32(at + 4 * i));
            }
            m_miniStream = chain(entryU32(0, 116), m_fat);
        }
        return true;
    }

    // The first child of a storage entry of that type (1 storage, 2 stream)
    // and name (without regard to case), in the order of children(), or -1.
    qint64 child(quint32 parent, const QString& name, int kind) const {
        for (quint32 e : children(parent))
            if (type(e) == kind && entryName(e).compare(name, Qt::CaseInsensitive) == 0) return e;
        return -1;
    }
    int type(quint32 e) const { return e < m_entries ? uint8_t(entryByte(e, 66)) : 0; }
    // The children of a storage entry in the order of their tree (each
    // entry once, however the links run).
    QList<quint32> children(quint32 parent) const {
        QList<quint32> out;
        std::vector<bool> seen(m_entries);
        // An in-order walk of the red-black tree of the storage's children.
        QList<quint32> path;
        quint32 e = entryU32(parent, 76);
        while (true) {
            while (e < m_entries && !seen[e]) {
                seen[e] = true;
                path.append(e);
                e = entryU32(e, 68);
            }
            if (path.isEmpty()) break;
            const quint32 top = path.takeLast();
            out.append(top);
            e = entryU32(top, 72);
        }
        return out;
    }
    QString name(quint32 e) const { return e < m_entries ? entryName(e).toString() : QString(); }

    // A stream entry's bytes; nothing when its chain or size is damaged or
    // it is longer than the limit.
    std::optional<QByteArray> stream(quint32 e) const {
        const quint64 size = m_sectorSize == 512 ? entryU32(e, 120) : (quint64(entryU32(e, 124)) << 32 | entryU32(e, 120));
        if (size > quint64(kMaxCacheStreamBytes)) return std::nullopt;
        const quint32 start = entryU32(e, 116);
        QByteArray out;
        out.reserve(qsizetype(std::min<quint64>(size, quint64(m_bytes.size()))));
        if (size < m_miniCutoff) {
            const QList<quint32> minis = chain(start, m_miniFat, size == 0 ? 0 : quint32((size + 63) / 64));
            for (quint32 m : minis) {
                const quint64 inStream = quint64(m) * 64;
                const quint64 sector = inStream / quint64(m_sectorSize);
                if (sector >= quint64(m_miniStream.size())) return std::nullopt;
                out.append(m_bytes.constData() + offsetOf(m_miniStream[qsizetype(sector)]) + inStream % m_sectorSize, 64);
            }
        } else {
            for (quint32 s : chain(start, m_fat, quint32((size + m_sectorSize - 1) / m_sectorSize)))
                out.append(m_bytes.constData() + offsetOf(s), m_sectorSize);
        }
        if (quint64(out.size()) < size) return std::nullopt;
        out.truncate(qsizetype(size));
        return out;
    }

private:
    static constexpr quint32 kMaxSector = 0xFFFFFFFA;

    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(m_bytes.constData() + at); }
    quint32 u32(qint64 at) const { return at + 4 <= m_bytes.size() ? qFromLittleEndian<quint32>(m_bytes.constData() + at) : 0xFFFFFFFFu; }
    bool valid(quint32 sector) const { return sector < m_sectorCount; }
    qint64 offsetOf(quint32 sector) const { return qint64(sector + 1) * m_sectorSize; }
    // Whole sectors only: the last sector of a short file is not read.
    bool whole(quint32 sector) const { return offsetOf(sector) + m_sectorSize <= m_bytes.size(); }

    qint64 entryAt(quint32 e) const {
        const quint32 perSector = quint32(m_sectorSize / 128);
        return offsetOf(m_directory[qsizetype(e / perSector)]) + qint64(e % perSector) * 128;
    }
    char entryByte(quint32 e, int field) const { return m_bytes[qsizetype(entryAt(e) + field)]; }
    quint32 entryU32(quint32 e, int field) const { return e < m_entries ? u32(entryAt(e) + field) : 0xFFFFFFFFu; }
    QStringView entryName(quint32 e) const {
        const int length = qFromLittleEndian<quint16>(m_bytes.constData() + entryAt(e) + 64);
        if (length < 2 || length > 64 || length % 2) return {};
        // A name ends at its first zero character, whatever length the entry claims.
        const QStringView stored(reinterpret_cast<const char16_t*>(m_bytes.constData() + entryAt(e)), length / 2 - 1);
        const qsizetype end = stored.indexOf(QChar(u'\0'));
        return end < 0 ? stored : stored.left(end);
    }

    // The sectors of a chain in a table, at most `limit` of them (by default
    // as many as the file has); empty when a link leaves the file.
    QList<quint32> chain(quint32 start, const QList<quint32>& table, quint32 limit = 0xFFFFFFFFu) const {
        QList<quint32> out;
        const bool mini = &table == &m_miniFat;
        const quint32 bound = std::min<quint32>(limit, mini ? quint32(table.size()) : m_sectorCount);
        quint32 s = start;
        while (s < kMaxSector && quint32(out.size()) < bound) {
            if (mini ? s >= quint32(table.size()) : (!valid(s) || !whole(s))) return {};
            out.append(s);
            if (s >= quint32(table.size())) break;
            s = table[qsizetype(s)];
        }
        return out;
    }

    const QByteArray& m_bytes;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    quint32 m_entries = 0;
    QList<quint32> m_fat, m_miniFat, m_directory, m_miniStream;
};

} // namespace

std::optional<std::optional<QByteArray>> ReadThumbnailCacheStream(const QByteArray& bytes, const QString& storage,
                                                                  const QString& stream) {
    if (bytes.size() > kMaxCacheFileBytes) return std::nullopt;
    CompoundFileReader reader(bytes);
    if (!reader.open()) return std::nullopt;
    const qint64 dir = reader.child(0, storage, 1);
    if (dir < 0) return std::optional<QByteArray>();
    const qint64 entry = reader.child(quint32(dir), stream, 2);
    if (entry < 0) return std::optional<QByteArray>();
    return reader.stream(quint32(entry));
}

// The whole tree is read by the same reader as a single stream, so that a
// lookup and a change agree on which files are cache files.
std::optional<ThumbnailCacheTree> ReadThumbnailCacheTree(const QByteArray& bytes) {
    if (bytes.size() > kMaxCacheFileBytes) return std::nullopt;
    CompoundFileReader reader(bytes);
    if (!reader.open()) return std::nullopt;
    ThumbnailCacheTree tree;
    // A name met again (ignoring case) is left out: a lookup finds the first.
    QSet<QString> storageNames, rootNames;
    for (quint32 child : reader.children(0)) {
        const QString name = reader.name(child);
        if (name.isEmpty()) continue;
        if (reader.type(child) == 1) {
            if (storageNames.contains(name.toLower())) {
                qCWarning(thumbnailLog) << "cache storage" << name << "is there twice; the second left out";
                continue;
            }
            storageNames.insert(name.toLower());
            auto& streams = tree.storages[name];
            QSet<QString> streamNames;
            for (quint32 inner : reader.children(child)) {
                const QString streamName = reader.name(inner);
                if (streamName.isEmpty()) continue;
                if (reader.type(inner) != 2) {
                    if (reader.type(inner) == 1)
                        qCWarning(thumbnailLog) << "cache storage" << name << "holds a storage; left out";
                    continue;
                }
                if (streamNames.contains(streamName.toLower())) {
                    qCWarning(thumbnailLog) << "cache stream" << streamName << "is there twice; the second left out";
                    continue;
                }
                streamNames.insert(streamName.toLower());
                if (std::optional<QByteArray> b = reader.stream(inner)) streams[streamName] = *b;
                else qCWarning(thumbnailLog) << "cache stream" << streamName << "is damaged or too long; left out";
            }
        } else if (reader.type(child) == 2) {
            if (rootNames.contains(name.toLower())) continue;
            rootNames.insert(name.toLower());
            if (std::optional<QByteArray> b = reader.stream(child)) tree.rootStreams[name] = *b;
            else qCWarning(thumbnailLog) << "cache stream" << name << "is damaged or too long; left out";
        }
    }
    return tree;
}

QByteArray WriteThumbnailCacheTree(const ThumbnailCacheTree& tree) {
    GsfOutput* sink = gsf_output_memory_new();
    if (!sink) return {};
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    if (!root) {
        g_object_unref(sink);
        return {};
    }
    bool ok = true;
    for (const auto& [name, bytes] : tree.rootStreams) ok = writeStream(root, name, bytes) && ok;
    for (const auto& [name, streams] : tree.storages) {
        if (!storable(name)) continue;
        GsfOutput* storage = gsf_outfile_new_child(root, name.toUtf8().constData(), TRUE);
        if (!storage) {
            ok = false;
            continue;
        }
        for (const auto& [streamName, bytes] : streams) ok = writeStream(GSF_OUTFILE(storage), streamName, bytes) && ok;
        ok = gsf_output_close(storage) && ok;
        g_object_unref(storage);
    }
    ok = gsf_output_close(GSF_OUTPUT(root)) && ok;
    g_object_unref(root);
    QByteArray bytes;
    if (ok) {
        const gsf_off_t size = gsf_output_size(sink);
        const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        if (data && size > 0) bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
    g_object_unref(sink);
    if (!ok) qCWarning(thumbnailLog) << "cache file content cannot be written";
    return bytes;
}

} // namespace kp::frame
