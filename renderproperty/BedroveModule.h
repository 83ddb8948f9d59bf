// The Bedrove server: its class list and its registry entries.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace bedrove {

// {D341383C-1371-4E0C-8FCE-6CF8C4FB95C5}
constexpr GUID kAppId = kp::guid("D341383C-1371-4E0C-8FCE-6CF8C4FB95C5");
// {936AF0F7-423B-466A-A950-7757A8E8F201}
constexpr GUID kTypeLibId = kp::guid("936AF0F7-423B-466A-A950-7757A8E8F201");

// The project name (string table id 100).
inline constexpr const char16_t* kProjectName = u"Bedrove";

const kp::ObjectMap& objects();

// The keys DllRegisterServer writes, with the module's path as server.
kp::win::RegistryScript registryScript(const QString& modulePath);

// Registers (true) or unregisters (false) the server's keys.
HRESULT registerServer(bool registering);

} // namespace bedrove
