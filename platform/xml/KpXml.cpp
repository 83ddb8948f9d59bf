#include "platform/xml/KpXml.h"
#include "platform/xml/KpDecimalText.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcKpXml, "kp.xml")

namespace kp::xml {

namespace {
// pugixml's handles hold one pointer each (their header says so), and every
// one of their member functions is a call into the shared library. The hot
// loops below take a handle's pointer and make a handle from one without
// such a call.
static_assert(sizeof(pugi::xml_node) == sizeof(pugi::xml_node_struct*) &&
              std::is_trivially_copyable_v<pugi::xml_node>);
static_assert(sizeof(pugi::xml_attribute) == sizeof(pugi::xml_attribute_struct*) &&
              std::is_trivially_copyable_v<pugi::xml_attribute>);
inline void* nodePointer(pugi::xml_node n) { return std::bit_cast<pugi::xml_node_struct*>(n); }
inline pugi::xml_node toNode(void* p) { return std::bit_cast<pugi::xml_node>(static_cast<pugi::xml_node_struct*>(p)); }
inline bool present(pugi::xml_node n) { return nodePointer(n) != nullptr; }
inline bool present(pugi::xml_attribute a) { return std::bit_cast<pugi::xml_attribute_struct*>(a) != nullptr; }
} // namespace

namespace {
// pugixml keeps each node and each attribute in a plain record: a header
// word whose low four bits are the node type, the name and value texts
// (null for none), then the links. Its header only names these records, so
// every step through the public handles is a call into the library. The
// hot reading paths below read the records' fields directly instead, but
// only after the library at hand has been seen to lay them out so: once per
// process, its own answers over a document holding every kind of node (with
// names and values it allocated, shared and parsed) are compared with what
// the records say. Otherwise every path asks the library as before.
struct AttrRecord {
    uintptr_t header;
    const char* name;
    const char* value;
    AttrRecord* prevCyclic;
    AttrRecord* next;
};
struct NodeRecord {
    uintptr_t header;
    const char* name;
    const char* value;
    NodeRecord* parent;
    NodeRecord* firstChild;
    NodeRecord* prevCyclic;
    NodeRecord* next;
    AttrRecord* firstAttribute;
};
constexpr uintptr_t kRecordTypeMask = 15;

inline NodeRecord* recordOf(void* node) { return static_cast<NodeRecord*>(node); }
inline NodeRecord* recordOf(pugi::xml_node n) { return static_cast<NodeRecord*>(nodePointer(n)); }
inline AttrRecord* recordOf(pugi::xml_attribute a) { return std::bit_cast<AttrRecord*>(a); }
inline pugi::xml_attribute toAttribute(AttrRecord* a) {
    return std::bit_cast<pugi::xml_attribute>(reinterpret_cast<pugi::xml_attribute_struct*>(a));
}
inline bool isElementRecord(const NodeRecord* r) { return (r->header & kRecordTypeMask) == pugi::node_element; }

// A text field as the library answers it: its own empty text for none.
[[gnu::noinline]] const char* libraryName(NodeRecord* r) { return toNode(r).name(); }
[[gnu::noinline]] const char* libraryValue(AttrRecord* a) { return toAttribute(a).value(); }
[[gnu::noinline]] const char* libraryName(AttrRecord* a) { return toAttribute(a).name(); }
inline const char* nameOf(NodeRecord* r) { return r->name ? r->name : libraryName(r); }
inline const char* nameOf(AttrRecord* a) { return a->name ? a->name : libraryName(a); }
inline const char* valueOf(AttrRecord* a) { return a->value ? a->value : libraryValue(a); }

bool sameText(const char* field, const char* answered) { return field ? field == answered : *answered == 0; }

bool recordMatches(pugi::xml_node n) {
    const NodeRecord* r = recordOf(n);
    if ((r->header & kRecordTypeMask) != uintptr_t(n.type()) || !sameText(r->name, n.name()) ||
        !sameText(r->value, n.value()) || r->parent != recordOf(n.parent()) ||
        r->firstChild != recordOf(n.first_child()) || r->next != recordOf(n.next_sibling()) ||
        r->firstAttribute != recordOf(n.first_attribute()))
        return false;
    if (r->firstChild && r->firstChild->prevCyclic != recordOf(n.last_child()))
        return false;
    if (r->firstAttribute && r->firstAttribute->prevCyclic != recordOf(n.last_attribute()))
        return false;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const AttrRecord* ar = recordOf(a);
        if (!sameText(ar->name, a.name()) || !sameText(ar->value, a.value()) || ar->next != recordOf(a.next_attribute()))
            return false;
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (!recordMatches(c))
            return false;
    return true;
}

bool checkRecords() {
    static const char text[] = "<?xml version=\"1.0\"?><!DOCTYPE r><!--c--><?p q?>"
                               "<r a=\"1\" b=\"\" c=\"&amp;x\"><e/>t<![CDATA[d]]><f g=\"h\">u<!--v--></f></r>";
    pugi::xml_document doc;
    if (!doc.load_buffer(text, sizeof text - 1, pugi::parse_full))
        return false;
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
    return recordMatches(doc) && recordOf(pugi::xml_node(doc))->parent == nullptr;
}

// Set when the library's records read as checked (zero, the library's way,
// until this unit's initialisation has run).
bool g_records = checkRecords();
} // namespace

namespace testing {
bool readsRecords() { return g_records; }
void setReadsRecords(bool on) { g_records = on && checkRecords(); }
} // namespace testing

// The storage behind every handle of one document. Detached nodes (made but
// not yet placed, or taken out) live below `holder`, a nameless element at
// document level that navigation, XPath and saving never show.
struct DocumentData : detail::HandleCount {
    // The text this document was parsed from, when it was UTF-8: the
    // library parses it in place here, so the names and values of parsed
    // nodes lie inside it, and it is followed by kTextRoom zero bytes, so a
    // few bytes from anywhere up to a text's end may be read at once.
    // Declared before `doc`, so it goes after the nodes pointing into it.
    static constexpr size_t kTextRoom = 16;
    static_assert(Document::kParseRoom == qsizetype(1 + kTextRoom));
    std::unique_ptr<char[]> parsed;
    QByteArray parsedBytes;  // the same, when the text came as bytes handed over
    uintptr_t parsedBegin = 0;
    uintptr_t parsedEnd = 0;  // past the terminator the parse was given
    bool inParsedText(const char* p) const {
        const auto at = reinterpret_cast<uintptr_t>(p);
        return at >= parsedBegin && at < parsedEnd;
    }

    // Gives back the whole pages of parsed text in [from, to) that no node
    // reads any more (they read as zeros should they be touched).
    void releaseText(const char* from, const char* to) {
#ifdef __linux__
        static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(to) & ~(page - 1);
        if (page && end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
        (void)from;
        (void)to;
#endif
    }

    pugi::xml_document doc;
    pugi::xml_node holder;

    bool holderMade = false;  // asked without a call into pugixml

    pugi::xml_node detachedHolder() {
        if (!holderMade) {
            holder = doc.append_child(pugi::node_element);
            holderMade = true;
        }
        return holder;
    }
    bool isHolder(pugi::xml_node n) const { return holderMade && nodePointer(n) == nodePointer(holder); }
    // The top-level node (a child of the document node) above `n`.
    pugi::xml_node topLevel(pugi::xml_node n) const {
        while (n && n.parent() && n.parent().type() != pugi::node_document)
            n = n.parent();
        return n;
    }
    bool isDetachedTree(pugi::xml_node n) const { return holderMade && topLevel(n) == holder; }

    // The elements made most recently through this layer, each with a filter
    // of the attribute names set on it since. Every attribute of such an
    // element was set here, so a name outside its filter is certainly absent:
    // setting it appends without searching the attributes, and removing it
    // does nothing. Writers fill fresh elements attribute by attribute, and
    // this spares them one search per attribute. Nodes are freed only by
    // Element::discardChild, which forgets these first, so an address noted
    // here is never one of another node.
    struct Fresh {
        void* node = nullptr;
        uint64_t names[2] = {0, 0};
    };
    static constexpr unsigned kFreshCount = 4;
    Fresh fresh[kFreshCount];
    unsigned nextFresh = 0;

    void markFresh(void* node) {
        fresh[nextFresh] = Fresh{node, {0, 0}};
        nextFresh = (nextFresh + 1) % kFreshCount;
    }
    Fresh* freshOf(void* node) {
        for (Fresh& f : fresh)
            if (f.node == node)
                return &f;
        return nullptr;
    }
    static unsigned nameBit(const char* name) {
        uint32_t h = 2166136261u;
        // The first eight bytes tell stored names apart well enough: names
        // that share them only cost the search they would have cost anyway.
        for (const char* p = name; *p && p != name + 8; ++p)
            h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
        return (h ^ (h >> 15)) & 127u;
    }
    static bool mayHave(const Fresh& f, unsigned bit) { return (f.names[bit >> 6] >> (bit & 63)) & 1u; }
    static void note(Fresh& f, unsigned bit) { f.names[bit >> 6] |= uint64_t(1) << (bit & 63); }

    // Names checked for writing, by where they are: writers name elements
    // and attributes with the same literals again and again. An entry counts
    // only while the text there is still the text checked, so a reused
    // buffer holding another name is checked anew.
    struct CheckedName {
        const char* at = nullptr;
        uint32_t length = 0;
        char text[44];
    };
    using CheckedNames = std::array<CheckedName, 64>;
    static CheckedName& slotOf(CheckedNames& names, const char* name) {
        const uintptr_t key = reinterpret_cast<uintptr_t>(name);
        return names[((key >> 3) ^ (key >> 9)) & 63u];
    }
    // The length of a valid name, -1 for an invalid one (null included).
    static ptrdiff_t checkedLength(CheckedNames& names, const char* name) {
        CheckedName& e = slotOf(names, name);
        if (e.at == name && name && std::strcmp(name, e.text) == 0)
            return e.length;
        return checkAnew(e, name);
    }
    static ptrdiff_t checkAnew(CheckedName& e, const char* name);

    // Write-only documents (Document::writeOnly) keep their elements here,
    // outside the tree. Each attribute is kept as the piece of text the saved
    // form prints for it (` name="value"`, escaped), so taking the text only
    // joins pieces; pieces sit in blocks that are never moved, so text read
    // stays valid as the contract of attributeUtf8 says. One list of
    // attributes per element, in the order they were first set. The
    // elements are records of their own (every child is an element), reused
    // after each take; handles of a write-only document point at them.
    struct Kept {
        struct Attr {
            const char* piece;     // ` name="value"` as printed
            size_t pieceLength;
            size_t nameLength;     // the name starts at piece + 1
            const char* value;     // zero-terminated stored text, null until asked for
            size_t valueLength;
            bool escaped;          // the piece shows the value escaped
            const char* name() const { return piece + 1; }
            // The value as it stands in the piece (when not escaped).
            const char* plainValue() const { return piece + nameLength + 3; }
        };
        struct Node {
            const char* name = nullptr;
            size_t nameLength = 0;
            Node* parent = nullptr;
            Node* first = nullptr;
            Node* last = nullptr;
            Node* next = nullptr;
            Node* prev = nullptr;
            std::vector<Attr> attrs;
            size_t bytes = 0;    // the attribute pieces' length together
            uint64_t names[2] = {0, 0};  // a bit per name set (nameBit): clear means absent
        };
        // One of 128 bits, from the first three bytes of a name; names that
        // share it only cost the search they would have cost anyway.
        static unsigned nameBit(const char* name) {
            unsigned h = static_cast<unsigned char>(name[0]);
            if (name[0]) {
                h = h * 131u + static_cast<unsigned char>(name[1]);
                if (name[1])
                    h = h * 131u + static_cast<unsigned char>(name[2]);
            }
            return (h ^ (h >> 7)) & 127u;
        }
        static bool mayHave(const Node& n, unsigned bit) { return (n.names[bit >> 6] >> (bit & 63u)) & 1u; }
        static void note(Node& n, unsigned bit) { n.names[bit >> 6] |= uint64_t(1) << (bit & 63u); }
        static constexpr size_t kBlock = 16384;
        std::vector<std::unique_ptr<Node>> nodes;
        size_t used = 0;
        std::vector<std::unique_ptr<char[]>> blocks;
        std::vector<std::unique_ptr<char[]>> large;
        size_t block = 0;
        char* at = nullptr;   // free room of the current block
        char* end = nullptr;
        // An operation whose effect the kept attributes do not show was used.
        bool spoilt = false;
        CheckedNames checked;  // attribute names

        char* room(size_t size) {
            if (size_t(end - at) >= size) [[likely]] {
                char* out = at;
                at += size;
                return out;
            }
            return newRoom(size);
        }
        [[gnu::noinline]] char* newRoom(size_t size) {
            if (size > kBlock / 4) {
                large.push_back(std::unique_ptr<char[]>(new char[size]));
                return large.back().get();
            }
            if (at)
                ++block;
            if (block == blocks.size())
                blocks.push_back(std::unique_ptr<char[]>(new char[kBlock]));
            at = blocks[block].get() + size;
            end = blocks[block].get() + kBlock;
            return at - size;
        }
        // Zero-terminated copies that never move.
        const char* copy(const char* text, size_t length) {
            char* out = room(length + 1);
            std::memcpy(out, text, length);
            out[length] = '\0';
            return out;
        }
        Node* newNode(const char* name, size_t length) {
            if (used == nodes.size())
                nodes.push_back(std::make_unique<Node>());
            Node& n = *nodes[used++];
            n.name = copy(name, length);
            n.nameLength = length;
            n.parent = n.first = n.last = n.next = n.prev = nullptr;
            n.attrs.clear();
            n.bytes = 0;
            n.names[0] = n.names[1] = 0;
            return &n;
        }
        // The stored text of an attribute, made zero-terminated when first asked for.
        const char* valueOf(Attr& a) {
            if (!a.value)
                a.value = copy(a.plainValue(), a.valueLength);
            return a.value;
        }
        static void unlink(Node* c) {
            if (Node* p = c->parent) {
                (c->prev ? c->prev->next : p->first) = c->next;
                (c->next ? c->next->prev : p->last) = c->prev;
            }
            c->parent = c->prev = c->next = nullptr;
        }
        // Places c (taken from where it was) before `before`, a child of p, or last.
        static void link(Node* p, Node* c, Node* before) {
            unlink(c);
            c->parent = p;
            c->next = before;
            c->prev = before ? before->prev : p->last;
            (c->prev ? c->prev->next : p->first) = c;
            (before ? before->prev : p->last) = c;
        }
        static Attr* find(Node* node, const char* name, size_t length) {
            return find(node, name, length, nameBit(name));
        }
        static Attr* find(Node* node, const char* name, size_t length, unsigned bit) {
            if (node && mayHave(*node, bit))
                for (Attr& a : node->attrs)
                    if (a.nameLength == length && a.piece[1] == name[0] && std::memcmp(a.piece + 1, name, length) == 0)
                        return &a;
            return nullptr;
        }
        void reset() {
            used = 0;
            block = 0;
            if (!blocks.empty()) {
                at = blocks[0].get();
                end = at + kBlock;
            }
            large.clear();
            spoilt = false;
        }
    };
    std::unique_ptr<Kept> kept;

    std::unique_ptr<CheckedNames> checked;  // element names
    ptrdiff_t nameLength(const char* name) {
        if (!checked)
            checked = std::make_unique<CheckedNames>();
        return checkedLength(*checked, name);
    }
    // Print-only documents may hold pre-printed text (Element::appendPrintedText):
    // the texts are kept here, and the node that stands for one in the tree
    // holds its index as its value.
    bool printOnly = false;
    std::vector<void*> printed;
    std::vector<std::string> printedTexts;
    size_t printedBytes = 0;
    // Told in the node's value beside the index, so that a node copied into
    // another document never stands for that document's text.
    uint64_t printedSerial = 0;

    // Marks a write-only document's kept text as not to be taken; true when
    // the document is write-only.
    bool spoil() {
        if (!kept)
            return false;
        kept->spoilt = true;
        return true;
    }

    static Element wrap(const detail::DocumentRef& d, pugi::xml_node n) { return Element(d, nodePointer(n)); }
    // The record behind a handle of a write-only document, else null.
    static Kept::Node* keptOf(const Element& e) {
        return e.m_node && e.m_d->kept ? static_cast<Kept::Node*>(e.m_node) : nullptr;
    }
    static Element wrap(const detail::DocumentRef& d, Kept::Node* n) { return Element(d, n); }
    static bool keptNameMatches(const Kept::Node* n, const char* name, bool star) {
        return !name || !*name || (star && std::strcmp(name, "*") == 0) || std::strcmp(n->name, name) == 0;
    }
    // The first element from `n` on (following `next` links) of that name.
    static Element keptFind(const detail::DocumentRef& d, Kept::Node* n, bool forward, const char* name,
                            bool star) {
        for (; n; n = forward ? n->next : n->prev)
            if (keptNameMatches(n, name, star))
                return wrap(d, n);
        return {};
    }
};

using KeptNode = DocumentData::Kept::Node;

DocumentData* detail::DocumentRef::get() const noexcept { return static_cast<DocumentData*>(pointer()); }
void detail::releaseLast(HandleCount* storage) { delete static_cast<DocumentData*>(storage); }

namespace {
detail::DocumentRef makeDocument() { return detail::DocumentRef::adopt(new DocumentData()); }
} // namespace

namespace {

constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments;

inline QByteArray utf8(const QString& s) { return s.toUtf8(); }
inline QString fromUtf8(const char* s) { return QString::fromUtf8(s); }

// XML names: a letter, "_" or ":" (or any non-ASCII character) first, then
// also digits, "-" and ".". Anything else would make the saved file unreadable.
bool isValidName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other)))
            return false;
        if (c >= 0x80 && (c == 0xFFFE || c == 0xFFFF))
            return false;
    }
    return true;
}

// Appends what pugixml prints to a string of the caller's.
struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Visits every descendant of `root` in document order, without recursion (so
// deeply nested input cannot exhaust the stack). Subtrees for which `visit`
// answers false are not entered.
template <typename F>
void walkDescendants(pugi::xml_node root, F&& visit) {
    pugi::xml_node cur = root.first_child();
    while (cur) {
        if (visit(cur) && cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur != root && !cur.next_sibling())
            cur = cur.parent();
        if (cur == root)
            break;
        cur = cur.next_sibling();
    }
}

void collectText(pugi::xml_node n, std::string& out) {
    walkDescendants(n, [&](pugi::xml_node c) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
        return c.type() == pugi::node_element;
    });
}

const char* navigationName(const QString& name);

bool nameMatches(pugi::xml_node n, const char* name) {
    return !*name || (name[0] == '*' && !name[1]) || std::strcmp(n.name(), name) == 0;
}

void collectByName(pugi::xml_node n, const char* name, const detail::DocumentRef& d,
                   QList<Element>& out) {
    walkDescendants(n, [&](pugi::xml_node c) {
        if (c.type() != pugi::node_element || d->isHolder(c))
            return false;
        if (nameMatches(c, name))
            out.append(DocumentData::wrap(d, c));
        return true;
    });
}

QString describe(pugi::xml_parse_status status, const char* text) {
    return QString::fromLatin1(text ? text : "") + QStringLiteral(" (pugixml status %1)").arg(int(status));
}

void appendAttribute(std::string& out, const char* name, size_t nameLength, const char* value, size_t valueLength);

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

// Prints `n` as pugixml does (raw format), except that pre-printed text is
// written as it stands: the elements that hold some (`holders`) have their
// tags written here and their children printed one by one.
void printWithPrinted(const DocumentData* d, pugi::xml_node n, pugi::xml_writer& w,
                      const std::unordered_set<const void*>& holders, std::string& tag) {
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
    tag.assign(1, '<');
    tag += n.name();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        appendAttribute(tag, a.name(), std::strlen(a.name()), a.value(), std::strlen(a.value()));
    tag += '>';
    w.write(tag.data(), tag.size());
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        printWithPrinted(d, c, w, holders, tag);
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
    std::string tag;
    printWithPrinted(d, n, w, printedHolders(d), tag);
}

} // namespace


// --- Element -------------------------------------------------------------------

Element::Element(const detail::DocumentRef& doc, void* node) : m_node(node) {
    if (node)
        m_d = doc;
}


NodeType Element::nodeType() const {
    if (DocumentData::keptOf(*this))
        return NodeType::Element;
    switch (toNode(m_node).type()) {
    case pugi::node_element: return NodeType::Element;
    case pugi::node_pcdata: return NodeType::Text;
    case pugi::node_cdata: return NodeType::CData;
    case pugi::node_comment: return NodeType::Comment;
    case pugi::node_pi: return NodeType::ProcessingInstruction;
    case pugi::node_declaration: return NodeType::Declaration;
    case pugi::node_doctype: return NodeType::DocumentType;
    default: return NodeType::Null;
    }
}

Document Element::document() const { return m_d ? Document(m_d) : Document(detail::DocumentRef()); }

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
inline uint64_t wordAt(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// A bit at the top of each zero byte of `x`, and maybe above the first
// (never below it): the lowest bit set marks the first zero byte.
inline uint64_t zeroBytes(uint64_t x) {
    return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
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

QString Element::text() const {
    if (!m_node || DocumentData::keptOf(*this))
        return {};  // write-only elements hold no text
    pugi::xml_node n = toNode(m_node);
    if (n.type() != pugi::node_element)
        return fromUtf8(n.value());
    std::string out;
    collectText(n, out);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

void Element::setText(const QString& text) const {
    if (!m_node)
        return;
    if (DocumentData::keptOf(*this)) {
        m_d->spoil();
        return;
    }
    pugi::xml_node n = toNode(m_node);
    if (n.type() != pugi::node_element) {
        n.set_value(utf8(text).constData());
        return;
    }
    // Old children become detached rather than destroyed, so handles that
    // callers still hold to them stay valid.
    pugi::xml_node holder = m_d->detachedHolder();
    while (pugi::xml_node c = n.first_child())
        holder.append_move(c);
    if (!text.isEmpty())
        n.append_child(pugi::node_pcdata).set_value(utf8(text).constData());
}

Element Element::parent() const {
    if (!m_node)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return k->parent ? DocumentData::wrap(m_d, k->parent) : Element();
    pugi::xml_node p = toNode(m_node).parent();
    if (!p || p.type() == pugi::node_document || m_d->isHolder(p))
        return {};
    return DocumentData::wrap(m_d, p);
}

Element Element::firstChild() const {
    if (KeptNode* k = DocumentData::keptOf(*this))
        return k->first ? DocumentData::wrap(m_d, k->first) : Element();
    return m_node ? DocumentData::wrap(m_d, toNode(m_node).first_child()) : Element();
}
Element Element::lastChild() const {
    if (KeptNode* k = DocumentData::keptOf(*this))
        return k->last ? DocumentData::wrap(m_d, k->last) : Element();
    return m_node ? DocumentData::wrap(m_d, toNode(m_node).last_child()) : Element();
}

Element Element::nextSibling() const {
    if (!m_node)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return k->next ? DocumentData::wrap(m_d, k->next) : Element();
    pugi::xml_node n = toNode(m_node);
    if (m_d->holderMade && n.parent() == m_d->holder)
        return {};
    pugi::xml_node s = n.next_sibling();
    if (m_d->isHolder(s))
        s = s.next_sibling();
    return DocumentData::wrap(m_d, s);
}

Element Element::previousSibling() const {
    if (!m_node)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return k->prev ? DocumentData::wrap(m_d, k->prev) : Element();
    pugi::xml_node n = toNode(m_node);
    if (m_d->holderMade && n.parent() == m_d->holder)
        return {};
    pugi::xml_node s = n.previous_sibling();
    if (m_d->isHolder(s))
        s = s.previous_sibling();
    return DocumentData::wrap(m_d, s);
}

// The QString forms below take the name as UTF-8 in the per-thread scratch
// (no allocation); "*" and the empty name match every element, a name
// holding a NUL character none.
Element Element::firstChildElement(const QString& name) const {
    if (!m_node)
        return {};
    const char* nm = navigationName(name);
    if (!nm)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return DocumentData::keptFind(m_d, k->first, true, nm, true);
    for (pugi::xml_node c = toNode(m_node).first_child(); present(c); c = c.next_sibling())
        if (c.type() == pugi::node_element && !m_d->isHolder(c) && nameMatches(c, nm))
            return DocumentData::wrap(m_d, c);
    return {};
}

Element Element::lastChildElement(const QString& name) const {
    if (!m_node)
        return {};
    const char* nm = navigationName(name);
    if (!nm)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return DocumentData::keptFind(m_d, k->last, false, nm, true);
    for (pugi::xml_node c = toNode(m_node).last_child(); c; c = c.previous_sibling())
        if (c.type() == pugi::node_element && !m_d->isHolder(c) && nameMatches(c, nm))
            return DocumentData::wrap(m_d, c);
    return {};
}

Element Element::nextSiblingElement(const QString& name) const {
    if (!m_node)
        return {};
    const char* nm = navigationName(name);
    if (!nm)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return DocumentData::keptFind(m_d, k->next, true, nm, true);
    pugi::xml_node n = toNode(m_node);
    if (m_d->holderMade && n.parent() == m_d->holder)
        return {};
    for (pugi::xml_node s = n.next_sibling(); present(s); s = s.next_sibling())
        if (s.type() == pugi::node_element && !m_d->isHolder(s) && nameMatches(s, nm))
            return DocumentData::wrap(m_d, s);
    return {};
}

Element Element::previousSiblingElement(const QString& name) const {
    if (!m_node)
        return {};
    const char* nm = navigationName(name);
    if (!nm)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return DocumentData::keptFind(m_d, k->prev, false, nm, true);
    pugi::xml_node n = toNode(m_node);
    if (m_d->holderMade && n.parent() == m_d->holder)
        return {};
    for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling())
        if (s.type() == pugi::node_element && !m_d->isHolder(s) && nameMatches(s, nm))
            return DocumentData::wrap(m_d, s);
    return {};
}

QList<Element> Element::childElements(const QString& name) const {
    QList<Element> out;
    if (!m_node)
        return out;
    const char* nm = navigationName(name);
    if (!nm)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this)) {
        for (KeptNode* c = k->first; c; c = c->next)
            if (DocumentData::keptNameMatches(c, nm, true))
                out.append(DocumentData::wrap(m_d, c));
        return out;
    }
    for (pugi::xml_node c = toNode(m_node).first_child(); present(c); c = c.next_sibling())
        if (c.type() == pugi::node_element && !m_d->isHolder(c) && nameMatches(c, nm))
            out.append(DocumentData::wrap(m_d, c));
    return out;
}

bool Element::hasChildNodes() const {
    if (const KeptNode* k = DocumentData::keptOf(*this))
        return k->first != nullptr;
    return m_node && toNode(m_node).first_child();
}

QList<Element> Element::elementsByTagName(const QString& name) const {
    QList<Element> out;
    if (DocumentData::keptOf(*this)) {
        m_d->spoil();
        return out;
    }
    if (const char* nm = navigationName(name); m_node && nm)
        collectByName(toNode(m_node), nm, m_d, out);
    return out;
}

namespace {
// UTF-8 of a name or value in a reused per-thread buffer: text that is all
// ASCII (every stored name and almost every value) is copied byte by byte
// without an allocation.
const char* scratchUtf8(const QString& text, std::string& buffer) {
    const qsizetype n = text.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    buffer.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80) {
            const QByteArray bytes = text.toUtf8();
            buffer.assign(bytes.constData(), size_t(bytes.size()));
            return buffer.c_str();
        }
        buffer[size_t(i)] = char(p[i]);
    }
    return buffer.c_str();
}
std::string& nameScratch() {
    thread_local std::string buffer;
    return buffer;
}
std::string& valueScratch() {
    thread_local std::string buffer;
    return buffer;
}
inline const char* nameUtf8(const QString& name) { return scratchUtf8(name, nameScratch()); }
const char* navigationName(const QString& name) {
    if (name.isEmpty())
        return "";  // the usual case: any element
    const char* s = nameUtf8(name);
    return std::strlen(s) == nameScratch().size() ? s : nullptr;
}

// The rules of isValidName on UTF-8 text: bytes from 0x80 on belong to
// non-ASCII characters, which are letters, except U+FFFE and U+FFFF.
// Per byte: 1 may start a name, 2 may follow in one (0x80 and up: part of
// a non-ASCII character, a letter), 4 starts a character that may be
// U+FFFE or U+FFFF (0xEF), to be looked at more closely.
constexpr auto kNameBytes = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        t[size_t(c)] = static_cast<unsigned char>((letter ? 3 : 0) | (other ? 2 : 0));
    }
    t[0xEF] = 1 | 4;
    return t;
}();

// The length of a valid name, found in the same pass that checks it; -1
// for a null or invalid name.
ptrdiff_t validNameLength(const char* name) {
    if (!name || !(kNameBytes[static_cast<unsigned char>(*name)] & 1))
        return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    for (;; ++p) {
        const unsigned char c = *p;
        const unsigned char kind = kNameBytes[c];
        if (kind & 2)
            continue;
        if (!c)
            return p - reinterpret_cast<const unsigned char*>(name);
        if (!(kind & 4) || (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)))
            return -1;
    }
}

} // namespace

ptrdiff_t DocumentData::checkAnew(CheckedName& e, const char* name) {
    const ptrdiff_t length = validNameLength(name);
    if (length >= 0 && size_t(length) < sizeof e.text) {
        e.at = name;
        e.length = uint32_t(length);
        std::memcpy(e.text, name, size_t(length) + 1);
    }
    return length;
}

namespace {

// How many bytes longer than itself a byte is when printed in an attribute
// value: the characters pugixml escapes in attributes ("&", "<", the quote,
// control characters as two-digit references); every other byte is printed
// as it is.
constexpr auto kEscapeGrowth = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 1; c < 32; ++c)
        t[size_t(c)] = 4;  // &#NN;
    t['"'] = 5;            // &quot;
    t['&'] = 4;            // &amp;
    t['<'] = 3;            // &lt;
    return t;
}();

// Length and escape growth of a zero-terminated value, in one pass.
struct ValueScan {
    size_t length;
    size_t growth;
};
size_t escapeGrowth(const char* s, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    size_t a = 0, b = 0, i = 0;
    for (; i + 4 <= n; i += 4) {
        a += kEscapeGrowth[p[i]] + kEscapeGrowth[p[i + 1]];
        b += kEscapeGrowth[p[i + 2]] + kEscapeGrowth[p[i + 3]];
    }
    for (; i < n; ++i)
        a += kEscapeGrowth[p[i]];
    return a + b;
}
ValueScan scanValue(const char* s) {
    const size_t length = std::strlen(s);
    return {length, escapeGrowth(s, length)};
}

// Copies of a few bytes without a call: most pieces of the saved form are
// shorter than 16 bytes.
inline void copyBytes(char* d, const char* s, size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(d, s, n);
            return;
        }
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

// The value escaped at `p` (room for n + escapeGrowth bytes); answers the end.
char* writeEscaped(char* p, const char* s, size_t n) {
    // Byte by byte: values that need escapes (stored XML, mostly) have
    // them every few bytes.
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!kEscapeGrowth[c]) {
            *p++ = char(c);
            continue;
        }
        switch (c) {
        case '"': std::memcpy(p, "&quot;", 6); p += 6; break;
        case '&': std::memcpy(p, "&amp;", 5); p += 5; break;
        case '<': std::memcpy(p, "&lt;", 4); p += 4; break;
        default: {
            const char ref[5] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
            std::memcpy(p, ref, sizeof ref);
            p += sizeof ref;
        }
        }
    }
    return p;
}

// ` name="value"` at `p`, the value escaped (`growth` from escapeGrowth);
// room for nameLength + valueLength + growth + 4 bytes. Answers the end.
char* writeAttribute(char* p, const char* name, size_t nameLength, const char* value, size_t valueLength,
                     size_t growth) {
    *p++ = ' ';
    copyBytes(p, name, nameLength);
    p += nameLength;
    *p++ = '=';
    *p++ = '"';
    if (!growth) {
        copyBytes(p, value, valueLength);
        p += valueLength;
    } else {
        p = writeEscaped(p, value, valueLength);
    }
    *p++ = '"';
    return p;
}

void appendAttribute(std::string& out, const char* name, size_t nameLength, const char* value, size_t valueLength) {
    const size_t growth = escapeGrowth(value, valueLength);
    const size_t at = out.size();
    const size_t size = nameLength + valueLength + growth + 4;
    out.resize(at + size);
    writeAttribute(out.data() + at, name, nameLength, value, valueLength, growth);
}

// Setting an attribute of a write-only document's element to a value of
// `length` bytes that grows by `growth` when escaped.
void keepAttribute(DocumentData& d, void* node, const char* name, const char* value, size_t length,
                   size_t growth) {
    DocumentData::Kept& k = *d.kept;
    if (!name) {
        qCWarning(lcKpXml) << "refused attribute without a name";
        return;
    }
    const ptrdiff_t nameLength = DocumentData::checkedLength(k.checked, name);
    if (nameLength < 0) {
        // An attribute of an invalid name is never kept, so none is found.
        qCWarning(lcKpXml) << "refused attribute with invalid name" << QString::fromUtf8(name);
        return;
    }
    const size_t pieceLength = size_t(nameLength) + length + growth + 4;
    char* piece = k.room(pieceLength);
    writeAttribute(piece, name, size_t(nameLength), value, length, growth);
    KeptNode& slot = *static_cast<KeptNode*>(node);
    const unsigned bit = DocumentData::Kept::nameBit(name);
    DocumentData::Kept::Attr* a = DocumentData::Kept::find(&slot, name, size_t(nameLength), bit);
    if (!a) {
        slot.attrs.push_back({});
        a = &slot.attrs.back();
        a->nameLength = size_t(nameLength);
        DocumentData::Kept::note(slot, bit);
    } else {
        slot.bytes -= a->pieceLength;
    }
    a->piece = piece;
    a->pieceLength = pieceLength;
    a->valueLength = length;
    a->escaped = growth != 0;
    a->value = growth ? k.copy(value, length) : nullptr;
    slot.bytes += pieceLength;
}

DocumentData::Kept::Attr* keptAttribute(void* node, const char* name) {
    if (!name)
        return nullptr;
    return DocumentData::Kept::find(static_cast<KeptNode*>(node), name, std::strlen(name));
}

// Setting an attribute of an ordinary element.
void setTreeAttribute(DocumentData* d, void* node, const char* name, const char* value, size_t length) {
    pugi::xml_node n = toNode(node);
    if (n.type() != pugi::node_element)
        return;
    DocumentData::Fresh* fresh = d ? d->freshOf(node) : nullptr;
    const unsigned bit = fresh ? DocumentData::nameBit(name) : 0;
    pugi::xml_attribute a;
    if (!fresh || DocumentData::mayHave(*fresh, bit))
        a = n.attribute(name);
    if (!a) {
        if (validNameLength(name) < 0) {
            qCWarning(lcKpXml) << "refused attribute with invalid name" << QString::fromUtf8(name);
            return;
        }
        if (fresh)
            DocumentData::note(*fresh, bit);
        a = n.append_attribute(name);
    }
    a.set_value(value, length);
}

void setAttributeText(DocumentData* d, void* node, const char* name, const char* value) {
    if (!node)
        return;
    if (d && d->kept) {
        const ValueScan scan = scanValue(value);
        keepAttribute(*d, node, name, value, scan.length, scan.growth);
        return;
    }
    setTreeAttribute(d, node, name, value, std::strlen(value));
}

// A value known to need no escape (number text), of known length.
void setPlainText(DocumentData* d, void* node, const char* name, const char* value, size_t length) {
    if (!node)
        return;
    if (d && d->kept)
        keepAttribute(*d, node, name, value, length, 0);
    else
        setTreeAttribute(d, node, name, value, length);
}

template <typename T>
void setInteger(DocumentData* d, void* node, const char* name, T value) {
    char buf[24];
    const size_t length = kp::decimal::integerText(buf, value);
    buf[length] = '\0';
    setPlainText(d, node, name, buf, length);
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

template <typename T>
void setReal(DocumentData* d, void* node, const char* name, T value) {
    char buf[400];
    const size_t length = realText(value, buf);
    setPlainText(d, node, name, buf, length);
}
} // namespace

void appendNumberText(std::string& out, float value) {
    char buf[400];
    out.append(buf, realText(value, buf));
}
void appendNumberText(std::string& out, int32_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

namespace {
// Names compared from byte `from` on, one byte at a time up to the first
// that differs or the end: most names looked past differ early, and the
// names stored are short, so this costs less than a call (measured: also
// less than handing the rest of a longer name to strcmp). No byte past the
// end of the shorter text is read.
inline bool sameFrom(const char* a, const char* b, size_t from) {
    for (size_t k = from;; ++k) {
        if (a[k] != b[k])
            return false;
        if (!a[k])
            return true;
    }
}
inline bool sameName(const char* a, const char* b) { return sameFrom(a, b, 0); }
} // namespace

bool Element::hasAttribute(const char* name) const { return attributeUtf8(name) != nullptr; }
const char* Element::attributeUtf8(const char* name) const {
    if (!m_node)
        return nullptr;
    if (m_d->kept) {
        DocumentData::Kept::Attr* kept = keptAttribute(m_node, name);
        return kept ? m_d->kept->valueOf(*kept) : nullptr;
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
void Element::attributesUtf8(const char* const* names, const char** values, int count) const {
    if (count <= 0)
        return;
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
void Element::setAttribute(const char* name, const QString& value) const {
    if (m_node)
        setAttributeText(m_d.get(), m_node, name, scratchUtf8(value, valueScratch()));
}
void Element::setAttribute(const char* name, const char* value) const { setAttributeText(m_d.get(), m_node, name, value ? value : ""); }
void Element::setAttributeInt32(const char* name, int32_t value) const { setInteger(m_d.get(), m_node, name, value); }
void Element::setAttributeUInt32(const char* name, uint32_t value) const { setInteger(m_d.get(), m_node, name, value); }
void Element::setAttributeInt64(const char* name, int64_t value) const { setInteger(m_d.get(), m_node, name, value); }
void Element::setAttributeUInt64(const char* name, uint64_t value) const { setInteger(m_d.get(), m_node, name, value); }
void Element::setAttributeDouble(const char* name, double value) const { setReal(m_d.get(), m_node, name, value); }
void Element::setAttributeFloat(const char* name, float value) const { setReal(m_d.get(), m_node, name, value); }
void Element::setAttributeBool(const char* name, bool value) const { setAttributeText(m_d.get(), m_node, name, value ? "1" : "0"); }
namespace {
[[gnu::noinline]] bool removeKeptAttribute(KeptNode* node, const char* name) {
    const DocumentData::Kept::Attr* a = DocumentData::Kept::find(node, name, std::strlen(name));
    if (!a)
        return false;
    node->bytes -= a->pieceLength;
    node->attrs.erase(node->attrs.begin() + (a - node->attrs.data()));
    return true;
}
[[gnu::noinline]] bool removeTreeAttribute(DocumentData* d, void* node, const char* name) {
    if (const DocumentData::Fresh* fresh = d->freshOf(node))
        if (!DocumentData::mayHave(*fresh, DocumentData::nameBit(name)))
            return false;
    return toNode(node).remove_attribute(name);
}
} // namespace

bool Element::removeAttribute(const char* name) const {
    if (!m_node)
        return false;
    if (m_d->kept) {
        // Removing a default that was never set (the usual case) ends here.
        KeptNode* node = static_cast<KeptNode*>(m_node);
        return name && DocumentData::Kept::mayHave(*node, DocumentData::Kept::nameBit(name)) &&
               removeKeptAttribute(node, name);
    }
    return removeTreeAttribute(m_d.get(), m_node, name);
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

bool Element::hasAttribute(const QString& name) const { return hasAttribute(nameUtf8(name)); }
const char* Element::attributeUtf8(const QString& name) const { return attributeUtf8(nameUtf8(name)); }
std::optional<QString> Element::attribute(const QString& name) const { return attribute(nameUtf8(name)); }
QString Element::attributeOr(const QString& name, const QString& fallback) const {
    return attributeOr(nameUtf8(name), fallback);
}
void Element::setAttribute(const QString& name, const QString& value) const {
    if (m_node)
        setAttributeText(m_d.get(), m_node, nameUtf8(name), scratchUtf8(value, valueScratch()));
}
void Element::setAttributeInt32(const QString& name, int32_t value) const { setInteger(m_d.get(), m_node, nameUtf8(name), value); }
void Element::setAttributeUInt32(const QString& name, uint32_t value) const { setInteger(m_d.get(), m_node, nameUtf8(name), value); }
void Element::setAttributeInt64(const QString& name, int64_t value) const { setInteger(m_d.get(), m_node, nameUtf8(name), value); }
void Element::setAttributeUInt64(const QString& name, uint64_t value) const { setInteger(m_d.get(), m_node, nameUtf8(name), value); }
void Element::setAttributeDouble(const QString& name, double value) const { setReal(m_d.get(), m_node, nameUtf8(name), value); }
void Element::setAttributeFloat(const QString& name, float value) const { setReal(m_d.get(), m_node, nameUtf8(name), value); }
void Element::setAttributeBool(const QString& name, bool value) const {
    setAttributeText(m_d.get(), m_node, nameUtf8(name), value ? "1" : "0");
}
bool Element::removeAttribute(const QString& name) const { return removeAttribute(nameUtf8(name)); }

QList<Attribute> Element::attributes() const {
    QList<Attribute> out;
    if (!m_node)
        return out;
    if (m_d->kept) {
        for (const DocumentData::Kept::Attr& a : static_cast<const KeptNode*>(m_node)->attrs)
            out.append({QString::fromUtf8(a.name(), qsizetype(a.nameLength)),
                        QString::fromUtf8(a.escaped ? a.value : a.plainValue(), qsizetype(a.valueLength))});
        return out;
    }
    for (pugi::xml_attribute a = toNode(m_node).first_attribute(); a; a = a.next_attribute())
        out.append({fromUtf8(a.name()), fromUtf8(a.value())});
    return out;
}

int Element::attributeCount() const {
    int count = 0;
    if (m_node && m_d->kept) {
        return int(static_cast<const KeptNode*>(m_node)->attrs.size());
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

Element Element::insertBefore(const Element& child, const Element& before) const {
    if (!m_node || !child.m_node)
        return {};
    if (m_d->kept || child.m_d->kept || (before.m_node && before.m_d->kept)) {
        KeptNode* n = DocumentData::keptOf(*this);
        KeptNode* c = DocumentData::keptOf(child);
        KeptNode* ref = DocumentData::keptOf(before);
        if (!n || !c || child.m_d != m_d || (before.m_node && (before.m_d != m_d || ref->parent != n))) {
            // Between a write-only and another document: not kept.
            m_d->spoil();
            child.m_d->spoil();
            return {};
        }
        if (ref == c)
            return child;
        for (KeptNode* a = n; a; a = a->parent)
            if (a == c)
                return {};  // an element cannot go into itself
        DocumentData::Kept::link(n, c, ref);
        return child;
    }
    pugi::xml_node n = toNode(m_node);
    if (n.type() != pugi::node_element)
        return {};
    pugi::xml_node ref;
    if (before.m_node) {
        ref = toNode(before.m_node);
        if (before.m_d != m_d || ref.parent() != n)
            return {};
    }
    pugi::xml_node c = toNode(child.m_node);
    pugi::xml_node placed;
    if (child.m_d != m_d) {
        // A copy between documents takes the tree's attributes only.
        m_d->spoil();
        child.m_d->spoil();
    }
    if (child.m_d == m_d) {
        if (ref == c)
            return child;
        placed = ref ? n.insert_move_before(c, ref) : n.append_move(c);
    } else {
        placed = ref ? n.insert_copy_before(c, ref) : n.append_copy(c);
        if (present(placed))
            adoptPrinted(child.m_d.get(), m_d.get(), placed);
    }
    return DocumentData::wrap(m_d, placed);
}

Element Element::appendChild(const Element& child) const { return insertBefore(child, Element()); }

Element Element::appendChildElement(const QString& name) const {
    if (!m_node || (!m_d->kept && toNode(m_node).type() != pugi::node_element))
        return {};
    return appendChild(document().createElement(name));
}

Element Element::appendChildElement(const char* name) const {
    if (!m_node || (!m_d->kept && toNode(m_node).type() != pugi::node_element))
        return {};
    const ptrdiff_t length = m_d->nameLength(name);
    if (length < 0) {
        qCWarning(lcKpXml) << "refused element with invalid name" << QString::fromUtf8(name ? name : "");
        return {};
    }
    if (KeptNode* k = DocumentData::keptOf(*this)) {
        KeptNode* c = m_d->kept->newNode(name, size_t(length));
        DocumentData::Kept::link(k, c, nullptr);
        return DocumentData::wrap(m_d, c);
    }
    pugi::xml_node n = toNode(m_node).append_child(pugi::node_element);
    n.set_name(name);
    m_d->markFresh(n.internal_object());
    return DocumentData::wrap(m_d, n);
}

Element Element::removeChild(const Element& child) const {
    if (!m_node || !child.m_node || child.m_d != m_d)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this)) {
        KeptNode* c = DocumentData::keptOf(child);
        if (c->parent != k)
            return {};
        DocumentData::Kept::unlink(c);
        return child;
    }
    pugi::xml_node c = toNode(child.m_node);
    if (c.parent() != toNode(m_node))
        return {};
    m_d->detachedHolder().append_move(c);
    return child;
}

void Element::discardChild(const Element& child) const {
    if (!m_node || !child.m_node || child.m_d != m_d)
        return;
    if (DocumentData::keptOf(*this)) {
        removeChild(child);
        return;
    }
    pugi::xml_node c = toNode(child.m_node);
    if (c.parent() != toNode(m_node))
        return;
    // The parsed text from the child's name to its next sibling's is read by
    // no node outside the child: its whole pages go back to the system too.
    const pugi::xml_node after = c.next_sibling();
    const char* from = c.name();
    const char* to = after.type() == pugi::node_element ? after.name() : nullptr;
    // Freed nodes may come back at the same addresses: the elements noted as
    // fresh are forgotten first.
    for (DocumentData::Fresh& f : m_d->fresh)
        f = DocumentData::Fresh{};
    toNode(m_node).remove_child(c);
    if (to && m_d->inParsedText(from) && m_d->inParsedText(to) && from < to)
        m_d->releaseText(from, to);
}

Element Element::cloneNode(bool deep) const {
    if (!m_node || m_d->spoil())
        return {};  // write-only elements are not copied
    pugi::xml_node n = toNode(m_node);
    pugi::xml_node holder = m_d->detachedHolder();
    if (deep)
        return DocumentData::wrap(m_d, holder.append_copy(n));
    pugi::xml_node copy = holder.append_child(n.type());
    copy.set_name(n.name());
    copy.set_value(n.value());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        copy.append_copy(a);
    return DocumentData::wrap(m_d, copy);
}

namespace {
QList<Element> runXPath(const detail::DocumentRef& d, pugi::xml_node context, const QString& xpath,
                        bool firstOnly) {
    QList<Element> out;
    if (!d || !context)
        return out;
    d->spoil();
    try {
        pugi::xpath_query query(utf8(xpath).constData());
        pugi::xpath_node_set found = context.select_nodes(query);
        found.sort();
        // Detached nodes are invisible unless the query starts inside them.
        const bool fromDetached = d->isDetachedTree(context);
        for (const pugi::xpath_node& x : found) {
            pugi::xml_node n = x.node();
            if (!n || x.attribute() || d->isHolder(n) || (!fromDetached && d->isDetachedTree(n)))
                continue;
            out.append(DocumentData::wrap(d, n));
            if (firstOnly)
                break;
        }
    } catch (const pugi::xpath_exception& e) {
        qCWarning(lcKpXml) << "invalid XPath" << xpath << e.what();
    } catch (const std::exception& e) {
        qCWarning(lcKpXml) << "XPath failed" << xpath << e.what();
    }
    return out;
}
} // namespace

Element Element::selectSingleNode(const QString& xpath) const {
    if (!m_node || m_d->spoil())
        return {};
    QList<Element> r = runXPath(m_d, toNode(m_node), xpath, true);
    return r.isEmpty() ? Element() : r.first();
}

QList<Element> Element::selectNodes(const QString& xpath) const {
    if (!m_node || m_d->spoil())
        return {};
    return runXPath(m_d, toNode(m_node), xpath, false);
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

bool Element::operator==(const Element& other) const { return m_node == other.m_node; }

// --- Document ------------------------------------------------------------------

Document::Document() : m_d(makeDocument()) {}
Document::Document(detail::DocumentRef d) : m_d(std::move(d)) {}

namespace {
bool hasRootElement(const DocumentData& d) {
    for (pugi::xml_node c = d.doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && !d.isHolder(c))
            return true;
    return false;
}
} // namespace

namespace {
// Parses as load_buffer does: it copies the text with a terminator after it
// and parses that. Here the copy is the document's own, with room after the
// terminator (DocumentData::parsed), which the library is given to parse in
// place: the same bytes, so the same tree. When the text turns out not to
// be UTF-8 (the library then converts it into a buffer of its own) or is
// refused, it is parsed again the library's own way, so that every result
// and error offset stays exactly its own.
bool g_keepParsed = true;  // off only for tests comparing both ways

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
} // namespace

namespace testing {
void setKeepsParsedText(bool on) { g_keepParsed = on; }
} // namespace testing

Result Document::loadBytes(const QByteArray& bytes) {
    auto fresh = makeDocument();
    pugi::xml_parse_result r = parseKept(*fresh, bytes.constData(), size_t(bytes.size()), pugi::encoding_auto);
    Result result;
    if (r.status == pugi::status_no_document_element || (r && !hasRootElement(*fresh))) {
        result.status = Result::Status::NoRootElement;
        result.message = QStringLiteral("the text holds no element");
    } else if (!r) {
        result.status = Result::Status::Malformed;
        result.message = describe(r.status, r.description());
        result.offset = qint64(r.offset);
    }
    m_d = result ? fresh : makeDocument();
    return result;
}

Result Document::loadBytes(QByteArray&& bytes) {
    auto fresh = makeDocument();
    pugi::xml_parse_result r = parseHandedOver(*fresh, std::move(bytes));
    bytes = QByteArray();
    Result result;
    if (r.status == pugi::status_no_document_element || (r && !hasRootElement(*fresh))) {
        result.status = Result::Status::NoRootElement;
        result.message = QStringLiteral("the text holds no element");
    } else if (!r) {
        result.status = Result::Status::Malformed;
        result.message = describe(r.status, r.description());
        result.offset = qint64(r.offset);
    }
    m_d = result ? fresh : makeDocument();
    return result;
}

Result Document::loadXml(const QString& text) {
    const QByteArray bytes = utf8(text);
    auto fresh = makeDocument();
    pugi::xml_parse_result r = parseKept(*fresh, bytes.constData(), size_t(bytes.size()), pugi::encoding_utf8);
    Result result;
    if (r.status == pugi::status_no_document_element || (r && !hasRootElement(*fresh))) {
        result.status = Result::Status::NoRootElement;
        result.message = QStringLiteral("the text holds no element");
    } else if (!r) {
        result.status = Result::Status::Malformed;
        result.message = describe(r.status, r.description());
        result.offset = qint64(r.offset);
    }
    m_d = result ? fresh : makeDocument();
    return result;
}

Result Document::loadFile(const QString& path) {
    Result result;
    QFile f(path);
    if (!QFileInfo::exists(path)) {
        m_d = makeDocument();
        result.status = Result::Status::FileNotFound;
        result.message = QStringLiteral("file not found: %1").arg(path);
        return result;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        m_d = makeDocument();
        result.status = Result::Status::IoError;
        result.message = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return result;
    }
    // Read with room for the parse after the text, so the parse takes the
    // bytes over as they are.
    QByteArray bytes;
    const qint64 declared = f.size();
    if (declared > 0 && declared < (qint64(1) << 40)) {
        bytes.reserve(qsizetype(declared) + kParseRoom);
        bytes.resize(qsizetype(declared));
        const qint64 got = f.read(bytes.data(), declared);
        bytes.resize(got < 0 ? 0 : qsizetype(got));
        if (got == declared) bytes += f.readAll();  // a file that grew meanwhile
    } else {
        bytes = f.readAll();
    }
    if (f.error() != QFileDevice::NoError) {
        m_d = makeDocument();
        result.status = Result::Status::IoError;
        result.message = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return result;
    }
    result = loadBytes(std::move(bytes));
    if (!result)
        result.message = QStringLiteral("%1: %2").arg(path, result.message);
    return result;
}

Document Document::fromFile(const QString& path, Result* result) {
    Document doc;
    Result r = doc.loadFile(path);
    if (result)
        *result = r;
    return doc;
}

Document Document::fromXml(const QString& text, Result* result) {
    Document doc;
    Result r = doc.loadXml(text);
    if (result)
        *result = r;
    return doc;
}

namespace {
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

struct ByteArrayWriter : pugi::xml_writer {
    QByteArray& out;
    explicit ByteArrayWriter(QByteArray& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};

// Pieces straight into the file; the first failure is kept and ends writing.
struct FileWriter : pugi::xml_writer {
    QSaveFile& file;
    bool failed = false;
    explicit FileWriter(QSaveFile& f) : file(f) {}
    void write(const void* data, size_t size) override {
        if (!failed && file.write(static_cast<const char*>(data), qint64(size)) != qint64(size))
            failed = true;
    }
};

// The saved form: the declaration, then every top-level node but the
// detached holder and a parsed declaration, without indentation.
void printDocument(DocumentData* d, pugi::xml_writer& w) {
    w.write(kDeclaration, sizeof kDeclaration - 1);
    if (!d)
        return;
    d->spoil();
    const std::unordered_set<const void*> holders = printedHolders(d);
    std::string tag;
    for (pugi::xml_node c = d->doc.first_child(); c; c = c.next_sibling()) {
        if (d->isHolder(c) || c.type() == pugi::node_declaration)
            continue;
        if (holders.empty())
            c.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        else
            printWithPrinted(d, c, w, holders, tag);
    }
}

} // namespace

void Document::writeTo(QByteArray& out) const {
    if (m_d && !m_d->printed.empty()) {
        // Most of the text is pre-printed: room for it and as much again
        // for the rest is made at once, sparing copies as the text grows.
        out.reserve(out.size() + 2 * qsizetype(m_d->printedBytes) + 65536);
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

Result Document::saveFile(const QString& path) const {
    Result result;
    if (!m_d) {
        result.status = Result::Status::NullDocument;
        result.message = QStringLiteral("no document");
        return result;
    }
    if (!hasRootElement(*m_d)) {
        // Writing a document without content over a file would lose it.
        result.status = Result::Status::NoRootElement;
        result.message = QStringLiteral("the document holds no element; %1 not written").arg(path);
        return result;
    }
    QSaveFile f(path);
    bool written = f.open(QIODevice::WriteOnly);
    if (written) {
        FileWriter w(f);
        printDocument(m_d.get(), w);
        written = !w.failed && f.commit();
    }
    if (!written) {
        result.status = Result::Status::IoError;
        result.message = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        f.cancelWriting();
    }
    return result;
}

Element Document::documentElement() const {
    if (!m_d || m_d->spoil())
        return {};  // a write-only document has no document element
    for (pugi::xml_node c = m_d->doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && !m_d->isHolder(c))
            return DocumentData::wrap(m_d, c);
    return {};
}

Element Document::setDocumentElement(const Element& element) const {
    if (!m_d || !element.m_node || element.nodeType() != NodeType::Element)
        return {};
    if (m_d->kept || element.m_d->kept) {
        // Write-only elements never become a document element.
        m_d->spoil();
        element.m_d->spoil();
        return {};
    }
    Element old = documentElement();
    if (old == element && element.m_d == m_d)
        return element;
    if (element.m_d != m_d) {
        m_d->spoil();
        element.m_d->spoil();
    }
    pugi::xml_node docNode = m_d->doc;
    pugi::xml_node c = toNode(element.m_node);
    pugi::xml_node placed;
    if (element.m_d == m_d)
        placed = old ? docNode.insert_move_before(c, toNode(old.m_node)) : docNode.append_move(c);
    else
        placed = old ? docNode.insert_copy_before(c, toNode(old.m_node)) : docNode.append_copy(c);
    if (!placed)
        return {};
    if (element.m_d != m_d)
        adoptPrinted(element.m_d.get(), m_d.get(), placed);
    if (old)
        m_d->detachedHolder().append_move(toNode(old.m_node));
    return DocumentData::wrap(m_d, placed);
}

Document Document::writeOnly() {
    auto d = makeDocument();
    d->kept = std::make_unique<DocumentData::Kept>();
    return Document(std::move(d));
}

bool Document::isWriteOnly() const { return m_d && m_d->kept; }

namespace {
// The printed length of a write-only element with its descendants; 0 when
// it is nested too deep to be printed.
size_t keptSize(const KeptNode* n, int depth) {
    if (depth > 1000)
        return 0;
    size_t size = 1 + n->nameLength + n->bytes;
    if (!n->first)
        return size + 2;
    size += 1 + 2 + n->nameLength + 1;
    for (const KeptNode* c = n->first; c; c = c->next) {
        const size_t s = keptSize(c, depth + 1);
        if (!s)
            return 0;
        size += s;
    }
    return size;
}

// Prints into room of keptSize bytes; answers the end.
char* printKept(const KeptNode* n, char* p) {
    *p++ = '<';
    copyBytes(p, n->name, n->nameLength);
    p += n->nameLength;
    for (const DocumentData::Kept::Attr& a : n->attrs) {
        copyBytes(p, a.piece, a.pieceLength);
        p += a.pieceLength;
    }
    if (!n->first) {
        *p++ = '/';
        *p++ = '>';
        return p;
    }
    *p++ = '>';
    for (const KeptNode* c = n->first; c; c = c->next)
        p = printKept(c, p);
    *p++ = '<';
    *p++ = '/';
    copyBytes(p, n->name, n->nameLength);
    p += n->nameLength;
    *p++ = '>';
    return p;
}
} // namespace

bool Document::takeText(const Element& element, std::string& out) const {
    if (!m_d || !m_d->kept)
        return false;
    DocumentData::Kept& k = *m_d->kept;
    bool taken = !k.spoilt && element.m_node && element.m_d == m_d;
    if (taken) {
        // The length is known before printing: room is made once and the
        // text printed straight into it.
        const KeptNode* n = static_cast<const KeptNode*>(element.m_node);
        const size_t size = keptSize(n, 0);
        taken = size != 0;
        if (taken) {
            const size_t mark = out.size();
            out.resize(mark + size);
            printKept(n, out.data() + mark);
        }
    }
    k.reset();
    return taken;
}

void Document::setPrintOnly() const {
    if (m_d && !m_d->kept)  // write-only documents are never printed
        m_d->printOnly = true;
}

bool Document::isPrintOnly() const { return m_d && m_d->printOnly; }

bool Document::readsAhead(const char* text) const {
    static_assert(DocumentData::kTextRoom >= 16);
    return text && m_d && m_d->inParsedText(text);
}

Element Document::createElement(const char* name) const {
    if (!m_d)
        return {};
    const ptrdiff_t length = m_d->nameLength(name);
    if (length < 0) {
        qCWarning(lcKpXml) << "refused element with invalid name" << QString::fromUtf8(name ? name : "");
        return {};
    }
    if (m_d->kept)
        return DocumentData::wrap(m_d, m_d->kept->newNode(name, size_t(length)));
    pugi::xml_node n = m_d->detachedHolder().append_child(pugi::node_element);
    n.set_name(name);
    m_d->markFresh(n.internal_object());
    return DocumentData::wrap(m_d, n);
}

Element Document::createElement(const QString& name) const {
    if (!m_d)
        return {};
    // The UTF-8 name is checked by the same rules as the text.
    return createElement(nameUtf8(name));
}

namespace {
Element createValueNode(const detail::DocumentRef& d, pugi::xml_node_type type, const QString& text) {
    if (!d || d->spoil())
        return {};  // write-only documents hold elements only
    pugi::xml_node n = d->detachedHolder().append_child(type);
    n.set_value(utf8(text).constData());
    return DocumentData::wrap(d, n);
}
} // namespace

Element Document::createTextNode(const QString& text) const { return createValueNode(m_d, pugi::node_pcdata, text); }
Element Document::createCDataSection(const QString& text) const { return createValueNode(m_d, pugi::node_cdata, text); }
Element Document::createComment(const QString& text) const { return createValueNode(m_d, pugi::node_comment, text); }

Element Document::appendProcessingInstruction(const QString& target, const QString& text) const {
    if (!m_d || !isValidName(target) || m_d->spoil())
        return {};
    pugi::xml_node docNode = m_d->doc;
    Element root = documentElement();
    const bool isDeclaration = target.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
    pugi::xml_node n;
    if (isDeclaration) {
        for (pugi::xml_node c = docNode.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_declaration)
                n = c;
        if (!n)
            n = docNode.prepend_child(pugi::node_declaration);
        while (pugi::xml_attribute a = n.first_attribute())
            n.remove_attribute(a);
        static const QRegularExpression pseudo(QStringLiteral("([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*=\\s*(?:'([^']*)'|\"([^\"]*)\")"));
        for (auto it = pseudo.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString value = m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3);
            n.append_attribute(utf8(m.captured(1)).constData()).set_value(utf8(value).constData());
        }
    } else {
        n = root ? docNode.insert_child_before(pugi::node_pi, toNode(root.m_node)) : docNode.append_child(pugi::node_pi);
        n.set_name(utf8(target).constData());
        n.set_value(utf8(text).constData());
    }
    return DocumentData::wrap(m_d, n);
}

Element Document::selectSingleNode(const QString& xpath) const {
    if (!m_d || m_d->spoil())
        return {};
    QList<Element> r = runXPath(m_d, m_d->doc, xpath, true);
    return r.isEmpty() ? Element() : r.first();
}

QList<Element> Document::selectNodes(const QString& xpath) const {
    if (!m_d || m_d->spoil())
        return {};
    return runXPath(m_d, m_d->doc, xpath, false);
}

QList<Element> Document::elementsByTagName(const QString& name) const {
    QList<Element> out;
    const char* nm = navigationName(name);
    if (m_d && !m_d->spoil() && nm)
        collectByName(m_d->doc, nm, m_d, out);
    return out;
}

ChildWriter::ChildWriter(const Element& parent) : m_parent(parent), m_document(parent.document()) {
    if (m_document.isPrintOnly())
        m_scratch = Document::writeOnly();
}

void ChildWriter::hand(bool more) {
    if (m_pending.empty())
        return;
    // The gathered text is handed over as it is, without a copy.
    const size_t size = m_pending.size();
    m_parent.appendPrintedText(std::move(m_pending));
    m_pending = std::string();
    if (more)
        m_pending.reserve(size);
}

namespace testing {
long handleCount(const Element& element) {
    return element.m_d ? element.m_d->handles.load(std::memory_order_relaxed) : 0;
}
} // namespace testing

} // namespace kp::xml
