// What a picture item tells the PDF export about the pictures it drew: the
// PDF writer (a QObject) carries a dynamic property of this name, the
// QStringList of the JPEG and PNG files drawn at their own size. After the
// writer is done, the export puts each file's own data in place of the
// writer's encoding of its picture (canvas/export/KpPdfPictureFiles.h).
#pragma once

namespace kp {

inline constexpr char kPdfPictureFilesProperty[] = "kpPdfPictureFiles";

} // namespace kp
