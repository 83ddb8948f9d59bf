// A dictionary in the StarDict format: base path B, index B.idx (records of
// a UTF-8 headword up to 255 bytes with its NUL, then the entry's offset and
// size as 4-byte big-endian numbers, sorted as StarDict sorts: ASCII letters
// folded, ties in byte order) and the uncompressed data B.dict. The index is
// read whole at opening; a look-up is a binary search that finds only the
// exact headword, case included, and reads that entry alone.
//
// Hostile files end the load at the first bad record (a word without its
// NUL or over 255 bytes, a record cut short, an entry beyond the data file
// or over the entry cap); the records before it are kept.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kp::tramble {

struct KpWordEntry {
    QByteArray word;  // as stored, UTF-8, without its NUL
    QString wideWord;
    int64_t offset = 0;
    uint32_t size = 0;
};

// StarDict's order of two headwords: ASCII-folded bytes first, then bytes.
// Inline, so that the build's converter sorts exactly as the look-up searches.
inline int CompareHeadwords(const QByteArray& a, const QByteArray& b) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = uchar(fold(a[i])), y = uchar(fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int bytes = std::memcmp(a.constData(), b.constData(), size_t(n));
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

class CStarDictionary {
public:
    static constexpr int kMaxWordBytes = 255;
    static constexpr qint64 kMaxIndexBytes = 256ll << 20;
    static constexpr uint32_t kMaxEntryBytes = 4u << 20;

    CStarDictionary() = default;
    ~CStarDictionary() { Close(); }

    bool Open(const QString& base);
    bool Lookup(const QString& word, QString* text);
    void Close();

    bool opened() const { return m_opened; }
    const QList<KpWordEntry>& entries() const { return m_entries; }
    // Why the last load stopped early (empty when it read the whole index).
    const QString& stopReason() const { return m_stopReason; }

private:
    bool m_opened = false;
    QList<KpWordEntry> m_entries;
    std::unique_ptr<QFile> m_dict;
    QString m_stopReason;
};

} // namespace kp::tramble
