#include "frame/young/YoungMovies.h"

#include "frame/library/thumbnails/ResPlayerDialog.h"
#include "frame/library/thumbnails/SWFFile.h"

#include <mutex>

namespace kp::young {

kp::flash::KpMovieDescription DescribeMovie(const QString& path) {
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    kp::flash::KpMovieDescription description;
    description.still = kp::frame::MovieStillImage(local);
    int width = 0, height = 0;
    if (kp::frame::CSWFFile::GetMovieSize(local, width, height) && width > 0 && height > 0)
        description.size = QSize(width, height);
    return description;
}

void InstallMovieDescriber() {
    static std::once_flag once;
    std::call_once(once, [] { kp::flash::SetMovieDescriber(DescribeMovie); });
}

} // namespace kp::young
