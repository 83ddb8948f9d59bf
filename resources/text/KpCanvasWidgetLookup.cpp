/*
 * Resolves a canvas handle through the window registry, after ruling out handle 0 and a process
 * whose application is no QApplication.
 */
#include "resources/text/KpCanvasWidgetLookup.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace kp::stowery {

QWidget* FindCanvasWidget(LONG canvasWnd) {
    if (!canvasWnd || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return kp::ui::registeredWindow(intptr_t(canvasWnd));
}

} // namespace kp::stowery
