#include "plugins/effects/ui/KpEffectPictures.h"

#include <QFile>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(glamorelLog)

namespace kp::glamorel {

namespace {
QString& pictureFolder() {
    static QString folder;
    return folder;
}
constexpr qint64 kMaxPictureBytes = 1024 * 1024;
} // namespace

QImage LoadEffectPicture(int32_t id) {
    const QString folder = pictureFolder().isEmpty() ? QStringLiteral(":/Glamorel") : pictureFolder();
    QFile file(folder + QStringLiteral("/%1.png").arg(id));
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kMaxPictureBytes) {
        qCWarning(glamorelLog) << "effects plug-in: picture" << id << "is missing";
        return {};
    }
    QImage image = QImage::fromData(file.readAll(), "PNG");
    if (image.isNull()) {
        qCWarning(glamorelLog) << "effects plug-in: picture" << id << "cannot be read";
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void SetEffectPictureFolder(const QString& folder) { pictureFolder() = folder; }

EffectServices& Services() {
    static EffectServices services;
    return services;
}

} // namespace kp::glamorel
