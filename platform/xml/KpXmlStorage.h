// The storage behind the XML layer's handles, shared by its parts (the
// document, element, kept-node, printing and fast-path files): the
// document's data, the write-only documents' kept elements, and the views
// of the XML library's handles and node records the parts read through.
// Private to platform/xml.
#pragma once

#include "platform/xml/KpXml.h"
#include "platform/xml/KpXmlEscape.h"

#include <QLoggingCategory>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcKpXml)

namespace kp::xml {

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

// A text field as the library answers it: its own empty text for none
// (out of line: the fast paths meet such fields rarely).
const char* libraryName(NodeRecord* r);
const char* libraryValue(AttrRecord* a);
const char* libraryName(AttrRecord* a);
inline const char* nameOf(NodeRecord* r) { return r->name ? r->name : libraryName(r); }
inline const char* nameOf(AttrRecord* a) { return a->name ? a->name : libraryName(a); }
inline const char* valueOf(AttrRecord* a) { return a->value ? a->value : libraryValue(a); }

// Set when the library's records read as checked at start-up (or as a test
// forced; see KpXmlFastPath.cpp).
extern bool g_records;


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
    // A name has two neighbouring slots, found from all of its address's
    // bits: literals lie side by side a few bytes apart, and a writer uses
    // a handful of them in turn, so no two of them may keep taking each
    // other's slot.
    static size_t slotOf(const char* name) {
        const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
        return size_t(key >> 58) & ~size_t(1);
    }
    // `n` bytes at `a` and at `b` are the same: short texts in two or four
    // loads that overlap in the middle, never past the n bytes.
    template <typename Word>
    static bool sameEnds(const char* a, const char* b, size_t n) {
        Word a0, a1, b0, b1;
        std::memcpy(&a0, a, sizeof a0);
        std::memcpy(&a1, a + n - sizeof a1, sizeof a1);
        std::memcpy(&b0, b, sizeof b0);
        std::memcpy(&b1, b + n - sizeof b1, sizeof b1);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    static bool sameBytes(const char* a, const char* b, size_t n) {
        if (n >= 8)
            return n > 16 ? std::memcmp(a, b, n) == 0 : sameEnds<uint64_t>(a, b, n);
        if (n >= 4)
            return sameEnds<uint32_t>(a, b, n);
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // The text at `name`, of `length` bytes, is still the one checked.
    static bool holds(const CheckedName& e, const char* name, size_t length) {
        return e.at == name && e.length == length && sameBytes(name, e.text, length);
    }
    // The length of a valid name, -1 for an invalid one (null included).
    // The name's length is measured first (one library pass, which reads
    // no byte it may not), so that the text is then compared in a few
    // loads rather than byte by byte.
    static ptrdiff_t checkedLength(CheckedNames& names, const char* name) {
        if (!name)
            return -1;
        const size_t length = std::strlen(name);
        const size_t i = slotOf(name);
        CheckedName& first = names[i];
        if (holds(first, name, length))
            return first.length;
        CheckedName& second = names[i + 1];
        if (holds(second, name, length))
            return second.length;
        // The name checked last takes the first slot; the one there before
        // moves to the second.
        if (first.at)
            second = first;
        first.at = nullptr;
        return checkAnew(first, name);
    }
    static ptrdiff_t checkAnew(CheckedName& e, const char* name);

    // Write-only documents (Document::writeOnly) keep their elements here,
    // outside the tree. An element's attributes are kept as the text the
    // saved form prints for them, one piece ` name="value"` (the value
    // escaped) after the other in the order they were first set, so setting
    // a new one appends its piece and taking the text copies the run at
    // once. The pieces are read back only for the rare element asked for an
    // attribute (or set one twice): a piece is told from the next by its
    // quotes, which no escaped value holds. Values read are copied into
    // blocks that are never moved, so they stay valid as the contract of
    // attributeUtf8 says. The elements are records of their own (every
    // child is an element), reused after each take with the room their
    // texts had; handles of a write-only document point at them.
    struct Kept {
        // Text that grows at its end without filling the room it makes
        // first (the caller writes it), and keeps its room when cleared.
        class Run {
        public:
            const char* data() const { return m_data.get(); }
            size_t size() const { return m_size; }
            void clear() { m_size = 0; }
            // Room for `n` more bytes at the end, to be written.
            char* append(size_t n) {
                if (m_capacity - m_size < n)
                    grow(m_size + n);
                char* out = m_data.get() + m_size;
                m_size += n;
                return out;
            }
            // Bytes [at, at + from) made `to` bytes long, to be written; answers where.
            char* replace(size_t at, size_t from, size_t to) {
                if (to > from && m_capacity - m_size < to - from)
                    grow(m_size + to - from);
                char* p = m_data.get() + at;
                std::memmove(p + to, p + from, m_size - at - from);
                m_size = m_size - from + to;
                return p;
            }
            void erase(size_t at, size_t n) { replace(at, n, 0); }

        private:
            [[gnu::noinline]] void grow(size_t least) {
                const size_t capacity = std::max({least, 2 * m_capacity, size_t(64)});
                std::unique_ptr<char[]> bigger(new char[capacity]);
                if (m_size)
                    std::memcpy(bigger.get(), m_data.get(), m_size);
                m_data = std::move(bigger);
                m_capacity = capacity;
            }
            std::unique_ptr<char[]> m_data;
            size_t m_size = 0;
            size_t m_capacity = 0;
        };
        struct Node {
            const char* name = nullptr;
            size_t nameLength = 0;
            Node* parent = nullptr;
            Node* first = nullptr;
            Node* last = nullptr;
            Node* next = nullptr;
            Node* prev = nullptr;
            Run attrs;           // the attribute pieces as printed
            uint32_t count = 0;  // attributes
            uint64_t names[2] = {0, 0};  // a bit per name set (nameBit): clear means absent
        };
        // Where one attribute's piece lies in its element's text.
        struct Piece {
            size_t at = 0;       // the piece's space
            size_t length = 0;   // through the closing quote
            size_t nameLength = 0;
            size_t valueAt() const { return at + nameLength + 3; }
            size_t valueLength() const { return length - nameLength - 4; }
        };
        // Calls `f(piece)` for each piece of n's text in order, until it answers true.
        template <typename F>
        static bool eachPiece(const Node& n, F&& f) {
            const char* base = n.attrs.data();
            const size_t size = n.attrs.size();
            for (size_t at = 0; at < size;) {
                const char* name = base + at + 1;
                const auto* eq = static_cast<const char*>(std::memchr(name, '=', size - (at + 1)));
                const char* value = eq + 2;
                const auto* close = static_cast<const char*>(std::memchr(value, '"', size_t(base + size - value)));
                Piece p;
                p.at = at;
                p.nameLength = size_t(eq - name);
                p.length = size_t(close + 1 - (base + at));
                if (f(p))
                    return true;
                at += p.length;
            }
            return false;
        }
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
            copyBytes(out, text, length);  // names, mostly: no call for short ones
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
            n.count = 0;
            n.names[0] = n.names[1] = 0;
            return &n;
        }
        // The stored text of an attribute: its piece's value with the
        // escapes undone, zero-terminated in a block.
        const char* valueOf(const Node& n, const Piece& p) {
            const char* v = n.attrs.data() + p.valueAt();
            const size_t length = p.valueLength();
            // Every "&" of a value is printed escaped, and every escape
            // starts with one.
            if (!std::memchr(v, '&', length))
                return copy(v, length);
            char* out = room(length + 1);
            char* o = out;
            for (size_t i = 0; i < length;) {
                if (v[i] != '&') {
                    *o++ = v[i++];
                    continue;
                }
                if (v[i + 1] == '#') {  // &#NN;
                    *o++ = char((v[i + 2] - '0') * 10 + (v[i + 3] - '0'));
                    i += 5;
                } else if (v[i + 1] == 'q') {  // &quot;
                    *o++ = '"';
                    i += 6;
                } else if (v[i + 1] == 'a') {  // &amp;
                    *o++ = '&';
                    i += 5;
                } else {  // &lt;
                    *o++ = '<';
                    i += 4;
                }
            }
            *o = '\0';
            return out;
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
        // The piece of the attribute `name` (`length` bytes), if n has one.
        static bool find(const Node& n, const char* name, size_t length, Piece& found) {
            return findNoted(n, name, length, nameBit(name), found);
        }
        // The same, `bit` being the name's nameBit.
        static bool findNoted(const Node& n, const char* name, size_t length, unsigned bit, Piece& found) {
            return mayHave(n, bit) && eachPiece(n, [&](const Piece& p) {
                       if (p.nameLength != length || std::memcmp(n.attrs.data() + p.at + 1, name, length) != 0)
                           return false;
                       found = p;
                       return true;
                   });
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

// Inline here, where the storage is known: every handle's step through its
// storage (and every handle made in a reading loop) is then no call.
inline DocumentData* detail::DocumentRef::get() const noexcept { return static_cast<DocumentData*>(pointer()); }
inline Element::Element(const detail::DocumentRef& doc, void* node) : m_node(node) {
    if (node)
        m_d = doc;
}

detail::DocumentRef makeDocument();

constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments;

inline QByteArray utf8(const QString& s) { return s.toUtf8(); }
inline QString fromUtf8(const char* s) { return QString::fromUtf8(s); }

// XML names: a letter, "_" or ":" (or any non-ASCII character) first, then
// also digits, "-" and ".". Anything else would make the saved file unreadable.
bool isValidName(const QString& name);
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

// --- shared by the parts -------------------------------------------------------
// Element (KpXmlElement.cpp)
bool nameMatches(pugi::xml_node n, const char* name);
void collectByName(pugi::xml_node n, const char* name, const detail::DocumentRef& d, QList<Element>& out);
const char* nameUtf8(const QString& name);
const char* navigationName(const QString& name);
ptrdiff_t validNameLength(const char* name);
QList<Element> runXPath(const detail::DocumentRef& d, pugi::xml_node context, const QString& xpath, bool firstOnly);
// Printing (KpXmlPrinting.cpp)
void appendAttribute(std::string& out, const char* name, size_t nameLength, const char* value, size_t valueLength);
void adoptPrinted(const DocumentData* from, DocumentData* to, pugi::xml_node copied);
void printDocument(DocumentData* d, pugi::xml_writer& w);
template <typename T>
size_t realText(T value, char (&buf)[400]);
// Kept nodes (KpXmlKept.cpp)
void keepAttribute(DocumentData& d, void* node, const char* name, const char* value, size_t length, size_t growth);
// The stored text of a write-only element's attribute, null when absent.
inline const char* keptValue(DocumentData::Kept& k, void* node, const char* name) {
    const KeptNode& n = *static_cast<const KeptNode*>(node);
    DocumentData::Kept::Piece p;
    if (!name || !DocumentData::Kept::find(n, name, std::strlen(name), p))
        return nullptr;
    return k.valueOf(n, p);
}
bool removeKeptAttribute(KeptNode* node, const char* name);
// Fast paths (KpXmlFastPath.cpp)
pugi::xml_parse_result parseKept(DocumentData& d, const char* data, size_t size, pugi::xml_encoding encoding);
pugi::xml_parse_result parseHandedOver(DocumentData& d, QByteArray&& bytes);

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

} // namespace kp::xml
