// The document types of the whiteboard ("tev", "dpb", "prm", "kpe") joined to
// the launcher in the user's desktop data: one mime type with the four
// extensions (a shared-mime-info package), a desktop file that opens such a
// document with the launcher, and the user's default application for the type.
#pragma once

#include <QString>
#include <QStringList>

namespace keystane {

// The one type all four extensions share.
inline constexpr const char* kDocumentMimeType = "application/x-tev-auto-file";
// The file name of the desktop file in <XdgData>/applications.
inline constexpr const char* kDesktopFileName = "Tev_Auto_File.desktop";
// The file name of the mime package in <XdgData>/mime/packages.
inline constexpr const char* kMimePackageFileName = "Tev_Auto_File.xml";

QStringList documentExtensions(); // ".tev", ".dpb", ".prm", ".kpe" in this order

// The program path as one argument of a desktop file's Exec key (quoted, with
// the characters the desktop entry rules reserve escaped).
QString desktopExecArgument(const QString& programPath);

// The texts the registration writes.
QString mimePackageText();
QString desktopFileText(const QString& programPath);
// The user's list of default applications with the document type set to the
// desktop file; every other line is kept as it was.
QString withDefaultApplication(const QString& mimeAppsText);

// Writes the three files where they differ (each to a temporary name renamed
// into place) and refreshes the user's mime database, when the tool for it is
// present, if the package changed or the database is missing. Every
// failure is logged and the next step runs; true when all files were written.
bool registerDocumentTypes(const QString& programPath);

} // namespace keystane
