// Elements: navigation, attributes given by name, structure changes and
// XPath over the tree of an ordinary document, and the same operations over
// the kept elements of a write-only one.
#include "platform/xml/KpXmlStorage.h"
#include "platform/xml/KpDecimalText.h"
#include "platform/xml/KpXmlEscape.h"

#include "platform/com/KpCheck.h"

#include <cmath>
#include <cstring>
#include <string>

namespace kp::xml {

// XML names: a letter, "_" or ":" (or any non-ASCII character) first, then
// also digits, "-" and ".". Anything else would make the saved file unreadable.
bool isValidName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // This looks at UTF-16 units, so both halves of a surrogate pair count as letters. "a-1"
        // passes, while "1a" and "-a" fail on their first character.
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other)))
            return false;
        // These two code points are not characters in XML, though they lie in the range taken as
        // letters above.
        if (c >= 0x80 && (c == 0xFFFE || c == 0xFFFF))
            return false;
    }
    return true;
}

namespace {
// Joins text and CDATA in document order and leaves out comments and instructions: "x", an element
// holding "y", then "z" gives "xyz". The callback's answer tells the walk whether to go below the
// node.
void collectText(pugi::xml_node n, std::string& out) {
    walkDescendants(n, [&](pugi::xml_node c) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
        return c.type() == pugi::node_element;
    });
}
} // namespace

bool nameMatches(pugi::xml_node n, const char* name) {
    // Only a lone "*" is a wildcard; "*a" is compared as an ordinary name.
    return !*name || (name[0] == '*' && !name[1]) || std::strcmp(n.name(), name) == 0;
}

void collectByName(pugi::xml_node n, const char* name, const detail::DocumentRef& d,
                   QList<Element>& out) {
    walkDescendants(n, [&](pugi::xml_node c) {
        // Answering false for the holder keeps the whole detached tree out of the result. An
        // element that does not match still answers true, since matches may lie deeper.
        if (c.type() != pugi::node_element || d->isHolder(c))
            return false;
        if (nameMatches(c, name))
            out.append(DocumentData::wrap(d, c));
        return true;
    });
}

// --- Element -------------------------------------------------------------------



NodeType Element::nodeType() const {
    // The node pointer of a write-only element is a KeptNode, not a pugixml node, so this test has
    // to come before toNode. The other methods keep the same order.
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

// A null element gives a document without storage. The default constructor would create an empty
// one instead, which a caller could not tell from a real document.
Document Element::document() const { return m_d ? Document(m_d) : Document(detail::DocumentRef()); }

QString Element::text() const {
    if (!m_node || DocumentData::keptOf(*this))
        return {};  // write-only elements hold no text
    // A text, comment or instruction node answers its own value; only an element gathers the text
    // below it.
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
    // Text has no place in a write-only document, so the call stores nothing and marks the
    // document through spoil().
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
    // Moving a child away makes the next one the first, so the loop ends when the element is
    // empty.
    while (pugi::xml_node c = n.first_child())
        holder.append_move(c);
    // Empty text leaves the element without children rather than with an empty text node.
    if (!text.isEmpty())
        n.append_child(pugi::node_pcdata).set_value(utf8(text).constData());
}

Element Element::parent() const {
    if (!m_node)
        return {};
    if (KeptNode* k = DocumentData::keptOf(*this))
        return k->parent ? DocumentData::wrap(m_d, k->parent) : Element();
    pugi::xml_node p = toNode(m_node).parent();
    // The root element and the top of a detached tree both answer null, so neither the document
    // node nor the holder ever reaches a caller.
    if (!p || p.type() == pugi::node_document || m_d->isHolder(p))
        return {};
    return DocumentData::wrap(m_d, p);
}

// This may answer a text or comment node in an ordinary document; firstChildElement is the one
// that looks for elements.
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
    // Detached nodes lie side by side under the holder only for storage. Without this test
    // unrelated trees would look like siblings.
    if (m_d->holderMade && n.parent() == m_d->holder)
        return {};
    pugi::xml_node s = n.next_sibling();
    // At the top level the holder may be the next node. There is only one, so a single step past
    // it is enough.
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
    // The converted name lives in a buffer shared by the whole thread, so nothing between here and
    // its last use may convert another name.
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
    // The flag false makes the search run backwards from the last child, as the loop below does
    // for ordinary documents.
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
    // A detached element has no sibling elements either, for the same reason as in nextSibling.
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
        // Only direct children are looked at, in their stored order; elementsByTagName is the one
        // that goes deeper.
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
    // Text, comments and instructions count here, so an element can have child nodes and still no
    // child element.
    return m_node && toNode(m_node).first_child();
}

QList<Element> Element::elementsByTagName(const QString& name) const {
    QList<Element> out;
    // A write-only document offers no deep search: the answer is empty and the document is marked
    // through spoil().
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
        // The first non-ASCII character drops what was copied so far and converts the whole text.
        // For "aé" the "a" is copied, then the buffer is refilled with the three bytes of the full
        // UTF-8 form.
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
// Names and values need separate buffers, because setting an attribute from two QStrings holds
// both results at once; with one buffer the second conversion would overwrite the first.
std::string& valueScratch() {
    thread_local std::string buffer;
    return buffer;
}
} // namespace

// The pointer is good only until the next name is converted on the same thread, so it must be used
// at once or copied.
const char* nameUtf8(const QString& name) { return scratchUtf8(name, nameScratch()); }
const char* navigationName(const QString& name) {
    if (name.isEmpty())
        return "";  // the usual case: any element
    const char* s = nameUtf8(name);
    // A NUL inside the name makes strlen shorter than the buffer: "a", NUL, "b" gives 1 against 3,
    // so the answer is null. Without the test the search would wrongly match "a".
    return std::strlen(s) == nameScratch().size() ? s : nullptr;
}

namespace {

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
        // A letter gets 3, as it may start a name and follow in one; a digit, "-" or "." gets 2,
        // so it may only follow. Everything else, the closing NUL included, stays 0.
        t[size_t(c)] = static_cast<unsigned char>((letter ? 3 : 0) | (other ? 2 : 0));
    }
    // Leaving out bit 2 sends this byte past the quick test in the loop, while bit 1 still lets it
    // start a name.
    t[0xEF] = 1 | 4;
    return t;
}();

} // namespace

// The length of a valid name, found in the same pass that checks it; -1
// for a null or invalid name.
ptrdiff_t validNameLength(const char* name) {
    // The empty name fails here as well, because its NUL has no bits set.
    if (!name || !(kNameBytes[static_cast<unsigned char>(*name)] & 1))
        return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    for (;; ++p) {
        const unsigned char c = *p;
        const unsigned char kind = kNameBytes[c];
        if (kind & 2)
            continue;
        // This is the only way to a valid result: "ab" stops at the third byte and answers 2.
        if (!c)
            return p - reinterpret_cast<const unsigned char*>(name);
        // U+FFFE is EF BF BE and U+FFFF is EF BF BF. The third byte is read only when the second
        // is BF, so the test never runs past the closing NUL. Other characters starting with EF go
        // on.
        if (!(kind & 4) || (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)))
            return -1;
    }
}


ptrdiff_t DocumentData::checkAnew(CheckedName& e, const char* name) {
    const ptrdiff_t length = validNameLength(name);
    // Invalid names, and names too long for the entry with their NUL, leave the entry as it was.
    // The text is stored beside the address because a scratch buffer shows different names at the
    // same address over time.
    if (length >= 0 && size_t(length) < sizeof e.text) {
        e.at = name;
        e.length = uint32_t(length);
        std::memcpy(e.text, name, size_t(length) + 1);
    }
    return length;
}

namespace {
// Setting an attribute of an ordinary element.
void setTreeAttribute(DocumentData* d, void* node, const char* name, const char* value, size_t length) {
    pugi::xml_node n = toNode(node);
    if (n.type() != pugi::node_element)
        return;
    // Fresh elements carry a small set of bits for the names already given to them; for any other
    // element the pointer is null and the full search is done.
    DocumentData::Fresh* fresh = d ? d->freshOf(node) : nullptr;
    const unsigned bit = fresh ? DocumentData::nameBit(name) : 0;
    pugi::xml_attribute a;
    // A clear bit proves that the name was not set yet, so the search is skipped. A set bit may
    // come from another name that shares it, so then the search decides.
    if (!fresh || DocumentData::mayHave(*fresh, bit))
        a = n.attribute(name);
    if (!a) {
        // Only a name that is not on the element yet is checked, since one that was found is
        // already in the tree. A refused name leaves the element unchanged.
        if (validNameLength(name) < 0) {
            qCWarning(lcKpXml) << "refused attribute with invalid name" << QString::fromUtf8(name);
            return;
        }
        // The bit must be noted with the append, or the next call with this name would skip the
        // search and add a second attribute.
        if (fresh)
            DocumentData::note(*fresh, bit);
        a = n.append_attribute(name);
    }
    a.set_value(value, length);
}

void setAttributeText(DocumentData* d, void* node, const char* name, const char* value) {
    if (!node)
        return;
    KP_CHECK(name);  // names are the caller's literals (or a QString made UTF-8 here)
    if (d && d->kept) {
        // One pass over the value finds both its length and how much escaping will add, and
        // keepAttribute needs both.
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
    KP_CHECK(name);
    if (d && d->kept)
        keepAttribute(*d, node, name, value, length, 0);
    else
        setTreeAttribute(d, node, name, value, length);
}

template <typename T>
void setInteger(DocumentData* d, void* node, const char* name, T value) {
    // The longest 64-bit number, -9223372036854775808, takes 20 characters, so 24 leave room for
    // the closing NUL.
    char buf[24];
    const size_t length = kp::decimal::integerText(buf, value);
    buf[length] = '\0';
    setPlainText(d, node, name, buf, length);
}
// The shortest exact text of a real, zero-terminated in `buf`; answers its length.
template <typename T>
void setReal(DocumentData* d, void* node, const char* name, T value) {
    char buf[400];
    const size_t length = realText(value, buf);
    setPlainText(d, node, name, buf, length);
}
} // namespace

void Element::setAttribute(const char* name, const QString& value) const {
    // The node is tested first, so a null element costs no conversion.
    if (m_node)
        setAttributeText(m_d.get(), m_node, name, scratchUtf8(value, valueScratch()));
}
// A null value sets an empty attribute; it does not remove one.
void Element::setAttribute(const char* name, const char* value) const { setAttributeText(m_d.get(), m_node, name, value ? value : ""); }
void Element::setAttribute(const char* name, const char* value, size_t length) const {
    if (!m_node)
        return;
    KP_CHECK(name);
    // The length must be reset along with the pointer, or the empty string would be read beyond
    // its end.
    if (!value)
        value = "", length = 0;
    // The value is passed with its length throughout, so it need not end in a NUL.
    if (m_d && m_d->kept)
        keepAttribute(*m_d, m_node, name, value, length, escapeGrowth(value, length));
    else
        setTreeAttribute(m_d.get(), m_node, name, value, length);
}
void Element::setAttributeInt32(const char* name, int32_t value) const { setInteger(m_d.get(), m_node, name, value); }
void Element::setAttributeUInt32(const char* name, uint32_t value) const { setInteger(m_d.get(), m_node, name, value); }
void Element::setAttributeInt64(const char* name, int64_t value) const { setInteger(m_d.get(), m_node, name, value); }
void Element::setAttributeUInt64(const char* name, uint64_t value) const { setInteger(m_d.get(), m_node, name, value); }
void Element::setAttributeDouble(const char* name, double value) const { setReal(m_d.get(), m_node, name, value); }
void Element::setAttributeFloat(const char* name, float value) const { setReal(m_d.get(), m_node, name, value); }
void Element::setAttributeBool(const char* name, bool value) const { setAttributeText(m_d.get(), m_node, name, value ? "1" : "0"); }

namespace {
[[gnu::noinline]] bool removeTreeAttribute(DocumentData* d, void* node, const char* name) {
    // A clear bit on a fresh element proves the attribute absent, so nothing is searched. Removal
    // leaves the bit set, which costs later calls a search but gives no wrong answer.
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
        // As with fresh elements, the bits can only rule a name out; removeKeptAttribute makes the
        // final decision.
        return name && DocumentData::Kept::mayHave(*node, DocumentData::Kept::nameBit(name)) &&
               removeKeptAttribute(node, name);
    }
    return removeTreeAttribute(m_d.get(), m_node, name);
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
        const KeptNode& n = *static_cast<const KeptNode*>(m_node);
        // The name begins one character after the start of its piece. Answering false lets the
        // walk go on to the next attribute.
        DocumentData::Kept::eachPiece(n, [&](const DocumentData::Kept::Piece& p) {
            out.append({QString::fromUtf8(n.attrs.data() + p.at + 1, qsizetype(p.nameLength)),
                        QString::fromUtf8(m_d->kept->valueOf(n, p))});
            return false;
        });
        return out;
    }
    for (pugi::xml_attribute a = toNode(m_node).first_attribute(); a; a = a.next_attribute())
        out.append({fromUtf8(a.name()), fromUtf8(a.value())});
    return out;
}


Element Element::insertBefore(const Element& child, const Element& before) const {
    if (!m_node || !child.m_node)
        return {};
    if (m_d->kept || child.m_d->kept || (before.m_node && before.m_d->kept)) {
        KeptNode* n = DocumentData::keptOf(*this);
        KeptNode* c = DocumentData::keptOf(child);
        KeptNode* ref = DocumentData::keptOf(before);
        // Both elements must be kept ones of this same document, and a given reference must be a
        // direct child of this element. The reference is null only when none was given, which the
        // last test relies on.
        if (!n || !c || child.m_d != m_d || (before.m_node && (before.m_d != m_d || ref->parent != n))) {
            // Between a write-only and another document: not kept.
            m_d->spoil();
            child.m_d->spoil();
            return {};
        }
        if (ref == c)
            return child;
        // The walk starts at this element itself, so putting an element into itself is refused
        // along with putting it into one of its descendants. A cycle would keep later walks from
        // ending.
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
        // The reference has to be a direct child; a deeper descendant is refused rather than
        // searched for.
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
        // Placing a child before itself leaves the tree alone and counts as success.
        if (ref == c)
            return child;
        // pugixml refuses to move a node into its own subtree and answers a null node, so the
        // caller gets a null element.
        placed = ref ? n.insert_move_before(c, ref) : n.append_move(c);
    } else {
        // The child stays in its own document and the returned handle refers to the copy, so
        // callers have to go on with the result and not with their argument.
        placed = ref ? n.insert_copy_before(c, ref) : n.append_copy(c);
        if (present(placed))
            adoptPrinted(child.m_d.get(), m_d.get(), placed);
    }
    return DocumentData::wrap(m_d, placed);
}

Element Element::appendChild(const Element& child) const { return insertBefore(child, Element()); }

Element Element::appendChildElement(const QString& name) const {
    // Tested before creating, so a call on a text node does not leave an unused element under the
    // holder.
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
    // The element is made directly in its final place instead of passing through the holder, and
    // marked fresh only once its node exists.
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
        // Only a direct child can be removed; anything else gives null and changes nothing.
        if (c->parent != k)
            return {};
        DocumentData::Kept::unlink(c);
        return child;
    }
    pugi::xml_node c = toNode(child.m_node);
    if (c.parent() != toNode(m_node))
        return {};
    // The child is moved, not destroyed, so the returned handle stays valid and can be inserted
    // again. Its memory stays with the document, unlike after discardChild.
    m_d->detachedHolder().append_move(c);
    return child;
}

void Element::discardChild(const Element& child) const {
    if (!m_node || !child.m_node || child.m_d != m_d)
        return;
    // In a write-only document the child is only unlinked, as removeChild does.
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
    // Both name pointers are taken before the removal, because the child's node can no longer be
    // read afterwards.
    const char* from = c.name();
    const char* to = after.type() == pugi::node_element ? after.name() : nullptr;
    // Freed nodes may come back at the same addresses: the elements noted as
    // fresh are forgotten first.
    for (DocumentData::Fresh& f : m_d->fresh)
        f = DocumentData::Fresh{};
    // This destroys the child and all below it, so handles to any of those nodes must not be used
    // again.
    toNode(m_node).remove_child(c);
    // A name changed later, or one of an added node, may lie outside the parsed text, and moved
    // nodes may stand in another order than their text. In those cases no text is released.
    if (to && m_d->inParsedText(from) && m_d->inParsedText(to) && from < to)
        m_d->releaseText(from, to);
}

Element Element::cloneNode(bool deep) const {
    if (!m_node || m_d->spoil())
        return {};  // write-only elements are not copied
    pugi::xml_node n = toNode(m_node);
    pugi::xml_node holder = m_d->detachedHolder();
    // The copy starts detached in the same document, so the caller still has to insert it.
    if (deep)
        return DocumentData::wrap(m_d, holder.append_copy(n));
    // The shallow copy takes name, value and attributes but no children. An element's text is a
    // child node, so it is left out too.
    pugi::xml_node copy = holder.append_child(n.type());
    copy.set_name(n.name());
    copy.set_value(n.value());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        copy.append_copy(a);
    return DocumentData::wrap(m_d, copy);
}

QList<Element> runXPath(const detail::DocumentRef& d, pugi::xml_node context, const QString& xpath,
                        bool firstOnly) {
    QList<Element> out;
    if (!d || !context)
        return out;
    d->spoil();
    try {
        // An invalid expression throws here, and the caller gets an empty list and a log entry
        // rather than an exception.
        pugi::xpath_query query(utf8(xpath).constData());
        pugi::xpath_node_set found = context.select_nodes(query);
        // A node set need not come in document order, so without sorting the first result would
        // not reliably be the first in the document.
        found.sort();
        // Detached nodes are invisible unless the query starts inside them.
        const bool fromDetached = d->isDetachedTree(context);
        for (const pugi::xpath_node& x : found) {
            pugi::xml_node n = x.node();
            // Attribute results are dropped, since the list can hold only nodes; text and comment
            // nodes are let through.
            if (!n || x.attribute() || d->isHolder(n) || (!fromDetached && d->isDetachedTree(n)))
                continue;
            out.append(DocumentData::wrap(d, n));
            // The search stops at the first accepted node, not the first found one, so a skipped
            // detached node cannot hide a later match.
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

// Two handles are equal when they refer to the same node, and two null elements are equal as well.
// Equal content in different nodes does not count.
bool Element::operator==(const Element& other) const { return m_node == other.m_node; }

namespace testing {
long handleCount(const Element& element) {
    // The relaxed load gives a momentary count and puts no order on other threads' work; an
    // element without storage answers 0.
    return element.m_d ? element.m_d->handles.load(std::memory_order_relaxed) : 0;
}
} // namespace testing

} // namespace kp::xml
