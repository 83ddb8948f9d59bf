// The plug-in manager: finds the plug-in libraries in the program's "Plugin"
// folder, connects each one's plug-in object to the application, keeps the
// accepted ones in the plug-in list, and routes messages between the objects
// that registered for them.
//
// Only regular files ending in ".so" are loaded, never through a symbolic
// link, and only from folders that neither the group nor others may write:
// whoever can put a file there could otherwise run code in every session.
#pragma once

#include "interfaces/IKpPluginMgr.h"
#include "platform/com/KpObject.h"

#include <QList>
#include <QString>

#include <mutex>

// {64654EA6-0B66-4C98-AC16-4787905AF65B}
constexpr CLSID CLSID_KpPluginMgr = kp::guid("64654EA6-0B66-4C98-AC16-4787905AF65B");

namespace dockrel {

// Why a folder entry is not loaded; Accepted when the scan may load it.
enum class EntryVerdict {
    Accepted,
    Hidden,          // the name begins with a full stop
    SymbolicLink,    // a link is never followed
    NotRegularFile,  // a device, socket, pipe ...
    WrongExtension,  // not "*.so"
    UnsafeFolder,    // a folder the group or others may write to
    Unreadable,      // lstat failed
};
const char* verdictText(EntryVerdict verdict);

// The verdict for one entry of a scanned folder (a file or a folder).
EntryVerdict checkEntry(const QString& path, bool* isDirectory);
// True when the folder exists, is no link, and neither group nor others may write it.
bool isSafeFolder(const QString& path, QString* reason = nullptr);

// The "Plugin" folder beside the library holding this code.
QString defaultPluginFolder();

} // namespace dockrel

class CKpPluginMgr
    : public kp::ComObject<CKpPluginMgr, kp::DispatchImpl<CKpPluginMgr, IKpPluginMgr>,
                           kp::Via<IDispatch, IKpPluginMgr>, IKpMessageMgr> {
public:
    CKpPluginMgr();
    void finalRelease();

    HRESULT Init(LONG supportPlugType, IKpApplication* application, PluginLoadStrategy strategy,
                 const QString& info) override;
    HRESULT Uninit(const KpVariant& parameter) override;
    HRESULT get_Plugins(IKpPlugins** plugins) override;
    HRESULT put_Plugins(IKpPlugins* plugins) override;
    HRESULT RegisterMessage(ULONG message, IKpMessageMgr* receiver, ULONG priority, LONG* cookie) override;
    HRESULT UnRegisterMessage(LONG cookie) override;
    HRESULT MessageRouting(UINT message, const QString& parameter) override;

    static const kp::DispatchTable<CKpPluginMgr>& dispatchTable();

    // The files accepted by scans since the last Uninit (file names only).
    QStringList knownFileNames() const;
    // Cookies of the receivers in routing order.
    QList<LONG> receiverCookies() const;

private:
    struct Receiver {
        kp::ComPtr<IKpMessageMgr> receiver;
        ULONG message = 0;
        LONG cookie = 0;
        ULONG priority = 0;
    };
    struct KnownFile {
        QString guid;
        QString fileName;
    };

    void scanFolder(const QString& folder, int depth);
    void connectFile(const QString& path);
    bool isDuplicate(const QString& fileName) const;

    IKpApplication* m_pApplication = nullptr; // no reference of its own
    std::mutex m_lock;
    QList<Receiver> m_receivers;
    LONG m_nextCookie = 1;
    QList<KnownFile> m_knownFiles;
    kp::ComPtr<IKpPlugins> m_pPlugins;
};
