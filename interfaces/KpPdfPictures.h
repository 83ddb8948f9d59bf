// What a picture item tells the PDF export about the pictures it drew: the
// PDF writer (a QObject) carries a dynamic property of this name, the
// QStringList of the JPEG and PNG files drawn at their own size. After the
// writer is done, the export puts each file's own data in place of the
// writer's encoding of its picture (canvas/export/KpPdfPictureFiles.h).
// A writer that also carries kPdfPictureMarkersProperty (set by the export
// before painting) takes markers: an item whose file the PDF can hold as it
// is draws the file's marker (helpers/KpPdfPictureData.h, one QImage per
// file kept in that property's QVariantList, so the writer makes one image
// object of it) and decodes nothing; the export puts the file in its place.
#pragma once

namespace kp {

inline constexpr char kPdfPictureFilesProperty[] = "kpPdfPictureFiles";
inline constexpr char kPdfPictureMarkersProperty[] = "kpPdfPictureMarkers";

} // namespace kp
