/*
 * Wraps the dynamic linker for callers that use Windows-style paths and handles: loadLibrary()
 * turns a path into a handle, getProcAddress() looks up symbols in it, and the two path functions
 * lead back from a handle or an address to a file. Failures come back as null or an empty text.
 */
#include "platform/win/KpModuleLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <dlfcn.h>
#include <link.h>

Q_LOGGING_CATEGORY(lcLoader, "kp.win.loader")

namespace kp::win {

QString mapLibraryName(const QString& fileName) {
    // "Tools.DLL" becomes "Tools.so"; the four characters cut off are the ending with its dot.
    if (fileName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 4) + QLatin1String(".so");
    return fileName;
}

HMODULE loadLibrary(const QString& fullPath) {
    if (fullPath.isEmpty()) return nullptr;
    QString path = fullPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = mapLibraryName(path);
    if (!path.startsWith(QLatin1Char('/'))) {
        // Only full paths: a bare name would make the dynamic linker search
        // its own folders instead of the program folder.
        qCWarning(lcLoader) << "not a full path:" << path;
        return nullptr;
    }
    const QByteArray native = QFile::encodeName(path);
    // RTLD_NOW makes unresolved functions fail here rather than at their first call, and
    // RTLD_LOCAL keeps a module's symbols from serving libraries loaded later. RTLD_NODELETE keeps
    // the module mapped even if its handle were closed.
    void* handle = ::dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // Fetched at once, before another call into the linker can replace the message.
        const char* why = ::dlerror();
        if (QFile::exists(path))
            qCWarning(lcLoader) << "cannot load" << path << (why ? why : "");
        else
            qCDebug(lcLoader) << "no library at" << path;
    }
    return handle;
}

void* getProcAddress(HMODULE module, const char* name) {
    if (!module || !name) return nullptr;
    ::dlerror();
    return ::dlsym(module, name);
}

QString modulePath(HMODULE module) {
    if (!module) return {};
    link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return QFile::decodeName(map->l_name);
}

QString modulePathContaining(const void* address) {
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname) return {};
    QString path = QFile::decodeName(info.dli_fname);
    // The program itself is reported under the name it was started with.
    if (!path.startsWith(QLatin1Char('/'))) path = QFileInfo(path).absoluteFilePath();
    return path;
}

} // namespace kp::win
