/*
 * Supplies the flash code with a still picture and a size for a movie file. InstallMovieDescriber
 * registers CachedMovieDescription, which calls DescribeMovie only when its cache has no entry
 * matching the file's present size and change time.
 */
#include "frame/young/YoungMovies.h"

#include "frame/library/thumbnails/ResPlayerDialog.h"
#include "frame/library/thumbnails/SWFFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace kp::young {

kp::flash::KpMovieDescription DescribeMovie(const QString& path) {
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    kp::flash::KpMovieDescription description;
    description.still = kp::frame::MovieStillImage(local);
    int width = 0, height = 0;
    // The size is set only when both sides are positive; otherwise the description keeps its
    // default size.
    if (kp::frame::CSWFFile::GetMovieSize(local, width, height) && width > 0 && height > 0)
        description.size = QSize(width, height);
    return description;
}

kp::flash::KpMovieDescription CachedMovieDescription(const QString& path) {
    struct Entry {
        qint64 size = -1;
        QDateTime changed;
        kp::flash::KpMovieDescription description;
    };
    static std::mutex lock;
    static QHash<QString, Entry> cache;
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(local);
    const qint64 size = info.size();
    const QDateTime changed = info.lastModified();
    {
        // The lock is released while the movie is read, so a slow file does not hold up other
        // threads. Two threads may then describe the same file, and the later insert replaces the
        // earlier.
        std::lock_guard guard(lock);
        const auto it = cache.constFind(local);
        if (it != cache.constEnd() && it->size == size && it->changed == changed) return it->description;
    }
    Entry e{size, changed, DescribeMovie(local)};
    std::lock_guard guard(lock);
    // Bounds the memory by emptying the whole cache; dropped movies are simply described again.
    if (cache.size() > 4096) cache.clear();
    cache.insert(local, e);
    return e.description;
}

void InstallMovieDescriber() {
    static std::once_flag once;
    std::call_once(once, [] { kp::flash::SetMovieDescriber(CachedMovieDescription); });
}

} // namespace kp::young
