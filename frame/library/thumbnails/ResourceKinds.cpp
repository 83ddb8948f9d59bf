#include "frame/library/thumbnails/ResourceKinds.h"

#include <QStringList>

namespace kp::frame {

const char* const kPictureExtensions =
    "*.gif;*.bmp;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;*.emf;*.j2k;*.jp2;*.jbg;*.j2c;*.jpc;"
    "*.pgx;*.pnm;*.pgm;*.ppm;*.ras;*.image;";
const char* const kVideoExtensions = "*.wmv;*.avi;*.mov;*.mpeg;*.mpg;*.rm;*.rmvb;*.asf;*.mp4;*.flv;*.mkv;*.vob;";
const char* const kSoundExtensions = "*.mp3;*.wav;*.wma;*.mid;*.ra;";
const char* const kFlashExtensions = "*.swf;";

bool IsInExtensionList(const QString& path, const char* list) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (dot < 0 || dot < separator) return false;
    const QString entry = QStringLiteral("*") + path.mid(dot).toLower() + QLatin1Char(';');
    const QString text = QString::fromLatin1(list);
    // Each entry starts the list or follows a semicolon.
    const int at = text.indexOf(entry);
    return at == 0 || (at > 0 && text.at(at - 1) == QLatin1Char(';'));
}

ResourceKind ResourceKindOf(const QString& path) {
    if (IsInExtensionList(path, kPictureExtensions)) return ResourceKind::Picture;
    if (IsInExtensionList(path, kVideoExtensions)) return ResourceKind::Video;
    if (IsInExtensionList(path, kSoundExtensions)) return ResourceKind::Sound;
    if (IsInExtensionList(path, kFlashExtensions)) return ResourceKind::Flash;
    return ResourceKind::None;
}

} // namespace kp::frame
