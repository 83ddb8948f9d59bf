// The list editor: one entry a line, editable in place, with Add (a file or
// folder chosen with the filter), Remove and OK/Cancel. On OK the list holds
// the trimmed, non-empty entries in their order, at most `maxEntries` of
// them; false when cancelled (the list is then unchanged).
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kp::ui {

bool EditListDialog(QWidget* owner, const QString& title, QStringList* list, const QString& filter = QStringLiteral("*.*"),
                    int maxEntries = -1);

} // namespace kp::ui
