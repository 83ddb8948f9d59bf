// The server side of a module: its lock count, its class factories, its
// object map, and the exported entry points built on them.
//
// A server lists its classes once:
//
//   const kp::ObjectMap& slatewellObjects() {
//       static const kp::ObjectMap map(u"Slatewell", {
//           kp::classEntry<CATLCanvasWindow>(CLSID_ATLCanvasWindow, u"ATLCanvasWindow"),
//       });
//       return map;
//   }
//   KP_COM_SERVER_EXPORTS(slatewellObjects)   // DllGetClassObject2, DllGetClassObject, DllCanUnloadNow
//
// Registration entry points (DllRegisterServer, ...) are the server's own.
#pragma once

#include "platform/com/KpObject.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <initializer_list>
#include <vector>

namespace kp {

// Lock count of one module: every live object, every live class factory and
// every LockServer(true) holds one count. Atomic, because class factories may
// be used from any thread.
class ComModule {
public:
    LONG lock() { return ++m_count; }
    LONG unlock() { return --m_count; }
    LONG lockCount() const { return m_count.load(); }
    // DllCanUnloadNow: S_OK when nothing holds the module, else S_FALSE.
    HRESULT canUnloadNow() const { return m_count.load() == 0 ? S_OK : S_FALSE; }

private:
    std::atomic<LONG> m_count{0};
};

// The module object of the module (shared library or program) this code is
// linked into.
ComModule& comModule();

// Creator of a class: the shape of IClassFactory::CreateInstance.
using CreatorFunction = HRESULT (*)(IUnknown* outer, const IID& iid, void** out);

// Class factory over a creator function; one per request, alive as long as
// it is referenced. Its reference count is atomic (factories are free-threaded).
class ClassFactory final : public IClassFactory {
public:
    // A new factory with one reference, or null when out of memory.
    static ClassFactory* make(CreatorFunction create);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override;
    HRESULT LockServer(int32_t lock) override;

private:
    explicit ClassFactory(CreatorFunction create);
    ~ClassFactory();
    CreatorFunction m_create;
    std::atomic<ULONG> m_refs{1};
};

// One class of a server.
struct ClassEntry {
    CLSID clsid;
    const char16_t* className;   // "ATLCanvasWindow": the class part of its names
    CreatorFunction create;
    const IID* mainIid;          // the interface creation by name asks for
    bool servedByName = true;    // whether DllGetClassObject2 serves the class part
};

// Entry for a class built on kp::ComObject; its main interface is the first of its map.
template <class T>
ClassEntry classEntry(const CLSID& clsid, const char16_t* className, bool servedByName = true) {
    return ClassEntry{clsid, className, &T::CreateInstance, &iidOf<typename T::MainInterface>(), servedByName};
}

// The classes of one server under the server's module name ("Slatewell").
class ObjectMap {
public:
    ObjectMap(const char16_t* moduleName, std::initializer_list<ClassEntry> classes);
    // The classes made at run time (a server whose classes register at load).
    ObjectMap(const char16_t* moduleName, std::vector<ClassEntry> classes);

    const QString& moduleName() const { return m_moduleName; }
    const std::vector<ClassEntry>& classes() const { return m_classes; }
    const ClassEntry* find(const CLSID& clsid) const;
    // The class served by name under this class part (compared with case).
    const ClassEntry* findByName(const QString& classPart) const;

    // DllGetClassObject: the class factory of the class asked for the
    // interface (the first entry of the class id); CLASS_E_CLASSNOTAVAILABLE
    // for a class not in the map.
    HRESULT getClassObject(const CLSID& clsid, const IID& iid, void** out) const;

    // DllGetClassObject2: creation by a two-part name "Module.Class" (see
    // KpModule.cpp). E_FAIL for any name not served, out left as it was.
    HRESULT createByName(const char16_t* name, void** out) const;

private:
    QString m_moduleName;
    std::vector<ClassEntry> m_classes;
};

// Splits a creation name at full stops, dropping empty pieces.
QStringList splitCreationName(const QString& name);

// The bodies of the exports; they never throw.
HRESULT exportGetClassObject2(const ObjectMap& (*map)(), const char16_t* name, void** out) noexcept;
HRESULT exportGetClassObject(const ObjectMap& (*map)(), const CLSID& clsid, const IID& iid, void** out) noexcept;
HRESULT exportCanUnloadNow() noexcept;

} // namespace kp

// DllGetClassObject2 of a server, over a function returning its object map.
#define KP_EXPORT_GET_CLASS_OBJECT2(mapFunction)                                                  \
    extern "C" KP_EXPORT HRESULT DllGetClassObject2(const char16_t* name, void** out) {           \
        return kp::exportGetClassObject2(&mapFunction, name, out);                                \
    }

// DllGetClassObject and DllCanUnloadNow of a server (S_OK only while no
// object, class factory or server lock of the module lives).
#define KP_CLASS_OBJECT_EXPORTS(mapFunction)                                                       \
    extern "C" KP_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) { \
        return kp::exportGetClassObject(&mapFunction, clsid, iid, out);                            \
    }                                                                                              \
    extern "C" KP_EXPORT HRESULT DllCanUnloadNow() { return kp::exportCanUnloadNow(); }

// DllGetClassObject2, DllGetClassObject and DllCanUnloadNow of a server.
#define KP_COM_SERVER_EXPORTS(mapFunction)                                                         \
    KP_EXPORT_GET_CLASS_OBJECT2(mapFunction)                                                       \
    KP_CLASS_OBJECT_EXPORTS(mapFunction)
