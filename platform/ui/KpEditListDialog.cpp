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

// The list editor: the entries, one a line, with Add (a file or folder chosen), Remove and the usual buttons.
bool EditListDialog(QWidget* owner, const QString& title, QStringList* list, const QString& filter, int maxEntries) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("EditListDialog"));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* entries = new QListWidget(&dialog);
    entries->setObjectName(QStringLiteral("EditListEntries"));
    for (const QString& entry : std::as_const(*list)) {
        auto* item = new QListWidgetItem(entry, entries);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    layout->addWidget(entries);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add..."), &dialog);
    auto* remove = new QPushButton(QStringLiteral("Remove"), &dialog);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(add, &QPushButton::clicked, &dialog, [&dialog, entries, filter] {
        const QString path = QFileDialog::getOpenFileName(&dialog, QString(), QString(), filter);
        if (path.isEmpty()) return;
        auto* item = new QListWidgetItem(QDir::cleanPath(path), entries);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        entries->setCurrentItem(item);
    });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [entries] { delete entries->currentItem(); });
    if (dialog.exec() != QDialog::Accepted) return false;
    list->clear();
    for (int i = 0; i < entries->count(); ++i)
        if (const QString text = entries->item(i)->text().trimmed(); !text.isEmpty()) {
            if (maxEntries >= 0 && list->size() >= maxEntries) break;
            *list << text;
        }
    return true;
}

} // namespace kp::ui
