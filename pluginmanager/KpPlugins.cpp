/*
 * Keeps an ordered list of plug-in entries and holds its own reference to the objects in it. An
 * entry added without an object gets one when it is first asked for by index: its library is
 * loaded, a class factory makes the object, and connectPlugin hands it the application. The
 * application must therefore be set before such a request, or OnConnection receives null. Clear
 * disconnects and releases the objects, and finalRelease runs it before letting go of the manager.
 */
#include "pluginmanager/KpPlugins.h"

#include "interfaces/IKpApplication.h"
#include "platform/win/KpModuleLoader.h"

#include <QLoggingCategory>

#include <dlfcn.h>

Q_DECLARE_LOGGING_CATEGORY(dockrelLog)

namespace dockrel {

void noteActivity(const QString& text) {
    // The crash reporter of the program, when it has one, names what ran at a fault.
    using SetActivity = void (*)(const char*);
    // Looked up once, at the first call, and kept; a reporter library loaded later is not noticed.
    static const auto set = reinterpret_cast<SetActivity>(::dlsym(RTLD_DEFAULT, "KpCrashSetActivity"));
    // The UTF-8 buffer lives only until this call returns, so a reporter that needs the text
    // longer must copy it.
    if (set) set(text.isEmpty() ? nullptr : text.toUtf8().constData());
}

HRESULT connectPlugin(IKpPlugin* plugin, IKpApplication* application, const QString& fileName) {
    // Declared outside the try block, so the destructor clears the note on a normal return and
    // after either catch.
    struct Activity {
        explicit Activity(const QString& file) { noteActivity(QStringLiteral("connecting plug-in ") + file); }
        ~Activity() { noteActivity(QString()); }
    } activity(fileName);
    try {
        return plugin->OnConnection(application);
    } catch (const std::exception& e) {
        qCWarning(dockrelLog).noquote() << "plug-in" << fileName << "failed while connecting:" << e.what();
    } catch (...) {
        qCWarning(dockrelLog).noquote() << "plug-in" << fileName << "failed while connecting";
    }
    return E_UNEXPECTED;
}

} // namespace dockrel

void CKpPlugins::finalRelease() {
    // Comes before the manager is released, so a plug-in can still reach it through the list while
    // disconnecting.
    Clear();
    m_pPluginMgr.reset();
}

HRESULT CKpPlugins::Add(IKpPlugin* plugin, GUID clsid, VARIANT_BOOL needUI, const QString& fileName) {
    Entry entry;
    entry.clsid = clsid;
    // A null plug-in is accepted: the entry then holds only class and file, and get_pLugin creates
    // the object later.
    if (plugin) {
        plugin->AddRef();
        entry.plugin = kp::ComPtr<IKpPlugin>::adopt(plugin);
    }
    entry.needUI = needUI;
    entry.fileName = fileName;
    m_entries.append(std::move(entry));
    return S_OK;
}

HRESULT CKpPlugins::get_Count(LONG* count) {
    if (!count) return E_POINTER;
    *count = LONG(m_entries.size());
    return S_OK;
}

HRESULT CKpPlugins::get_pLugin(LONG index, IKpPlugin** plugin) {
    // S_FALSE counts as success for SUCCEEDED, so callers must look at the pointer or the exact
    // result. With three entries, index 3 ends here.
    if (index < 0 || index >= m_entries.size()) {
        if (plugin) *plugin = nullptr;
        return S_FALSE;
    }
    Entry& entry = m_entries[index];
    if (!entry.plugin) {
        HMODULE module = kp::win::loadLibrary(entry.fileName);
        using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);
        auto getClassObject = reinterpret_cast<GetClassObject>(kp::win::getProcAddress(module, "DllGetClassObject"));
        if (!getClassObject) return E_FAIL;
        kp::ComPtr<IClassFactory> factory;
        HRESULT hr = E_FAIL;
        try {
            hr = getClassObject(entry.clsid, kp::iidOf<IClassFactory>(), factory.putVoid());
        } catch (...) {
            hr = E_UNEXPECTED;
        }
        if (FAILED(hr) || !factory) return E_FAIL;
        kp::ComPtr<IKpPlugin> created;
        if (FAILED(factory->CreateInstance(nullptr, kp::iidOf<IKpPlugin>(), created.putVoid())) || !created)
            return E_FAIL;
        // The object is kept even after a failed connection, so later requests neither create nor
        // connect it again.
        dockrel::connectPlugin(created.get(), m_application, entry.fileName); // the answer is not looked at
        entry.plugin = std::move(created);
    }
    if (!plugin) return E_POINTER;
    entry.plugin->AddRef();
    *plugin = entry.plugin.get();
    return S_OK;
}

HRESULT CKpPlugins::get_PluginMgr(IKpPluginMgr** manager) {
    if (!manager) return E_POINTER;
    *manager = m_pPluginMgr.get();
    if (*manager) (*manager)->AddRef();
    return S_OK;
}

HRESULT CKpPlugins::put_PluginMgr(IKpPluginMgr* manager) {
    // The new reference is taken before the old one is dropped, so setting the same manager again
    // cannot destroy it.
    if (manager) manager->AddRef();
    m_pPluginMgr = kp::ComPtr<IKpPluginMgr>::adopt(manager);
    return S_OK;
}

HRESULT CKpPlugins::Clear() {
    // Moved out first, so a plug-in that calls back while disconnecting finds an empty list and
    // cannot change the one being walked.
    QList<Entry> entries = std::move(m_entries);
    m_entries.clear();
    for (Entry& entry : entries) {
        if (!entry.plugin) continue;
        try {
            entry.plugin->OnDisConnection();
        } catch (...) {
            qCWarning(dockrelLog).noquote() << "plug-in" << entry.fileName << "failed while disconnecting";
        }
        entry.plugin.reset();
    }
    return S_OK;
}

QString CKpPlugins::fileNameAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index].fileName : QString();
}

GUID CKpPlugins::clsidAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index].clsid : GUID{};
}

const kp::DispatchTable<CKpPlugins>& CKpPlugins::dispatchTable() {
    static const auto table = kp::DispatchTable<CKpPlugins>()
                                  .property(1, u"Count", &CKpPlugins::get_Count)
                                  .method(3, u"Clear", &CKpPlugins::Clear);
    return table;
}
