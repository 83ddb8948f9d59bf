#include "resources/text/KpCanvasWidgetLookup.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace kp::stowery {

QWidget* FindCanvasWidget(LONG canvasWnd) {
    if (!canvasWnd || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        QVariant handle = w->property(kCanvasHandleProperty);
        if (handle.isValid() && handle.toLongLong() == qlonglong(canvasWnd)) return w;
    }
    return nullptr;
}

} // namespace kp::stowery
