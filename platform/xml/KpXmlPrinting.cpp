// The saved form: documents and elements printed as the library prints
// them (raw, UTF-8, one declaration), pre-printed text of print-only
// documents written where it stands, attribute pieces, and the text of
// typed numbers.
#include "platform/xml/KpXmlStorage.h"
#include "platform/xml/KpXmlEscape.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace kp::xml {

namespace {
// Appends what pugixml prints to a string of the caller's.
struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Pre-printed text sits in the tree as a processing instruction of a name no
// parsed or created node can have.
constexpr char kPrintedName[] = "\x01";
bool isPrinted(pugi::xml_node n) {
    return n.type() == pugi::node_pi && std::strcmp(n.name(), kPrintedName) == 0;
}

// The text a pre-printed node of `d` stands for ("serial:index" in its
// value), null when the node is not one of d's.
const std::string* printedText(const DocumentData* d, pugi::xml_node n) {
    uint64_t serial = 0;
    size_t index = 0;
    const char* v = n.value();
    const char* end = v + std::strlen(v);
    const auto r = std::from_chars(v, end, serial);
    if (r.ec == std::errc() && r.ptr != end && *r.ptr == ':' && serial == d->printedSerial &&
        std::from_chars(r.ptr + 1, end, index).ec == std::errc() && index < d->printedTexts.size())
        return &d->printedTexts[index];
    return nullptr;
}

bool keepPrinted(DocumentData* d, pugi::xml_node n, std::string&& text);

// Pre-printed text in `copied`, just copied from `from` into `to`: kept by
} // namespace

// `to` as its own where it may hold such text, else left in the node's value
// as the text itself.
void adoptPrinted(const DocumentData* from, DocumentData* to, pugi::xml_node copied) {
    if (from->printedTexts.empty())
        return;
    std::vector<pugi::xml_node> found;
    if (isPrinted(copied))
        found.push_back(copied);
    walkDescendants(copied, [&](pugi::xml_node c) {
        if (isPrinted(c))
            found.push_back(c);
        return c.type() == pugi::node_element;
    });
    for (pugi::xml_node n : found) {
        const std::string* text = printedText(from, n);
        if (!text)
            continue;
        std::string copy = *text;
        if (!to->printOnly || n.parent().type() != pugi::node_element || !keepPrinted(to, n, std::move(copy)))
            n.set_value(text->data(), text->size());
    }
}

namespace {

// What printing the holders of pre-printed text reuses: the text of a tag,
// and the escaped form of the last long value printed. Elements of one kind
// often carry the same long value (the slides of a lesson the same
// background lines), which is then escaped once.
struct TagPrinting {
    static constexpr size_t kLongValue = 256;
    std::string tag;
    std::string value;    // the last long value
    std::string escaped;  // its escaped form
};

// ` name="value"` appended to `out`, a long value escaped as last time when
// it is the same.
void appendTagAttribute(TagPrinting& t, std::string& out, const char* name, const char* value) {
    const size_t nameLength = std::strlen(name);
    const size_t valueLength = std::strlen(value);
    if (valueLength < TagPrinting::kLongValue) {
        appendAttribute(out, name, nameLength, value, valueLength);
        return;
    }
    if (valueLength != t.value.size() || std::memcmp(value, t.value.data(), valueLength) != 0) {
        t.value.assign(value, valueLength);
        t.escaped.resize(valueLength + escapeGrowth(value, valueLength));
        writeEscaped(t.escaped.data(), value, valueLength);
    }
    const size_t at = out.size();
    out.resize(at + nameLength + t.escaped.size() + 4);
    char* p = out.data() + at;
    *p++ = ' ';
    std::memcpy(p, name, nameLength);
    p += nameLength;
    *p++ = '=';
    *p++ = '"';
    std::memcpy(p, t.escaped.data(), t.escaped.size());
    p[t.escaped.size()] = '"';
}

// Prints `n` as pugixml does (raw format), except that pre-printed text is
// written as it stands: the elements that hold some (`holders`) have their
// tags written here and their children printed one by one.
void printWithPrinted(const DocumentData* d, pugi::xml_node n, pugi::xml_writer& w,
                      const std::unordered_set<const void*>& holders, TagPrinting& t) {
    if (isPrinted(n)) {
        if (const std::string* text = printedText(d, n))
            w.write(text->data(), text->size());
        else
            n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        return;
    }
    if (n.type() != pugi::node_element || !holders.count(n.internal_object())) {
        n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        return;
    }
    std::string& tag = t.tag;
    tag.assign(1, '<');
    tag += n.name();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        appendTagAttribute(t, tag, a.name(), a.value());
    tag += '>';
    w.write(tag.data(), tag.size());
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        printWithPrinted(d, c, w, holders, t);
    tag.assign("</");
    tag += n.name();
    tag += '>';
    w.write(tag.data(), tag.size());
}

std::unordered_set<const void*> printedHolders(const DocumentData* d) {
    std::unordered_set<const void*> holders;
    for (void* p : d->printed)
        for (pugi::xml_node n = toNode(p).parent(); n && n.type() != pugi::node_document; n = n.parent())
            if (!holders.insert(n.internal_object()).second)
                break;
    return holders;
}

// One node in the saved form (raw, no declaration).
void printNode(const DocumentData* d, pugi::xml_node n, pugi::xml_writer& w) {
    if (!d || d->printed.empty()) {
        n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        return;
    }
    TagPrinting t;
    printWithPrinted(d, n, w, printedHolders(d), t);
}

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

struct ByteArrayWriter : pugi::xml_writer {
    QByteArray& out;
    explicit ByteArrayWriter(QByteArray& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};
} // namespace

// The saved form: the declaration, then every top-level node but the
// detached holder and a parsed declaration, without indentation.
void printDocument(DocumentData* d, pugi::xml_writer& w) {
    w.write(kDeclaration, sizeof kDeclaration - 1);
    if (!d)
        return;
    d->spoil();
    const std::unordered_set<const void*> holders = printedHolders(d);
    TagPrinting t;
    for (pugi::xml_node c = d->doc.first_child(); c; c = c.next_sibling()) {
        if (d->isHolder(c) || c.type() == pugi::node_declaration)
            continue;
        if (holders.empty())
            c.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        else
            printWithPrinted(d, c, w, holders, t);
    }
}

void Document::writeTo(QByteArray& out) const {
    if (m_d && !m_d->printed.empty()) {
        // Most of the text is pre-printed: room for it and as much again
        // for the rest is made at once, sparing copies as the text grows.
        out.reserve(out.size() + 2 * qsizetype(m_d->printedBytes) + 65536);
    } else if (m_d && m_d->parsedEnd > m_d->parsedBegin) {
        // A read document prints about as long as the text it was read
        // from: room for that and a little more is made at once.
        const qsizetype read = qsizetype(m_d->parsedEnd - m_d->parsedBegin);
        out.reserve(out.size() + read + read / 8 + 4096);
    }
    ByteArrayWriter w(out);
    printDocument(m_d.get(), w);
}

QByteArray Document::toBytes() const {
    QByteArray out;
    writeTo(out);
    return out;
}

QString Document::toString() const { return QString::fromUtf8(toBytes()); }

void appendAttribute(std::string& out, const char* name, size_t nameLength, const char* value, size_t valueLength) {
    const size_t growth = escapeGrowth(value, valueLength);
    const size_t at = out.size();
    const size_t size = nameLength + valueLength + growth + 4;
    out.resize(at + size);
    writeAttribute(out.data() + at, name, nameLength, value, valueLength, growth);
}

// The shortest exact text of a real, zero-terminated in `buf`; answers its length.
template <typename T>
size_t realText(T value, char (&buf)[400]) {
    // Whole numbers (scales of 1, widths, counts) are their integer text,
    // which is also their shortest form.
    if (value == std::trunc(value) && std::fabs(value) < T(16777216) && !(value == T(0) && std::signbit(value))) {
        auto r = std::to_chars(buf, buf + sizeof buf - 1, int64_t(value));
        *r.ptr = '\0';
        return size_t(r.ptr - buf);
    }
    const T mag = std::fabs(value);
    std::to_chars_result r;
    if (!std::isfinite(value) || mag == T(0) || (mag >= T(1e-7) && mag < T(1e21)))
        r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific);
    if (r.ec != std::errc()) {
        buf[0] = '0';
        buf[1] = '\0';
        return 1;
    }
    *r.ptr = '\0';
    return size_t(r.ptr - buf);
}

template size_t realText<float>(float, char (&)[400]);
template size_t realText<double>(double, char (&)[400]);

void appendNumberText(std::string& out, float value) {
    char buf[400];
    out.append(buf, realText(value, buf));
}
void appendNumberText(std::string& out, int32_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

QString Element::xml() const {
    if (!m_node || m_d->spoil())
        return {};
    std::string text;
    writeTo(text);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void Element::writeTo(std::string& out) const {
    if (!m_node || m_d->spoil())
        return;
    StringWriter w(out);
    printNode(m_d.get(), toNode(m_node), w);
}

bool Element::appendPrintedText(const std::string& text) const {
    std::string copy = text;
    return appendPrintedText(std::move(copy));
}

bool Element::appendPrintedText(std::string&& text) const {
    if (!m_node || !m_d->printOnly || toNode(m_node).type() != pugi::node_element)
        return false;
    if (text.empty())
        return true;
    pugi::xml_node n = toNode(m_node).append_child(pugi::node_pi);
    n.set_name(kPrintedName);
    return keepPrinted(m_d.get(), n, std::move(text));
}

namespace {
// Makes `n` (a pre-printed node of d's tree) stand for `text`.
bool keepPrinted(DocumentData* d, pugi::xml_node n, std::string&& text) {
    static std::atomic<uint64_t> serials{0};
    if (!d->printedSerial)
        d->printedSerial = ++serials;
    char key[48];
    char* p = std::to_chars(key, key + 20, d->printedSerial).ptr;
    *p++ = ':';
    *std::to_chars(p, p + 20, d->printedTexts.size()).ptr = '\0';
    n.set_value(key);
    d->printed.push_back(nodePointer(n));
    d->printedBytes += text.size();
    d->printedTexts.push_back(std::move(text));
    return true;
}
} // namespace

} // namespace kp::xml
