// Turns a dictionary of the dictd format (an index of "headword<TAB>offset
// <TAB>length" lines, the numbers in dictd's base 64, and a gzip- or
// dictzip-compressed data file) into the StarDict pair the dictionary tool
// reads: <base>.idx sorted as StarDict sorts, <base>.dict uncompressed.
// The dictd database's own "00-database-" entries are left out, as are
// headwords over 255 bytes.
#include "plugins/desktop/dictionary/KpStarDictionary.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

std::optional<uint64_t> base64Number(const QByteArray& text) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.isEmpty() || text.size() > 10) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        const char* at = std::strchr(digits, c);
        if (!at || c == '\0') return std::nullopt;
        v = v * 64 + uint64_t(at - digits);
    }
    return v;
}

bool inflateWhole(const QByteArray& in, QByteArray* out) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    char buffer[1 << 16];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            return false;
        }
        out->append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return true;
}

struct Entry {
    QByteArray word;
    uint32_t offset, size;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <dictd index> <dictd data (.dz)> <StarDict base path>\n", argv[0]);
        return 2;
    }
    QFile index(QString::fromLocal8Bit(argv[1])), packed(QString::fromLocal8Bit(argv[2]));
    if (!index.open(QIODevice::ReadOnly) || !packed.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    QByteArray data;
    const QByteArray compressed = packed.readAll();
    if (!inflateWhole(compressed, &data)) data = compressed; // an uncompressed data file
    std::vector<Entry> entries;
    int skipped = 0;
    while (!index.atEnd()) {
        const QByteArray line = index.readLine().chopped(0).trimmed();
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 3 || parts[0].startsWith("00-database") || parts[0].startsWith("00database")) continue;
        const std::optional<uint64_t> offset = base64Number(parts[1]), size = base64Number(parts[2]);
        if (!offset || !size || *offset + *size > uint64_t(data.size()) || parts[0].size() > 255 || parts[0].contains('\0')) {
            ++skipped;
            continue;
        }
        entries.push_back({parts[0], uint32_t(*offset), uint32_t(*size)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return kp::tramble::CompareHeadwords(a.word, b.word) < 0; });
    const QString base = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(QFileInfo(base).absolutePath());
    QFile idx(base + ".idx.part"), dict(base + ".dict.part");
    if (!idx.open(QIODevice::WriteOnly | QIODevice::Truncate) || !dict.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    QByteArray out;
    for (const Entry& e : entries) {
        out.append(e.word);
        out.append('\0');
        char numbers[8];
        qToBigEndian(e.offset, numbers);
        qToBigEndian(e.size, numbers + 4);
        out.append(numbers, 8);
    }
    if (idx.write(out) != out.size() || dict.write(data) != data.size()) return 1;
    idx.close();
    dict.close();
    QFile::remove(base + ".idx");
    QFile::remove(base + ".dict");
    if (!QFile::rename(base + ".idx.part", base + ".idx") || !QFile::rename(base + ".dict.part", base + ".dict")) return 1;
    std::printf("%zu headwords written to %s.idx (%d lines left out)\n", entries.size(), argv[3], skipped);
    return 0;
}
