// The maths plug-in's server: its object map (the creatable classes: the
// maths item classes, the manager, the element proxy, the pen module and the
// property pages), its identifiers and its registration.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace numerion {

// The module's application id and type library.
inline constexpr GUID kAppId = kp::guid("65D8B8C7-A52F-4CE2-AE8B-34CAF3475817");
inline constexpr GUID kTypeLibId = kp::guid("043F80A1-3364-48B9-AA39-BD95D94773EF");

const kp::ObjectMap& objects();
// The registry entries of the plug-in's own classes (the maths classes'
// keys come from the class table).
const QList<kp::win::InprocClass>& inprocClasses();
kp::win::RegistryScript registryScript(const QString& modulePath);
HRESULT registerServer(bool registering);

} // namespace numerion
