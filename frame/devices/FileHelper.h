// CFileHelper, CGraphicsHelper and the string-list exchange: the small file,
// geometry and settings helpers the user and device dialogs call.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

class CFileHelper {
public:
    // The file-name part of a path (either separator).
    static QString GetFileName(const QString& path);
    static bool IsFileExist(const QString& path);
    // A path in the same folder with the same extension that names no
    // existing file: the path itself when free, else "name (2).ext", ...
    static QString GetUniqueFileName(const QString& path);
};

class CGraphicsHelper {
public:
    // The largest rectangle of the image's aspect ratio centred in the canvas.
    static QRectF CalcImageToFitCanvas(const QRectF& image, const QRectF& canvas);
};

// A list of texts kept as one value joined by the separator: written when
// `loading` is false, read back (split at the separator) when true.
void PX_StringVector(bool loading, QString& value, QStringList& list, const QString& separator);
