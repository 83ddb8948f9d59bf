// The effects plug-in's server: its object map, identifiers and registration.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace glamorel {

inline constexpr GUID kAppId = kp::guid("3F0B6C2E-7A41-4E5D-9C18-5B2D7E90A4C6");
inline constexpr GUID kTypeLibId = kp::guid("9A4E21D7-5C3B-4F80-8E6A-1D7B3C5E2F94");

const kp::ObjectMap& objects();
const QList<kp::win::InprocClass>& inprocClasses();
HRESULT registerServer(bool registering);

} // namespace glamorel
