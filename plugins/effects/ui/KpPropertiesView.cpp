/*
 * Shows the interaction store as a two-level list and writes the user's edits back to it. Row i at
 * the top stands for entry i and carries its action 0; child k carries action k + 1, and
 * GetRowIndices does this conversion. Refill builds the rows from the store, while moves,
 * insertions and deletions change the list and the store separately, so both have to get matching
 * positions. After a move or insertion afterChange selects the affected row and reports the
 * selection, which must come last because listeners look up the store by the row's indices.
 * Pictures live in the model under small ids, and the rows hold just the ids.
 */
#include "plugins/effects/ui/KpPropertiesView.h"

#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpSelection.h"
#include "plugins/effects/ui/KpActionDialogs.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpEffectStrings.h"
#include "plugins/effects/ui/KpEffectVocabulary.h"
#include "plugins/effects/ui/KpStoreEdits.h"

#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(glamorelLog)

namespace kp::glamorel {

namespace {

constexpr int kListId = 4112;
constexpr int kPageInPicture = 32852;
constexpr int kColumnWidths[4] = {200, 260, 200, 260};
constexpr int kColumnCaptions[4] = {32846, 32847, 32848, 32849};

CKpInteractiveStore& store() { return GetInteractiveStore(); }

// An unknown stored name gives an empty cell text, not the raw name.
QString displayText(const QString& storedName) {
    const int32_t id = FindEffectIdByValueName(storedName);
    return id ? EffectString(id) : QString();
}

// The drop-down cells: the trigger list (column 2) and the action list with
// the expand button of the parameter dialogs (column 3); no typing.
class CEffectCellDelegate : public QStyledItemDelegate {
public:
    explicit CEffectCellDelegate(CPropertiesView* view) : QStyledItemDelegate(view), m_view(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (index.column() != 2 && index.column() != 3) return nullptr;
        auto* editor = new QWidget(parent);
        editor->setObjectName(QStringLiteral("CellEditor%1").arg(index.column()));
        editor->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* combo = new QComboBox(editor);
        combo->setObjectName(QStringLiteral("CellList"));
        combo->setEditable(false);
        for (int32_t id : index.column() == 2 ? TriggerListIds() : ActionListIds()) combo->addItem(EffectString(id), id);
        layout->addWidget(combo, 1);
        if (index.column() == 3) {
            auto* expand = new QToolButton(editor);
            expand->setObjectName(QStringLiteral("ExpandButton"));
            expand->setText(QStringLiteral("..."));
            // The editor can stay open while rows move, so the row is kept as a persistent index,
            // which follows its row and turns invalid when the row goes. Column 0 stands for the
            // whole row.
            QPersistentModelIndex row = index.siblingAtColumn(0);
            QObject::connect(expand, &QToolButton::clicked, m_view, [view = m_view, row] {
                if (row.isValid()) view->EditActionParameters(row);
            });
            layout->addWidget(expand);
        }
        // A pick is taken at once.
        QObject::connect(combo, &QComboBox::activated, editor, [this, editor] {
            // createEditor is const, but the delegate's signals are not, so the cast is needed to
            // emit them. commitData leads to setModelData and has to come before closeEditor,
            // which ends the editor.
            auto* self = const_cast<CEffectCellDelegate*>(this);
            emit self->commitData(editor);
            emit self->closeEditor(editor);
        });
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The entry is found by its shown text, not by id. A text that is not offered gives -1,
        // and the list then shows no selection.
        if (auto* combo = editor->findChild<QComboBox*>(QStringLiteral("CellList")))
            combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* combo = editor->findChild<QComboBox*>(QStringLiteral("CellList"));
        if (!combo || combo->count() == 0) return;
        // No selection counts as the first entry.
        const int picked = combo->currentIndex() < 0 ? 0 : combo->currentIndex();
        // The model has no part in the edit: the view gets the picked id and updates both the
        // store and the record.
        m_view->OnValueChanged(index, combo->itemData(picked).toInt());
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

private:
    CPropertiesView* m_view;
};

} // namespace

// --- model

QModelIndex CEffectListModel::index(int row, int column, const QModelIndex& parent) const {
    // Each index carries a pointer to its record. The tree has two levels: a parent that is itself
    // a child gets no rows. Records are held by unique_ptr, so their addresses stay the same when
    // the vectors around them grow or are reordered.
    if (column < 0 || column >= 4 || row < 0) return {};
    if (!parent.isValid()) return row < topCount() ? createIndex(row, column, m_top[size_t(row)].get()) : QModelIndex();
    CMessageRecord* top = recordOf(parent);
    if (!top || top->parent || row >= int(top->children.size())) return {};
    return createIndex(row, column, top->children[size_t(row)].get());
}

QModelIndex CEffectListModel::parent(const QModelIndex& child) const {
    CMessageRecord* record = recordOf(child);
    if (!record || !record->parent) return {};
    return indexOf(record->parent);
}

int CEffectListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return topCount();
    // By the convention of Qt's item models children hang under column 0, so the other columns
    // report none.
    if (parent.column() != 0) return 0;
    CMessageRecord* record = recordOf(parent);
    return record && !record->parent ? int(record->children.size()) : 0;
}

int CEffectListModel::columnCount(const QModelIndex&) const { return 4; }

QVariant CEffectListModel::data(const QModelIndex& index, int role) const {
    CMessageRecord* record = recordOf(index);
    if (!record) return {};
    // Every row has room for a 32 x 32 picture, with or without one: the
    // picture cells are where canvas items are dropped.
    if (role == Qt::SizeHintRole) return QSize(0, 36);
    switch (index.column()) {
    case 0:
    case 1: {
        const int picture = index.column() == 0 ? record->triggerPicture : record->resultPicture;
        // A negative id means no picture. Id 0 is the page-in picture and therefore valid, so the
        // test must not be written as greater than 0.
        if (role == Qt::DecorationRole && picture >= 0) return pictures.value(picture);
        if (role == Qt::UserRole) return picture;
        return {};
    }
    case 2:
        if (role == Qt::DisplayRole || role == Qt::EditRole) return record->triggerText;
        return {};
    case 3:
        if (role == Qt::DisplayRole || role == Qt::EditRole) return record->typeText;
        return {};
    default: return {};
    }
}

QVariant CEffectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= captions.size()) return {};
    return captions[section];
}

Qt::ItemFlags CEffectListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() >= 2) f |= Qt::ItemIsEditable;
    return f;
}

// With whole rows selected the view passes an index for each column, and just column 0 is counted.
// The payload lists positions among siblings, so a third child alone gives "2;". The drop code
// checks that the format is present and takes the moved row from the selection, not from these
// numbers.
QMimeData* CEffectListModel::mimeData(const QModelIndexList& indexes) const {
    auto* data = new QMimeData;
    QByteArray rows;
    for (const QModelIndex& index : indexes)
        if (index.column() == 0) rows += QByteArray::number(positionOf(recordOf(index))) + ';';
    data->setData(QString::fromLatin1(kMimeType), rows);
    return data;
}

// An index of another model gives null, because its internal pointer would not be a
// CMessageRecord.
CMessageRecord* CEffectListModel::recordOf(const QModelIndex& index) const {
    return index.isValid() && index.model() == this ? static_cast<CMessageRecord*>(index.internalPointer()) : nullptr;
}

// The position counts among the record's siblings, not over the whole list. The record is read for
// its parent, so a pointer to a destroyed record must not be passed; null gives -1.
int CEffectListModel::positionOf(const CMessageRecord* record) const {
    if (!record) return -1;
    const auto& siblings = const_cast<CEffectListModel*>(this)->siblingsOf(record);
    for (size_t k = 0; k < siblings.size(); ++k)
        if (siblings[k].get() == record) return int(k);
    return -1;
}

QModelIndex CEffectListModel::indexOf(const CMessageRecord* record, int column) const {
    const int row = positionOf(record);
    if (row < 0) return {};
    return createIndex(row, column, const_cast<CMessageRecord*>(record));
}

// A null record leads to the top-level vector, just as a top row does.
std::vector<std::unique_ptr<CMessageRecord>>& CEffectListModel::siblingsOf(const CMessageRecord* record) {
    return record && record->parent ? record->parent->children : m_top;
}

// Lists the rows as they appear when expanded. An entry with three actions followed by one with a
// single action gives positions 0, 1, 2 for the first and 3 for the second; canvas drops address
// rows by this position.
QList<CMessageRecord*> CEffectListModel::rowSequence() const {
    QList<CMessageRecord*> rows;
    for (const auto& top : m_top) {
        rows << top.get();
        for (const auto& child : top->children) rows << child.get();
    }
    return rows;
}

void CEffectListModel::clear() {
    beginResetModel();
    m_top.clear();
    endResetModel();
}

// Destroys the old records, so pointers to them held elsewhere are invalid afterwards. The parent
// pointers are set here again, whatever the caller put in them.
void CEffectListModel::replaceAll(std::vector<std::unique_ptr<CMessageRecord>> tops) {
    beginResetModel();
    m_top = std::move(tops);
    for (auto& top : m_top) {
        top->parent = nullptr;
        for (auto& child : top->children) child->parent = top.get();
    }
    endResetModel();
}

// The model takes ownership and returns a plain pointer that stays good until the record is
// removed. A position outside 0 to topCount() appends.
CMessageRecord* CEffectListModel::addTop(std::unique_ptr<CMessageRecord> record, int position) {
    CMessageRecord* r = record.get();
    r->parent = nullptr;
    if (position < 0 || position > topCount()) position = topCount();
    beginInsertRows({}, position, position);
    m_top.insert(m_top.begin() + position, std::move(record));
    endInsertRows();
    return r;
}

// The position counts children, so it is one less than the action's index in the store: action 3
// goes to position 2. Null is returned when the given row cannot have children.
CMessageRecord* CEffectListModel::addChild(CMessageRecord* top, std::unique_ptr<CMessageRecord> record, int position) {
    if (!top || top->parent) return nullptr;
    CMessageRecord* r = record.get();
    r->parent = top;
    const int n = int(top->children.size());
    if (position < 0 || position > n) position = n;
    beginInsertRows(indexOf(top), position, position);
    top->children.insert(top->children.begin() + position, std::move(record));
    endInsertRows();
    return r;
}

// Removing a top row destroys its children with it. The record is gone when this returns, so
// callers must take its indices beforehand.
void CEffectListModel::removeRecord(CMessageRecord* record) {
    const int row = positionOf(record);
    if (row < 0) return;
    beginRemoveRows(record->parent ? indexOf(record->parent) : QModelIndex(), row, row);
    auto& siblings = siblingsOf(record);
    siblings.erase(siblings.begin() + row);
    endRemoveRows();
}

// p names the gap the row goes into, counted before the move; a value out of range means the end.
// With four rows, moving row 1 to gap 3 passes 3 to beginMoveRows, while the insertion after the
// erase happens at 2. The record object itself is kept, so pointers to it stay good.
void CEffectListModel::moveRecord(CMessageRecord* record, int p) {
    const int x = positionOf(record);
    if (x < 0) return;
    auto& siblings = siblingsOf(record);
    const int n = int(siblings.size());
    if (p < 0 || p > n) p = n;
    const int destination = p; // the row it goes before, as the model's move counts
    if (x < p) --p;
    // The gaps directly before and after the row leave it where it is. Qt refuses such a move in
    // beginMoveRows, so it has to end here.
    if (p == x) return;
    const QModelIndex parent = record->parent ? indexOf(record->parent) : QModelIndex();
    beginMoveRows(parent, x, x, parent, destination);
    std::unique_ptr<CMessageRecord> taken = std::move(siblings[size_t(x)]);
    siblings.erase(siblings.begin() + x);
    siblings.insert(siblings.begin() + p, std::move(taken));
    endMoveRows();
}

// Swaps the parts that belong to an action. The trigger picture belongs to the entry and stays on
// its row, as do the children, so two actions can change places between a top row and a child
// without rebuilding the tree.
void CEffectListModel::swapContents(CMessageRecord* a, CMessageRecord* b) {
    if (!a || !b || a == b) return;
    std::swap(a->resultPicture, b->resultPicture);
    std::swap(a->triggerText, b->triggerText);
    std::swap(a->typeText, b->typeText);
    changed(a);
    changed(b);
}

void CEffectListModel::changed(CMessageRecord* record) {
    const QModelIndex first = indexOf(record, 0);
    if (first.isValid()) emit dataChanged(first, first.siblingAtColumn(3));
}

// --- list window

CEffectReportControl::CEffectReportControl(CPropertiesView* view) : QTreeView(view), m_view(view) {
    setObjectName(QStringLiteral("EffectReportControl"));
}

// The cast holds only as long as setModel gets a CEffectListModel, as setUpColumns does.
CEffectListModel* CEffectReportControl::listModel() const { return static_cast<CEffectListModel*>(model()); }

// Turns a row into store indices: i is the entry and j the action. A top row gives j = 0 and the
// child at position k gives k + 1, so the second child under the third top row gives 2 and 2. A
// null record gives false with the outputs untouched.
bool CEffectReportControl::GetRowIndices(const CMessageRecord* record, int* i, int* j) const {
    if (!record || !listModel()) return false;
    const CMessageRecord* top = record->parent ? record->parent : record;
    *i = listModel()->positionOf(top);
    *j = record->parent ? listModel()->positionOf(record) + 1 : 0;
    return *i >= 0 && *j >= 0;
}

bool CEffectReportControl::GetRowIndices(const QModelIndex& row, int* i, int* j) const {
    return GetRowIndices(listModel() ? listModel()->recordOf(row) : nullptr, i, j);
}

// The drag must come from this same widget, so rows of another effect list are refused even though
// their format matches.
bool CEffectReportControl::ownDrag(const QDropEvent* event) const {
    return event->source() == this && event->mimeData() &&
           event->mimeData()->hasFormat(QString::fromLatin1(CEffectListModel::kMimeType));
}

void CEffectReportControl::dragEnterEvent(QDragEnterEvent* event) {
    if (!ownDrag(event)) {
        event->ignore(); // other programs' data: not taken
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CEffectReportControl::dragMoveEvent(QDragMoveEvent* event) {
    if (!ownDrag(event)) {
        event->ignore();
        return;
    }
    // The base class keeps the drop indicator and the automatic scrolling going, but may reject
    // the position, so the event is accepted again after it.
    QTreeView::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Gives the column 0 index of the row under the point and whether the point is in its upper half.
// For a row with top 40 and height 36 the limit is 58: y = 58 is still above, 59 is below. An
// invalid result means there is nothing to drop on.
QModelIndex CEffectReportControl::dropTarget(QPoint point, bool* above) const {
    QModelIndex target = indexAt(point);
    CEffectListModel* m = listModel();
    if (!target.isValid() && m) {
        // Below all rows: the last row, in its lower half.
        const QList<CMessageRecord*> rows = m->rowSequence();
        if (rows.isEmpty()) return {};
        const QModelIndex last = m->indexOf(rows.last());
        const QRect r = visualRect(last);
        // No row was hit although the point is higher than the end of the last one, for instance
        // to the right of the columns: no target.
        if (point.y() < r.bottom()) return {};
        *above = false;
        return last;
    }
    if (!target.isValid()) return {};
    const QRect r = visualRect(target);
    *above = point.y() <= r.top() + r.height() / 2;
    return target.siblingAtColumn(0);
}

void CEffectReportControl::dropEvent(QDropEvent* event) {
    if (!ownDrag(event) || event->dropAction() != Qt::MoveAction) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::IgnoreAction); // the rows are moved here, not by the drag
    event->accept();
    // The base dropEvent is not called, so the drag state and the automatic scrolling it would end
    // are ended here.
    setState(NoState);
    stopAutoScroll();
    if (selectionModel()->selectedRows().isEmpty()) return;
    bool above = true;
    const QModelIndex target = dropTarget(event->position().toPoint(), &above);
    if (!target.isValid()) return;
    MoveSelectedRowTo(target, above);
}

// Moves the selected row to the gap above or below the target and makes the same move in the
// store. A top row dropped on a top row moves the whole entry; dropped on one of its own children
// it moves just its action 0. A child moves within its own entry. List positions of children are
// one lower than the store's action indices, which is why the paired calls differ by one.
// Combinations that are not allowed return before anything has changed.
void CEffectReportControl::MoveSelectedRowTo(const QModelIndex& targetIndex, bool above) {
    CEffectListModel* m = listModel();
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    CMessageRecord* source = selected.isEmpty() ? nullptr : m->recordOf(selected.first());
    CMessageRecord* target = m->recordOf(targetIndex);
    int si = 0, sj = 0, ti = 0, tj = 0;
    if (!source || !target || !GetRowIndices(source, &si, &sj) || !GetRowIndices(target, &ti, &tj)) return;
    CKpInteractiveStore& s = store();
    const CMessageRecord* focus = source;
    if (sj == 0) {
        CMessageRecord* targetTop = target->parent ? target->parent : target;
        if (tj == 0) {
            const int p = above ? ti : ti + 1;
            m->moveRecord(source, p);
            s.MoveActiveItem(si, p);
        } else if (ti != si) {
            // Onto another object's action row: only below its last action.
            if (above || tj != int(targetTop->children.size())) return;
            m->moveRecord(source, ti + 1);
            s.MoveActiveItem(si, ti + 1);
        } else if (tj == 1) {
            if (above) return;
            // The target is a child of the source, so the source has at least one child.
            CMessageRecord* first = source->children.front().get();
            // The top row cannot become a child, since it carries the trigger picture and the
            // children. Action 0 and action 1 trade contents instead: A, B, C becomes B, A, C, and
            // in the store action 0 goes into gap 2. The focus follows the content to the child.
            m->swapContents(source, first);
            s.MoveTarget(si, 0, 2);
            focus = first;
        } else {
            CMessageRecord* first = source->children.front().get();
            // First the dragged action sinks into the first child, then that child moves on. With
            // A, B, C, D and A dropped below C, the swap gives B, A, C, D and the move to child
            // gap 2 gives B, C, A, D. The store does it in one step, from 0 to gap 3.
            m->swapContents(source, first);
            m->moveRecord(first, above ? tj - 1 : tj);
            s.MoveTarget(si, 0, above ? tj : tj + 1);
            focus = first;
        }
    } else {
        if (ti != si) return; // another object's rows
        CMessageRecord* top = source->parent;
        if (tj == 0) {
            if (above) {
                if (sj == 1) {
                    m->swapContents(top, source);
                } else {
                    // The dragged action becomes the first child and then changes contents with
                    // the top row. Dropping D above A in A, B, C, D gives A, D, B, C and then D,
                    // A, B, C, which equals moving action 3 to gap 0 in the store.
                    m->moveRecord(source, 0);
                    m->swapContents(top, top->children.front().get());
                }
                s.MoveTarget(si, sj, 0);
                focus = top;
            } else {
                // Below the top row means first among the children, which is gap 1 in the store
                // because action 0 stays in the top row.
                m->moveRecord(source, 0);
                s.MoveTarget(si, sj, 1);
            }
        } else {
            m->moveRecord(source, above ? tj - 1 : tj);
            s.MoveTarget(si, sj, above ? tj : tj + 1);
        }
    }
    m_view->afterChange(focus);
}

// --- view

CPropertiesView::CPropertiesView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CPropertiesView"));
    // Must exist before setUpColumns, which hands it to the list and sets its captions.
    m_model = new CEffectListModel;
    m_model->setParent(this);
    const QImage insert = LoadEffectPicture(144);
    const QImage set = LoadEffectPicture(145);
    m_insertCursor = insert.isNull() ? QCursor(Qt::CrossCursor) : QCursor(QPixmap::fromImage(insert), 2, 2);
    m_setCursor = set.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(QPixmap::fromImage(set), 2, 2);
    // The dialogs opened in this view go through runDialog and the drop code reads the cursor
    // through cursorPosition, so assigning other functions replaces both.
    runDialog = [](QDialog* dialog) { return dialog->exec(); };
    cursorPosition = [] { return QCursor::pos(); };
    setUpColumns();
}

CPropertiesView::~CPropertiesView() = default;

// Runs again from Rebuild after a language change. The list widget and its connections are made
// just once; captions and column widths are set on each call, so widths changed by the user are
// reset.
void CPropertiesView::setUpColumns() {
    if (!m_list) {
        m_list = new CEffectReportControl(this);
        m_list->setProperty("kpControlId", kListId);
        m_list->setModel(m_model);
        m_list->setItemDelegate(new CEffectCellDelegate(this));
        // The branch and its indentation go to column 1, so the trigger pictures in column 0 stay
        // aligned at the left.
        m_list->setTreePosition(1);
        m_list->setIconSize(QSize(32, 32));
        // A cell opens its drop-down as soon as it becomes the current one. The picture columns
        // are not editable and so open nothing.
        m_list->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->setIndentation(12);
        m_list->setDragEnabled(true);
        m_list->setAcceptDrops(true);
        m_list->setDropIndicatorShown(true);
        m_list->setDragDropMode(QAbstractItemView::DragDrop);
        m_list->setDefaultDropAction(Qt::MoveAction);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_list->setSortingEnabled(false);
        m_list->setStyleSheet(QStringLiteral("QTreeView { gridline-color: rgb(0, 255, 0); }"));
        m_list->header()->setSectionsMovable(false);
        m_list->header()->setStretchLastSection(false);
        // Has to follow setModel, because that call gives the view a new selection model.
        QObject::connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                         [this] { emit selectionChanged(); });
    }
    QStringList captions;
    for (int id : kColumnCaptions) captions << EffectString(id);
    m_model->captions = captions;
    // The captions are a plain field, so the header learns of the new texts only through this
    // signal.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, 3);
    for (int c = 0; c < 4; ++c) m_list->setColumnWidth(c, kColumnWidths[c]);
}

void CPropertiesView::InitialUpdate() { Refill(); }

void CPropertiesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_list) m_list->setGeometry(0, 0, width(), height());
}

void CPropertiesView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_list) m_list->setFocus();
}

// Returns the id under which the picture is stored in the model, or -1 when there is none. The
// page-in picture has the fixed id 0 and shares one slot; rendered items count up from 1. The
// counter advances after the picture has loaded, so a failed load uses up no id. A picture of 200
// x 100 is squeezed to 32 x 32.
int CPropertiesView::LoadItemIcon(const QList<uint64_t>& items, bool pageInMark) {
    QImage picture;
    int id = -1;
    if (pageInMark) {
        picture = LoadEffectPicture(kPageInPicture);
        id = 0;
    } else {
        if (items.isEmpty()) return -1;
        const QString path = Services().renderItems ? Services().renderItems(items) : QString();
        if (path.isEmpty()) return -1;
        picture = QImage(path);
        id = m_nextPicture + 1;
    }
    if (picture.isNull()) return -1;
    if (id > 0) m_nextPicture = id;
    // Exactly 32 x 32 (the aspect is not kept), over transparent black.
    QImage thumb(32, 32, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    {
        QPainter p(&thumb);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, 32, 32), picture);
    }
    m_model->pictures.insert(id, QPixmap::fromImage(thumb));
    return id;
}

// The trigger picture belongs to the entry, so child rows are made without one. For the mode
// "enter" the page-in picture takes the place of a rendering of the trigger items.
std::unique_ptr<CMessageRecord> CPropertiesView::recordFor(const KpInteractiveItem* entry, const KpInteractiveAction& action,
                                                           bool top) {
    auto record = std::make_unique<CMessageRecord>();
    if (top && entry && !entry->triggerIds.isEmpty()) {
        const bool pageIn = action.activeMode == u"enter";
        record->triggerPicture = LoadItemIcon(entry->triggerIds, pageIn);
    }
    record->triggerText = displayText(action.activeMode);
    record->typeText = displayText(action.interactiveType);
    record->resultPicture = LoadItemIcon(action.targetIds, false);
    return record;
}

// Rebuilds the list from the store. The old records are destroyed and the selection is lost, so
// callers must not keep record pointers across this call.
bool CPropertiesView::Refill() {
    if (!m_list) return false;
    // Until replaceAll runs, the old rows refer to picture ids that are already cleared or reused,
    // so painting is held back.
    m_list->setUpdatesEnabled(false);
    m_nextPicture = 0;
    m_model->pictures.clear();
    std::vector<std::unique_ptr<CMessageRecord>> rows;
    const QList<KpInteractiveItem>& records = store().records;
    // An empty store still shows one row, marked as placeholder, so that there is a cell to drop
    // canvas items on. It has no entry behind it, and methods that change the store test for that.
    if (records.isEmpty()) {
        auto placeholder = std::make_unique<CMessageRecord>();
        placeholder->placeholder = true;
        placeholder->triggerText = EffectString(32850);
        placeholder->typeText = EffectString(32878);
        rows.push_back(std::move(placeholder));
    } else {
        rows.reserve(size_t(records.size()));
        for (const KpInteractiveItem& entry : records) {
            std::unique_ptr<CMessageRecord> top;
            // An entry without actions still gets a top row, otherwise the rows after it would no
            // longer match their store index.
            if (entry.actions.isEmpty()) {
                top = std::make_unique<CMessageRecord>();
                if (!entry.triggerIds.isEmpty()) top->triggerPicture = LoadItemIcon(entry.triggerIds, false);
            } else {
                top = recordFor(&entry, entry.actions.first(), true);
            }
            // Starts at 1 because action 0 is already in the top row; three actions give one top
            // row and two children.
            for (qsizetype k = 1; k < entry.actions.size(); ++k) {
                std::unique_ptr<CMessageRecord> child = recordFor(nullptr, entry.actions[k], false);
                child->parent = top.get();
                top->children.push_back(std::move(child));
            }
            rows.push_back(std::move(top));
        }
    }
    m_model->replaceAll(std::move(rows));
    m_list->expandAll();
    m_list->setUpdatesEnabled(true);
    // A model reset clears the selection without a signal from the selection model, so the change
    // is reported by hand.
    emit selectionChanged();
    return true;
}

void CPropertiesView::Rebuild() {
    if (!m_list) return;
    // An open drop-down still has texts in the former language and belongs to a record that
    // clear() destroys, so it is closed first.
    if (QWidget* editor = m_list->indexWidget(m_list->currentIndex())) editor->close();
    m_model->clear();
    setUpColumns();
    Refill();
}

// The pointer leads into the store's own list and is good only until that list changes. Code that
// opens a dialog in between keeps the action's uuid and looks it up again. Null is returned for
// the placeholder row.
KpInteractiveAction* CPropertiesView::GetActionAt(int i, int j) const {
    QList<KpInteractiveItem>& records = store().records;
    if (i < 0 || j < 0 || i >= records.size() || j >= records[i].actions.size()) return nullptr;
    return &records[i].actions[j];
}

CMessageRecord* CPropertiesView::firstSelected() const {
    if (!m_list || !m_list->selectionModel()) return nullptr;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->recordOf(rows.first());
}

// The outputs are written only on success, so a caller's initial values survive when nothing is
// selected.
bool CPropertiesView::firstSelectedIndices(int32_t* i, int32_t* j) const {
    int a = 0, b = 0;
    if (!m_list || !m_list->GetRowIndices(firstSelected(), &a, &b)) return false;
    *i = a;
    *j = b;
    return true;
}

void CPropertiesView::focusRecord(const CMessageRecord* record) {
    const QModelIndex index = m_model->indexOf(record);
    if (!index.isValid() || !m_list->selectionModel()) return;
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A row that has just received its first child may be collapsed, so the tree is expanded before
// the focus is set. The closing signal is sent even if the same record stays selected, since its
// indices may have changed and the selection model would not report that. Call it after both the
// list and the store have been updated.
void CPropertiesView::afterChange(const CMessageRecord* focus) {
    m_list->expandAll();
    if (focus) focusRecord(focus);
    m_list->viewport()->update();
    emit selectionChanged();
}

// Asks for the text parameter of an action. The value is the start text going in and is replaced
// only when the dialog is accepted; Cancel and ids without a text dialog give false and leave it
// alone. The slide dialog takes its start from pageText but answers in slideValue, so it cannot
// share the common path below.
bool CPropertiesView::textDialog(int32_t id, QString* value) {
    std::unique_ptr<QDialog> dialog;
    switch (id) {
    case 32895: dialog = std::make_unique<CFileDlg>(); break;
    case 32896: dialog = std::make_unique<CWebDlg>(); break;
    case 32900: dialog = std::make_unique<CCmdDlg>(); break;
    case 32897: {
        auto go = std::make_unique<CGotoSlideDlg>(EffectApplication());
        go->pageText = *value;
        if (runDialog(go.get()) != QDialog::Accepted) return false;
        *value = go->slideValue;
        return true;
    }
    default: return false;
    }
    // The three dialogs that reach this point must derive from CTextValueDlg, as the cast does not
    // check it.
    auto* text = static_cast<CTextValueDlg*>(dialog.get());
    text->value = *value;
    if (runDialog(text) != QDialog::Accepted) return false;
    *value = text->value;
    return true;
}

// Takes a pick from a cell's drop-down. The store gets the stored name, the record gets the
// display text, and the signal lets listeners test their rules again, since a new action type can
// change whether Preview is possible.
void CPropertiesView::OnValueChanged(const QModelIndex& cell, int32_t pickedId) {
    int i = 0, j = 0;
    if (!m_list->GetRowIndices(cell, &i, &j)) return;
    KpInteractiveAction* action = GetActionAt(i, j);
    if (!action) return; // the placeholder row, a row without record
    // Columns other than 2 and 3 get an empty list, so a pick for them is refused, as is an id
    // that the cell's own list does not offer.
    const QList<int32_t>& offered = cell.column() == 2 ? TriggerListIds() : cell.column() == 3 ? ActionListIds() : QList<int32_t>();
    if (!offered.contains(pickedId) || pickedId < 32850 || pickedId > 32900) return;
    const uint64_t key = action->uuid;
    const QString stored = EffectStoredName(pickedId);
    CMessageRecord* record = m_model->recordOf(cell);
    if (cell.column() == 2) {
        if (KpInteractiveAction* a = store().GetActionByUuid(key)) a->activeMode = stored;
        record->triggerText = EffectString(pickedId);
    } else {
        if (KpInteractiveAction* a = store().GetActionByUuid(key)) a->interactiveType = stored;
        record->typeText = EffectString(pickedId);
        if (pickedId == 32895 || pickedId == 32896 || pickedId == 32897 || pickedId == 32900) {
            // The type is already stored at this point. The dialog runs an event loop in which the
            // store can change, so the action is looked up by uuid once more before its
            // reservation is written.
            KpInteractiveAction* a = store().GetActionByUuid(key);
            QString value = a ? a->reservation : QString();
            // Cancel keeps the new type and the old reservation.
            if (textDialog(pickedId, &value))
                if (KpInteractiveAction* again = store().GetActionByUuid(key)) again->reservation = value;
        }
    }
    m_model->changed(record);
    emit selectionChanged();
}

// Opens the parameter dialog that fits the action's type, for the given row or, with an invalid
// index, for the selected one. The type and the trigger stay as they are, and a cancelled dialog
// changes nothing.
void CPropertiesView::EditActionParameters(const QModelIndex& row) {
    CMessageRecord* record = row.isValid() ? m_model->recordOf(row) : firstSelected();
    int i = 0, j = 0;
    if (!m_list->GetRowIndices(record, &i, &j)) return;
    KpInteractiveAction* action = GetActionAt(i, j);
    if (!action) return;
    const uint64_t key = action->uuid;
    // The stored type with "ID_" in front is looked up as a command name: "ACTION_SHOW" is
    // searched as "ID_ACTION_SHOW". An unknown type gives 0, which matches neither range below, so
    // no dialog opens.
    const int32_t id = FindEffectIdByCommandName(QStringLiteral("ID_") + action->interactiveType);
    if (id >= 32878 && id <= 32894) {
        CPropertySetDlg dialog;
        dialog.speed = action->speed;
        dialog.ratio = action->scale;
        // Of the ids in this range, 32880 alone sets the flag.
        dialog.ratioFlag = id == 32880 ? 1 : 0;
        if (runDialog(&dialog) != QDialog::Accepted) return;
        // The pointer taken before the dialog may no longer be good, so the action is found again
        // by its uuid. If it has gone meanwhile, the input is dropped.
        if (KpInteractiveAction* a = store().GetActionByUuid(key)) {
            a->speed = dialog.speed;
            a->scale = dialog.ratio;
        }
    } else if (id == 32895 || id == 32896 || id == 32897 || id == 32900) {
        QString value = action->reservation;
        if (!textDialog(id, &value)) return;
        if (KpInteractiveAction* a = store().GetActionByUuid(key)) a->reservation = value;
    }
}

void CPropertiesView::AddPageInTrigger() {
    // Loaded first, so that a missing picture ends the command before the list or the store has
    // changed.
    const int picture = LoadItemIcon({}, true);
    if (picture < 0) return;
    CKpInteractiveStore& s = store();
    // With an empty store the list holds just the placeholder, which has to go before the first
    // real row. The selection goes with it, so the position below becomes 0.
    if (s.records.isEmpty()) m_model->clear();
    auto record = std::make_unique<CMessageRecord>();
    record->triggerPicture = picture;
    record->triggerText = EffectString(32852);
    record->typeText = EffectString(32878);
    int position = m_model->topCount();
    int i = 0, j = 0;
    // For a selected child i is its entry, so the new entry goes after the whole object and not
    // between its actions: a selection at 1 and 2 gives position 2. List and store use the same
    // position.
    if (m_list->GetRowIndices(firstSelected(), &i, &j)) position = i + 1;
    CMessageRecord* added = m_model->addTop(std::move(record), position);
    KpInteractiveItem entry;
    entry.uuid = NewInteractionStamp();
    KpInteractiveAction action = NewInteractionAction();
    action.activeMode = QStringLiteral("enter");
    entry.actions << action;
    s.InsertActiveItem(entry, position);
    afterChange(added);
}

void CPropertiesView::DeleteSelected() {
    if (!m_list->selectionModel()) return;
    QList<CMessageRecord*> rows;
    // The records are collected first because removing a row changes the selection being read.
    // Their indices are worked out in the loop, when they match the current list.
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) rows << m_model->recordOf(index);
    for (CMessageRecord* record : rows) {
        int i = 0, j = 0;
        if (!m_list->GetRowIndices(record, &i, &j)) continue;
        if (record->placeholder) continue; // the placeholder stands for no data
        // Rows past the store's end (changed behind the list) erase nothing.
        if (i < store().records.size()) {
            // A child row erases its one action. A top row erases the whole entry with its
            // remaining actions, and removeRecord takes the children out of the list in the same
            // way.
            if (j != 0) store().EraseTarget(i, j);
            else store().EraseActiveItem(i);
        }
        m_model->removeRecord(record);
    }
    // The last entry is gone, so Refill brings back the placeholder row.
    if (m_model->topCount() == 0) Refill();
    emit selectionChanged();
}

void CPropertiesView::PreviewSelected() {
    int32_t i = 0, j = 0;
    if (!firstSelectedIndices(&i, &j)) return;
    // The event carries the entry and action index as text, so the first child of the third entry
    // gives "2;1".
    if (Services().raiseEvent) Services().raiseEvent(QStringLiteral("OnPerviewTarget"), QStringLiteral("%1;%2").arg(i).arg(j), -1);
}

// A top row moves its whole entry, a child moves one action within its entry. List and store are
// each moved by one step.
void CPropertiesView::MoveSelectedUp() {
    CMessageRecord* record = firstSelected();
    int i = 0, j = 0;
    if (!m_list->GetRowIndices(record, &i, &j) || record->placeholder) return;
    const CMessageRecord* focus = record;
    if (j == 0) {
        if (i == 0) return;
        m_model->moveRecord(record, i - 1);
        store().MoveActiveItemUp(i);
    } else if (j == 1) {
        // Action 1 goes up into the top row, which has to stay because it carries the entry, so
        // the two rows trade contents. The focus goes to the parent, where the moved action now
        // is.
        m_model->swapContents(record, record->parent);
        focus = record->parent;
        store().MoveTargetUp(i, 1);
    } else {
        // Action j is the child at position j - 1 and goes before the one at j - 2. For j = 3 that
        // is child 2 moving to gap 1.
        m_model->moveRecord(record, j - 2);
        store().MoveTargetUp(i, j);
    }
    afterChange(focus);
}

void CPropertiesView::MoveSelectedDown() {
    CMessageRecord* record = firstSelected();
    int i = 0, j = 0;
    if (!m_list->GetRowIndices(record, &i, &j) || record->placeholder) return;
    if (j == 0) {
        if (i + 1 >= m_model->topCount()) return;
        // The target is the gap behind the next row. Gap i + 1 would be the row's own lower edge,
        // which moveRecord treats as no move.
        m_model->moveRecord(record, i + 2);
        store().MoveActiveItemDown(i);
    } else {
        // The last child has j equal to the number of children, so there is nothing below it
        // within the entry.
        if (j == int(record->parent->children.size())) return;
        // Action j is child j - 1, and the gap behind the next child is j + 1. For j = 1, child 0
        // goes to gap 2 and ends up as child 1.
        m_model->moveRecord(record, j + 1);
        store().MoveTargetDown(i, j);
    }
    afterChange(record);
}

// --- canvas drops

bool CPropertiesView::CollectSelectionNetIds(IUnknown* selection, QList<uint64_t>* ids) {
    kp::ComPtr<IKpSelection> s = kp::query<IKpSelection>(selection);
    if (!s || !ids) return false;
    LONG count = 0;
    if (FAILED(s->Count(&count)) || count <= 0) return false;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(s->GetItemRange(range.put())) || !range) return false;
    ids->clear();
    for (LONG k = 0; k < count; ++k) {
        kp::ComPtr<IKpPrimitiveItem> item;
        uint64_t netId = 0;
        if (SUCCEEDED(range->GetItem(KpVariant::fromInt(int32_t(k)), item.put())) && item && SUCCEEDED(item->get_NetID(&netId)) &&
            netId != 0)
            ids->append(netId);
    }
    return !ids->isEmpty();
}

// Finds the cursor's place in the list from its screen position, as the canvas drag passes no
// point. The result is in viewport coordinates, which indexAt expects.
bool CPropertiesView::cellPoint(QPoint* viewportPoint) const {
    if (!m_list || !m_list->isVisible()) return false;
    const QPoint screen = cursorPosition();
    QWidget* viewport = m_list->viewport();
    const QRect area(m_list->mapToGlobal(QPoint(0, 0)), m_list->size());
    if (!area.contains(screen)) {
        qCDebug(glamorelLog) << "effect list: the cursor" << screen << "is outside the list" << area;
        return false;
    }
    QWidget* under = QApplication::widgetAt(screen);
    // Another widget of this application may cover the list, and then the drop is not meant for
    // it. An open cell editor is inside the list and counts as part of it. A null result names no
    // such widget and is accepted.
    if (under && under != viewport && under != m_list && !m_list->isAncestorOf(under)) {
        qCDebug(glamorelLog) << "effect list: the window under the cursor is" << under;
        return false;
    }
    *viewportPoint = viewport->mapFromGlobal(screen);
    return true;
}

// Decides between inserting a new row and replacing the picture of the cell. valid tells whether
// the point is on a picture cell at all, so a false result alone does not mean that the drop is
// refused. Both the drag feedback and the drop ask here, so the cursor shows what the drop will
// do.
bool CPropertiesView::dropWouldInsert(QPoint point, bool* valid, QModelIndex* cellOut) const {
    *valid = false;
    if (m_model->topCount() == 0) return false;
    const QModelIndex cell = m_list->indexAt(point);
    CMessageRecord* record = m_model->recordOf(cell);
    if (!record || (cell.column() != 0 && cell.column() != 1)) return false;
    *valid = true;
    if (cellOut) *cellOut = cell;
    const QRect r = m_list->visualRect(cell);
    // For a cell with top 100 and height 36, bottom is 135 and mid is 135 - 17 = 118, so y = 119
    // is the first point of the lower half.
    const int mid = r.bottom() - (r.bottom() - r.top()) / 2;
    const int picture = cell.column() == 0 ? record->triggerPicture : record->resultPicture;
    // A trigger-object cell without picture inserts unless the row stands for no data.
    const bool rowTest = cell.column() == 0 && !record->placeholder;
    // The upper half sets the cell. In the lower half a cell with a picture inserts, while an
    // empty result cell is filled first.
    return point.y() > mid && (picture >= 0 || rowTest);
}

int CPropertiesView::SelectionDragFeedback(IUnknown*) {
    QPoint point;
    if (!cellPoint(&point)) return 0;
    // Puts back the arrow before the test, so that the insert or set cursor does not remain when
    // the drag leaves the picture cells.
    m_list->viewport()->setCursor(Qt::ArrowCursor);
    bool valid = false;
    const bool insert = dropWouldInsert(point, &valid, nullptr);
    if (!valid) {
        qCDebug(glamorelLog) << "effect list: no picture cell at" << point;
        return 0;
    }
    // The selection itself is not looked at during the drag, so the drop can still be refused when
    // it yields no ids.
    m_list->viewport()->setCursor(insert ? m_insertCursor : m_setCursor);
    return 2;
}

// Returns 10 when the items were taken and 0 when nothing was changed. The ids are read before the
// list is touched, so a selection without usable items leaves it as it was.
int CPropertiesView::DropSelection(IUnknown* selection) {
    QPoint point;
    if (!cellPoint(&point) || !selection) return 0;
    kp::ComPtr<IUnknown> held(selection); // held for the call
    bool valid = false;
    QModelIndex cell;
    const bool insert = dropWouldInsert(point, &valid, &cell);
    if (!valid) return 0;
    QList<uint64_t> ids;
    if (!CollectSelectionNetIds(selection, &ids)) return 0;
    m_list->viewport()->unsetCursor();
    // The insert and set methods address a row by its place in the expanded list, so the cell is
    // converted to that count.
    const int position = int(m_model->rowSequence().indexOf(m_model->recordOf(cell)));
    const bool done = insert ? InsertDroppedItems(position, cell.column(), ids) : SetDroppedItems(position, cell.column(), ids);
    return done ? 10 : 0;
}

// The row at a position of the row sequence, its indices and the picture of
// the dropped items; false for another column, no row or no picture.
bool CPropertiesView::dropRow(int rowPosition, int column, const QList<uint64_t>& ids, DropRow* at) {
    if (column != 0 && column != 1) return false;
    const QList<CMessageRecord*> rows = m_model->rowSequence();
    if (rowPosition < 0 || rowPosition >= rows.size()) return false;
    at->row = rows[rowPosition];
    if (!m_list->GetRowIndices(at->row, &at->i, &at->j)) return false;
    // Done last, after the row has been found, and before list or store change. A failed rendering
    // therefore leaves both as they were.
    at->picture = LoadItemIcon(ids, false);
    return at->picture >= 0;
}

// A drop in column 0 makes a new entry after the one the row belongs to, even when the row is a
// child. A drop in column 1 makes a new action right after the row's own action.
bool CPropertiesView::InsertDroppedItems(int rowPosition, int column, const QList<uint64_t>& ids) {
    DropRow at;
    if (!dropRow(rowPosition, column, ids, &at)) return false;
    CMessageRecord* row = at.row;
    const int i = at.i, j = at.j, picture = at.picture;
    auto record = std::make_unique<CMessageRecord>();
    CMessageRecord* added = nullptr;
    if (column == 0) {
        record->triggerPicture = picture;
        added = m_model->addTop(std::move(record), i + 1);
        InsertNewTrigger(store(), i + 1, ids);
    } else {
        record->resultPicture = picture;
        CMessageRecord* top = row->parent ? row->parent : row;
        // The new action has index j + 1 in the store and so child position j. Dropped on the row
        // with j = 2 it becomes action 3 and child 2; on a top row it becomes action 1 and child
        // 0.
        added = m_model->addChild(top, std::move(record), j);
        InsertNewAction(store(), i, j + 1, ids);
    }
    afterChange(added);
    return true;
}

// Replaces the items of an existing cell: those that trigger the entry in column 0, or the targets
// of one action in column 1. No row is added, so the selection stays.
bool CPropertiesView::SetDroppedItems(int rowPosition, int column, const QList<uint64_t>& ids) {
    DropRow at;
    if (!dropRow(rowPosition, column, ids, &at)) return false;
    CMessageRecord* row = at.row;
    const int i = at.i, j = at.j, picture = at.picture;
    // Trigger items belong to the entry, so a drop on column 0 of a child changes the top row.
    CMessageRecord* changed = column == 0 ? (row->parent ? row->parent : row) : row;
    (column == 0 ? changed->triggerPicture : changed->resultPicture) = picture;
    m_model->changed(changed);
    CKpInteractiveStore& s = store();
    // The placeholder is the sole row at that time, so i is 0 and the entry made at position 0 is
    // the one the ids go to below. Clearing the mark lets the row be moved and deleted like
    // others.
    if (s.records.isEmpty()) {
        // The placeholder row: its entry is made first.
        InsertNewTrigger(s, 0, {});
        changed->placeholder = false;
    }
    if (column == 0) s.SetActiveItemIds(i, ids);
    else s.SetTargetIds(i, j, ids);
    m_list->viewport()->update();
    return true;
}

} // namespace kp::glamorel
