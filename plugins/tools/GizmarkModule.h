// The tools plug-in's server: its object map, identifiers and registration.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace gizmark {

inline constexpr GUID kAppId = kp::guid("CAF3A8E1-02F9-4871-8B88-B8F724A2CFF1");

const kp::ObjectMap& objects();
const QList<kp::win::InprocClass>& inprocClasses();
HRESULT registerServer(bool registering);

} // namespace gizmark
