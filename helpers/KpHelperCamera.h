// What the document cameras share: the device index the application keeps
// in its configuration file, and the current picture written as a JPEG or
// BMP file chosen by the file name's extension.
#pragma once

#include "platform/com/KpTypes.h"

#include <QImage>
#include <QString>

namespace KpHelperCamera {

// "<data folder>Config/Default.Config.xml"; empty without a data folder.
QString ConfigFile(const QString& dataFolder);
// The "Index" of the element "Visualizer" below the file's root; 0 when
// the file, the element or the attribute is missing, the file is no XML or
// the value is negative.
int ReadDeviceIndex(const QString& configFile);
// Writes the index there (left out for 0). A missing or broken file is
// left as it is: false, and nothing written.
bool WriteDeviceIndex(const QString& configFile, int index);

// The format a picture file name asks for: "jpeg" for ".jpg"/".jpeg", "bmp"
// for ".bmp" (any letter case), empty for any other.
QByteArray PictureFormatOf(const QString& path);
// Writes the picture under a temporary name renamed into place: S_OK;
// E_INVALIDARG for another extension; E_FAIL when it cannot be written.
HRESULT SavePicture(const QImage& picture, const QString& path);

} // namespace KpHelperCamera
