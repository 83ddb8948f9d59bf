// The Keystane server: its class list and its registry entries.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace keystane {

// {C2E5C259-1C23-4C0B-B63E-482E5D915D37}
constexpr GUID kAppId = kp::guid("C2E5C259-1C23-4C0B-B63E-482E5D915D37");
// {6B2A00E3-480F-45B9-AE71-9DD84A386905}
constexpr GUID kTypeLibId = kp::guid("6B2A00E3-480F-45B9-AE71-9DD84A386905");

const kp::ObjectMap& objects();

// The keys DllRegisterServer writes, with the module's path as server.
kp::win::RegistryScript registryScript(const QString& modulePath);

// Registers (true) or unregisters (false) the server's keys.
HRESULT registerServer(bool registering);

} // namespace keystane
