#include "frame/window/KpInputSuggestion.h"

#include "platform/win/KpDesktopWindows.h"
#include "platform/win/KpNamedMutex.h"

#include <QApplication>
#include <QGuiApplication>

namespace kp::frame {

QString inputToolMutexName() { return QStringLiteral("__Scriblet_NameOfMutexObject__"); }

bool inputToolRunning() {
    // Opening the mutex takes it at once when nobody holds it (and gives it
    // back with this object): only a holder elsewhere counts.
    const kp::win::NamedMutex probe(inputToolMutexName());
    return probe.alreadyExists();
}

FocusOwner currentFocusOwner() {
    // The desktop's own answer where it has one (X11): the process of the
    // window with the keyboard focus.
    kp::win::KpDesktopWindows& desktop = kp::win::desktopWindows();
    if (desktop.available()) {
        const int64_t process = desktop.focusProcess();
        if (process > 0) return process == int64_t(QCoreApplication::applicationPid()) ? FocusOwner::ThisProcess
                                                                                         : FocusOwner::OtherProcess;
    }
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return FocusOwner::OtherProcess;
    return QApplication::focusWidget() ? FocusOwner::ThisProcess : FocusOwner::None;
}

CInputIntellisenceEx::CInputIntellisenceEx(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("InputSuggestion"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_timer.setInterval(200);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
}

void CInputIntellisenceEx::standBack() {
    // Only a shown window hides; nothing else about it changes.
    if (isVisible()) hide();
}

void CInputIntellisenceEx::tick() {
    if (inputToolRuns && inputToolRuns()) {
        standBack();
        return;
    }
    const FocusOwner owner = focusOwner ? focusOwner() : FocusOwner::None;
    if (owner == FocusOwner::OtherProcess) {
        standBack();
        return;
    }
    if (baseTick) baseTick();
}

} // namespace kp::frame
