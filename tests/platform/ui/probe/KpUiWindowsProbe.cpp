// A module standing for a plug-in: it makes a window and hands out its
// handle, and looks handles up, through its own (static) copy of the widget
// layer.
#include "platform/com/KpTypes.h"
#include "platform/ui/KpUiWidgets.h"

#include <QWidget>

extern "C" KP_EXPORT intptr_t kpProbeMakeWindow() {
    auto* window = new QWidget(nullptr, Qt::Tool);
    window->setObjectName(QStringLiteral("ProbePanel"));
    return kp::ui::windowHandleOf(window);
}

extern "C" KP_EXPORT QWidget* kpProbeFindWindow(intptr_t handle) { return kp::ui::widgetOfHandle(handle); }

extern "C" KP_EXPORT bool kpProbeRegister(intptr_t handle, QWidget* widget) {
    return kp::ui::registerWindow(handle, widget);
}
