/*
 * Scans a folder tree for plug-in libraries, loads them, connects them to the application, and
 * passes messages to registered receivers. Init() settles the folder and starts scanFolder(),
 * which filters entries through checkEntry() and hands accepted files to connectFile(); that one
 * asks the library for its object and puts it into the plug-in list. The list is created on demand
 * by get_Plugins(), which also renews its links to the manager and the application, so Init() must
 * store the application before it scans. Receivers are kept apart from the plug-ins, sorted by
 * priority, and Uninit() empties both.
 */
#include "pluginmanager/KpPluginMgr.h"

#include "pluginmanager/KpPlugins.h"
#include "platform/win/KpModuleLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(dockrelLog, "kp.dockrel")

namespace dockrel {

namespace {
// Deeper folders than this are not scanned (no plug-in set needs them, and a
// deep tree must not exhaust the stack).
constexpr int kMaxFolderDepth = 16;
} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a verdict is added. The texts are literals and need no freeing.
const char* verdictText(EntryVerdict verdict) {
    switch (verdict) {
    case EntryVerdict::Accepted: return "accepted";
    case EntryVerdict::Hidden: return "hidden entry";
    case EntryVerdict::SymbolicLink: return "symbolic link, not followed";
    case EntryVerdict::NotRegularFile: return "not a regular file";
    case EntryVerdict::WrongExtension: return "not a .so library";
    case EntryVerdict::UnsafeFolder: return "folder writable by group or others";
    case EntryVerdict::Unreadable: return "cannot be read";
    }
    return "?";
}

// The order of the tests decides the verdict: a hidden name is answered before the disk is
// touched, and a link is recognised before its target could matter. `isDirectory` is also true for
// a folder that is refused as UnsafeFolder.
EntryVerdict checkEntry(const QString& path, bool* isDirectory) {
    if (isDirectory) *isDirectory = false;
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1Char('.'))) return EntryVerdict::Hidden;
    struct stat st {};
    // lstat describes the link itself; stat would follow it, and the SymbolicLink verdict could
    // never be reached.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return EntryVerdict::Unreadable;
    if (S_ISLNK(st.st_mode)) return EntryVerdict::SymbolicLink;
    if (S_ISDIR(st.st_mode)) {
        if (isDirectory) *isDirectory = true;
        // Mode 0755 has neither write bit and is accepted; 0775 has the group bit and gives
        // UnsafeFolder, so nothing below that folder is visited.
        return (st.st_mode & (S_IWGRP | S_IWOTH)) ? EntryVerdict::UnsafeFolder : EntryVerdict::Accepted;
    }
    if (!S_ISREG(st.st_mode)) return EntryVerdict::NotRegularFile;
    // The comparison is case-sensitive and looks at the end only: "a.so" passes, "a.SO" and
    // "a.so.1" do not.
    if (!name.endsWith(QStringLiteral(".so"))) return EntryVerdict::WrongExtension;
    return EntryVerdict::Accepted;
}

// Applies to the top folder the same write-bit rule that checkEntry() applies to those below.
// `reason` is optional and is written only when the answer is false; its text completes the log
// sentence in Init().
bool isSafeFolder(const QString& path, QString* reason) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (reason) *reason = QStringLiteral("does not exist");
        return false;
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
        if (reason) *reason = QStringLiteral("is not a folder (or is a symbolic link)");
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        if (reason) *reason = QStringLiteral("may be written by group or others");
        return false;
    }
    return true;
}

QString defaultPluginFolder() {
    // The address of this very function identifies the module that contains it, so the folder is
    // looked for beside this library and not beside the executable or in the working directory: a
    // module /opt/app/x.so gives /opt/app/Plugin.
    const QString self = kp::win::modulePathContaining(reinterpret_cast<const void*>(&defaultPluginFolder));
    return QFileInfo(self).absolutePath() + QStringLiteral("/Plugin");
}

} // namespace dockrel

CKpPluginMgr::CKpPluginMgr() = default;

void CKpPluginMgr::finalRelease() {
    m_receivers.clear();
    m_pPlugins.reset();
}

// Answers S_OK even when the folder is refused or absent, so a caller can't tell from the result
// whether plug-ins were loaded; the log has the reason. With pluginMsgRegisterIfNot only the
// application is stored and nothing is scanned. `info` names the folder only with
// pluginMsgRegisterAll and when not empty.
HRESULT CKpPluginMgr::Init(LONG, IKpApplication* application, PluginLoadStrategy strategy, const QString& info) {
    m_pApplication = application;
    if (strategy == pluginMsgRegisterIfNot) return S_OK;
    QString folder = (strategy == pluginMsgRegisterAll && !info.isEmpty()) ? info : dockrel::defaultPluginFolder();
    // Backslashes go first so that the loop below also strips trailing ones: "x\Plugin\" becomes
    // "x/Plugin/" and then "x/Plugin". A trailing slash would make lstat follow a link, and a lone
    // "/" is kept.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // The plug-in folder itself may be a link to the folder that holds the
    // plug-ins (an installation that keeps them elsewhere): the folder it
    // leads to is checked and scanned. Entries below it are never followed.
    if (QFileInfo(folder).isSymLink()) {
        // canonicalFilePath() resolves the whole chain of links and is empty when the target
        // doesn't exist.
        const QString target = QFileInfo(folder).canonicalFilePath();
        if (target.isEmpty()) {
            qCWarning(dockrelLog).noquote() << "plug-in folder" << folder << "is a link that leads nowhere - no plug-ins loaded";
            return S_OK;
        }
        qCInfo(dockrelLog).noquote() << "plug-in folder" << folder << "is a link; the plug-ins are read from" << target;
        folder = target;
    }
    QString reason;
    if (!dockrel::isSafeFolder(folder, &reason)) {
        qCWarning(dockrelLog).noquote() << "plug-in folder" << folder << reason << "- no plug-ins loaded";
        return S_OK;
    }
    scanFolder(folder, 0);
    return S_OK;
}

bool CKpPluginMgr::isDuplicate(const QString& fileName) const {
    // A file whose name is that of a plug-in accepted before (from whatever
    // folder) is the same plug-in again.
    for (const KnownFile& known : m_knownFiles) {
        // Case is ignored, so after "a/Foo.so" was recorded, "b/foo.so" counts as a duplicate.
        if (known.fileName.compare(fileName, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void CKpPluginMgr::scanFolder(const QString& folder, int depth) {
    // The top folder has depth 0, so depths 0 to 16 are scanned and a folder at depth 17 is logged
    // and left out.
    if (depth > dockrel::kMaxFolderDepth) {
        qCWarning(dockrelLog).noquote() << "plug-in folder" << folder << "lies too deep; not scanned";
        return;
    }
    // Entries in name order, folders visited where they are met.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase);
    // The name order makes it predictable which of two files with the same name wins: the one met
    // first. Hidden entries are listed too, but are dropped without a log line.
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        bool isDirectory = false;
        const dockrel::EntryVerdict verdict = dockrel::checkEntry(path, &isDirectory);
        if (verdict == dockrel::EntryVerdict::Hidden) continue;
        if (verdict != dockrel::EntryVerdict::Accepted) {
            qCInfo(dockrelLog).noquote() << "plug-in folder entry" << path << "skipped:" << dockrel::verdictText(verdict);
            continue;
        }
        if (isDirectory) {
            scanFolder(path, depth + 1);
            continue;
        }
        if (isDuplicate(name)) {
            qCInfo(dockrelLog).noquote() << "plug-in" << path << "skipped: a plug-in of that file name is connected";
            continue;
        }
        connectFile(path);
    }
}

void CKpPluginMgr::connectFile(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    HMODULE module = kp::win::loadLibrary(path);
    if (!module) {
        qCInfo(dockrelLog).noquote() << "plug-in file" << path << "cannot be loaded";
        return;
    }
    auto getPlugin = reinterpret_cast<GetPluginFunction>(kp::win::getProcAddress(module, "GetPlugin"));
    if (!getPlugin) {
        qCInfo(dockrelLog).noquote() << "plug-in file" << path << "has no GetPlugin entry; not a plug-in";
        return;
    }
    IKpPlugin* raw = nullptr;
    int answer = 1;
    try {
        answer = getPlugin(&raw);
    } catch (...) {
        // Whatever the plug-in stored before it threw is discarded, so the test below rejects it.
        answer = 1;
        raw = nullptr;
    }
    if (answer != 0 || !raw) {
        // An entry that answers 1 leaves the pointer as it was: nothing to release.
        qCInfo(dockrelLog).noquote() << "plug-in file" << path << "gave no plug-in object (answer" << answer << ")";
        return;
    }
    // GetPlugin hands over a reference of its own; adopt() takes it without another AddRef, and
    // every return from here on releases it.
    kp::ComPtr<IKpPlugin> plugin = kp::ComPtr<IKpPlugin>::adopt(raw);

    qCInfo(dockrelLog).noquote() << "connecting plug-in" << path;
    const HRESULT connected = dockrel::connectPlugin(plugin.get(), m_pApplication, path);
    if (connected == S_FALSE) {
        qCInfo(dockrelLog).noquote() << "plug-in" << path << "refused the connection";
        return;
    }
    if (connected == E_UNEXPECTED) {
        // It threw: it is not listed, so nothing calls into it again.
        return;
    }

    QString guidText;
    HRESULT guidResult = E_FAIL;
    try {
        // The identifier is asked for before the plug-in is listed because Add() needs it. An
        // exception must not leave this function, or it would end the scan of the remaining files.
        guidResult = plugin->get_GUID(&guidText);
    } catch (...) {
        guidResult = E_UNEXPECTED;
    }
    if (FAILED(guidResult)) {
        qCInfo(dockrelLog).noquote() << "plug-in" << path << "gave no class identifier; not listed";
        return;
    }
    const std::optional<GUID> clsid = kp::parseGuid(guidText);
    kp::ComPtr<IKpPlugins> plugins;
    if (FAILED(get_Plugins(plugins.put())) || !plugins) return;
    plugins->Add(plugin.get(), clsid.value_or(GUID{}), VARIANT_TRUE, path);

    QString name;
    QString description;
    bool described = false;
    try {
        described = SUCCEEDED(plugin->get_Name(&name)) && SUCCEEDED(plugin->get_Description(&description));
    } catch (...) {
        described = false;
    }
    // Only a plug-in that gave both name and description is recorded, and isDuplicate() sees
    // recorded names only. The description itself is not kept here.
    if (described) m_knownFiles.append({guidText, fileName});
    qCInfo(dockrelLog).noquote() << "plug-in" << path << "connected:" << name;
}

HRESULT CKpPluginMgr::Uninit(const KpVariant&) {
    m_knownFiles.clear();
    m_receivers.clear();
    if (m_pPlugins) {
        // The list is moved out first, so the member is already empty if a plug-in calls back into
        // the manager during Clear(). The local reference keeps the list alive until its link to
        // the manager is cut.
        kp::ComPtr<IKpPlugins> plugins = std::move(m_pPlugins);
        plugins->Clear();
        plugins->put_PluginMgr(nullptr);
    }
    return S_OK;
}

// `out` may be null; the call then only creates the list or renews its links. Otherwise the caller
// receives a reference it must release.
HRESULT CKpPluginMgr::get_Plugins(IKpPlugins** out) {
    if (!m_pPlugins) {
        kp::ComPtr<IKpPlugins> created;
        CKpPlugins::CreateInstance(nullptr, kp::iidOf<IKpPlugins>(), created.putVoid());
        if (!created) return E_FAIL;
        m_pPlugins = std::move(created);
    }
    m_pPlugins->put_PluginMgr(this);
    // The cast holds because m_pPlugins is only ever filled from CKpPlugins::CreateInstance above;
    // put_Plugins() stores nothing.
    static_cast<CKpPlugins*>(m_pPlugins.get())->setApplication(m_pApplication);
    if (out) {
        m_pPlugins->AddRef();
        *out = m_pPlugins.get();
    }
    return S_OK;
}

// Accepts the call but ignores the list, which keeps a foreign implementation away from the cast
// in get_Plugins().
HRESULT CKpPluginMgr::put_Plugins(IKpPlugins*) { return S_OK; }

HRESULT CKpPluginMgr::RegisterMessage(ULONG message, IKpMessageMgr* receiver, ULONG priority, LONG* cookie) {
    Receiver entry;
    // adopt() doesn't count, so this AddRef is the reference the entry owns. A null receiver is
    // still entered and gets a cookie; MessageRouting() passes over it.
    if (receiver) receiver->AddRef();
    entry.receiver = kp::ComPtr<IKpMessageMgr>::adopt(receiver);
    entry.message = message;
    entry.priority = priority;
    entry.cookie = m_nextCookie++;
    // Finds the first entry with a greater number, so the list stays ascending and equal
    // priorities keep their order of registration: 20 added to 10, 20, 30 goes right before 30.
    auto at = std::find_if(m_receivers.begin(), m_receivers.end(),
                           [priority](const Receiver& r) { return r.priority > priority; });
    const LONG issued = entry.cookie;
    m_receivers.insert(at, std::move(entry));
    if (cookie) *cookie = issued;
    return S_OK;
}

HRESULT CKpPluginMgr::UnRegisterMessage(LONG cookie) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
        if (it->cookie == cookie) {
            // Erasing invalidates the iterator, so the loop must end here; cookies are counted up,
            // so no second match is expected.
            m_receivers.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

// Offers the message in priority order until one receiver succeeds; the later ones are then not
// asked. A failure or an exception passes it on to the next, and S_FALSE means that nobody took
// it.
HRESULT CKpPluginMgr::MessageRouting(UINT message, const QString& parameter) {
    // A receiver may register or unregister while it is called: walk a copy.
    const QList<Receiver> receivers = m_receivers;
    // The copy also holds references, so a receiver that unregisters itself during the call stays
    // alive until the walk ends.
    for (const Receiver& r : receivers) {
        if (r.message != message || !r.receiver) continue;
        HRESULT hr = E_FAIL;
        try {
            hr = r.receiver->MessageRouting(message, parameter);
        } catch (...) {
            qCWarning(dockrelLog) << "a receiver of message" << message << "failed";
            hr = E_UNEXPECTED;
        }
        // SUCCEEDED is true for S_FALSE as well, so a receiver has to answer with a failure code
        // to let the message go on.
        if (SUCCEEDED(hr)) return S_OK;
    }
    return S_FALSE;
}

QStringList CKpPluginMgr::knownFileNames() const {
    QStringList names;
    for (const KnownFile& f : m_knownFiles) names << f.fileName;
    return names;
}

QList<LONG> CKpPluginMgr::receiverCookies() const {
    QList<LONG> cookies;
    for (const Receiver& r : m_receivers) cookies << r.cookie;
    return cookies;
}

// UnRegisterMessage, under id 2, is the one method entered for calls through the dispatch table.
const kp::DispatchTable<CKpPluginMgr>& CKpPluginMgr::dispatchTable() {
    static const auto table = kp::DispatchTable<CKpPluginMgr>()
                                  .method(2, u"UnRegisterMessage", &CKpPluginMgr::UnRegisterMessage);
    return table;
}
