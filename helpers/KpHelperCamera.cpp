/*
 * Keeps one device index in an XML configuration file and encodes pictures to files whose
 * extension picks the format. Reader and writer accept a document only through the same root
 * check; when it fails, the reader falls back to 0 and the writer refuses. Writing changes the
 * loaded document in memory and saves it whole, so the index never replaces the rest of the
 * configuration.
 */
#include "helpers/KpHelperCamera.h"

#include "helpers/KpHelperXml.h"
#include "platform/xml/KpXml.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHelperCamera, "kp.helpers.camera")

namespace KpHelperCamera {

// "/srv/kp" and "/srv/kp/" give the same file. Without the empty check, an empty folder would turn
// into "/Config/Default.Config.xml" at the file system's root.
QString ConfigFile(const QString& dataFolder) {
    if (dataFolder.isEmpty()) return QString();
    QString folder = QDir::fromNativeSeparators(dataFolder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QStringLiteral("Config/Default.Config.xml");
}

namespace {
// The configuration's root "Configuration" when it is the document's only element.
kp::xml::Element configurationRoot(const kp::xml::Document& document) {
    const kp::xml::Element root = document.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("Configuration") || !root.nextSiblingElement().isNull())
        return {};
    return root;
}
} // namespace

int ReadDeviceIndex(const QString& configFile) {
    if (configFile.isEmpty() || !QFileInfo::exists(configFile)) return 0;
    kp::xml::Document document;
    if (const kp::xml::Result r = document.loadFile(configFile); !r) {
        qCInfo(lcHelperCamera) << "the configuration" << configFile << "cannot be read:" << r.message;
        return 0;
    }
    // A rejected root arrives as a null element and ends in the null check below. The writer has
    // to test the root itself, because it may append to it.
    const kp::xml::Element camera = configurationRoot(document).firstChildElement("Visualizer");
    if (camera.isNull()) return 0;
    return std::max(0, KpHelperXml::GetAttrInt(camera, "Index", 0));
}

bool WriteDeviceIndex(const QString& configFile, int index) {
    if (configFile.isEmpty()) return false;
    kp::xml::Document document;
    if (const kp::xml::Result r = document.loadFile(configFile); !r) {
        qCInfo(lcHelperCamera) << "the camera index is not kept:" << configFile << r.message;
        return false;
    }
    const kp::xml::Element root = configurationRoot(document);
    if (root.isNull()) {
        qCInfo(lcHelperCamera) << "the camera index is not kept:" << configFile << "is no configuration";
        return false;
    }
    kp::xml::Element camera = root.firstChildElement("Visualizer");
    // Created only when missing, so repeated writes keep using the first "Visualizer", the one the
    // reader looks at.
    if (camera.isNull()) camera = root.appendChildElement("Visualizer");
    // The last argument is the default: index 0 leaves no attribute, and the reader's own default
    // turns that back into 0.
    KpHelperXml::SetAttrInt(camera, "Index", index, 0);
    if (const kp::xml::Result r = document.saveFile(configFile); !r) {
        qCWarning(lcHelperCamera) << "the camera index cannot be written to" << configFile << ":" << r.message;
        return false;
    }
    return true;
}

QByteArray PictureFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "jpeg";
    if (suffix == QLatin1String("bmp")) return "bmp";
    return {};
}

HRESULT SavePicture(const QImage& picture, const QString& fileName) {
    if (picture.isNull()) return E_FAIL;
    const QString path = QDir::fromNativeSeparators(fileName);
    // Settled before any file is opened, so "a.png" is refused without touching the disk, while
    // "a.bmp.JPG" counts as "jpeg" by its last suffix.
    const QByteArray format = PictureFormatOf(path);
    if (format.isEmpty()) {
        qCInfo(lcHelperCamera) << "a camera picture is saved as JPEG or BMP only, not as" << path;
        return E_INVALIDARG;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcHelperCamera) << "the camera picture cannot be written to" << path << ":" << file.errorString();
        return E_FAIL;
    }
    QImageWriter writer(&file, format);
    // commit() runs only after a complete encode; until then an earlier picture of that name stays
    // as it was.
    if (!writer.write(picture) || !file.commit()) {
        qCWarning(lcHelperCamera) << "the camera picture cannot be written to" << path << ":" << writer.errorString();
        file.cancelWriting();
        return E_FAIL;
    }
    return S_OK;
}

} // namespace KpHelperCamera
