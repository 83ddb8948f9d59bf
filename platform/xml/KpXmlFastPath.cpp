// The XML layer's fast paths, each beside the way through the library's
// public interface that it stands in for (tests force either and compare):
// - reading the library's node and attribute records directly (names,
//   attributes one at a time and many at once, child elements by name, the
//   next sibling), once the records are seen at start-up to read as the
//   library answers (KpXmlFastPath.h says how that check is told);
// - names in a document's own copy of its parsed text compared a word at a
//   time, and the strings of recent names shared;
// - loaded text parsed in a copy the document keeps (or in the bytes handed
//   over), instead of the library's own copy.
#include "platform/xml/KpXmlFastPath.h"
#include "platform/xml/KpXmlStorage.h"

#include "platform/com/KpCheck.h"

#include <algorithm>
#include <cstddef>
#include <bit>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace kp::xml {

[[gnu::noinline]] const char* libraryName(NodeRecord* r) { return toNode(r).name(); }
[[gnu::noinline]] const char* libraryValue(AttrRecord* a) { return toAttribute(a).value(); }
[[gnu::noinline]] const char* libraryName(AttrRecord* a) { return toAttribute(a).name(); }

namespace {
bool sameText(const char* field, const char* answered) { return field ? field == answered : *answered == 0; }

// Where the fields the fast paths read lie in a record, in bytes.
constexpr testing::RecordLayout kReadLayout = {
    offsetof(NodeRecord, header),     offsetof(NodeRecord, name),       offsetof(NodeRecord, value),
    offsetof(NodeRecord, parent),     offsetof(NodeRecord, firstChild), offsetof(NodeRecord, prevCyclic),
    offsetof(NodeRecord, next),       offsetof(NodeRecord, firstAttribute),
    offsetof(AttrRecord, name),       offsetof(AttrRecord, value),      offsetof(AttrRecord, prevCyclic),
    offsetof(AttrRecord, next)};

template <typename T>
T fieldAt(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

// Whether the record of `n` and those below it, read with `layout`, say
// what the library answers; `why` names the first field found different.
bool recordMatches(pugi::xml_node n, const testing::RecordLayout& layout, const char** why) {
    const void* r = nodePointer(n);
    const auto differs = [&](const char* field) {
        *why = field;
        return false;
    };
    const auto node = [&](size_t offset) { return fieldAt<const void*>(r, offset); };
    if ((fieldAt<uintptr_t>(r, layout.header) & kRecordTypeMask) != uintptr_t(n.type()))
        return differs("node type");
    if (!sameText(fieldAt<const char*>(r, layout.name), n.name()))
        return differs("node name");
    if (!sameText(fieldAt<const char*>(r, layout.value), n.value()))
        return differs("node value");
    if (node(layout.parent) != nodePointer(n.parent()))
        return differs("parent");
    if (node(layout.firstChild) != nodePointer(n.first_child()))
        return differs("first child");
    if (node(layout.next) != nodePointer(n.next_sibling()))
        return differs("next sibling");
    if (node(layout.firstAttribute) != static_cast<const void*>(recordOf(n.first_attribute())))
        return differs("first attribute");
    if (const void* c = node(layout.firstChild); c && fieldAt<const void*>(c, layout.prevCyclic) != nodePointer(n.last_child()))
        return differs("last child");
    if (const void* a = node(layout.firstAttribute);
        a && fieldAt<const void*>(a, layout.attributePrevCyclic) != static_cast<const void*>(recordOf(n.last_attribute())))
        return differs("last attribute");
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const void* ar = recordOf(a);
        if (!sameText(fieldAt<const char*>(ar, layout.attributeName), a.name()))
            return differs("attribute name");
        if (!sameText(fieldAt<const char*>(ar, layout.attributeValue), a.value()))
            return differs("attribute value");
        if (fieldAt<const void*>(ar, layout.attributeNext) != static_cast<const void*>(recordOf(a.next_attribute())))
            return differs("next attribute");
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (!recordMatches(c, layout, why))
            return false;
    return true;
}

bool documentMatches(pugi::xml_node doc, const testing::RecordLayout& layout, const char** why) {
    if (!recordMatches(doc, layout, why))
        return false;
    if (fieldAt<const void*>(nodePointer(doc), layout.parent) != nullptr)
        return (*why = "document parent", false);
    return true;
}

// The check made once per process: the library's own answers over a
// document holding every kind of node, with names and values it allocated,
// shared and parsed, compared with what the records say. Answers the first
// difference, null when there is none.
const char* checkRecords() {
    static const char text[] = "<?xml version=\"1.0\"?><!DOCTYPE r><!--c--><?p q?>"
                               "<r a=\"1\" b=\"\" c=\"&amp;x\"><e/>t<![CDATA[d]]><f g=\"h\">u<!--v--></f></r>";
    pugi::xml_document doc;
    if (!doc.load_buffer(text, sizeof text - 1, pugi::parse_full))
        return "the check's document did not parse";
    pugi::xml_node r = doc.child("r");
    // Names and values the library allocates, copies that share texts, and
    // nodes and attributes without any text.
    r.append_child("Grown").append_attribute("made").set_value("a longer value than before");
    r.append_child(pugi::node_element);
    r.first_child().append_attribute("bare");
    r.prepend_child(pugi::node_pcdata).set_value("set");
    r.insert_copy_after(r.child("f"), r.first_child());
    r.append_copy(r.child("f"));
    r.remove_attribute("b");
    r.attribute("a").set_name("renamed");
    r.child("f").set_name("F");
    doc.prepend_child(pugi::node_comment).set_value("first");
    const char* why = nullptr;
    return documentMatches(doc, kReadLayout, &why) ? nullptr : why;
}

// What the start-up check found: null when the records read as checked.
// (Until this unit's initialisation has run, g_records is zero: the
// library's way.)
const char* const g_startUpMismatch = checkRecords();
} // namespace

bool g_records = g_startUpMismatch == nullptr;

ReadingPath readingPath() {
    ReadingPath path;
    path.records = g_records;
    path.checkedAtStart = g_startUpMismatch == nullptr;
    path.library = QStringLiteral("pugixml %1.%2").arg(PUGIXML_VERSION / 1000).arg(PUGIXML_VERSION % 1000 / 10);
    if (g_startUpMismatch)
        path.mismatch = QString::fromLatin1(g_startUpMismatch);
    return path;
}

QString readingPathLine() {
    const ReadingPath path = readingPath();
    QString line = QStringLiteral("XML reading: %1, ").arg(path.library);
    if (path.records)
        return line + QStringLiteral("node records read directly");
    line += QStringLiteral("read through the library's interface");
    if (!path.checkedAtStart)
        return line + QStringLiteral(" (node records laid out otherwise: %1)").arg(path.mismatch);
    return line + QStringLiteral(" (record reading turned off)");
}

namespace testing {
bool readsRecords() { return g_records; }
void setReadsRecords(bool on) { g_records = on && checkRecords() == nullptr; }
LibraryReading::LibraryReading() {
    setReadsRecords(false);
    setKeepsParsedText(false);
}
LibraryReading::~LibraryReading() {
    setReadsRecords(true);
    setKeepsParsedText(true);
}
RecordLayout readLayout() { return kReadLayout; }
bool recordsReadAsLibrary(const void* node, const RecordLayout& layout, QString* why) {
    const char* found = nullptr;
    const bool same = documentMatches(toNode(const_cast<void*>(node)), layout, &found);
    if (why)
        *why = same ? QString() : QString::fromLatin1(found);
    return same;
}
} // namespace testing

namespace {
// The strings of recent short texts, per thread, by a slot found from the
// length and three of the bytes.
struct RecentString {
    QString text;
    uint32_t length = ~0u;
    char bytes[32] = {};  // the text, zero after its end
};
constexpr size_t kRecentLength = sizeof RecentString::bytes;  // from this length on, texts are not kept
std::array<RecentString, 64>& recentStrings() {
    thread_local std::array<RecentString, 64> recent;
    return recent;
}
// The length and the first, middle and last bytes tell most names apart.
inline RecentString& recentSlot(const char* name, size_t n) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(name[i]); };
    const uint32_t h = n ? uint32_t(n) * 131u + byte(0) * 31u + byte(n - 1) * 7u + byte(n / 2) : 0u;
    return recentStrings()[(h ^ (h >> 6)) & 63u];
}
QString keepRecent(RecentString& e, const char* name, size_t n) {
    e.text = QString::fromUtf8(name, qsizetype(n));
    std::memset(e.bytes, 0, sizeof e.bytes);
    std::memcpy(e.bytes, name, n);
    e.length = uint32_t(n);
    return e.text;
}

// sharedString for a name in a document's parsed text, where the sixteen
// bytes from it may be read (little-endian machines only): its length and
// its comparison with the kept text take two words instead of a walk and a
// call each.
QString sharedParsedString(const char* name) {
    uint64_t x0 = wordAt(name);
    uint64_t x1 = wordAt(name + 8);
    const uint64_t z0 = zeroBytes(x0);
    const uint64_t z1 = zeroBytes(x1);
    size_t n;
    if (z0) {
        n = size_t(std::countr_zero(z0)) / 8;
        x0 &= (uint64_t(1) << (8 * n)) - 1;
        x1 = 0;
    } else if (z1) {
        n = 8 + size_t(std::countr_zero(z1)) / 8;
        x1 &= (uint64_t(1) << (8 * (n - 8))) - 1;
    } else {
        return sharedString(name);  // sixteen bytes or more
    }
    // The slot is found from the two words (so a name met both ways may
    // be kept twice, which only takes a slot).
    const uint64_t h = (x0 ^ (x1 * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
    RecentString& e = recentStrings()[h >> 58];
    if (e.length == n && wordAt(e.bytes) == x0 && wordAt(e.bytes + 8) == x1)
        return e.text;
    return keepRecent(e, name, n);
}
} // namespace

QString sharedString(const char* name) {
    const size_t n = strnlen(name, kRecentLength);
    if (n == kRecentLength)
        return fromUtf8(name);  // long names are converted each time
    RecentString& e = recentSlot(name, n);
    if (e.length == n && std::memcmp(e.bytes, name, n) == 0)
        return e.text;
    return keepRecent(e, name, n);
}

QString Element::tagName() const {
    if (const KeptNode* k = DocumentData::keptOf(*this))
        return sharedString(k->name);
    if (!m_node)
        return QString();
    const char* name = g_records ? nameOf(recordOf(m_node)) : toNode(m_node).name();
    if (std::endian::native == std::endian::little && m_d->inParsedText(name))
        return sharedParsedString(name);
    return sharedString(name);
}


bool Element::hasAttribute(const char* name) const {
    if (const KeptNode* k = DocumentData::keptOf(*this)) {  // without copying the value
        DocumentData::Kept::Piece p;
        return name && DocumentData::Kept::find(*k, name, std::strlen(name), p);
    }
    return attributeUtf8(name) != nullptr;
}
const char* Element::attributeUtf8(const char* name) const {
    if (!m_node)
        return nullptr;
    if (m_d->kept) {
        return keptValue(*m_d->kept, m_node, name);
    }
    if (!g_records) {
        pugi::xml_attribute a = toNode(m_node).attribute(name);
        return a ? a.value() : nullptr;
    }
    if (!name)
        return nullptr;
    for (AttrRecord* a = recordOf(m_node)->firstAttribute; a; a = a->next)
        if (sameName(name, nameOf(a)))
            return valueOf(a);
    return nullptr;
}
std::optional<QString> Element::attribute(const char* name) const {
    const char* v = attributeUtf8(name);
    if (!v)
        return std::nullopt;
    return fromUtf8(v);
}
QString Element::attributeOr(const char* name, const QString& fallback) const {
    const char* v = attributeUtf8(name);
    return v ? fromUtf8(v) : fallback;
}
bool Element::hasAttribute(const QString& name) const { return hasAttribute(nameUtf8(name)); }
const char* Element::attributeUtf8(const QString& name) const { return attributeUtf8(nameUtf8(name)); }
std::optional<QString> Element::attribute(const QString& name) const { return attribute(nameUtf8(name)); }
QString Element::attributeOr(const QString& name, const QString& fallback) const {
    return attributeOr(nameUtf8(name), fallback);
}
void Element::attributesUtf8(const char* const* names, const char** values, int count) const {
    if (count <= 0)
        return;
    KP_CHECK(names && values);
    if (!m_node || m_d->kept || count > AttributeNames::kMost) {
        for (int i = 0; i < count; ++i)
            values[i] = m_node ? attributeUtf8(names[i]) : nullptr;
        return;
    }
    attributesUtf8(AttributeNames(names, count, false), values);
}


namespace {
// The two ways of walking an element's attributes: through the library's
// handles, and over its records once they have been seen to read alike.
struct LibraryAttributes {
    using Attr = pugi::xml_attribute;
    static Attr first(void* node) { return toNode(node).first_attribute(); }
    static bool present(Attr a) { return kp::xml::present(a); }
    static Attr next(Attr a) { return a.next_attribute(); }
    static const char* name(Attr a) { return a.name(); }
    static const char* value(Attr a) { return a.value(); }
};
struct RecordAttributes {
    using Attr = AttrRecord*;
    static Attr first(void* node) { return recordOf(node)->firstAttribute; }
    static bool present(Attr a) { return a != nullptr; }
    static Attr next(Attr a) { return a->next; }
    static const char* name(Attr a) { return nameOf(a); }
    static const char* value(Attr a) { return valueOf(a); }
};

// `name` lies in a document's parsed text, so the sixteen bytes from it are
// there to read (its terminator is at or past it, and sixteen bytes may be
// read from there on), and is compared with a wanted name kept as words
// (its bytes read back little-endian, as they were kept): the bytes of a
// name shorter than sixteen and its end are all in the two words; a longer
// one is compared on from its sixteenth byte.
// `x0` and `x1` are those two words of `name`.
inline bool sameWords(uint64_t x0, uint64_t x1, const char* name, const AttributeNames::Entry& e) {
    if ((((x0 ^ e.word[0]) & e.mask[0]) | ((x1 ^ e.word[1]) & e.mask[1])) != 0)
        return false;
    return e.length < 16 || sameFrom(e.name, name, 16);
}
inline bool sameWords(const char* name, const AttributeNames::Entry& e) {
    return sameWords(wordAt(name), wordAt(name + 8), name, e);
}

// The first attribute of a name counts, as in a search by name; a name
// asked for twice gets it in both places. Names of another first byte are
// passed over. In the document's parsed text a name is compared as words
// (as sameWords does);
// elsewhere, names whose first two bytes differ are passed over, and the
// rest of a name is compared only when both bytes are letters of it.
template <typename Walk>
void findAttributes(void* node, const AttributeNames& set, const char** values, const DocumentData* parsed) {
    const int count = set.count();
    uint32_t left = count == 32 ? ~0u : (uint32_t(1) << count) - 1;
    for (typename Walk::Attr a = Walk::first(node); left && Walk::present(a); a = Walk::next(a)) {
        const char* name = Walk::name(a);
        uint32_t m = set.byStart(name) & left;
        if (!m)
            continue;
        if (parsed && parsed->inParsedText(name)) {
            // The name's first sixteen bytes are read once for every candidate.
            const uint64_t x0 = wordAt(name);
            const uint64_t x1 = wordAt(name + 8);
            do {
                const int i = std::countr_zero(m);
                m &= m - 1;
                const AttributeNames::Entry& e = set.entry(i);
                if (!(e.words ? sameWords(x0, x1, name, e) : sameName(e.name, name)))
                    continue;
                values[i] = Walk::value(a);
                left &= ~(uint32_t(1) << i);
            } while (m);
            continue;
        }
        do {
            const int i = std::countr_zero(m);
            m &= m - 1;
            const AttributeNames::Entry& e = set.entry(i);
            if (!(e.head == AttributeNames::head(name) && (!name[0] || !name[1] || sameFrom(e.name, name, 2))))
                continue;
            values[i] = Walk::value(a);
            left &= ~(uint32_t(1) << i);
        } while (m);
    }
    for (; left; left &= left - 1)
        values[std::countr_zero(left)] = nullptr;
}
} // namespace

void Element::attributesUtf8(const AttributeNames& set, const char** values) const {
    const int count = set.m_count;
    if (count <= 0)
        return;
    KP_CHECK(values);
    if (!m_node || m_d->kept || count > AttributeNames::kMost) {
        for (int i = 0; i < count; ++i)
            values[i] = m_node ? attributeUtf8(set.m_names[i]) : nullptr;
        return;
    }
    // Names are compared as words only in parsed text, and only where the
    // words read back as they were kept.
    const DocumentData* parsed = std::endian::native == std::endian::little && m_d->parsedBegin ? m_d.get() : nullptr;
    if (g_records)
        findAttributes<RecordAttributes>(m_node, set, values, parsed);
    else
        findAttributes<LibraryAttributes>(m_node, set, values, parsed);
}

Element Element::firstChildElement(const char* name) const {
    if (!m_node)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return DocumentData::keptFind(m_d, k->first, true, name, false);
    const bool any = !name || !*name;
    if (g_records) {
        NodeRecord* const holder = m_d->holderMade ? recordOf(m_d->holder) : nullptr;
        for (NodeRecord* c = recordOf(m_node)->firstChild; c; c = c->next)
            if (isElementRecord(c) && c != holder && (any || sameName(name, nameOf(c))))
                return Element(m_d, c);
        return {};
    }
    for (pugi::xml_node c = toNode(m_node).first_child(); present(c); c = c.next_sibling())
        if (c.type() == pugi::node_element && !m_d->isHolder(c) && (any || sameName(c.name(), name)))
            return DocumentData::wrap(m_d, c);
    return {};
}
int Element::firstChildElements(const char* const* names, Element* found, int count) const {
    if (count <= 0)
        return 0;
    KP_CHECK(names && found, 0);
    for (int i = 0; i < count; ++i)
        found[i] = Element();
    if (!m_node || count <= 0)
        return 0;
    if (!g_records || m_d->kept || count > 32) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += !(found[i] = firstChildElement(names[i])).isNull();
        return n;
    }
    // One walk over the children; each name takes the first element of
    // that name (any element for an empty name), as firstChildElement does.
    NodeRecord* const holder = m_d->holderMade ? recordOf(m_d->holder) : nullptr;
    uint32_t left = count == 32 ? ~0u : (uint32_t(1) << count) - 1;
    int n = 0;
    for (NodeRecord* c = recordOf(m_node)->firstChild; c && left; c = c->next) {
        if (!isElementRecord(c) || c == holder)
            continue;
        const char* tag = nameOf(c);
        for (uint32_t m = left; m; m &= m - 1) {
            const int i = std::countr_zero(m);
            const char* name = names[i];
            if (name && *name && !sameName(name, tag))
                continue;
            found[i] = Element(m_d, c);
            left &= ~(uint32_t(1) << i);
            ++n;
        }
    }
    return n;
}
int Element::firstChildElements(const AttributeNames& set, Element* found) const {
    return childElementsOf(set, found, false);
}
int Element::firstChildElementsBorrowed(const AttributeNames& set, Element* found) const {
    return childElementsOf(set, found, true);
}
int Element::childElementsOf(const AttributeNames& set, Element* found, bool borrowed) const {
    const int count = set.count();
    KP_CHECK(found || count <= 0, 0);
    if (!m_node || count <= 0 || !g_records || m_d->kept || count > AttributeNames::kMost) {
        for (int i = 0; i < count; ++i)
            found[i] = Element();
        return m_node && count > 0 ? firstChildElements(set.names(), found, count) : 0;
    }
    for (int i = 0; i < count; ++i) {
        found[i].m_d.reset();
        found[i].m_node = nullptr;
    }
    // As the walk above; the names are compared as words in parsed text.
    NodeRecord* const holder = m_d->holderMade ? recordOf(m_d->holder) : nullptr;
    const DocumentData* parsed = std::endian::native == std::endian::little && m_d->parsedBegin ? m_d.get() : nullptr;
    uint32_t left = count == 32 ? ~0u : (uint32_t(1) << count) - 1;
    const uint32_t any = set.anyName();  // empty names take any element
    int n = 0;
    for (NodeRecord* c = recordOf(m_node)->firstChild; c && left; c = c->next) {
        if (!isElementRecord(c) || c == holder)
            continue;
        const char* tag = nameOf(c);
        uint32_t m = (set.byStart(tag) | any) & left;
        if (!m)
            continue;
        const bool wide = parsed && parsed->inParsedText(tag);
        do {
            const int i = std::countr_zero(m);
            m &= m - 1;
            const AttributeNames::Entry& e = set.entry(i);
            if (e.name[0] && !(wide && e.words ? sameWords(tag, e) : sameName(e.name, tag)))
                continue;
            if (borrowed)
                found[i].m_d.borrowFrom(m_d);
            else
                found[i].m_d = m_d;  // was null: no reference to give back
            found[i].m_node = c;
            left &= ~(uint32_t(1) << i);
            ++n;
        } while (m);
    }
    return n;
}
namespace {
// The next sibling element of the node `r` of a tree document by UTF-8 name
// (any for an empty one), over the records; none past a detached node.
inline NodeRecord* nextRecordElement(const DocumentData& d, NodeRecord* r, const char* name) {
    const bool any = !name || !*name;
    NodeRecord* const holder = d.holderMade ? recordOf(nodePointer(d.holder)) : nullptr;
    if (holder && r->parent == holder)
        return nullptr;
    for (NodeRecord* s = r->next; s; s = s->next)
        if (isElementRecord(s) && s != holder && (any || sameName(name, nameOf(s))))
            return s;
    return nullptr;
}
} // namespace

Element Element::nextSiblingElement(const char* name) const {
    if (!m_node)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return DocumentData::keptFind(m_d, k->next, true, name, false);
    if (g_records)
        return Element(m_d, nextRecordElement(*m_d, recordOf(m_node), name));
    const bool any = !name || !*name;
    pugi::xml_node n = toNode(m_node);
    if (m_d->holderMade && n.parent() == m_d->holder)
        return {};
    for (pugi::xml_node s = n.next_sibling(); present(s); s = s.next_sibling())
        if (s.type() == pugi::node_element && !m_d->isHolder(s) && (any || sameName(s.name(), name)))
            return DocumentData::wrap(m_d, s);
    return {};
}
bool Element::toNextSiblingElement(const char* name) {
    if (m_node && g_records && !m_d->kept) {
        // The handle keeps its hold on the document while it moves within it.
        if (NodeRecord* s = nextRecordElement(*m_d, recordOf(m_node), name)) {
            m_node = s;
            return true;
        }
        *this = Element();
        return false;
    }
    *this = nextSiblingElement(name);
    return m_node != nullptr;
}
bool Element::hasTagName(const char* name) const { return m_node && std::strcmp(tagNameUtf8(), name) == 0; }
const char* Element::tagNameUtf8() const {
    if (const KeptNode* k = DocumentData::keptOf(*this))
        return k->name;
    if (!m_node)
        return "";
    return g_records ? nameOf(recordOf(m_node)) : toNode(m_node).name();
}


int Element::attributeCount() const {
    int count = 0;
    if (m_node && m_d->kept) {
        return int(static_cast<const KeptNode*>(m_node)->count);
    }
    if (m_node && g_records) {
        for (const AttrRecord* a = recordOf(m_node)->firstAttribute; a; a = a->next)
            ++count;
    } else if (m_node) {
        for (pugi::xml_attribute a = toNode(m_node).first_attribute(); a; a = a.next_attribute())
            ++count;
    }
    return count;
}

// Parses as load_buffer does: it copies the text with a terminator after it
// and parses that. Here the copy is the document's own, with room after the
// terminator (DocumentData::parsed), which the library is given to parse in
// place: the same bytes, so the same tree. When the text turns out not to
// be UTF-8 (the library then converts it into a buffer of its own) or is
// refused, it is parsed again the library's own way, so that every result
// and error offset stays exactly its own.
namespace {
bool g_keepParsed = true;  // off only for tests comparing both ways
} // namespace

pugi::xml_parse_result parseKept(DocumentData& d, const char* data, size_t size, pugi::xml_encoding encoding) {
    if (!g_keepParsed)
        return d.doc.load_buffer(data, size, kParseFlags, encoding);
    std::unique_ptr<char[]> copy(new char[size + 1 + DocumentData::kTextRoom]);
    if (size)
        std::memcpy(copy.get(), data, size);
    std::memset(copy.get() + size, 0, 1 + DocumentData::kTextRoom);
    pugi::xml_parse_result r = d.doc.load_buffer_inplace(copy.get(), size + 1, kParseFlags, encoding);
    if (r && r.encoding == pugi::encoding_utf8) {
        d.parsedBegin = reinterpret_cast<uintptr_t>(copy.get());
        d.parsedEnd = d.parsedBegin + size + 1;
        d.parsed = std::move(copy);
        return r;
    }
    return d.doc.load_buffer(data, size, kParseFlags, encoding);  // drops what the first parse made
}

// Whether the library takes the text for UTF-8 whether or not it sees the
// terminator after it: no byte-order mark of another encoding, no zero byte
// among the first two, and a declaration, if any, that ends within the text
// and names no Latin-1. (The library's parse of a copy is its parse of the
// text with the terminator, in place; only the guess of the encoding sees
// the text's own length.) Other texts go the copying way.
namespace {
bool surelyUtf8(const char* data, size_t size) {
    if (size < 4) return false;
    const auto d0 = uint8_t(data[0]), d1 = uint8_t(data[1]);
    if (d0 == 0 || d1 == 0 || (d0 == 0xFE && d1 == 0xFF) || (d0 == 0xFF && d1 == 0xFE)) return false;
    if (std::memcmp(data, "<?xm", 4) != 0) return true;
    const std::string_view text(data, std::min<size_t>(size, 4096));
    const size_t end = text.find("?>");
    if (end == std::string_view::npos) return false;
    std::string head(text.substr(0, end));
    for (char& c : head) c = char(std::tolower(uint8_t(c)));
    return head.find("latin1") == std::string::npos && head.find("iso-8859-1") == std::string::npos;
}

} // namespace

// The same over bytes handed over: their own storage, grown by the
// terminator and the room after it, is what the library parses in place, so
// a large text is never held twice (storage without that room is grown
// once). A text that is UTF-8 parses exactly as the library's copy parses;
// any other goes the copying way.
pugi::xml_parse_result parseHandedOver(DocumentData& d, QByteArray&& bytes) {
    const size_t size = size_t(bytes.size());
    if (!g_keepParsed || !surelyUtf8(bytes.constData(), size))
        return parseKept(d, bytes.constData(), size, pugi::encoding_auto);
    bytes.resize(qsizetype(size + 1 + DocumentData::kTextRoom));
    std::memset(bytes.data() + size, 0, 1 + DocumentData::kTextRoom);
    d.parsedBytes = std::move(bytes);
    char* at = d.parsedBytes.data();
    pugi::xml_parse_result r = d.doc.load_buffer_inplace(at, size + 1, kParseFlags, pugi::encoding_utf8);
    if (r && r.encoding == pugi::encoding_utf8) {
        d.parsedBegin = reinterpret_cast<uintptr_t>(at);
        d.parsedEnd = d.parsedBegin + size + 1;
    }
    return r;
}

namespace testing {
void setKeepsParsedText(bool on) { g_keepParsed = on; }
} // namespace testing

} // namespace kp::xml
