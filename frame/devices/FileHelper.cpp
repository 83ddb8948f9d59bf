/*
 * Small stateless helpers that split and number file names, fit one rectangle into another and
 * convert a text list to and from a single value.
 */
#include "frame/devices/FileHelper.h"

#include <QFileInfo>

QString CFileHelper::GetFileName(const QString& path) {
    // A missing separator gives -1, so a path with neither kind is cut at 0 and returned whole;
    // one ending in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

bool CFileHelper::IsFileExist(const QString& path) {
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && fi.isFile();
}

QString CFileHelper::GetUniqueFileName(const QString& path) {
    if (!QFileInfo::exists(path)) return path;
    const QString name = GetFileName(path);
    const QString folder = path.left(path.size() - name.size());
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place does not start an extension: ".profile" becomes ".profile (2)", while
    // "a.b.txt" becomes "a.b (2).txt".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2; n < 100000; ++n) {
        const QString candidate = folder + base + QStringLiteral(" (%1)").arg(n) + ext;
        if (!QFileInfo::exists(candidate)) return candidate;
    }
    // Empty when the numbers 2 to 99999 are all taken.
    return {};
}

QRectF CGraphicsHelper::CalcImageToFitCanvas(const QRectF& image, const QRectF& canvas) {
    if (image.width() <= 0 || image.height() <= 0 || canvas.width() <= 0 || canvas.height() <= 0) return {};
    // The smaller ratio lets both sides fit: 400 x 200 in a 200 x 200 canvas scales by min(0.5, 1)
    // to 200 x 100, with 50 left above and below.
    const double scale = std::min(canvas.width() / image.width(), canvas.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    return QRectF(canvas.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void PX_StringVector(bool loading, QString& value, QStringList& list, const QString& separator) {
    // Splitting an empty text would give a list of one empty entry, hence the separate case.
    // Entries must not contain the separator, or they come back in pieces.
    if (loading) list = value.isEmpty() ? QStringList() : value.split(separator);
    else value = list.join(separator);
}
