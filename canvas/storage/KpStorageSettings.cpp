#include "canvas/storage/KpStorageSettings.h"

#include "platform/win/KpKnownFolders.h"

#include <QSettings>
#include <QStringList>

namespace kp::storage {

namespace {
// 17 lower-case letters and digits: the value every installation uses
// unless its configuration names another.
constexpr char kDefaultPassword[] = "k7m2q9w4x1r8t5v3z";
} // namespace

QString canvasConfigFile() {
    return kp::win::knownFolder(kp::win::KnownFolder::CommonAppData) + QStringLiteral("/Config/Slatewell.ini");
}

QByteArray documentPassword() {
    QSettings settings(canvasConfigFile(), QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("Documents/Password"));
    // Read raw: the INI reader would turn a value with commas into a list.
    const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                 : value.toString();
    if (text.isEmpty()) return QByteArray(kDefaultPassword);
    return text.toUtf8();
}

} // namespace kp::storage
