// The plug-in list: the connected plug-ins in the order they were added, each
// with its class identifier and file, created again from its file when an
// entry has no object yet.
#pragma once

#include "interfaces/IKpPluginMgr.h"
#include "platform/com/KpObject.h"

#include <QList>
#include <QString>

// {FF4F4B13-C7B5-46E4-8C03-6E79ED0E5C00}
constexpr CLSID CLSID_KpPlugins = kp::guid("FF4F4B13-C7B5-46E4-8C03-6E79ED0E5C00");

class CKpPlugins
    : public kp::ComObject<CKpPlugins, kp::DispatchImpl<CKpPlugins, IKpPlugins>, kp::Via<IDispatch, IKpPlugins>> {
public:
    void finalRelease();

    HRESULT Add(IKpPlugin* plugin, GUID clsid, VARIANT_BOOL needUI, const QString& fileName) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_pLugin(LONG index, IKpPlugin** plugin) override;
    HRESULT get_PluginMgr(IKpPluginMgr** manager) override;
    HRESULT put_PluginMgr(IKpPluginMgr* manager) override;
    HRESULT Clear() override;

    static const kp::DispatchTable<CKpPlugins>& dispatchTable();

    // The application that plug-ins created on demand connect to (the
    // manager's; no reference of its own).
    void setApplication(IKpApplication* application) { m_application = application; }

    // The file and class of an entry (for diagnosis and tests).
    QString fileNameAt(int index) const;
    GUID clsidAt(int index) const;

private:
    struct Entry {
        CLSID clsid{};
        kp::ComPtr<IKpPlugin> plugin;
        int32_t needUI = 0;
        QString fileName;
    };
    QList<Entry> m_entries;
    kp::ComPtr<IKpPluginMgr> m_pPluginMgr;
    IKpApplication* m_application = nullptr;
};

namespace dockrel {
// Calls OnConnection and answers its result; a plug-in that throws answers
// E_UNEXPECTED (and is logged) instead of taking the application down.
// While it runs, the program's crash report names the plug-in being connected.
HRESULT connectPlugin(IKpPlugin* plugin, IKpApplication* application, const QString& fileName);
// Tells the program's crash reporter (when there is one) what runs now; empty clears it.
void noteActivity(const QString& text);
} // namespace dockrel
