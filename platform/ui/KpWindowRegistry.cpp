/*
 * Maps handle numbers to widgets in one function-local table that every function here goes
 * through. Entries hold guarded pointers, so a destroyed widget reads as null while its entry
 * stays until a sweep, an overwrite or a withdrawal removes it.
 */
#include "platform/ui/KpWindowRegistry.h"

#include <QApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

Q_LOGGING_CATEGORY(windowRegistryLog, "kp.ui.windows")

namespace kp::ui {

namespace {
QHash<intptr_t, QPointer<QWidget>>& table() {
    static QHash<intptr_t, QPointer<QWidget>> entries;
    return entries;
}
// Entries whose widget went: a destroyed widget leaves its number free.
void dropDead() {
    auto& entries = table();
    for (auto it = entries.begin(); it != entries.end();)
        it = it.value().isNull() ? entries.erase(it) : std::next(it);
}
} // namespace

bool registerWindow(intptr_t handle, QWidget* widget) {
    if (!handle || !widget) return false;
    auto& entries = table();
    const auto it = entries.constFind(handle);
    // Only a different widget that still lives blocks the handle; registering the same widget
    // again, or a number whose widget has gone, falls through to the insert.
    if (it != entries.cend() && it.value() && it.value().data() != widget) {
        qCWarning(windowRegistryLog) << "window handle" << Qt::hex << handle << "already names another window";
        return false;
    }
    if (it == entries.cend()) dropDead(); // the table only grows by living widgets
    entries.insert(handle, widget);
    return true;
}

void unregisterWindow(intptr_t handle, const QWidget* widget) {
    auto& entries = table();
    const auto it = entries.find(handle);
    // An entry whose widget is gone is erased whichever widget is passed, since its null pointer
    // identifies nobody.
    if (it != entries.end() && (it.value().isNull() || it.value().data() == widget)) entries.erase(it);
}

QWidget* registeredWindow(intptr_t handle) {
    if (!handle) return nullptr;
    return table().value(handle).data();
}

int registeredWindowCount() {
    dropDead();
    return int(table().size());
}

QWidget* dialogOwner(LONG root) {
    if (QWidget* w = root ? registeredWindow(intptr_t(root)) : nullptr) return w->window();
    return QApplication::activeWindow();
}

} // namespace kp::ui
