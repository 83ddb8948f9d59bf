#include "service/shell/SingleInstance.h"

#include "platform/win/KpNamedMutex.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QFileInfo>

#include <memory>

namespace {
std::unique_ptr<kp::win::NamedMutex> g_instanceMutex;
}

InstanceCheck CheckAppRun(const QString& name) {
    if (g_instanceMutex && g_instanceMutex->isOwned()) return InstanceCheck::First;
    auto mutex = std::make_unique<kp::win::NamedMutex>(name);
    if (mutex->isOwned()) {
        g_instanceMutex = std::move(mutex);
        return InstanceCheck::First;
    }
    const QString file = kp::win::NamedMutex::lockFilePath(name);
    return QFileInfo::exists(file) ? InstanceCheck::AlreadyRunning : InstanceCheck::Unavailable;
}

int check_app_run() {
    switch (CheckAppRun()) {
    case InstanceCheck::First: return 0;
    case InstanceCheck::AlreadyRunning:
        WriteDebugLog(LOG_CHANNEL_GUI, "check_app_run", 3, "another instance of the service runs");
        ShowWarningBox(ShellText(671), ShellText(476));
        return 1;
    case InstanceCheck::Unavailable: break;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, "check_app_run", 3, "CreateMutex failed with handle(%0xX)", 0);
    return 1;
}

void ReleaseAppRun() { g_instanceMutex.reset(); }
