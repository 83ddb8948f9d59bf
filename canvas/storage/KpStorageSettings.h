// Settings of the canvas server's document storage, read from the canvas
// server's configuration file "Config/Slatewell.ini" below the shared data
// folder:
//
//   [Documents]
//   Password=<the document password>
//
// The document password encrypts every entry of every document container of
// an installation; documents written with one value open only with that
// value. Without the key the built-in default is used. The value is never
// logged, shown or written beside a document.
#pragma once

#include <QByteArray>
#include <QString>

namespace kp::storage {

// Full path of the canvas server's configuration file.
QString canvasConfigFile();
// The document password (the key's value, or the built-in default).
QByteArray documentPassword();

} // namespace kp::storage
