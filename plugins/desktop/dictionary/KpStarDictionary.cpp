/*
 * Loads a whole index into memory and keeps the data file open, so that a look-up bisects the
 * entries and reads a single piece of the file. Open closes what was loaded before, then takes
 * records one by one until the end or the first bad one. Lookup depends on the entries standing in
 * CompareHeadwords order; they are kept in file order, neither sorted nor checked here.
 */
#include "plugins/desktop/dictionary/KpStarDictionary.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(trambleLog)

namespace kp::tramble {

bool CStarDictionary::Open(const QString& base) {
    Close();
    m_stopReason.clear();
    QFile idx(base + QStringLiteral(".idx"));
    if (!idx.open(QIODevice::ReadOnly)) return false;
    // Tested before readAll, so the size of the file cannot dictate how much memory is taken.
    if (idx.size() > kMaxIndexBytes) {
        qCInfo(trambleLog).noquote() << "dictionary: index" << idx.fileName() << "is larger than" << kMaxIndexBytes << "bytes";
        return false;
    }
    auto dict = std::make_unique<QFile>(base + QStringLiteral(".dict"));
    const bool haveDict = dict->open(QIODevice::ReadOnly);
    const qint64 dictSize = haveDict ? dict->size() : 0;
    const QByteArray data = idx.readAll();
    const char* p = data.constData();
    const qsizetype n = data.size();
    qsizetype at = 0;
    while (at < n) {
        // The search covers 256 bytes at most: the longest headword and its NUL.
        const void* nul = std::memchr(p + at, '\0', size_t(std::min<qsizetype>(n - at, kMaxWordBytes + 1)));
        if (!nul) {
            m_stopReason = n - at > kMaxWordBytes ? QStringLiteral("a headword longer than 255 bytes")
                                                  : QStringLiteral("a headword without its end");
            break;
        }
        const qsizetype end = static_cast<const char*>(nul) - p;
        // Nine bytes must follow the word: for "cat" at 0 the NUL is at 3, the offset at 4 to 7,
        // the size at 8 to 11, and the next record starts at 12.
        if (end + 1 + 8 > n) {
            m_stopReason = QStringLiteral("a record cut short");
            break;
        }
        KpWordEntry e;
        e.word = QByteArray(p + at, end - at);
        e.offset = qFromBigEndian<uint32_t>(p + end + 1);
        e.size = qFromBigEndian<uint32_t>(p + end + 5);
        // The sum is 64-bit: offset 4294967295 with size 2 gives 4294967297 and is refused, where
        // 32 bits would wrap to 1.
        if (e.size > kMaxEntryBytes || (haveDict && e.offset + qint64(e.size) > dictSize)) {
            m_stopReason = QStringLiteral("an entry beyond the data file");
            break;
        }
        e.wideWord = QString::fromUtf8(e.word);
        m_entries.append(std::move(e));
        at = end + 9;
    }
    if (!m_stopReason.isEmpty())
        qCInfo(trambleLog).noquote() << "dictionary:" << idx.fileName() << "read up to" << m_entries.size()
                                     << "headwords; it stops at" << m_stopReason;
    // A load that stopped early still counts as opened if it kept at least one record; without the
    // data file nothing is kept.
    if (m_entries.isEmpty() || !haveDict) {
        m_entries.clear();
        return false;
    }
    m_dict = std::move(dict);
    m_opened = true;
    return true;
}

bool CStarDictionary::Lookup(const QString& word, QString* text) {
    if (!m_opened) return false;
    const QByteArray key = word.toUtf8();
    const qsizetype count = m_entries.size();
    qsizetype low = 0, high = count;
    while (high >= low) {
        const qsizetype middle = (low + high) / 2;
        // The upper bound starts one past the last entry, so a word sorting after all of them ends
        // here: with 4 entries the middle goes 2, 3, 4.
        if (middle == count) return false;
        const int c = CompareHeadwords(key, m_entries[middle].word);
        if (c > 0) {
            low = middle + 1;
        } else if (c < 0) {
            high = middle - 1;
        } else {
            const KpWordEntry& e = m_entries[middle];
            if (!m_dict->seek(e.offset)) return false;
            QByteArray bytes = m_dict->read(e.size);
            // A short read counts as not found, and the caller's text stays untouched.
            if (bytes.size() != qsizetype(e.size)) return false;
            const qsizetype nul = bytes.indexOf('\0');
            if (nul >= 0) bytes.truncate(nul);
            if (text) *text = QString::fromUtf8(bytes);
            return true;
        }
    }
    return false;
}

// The stop reason survives closing; only the next Open clears it.
void CStarDictionary::Close() {
    m_entries.clear();
    m_dict.reset();
    m_opened = false;
}

} // namespace kp::tramble
