/*
 * Keeps a registry hive as a tree of nodes in memory and as a text file on disk. Each path-based
 * method walks the tree from m_root through find or findOrCreate, matching names by their folded
 * form. serialize and parse are a pair: what one writes, escapes included, the other must be able
 * to read back. A change made to a RegistryHive stays in memory until save runs. updateRegistry
 * joins the steps under a lock, in the order load, change, save, while readRegistry takes a
 * snapshot without locking.
 */
#include "platform/win/KpRegistry.h"

#include "platform/win/KpKnownFolders.h"

#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <map>
#include <mutex>

Q_LOGGING_CATEGORY(lcRegistry, "kp.win.registry")

namespace kp::win {

QString hiveName(Hive hive) {
    switch (hive) {
    case Hive::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case Hive::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case Hive::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return {};
}

QString hiveFilePath(Hive hive) {
    return knownFolder(KnownFolder::Registry) + QLatin1Char('/') + hiveName(hive) + QStringLiteral(".reg");
}

// One key of the tree. It owns its subkeys, so erasing a child entry frees everything below it.
// The root's own name stays empty.
struct RegistryHive::Node {
    QString name;
    // Keyed by the lower-case name; the stored name keeps its letter case.
    std::map<QString, std::pair<QString, RegistryValue>> values;
    std::map<QString, std::unique_ptr<Node>> children;
};

namespace {

// Every lookup and insertion in the maps must go through this. An unfolded map key would create a
// second entry differing only in letter case.
QString fold(const QString& s) { return s.toCaseFolded(); }

// Key names of a path; empty pieces (leading, trailing or doubled backslashes)
// are dropped. Nothing when a name holds a line break.
std::optional<QStringList> splitPath(const QString& path) {
    // Because empty pieces vanish, "" yields an empty list, which find and findOrCreate resolve to
    // the root, and "A\\B" with a doubled backslash names the same key as with a single one.
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // serialize writes key names unescaped in a one-line [path] header, so a line break here would
    // split the header in the file.
    for (const QString& p : parts)
        if (p.contains(QLatin1Char('\n')) || p.contains(QLatin1Char('\r'))) return std::nullopt;
    return parts;
}

void appendQuoted(QByteArray& out, const QString& s) {
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (char ch : utf8) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative where char is
        // signed, and would pass the c < 0x20 test below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20) {
            out += "\\x";
            // Two digits always, as readQuoted takes exactly two: a tab becomes \x09.
            out += QByteArray::number(c, 16).rightJustified(2, '0');
        } else out += ch;
    }
    out += '"';
}

// Reads a quoted text starting at pos (which must be at the opening quote);
// pos ends after the closing quote.
std::optional<QString> readQuoted(const QByteArray& line, qsizetype& pos) {
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    QByteArray out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return QString::fromUtf8(out);
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size()) return std::nullopt;
        const char e = line[pos];
        if (e == '\\' || e == '"') out += e;
        else if (e == 'n') out += '\n';
        else if (e == 'r') out += '\r';
        else if (e == 'x') {
            // pos is at the 'x' here and both hex digits must still fit in the line. After pos +=
            // 2 it rests on the last digit, and the loop's own increment moves past it.
            if (pos + 2 >= line.size()) return std::nullopt;
            bool ok = false;
            const int v = line.mid(pos + 1, 2).toInt(&ok, 16);
            if (!ok) return std::nullopt;
            out += char(v);
            pos += 2;
        } else return std::nullopt;
    }
    // The line ended before a closing quote.
    return std::nullopt;
}


} // namespace

RegistryHive::RegistryHive(Hive hive) : m_hive(hive), m_root(std::make_unique<Node>()) {}
// Defined here rather than in the header because destroying the unique_ptr needs the complete
// Node. A hive that was moved from has no root, so it may only be assigned to or destroyed.
RegistryHive::~RegistryHive() = default;
RegistryHive::RegistryHive(RegistryHive&&) noexcept = default;
RegistryHive& RegistryHive::operator=(RegistryHive&&) noexcept = default;

RegistryHive::Node* RegistryHive::find(const QString& path) const {
    const auto parts = splitPath(path);
    if (!parts) return nullptr;
    Node* node = m_root.get();
    for (const QString& p : *parts) {
        auto it = node->children.find(fold(p));
        if (it == node->children.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

RegistryHive::Node* RegistryHive::findOrCreate(const QString& path) {
    const auto parts = splitPath(path);
    if (!parts) return nullptr;
    Node* node = m_root.get();
    for (const QString& p : *parts) {
        // operator[] adds a null entry for a missing name, which is filled at once. An existing
        // key keeps the spelling it was first created with, so asking for "software" after
        // "Software" changes nothing.
        auto& child = node->children[fold(p)];
        if (!child) {
            child = std::make_unique<Node>();
            child->name = p;
        }
        node = child.get();
    }
    return node;
}

bool RegistryHive::createKey(const QString& path) { return findOrCreate(path) != nullptr; }

bool RegistryHive::keyExists(const QString& path) const { return find(path) != nullptr; }

bool RegistryHive::deleteKeyTree(const QString& path) {
    const auto parts = splitPath(path);
    if (!parts || parts->isEmpty()) return false;
    // Finds the parent by the path without its last name: "A\B" looks up "A" and erases "b" there,
    // while a single name "A" gives "" and so the root.
    Node* parent = find(parts->mid(0, parts->size() - 1).join(QLatin1Char('\\')));
    if (!parent) return false;
    return parent->children.erase(fold(parts->last())) > 0;
}

QStringList RegistryHive::subKeyNames(const QString& path) const {
    QStringList names;
    if (const Node* node = find(path))
        for (const auto& [k, child] : node->children) names << child->name;
    return names;
}

QStringList RegistryHive::valueNames(const QString& path) const {
    QStringList names;
    if (const Node* node = find(path))
        for (const auto& [k, v] : node->values) names << v.first;
    return names;
}

bool RegistryHive::isKeyEmpty(const QString& path) const {
    const Node* node = find(path);
    return node && node->children.empty() && node->values.empty();
}

bool RegistryHive::setValue(const QString& path, const QString& name, const RegistryValue& value) {
    // Checked before findOrCreate so that a refused type doesn't leave a new, empty key behind.
    // serialize writes anything that isn't REG_DWORD as text, so other types must not get in.
    if (value.type != REG_SZ && value.type != REG_DWORD) return false;
    Node* node = findOrCreate(path);
    if (!node) return false;
    auto& slot = node->values[fold(name)];
    // Only a new slot takes the name; overwriting a value keeps its first spelling. The default
    // value's name is empty anyway.
    if (slot.first.isEmpty()) slot.first = name;
    slot.second = value;
    return true;
}

std::optional<RegistryValue> RegistryHive::value(const QString& path, const QString& name) const {
    const Node* node = find(path);
    if (!node) return std::nullopt;
    auto it = node->values.find(fold(name));
    if (it == node->values.end()) return std::nullopt;
    return it->second.second;
}

std::optional<QString> RegistryHive::string(const QString& path, const QString& name) const {
    auto v = value(path, name);
    if (!v || v->type != REG_SZ) return std::nullopt;
    return v->text;
}

std::optional<DWORD> RegistryHive::dword(const QString& path, const QString& name) const {
    auto v = value(path, name);
    if (!v || v->type != REG_DWORD) return std::nullopt;
    return v->number;
}

bool RegistryHive::deleteValue(const QString& path, const QString& name) {
    Node* node = find(path);
    return node && node->values.erase(fold(name)) > 0;
}

QByteArray RegistryHive::serialize() const {
    QByteArray out = "; registry hive " + hiveName(m_hive).toUtf8() + "\n";
    std::function<void(const Node*, const QString&)> walk = [&](const Node* node, const QString& path) {
        // Keys without values still get a header, otherwise they would be lost on the next load.
        // The root gets one, "[]", only when it holds values, and parse resolves that back to the
        // root.
        if (!path.isEmpty() || !node->values.empty()) {
            out += '[' + path.toUtf8() + "]\n";
            for (const auto& [k, v] : node->values) {
                if (v.first.isEmpty()) out += '@';
                else appendQuoted(out, v.first);
                if (v.second.type == REG_DWORD) {
                    // Eight hex digits, zero-padded: 255 is written as dword:000000ff.
                    out += "=dword:" + QByteArray::number(v.second.number, 16).rightJustified(8, '0') + '\n';
                } else {
                    out += "=sz:";
                    appendQuoted(out, v.second.text);
                    out += '\n';
                }
            }
        }
        for (const auto& [k, child] : node->children)
            walk(child.get(), path.isEmpty() ? child->name : path + QLatin1Char('\\') + child->name);
    };
    walk(m_root.get(), QString());
    return out;
}

// Splitting on line feeds works because appendQuoted escapes those inside names and texts. A bad
// line is counted and passed over, and reading goes on with the next.
int RegistryHive::parse(const QByteArray& text) {
    m_root = std::make_unique<Node>();
    Node* current = nullptr;
    int skipped = 0;
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            // A header that is refused leaves current null, so the values under it are skipped too
            // instead of landing in the key before it.
            current = findOrCreate(QString::fromUtf8(line.mid(1, line.size() - 2)));
            if (!current) ++skipped;
            continue;
        }
        qsizetype pos = 0;
        QString name;
        if (line.startsWith('@')) {
            pos = 1;
        } else {
            auto n = readQuoted(line, pos);
            // A quoted empty name is refused, since the default value is spelled '@'.
            if (!n || n->isEmpty()) { ++skipped; continue; }
            name = *n;
        }
        if (!current || pos >= line.size() || line[pos] != '=') { ++skipped; continue; }
        ++pos;
        const QByteArray rest = line.mid(pos);
        RegistryValue v;
        if (rest.startsWith("sz:")) {
            qsizetype p = 3;
            auto s = readQuoted(rest, p);
            // p must have reached the end; text after the closing quote makes the whole line
            // unreadable.
            if (!s || p != rest.size()) { ++skipped; continue; }
            v = RegistryValue::string(*s);
        } else if (rest.startsWith("dword:")) {
            const QByteArray digits = rest.mid(6);
            bool ok = false;
            const qulonglong n = digits.toULongLong(&ok, 16);
            // More than eight digits could exceed a DWORD and be cut off by the cast below.
            if (!ok || digits.isEmpty() || digits.size() > 8) { ++skipped; continue; }
            v = RegistryValue::dword(DWORD(n));
        } else {
            ++skipped;
            continue;
        }
        auto& slot = current->values[fold(name)];
        // When a name occurs twice in a key, the later line wins, with its value and its spelling.
        slot = {name, v};
    }
    return skipped;
}

bool RegistryHive::load() {
    QFile f(hiveFilePath(m_hive));
    if (!f.exists()) {
        m_root = std::make_unique<Node>();
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcRegistry) << "cannot read" << f.fileName();
        return false;
    }
    const int skipped = parse(f.readAll());
    if (skipped > 0) qCWarning(lcRegistry) << f.fileName() << ": skipped" << skipped << "unreadable lines";
    return true;
}

bool RegistryHive::save() const {
    QSaveFile f(hiveFilePath(m_hive));
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcRegistry) << "cannot write" << f.fileName();
        return false;
    }
    const QByteArray text = serialize();
    // The existing file is replaced only by commit. Returning before that discards the temporary
    // file and leaves the old hive as it was.
    if (f.write(text) != text.size() || !f.commit()) {
        qCWarning(lcRegistry) << "cannot write" << f.fileName();
        return false;
    }
    return true;
}

RegistryHive readRegistry(Hive hive) {
    RegistryHive h(hive);
    // The result is not passed on: a file that cannot be opened gives an empty hive, as a missing
    // one does, and only the log tells them apart.
    h.load();
    return h;
}

bool updateRegistry(Hive hive, const std::function<bool(RegistryHive&)>& change) {
    // One mutex serves all hives and is not recursive, so change must not call updateRegistry
    // again, not even for another hive.
    static std::mutex inProcess;
    std::lock_guard guard(inProcess);
    QLockFile lock(hiveFilePath(hive) + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    // Waits up to ten seconds for another holder. The lock is taken before load and released on
    // return, after save, so no other updateRegistry call can write in between and have its change
    // overwritten.
    if (!lock.tryLock(10000)) {
        qCWarning(lcRegistry) << "registry hive is locked:" << hiveName(hive);
        return false;
    }
    RegistryHive h(hive);
    // Stopping here matters: saving after a failed load would replace the unreadable file with a
    // nearly empty hive.
    if (!h.load()) return false;
    if (!change(h)) return false;
    return h.save();
}

} // namespace kp::win
