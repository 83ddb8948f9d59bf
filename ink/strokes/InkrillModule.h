// The strokes server Inkrill: its class list, its creation of input modules
// by name and its registry entries.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace kp::ink {

// {672944C9-E63F-49C0-91C2-DBD9A09EBF37}
constexpr GUID kAppId = kp::guid("672944C9-E63F-49C0-91C2-DBD9A09EBF37");
// {BC4B6258-4FE4-43ED-9895-85F70F429CA0}
constexpr GUID kTypeLibId = kp::guid("BC4B6258-4FE4-43ED-9895-85F70F429CA0");

const kp::ObjectMap& inkrillObjects();

// Creation by name: "Inkrill." and a module class name. E_FAIL unless the
// name has exactly two parts (empty parts dropped) and the first is
// "Inkrill"; CLASS_E_CLASSNOTAVAILABLE for a class part that is not one of
// the twelve modules (stroke items included); out untouched on failure.
HRESULT createByName(const char16_t* name, void** out);

// The keys DllRegisterServer writes, with the module's path as server.
kp::win::RegistryScript registryScript(const QString& modulePath);
HRESULT registerServer(bool registering);

} // namespace kp::ink
