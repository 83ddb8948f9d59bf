// The window that shows a formula and edits it: paint with the selection,
// scroll bars sized to the formula, selection by mouse and arrow keys, an
// in-place edit for the text of variables, constants and numbers, deletion
// into placeholders, and subtrees moved through the clipboard and by drag and
// drop under the format "MFCFormulaCtrl". The tree belongs to the caller.
#pragma once

#include "plugins/mathematics/formula/model/FormulaCanvas.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>

class QMimeData;

namespace kp::formula {

class CBinTree;
class CNode;
class CFormulaCtrl;

// The clipboard and drag format of formula subtrees.
inline constexpr const char* kFormulaMimeFormat = "MFCFormulaCtrl";

// The in-place edit over a node's symbol. Every change of its text goes to
// the node at once; closing it (focus lost, Return, Tab, Escape after
// restoring, an arrow or page key) writes the text back, a single space for
// an empty one, and tells the control.
class CFormulaInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    // `code`: 13 or 1 leaves the caret at the end, 8 deletes the last
    // character, 9 and 32..40 select everything, any other code replaces the
    // text by that character.
    CFormulaInPlaceEdit(CFormulaCtrl* control, CNode* node, int code);
    CNode* node() const { return m_node; }
    const QString& openingText() const { return m_opening; }
    // Ends the edit (idempotent); the widget deletes itself afterwards.
    void finish();

signals:
    void editEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CFormulaCtrl* m_control;
    CNode* m_node;
    QString m_opening;
    int m_code;
    bool m_closing = false;
};

class CFormulaCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CFormulaCtrl(QWidget* parent = nullptr);
    ~CFormulaCtrl() override;

    void SetTree(CBinTree* tree);
    CBinTree* tree() const { return m_tree; }
    void SetReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }

    virtual void DeleteSelection();
    // The selected subtree as clipboard data, or none without a selection.
    virtual QMimeData* CreateDataSource() const;
    // The subtree in the data put in place of the node; false when the data
    // holds no readable formula or the node is the root.
    virtual bool PasteAt(CNode* node, const QMimeData* data);
    virtual void StartDrag();
    virtual void Cut();
    virtual void Copy();
    virtual void Paste();
    virtual void SelectAll();
    virtual void DrawTree(QPainter* painter);

    // What the scroll bars were last given: bit 0 horizontal, bit 1 vertical
    // shown, and each bar's range maximum (the formula's size less one).
    int scrollBarsShown() const { return m_scrollBarsShown; }
    int verticalMax() const { return m_verticalMax; }
    int horizontalMax() const { return m_horizontalMax; }
    FormulaRect treeRect() const { return m_treeRect; }
    CFormulaInPlaceEdit* inPlaceEdit() const { return m_edit; }
    CNode* hoverNode() const { return m_hover; }
    int wheelLines() const { return m_wheelLines; }
    // The node's symbol rectangle in window coordinates.
    QRect symbolRectOnWindow(const CNode* node) const;
    // Node lookup at a window point.
    CNode* nodeAt(const QPoint& windowPoint);

    // Re-lays out the formula and repaints it now (the in-place edit's typing).
    void redrawNow();
    void UpdateScrollBars();

signals:
    // The formula changed through an in-place edit or the Delete key
    // (the control's LVN_ENDLABELEDITW notice, with the control's id).
    void endLabelEdit(int controlId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class CFormulaInPlaceEdit;
    void openEdit(CNode* node, int code);
    void onEditEnded();
    // Closes an open in-place edit before the tree is changed under it.
    void closeEdit();
    void placeEdit();
    bool acceptsDrop(const QMimeData* data, const QPoint& windowPoint);
    int controlId() const;

    CBinTree* m_tree = nullptr;
    bool m_readOnly = false;
    bool m_draggable = false;
    bool m_clickedSelected = false;
    bool m_leftDown = false;
    CNode* m_hover = nullptr;
    QPointer<CFormulaInPlaceEdit> m_edit;
    FormulaRect m_treeRect;
    int m_scrollBarsShown = 0;
    int m_verticalMax = 0;
    int m_horizontalMax = 0;
    int m_wheelLines = 3;
    bool m_updatingBars = false;
};

} // namespace kp::formula
