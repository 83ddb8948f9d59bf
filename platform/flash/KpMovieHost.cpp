/*
 * Turns a movie path into a native panel widget through a process-wide, mutex-guarded map from
 * lower-case file names to factories. Open checks the file, looks up and runs the factory, falls
 * back to the placeholder, and hands the panel out only after its data has loaded.
 */
#include "platform/flash/KpMovieHost.h"

#include "platform/flash/panels/KpPlaceholderPanel.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <mutex>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcMovie, "kp.flash")

namespace kp::flash {

namespace {

struct Registry {
    std::mutex lock;
    QHash<QString, KpMoviePanelFactory> panels;  // by lower-case file name
};

// Built on first use, so registering from another file's static initialiser works whatever the
// initialisation order.
Registry& registry() {
    static Registry r;
    return r;
}

QString normalPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace

void KpMovieHost::RegisterPanel(const QString& fileName, KpMoviePanelFactory factory) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (factory)
        r.panels.insert(fileName.toLower(), std::move(factory));
    else
        r.panels.remove(fileName.toLower());
}

bool KpMovieHost::HasPanel(const QString& fileName) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.panels.contains(fileName.toLower());
}

bool KpMovieHost::MovieFileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray local = QFile::encodeName(normalPath(path));
    struct stat st {};
    if (::stat(local.constData(), &st) != 0) return false;  // follows links
    return S_ISREG(st.st_mode);
}

CKpMoviePanel* KpMovieHost::Open(const QString& path, QWidget* parent) {
    if (!MovieFileExists(path)) {
        qCInfo(lcMovie) << "no movie file at" << path;
        return nullptr;
    }
    const QString name = QFileInfo(normalPath(path)).fileName();
    // The factory is copied out under the lock and run after it is released; a factory that itself
    // registers a panel would otherwise deadlock on the non-recursive mutex.
    KpMoviePanelFactory factory;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        factory = r.panels.value(name.toLower());
    }
    CKpMoviePanel* panel = factory ? factory(parent) : nullptr;
    // Also reached when a registered factory returns null.
    if (!panel) panel = new CKpPlaceholderPanel(parent);
    // Must be set before LoadData, which finds the panel's data through it; the path is kept as
    // given, backslashes included.
    panel->moviePath = path;
    if (!panel->LoadData()) {
        qCInfo(lcMovie) << "the panel of" << path << "has no usable data";
        delete panel;
        return nullptr;
    }
    return panel;
}

} // namespace kp::flash
