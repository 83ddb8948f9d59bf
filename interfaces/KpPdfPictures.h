// What a picture item tells the PDF export about the JPEG pictures it drew:
// the PDF writer (a QObject) carries a dynamic property of this name, the
// QStringList of the JPEG files drawn at their own size. After the writer is
// done, the export puts each file's own bytes in place of the writer's JPEG
// encoding of its picture (canvas/export/KpPdfJpegPassthrough.h).
#pragma once

namespace kp {

inline constexpr char kPdfJpegPicturesProperty[] = "kpPdfJpegPictures";

} // namespace kp
