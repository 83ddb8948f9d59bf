#include "platform/com/KpModule.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKpCom, "kp.com")

namespace kp {

ComModule& comModule() {
    static ComModule module;
    return module;
}

LONG moduleLock() { return comModule().lock(); }
LONG moduleUnlock() { return comModule().unlock(); }

// ---- ClassFactory ----

ClassFactory* ClassFactory::make(CreatorFunction create) {
    return new (std::nothrow) ClassFactory(create);
}

ClassFactory::ClassFactory(CreatorFunction create) : m_create(create) { moduleLock(); }
ClassFactory::~ClassFactory() { moduleUnlock(); }

HRESULT ClassFactory::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == iidOf<IUnknown>() || iid == iidOf<IClassFactory>()) {
        AddRef();
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ClassFactory::AddRef() { return ++m_refs; }

ULONG ClassFactory::Release() {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_create) return E_UNEXPECTED;
    try {
        return m_create(outer, iid, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT ClassFactory::LockServer(int32_t lock) {
    if (lock) moduleLock();
    else moduleUnlock();
    return S_OK;
}

// ---- ObjectMap ----

ObjectMap::ObjectMap(const char16_t* moduleName, std::initializer_list<ClassEntry> classes)
    : m_moduleName(QString::fromUtf16(moduleName)), m_classes(classes) {}

ObjectMap::ObjectMap(const char16_t* moduleName, std::vector<ClassEntry> classes)
    : m_moduleName(QString::fromUtf16(moduleName)), m_classes(std::move(classes)) {}

const ClassEntry* ObjectMap::find(const CLSID& clsid) const {
    for (const ClassEntry& entry : m_classes)
        if (entry.clsid == clsid) return &entry;
    return nullptr;
}

const ClassEntry* ObjectMap::findByName(const QString& classPart) const {
    for (const ClassEntry& entry : m_classes)
        if (entry.servedByName && entry.className && QString::fromUtf16(entry.className) == classPart)
            return &entry;
    return nullptr;
}

namespace {

HRESULT factoryOf(const ClassEntry* entry, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!entry || !entry->create) return CLASS_E_CLASSNOTAVAILABLE;
    ClassFactory* factory = ClassFactory::make(entry->create);
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

} // namespace

HRESULT ObjectMap::getClassObject(const CLSID& clsid, const IID& iid, void** out) const {
    return factoryOf(find(clsid), iid, out);
}

QStringList splitCreationName(const QString& name) {
    return name.split(u'.', Qt::SkipEmptyParts);
}

// Creation by name, the same in every server:
// 1. split the name at full stops, empty pieces dropped (so leading, trailing
//    and doubled full stops make no parts);
// 2. exactly two parts, the first the module's own name and the second a class
//    part the module serves, both compared with case; else E_FAIL;
// 3. the class factory of that entry (as IClassFactory; entries that share a
//    class id, kinds of one class, each keep their own); E_FAIL when none;
// 4. the factory's CreateInstance without an outer object for the class's
//    main interface into out; its result is returned.
HRESULT ObjectMap::createByName(const char16_t* name, void** out) const {
    if (!name) return E_FAIL;
    const QStringList parts = splitCreationName(QString::fromUtf16(name));
    if (parts.size() != 2 || parts[0] != m_moduleName) return E_FAIL;
    const ClassEntry* entry = findByName(parts[1]);
    if (!entry || !entry->mainIid) return E_FAIL;
    if (!out) return E_POINTER;
    IClassFactory* factory = nullptr;
    if (FAILED(factoryOf(entry, iidOf<IClassFactory>(), reinterpret_cast<void**>(&factory))) || !factory)
        return E_FAIL;
    HRESULT hr = factory->CreateInstance(nullptr, *entry->mainIid, out);
    factory->Release();
    return hr;
}

// ---- exports ----

HRESULT exportGetClassObject2(const ObjectMap& (*map)(), const char16_t* name, void** out) noexcept {
    try {
        return map().createByName(name, out);
    } catch (...) {
        qCWarning(lcKpCom) << "creation by name failed with an exception";
        return E_FAIL;
    }
}

HRESULT exportGetClassObject(const ObjectMap& (*map)(), const CLSID& clsid, const IID& iid, void** out) noexcept {
    try {
        return map().getClassObject(clsid, iid, out);
    } catch (...) {
        qCWarning(lcKpCom) << "class object lookup failed with an exception";
        if (out) *out = nullptr;
        return E_FAIL;
    }
}

HRESULT exportCanUnloadNow() noexcept { return comModule().canUnloadNow(); }

} // namespace kp
