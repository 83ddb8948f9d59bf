/*
 * Reads and rewrites small XML settings files through a DOM tree, and compares dotted version
 * texts. The constructor loads the whole tree; ReadValue walks it with FindNode, and WriteValue
 * alters it in memory before writing all of it out. When loading fails the tree is empty, so reads
 * answer empty text and WriteValue answers true without opening its target. The version functions
 * work on plain strings and share no state with the class.
 */
#include "service/tools/update/XmlFiles.h"
#include "service/pen/ServiceLog.h"

#include <QFile>
#include <QSaveFile>

#include <climits>

namespace {
const QString kRoot = QStringLiteral("AutoUpdater");
}

XmlFiles::XmlFiles(const QString& fileName) : m_fileName(fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        WriteDebugLog(LOG_CHANNEL_GUI, __func__, 6, "filefile: %s  line:%d  column: %d",
                      file.errorString().toLocal8Bit().constData(), 0, 0);
        return;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!setContent(&file, true, &message, &line, &column)) {
        // Drops whatever a failed parse may have left, so that a malformed file behaves just like
        // a missing one.
        clear();
        WriteDebugLog(LOG_CHANNEL_GUI, __func__, 6, "filefile: %s  line:%d  column: %d",
                      message.toLocal8Bit().constData(), line, column);
    }
    file.close();
}

XmlFiles::~XmlFiles() = default;

QString XmlFiles::ReadValue(const QString& section, const QString& key) const {
    const QDomElement root = documentElement();
    if (root.isNull() || root.tagName() != kRoot) return {};
    QString result;
    // There is no early exit, so the last section of that name decides even when it lacks the key:
    // the answer is then empty, although an earlier section had a value.
    for (QDomElement child = root.firstChildElement(section); !child.isNull();
         child = child.nextSiblingElement(section))
        result = FindNode(child, section, key);
    return result;
}

QString XmlFiles::FindNode(const QDomElement& sectionElement, const QString& section, const QString& key) const {
    Q_UNUSED(section);
    // A key element without plain text is passed over and the next one of the same name is tried:
    // <a/><a>x</a> gives "x".
    for (QDomElement item = sectionElement.firstChildElement(key); !item.isNull();
         item = item.nextSiblingElement(key)) {
        for (QDomNode n = item.firstChild(); !n.isNull(); n = n.nextSibling()) {
            // Only a plain text node: a CDATA section is a text node to Qt too.
            if (n.nodeType() == QDomNode::TextNode) return n.nodeValue();
        }
    }
    return {};
}

bool XmlFiles::WriteValue(const QString& tag, const QVariant& value, QFileDevice& file) {
    const QDomElement root = documentElement();
    if (root.isNull()) return true;
    const QDomNodeList found = root.elementsByTagName(tag);
    if (found.isEmpty()) return true;
    QDomNode first = found.item(0).firstChild();
    if (!first.isNull()) first.setNodeValue(value.toString());

    // The description files have CR LF line ends on every platform.
    QByteArray bytes = toByteArray(4);
    // Line ends are first reduced to LF; otherwise a CR LF already present would become CR CR LF
    // in the second step.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (file.write(bytes) != bytes.size()) {
        if (auto* save = qobject_cast<QSaveFile*>(&file)) save->cancelWriting();
        file.close();
        return false;
    }
    // A QSaveFile replaces the old file only at its commit. A plain file is judged after the
    // close, because buffered bytes may fail to reach the disk only then.
    if (auto* save = qobject_cast<QSaveFile*>(&file)) return save->commit();
    file.close();
    return file.error() == QFileDevice::NoError;
}

namespace kp::update {

bool ParseVersion(const QString& text, QList<int>* parts) {
    parts->clear();
    if (text.isEmpty() || text.size() > kMaxVersionChars) return false;
    // Skipping empty parts makes "1..2" the same as "1.2", while "..." leaves no part at all and
    // is refused.
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.size() > kMaxVersionParts) return false;
    for (const QString& p : pieces) {
        qsizetype i = 0;
        bool negative = false;
        if (i < p.size() && (p[i] == QLatin1Char('+') || p[i] == QLatin1Char('-'))) {
            negative = p[i] == QLatin1Char('-');
            ++i;
        }
        long long v = 0;
        for (; i < p.size() && p[i] >= QLatin1Char('0') && p[i] <= QLatin1Char('9'); ++i) {
            v = v * 10 + (p[i].unicode() - '0');
            // Holding v one above INT_MAX keeps the next v * 10 far inside 64 bits however many
            // digits follow. That one extra also lets a negated value reach INT_MIN exactly:
            // "-9999999999" gives -2147483648, and without the sign the bound below gives
            // 2147483647.
            if (v > INT_MAX) v = INT_MAX + 1LL;
        }
        if (negative) v = -v;
        parts->append(int(qBound<long long>(1LL * INT_MIN, v, 1LL * INT_MAX)));
    }
    return true;
}

// Parts are compared as numbers, not as text: 1.10 offered against 1.9 gives 1, since 10 > 9. When
// both texts are unusable the answer is -2, because the installed one is parsed first.
int CompareVersions(const QString& installed, const QString& offered) {
    QList<int> a;
    QList<int> b;
    if (!ParseVersion(installed, &a)) return -2;
    if (!ParseVersion(offered, &b)) return -3;
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y) return y > x ? 1 : -1;
    }
    return 0;
}

} // namespace kp::update
