/*
 * Shows a formula tree in a scrolling viewport and turns mouse, keyboard, clipboard and drag
 * events into changes of that tree. Tree coordinates do not scroll: the bar positions are
 * subtracted to get window points and added for hit tests. Text is changed through a line edit
 * laid over a node's symbol, which writes to the node during typing and reports its end to the
 * control by a signal. Subtrees travel as stored bytes, and received bytes are loaded into a
 * temporary tree before the real one is touched. The edit and the hover state hold plain node
 * pointers, so pasting and deleting first end an open edit.
 */
#include "plugins/mathematics/formula/editor/FormulaCtrl.h"

#include "plugins/mathematics/formula/model/BinTree.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"
#include "plugins/mathematics/formula/model/FormulaLog.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace kp::formula {

namespace {

// A scroll step in pixels. With three wheel lines, one notch of 120 gives 3 * 120 / 120 = 3 steps
// and moves the view by 30 pixels.
constexpr int kLine = 10;
// Formula records larger than this are not read from the clipboard or a drop.
constexpr qsizetype kMaxDataBytes = 4 * 1024 * 1024;

// The null test lets callers pass the result of a missed hit test or an empty selection directly.
bool isPlaceholder(const CNode* n) { return n && n->GetKindName() == QLatin1String("NT_PLACEHOLDER"); }

QFont fontOf(const FormulaFont& f) {
    QFont font(IsSymbolFace(f.faceName) ? QStringLiteral("DejaVu Sans") : f.faceName);
    // The height counts 720 units to the inch and the pixel size 96, so 120 becomes 120 * 96 / 720
    // = 16 pixels. The lower bound of 1 is there because Qt does not accept a pixel size of zero
    // or less.
    font.setPixelSize(std::max(1, f.height * 96 / 720));
    font.setBold(f.weight >= 600);
    font.setItalic(f.italic != 0);
    return font;
}

} // namespace

// --- in-place edit ------------------------------------------------------------------------

CFormulaInPlaceEdit::CFormulaInPlaceEdit(CFormulaCtrl* control, CNode* node, int code)
    : QLineEdit(control->viewport()), m_control(control), m_node(node), m_opening(node->GetDisplayText()),
      m_code(code) {
    setObjectName(QStringLiteral("8"));
    setAlignment(Qt::AlignCenter);
    setFont(fontOf(node->GetFont()));
    setText(m_opening);
    if (code == 13 || code == 1) {
        end(false);
    } else if (code == 8) {
        end(false);
        backspace();
    } else if (code == 9 || (code >= 32 && code <= 40)) {
        // A mouse click opens the edit with code 35, which lands here: the old text stays, but the
        // first character typed replaces it.
        selectAll();
    } else {
        selectAll();
        // insert() overwrites the selection, so typing x (code 120) over a node that shows ab
        // leaves just x.
        insert(QString(QChar(code)));
    }
    // The node follows the typing at once, so the layout grows with it.
    m_node->SetDisplayText(text());
    // Connected only after the opening text is in place, so the changes made above start no
    // repaint while the control does not yet know this edit.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_closing) return;
        m_node->SetDisplayText(t);
        m_control->redrawNow();
    });
}

void CFormulaInPlaceEdit::finish() {
    if (m_closing) return;
    // Set before the rest, because hide() takes the focus away and focusOutEvent then calls
    // finish() again. The flag also silences the textChanged handler.
    m_closing = true;
    const QString t = text();
    m_node->SetDisplayText(t.isEmpty() ? QStringLiteral(" ") : t);
    m_node->SetFlags(m_node->GetFlags() & ~CNode::SymbolHidden);
    // The control forgets this edit in the slot that runs here, so it already counts as closed
    // when the widget is hidden.
    emit editEnded();
    hide();
    // Deletion is deferred because finish() is also called from the edit's own event handlers,
    // which still have to return.
    deleteLater();
}

void CFormulaInPlaceEdit::keyPressEvent(QKeyEvent* e) {
    if (m_closing) return;
    if (e->modifiers() & Qt::AltModifier) return; // system characters are swallowed
    switch (e->key()) {
    case Qt::Key_Escape:
        // The old text reaches the node through textChanged, and finish() then writes back this
        // text instead of the typed one.
        setText(m_opening);
        finish();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: finish(); return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // An edit opened with code 1 keeps the arrow and page keys for itself unless Ctrl is held.
        // With other codes these keys end the edit.
        if (m_code != 1 || (e->modifiers() & Qt::ControlModifier)) {
            finish();
            return;
        }
        break;
    default: break;
    }
    QLineEdit::keyPressEvent(e);
}

void CFormulaInPlaceEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    finish();
}

// --- control ------------------------------------------------------------------------------

CFormulaCtrl::CFormulaCtrl(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("1002"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setSingleStep(kLine);
    verticalScrollBar()->setSingleStep(kLine);
    m_wheelLines = QApplication::wheelScrollLines();
}

CFormulaCtrl::~CFormulaCtrl() {
    // The edit points into the tree; it must not write back after the tree goes.
    if (m_edit) {
        // With the connection gone, no signal of the edit can reach onEditEnded while the control
        // is being destroyed.
        m_edit->disconnect(this);
        delete m_edit.data();
    }
}

void CFormulaCtrl::SetTree(CBinTree* tree) {
    // Ending an edit runs onEditEnded, which still calls CheckPoint on the old tree. That tree
    // must therefore be alive when another one, or null, is set.
    closeEdit();
    m_tree = tree;
    m_hover = nullptr;
    redrawNow();
}

void CFormulaCtrl::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    if (readOnly) closeEdit();
    viewport()->update();
}

// The id is kept as the object name: "1002" gives 1002, and a name that is not a number gives 0.
int CFormulaCtrl::controlId() const { return objectName().toInt(); }

QRect CFormulaCtrl::symbolRectOnWindow(const CNode* node) const {
    if (!node) return {};
    const FormulaRect& r = node->GetSymbolRect();
    // A symbol at left 250 with the horizontal bar at 200 is 50 pixels from the viewport's edge.
    // nodeAt makes the opposite conversion.
    return QRect(r.left - horizontalScrollBar()->value(), r.top - verticalScrollBar()->value(), r.width(), r.height());
}

CNode* CFormulaCtrl::nodeAt(const QPoint& p) {
    if (!m_tree || !m_tree->GetRoot()) return nullptr;
    auto measure = MakeMeasureCanvas();
    FormulaRect box{0, 0, 0, 0};
    return m_tree->HitTest(*measure, box, p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value());
}

void CFormulaCtrl::redrawNow() {
    UpdateScrollBars();
    viewport()->repaint();
}

void CFormulaCtrl::UpdateScrollBars() {
    // Changing the bar policies below can resize the viewport, and resizeEvent calls this method
    // again. The flag stops that inner call from working on half-updated values.
    if (m_updatingBars) return;
    const QSize client = viewport()->size();
    if (client.isEmpty()) return;
    if (m_tree) {
        auto measure = MakeMeasureCanvas();
        m_treeRect = m_tree->GetTreeRect(*measure);
    } else {
        m_treeRect = {};
    }
    m_updatingBars = true;
    const int barW = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The whole area with no bar shown.
    int width = client.width() + ((m_scrollBarsShown & 2) ? verticalScrollBar()->sizeHint().width() : 0);
    int height = client.height() + ((m_scrollBarsShown & 1) ? horizontalScrollBar()->sizeHint().height() : 0);
    const int treeW = m_treeRect.width(), treeH = m_treeRect.height();
    // Room taken by one bar can make the other necessary. In a 300 by 200 area with 16 pixel bars,
    // a 290 by 250 formula is too high, so the width drops to 284. Now 290 is too wide, the height
    // drops to 184, and both bars appear.
    if (treeH > height) width -= barW;
    if (treeW > width) height -= barW;
    const bool vertical = height < treeH, horizontal = width < treeW;
    m_verticalMax = vertical ? treeH - 1 : 0;
    m_horizontalMax = horizontal ? treeW - 1 : 0;
    m_scrollBarsShown = (horizontal ? 1 : 0) | (vertical ? 2 : 0);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A range of 0..max with a page of the usable size: the positions run to max - page + 1.
    verticalScrollBar()->setPageStep(vertical ? height : 0);
    // In the same example the positions run from 0 to 250 - 184 = 66, while m_verticalMax is 249.
    verticalScrollBar()->setRange(0, vertical ? std::max(0, treeH - height) : 0);
    horizontalScrollBar()->setPageStep(horizontal ? width : 0);
    horizontalScrollBar()->setRange(0, horizontal ? std::max(0, treeW - width) : 0);
    m_updatingBars = false;
}

void CFormulaCtrl::DrawTree(QPainter* painter) {
    UpdateScrollBars();
    if (!m_tree) return;
    PainterCanvas canvas(painter);
    // Drawn from the formula's own origin without any scroll offset; paintEvent cuts out the
    // visible part afterwards.
    m_tree->Draw(canvas, {0, 0, m_treeRect.width(), m_treeRect.height()}, true);
}

void CFormulaCtrl::paintEvent(QPaintEvent*) {
    const QSize client = viewport()->size();
    if (m_tree) {
        auto measure = MakeMeasureCanvas();
        m_treeRect = m_tree->GetTreeRect(*measure);
    }
    // Drawn into a picture of the client and formula together, then the
    // part at the scroll positions is shown.
    const QSize whole(std::max(client.width(), m_treeRect.right), std::max(client.height(), m_treeRect.bottom));
    // The picture has to cover the whole viewport, since WA_OpaquePaintEvent leaves the background
    // to this code. A 300 by 200 client and a formula that reaches to 500 by 150 give a 500 by 200
    // picture.
    QImage buffer(whole.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    buffer.fill(palette().color(QPalette::Base));
    {
        QPainter g(&buffer);
        DrawTree(&g);
    }
    QPainter window(viewport());
    // Read after DrawTree, because the UpdateScrollBars call in it can shorten a range and so pull
    // a position back.
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    window.drawImage(QPoint(0, 0), buffer, QRect(scroll, client));
    if (m_hover && !m_readOnly && !m_edit) {
        QStyleOptionFocusRect frame;
        frame.initFrom(viewport());
        frame.rect = symbolRectOnWindow(m_hover);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &window, viewport());
    }
    // The painter is ended before placeEdit moves a child widget of the same viewport.
    window.end();
    placeEdit();
}

void CFormulaCtrl::placeEdit() {
    if (!m_edit) return;
    const QRect r = symbolRectOnWindow(m_edit->node()).adjusted(-10, -2, 10, 2);
    // This runs at the end of each paint, so an unchanged position is left alone; moving the edit
    // would ask for further painting.
    if (m_edit->geometry() != r) m_edit->setGeometry(r);
}

void CFormulaCtrl::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

// paintEvent reads the bar positions itself, so the distances are not needed. It also moves an
// open edit along with its node.
void CFormulaCtrl::scrollContentsBy(int, int) { viewport()->update(); }

void CFormulaCtrl::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) return;
    QScrollBar* bar = verticalScrollBar();
    const int steps = m_wheelLines * delta / 120;
    bar->setValue(bar->value() - steps * kLine);
    e->accept();
}

void CFormulaCtrl::mouseMoveEvent(QMouseEvent* e) {
    if (m_readOnly || m_edit) return;
    CNode* n = nodeAt(e->position().toPoint());
    if (n != m_hover) {
        m_hover = n;
        viewport()->update();
    }
    if ((e->buttons() & Qt::LeftButton) && m_draggable && m_leftDown) {
        // Cleared before the drag starts, because the drag runs its own event loop and the mouse
        // release ends there. One press thus starts at most one drag.
        m_leftDown = false;
        StartDrag();
    }
}

void CFormulaCtrl::mousePressEvent(QMouseEvent* e) {
    if (m_readOnly || !m_tree || e->button() != Qt::LeftButton) return;
    // An open edit loses the focus here and ends itself, before the selection is changed below.
    setFocus(Qt::MouseFocusReason);
    m_leftDown = true;
    CNode* n = nodeAt(e->position().toPoint());
    // Tested before SetSelection, so that a press which only now selects the node does not count
    // as a press on a selected one.
    if (n && n == m_tree->GetSelectedNode()) m_clickedSelected = true;
    // A selected node that can be dragged keeps its selection, so a subtree picked by double click
    // (part 2) can be pulled away whole. In other cases the node is selected with part 1, and only
    // a leaf becomes draggable.
    if (!m_draggable || n != m_tree->GetSelectedNode()) {
        m_tree->SetSelection(n, 1);
        m_draggable = n && n->IsLeaf();
        viewport()->update();
    }
}

void CFormulaCtrl::mouseReleaseEvent(QMouseEvent* e) {
    m_leftDown = false;
    if (m_readOnly || !m_tree || e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    CNode* n = nodeAt(e->position().toPoint());
    // Opening waits for the release, which leaves the press free to turn into a drag.
    if (n && n == m_tree->GetSelectedNode() && (n->GetFlags() & CNode::TypeInPlace) && m_clickedSelected) {
        openEdit(n, 35);
        m_clickedSelected = false;
    }
    viewport()->update();
}

void CFormulaCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (m_readOnly || !m_tree || e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    m_tree->SetSelection(nodeAt(e->position().toPoint()), 2);
    m_draggable = true;
    viewport()->update();
}

bool CFormulaCtrl::event(QEvent* e) {
    // Arrow keys and Tab-like keys stay with the control, not the dialog.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Just the five keys listed are taken here, and only as a KeyPress. A ShortcutOverride
        // goes on to the base class.
        if (e->type() == QEvent::KeyPress &&
            (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Up ||
             k->key() == Qt::Key_Down || k->key() == Qt::Key_Delete)) {
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void CFormulaCtrl::keyPressEvent(QKeyEvent* e) {
    if (!m_tree) return;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int key = e->key();
    if (!m_readOnly) {
        // Ctrl combinations end in this block, handled or not. In read-only mode all of this is
        // skipped, and the arrow keys reach the scroll area, which scrolls with them.
        if (ctrl) {
            if (key == Qt::Key_C || key == Qt::Key_Insert) Copy();
            else if (key == Qt::Key_X) Cut();
            else if (key == Qt::Key_V) Paste();
            else if (key == Qt::Key_A) SelectAll();
            return;
        }
        if ((e->modifiers() & Qt::ShiftModifier) && key == Qt::Key_Insert) {
            Paste();
            return;
        }
        CNode* sel = m_tree->GetSelectedNode();
        switch (key) {
        // Right and Left step down to that child and Up goes to the parent, each keeping the
        // selected part. Where no such node exists, the selection stays.
        case Qt::Key_Right:
            if (sel && sel->GetRight()) m_tree->SetSelection(sel->GetRight(), m_tree->GetSelectionPart());
            viewport()->update();
            return;
        case Qt::Key_Left:
            if (sel && sel->GetLeft()) m_tree->SetSelection(sel->GetLeft(), m_tree->GetSelectionPart());
            viewport()->update();
            return;
        case Qt::Key_Up:
            if (CNode* parent = sel ? m_tree->FindParent(sel) : nullptr)
                m_tree->SetSelection(parent, m_tree->GetSelectionPart());
            viewport()->update();
            return;
        case Qt::Key_Down: return;
        case Qt::Key_Space:
            if (sel) m_tree->SetSelectionPart(m_tree->GetSelectionPart() == 2 ? 1 : 2);
            viewport()->update();
            return;
        case Qt::Key_Delete:
            // An inner node must be selected with its subtree (part 2), while a leaf can go with
            // part 1 too. The root and nodes without the Deletable flag stay.
            if (sel && sel != m_tree->GetRoot() && (m_tree->GetSelectionPart() == 2 || sel->IsLeaf()) &&
                (sel->GetFlags() & CNode::Deletable)) {
                closeEdit();
                m_tree->ReplaceWithNewNode(sel, QStringLiteral("NT_PLACEHOLDER"));
                m_tree->ApplyFormat(nullptr);
                emit endLabelEdit(controlId());
                redrawNow();
            }
            return;
        default: break;
        }
    }
    // Typing starts on a letter or a digit (keypad keys included).
    const QString typed = e->text();
    const bool typingKey = typed.size() == 1 && typed.at(0).isLetterOrNumber() && !ctrl;
    CNode* sel = m_tree->GetSelectedNode();
    if (typingKey && sel) {
        if (isPlaceholder(sel)) {
            sel = m_tree->ChangeNodeKind(sel, QStringLiteral("NT_VARIABLE"));
            if (!sel) return;
            // The edit takes its font and opening text from the node, so the new variable is
            // formatted before openEdit is called.
            m_tree->ApplyFormat(nullptr);
            redrawNow();
        }
        if (sel->GetFlags() & CNode::TypeInPlace) {
            sel->SetFlags(sel->GetFlags() | CNode::SymbolHidden);
            openEdit(sel, typed.at(0).unicode());
        }
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void CFormulaCtrl::openEdit(CNode* node, int code) {
    // Ending an earlier edit clears SymbolHidden on its node, which may be this same one, so the
    // flag is set only after that.
    closeEdit();
    node->SetFlags(node->GetFlags() | CNode::SymbolHidden);
    auto* edit = new CFormulaInPlaceEdit(this, node, code);
    m_edit = edit;
    connect(edit, &CFormulaInPlaceEdit::editEnded, this, &CFormulaCtrl::onEditEnded);
    // The layout is renewed with the edit's text before the edit is placed and shown, so that it
    // appears where it belongs.
    redrawNow();
    placeEdit();
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
}

void CFormulaCtrl::closeEdit() {
    // The signal is delivered directly, so onEditEnded has already run, with its checkpoint and
    // redraw, when this returns.
    if (m_edit) m_edit->finish();
}

void CFormulaCtrl::onEditEnded() {
    // The QPointer would become null only with the deferred deletion. Until then, paints and slots
    // would take the edit for open.
    m_edit = nullptr;
    // Sent for each edit that ends, even one left with Escape or without a change.
    emit endLabelEdit(controlId());
    if (m_tree) {
        m_tree->SetSelectionPart(1);
        m_tree->CheckPoint();
    }
    redrawNow();
}

// --- clipboard and drag and drop ----------------------------------------------------------

QMimeData* CFormulaCtrl::CreateDataSource() const {
    if (!m_tree || !m_tree->GetSelectedNode()) return nullptr;
    CBinTree part;
    // The selection is copied into a tree of its own because Store writes a whole tree.
    part.SetRoot(part.CopyNode(m_tree->GetSelectedNode(), true));
    auto* data = new QMimeData;
    data->setData(QLatin1String(kFormulaMimeFormat), part.Store());
    return data;
}

bool CFormulaCtrl::PasteAt(CNode* node, const QMimeData* data) {
    if (!m_tree || !node || !data || !data->hasFormat(QLatin1String(kFormulaMimeFormat))) return false;
    if (!m_tree->FindParent(node)) return false; // the root is never replaced
    const QByteArray bytes = data->data(QLatin1String(kFormulaMimeFormat));
    if (bytes.isEmpty() || bytes.size() > kMaxDataBytes) {
        qCWarning(formulaLog) << "formula data of" << bytes.size() << "bytes refused";
        return false;
    }
    CBinTree part;
    // Up to this check the formula is untouched, so empty, oversized or unreadable data leaves it
    // as it was.
    if (!part.Load(bytes) || !part.GetRoot()) return false;
    CNode* root = part.GetRoot();
    // Taken out of the temporary tree first, so that the two trees do not both hold the node.
    part.SetRoot(nullptr);
    closeEdit();
    if (m_hover == node) m_hover = nullptr;
    m_tree->ReplaceNode(node, root);
    m_tree->ApplyFormat(nullptr);
    redrawNow();
    return true;
}

void CFormulaCtrl::DeleteSelection() {
    if (m_readOnly || !m_tree) return;
    CNode* sel = m_tree->GetSelectedNode();
    // The root has no parent and is therefore kept. No checkpoint is set in this method; Cut sets
    // one after calling it.
    if (!sel || !m_tree->FindParent(sel)) return;
    closeEdit();
    if (m_hover == sel) m_hover = nullptr;
    m_tree->ReplaceWithNewNode(sel, QStringLiteral("NT_PLACEHOLDER"));
    m_tree->ApplyFormat(nullptr);
    redrawNow();
}

void CFormulaCtrl::Copy() {
    // The clipboard takes ownership of the data object, so it is not deleted here.
    if (QMimeData* data = CreateDataSource()) QApplication::clipboard()->setMimeData(data);
}

void CFormulaCtrl::Cut() {
    if (m_readOnly) return;
    QMimeData* data = CreateDataSource();
    if (!data) return;
    QApplication::clipboard()->setMimeData(data);
    // With the root selected this removes nothing, and the cut amounts to a copy.
    DeleteSelection();
    m_tree->CheckPoint();
}

void CFormulaCtrl::Paste() {
    // Only a selected placeholder can be pasted over, so existing content is not lost to a paste.
    if (m_readOnly || !m_tree || !isPlaceholder(m_tree->GetSelectedNode())) return;
    if (PasteAt(m_tree->GetSelectedNode(), QApplication::clipboard()->mimeData())) m_tree->CheckPoint();
}

void CFormulaCtrl::SelectAll() {
    if (!m_tree) return;
    m_tree->SetSelection(m_tree->GetRoot(), 2);
    viewport()->update();
}

void CFormulaCtrl::StartDrag() {
    QMimeData* data = CreateDataSource();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec returns after the drop, so a drop in this same control has pasted its copy before the
    // original is deleted. A copy action leaves the original in place.
    if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::MoveAction) DeleteSelection();
}

bool CFormulaCtrl::acceptsDrop(const QMimeData* data, const QPoint& p) {
    if (m_readOnly || !data || !data->hasFormat(QLatin1String(kFormulaMimeFormat))) return false;
    CNode* n = nodeAt(p);
    if (n != m_hover) {
        // The hover node is updated even when the answer is no, and dropEvent takes its target
        // from it.
        m_hover = n;
        viewport()->update();
    }
    return isPlaceholder(n);
}

void CFormulaCtrl::dragEnterEvent(QDragEnterEvent* e) {
    if (m_readOnly || !e->mimeData() || !e->mimeData()->hasFormat(QLatin1String(kFormulaMimeFormat))) {
        e->ignore();
        return;
    }
    // Accepted for the whole window, so that moves over it keep arriving.
    acceptsDrop(e->mimeData(), e->position().toPoint());
    e->acceptProposedAction();
}

void CFormulaCtrl::dragMoveEvent(QDragMoveEvent* e) {
    if (!acceptsDrop(e->mimeData(), e->position().toPoint())) {
        // The answer holds for a single pixel, so that Qt asks again at the next position, where
        // another node may lie.
        e->ignore(QRect(e->position().toPoint(), QSize(1, 1)));
        return;
    }
    e->setDropAction((e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    e->accept(QRect(e->position().toPoint(), QSize(1, 1)));
}

void CFormulaCtrl::dragLeaveEvent(QDragLeaveEvent*) {}

void CFormulaCtrl::dropEvent(QDropEvent* e) {
    if (!acceptsDrop(e->mimeData(), e->position().toPoint())) {
        e->ignore();
        return;
    }
    // Not null here: acceptsDrop has just set it and found a placeholder.
    CNode* target = m_hover;
    // A subtree dropped on a placeholder inside itself would be deleted by the move.
    if (e->source() == this && m_tree->GetSelectedNode()) {
        // The walk starts at the target itself, so a selected placeholder dropped on itself is
        // refused as well.
        for (CNode* p = target; p; p = m_tree->FindParent(p))
            if (p == m_tree->GetSelectedNode()) {
                e->ignore();
                return;
            }
    }
    if (PasteAt(target, e->mimeData())) {
        m_tree->CheckPoint();
        // This action becomes the result of exec in the source, which decides there whether the
        // dragged subtree is deleted.
        e->setDropAction((e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

} // namespace kp::formula
