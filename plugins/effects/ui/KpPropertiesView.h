// The effect list: the interactions of the current slide as a two-level
// table. Each trigger object (or page trigger) is a top-level row showing
// its first action; its further actions are child rows. Four columns: the
// trigger object's picture, the result objects' picture (the tree column),
// the trigger ("Click", ...) and the interactive action ("Fly in", ...),
// the last two picked from drop-down lists. Every edit goes straight into
// the interaction store together with the rows, without a refill; rows are
// reordered with Up and Down or by dragging them, and canvas items dropped
// on a picture cell become a trigger object or an action's result objects.
#pragma once

#include "plugins/effects/education/KpInteractiveStore.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

struct IUnknown;

namespace kp::glamorel {

// One row: its two picture ids (-1: none) and two texts; top-level rows own
// their child rows.
struct CMessageRecord {
    int triggerPicture = -1;
    int resultPicture = -1;
    QString triggerText;
    QString typeText;
    bool placeholder = false; // the row of an empty list
    CMessageRecord* parent = nullptr;
    std::vector<std::unique_ptr<CMessageRecord>> children;
};

// The rows of the list and its picture list (picture id -> 32 x 32).
class CEffectListModel : public QAbstractItemModel {
public:
    static constexpr const char* kMimeType = "ReportList";

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    QStringList mimeTypes() const override { return {QString::fromLatin1(kMimeType)}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // Structure, each change announced to the view as a reset of the rows.
    void clear();
    // All rows at once (one reset of the view).
    void replaceAll(std::vector<std::unique_ptr<CMessageRecord>> tops);
    CMessageRecord* addTop(std::unique_ptr<CMessageRecord> record, int position = -1);
    CMessageRecord* addChild(CMessageRecord* top, std::unique_ptr<CMessageRecord> record, int position = -1);
    void removeRecord(CMessageRecord* record);
    // Moves a record among its siblings to position p (before the one that stood there).
    void moveRecord(CMessageRecord* record, int p);
    // The result picture and the two texts change places.
    void swapContents(CMessageRecord* a, CMessageRecord* b);
    void changed(CMessageRecord* record);
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    CMessageRecord* recordOf(const QModelIndex& index) const;
    QModelIndex indexOf(const CMessageRecord* record, int column = 0) const;
    int topCount() const { return int(m_top.size()); }
    CMessageRecord* top(int i) const { return i >= 0 && i < topCount() ? m_top[size_t(i)].get() : nullptr; }
    int positionOf(const CMessageRecord* record) const;
    // The rows in display order (each top-level row, then its children).
    QList<CMessageRecord*> rowSequence() const;

    QHash<int, QPixmap> pictures;
    QStringList captions;

private:
    std::vector<std::unique_ptr<CMessageRecord>>& siblingsOf(const CMessageRecord* record);
    std::vector<std::unique_ptr<CMessageRecord>> m_top;
};

class CPropertiesView;

// The list window: the row index lookup, the row drags within the list.
class CEffectReportControl : public QTreeView {
public:
    explicit CEffectReportControl(CPropertiesView* view);
    CEffectListModel* listModel() const;
    // (i, j) of a row: i the top-level position of its trigger object, j 0
    // for a top-level row, its child position + 1 for a child row.
    bool GetRowIndices(const QModelIndex& row, int* i, int* j) const;
    bool GetRowIndices(const CMessageRecord* record, int* i, int* j) const;
    // Moves the first selected row to the target row's upper or lower half,
    // in the list and the store together.
    void MoveSelectedRowTo(const QModelIndex& target, bool above);
    // The target row of a drop at a point of the viewport (the last row when
    // the point lies below all rows) and whether it is the upper half.
    QModelIndex dropTarget(QPoint point, bool* above) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool ownDrag(const QDropEvent* event) const;
    CPropertiesView* m_view;
};

class CPropertiesView : public QWidget {
    Q_OBJECT
public:
    explicit CPropertiesView(QWidget* parent = nullptr);
    ~CPropertiesView() override;

    // Columns and list as at creation, then the first refill.
    void InitialUpdate();
    // Reloads every row from the store; false without the list window.
    bool Refill();
    // Columns set up again (captions and lists in the current language), then a refill.
    void Rebuild();
    void AddPageInTrigger();
    void DeleteSelected();
    void PreviewSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    // Opens the parameter dialog of the row's action (null: the first selected row).
    void EditActionParameters(const QModelIndex& row = {});
    // A drop-down pick of a cell: the trigger (column 2) or action (column 3) id.
    void OnValueChanged(const QModelIndex& cell, int32_t pickedId);
    // The picture id of the items (the page-in picture with the mark), -1 on failure.
    int LoadItemIcon(const QList<uint64_t>& items, bool pageInMark);
    // Action j of entry i of the store, or null.
    KpInteractiveAction* GetActionAt(int i, int j) const;
    bool firstSelectedIndices(int32_t* i, int32_t* j) const;

    // Canvas items dragged over / released on the list: 2 (a drop would
    // insert or set) or 0; 10 (dropped) or 0. Both read the cursor.
    int SelectionDragFeedback(IUnknown* selection);
    int DropSelection(IUnknown* selection);
    bool InsertDroppedItems(int rowPosition, int column, const QList<uint64_t>& ids);
    bool SetDroppedItems(int rowPosition, int column, const QList<uint64_t>& ids);
    static bool CollectSelectionNetIds(IUnknown* selection, QList<uint64_t>* ids);
    // Whether a drop at a viewport point would insert (true) or set; false
    // in *valid outside a picture cell of a row.
    bool dropWouldInsert(QPoint viewportPoint, bool* valid, QModelIndex* cell) const;

    CEffectReportControl* list() const { return m_list; }
    CEffectListModel* model() const { return m_model; }
    const QCursor& insertCursor() const { return m_insertCursor; }
    const QCursor& setCursor() const { return m_setCursor; }
    // Runs a modal dialog (replaceable for tests): QDialog::Accepted or Rejected.
    std::function<int(QDialog*)> runDialog;
    // The cursor position in screen coordinates (replaceable for tests).
    std::function<QPoint()> cursorPosition;
    // Select the row showing the record and make it current.
    void focusRecord(const CMessageRecord* record);
    void afterChange(const CMessageRecord* focus);

signals:
    void selectionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void setUpColumns();
    std::unique_ptr<CMessageRecord> recordFor(const KpInteractiveItem* entry, const KpInteractiveAction& action,
                                              bool top);
    CMessageRecord* firstSelected() const;
    bool textDialog(int32_t id, QString* value);
    bool cellPoint(QPoint* viewportPoint) const;
    struct DropRow {
        CMessageRecord* row = nullptr;
        int i = 0, j = 0, picture = -1;
    };
    bool dropRow(int rowPosition, int column, const QList<uint64_t>& ids, DropRow* at);

    CEffectReportControl* m_list = nullptr;
    CEffectListModel* m_model = nullptr;
    int m_nextPicture = 0;
    QCursor m_insertCursor;
    QCursor m_setCursor;
};

} // namespace kp::glamorel
