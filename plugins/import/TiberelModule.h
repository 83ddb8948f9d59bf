// The import plug-in's server: its object map, identifiers and registration.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace tiberel {

const kp::ObjectMap& objects();
const QList<kp::win::InprocClass>& inprocClasses();
HRESULT registerServer(bool registering);

} // namespace tiberel
