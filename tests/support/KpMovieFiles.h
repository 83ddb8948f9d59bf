// Movie files for the tests of the movie hosts: a small file with a movie
// header under the name the panel is registered for (the panel, not the
// file's content, is what the hosts show).
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace kptest {

// The path of the new file in the folder; empty when it could not be written.
inline QString writeMovieFile(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("FWS\x0a\x19\x00\x00\x00", 8) != 8) return QString();
    return path;
}

} // namespace kptest
