// The picture and media server Stowery: its class list, its creation of
// input modules by name and its registry entries.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace kp::stowery {

// {3C1D5B0E-7A44-4F7B-9E21-6B3A2F0C8D51}
constexpr GUID kAppId = kp::guid("3C1D5B0E-7A44-4F7B-9E21-6B3A2F0C8D51");
// {5E2A9C47-18B3-4D6E-A0F4-9C7B3E1D2A68}
constexpr GUID kTypeLibId = kp::guid("5E2A9C47-18B3-4D6E-A0F4-9C7B3E1D2A68");

// {F7510C85-149F-4C6B-99BF-FABEBD3CAF09}
constexpr CLSID CLSID_KpModuleMedia = kp::guid("F7510C85-149F-4C6B-99BF-FABEBD3CAF09");
// {7164187A-9FDF-44E3-BB13-D5D159918B2C}
constexpr CLSID CLSID_KpModuleText = kp::guid("7164187A-9FDF-44E3-BB13-D5D159918B2C");
// {8EA389BC-3EA4-4CDD-9A7F-186D2DD0EC94}
constexpr CLSID CLSID_HWRecogModueAtl = kp::guid("8EA389BC-3EA4-4CDD-9A7F-186D2DD0EC94");

const kp::ObjectMap& stoweryObjects();

// Creation by name: "Stowery." and a module class name. E_FAIL for every
// refusal (not exactly two parts once empty parts are dropped, a first part
// other than "Stowery", a class that is not one of the server's modules,
// item classes included); out untouched then.
HRESULT createByName(const char16_t* name, void** out);

kp::win::RegistryScript registryScript(const QString& modulePath);
HRESULT registerServer(bool registering);

} // namespace kp::stowery
