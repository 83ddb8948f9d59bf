// Writers of the Office targets of the slide export: a presentation
// (".pptx") and a document (".docx") as OOXML packages written by our own
// small writer over the zip layer, a workbook (".xlsx") through
// libxlsxwriter, and the conversion of those into the old binary formats
// (".ppt", ".doc", ".xls") by LibreOffice started headless.
//
// Each writer takes the slide pictures (PNG files, one per slide, in slide
// order) and writes a new file at `path`; false with a reason in `error`.
#pragma once

#include "helpers/office/KpLibreOffice.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace kp::exporting {

// PowerPoint's default page (10 x 7.5 inches) in EMU.
constexpr qint64 kPresentationWidthEmu = 9144000;
constexpr qint64 kPresentationHeightEmu = 6858000;
constexpr qint64 kEmuPerPoint = 12700;

// One slide per picture, each picture stretched over the whole slide.
bool WritePresentationPackage(const QString& path, const QStringList& pictures, QString* error);
// One page of `pagePoints` (no margins) per picture, the picture covering it.
bool WriteDocumentPackage(const QString& path, const QStringList& pictures, const QSizeF& pagePoints, QString* error);
// One worksheet per picture, named by `sheetNames`, the picture at its own
// size in the top-left corner.
bool WriteWorkbook(const QString& path, const QStringList& pictures, const QStringList& sheetNames, QString* error);

// The conversion into the old binary formats (".ppt", ".doc", ".xls") is
// LibreOffice's, shared with the viewer tool.
using kp::office::ConvertWithLibreOffice;
using kp::office::LibreOfficeProgram;

// Runs `work` on a worker thread; while it runs, the calling thread keeps
// its event loop turning (when there is an application). Answers work's result.
bool RunAside(const std::function<bool()>& work);

} // namespace kp::exporting
