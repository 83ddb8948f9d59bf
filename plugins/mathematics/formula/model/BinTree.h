// The model of one formula: a tree of formula nodes with a root, the node the
// editor shows selected, a selection part and a text; node creation by kind
// name, the structural edits of the editor, measure and drawing, the pictures
// (EMF and BMP files) and the archive record.
#pragma once

#include "plugins/mathematics/formula/model/FormulaNode.h"

#include <QByteArray>
#include <QList>
#include <QString>

class KpArchive;

namespace kp::formula {

class CBinTreeFormat;

// Snapshot undo of the editor: whole-tree records, newest first. The undo
// list holds the current state at its front and at most five snapshots; a
// checkpoint empties the redo list. Checkpoints are skipped while locked.
class CFormulaUndo {
public:
    virtual ~CFormulaUndo() = default;
    void CheckPoint();
    // Back to the snapshot before the current one; false when there is none.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_undo.size() > 1; }
    bool CanRedo() const { return !m_redo.isEmpty(); }
    void ClearUndo() { m_undo.clear(); m_redo.clear(); }
    void ClearRedo() { m_redo.clear(); }
    void LockUndo() { ++m_checkpoint; }
    void UnlockUndo() { if (m_checkpoint > 0) --m_checkpoint; }
    int UndoLevels() const { return m_levels; }
    qsizetype UndoCount() const { return m_undo.size(); }
    qsizetype RedoCount() const { return m_redo.size(); }

protected:
    // The whole state as a record, and the state loaded back from one.
    virtual QByteArray StoreState() = 0;
    virtual void RestoreState(const QByteArray& snapshot) = 0;

    QList<QByteArray> m_undo;
    QList<QByteArray> m_redo;
    int m_levels = 4;
    int m_checkpoint = 0;
};

class CBinTree : public CFormulaUndo {
public:
    CBinTree() = default;
    ~CBinTree() override;
    CBinTree(const CBinTree&) = delete;
    CBinTree& operator=(const CBinTree&) = delete;

    CNode* GetRoot() const { return m_root; }
    void SetRoot(CNode* node) { m_root = node; }
    QString GetText() const { return m_text; }
    void SetText(const QString& t) { m_text = t; }

    bool Draw(IFormulaCanvas& dc, const FormulaRect& rect, bool opaque);
    CNode* HitTest(IFormulaCanvas& dc, FormulaRect& box, int x, int y);
    void ApplyFormat(const CBinTreeFormat* set = nullptr);
    void SetSelection(CNode* node, int part) { m_selected = node; m_selectionPart = part; }
    CNode* GetSelectedNode() const { return m_selected; }
    int GetSelectionPart() const { return m_selectionPart; }
    void SetSelectionPart(int part) { m_selectionPart = part; }
    CNode* FindParent(const CNode* node) const;

    // A node of the kind with the default format applied.
    CNode* CreateNode(const QString& kind);
    CNode* CopyNode(const CNode* node, bool withSubtrees);
    void ReplaceNode(CNode* oldNode, CNode* newNode);
    CNode* ChangeNodeKind(CNode* node, const QString& kind);
    CNode* ReplaceWithNewNode(CNode* node, const QString& kind);
    // Mode 1: the child becomes the new node's left child; 2: its right
    // child; any other mode keeps the new node's own children and deletes
    // the child. None when the child is not a child of the parent.
    CNode* InsertNode(CNode* parent, CNode* child, const QString& kind, int mode);
    void DeleteContents();
    CNode* NewTree(const QString& kind);
    void CopyFrom(const CBinTree& other);
    FormulaRect GetTreeRect(IFormulaCanvas& dc);

    // Enhanced metafile of the formula (description "Formula"); true on success.
    bool WriteMetafile(const QString& path, bool opaque);
    // 24-bit BMP of the formula on white; true on success.
    bool WriteBitmapFile(const QString& path);
    // The formula drawn on white as a 24-bit picture (what WriteBitmapFile stores).
    QImage ToImage();

    // Stores, or loads into a fresh tree that replaces the contents only when
    // the whole record reads; a damaged record leaves the tree as it was,
    // logs and answers false.
    bool Serialize(KpArchive& ar);
    // Loads with the reader's option of the 8-bit text code page.
    bool Load(const QByteArray& bytes);
    QByteArray Store();

protected:
    // The record of the whole formula; the selection stays as it is.
    QByteArray StoreState() override;
    // Drops the current formula and loads the snapshot (the selection goes).
    void RestoreState(const QByteArray& snapshot) override;

private:
    CNode* m_root = nullptr;
    CNode* m_selected = nullptr;
    int m_selectionPart = 0;
    QString m_text;
};

} // namespace kp::formula
