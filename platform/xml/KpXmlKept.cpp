// Write-only documents: their elements kept outside the tree, each
// attribute as the piece of text the saved form prints for it, and taken
// as text in one pass; and the writer of children that fills them.
#include "platform/xml/KpXmlStorage.h"
#include "platform/xml/KpXmlEscape.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kp::xml {

namespace {
// The least room a string taking texts is given when it must grow.
constexpr size_t kTakenRoom = 4096;
} // namespace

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
    KeptNode& slot = *static_cast<KeptNode*>(node);
    const unsigned bit = DocumentData::Kept::nameBit(name);
    DocumentData::Kept::Piece p;
    char* at;
    if (!DocumentData::Kept::findNoted(slot, name, size_t(nameLength), bit, p)) {
        // A new attribute (the usual case): its piece goes last.
        at = slot.attrs.append(pieceLength);
        ++slot.count;
        DocumentData::Kept::note(slot, bit);
    } else {
        // Set again: the new piece takes the old one's place.
        at = slot.attrs.replace(p.at, p.length, pieceLength);
    }
    writeAttribute(at, name, size_t(nameLength), value, length, growth);
}

[[gnu::noinline]] bool removeKeptAttribute(KeptNode* node, const char* name) {
    DocumentData::Kept::Piece p;
    if (!DocumentData::Kept::find(*node, name, std::strlen(name), p))
        return false;
    node->attrs.erase(p.at, p.length);
    --node->count;
    return true;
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
    size_t size = 1 + n->nameLength + n->attrs.size();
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
    copyBytes(p, n->attrs.data(), n->attrs.size());
    p += n->attrs.size();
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
            // Texts are usually taken one after another into one string (a
            // list of items): it grows to a few kilobytes at once, then by
            // doubling, rather than in many small steps that each copy it.
            if (out.capacity() - mark < size)
                out.reserve(std::max({mark + size, 2 * out.capacity(), kTakenRoom}));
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

namespace {
// The length of the text the last writer of children on this thread
// handed over: writers of one kind follow each other (the item lists of a
// document's slides), and a writer given room for as much at once never
// copies its text as it grows. Kept below a bound, so that one very long
// list does not make every later writer take that much room.
thread_local size_t t_lastHanded = 0;
constexpr size_t kMostRoomAhead = size_t(1) << 20;
} // namespace

ChildWriter::ChildWriter(const Element& parent) : m_parent(parent), m_document(parent.document()) {
    if (m_document.isPrintOnly())
        m_scratch = Document::writeOnly();
}

void ChildWriter::makeRoom() {
    if (t_lastHanded)
        m_pending.reserve(t_lastHanded + t_lastHanded / 4);
}

void ChildWriter::hand(bool more) {
    if (m_pending.empty())
        return;
    // The gathered text is handed over as it is, without a copy.
    const size_t size = m_pending.size();
    t_lastHanded = std::min(size, kMostRoomAhead);
    m_parent.appendPrintedText(std::move(m_pending));
    m_pending = std::string();
    if (more)
        m_pending.reserve(size);
}

} // namespace kp::xml
