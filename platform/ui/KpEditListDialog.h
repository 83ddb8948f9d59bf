// The list editor: one entry a line, editable in place, with New (an empty
// entry edited at once), Add (a file or folder chosen with the filter),
// Remove, Up, Down and OK/Cancel. On OK the list holds the trimmed, non-empty
// entries in their order (each passed through the normaliser when one is
// given, dropped when that makes it empty); false when cancelled (the list is
// then unchanged). With a limit, New and Add are refused once the list holds
// that many entries; editing an entry in place still works.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class QDialog;

namespace kp::ui {

struct EditListOptions {
    QString filter = QStringLiteral("*.*");
    int maxEntries = -1;
    std::function<QString(const QString&)> normalise;
    // Called with the dialog before it runs (tests drive it from there).
    std::function<void(QDialog*)> opened;
};

bool EditListDialog(QWidget* owner, const QString& title, QStringList* list, const EditListOptions& options);
bool EditListDialog(QWidget* owner, const QString& title, QStringList* list, const QString& filter = QStringLiteral("*.*"),
                    int maxEntries = -1);

} // namespace kp::ui
