// XML documents for every module of the suite: documents, item storage,
// configuration files and command records all go through this layer.
//
// The model follows the DOM the stored formats were designed around:
// - `Document` and `Element` are handles. Copying one copies the handle, not
//   the tree; every handle keeps its document's storage alive, so an element
//   stays usable after the `Document` it came from has gone out of scope.
// - Handles are like pointers: operations are const on the handle even when
//   they change the tree, so `const Element&` can be passed everywhere.
// - A null handle is always safe: getters answer null/absent/empty, setters
//   and structure changes do nothing (and answer a null element).
// - Elements made with `createElement`, copies made with `cloneNode` and
//   children taken out with `removeChild` are detached: they belong to the
//   document but to no parent, and can be appended later. Their storage is
//   given back when the document itself goes away.
// - Text is UTF-8 on disk with an XML declaration; files in UTF-16 (with a
//   byte-order mark) or in another encoding named by their declaration are
//   read as well. White-space-only text between elements is dropped when a
//   document is parsed; other text is kept exactly.
// - Numbers given as typed values are written independently of the process
//   locale (full stop as decimal point); doubles and floats in the shortest
//   text that reads back to exactly the same value.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kp::xml {

struct DocumentData;

class Element;
namespace testing {
// How many handles hold the storage `element` belongs to (0 for a null one).
long handleCount(const Element& element);
} // namespace testing

namespace detail {
// The number of handles to one document's storage, kept in the storage
// itself, so that copying or dropping a handle is one atomic step on it.
struct HandleCount {
    std::atomic<long> handles{1};
};
void releaseLast(HandleCount* storage);  // frees the storage its last handle let go

// Shared ownership of a document's storage, as every Document and Element
// handle holds it. A borrowed reference (see borrowFrom) holds no count: it is
// only valid while a counted handle to the storage lives, and every copy or
// move of it counts again.
class DocumentRef {
public:
    DocumentRef() noexcept = default;
    DocumentRef(std::nullptr_t) noexcept {}
    DocumentRef(const DocumentRef& other) noexcept : m_bits(other.m_bits & ~kBorrowed) {
        if (HandleCount* p = pointer())
            p->handles.fetch_add(1, std::memory_order_relaxed);
    }
    DocumentRef(DocumentRef&& other) noexcept : m_bits(std::exchange(other.m_bits, 0)) {
        if (m_bits & kBorrowed) {
            m_bits &= ~kBorrowed;
            pointer()->handles.fetch_add(1, std::memory_order_relaxed);
        }
    }
    DocumentRef& operator=(const DocumentRef& other) noexcept {
        DocumentRef(other).swap(*this);
        return *this;
    }
    DocumentRef& operator=(DocumentRef&& other) noexcept {
        DocumentRef(std::move(other)).swap(*this);
        return *this;
    }
    ~DocumentRef() { drop(); }

    // Takes over storage made with a count of one.
    static DocumentRef adopt(HandleCount* made) noexcept {
        DocumentRef r;
        r.m_bits = reinterpret_cast<uintptr_t>(made);
        return r;
    }
    // Lets go of what this holds and refers to the storage of `owner`
    // without a count of its own, for handles that a reader keeps only while
    // `owner` (or another counted handle) lives.
    void borrowFrom(const DocumentRef& owner) noexcept {
        drop();
        m_bits = owner.m_bits ? owner.m_bits | kBorrowed : 0;
    }
    void reset() noexcept { DocumentRef().swap(*this); }
    void swap(DocumentRef& other) noexcept { std::swap(m_bits, other.m_bits); }
    explicit operator bool() const noexcept { return m_bits != 0; }
    bool operator==(const DocumentRef& other) const noexcept { return pointer() == other.pointer(); }
    // Defined where the storage is known.
    DocumentData* get() const noexcept;
    DocumentData* operator->() const noexcept { return get(); }
    DocumentData& operator*() const noexcept { return *get(); }

private:
    // The storage's address, whose lowest bit (the storage is aligned) marks
    // a borrowed reference.
    static constexpr uintptr_t kBorrowed = 1;
    static_assert(alignof(HandleCount) > 1);
    HandleCount* pointer() const noexcept { return reinterpret_cast<HandleCount*>(m_bits & ~kBorrowed); }
    void drop() noexcept {
        if (m_bits && !(m_bits & kBorrowed) && pointer()->handles.fetch_sub(1, std::memory_order_acq_rel) == 1)
            releaseLast(pointer());
    }
    uintptr_t m_bits = 0;
};
} // namespace detail

enum class NodeType {
    Null,
    Element,
    Text,
    CData,
    Comment,
    ProcessingInstruction,
    Declaration,
    DocumentType,
};

// Outcome of a load or save. Converts to true on success.
struct Result {
    enum class Status {
        Ok,
        FileNotFound,   // the file does not exist
        IoError,        // the file exists but could not be read or written
        Malformed,      // the text is not well-formed XML
        NoRootElement,  // well-formed, but holds no element (e.g. empty text)
        NullDocument,   // operation on a document handle without storage
    };
    Status status = Status::Ok;
    QString message;     // human-readable reason, empty on success
    qint64 offset = -1;  // where parsing failed (bytes into the input), else -1

    bool ok() const { return status == Status::Ok; }
    explicit operator bool() const { return ok(); }
};

struct Attribute {
    QString name;
    QString value;
    bool operator==(const Attribute&) const = default;
};

class Document;

// Appends the text the typed attribute setters write for the number, for
// writers that make XML text directly.
void appendNumberText(std::string& out, float value);
void appendNumberText(std::string& out, int32_t value);

// A fixed list of attribute names made ready once (usually as a reader's
// static) for Element::attributesUtf8 (or of child element names, for
// Element::firstChildElements): which of them a name may be is found from
// its first bytes, so the others are not compared.
class AttributeNames {
public:
    // The names must outlive this object (literals, as a rule).
    constexpr AttributeNames(const char* const* names, int count) : AttributeNames(names, count, true) {}
    template <int N>
    constexpr explicit AttributeNames(const char* const (&names)[N]) : AttributeNames(names, N) {}
    const char* const* names() const { return m_names; }
    int count() const { return m_count; }

    // What the reader keeps of each name.
    static constexpr int kMost = 32;           // more names are each looked up by name
    static constexpr uint8_t kLongName = 255;  // from this length on, names are compared without words
    struct Entry {
        uint64_t word[2] = {};    // the first 16 bytes, byte k in bits 8k, zero after the end
        // The bits of `word` that tell the name: its bytes and, when it is
        // shorter than 16 bytes, its end.
        uint64_t mask[2] = {};
        const char* name = nullptr;
        uint16_t head = 0;        // the first two bytes (the second only after a first)
        uint8_t length = 0;       // kLongName for a name that long or longer
        bool words = false;       // `word` and `length` are kept
    };
    const Entry& entry(int i) const { return m_entry[i]; }
    uint32_t byStart(const char* name) const { return m_byStart[bucket(name)]; }  // a bit per name
    uint32_t anyName() const { return m_any; }  // a bit per empty name
    // The first two bytes of a name as one key; the second is only read
    // when the first is not the end.
    static constexpr uint16_t head(const char* name) {
        const auto c0 = static_cast<unsigned char>(name[0]);
        return uint16_t(c0 ? c0 | static_cast<unsigned char>(name[1]) << 8 : 0);
    }

private:
    friend class Element;
    // `words`: the names' first bytes are also kept as words, for comparing
    // names of parsed text several bytes at once (a set made for one call
    // only is not worth them).
    constexpr AttributeNames(const char* const* names, int count, bool words) : m_names(names), m_count(count) {
        if (count <= 0 || count > kMost)
            return;
        for (int i = 0; i < count; ++i) {
            Entry& e = m_entry[i];
            e.name = names[i];
            e.head = head(names[i]);
            m_byStart[bucket(names[i])] |= uint32_t(1) << i;
            m_any |= uint32_t(!names[i][0]) << i;
            if (!words)
                continue;
            size_t n = 0;
            while (names[i][n] && n < kLongName)
                ++n;
            e.length = uint8_t(n);
            for (size_t k = 0; k < n && k < 16; ++k)
                e.word[k / 8] |= uint64_t(static_cast<unsigned char>(names[i][k])) << (8 * (k % 8));
            for (size_t k = 0; k <= n && k < 16; ++k)  // with the end
                e.mask[k / 8] |= uint64_t(0xff) << (8 * (k % 8));
            e.words = n < kLongName;
        }
    }
    static constexpr unsigned bucket(const char* name) { return static_cast<unsigned char>(name[0]) & 63u; }
    const char* const* m_names;
    int m_count;
    Entry m_entry[kMost] = {};
    uint32_t m_byStart[64] = {};  // a bit per name, by its first byte
    uint32_t m_any = 0;
};

// Handle to one node of a document: usually an element, but child-node
// navigation (`firstChild`, `nextSibling`) also yields text, CDATA, comment
// and processing-instruction nodes.
class Element {
public:
    Element() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return !isNull(); }
    NodeType nodeType() const;
    bool isElement() const { return nodeType() == NodeType::Element; }
    // The document this node belongs to (null for a null handle).
    Document document() const;

    // Name of the element (target name for a processing instruction, empty
    // for text nodes).
    QString tagName() const;
    // Element: the text of all descendant text and CDATA nodes, in order.
    // Text, CDATA, comment, processing instruction: the node's own value.
    QString text() const;
    // Element: replaces every child by one text node (none for empty text).
    // Other nodes: sets their value.
    void setText(const QString& text) const;

    // --- navigation ---------------------------------------------------------
    // The parent element; null for the document element and detached nodes.
    Element parent() const;
    Element firstChild() const;  // any kind of node
    Element lastChild() const;
    Element nextSibling() const;
    Element previousSibling() const;
    // Elements only; an empty name matches any element.
    Element firstChildElement(const QString& name = {}) const;
    Element lastChildElement(const QString& name = {}) const;
    Element nextSiblingElement(const QString& name = {}) const;
    Element previousSiblingElement(const QString& name = {}) const;
    QList<Element> childElements(const QString& name = {}) const;
    bool hasChildNodes() const;
    // Descendant elements (not this one) in document order; "*" or an empty
    // name matches every element.
    QList<Element> elementsByTagName(const QString& name) const;

    // --- attributes -----------------------------------------------------------
    bool hasAttribute(const QString& name) const;
    // The attribute's text; std::nullopt when the attribute is absent (an
    // attribute holding the empty text gives an empty string).
    std::optional<QString> attribute(const QString& name) const;
    // The attribute's text, or `fallback` when it is absent.
    QString attributeOr(const QString& name, const QString& fallback) const;
    // Sets the attribute, adding it at the end when it is new; an existing
    // attribute keeps its place.
    void setAttribute(const QString& name, const QString& value) const;
    void setAttribute(const QString& name, const char* value) const { setAttribute(name, QString::fromUtf8(value)); }
    // Typed values, written as decimal text independent of the locale.
    void setAttributeInt32(const QString& name, int32_t value) const;
    void setAttributeUInt32(const QString& name, uint32_t value) const;
    void setAttributeInt64(const QString& name, int64_t value) const;
    void setAttributeUInt64(const QString& name, uint64_t value) const;
    void setAttributeDouble(const QString& name, double value) const;  // shortest exact text
    void setAttributeFloat(const QString& name, float value) const;    // shortest exact text
    void setAttributeBool(const QString& name, bool value) const;      // "1" or "0"
    // Removes the attribute; false when it was not there.
    bool removeAttribute(const QString& name) const;

    // The same operations with the name given as UTF-8 text (usually a
    // literal), so that no name is converted on each call. Hot paths (item,
    // slide and command storage) use these.
    bool hasAttribute(const char* name) const;
    // The stored UTF-8 text, null when absent. Valid until the attribute is
    // changed or removed, or the document goes away.
    const char* attributeUtf8(const char* name) const;
    const char* attributeUtf8(const QString& name) const;
    std::optional<QString> attribute(const char* name) const;
    QString attributeOr(const char* name, const QString& fallback) const;
    void setAttribute(const char* name, const QString& value) const;
    // `value` is UTF-8 text.
    void setAttribute(const char* name, const char* value) const;
    // `length` bytes of UTF-8 text at `value` (no zero byte among them).
    void setAttribute(const char* name, const char* value, size_t length) const;
    void setAttributeInt32(const char* name, int32_t value) const;
    void setAttributeUInt32(const char* name, uint32_t value) const;
    void setAttributeInt64(const char* name, int64_t value) const;
    void setAttributeUInt64(const char* name, uint64_t value) const;
    void setAttributeDouble(const char* name, double value) const;
    void setAttributeFloat(const char* name, float value) const;
    void setAttributeBool(const char* name, bool value) const;
    bool removeAttribute(const char* name) const;
    // The stored UTF-8 texts of `count` attributes at once, null where
    // absent, in one pass over the element's attributes: values[i] is what
    // attributeUtf8(names[i]) gives. For readers of many attributes.
    void attributesUtf8(const char* const* names, const char** values, int count) const;
    // The same with the names made ready once: values[i] for names.names()[i].
    void attributesUtf8(const AttributeNames& names, const char** values) const;
    // Elements by UTF-8 name (an empty name matches any element).
    Element firstChildElement(const char* name) const;
    Element nextSiblingElement(const char* name) const;
    // Moves this handle to nextSiblingElement(name) (null when there is
    // none, and then answers false), without making a new handle: for
    // loops over many children.
    bool toNextSiblingElement(const char* name);
    // The first child element of each of `count` UTF-8 names, found in one
    // walk over the children: found[i] is what firstChildElement(names[i])
    // gives. Answers how many were found.
    int firstChildElements(const char* const* names, Element* found, int count) const;
    // The same with the names made ready once: found[i] for names.names()[i].
    int firstChildElements(const AttributeNames& names, Element* found) const;
    // As firstChildElements, with found handles that hold no count of their
    // own on the document: each is valid only while this handle (or another
    // to the same document) lives, for a reader's use during one call; a
    // copy of one is an ordinary handle.
    int firstChildElementsBorrowed(const AttributeNames& names, Element* found) const;
    // The element's name compared with UTF-8 text, without a conversion.
    bool hasTagName(const char* name) const;
    const char* tagNameUtf8() const;  // empty text for a null handle
    // All attributes in document order (the order they were written in).
    QList<Attribute> attributes() const;
    int attributeCount() const;

    // Appends text that is already XML (elements as the saved form writes
    // them) as the last content of this element; it is printed exactly as
    // given. Only in a print-only document (Document::setPrintOnly): answers
    // false and adds nothing elsewhere, or when this is not an element.
    // Navigation and XPath do not see the text.
    bool appendPrintedText(const std::string& text) const;
    bool appendPrintedText(std::string&& text) const;  // takes the text over

    // --- structure ------------------------------------------------------------
    // Appends `child` as the last child. A node of the same document is moved
    // (from its old parent, or out of the detached state); a node of another
    // document is copied in deeply. Answers the node as it now sits in this
    // element, null when refused (null handles, this is not an element, or
    // `child` is this element or one of its ancestors).
    Element appendChild(const Element& child) const;
    // As appendChild, but placed before `before` (a child of this element);
    // a null `before` appends.
    Element insertBefore(const Element& child, const Element& before) const;
    // Creates a new element with the given name and appends it.
    Element appendChildElement(const QString& name) const;
    Element appendChildElement(const char* name) const;  // UTF-8 name
    // Takes a child out; it stays usable as a detached node and can be
    // appended again. Answers the child, or null when it is not a child.
    Element removeChild(const Element& child) const;
    // Takes a child out and gives the storage of its nodes back at once, for
    // a reader done with a large part of a parsed document (a read slide):
    // no handle into the child or below it may be used afterwards. Text of
    // the parse stays where it is until the document goes.
    void discardChild(const Element& child) const;
    // A detached copy in the same document; `deep` copies the descendants.
    Element cloneNode(bool deep = true) const;

    // --- XPath ------------------------------------------------------------------
    // XPath 1.0 relative to this node. Invalid expressions log a warning and
    // answer null / an empty list; attribute results are skipped.
    Element selectSingleNode(const QString& xpath) const;
    QList<Element> selectNodes(const QString& xpath) const;

    // The node and its descendants as XML text (no declaration, no
    // indentation).
    QString xml() const;
    // The same text in UTF-8, appended to `out`: byte for byte what the
    // node's document prints for it where it stands.
    void writeTo(std::string& out) const;

    bool operator==(const Element& other) const;
    bool operator!=(const Element& other) const { return !(*this == other); }

private:
    friend class Document;
    friend struct DocumentData;
    friend long testing::handleCount(const Element&);
    Element(const detail::DocumentRef& doc, void* node);
    int childElementsOf(const AttributeNames& names, Element* found, bool borrowed) const;

    detail::DocumentRef m_d;
    void* m_node = nullptr;  // pugi::xml_node_struct*
};

// Handle to an XML document. A default-constructed Document is an empty,
// usable document (no root element yet).
class Document {
public:
    Document();

    // Parse a file / text / bytes, replacing this handle's content. Elements
    // obtained before keep referring to the previous content. On failure the
    // document is left empty and the result says why.
    Result loadFile(const QString& path);
    Result loadXml(const QString& text);
    // Bytes whose encoding is found from a byte-order mark or the
    // declaration (UTF-8 when neither says otherwise).
    Result loadBytes(const QByteArray& bytes);
    // The same, parsing the bytes in their own storage (taken over, left
    // empty): a large text is not copied. Storage with kParseRoom bytes of
    // capacity past the text is not even grown.
    Result loadBytes(QByteArray&& bytes);
    static constexpr qsizetype kParseRoom = 17;

    static Document fromFile(const QString& path, Result* result = nullptr);
    static Document fromXml(const QString& text, Result* result = nullptr);

    // UTF-8 with an XML declaration, written to a temporary name and renamed
    // into place, so a failed save never leaves a half-written file.
    // The text goes from the tree to the file in pieces, never as a whole
    // copy in memory.
    Result saveFile(const QString& path) const;
    QByteArray toBytes() const;  // UTF-8 with declaration, as saveFile writes
    // Appends the same bytes as toBytes to `out` (no intermediate copy).
    void writeTo(QByteArray& out) const;
    QString toString() const;    // same text as a string

    Element documentElement() const;
    // Makes `element` the document element (moving or copying it in like
    // Element::appendChild); a previous document element becomes detached.
    Element setDocumentElement(const Element& element) const;
    // Detached new nodes of this document.
    Element createElement(const QString& name) const;
    Element createElement(const char* name) const;  // UTF-8 name
    Element createTextNode(const QString& text) const;
    Element createCDataSection(const QString& text) const;
    Element createComment(const QString& text) const;
    // Appends a processing instruction at document level before the document
    // element. The target "xml" gives the XML declaration (its text, e.g.
    // "version='1.0' encoding='UTF-8'", is parsed into its pseudo-attributes);
    // the saved form always declares UTF-8.
    Element appendProcessingInstruction(const QString& target, const QString& text) const;

    // --- writing without building the tree -----------------------------------
    // A write-only document: its elements take every attribute and structure
    // operation and answer attribute reads as any element does, but keep
    // their attributes outside the tree, so filling them costs a fraction of
    // an ordinary element. They are meant to be filled and then taken as
    // text with takeText; XPath, copies (cloneNode, appending into another
    // document) and printing through the document are not theirs, and mark
    // the text as not to be taken.
    static Document writeOnly();
    bool isWriteOnly() const;
    // Appends the saved form of `element` (a write-only element of this
    // document, with its descendants) to `out`: byte for byte what an
    // ordinary element filled by the same calls prints. False, with nothing
    // appended, when the element holds what the text cannot show (text
    // nodes, comments), an operation not kept was used since the last take,
    // or this is not a write-only document; the caller then writes through
    // an ordinary document. Either way the attributes kept so far are
    // dropped: elements of earlier takes are not to be used again.
    bool takeText(const Element& element, std::string& out) const;
    // Marks the document as built only to be printed (saved, written to
    // bytes), never read back, so that writers may add pre-printed text with
    // Element::appendPrintedText.
    void setPrintOnly() const;
    bool isPrintOnly() const;

    // XPath relative to the document node.
    Element selectSingleNode(const QString& xpath) const;
    QList<Element> selectNodes(const QString& xpath) const;
    QList<Element> elementsByTagName(const QString& name) const;

    // True when `text` (a name or value read from this document) lies in
    // the text the document was parsed from, where sixteen bytes may be read
    // from any byte up to and with the text's terminator: readers may then
    // take a word at a time. False for texts set after the parse, texts of
    // other documents and a null pointer.
    bool readsAhead(const char* text) const;

    bool operator==(const Document& other) const { return m_d == other.m_d; }

private:
    friend class Element;
    explicit Document(detail::DocumentRef d);

    detail::DocumentRef m_d;
};

// Appends children filled one at a time to an element. In a print-only
// document each child is filled as a write-only element and its text
// gathered and placed in pieces; a child whose text cannot be taken, and
// every child of any other document, is filled and appended as an ordinary
// element. The result is the same children either way.
class ChildWriter {
public:
    explicit ChildWriter(const Element& parent);
    ChildWriter(const ChildWriter&) = delete;
    ChildWriter& operator=(const ChildWriter&) = delete;
    ~ChildWriter() { hand(false); }

    // A child named `name` (UTF-8), filled by fill(document, element) with
    // the document the element belongs to. False when no element of that
    // name can be made.
    template <typename Fill>
    bool append(const char* name, Fill&& fill) {
        if (m_scratch) {
            if (m_pending.empty())
                makeRoom();
            const Element e = m_scratch->createElement(name);
            if (e.isNull())
                return false;
            fill(static_cast<const Document&>(*m_scratch), e);
            if (m_scratch->takeText(e, m_pending))
                return true;
            place();
        }
        const Element e = m_document.createElement(name);
        if (e.isNull())
            return false;
        fill(static_cast<const Document&>(m_document), e);
        m_parent.appendChild(e);
        return true;
    }
    // Places the text gathered so far (also done at the end).
    void place() { hand(true); }

private:
    // Hands the gathered text to the parent; `more`: room for as much again
    // is made for the text still to come.
    void hand(bool more);
    // Room for the text to come, as much as the last writer handed over.
    void makeRoom();

    Element m_parent;
    Document m_document;
    std::optional<Document> m_scratch;
    std::string m_pending;
};

// The QString of a short UTF-8 text met many times (element names, command
// names, kinds): the strings of recent texts are kept per thread and shared,
// so a text met before costs a comparison instead of a conversion and an
// allocation. Gives what QString::fromUtf8 gives.
QString sharedString(const char* utf8);

// For tests: whether the reading shortcuts over the XML library's own
// records are in use, and turning them off (and on again, where the library
// reads as they expect) to compare both ways.
namespace testing {
bool readsRecords();
void setReadsRecords(bool on);
// Whether loaded text is parsed in a copy the document keeps (on unless
// turned off), or by the library in a copy of its own.
void setKeepsParsedText(bool on);
} // namespace testing

} // namespace kp::xml
