#include "frame/library/panes/PaneEntryList.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace kp::panes {

CPaneEntryList::CPaneEntryList(int32_t toolbarId, int32_t categoryId, QWidget* parent)
    : QWidget(parent), m_categoryId(categoryId) {
    // The pane paints its whole area (the bar's own background is none): nothing
    // of a window shown there before, or of the bar's earlier place, stays on the screen.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QString::number(toolbarId));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The pane keeps the width its dock gives it: buttons that do not fit go behind the bar's extension.
    m_toolbar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_combo = new QComboBox(m_toolbar);
    m_combo->setObjectName(QString::number(kPaneCombo));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(4);
    m_commands.insert(kPaneCombo, m_toolbar->addWidget(m_combo));
    m_grid = new QTreeWidget(this);
    m_grid->setObjectName(QStringLiteral("1000"));
    m_grid->setColumnCount(3);
    m_grid->setHeaderHidden(true);
    m_grid->setRootIsDecorated(false);
    m_grid->setItemsExpandable(false);
    m_grid->setIndentation(0);
    m_grid->setUniformRowHeights(true);
    m_grid->header()->setStretchLastSection(false);
    m_grid->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    m_grid->setColumnWidth(0, 50); // the divider between caption and value, locked
    m_grid->setColumnWidth(2, 24);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_grid, 1);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTreeWidget::currentItemChanged, this, [this] {
        placeExpandButton();
        updateCommands();
    });
}

QAction* CPaneEntryList::addCommand(int32_t id, const QString& text) {
    QAction* action = m_toolbar->addAction(text);
    action->setObjectName(QString::number(id));
    action->setData(id);
    action->setToolTip(text);
    connect(action, &QAction::triggered, this, [this, id] {
        OnCommand(id);
        updateCommands();
    });
    m_commands.insert(id, action);
    return action;
}

void CPaneEntryList::addListCommands() {
    addCommand(kPaneAdd, QStringLiteral("Add"));
    addCommand(kPaneDelete, QStringLiteral("Delete"));
    addCommand(kPaneUp, QStringLiteral("Up"));
    addCommand(kPaneDown, QStringLiteral("Down"));
}

bool CPaneEntryList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int32_t id = key == Qt::Key_Insert ? kPaneAdd : key == Qt::Key_Delete ? kPaneDelete : 0;
        if (id) {
            if (QAction* action = command(id); action && action->isEnabled()) action->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPaneEntryList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateCommands();
    m_grid->setFocus(Qt::OtherFocusReason);
}

int CPaneEntryList::trackMenu(QMenu* menu) {
    if (m_host.trackMenu) return m_host.trackMenu(menu);
    QAction* chosen = menu->exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

int CPaneEntryList::rowCount() const {
    if (m_grid->topLevelItemCount() == 0) return 0;
    return 1 + m_grid->topLevelItem(0)->childCount();
}

int CPaneEntryList::selectedRow() const {
    QTreeWidgetItem* current = m_grid->currentItem();
    if (!current || !current->isSelected()) return -1;
    if (!current->parent()) return 0;
    return 1 + current->parent()->indexOfChild(current);
}

void CPaneEntryList::selectRow(int row) {
    QTreeWidgetItem* category = m_grid->topLevelItem(0);
    QTreeWidgetItem* item = nullptr;
    if (category && row == 0) item = category;
    else if (category && row > 0 && row <= category->childCount()) item = category->child(row - 1);
    m_grid->setCurrentItem(item);
    if (item) item->setSelected(true);
}

QString CPaneEntryList::rowCaption(int row) const {
    QTreeWidgetItem* category = m_grid->topLevelItem(0);
    if (!category || row < 0 || row > category->childCount()) return {};
    return row == 0 ? category->text(0) : category->child(row - 1)->text(0);
}

QString CPaneEntryList::rowValue(int row) const {
    QTreeWidgetItem* category = m_grid->topLevelItem(0);
    if (!category || row < 0 || row > category->childCount()) return {};
    return row == 0 ? category->text(1) : category->child(row - 1)->text(1);
}

void CPaneEntryList::clearRows() {
    m_expand = nullptr; // the grid deletes the row widgets with their rows
    m_grid->clear();
}

void CPaneEntryList::fillRows(const QList<std::optional<QString>>& texts) {
    m_grid->setUpdatesEnabled(false);
    clearRows();
    if (!texts.isEmpty()) {
        auto* category = new QTreeWidgetItem;
        category->setData(0, kRoleRowId, m_categoryId);
        category->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (!texts[i]) continue;
            auto* row = new QTreeWidgetItem;
            row->setText(0, QStringLiteral("%1.").arg(i + 1));
            row->setText(1, *texts[i]);
            row->setToolTip(1, texts[i]->left(512));
            row->setData(0, kRoleEntry, int(i));
            rows << row;
        }
        category->addChildren(rows);
        m_grid->addTopLevelItem(category);
        category->setFirstColumnSpanned(true);
        category->setExpanded(true);
    }
    m_grid->setUpdatesEnabled(true);
}

void CPaneEntryList::placeExpandButton() {
    if (m_expand) {
        QTreeWidgetItem* owner = nullptr;
        for (QTreeWidgetItemIterator it(m_grid); *it && !owner; ++it)
            if (m_grid->itemWidget(*it, 2) == m_expand) owner = *it;
        if (owner) m_grid->removeItemWidget(owner, 2); // deletes the button
        m_expand = nullptr;
    }
    const int row = selectedRow();
    QTreeWidgetItem* current = m_grid->currentItem();
    if (row <= 0 || !current) return;
    // The in-place button shows on the selected entry row only.
    m_expand = new QToolButton;
    m_expand->setObjectName(QStringLiteral("100"));
    m_expand->setText(QStringLiteral("..."));
    m_expand->setAutoRaise(true);
    connect(m_expand, &QToolButton::clicked, this, [this] {
        const int selected = selectedRow();
        if (selected > 0) onExpandButton(selected);
    });
    m_grid->setItemWidget(current, 2, m_expand);
}

} // namespace kp::panes
