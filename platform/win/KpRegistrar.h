// Registration of a server's keys: a server describes its keys as trees and
// the registrar writes them into the registry or takes them out again.
#pragma once

#include "platform/com/KpGuid.h"
#include "platform/com/KpModule.h"
#include "platform/win/KpRegistry.h"

#include <QList>
#include <QPair>

namespace kp::win {

struct RegistryKeyScript {
    enum class Removal {
        Normal,      // unregistering removes the listed values and subkeys, then the key when empty
        NoRemove,    // never removed (shared keys such as "CLSID"); only its listed subkeys are
        ForceRemove, // registering replaces the whole key; unregistering removes it with everything in it
    };
    QString name;
    Removal removal = Removal::Normal;
    QList<QPair<QString, RegistryValue>> values; // value name "" is the default value
    QList<RegistryKeyScript> keys;
};

// Key trees below the root of one hive.
struct RegistryScript {
    Hive hive = Hive::ClassesRoot;
    QList<RegistryKeyScript> keys;
};

// Per-user registration: keys meant for HKEY_CLASSES_ROOT go to
// HKEY_CURRENT_USER\Software\Classes instead. Off by default.
bool perUserRegistration();
void setPerUserRegistration(bool perUser);

// Sets per-user registration for the lifetime of the object, then restores it.
class ScopedPerUserRegistration {
public:
    explicit ScopedPerUserRegistration(bool perUser) : m_previous(perUserRegistration()) {
        setPerUserRegistration(perUser);
    }
    ~ScopedPerUserRegistration() { setPerUserRegistration(m_previous); }
    ScopedPerUserRegistration(const ScopedPerUserRegistration&) = delete;
    ScopedPerUserRegistration& operator=(const ScopedPerUserRegistration&) = delete;

private:
    bool m_previous;
};

// Where keys of the hive actually go: hive and key path prefix ("" or
// "Software\Classes").
QPair<Hive, QString> registrationTarget(Hive hive);

// Writes (register true) or removes (register false) the script's keys.
// S_OK, or E_FAIL when the hive could not be read or written.
HRESULT runRegistryScript(const RegistryScript& script, bool registering);

// How a server's DllInstall reads its command text: the whole word "user"
// (any case), or any text that starts with "user" (any case).
enum class PerUserCommand { WholeWord, Prefix };
bool isPerUserCommand(const char16_t* command, PerUserCommand rule);

// The body every server's DllInstall shares: per-user registration for the
// duration of the call when asked for; install registers and takes a failed
// registration back again; otherwise unregisters.
HRESULT installServer(bool install, bool perUser, HRESULT (*registerFn)(), HRESULT (*unregisterFn)());

// Building blocks of a server's key trees.
RegistryKeyScript registryKey(const QString& name, QList<QPair<QString, RegistryValue>> values = {},
                              QList<RegistryKeyScript> keys = {},
                              RegistryKeyScript::Removal removal = RegistryKeyScript::Removal::Normal);
QPair<QString, RegistryValue> registryText(const QString& name, const QString& value);

// The keys of one in-process class: "<Server>.<Class>.1" and "<Server>.<Class>"
// (with CurVer) naming the class id, and CLSID\{id} with both ProgIDs, the
// "Programmable" key when asked for, InprocServer32 = the module (threading
// model "Apartment") and the type library; the ProgIDs and the class key carry
// the description ("KpApplication Class").
QList<RegistryKeyScript> inprocClassKeys(const QString& server, const QString& classPart, const CLSID& clsid,
                                         const QString& description, const QString& modulePath, const GUID& typeLib,
                                         bool programmable);
// AppID\{id} = server name and AppID\<Server>.DLL with the value AppID.
RegistryKeyScript appIdKey(const QString& server, const GUID& appId);

// One in-process class of a server, as its registration names it.
struct InprocClass {
    QString classPart;   // "Application" in "Keystane.Application"
    CLSID clsid;
    QString description; // "KpApplication Class"
    bool programmable = false;
};
// The in-process classes of a server's object map, in its order: each class
// part with the description "<class part> Class".
QList<InprocClass> inprocClassesOf(const kp::ObjectMap& map, bool programmable);
// The script of a server made of in-process classes: its AppID keys and each
// class's keys (see inprocClassKeys), in the classes' order, in ClassesRoot.
RegistryScript inprocServerScript(const QString& server, const GUID& appId, const QList<InprocClass>& classes,
                                  const QString& modulePath, const GUID& typeLib);
// Writes (or takes out) a server's script; a failure is logged under the
// server's name and answered as the script's result.
HRESULT registerServerScript(const QString& server, const RegistryScript& script, bool registering);
// The same for the script of inprocServerScript for the module at modulePath.
HRESULT registerInprocServer(const QString& server, const GUID& appId, const QList<InprocClass>& classes,
                             const QString& modulePath, const GUID& typeLib, bool registering);

} // namespace kp::win

// Defines a server's DllRegisterServer, DllUnregisterServer and DllInstall
// over its own register and unregister functions (each HRESULT()); nothing
// is thrown across the module boundary.
#define KP_SERVER_REGISTRATION_EXPORTS(registerFn, unregisterFn, perUserRule)                           \
    extern "C" KP_EXPORT HRESULT DllRegisterServer() {                                                  \
        try {                                                                                          \
            return registerFn();                                                                       \
        } catch (...) {                                                                                \
            return E_FAIL;                                                                             \
        }                                                                                              \
    }                                                                                                  \
    extern "C" KP_EXPORT HRESULT DllUnregisterServer() {                                                \
        try {                                                                                          \
            return unregisterFn();                                                                     \
        } catch (...) {                                                                                \
            return E_FAIL;                                                                             \
        }                                                                                              \
    }                                                                                                  \
    extern "C" KP_EXPORT HRESULT DllInstall(int32_t install, const char16_t* command) {                 \
        try {                                                                                          \
            return kp::win::installServer(install != 0, kp::win::isPerUserCommand(command, perUserRule), \
                                          &DllRegisterServer, &DllUnregisterServer);                   \
        } catch (...) {                                                                                \
            return E_FAIL;                                                                             \
        }                                                                                              \
    }

// The same over one function HRESULT(bool registering): true registers,
// false takes the server's keys out.
#define KP_SERVER_REGISTRATION_EXPORTS_OF(registerServerFn, perUserRule)                               \
    KP_SERVER_REGISTRATION_EXPORTS([] { return registerServerFn(true); }, [] { return registerServerFn(false); }, \
                                   perUserRule)
