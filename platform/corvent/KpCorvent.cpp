/*
 * Hands text to Qt: one helper sends it to the focused widget, another splits it.
 */
#include "platform/corvent/KpCorvent.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QWidget>

int CImeHelper::InputString(const QString& text, int) {
    if (text.isEmpty()) return 0;
    QWidget* target = QApplication::focusWidget();
    if (!target) return 0;
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
    // Counts UTF-16 units, so a character outside the BMP adds 2.
    return int(text.size());
}

void CDocHelper::CStringVectorFromStringWithoutNull(const QString& text, const QString& separator, QStringList& list) {
    list.clear();
    // Splitting at an empty separator would cut between characters, hence this branch.
    if (separator.isEmpty()) {
        if (!text.isEmpty()) list.append(text);
        return;
    }
    list = text.split(separator, Qt::SkipEmptyParts);
}

CLanguageManger::CLanguageManger() = default;
CLanguageManger::~CLanguageManger() = default;
