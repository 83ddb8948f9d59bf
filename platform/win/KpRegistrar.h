// Registration of a server's keys: a server describes its keys as trees and
// the registrar writes them into the registry or takes them out again.
#pragma once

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
    explicit ScopedPerUserRegistration(bool perUser) : previous_(perUserRegistration()) {
        setPerUserRegistration(perUser);
    }
    ~ScopedPerUserRegistration() { setPerUserRegistration(previous_); }
    ScopedPerUserRegistration(const ScopedPerUserRegistration&) = delete;
    ScopedPerUserRegistration& operator=(const ScopedPerUserRegistration&) = delete;

private:
    bool previous_;
};

// Where keys of the hive actually go: hive and key path prefix ("" or
// "Software\Classes").
QPair<Hive, QString> registrationTarget(Hive hive);

// Writes (register true) or removes (register false) the script's keys.
// S_OK, or E_FAIL when the hive could not be read or written.
HRESULT runRegistryScript(const RegistryScript& script, bool registering);

} // namespace kp::win
