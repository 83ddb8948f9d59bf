/*
 * Builds, edits, draws and stores one formula as a tree of nodes that is owned through its root.
 * The structural edits find a node's parent, hang a newly made node in the old one's place and
 * then delete or re-hang the old one; the root has no parent, so it is changed through SetRoot or
 * NewTree instead. Undo works on records of the whole formula: a checkpoint takes one through
 * StoreState, and going back or forward loads one through RestoreState. Pictures are measured
 * first on a canvas without a painter, then drawn at that size.
 */
#include "plugins/mathematics/formula/model/BinTree.h"

#include "art/KpArchive.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"
#include "plugins/mathematics/formula/model/FormulaLog.h"
#include "plugins/mathematics/formula/model/FormulaMetafile.h"

#include <QPainter>
#include <QSaveFile>

#include <memory>

namespace kp::formula {

// Belongs after an edit, because the front of m_undo stands for the current state. The list is
// trimmed before the new record goes in: with m_levels at 4, five records become four and then
// five again.
void CFormulaUndo::CheckPoint() {
    if (m_checkpoint > 0) return;
    QByteArray snapshot = StoreState();
    if (m_undo.size() > m_levels) m_undo.removeLast();
    m_undo.prepend(std::move(snapshot));
    m_redo.clear();
}

// With records C, B, A (newest first), C moves to the redo list and B is loaded, staying at the
// front as the new current state. A lone record is the current state itself, so there is nothing
// to go back to.
bool CFormulaUndo::Undo() {
    if (m_undo.size() <= 1) return false;
    m_redo.prepend(m_undo.takeFirst());
    RestoreState(m_undo.first());
    return true;
}

// Puts the record back at the front of m_undo directly, not through CheckPoint, which would clear
// the later states still waiting in m_redo.
bool CFormulaUndo::Redo() {
    if (m_redo.isEmpty()) return false;
    QByteArray snapshot = m_redo.takeFirst();
    if (m_undo.size() > m_levels) m_undo.removeLast();
    m_undo.prepend(snapshot);
    RestoreState(snapshot);
    return true;
}

CBinTree::~CBinTree() { DeleteContents(); }

// Serialize clears the selection even when it stores, so both selection fields are saved here and
// put back; otherwise a checkpoint would deselect the node being edited.
QByteArray CBinTree::StoreState() {
    CNode* selected = m_selected;
    const int part = m_selectionPart;
    QByteArray snapshot = Store();
    m_selected = selected;
    m_selectionPart = part;
    return snapshot;
}

// Deleting first matters for a record without a root: Serialize then sets just the text and leaves
// m_root alone, so the old formula would otherwise stay.
void CBinTree::RestoreState(const QByteArray& snapshot) {
    DeleteContents();
    Load(snapshot);
}

bool CBinTree::Draw(IFormulaCanvas& dc, const FormulaRect& rect, bool opaque) {
    if (!m_root) return false;
    m_root->Draw(dc, rect, m_selected, m_selectionPart, opaque);
    return true;
}

CNode* CBinTree::HitTest(IFormulaCanvas& dc, FormulaRect& box, int x, int y) {
    return m_root ? m_root->HitTest(dc, box, x, y) : nullptr;
}

void CBinTree::ApplyFormat(const CBinTreeFormat* set) {
    if (m_root) m_root->ApplyFormat(set ? *set : DefaultFormulaFormat());
}

// The null answer for the root is what makes the editing methods below refuse to replace it.
CNode* CBinTree::FindParent(const CNode* node) const {
    if (!m_root || node == m_root) return nullptr;
    return CNode::FindParent(m_root, node);
}

// The kind name is kept on the node because CopyNode and Serialize use it to make the same kind
// again.
CNode* CBinTree::CreateNode(const QString& kind) {
    CNode* n = NewNodeOfKind(kind);
    n->m_kindName = kind;
    if (kind == QLatin1String("NT_STANDARD")) n->m_flags &= 1;
    n->ApplyFormat(DefaultFormulaFormat());
    return n;
}

CNode* CBinTree::CopyNode(const CNode* node, bool withSubtrees) {
    if (!node) return nullptr;
    CNode* copy = CreateNode(node->m_kindName);
    copy->CopyFormat(*node);
    if (withSubtrees) {
        if (node->m_left) {
            // CreateNode may already have given the copy a child on this side; it is detached and
            // deleted so that the copied subtree can take its place.
            delete copy->DetachLeft();
            copy->SetLeft(CopyNode(node->m_left, true));
        }
        if (node->m_right) {
            delete copy->DetachRight();
            copy->SetRight(CopyNode(node->m_right, true));
        }
    }
    return copy;
}

namespace {
// Puts newNode in oldNode's place under parent; false when oldNode is not its child.
bool putInPlace(CNode* parent, const CNode* oldNode, CNode* newNode) {
    if (!parent) return false;
    if (parent->GetLeft() == oldNode) {
        // Detaching does not delete: oldNode is free afterwards, and the caller must delete it or
        // hang it elsewhere.
        parent->DetachLeft();
        parent->SetLeft(newNode);
        return true;
    }
    if (parent->GetRight() == oldNode) {
        parent->DetachRight();
        parent->SetRight(newNode);
        return true;
    }
    return false;
}
} // namespace

// On the early return newNode is not taken over and still belongs to the caller.
void CBinTree::ReplaceNode(CNode* oldNode, CNode* newNode) {
    CNode* parent = FindParent(oldNode);
    if (!parent || !newNode) return; // the root is replaced through SetRoot
    putInPlace(parent, oldNode, newNode);
    if (m_selected == oldNode) m_selected = newNode;
    delete oldNode;
}

// Keeps the subtrees and changes the node above them. The children are detached before the old
// node is deleted, and the new node's own children are removed to make room for them.
CNode* CBinTree::ChangeNodeKind(CNode* node, const QString& kind) {
    CNode* parent = FindParent(node);
    if (!parent) return nullptr;
    CNode* l = node->DetachLeft();
    CNode* r = node->DetachRight();
    CNode* n = CreateNode(kind);
    delete n->DetachLeft();
    delete n->DetachRight();
    putInPlace(parent, node, n);
    n->SetLeft(l);
    n->SetRight(r);
    if (m_selected == node) m_selected = n;
    delete node;
    return n;
}

// Unlike ChangeNodeKind, the new node keeps the children it was created with, and the old node's
// children are not carried over.
CNode* CBinTree::ReplaceWithNewNode(CNode* node, const QString& kind) {
    if (!m_root) return nullptr;
    CNode* parent = FindParent(node);
    if (!parent) return nullptr;
    CNode* n = CreateNode(kind);
    putInPlace(parent, node, n);
    if (m_selected == node) m_selected = n;
    delete node;
    return n;
}

CNode* CBinTree::InsertNode(CNode* parent, CNode* child, const QString& kind, int mode) {
    if (!parent || !child || (parent->GetLeft() != child && parent->GetRight() != child)) return nullptr;
    CNode* n = CreateNode(kind);
    // This frees the child from its parent, so it can be hung under the new node or deleted below.
    putInPlace(parent, child, n);
    if (mode == 1) {
        delete n->DetachLeft();
        n->SetLeft(child);
    } else if (mode == 2) {
        delete n->DetachRight();
        n->SetRight(child);
    } else {
        if (m_selected == child) m_selected = nullptr;
        delete child;
    }
    return n;
}

// The text and the selection part stay; callers that need them reset do so themselves.
void CBinTree::DeleteContents() {
    delete m_root;
    m_root = nullptr;
    m_selected = nullptr;
}

CNode* CBinTree::NewTree(const QString& kind) {
    DeleteContents();
    m_root = CreateNode(kind);
    delete m_root->DetachRight();
    m_root->SetRight(CreateNode(QStringLiteral("NT_PLACEHOLDER")));
    m_selected = nullptr;
    m_selectionPart = 0;
    return m_root;
}

void CBinTree::CopyFrom(const CBinTree& other) {
    // Copying from itself would delete the source before it is read.
    if (&other == this) return;
    DeleteContents();
    m_root = CopyNode(other.m_root, true);
    m_text = other.m_text;
    m_selected = nullptr;
    m_selectionPart = 0;
    ApplyFormat(nullptr);
}

FormulaRect CBinTree::GetTreeRect(IFormulaCanvas& dc) { return m_root ? m_root->GetTotalSize(dc) : FormulaRect{}; }

// Record order is text, root flag, kind name of the root, then the nodes. The kind comes before
// the nodes because a loading tree must create its root before that root can read itself. Values
// read are held in locals until the record is known to be good.
bool CBinTree::Serialize(KpArchive& ar) {
    m_selected = nullptr;
    m_selectionPart = 0;
    if (ar.IsStoring()) {
        ar.writeString(m_text);
        ar.writeI32(m_root ? 1 : 0);
        if (m_root) {
            ar.writeString(m_root->m_kindName);
            m_root->SerializeNode(ar, *this);
        }
        return true;
    }
    const QString text = ar.readString();
    const int32_t hasRoot = ar.readI32();
    if (!ar.ok()) {
        qCWarning(formulaLog) << "formula record ends early; formula kept";
        return false;
    }
    if (hasRoot == 0) {
        m_text = text;
        return true;
    }
    const QString kind = ar.readString();
    if (!ar.ok()) {
        qCWarning(formulaLog) << "formula record ends early; formula kept";
        return false;
    }
    if (kind.isEmpty()) {
        m_text = text;
        return true;
    }
    // The nodes load into a separate tree; on failure its destructor deletes the partly read
    // nodes.
    CBinTree fresh;
    fresh.NewTree(kind);
    if (!fresh.m_root->SerializeNode(ar, fresh) || !ar.ok()) {
        qCWarning(formulaLog) << "formula record damaged at byte" << ar.position() << "; formula kept";
        return false;
    }
    DeleteContents();
    m_root = fresh.m_root;
    // Ownership has moved to this tree; without the reset both trees would delete the same root.
    fresh.m_root = nullptr;
    m_text = text;
    return true;
}

bool CBinTree::Load(const QByteArray& bytes) {
    KpArchive ar(bytes);
    ar.setNarrowText(KpArchive::NarrowText::Cp936);
    return Serialize(ar);
}

QByteArray CBinTree::Store() {
    QByteArray out;
    KpArchive ar(&out);
    Serialize(ar);
    return out;
}

QImage CBinTree::ToImage() {
    auto measure = MakeMeasureCanvas();
    const FormulaRect r = GetTreeRect(*measure);
    if (!m_root || r.width() <= 0 || r.height() <= 0) return {};
    QImage image(r.width(), r.height(), QImage::Format_RGB888);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    QPainter p(&image);
    PainterCanvas canvas(&p);
    Draw(canvas, {0, 0, r.width(), r.height()}, true);
    // The painter must finish with the image before the image is returned.
    p.end();
    return image;
}

namespace {
// Writes the low byte first whatever the host's byte order, as BMP fields require.
void putU16(QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void putU32(QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
} // namespace

bool CBinTree::WriteBitmapFile(const QString& path) {
    const QImage image = ToImage();
    if (image.isNull()) return false;
    const int w = image.width(), h = image.height();
    // BMP rows are padded to a multiple of four bytes. For w = 5: 120 bits + 31 = 151, rounded
    // down to 128, gives 16 bytes, of which 15 are pixels.
    const uint32_t stride = ((uint32_t(w) * 24 + 31) & ~31u) / 8;
    const uint32_t imageSize = stride * uint32_t(h);
    QByteArray dib;
    dib.reserve(40 + qsizetype(imageSize));
    putU32(dib, 40);
    putU32(dib, uint32_t(w));
    putU32(dib, uint32_t(h));
    putU16(dib, 1);
    putU16(dib, 24);
    putU32(dib, 0); // BI_RGB
    putU32(dib, imageSize);
    putU32(dib, 3780); // 96 DPI in pixels per metre
    putU32(dib, 3780);
    putU32(dib, 0);
    putU32(dib, 0);
    // A positive height in the header means the bottom row is stored first.
    for (int y = h - 1; y >= 0; --y) {
        const uchar* row = image.constScanLine(y);
        QByteArray line(qsizetype(stride), '\0');
        for (int x = 0; x < w; ++x) {
            // The image holds red, green, blue; BMP wants blue, green, red.
            line[3 * x] = char(row[3 * x + 2]);
            line[3 * x + 1] = char(row[3 * x + 1]);
            line[3 * x + 2] = char(row[3 * x]);
        }
        dib.append(line);
    }
    QByteArray file;
    putU16(file, 0x4D42);
    putU32(file, uint32_t(dib.size()) + 14);
    putU16(file, 0);
    putU16(file, 0);
    // Offset of the pixels: file header 14 plus info header 40, with no palette entries, gives 54.
    putU32(file, 40 + 4 * 0 + 14);
    file.append(dib);
    QSaveFile out(path);
    // QSaveFile replaces the target at commit, so a failed write leaves an existing file
    // untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit()) {
        qCWarning(formulaLog) << "formula bitmap" << path << "not written";
        return false;
    }
    return true;
}

bool CBinTree::WriteMetafile(const QString& path, bool opaque) {
    if (!m_root) return false;
    auto measure = MakeMeasureCanvas();
    const FormulaRect r = GetTreeRect(*measure);
    const QByteArray bytes = RecordFormulaMetafile(r, [&](IFormulaCanvas& dc) {
        // The background must be filled before the nodes draw, or it would cover them.
        if (opaque) dc.fillRect(r, FormulaSystemColours::Window);
        m_root->Draw(dc, r, m_selected, m_selectionPart, opaque);
    });
    if (bytes.isEmpty()) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qCWarning(formulaLog) << "formula metafile" << path << "not written";
        return false;
    }
    return true;
}

} // namespace kp::formula
