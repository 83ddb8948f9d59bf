#include "plugins/effects/education/KpInteractiveStore.h"

#include "helpers/KpHelperString.h"
#include "platform/xml/KpXml.h"

#include <cstring>

namespace {

// Element children only: the writer never puts other nodes between them.
kp::xml::Element firstElement(const kp::xml::Element& e) {
    kp::xml::Element c = e.firstChild();
    while (!c.isNull() && !c.isElement()) c = c.nextSibling();
    return c;
}
kp::xml::Element nextElement(const kp::xml::Element& e) {
    kp::xml::Element c = e.nextSibling();
    while (!c.isNull() && !c.isElement()) c = c.nextSibling();
    return c;
}

// Plain digits read in place; anything else goes through ParseNetId.
void parseIdList(const char* text, QList<uint64_t>& ids) {
    if (!text) return;
    const char* p = text;
    std::string piece;
    while (*p) {
        const char* start = p;
        uint64_t value = 0;
        bool plain = true;
        for (; *p && *p != ';'; ++p) {
            if (*p < '0' || *p > '9' || value > (UINT64_MAX - 9) / 10) plain = false;
            else if (plain) value = value * 10 + uint64_t(*p - '0');
        }
        if (p != start) {
            if (plain) ids.append(value);
            else {
                piece.assign(start, size_t(p - start));
                ids.append(ParseNetId(piece.c_str()));
            }
        }
        if (*p == ';') ++p;
    }
}

// "0" is the only text that reads as false; a missing attribute is false.
bool flagOf(const char* text) { return text && std::strcmp(text, "0") != 0; }

// The kinds and modes of a slide repeat: texts read before are shared, not
// made again.
class TextCache {
public:
    QString get(const char* text) {
        if (!text || !*text) return QString();
        const size_t n = std::strlen(text);
        for (Entry& e : m_entries)
            if (e.utf8.size() == n && std::memcmp(e.utf8.data(), text, n) == 0) return e.text;
        Entry& e = m_entries[m_next++ % m_entries.size()];
        e.utf8.assign(text, n);
        e.text = QString::fromUtf8(text, qsizetype(n));
        return e.text;
    }

private:
    struct Entry {
        std::string utf8;
        QString text;
    };
    std::array<Entry, 8> m_entries;
    size_t m_next = 0;
};

void appendEscaped(std::string& out, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // Anything beyond ASCII: the rest in one conversion.
            const QByteArray rest = QStringView(text).mid(i).toUtf8();
            for (const char b : rest) {
                switch (b) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '"': out += "&quot;"; break;
                case '\n': out += "&#10;"; break;
                case '\r': out += "&#13;"; break;
                case '\t': out += "&#9;"; break;
                default: out += b;
                }
            }
            return;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        // Line breaks and tabs would read back as blanks in an attribute.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += char(c);
        }
    }
}

void appendUnsigned(std::string& out, uint64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value);
    out.append(p, size_t(end - p));
}

void appendIds(std::string& out, const QList<uint64_t>& ids) {
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i) out += ';';
        appendUnsigned(out, ids[i]);
    }
}

void appendRatio(std::string& out, float value) {
    if (value > 0.00001f) KpHelperString::Utf8::AppendFixed(out, double(value), 6);
}

void appendValueChild(std::string& out, const char* name, const QString& value) {
    out += '<';
    out += name;
    out += " value=\"";
    appendEscaped(out, value);
    out += "\"/>";
}

} // namespace

bool IsEntranceKind(const QString& kind) {
    return kind.endsWith(QLatin1String("IN"), Qt::CaseSensitive) || kind == QLatin1String("ACTION_SHOW");
}

QString NetIdText(uint64_t id) { return QString::number(id); }

uint64_t ParseNetId(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    if (*p >= '0' && *p <= '9') {
        uint64_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            const uint64_t digit = uint64_t(*p - '0');
            if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
            value = value * 10 + digit;
        }
        return value;
    }
    return static_cast<uint64_t>(KpHelperString::Utf8::StringToInt64(text));
}

uint64_t ParseNetId(const QString& text) { return ParseNetId(text.toUtf8().constData()); }

int ReadInteractiveXml(const QString& text, QList<KpInteractiveItem>& list) {
    kp::xml::Document doc;
    if (!doc.loadXml(text)) return -1;
    const kp::xml::Element root = doc.documentElement();
    // One root element only: a second one is no XML document.
    if (root.isNull() || !nextElement(root).isNull()) return -1;
    QList<KpInteractiveItem> read;
    TextCache texts;
    for (kp::xml::Element a = firstElement(root); !a.isNull(); a = nextElement(a)) {
        KpInteractiveItem item;
        parseIdList(a.attributeUtf8("value"), item.triggerIds);
        item.loop = flagOf(a.attributeUtf8("loopState"));
        item.uuid = ParseNetId(a.attributeUtf8("uuid"));
        for (kp::xml::Element t = firstElement(a); !t.isNull(); t = nextElement(t)) {
            KpInteractiveAction action;
            action.uuid = ParseNetId(t.attributeUtf8("uuid"));
            int position = 0;
            // Children past the sixth carry nothing of the record.
            for (kp::xml::Element c = firstElement(t); !c.isNull() && position < 6; c = nextElement(c), ++position) {
                const char* value = c.attributeUtf8("value");
                switch (position) {
                case 0: action.activeMode = texts.get(value); break;
                case 1: action.interactiveType = texts.get(value); break;
                case 2: action.reservation = texts.get(value); break;
                case 3: action.executeState = flagOf(value); break;
                case 4: action.speed = value ? KpHelperString::Utf8::StringToFloat(value) : 0.0f; break;
                case 5: action.scale = value ? KpHelperString::Utf8::StringToFloat(value) : 0.0f; break;
                }
            }
            parseIdList(t.attributeUtf8("value"), action.targetIds);
            item.actions.append(std::move(action));
        }
        read.append(std::move(item));
    }
    list.append(std::move(read));
    return 0;
}

void AppendInteractiveXml(const QList<KpInteractiveItem>& records, std::string& out) {
    out.reserve(out.size() + 32 + size_t(records.size()) * 96);
    out += "<interactive>";
    for (const KpInteractiveItem& item : records) {
        out += "<activeItem value=\"";
        appendIds(out, item.triggerIds);
        out += item.loop ? "\" loopState=\"-1\" uuid=\"" : "\" loopState=\"0\" uuid=\"";
        appendUnsigned(out, item.uuid);
        out += "\">";
        for (const KpInteractiveAction& a : item.actions) {
            out += "<targetItem value=\"";
            appendIds(out, a.targetIds);
            out += "\" uuid=\"";
            appendUnsigned(out, a.uuid);
            out += "\">";
            appendValueChild(out, "activeMode", a.activeMode);
            appendValueChild(out, "interactiveType", a.interactiveType);
            appendValueChild(out, "reservation", a.reservation);
            out += a.executeState ? "<executeState value=\"-1\"/>" : "<executeState value=\"0\"/>";
            out += "<speed value=\"";
            appendRatio(out, a.speed);
            out += "\"/><scale value=\"";
            appendRatio(out, a.scale);
            out += "\"/></targetItem>";
        }
        out += "</activeItem>";
    }
    out += "</interactive>";
}

QString WriteInteractiveXml(const QList<KpInteractiveItem>& records) {
    std::string out;
    AppendInteractiveXml(records, out);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

int FindActionByUuid(const QList<KpInteractiveItem>& items, uint64_t uuid, KpInteractiveAction& action) {
    for (const KpInteractiveItem& item : items)
        for (const KpInteractiveAction& a : item.actions)
            if (a.uuid == uuid) {
                action = a;
                return 0;
            }
    return 1;
}

KpInteractiveAction* CKpInteractiveStore::GetActionByUuid(uint64_t uuid) {
    for (KpInteractiveItem& item : records)
        for (KpInteractiveAction& a : item.actions)
            if (a.uuid == uuid) return &a;
    return nullptr;
}

CKpInteractiveStore& GetInteractiveStore() {
    static CKpInteractiveStore store;
    return store;
}
