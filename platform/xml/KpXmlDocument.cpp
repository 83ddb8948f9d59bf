// Documents: their storage, loading from files, text and bytes, saving to
// a file, the document element, new nodes and document-level XPath.
#include "platform/xml/KpXmlStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

// Every load parses into new storage and then swaps it into the handle, so a failed load leaves an
// empty document and never half of the old one. New nodes are first made under a hidden holder
// node that sits beside the root, and stay there until they are inserted, which is why code
// walking the top level has to skip that holder. Saving checks for a root element, then streams
// the printed tree into a temporary file that replaces the target only on success. Calls that need
// a real tree first ask spoil() and answer a null element or an empty list when the document is
// write-only.
Q_LOGGING_CATEGORY(lcKpXml, "kp.xml")

namespace kp::xml {

// The cast comes before the delete so that the destructor of DocumentData runs, whatever
// HandleCount declares for its own.
void detail::releaseLast(HandleCount* storage) { delete static_cast<DocumentData*>(storage); }

detail::DocumentRef makeDocument() { return detail::DocumentRef::adopt(new DocumentData()); }

namespace {
QString describe(pugi::xml_parse_status status, const char* text) {
    // The arg() applies to the literal alone, so a percent sign in the parser's text is never
    // taken for a placeholder.
    return QString::fromLatin1(text ? text : "") + QStringLiteral(" (pugixml status %1)").arg(int(status));
}
} // namespace

// --- Document ------------------------------------------------------------------

Document::Document() : m_d(makeDocument()) {}
Document::Document(detail::DocumentRef d) : m_d(std::move(d)) {}

namespace {
// The holder is itself a top-level element, so without the isHolder test a document with only
// detached nodes would count as having a root.
bool hasRootElement(const DocumentData& d) {
    for (pugi::xml_node c = d.doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && !d.isHolder(c))
            return true;
    return false;
}
} // namespace

namespace {
// The outcome of a parse into `fresh`, which becomes the handle's content
// when it holds a document (else the handle gets an empty one).
Result adoptParsed(const pugi::xml_parse_result& r, detail::DocumentRef fresh, detail::DocumentRef& content) {
    Result result;
    // A parse that succeeded but found only comments or instructions is reported the same way as
    // the parser's own "no element" status. This test comes first, so such input is not called
    // malformed.
    if (r.status == pugi::status_no_document_element || (r && !hasRootElement(*fresh))) {
        result.status = Result::Status::NoRootElement;
        result.message = QStringLiteral("the text holds no element");
    } else if (!r) {
        result.status = Result::Status::Malformed;
        result.message = describe(r.status, r.description());
        result.offset = qint64(r.offset);
    }
    // The handle's content is replaced on failure too. Callers must not expect the former tree to
    // survive a bad load.
    content = result ? std::move(fresh) : makeDocument();
    return result;
}
} // namespace

Result Document::loadBytes(const QByteArray& bytes) {
    auto fresh = makeDocument();
    pugi::xml_parse_result r = parseKept(*fresh, bytes.constData(), size_t(bytes.size()), pugi::encoding_auto);
    return adoptParsed(r, std::move(fresh), m_d);
}

Result Document::loadBytes(QByteArray&& bytes) {
    auto fresh = makeDocument();
    pugi::xml_parse_result r = parseHandedOver(*fresh, std::move(bytes));
    // The caller's array ends up empty whether or not the parse took its buffer, so the result
    // does not depend on which path was taken.
    bytes = QByteArray();
    return adoptParsed(r, std::move(fresh), m_d);
}

Result Document::loadXml(const QString& text) {
    const QByteArray bytes = utf8(text);
    auto fresh = makeDocument();
    // The text has just been converted to UTF-8, so the encoding is fixed here. An encoding named
    // in the text's own declaration describes some earlier file and must not steer the parse.
    pugi::xml_parse_result r = parseKept(*fresh, bytes.constData(), size_t(bytes.size()), pugi::encoding_utf8);
    return adoptParsed(r, std::move(fresh), m_d);
}

Result Document::loadFile(const QString& path) {
    Result result;
    QFile f(path);
    // Tested before opening, so that a missing file and an unreadable one give different statuses.
    if (!QFileInfo::exists(path)) {
        m_d = makeDocument();
        result.status = Result::Status::FileNotFound;
        result.message = QStringLiteral("file not found: %1").arg(path);
        return result;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        m_d = makeDocument();
        result.status = Result::Status::IoError;
        // The two-argument arg() replaces both places in one pass, so a path containing "%2" stays
        // as it is.
        result.message = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return result;
    }
    // Read with room for the parse after the text, so the parse takes the
    // bytes over as they are.
    QByteArray bytes;
    const qint64 declared = f.size();
    // A size of zero may come from a special file that cannot tell its length, so that case reads
    // to the end instead. For a declared 1000 bytes the array reserves 1000 plus kParseRoom; if
    // only 400 arrive it is cut to 400 and its capacity stays.
    if (declared > 0 && declared < (qint64(1) << 40)) {
        bytes.reserve(qsizetype(declared) + kParseRoom);
        bytes.resize(qsizetype(declared));
        const qint64 got = f.read(bytes.data(), declared);
        bytes.resize(got < 0 ? 0 : qsizetype(got));
        if (got == declared) bytes += f.readAll();  // a file that grew meanwhile
    } else {
        bytes = f.readAll();
    }
    // A read error must be caught before parsing, or a truncated text would be reported as
    // malformed XML.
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

// The document comes back even when loading failed, and is then empty; without a result pointer
// the caller gets no reason.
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
// Pieces straight into the file; the first failure is kept and ends writing.
struct FileWriter : pugi::xml_writer {
    QSaveFile& file;
    bool failed = false;
    explicit FileWriter(QSaveFile& f) : file(f) {}
    // The printer gets no answer from this call, so the flag carries a failure out to saveFile. A
    // short write counts as a failure.
    void write(const void* data, size_t size) override {
        if (!failed && file.write(static_cast<const char*>(data), qint64(size)) != qint64(size))
            failed = true;
    }
};

} // namespace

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
        // The commit is what puts the new file in the target's place. It is skipped after a failed
        // piece, so the old file stays whole, and it can fail itself.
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
    // With several top-level elements, the first one that is not the holder is the root.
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
    // Setting the present root again changes nothing; going on would try to move the node before
    // itself.
    if (old == element && element.m_d == m_d)
        return element;
    if (element.m_d != m_d) {
        m_d->spoil();
        element.m_d->spoil();
    }
    pugi::xml_node docNode = m_d->doc;
    pugi::xml_node c = toNode(element.m_node);
    pugi::xml_node placed;
    // The new root takes the old one's position, so comments and instructions around it keep their
    // order. An element of the same document is moved, one from another document is copied, and
    // the returned handle then refers to the copy.
    if (element.m_d == m_d)
        placed = old ? docNode.insert_move_before(c, toNode(old.m_node)) : docNode.append_move(c);
    else
        placed = old ? docNode.insert_copy_before(c, toNode(old.m_node)) : docNode.append_copy(c);
    if (!placed)
        return {};
    if (element.m_d != m_d)
        adoptPrinted(element.m_d.get(), m_d.get(), placed);
    // The old root leaves only after the new one is placed. With a root "a" holding "b", making
    // "b" the root first lifts it out of "a", then detaches "a" without it. Handles to the old
    // root stay usable.
    if (old)
        m_d->detachedHolder().append_move(toNode(old.m_node));
    return DocumentData::wrap(m_d, placed);
}

bool Document::readsAhead(const char* text) const {
    // Lowering kTextRoom below 16 stops the build here. The answer is true only for a pointer into
    // this document's own parsed text.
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
    // The element starts out detached, and marking it fresh records that it has no attributes yet,
    // which lets the attribute setters skip searches.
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
        // An existing declaration is reused and its attributes cleared, so repeated calls replace
        // it instead of adding another. A new one is prepended, as XML allows it only at the very
        // start.
        for (pugi::xml_node c = docNode.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_declaration)
                n = c;
        if (!n)
            n = docNode.prepend_child(pugi::node_declaration);
        while (pugi::xml_attribute a = n.first_attribute())
            n.remove_attribute(a);
        // For version="1.0" encoding='UTF-8' this finds two pairs, the first value in group 3 and
        // the second in group 2. Text that fits no pair is passed over.
        static const QRegularExpression pseudo(QStringLiteral("([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*=\\s*(?:'([^']*)'|\"([^\"]*)\")"));
        for (auto it = pseudo.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The start position tells an empty single-quoted value from a group that took no
            // part, which answers -1.
            const QString value = m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3);
            n.append_attribute(utf8(m.captured(1)).constData()).set_value(utf8(value).constData());
        }
    } else {
        // Placing each instruction directly before the root keeps several of them in the order of
        // the calls.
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
    // The walk does not enter the holder, so detached elements are not found.
    if (m_d && !m_d->spoil() && nm)
        collectByName(m_d->doc, nm, m_d, out);
    return out;
}

} // namespace kp::xml
