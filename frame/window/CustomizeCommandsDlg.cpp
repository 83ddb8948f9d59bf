/*
 * Lists the commands of the current category and keeps a copy of the one the user presses. The
 * caller first fills m_list through AddCategory() or AddToolbarCategory(); initialise() then
 * builds the category list from it, and fillCommands() lists that category's visible controls. The
 * list items carry indexes into m_list and into the category's controls, and the press handler
 * needs both to find the control. Refilling the commands or cancelling drops the choice.
 */
#include "frame/window/CustomizeCommandsDlg.h"

#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/window/KpMFCMainFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace kp::frame {

std::optional<QList<int32_t>> toolbarButtons(int32_t toolbarId) {
    for (const ToolBarResource& r : standardToolBars())
        if (r.id == toolbarId) return r.commands;
    return std::nullopt;
}

CCustomizeCommandsDlg::CCustomizeCommandsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CustomizeCommands"));
    setWindowTitle(QStringLiteral("Command"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Command:"), this));
    m_commands = new QListWidget(this);
    m_commands->setObjectName(QStringLiteral("Commands"));
    m_commands->setIconSize(QSize(24, 24));
    m_commands->setUniformItemSizes(true);
    m_commands->setMinimumSize(320, 260);
    layout->addWidget(m_commands, 1);
    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("Categories"));
    // The category list is hidden and takes no input, yet its current row decides what
    // fillCommands() shows. Code can still change the row through categoriesList().
    m_categories->hide();
    m_categories->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_categories, &QListWidget::currentRowChanged, this, [this] { fillCommands(); });
    // Only a pointer press chooses: moving with the keys changes no choice.
    connect(m_commands, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        const int index = item ? item->data(Qt::UserRole).toInt() : -1;
        const int category = m_categories->currentItem() ? m_categories->currentItem()->data(Qt::UserRole).toInt() : -1;
        if (category < 0 || category >= int(m_list.size())) return;
        const CustomizeControls& controls = m_list[size_t(category)]->controls;
        // The choice is a copy, so later changes to the category's controls do not reach it.
        if (index >= 0 && index < controls.size()) m_chosen = controls[index];
    });
}

CCustomizeCommandsDlg::~CCustomizeCommandsDlg() = default;

CustomizeControls* CCustomizeCommandsDlg::AddCategory(const QString& name, int position) {
    if (CustomizeControls* existing = GetControls(name)) return existing;
    auto category = std::make_unique<Category>();
    category->name = name;
    // A position out of range means the end: with 3 categories, both -1 and 7 insert at 3.
    const size_t at = position < 0 || size_t(position) > m_list.size() ? m_list.size() : size_t(position);
    // Each category has its own allocation, so this pointer stays valid when m_list grows or
    // shifts its entries.
    CustomizeControls* controls = &category->controls;
    m_list.insert(m_list.begin() + ptrdiff_t(at), std::move(category));
    return controls;
}

CustomizeControls* CCustomizeCommandsDlg::AddToolbarCategory(const QString& name, int32_t toolbarId) {
    // An existing category of that name is extended, not replaced; adding the same toolbar twice
    // lists its commands twice.
    CustomizeControls* controls = AddCategory(name, -1);
    const std::optional<QList<int32_t>> buttons = toolbarButtons(toolbarId);
    if (!buttons) return nullptr;
    for (int32_t id : *buttons) {
        if (id == 0) continue;
        CustomizeControl c;
        c.id = id;
        QString tip;
        // The command name table supplies the caption when the command has no string. The tip is
        // loaded only because the call returns both.
        if (!LoadCommandString(&c.caption, &tip, id)) GetCommandNameTable().GetKey(id, &c.caption);
        c.icon = frameCommandIcon(id, 24);
        controls->append(c);
    }
    return controls;
}

CustomizeControls* CCustomizeCommandsDlg::GetControls(const QString& name) {
    for (auto& c : m_list)
        if (c->name == name) return &c->controls;
    return nullptr;
}

void CCustomizeCommandsDlg::initialise() {
    m_initialised = true;
    // Without the blocker, clearing the list and setting the row would each run fillCommands()
    // through currentRowChanged; it runs once at the end instead.
    const QSignalBlocker block(m_categories);
    m_categories->clear();
    for (size_t i = 0; i < m_list.size(); ++i) {
        auto* item = new QListWidgetItem(m_list[i]->name, m_categories);
        // The index is fixed here, so after a category is added initialise() must run again for
        // the rows to match m_list.
        item->setData(Qt::UserRole, int(i));
    }
    if (m_categories->count() > 0) m_categories->setCurrentRow(0);
    if (parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft)
        m_commands->setLayoutDirection(Qt::RightToLeft);
    fillCommands();
}

void CCustomizeCommandsDlg::fillCommands() {
    m_commands->clear();
    // The choice belongs to the list being replaced, so it goes with it.
    m_chosen.reset();
    QListWidgetItem* current = m_categories->currentItem();
    if (!current) return;
    const int category = current->data(Qt::UserRole).toInt();
    if (category < 0 || category >= int(m_list.size()) || !m_list[size_t(category)]) return;
    const CustomizeControls& controls = m_list[size_t(category)]->controls;
    for (int i = 0; i < controls.size(); ++i) {
        if (!controls[i].visible) continue;
        auto* item = new QListWidgetItem(controls[i].icon, controls[i].caption, m_commands);
        // The item keeps the index in controls, not its row, because hidden controls are skipped:
        // with control 1 hidden, row 1 carries index 2.
        item->setData(Qt::UserRole, i);
    }
}

void CCustomizeCommandsDlg::showEvent(QShowEvent* event) {
    // Only the first showing fills the lists; a later one keeps the lists and the current
    // category.
    if (!m_initialised) initialise();
    QDialog::showEvent(event);
}

void CCustomizeCommandsDlg::reject() {
    // Escape and closing the window end up here too, so they clear the choice like Cancel. It is
    // cleared before the base class emits its signals, whose receivers then see no choice.
    m_chosen.reset();
    QDialog::reject();
}

} // namespace kp::frame
