/*
 * Runs a modal list editor over a working copy: the caller's strings become items of a list
 * widget, the buttons act on those items, and the strings are written back only after OK. The row
 * order in the widget is the order of the result. The entry limit is applied twice, when an entry
 * is about to be added and again when the result is collected. The shorter overload just fills in
 * the options and calls the full one.
 */
#include "platform/ui/KpEditListDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kp::ui {

namespace {

// Constructing the item with the list as parent appends it and gives the list ownership. Items are
// not editable by default, hence the added flag.
QListWidgetItem* addEntry(QListWidget* entries, const QString& text) {
    auto* item = new QListWidgetItem(text, entries);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

// Moves the current entry by step rows and does nothing without a current entry or past either
// end. The target is an index in the finished list: with three entries, moving row 0 by 1 takes it
// out, leaving two, and inserts it at 1, between them.
void moveCurrent(QListWidget* entries, int step) {
    const int row = entries->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= entries->count()) return;
    QListWidgetItem* item = entries->takeItem(row);
    entries->insertItem(to, item);
    // Taking the item out made another one current; selecting it again lets repeated clicks carry
    // the same entry on.
    entries->setCurrentItem(item);
}

} // namespace

bool EditListDialog(QWidget* owner, const QString& title, QStringList* list, const EditListOptions& options) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("EditListDialog"));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* entries = new QListWidget(&dialog);
    entries->setObjectName(QStringLiteral("EditListEntries"));
    entries->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    for (const QString& entry : std::as_const(*list)) addEntry(entries, entry);
    layout->addWidget(entries);
    auto* row = new QHBoxLayout;
    auto button = [&dialog, row](const char* name, const QString& text) {
        auto* b = new QPushButton(text, &dialog);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so without this Enter could press one of
        // these instead of OK.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    auto* fresh = button("EditListNew", QStringLiteral("New"));
    auto* add = button("EditListAdd", QStringLiteral("Add..."));
    auto* remove = button("EditListRemove", QStringLiteral("Remove"));
    auto* up = button("EditListUp", QStringLiteral("Up"));
    auto* down = button("EditListDown", QStringLiteral("Down"));
    row->addStretch();
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    const int limit = options.maxEntries;
    // A negative limit means no limit; 0 refuses every new entry. Rows still empty count here,
    // though they are dropped from the result.
    auto full = [entries, limit] { return limit >= 0 && entries->count() >= limit; };
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, entries] {
        // An entry still being typed counts with its text: moving the
        // current entry away ends the edit and keeps what was typed.
        entries->setCurrentIndex(QModelIndex());
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(fresh, &QPushButton::clicked, &dialog, [entries, full] {
        if (full()) return;
        QListWidgetItem* item = addEntry(entries, QString());
        entries->setCurrentItem(item);
        entries->editItem(item);
    });
    QObject::connect(add, &QPushButton::clicked, &dialog, [&dialog, entries, filter = options.filter, full] {
        // Checked before the file dialog opens, so nobody picks a file that would then be refused.
        if (full()) return;
        const QString path = QFileDialog::getOpenFileName(&dialog, QString(), QString(), filter);
        if (path.isEmpty()) return;
        entries->setCurrentItem(addEntry(entries, QDir::cleanPath(path)));
    });
    // Deleting an item also takes it out of its list, and with no current entry this deletes null,
    // which does nothing.
    QObject::connect(remove, &QPushButton::clicked, &dialog, [entries] { delete entries->currentItem(); });
    QObject::connect(up, &QPushButton::clicked, &dialog, [entries] { moveCurrent(entries, -1); });
    QObject::connect(down, &QPushButton::clicked, &dialog, [entries] { moveCurrent(entries, 1); });
    // Called once everything is connected, because exec blocks until the dialog is closed.
    if (options.opened) options.opened(&dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    list->clear();
    for (int i = 0; i < entries->count(); ++i) {
        QString text = entries->item(i)->text().trimmed();
        if (options.normalise && !text.isEmpty()) text = options.normalise(text);
        // Tested after the normaliser, so an entry it empties is dropped too. Only kept entries
        // count towards the limit: with a limit of 2, the rows "a", blank, "b", "c" give "a" and
        // "b".
        if (text.isEmpty()) continue;
        if (limit >= 0 && list->size() >= limit) break;
        *list << text;
    }
    return true;
}

// Leaves normalise and opened unset, so entries are only trimmed.
bool EditListDialog(QWidget* owner, const QString& title, QStringList* list, const QString& filter, int maxEntries) {
    EditListOptions options;
    options.filter = filter;
    options.maxEntries = maxEntries;
    return EditListDialog(owner, title, list, options);
}

} // namespace kp::ui
