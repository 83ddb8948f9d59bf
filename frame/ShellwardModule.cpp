// The Shellward server: the main-frame object, the command-bar and pane
// objects, their creation by name and their registry entries.
#include "frame/KpMainFrame.h"
#include "frame/KpPane.h"
#include "frame/library/panes/KpPropertyBrowser.h"

#include "platform/com/KpModule.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpRegistrar.h"



namespace shellward {

// {DE460664-E080-4707-9302-A3CE8A481942}
constexpr GUID kAppId = kp::guid("DE460664-E080-4707-9302-A3CE8A481942");
// {1FB00DDE-B3CE-40BF-BE95-B723CC7000A7}
constexpr GUID kTypeLibId = kp::guid("1FB00DDE-B3CE-40BF-BE95-B723CC7000A7");

// The main frame and the property browser are served by name; the
// command-bar and pane objects are reached by class id (FindPane hands out
// pane objects itself).
const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(u"Shellward", {
        kp::classEntry<CKpMainFrame>(CLSID_KpMainFrame, u"MainFrame"),
        kp::classEntry<CKpCommandBar>(CLSID_KpCommandBar, u"KpCommandBar", false),
        kp::classEntry<CKpPane>(CLSID_KpPane, u"KpPane", false),
        kp::classEntry<CKpPropertyBrowser>(CLSID_KpPropertyBrowser, u"KpPropertyBrowser"),
    });
    return map;
}

const QList<kp::win::InprocClass>& inprocClasses() {
    static const QList<kp::win::InprocClass> classes = {
        {QStringLiteral("MainFrame"), CLSID_KpMainFrame, QStringLiteral("KpMainFrame Class"), false},
        {QStringLiteral("KpCommandBar"), CLSID_KpCommandBar, QStringLiteral("KpCommandBar Class"), false},
        {QStringLiteral("KpPane"), CLSID_KpPane, QStringLiteral("KpPane Class"), false},
        {QStringLiteral("KpPropertyBrowser"), CLSID_KpPropertyBrowser, QStringLiteral("KpPropertyBrowser Class"), true},
    };
    return classes;
}

kp::win::RegistryScript registryScript(const QString& modulePath) {
    return kp::win::inprocServerScript(QStringLiteral("Shellward"), kAppId, inprocClasses(), modulePath, kTypeLibId);
}

HRESULT registerServer(bool registering) {
    return kp::win::registerInprocServer(QStringLiteral("Shellward"), kAppId, inprocClasses(), KP_THIS_MODULE_PATH(), kTypeLibId,
                                         registering);
}

} // namespace shellward

KP_COM_SERVER_EXPORTS(shellward::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(shellward::registerServer, kp::win::PerUserCommand::WholeWord)
