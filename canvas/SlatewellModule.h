// The canvas server module Slatewell: its object map, its identifiers and the
// registration of its classes. The exported entry points (DllGetClassObject2,
// DllGetClassObject, DllCanUnloadNow, DllInstall, DllRegisterServer,
// DllUnregisterServer) are defined in SlatewellModule.cpp.
#pragma once

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"

namespace kp::canvas {

// Type library SlatewellLib, version 1.0.
inline constexpr GUID LIBID_SlatewellLib = kp::guid("BFB72627-FF15-4DCB-A2C8-29C48664CC52");
// The server's AppID.
inline constexpr GUID APPID_Slatewell = kp::guid("086BD1CC-E016-42CE-A9B7-D10FF09AE2E4");
inline constexpr CLSID CLSID_KpPresentation = kp::guid("A8BF08B6-3C8E-4381-9E87-BE27BCF50370");
inline constexpr CLSID CLSID_KpCreatingPainter = kp::guid("B5D23A9E-B0F8-4983-BD48-825DF697E5C0");
inline constexpr CLSID CLSID_KpGroupItem = kp::guid("6B3A4A11-5EF3-4F81-B0D0-B5AAA732A410");

// The classes of the server.
const kp::ObjectMap& slatewellObjects();

// Registry entries of one class: its versioned and version-independent ProgIDs
// and its CLSID key.
struct ClassRegistration {
    CLSID clsid;
    const char* className;   // "ATLCanvasWindow"
    bool control;            // "Programmable", "Control", "Insertable", "ToolboxBitmap32", "MiscStatus"
};
// Every class the server has registry entries for; a class is registered only
// while it is in the object map.
const QList<ClassRegistration>& classRegistrations();

// The miscellaneous-status bits of the canvas window control.
inline constexpr const char* kCanvasMiscStatus = "131473";

// The registry scripts, with the library's path for "MODULE".
kp::win::RegistryScript appIdScript();
kp::win::RegistryScript classScript(const ClassRegistration& cls, const QString& modulePath);
kp::win::RegistryScript typeLibraryScript(const QString& modulePath);

// The help folder of the type library: the library path cut after its last
// backslash, "/" or ":".
QString typeLibraryHelpDir(const QString& modulePath);

// The full path of this server's library file.
QString serverModulePath();

// Registration and its undoing, as DllRegisterServer and DllUnregisterServer
// run them: the thread locale is the system default during the work and is
// restored on every path; the first failing step stops the work.
HRESULT registerServer();
HRESULT unregisterServer();

// DllInstall: a command text equal to "user" (any letter case, nothing more)
// registers in the current user's hive for this call; install set: register,
// and unregister again when registering fails; install clear: unregister.
HRESULT installServer(bool install, const char16_t* command, HRESULT (*registerFn)(), HRESULT (*unregisterFn)());

} // namespace kp::canvas
