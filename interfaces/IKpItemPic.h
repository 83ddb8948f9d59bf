// IKpItemPic: the picture item's own dual interface: its transparency, its
// picture file or picture in memory, the frames of an animated picture and
// the colour key that makes one colour range see-through.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

class QImage;

namespace kp {
constexpr DISPID DISPID_DrawTransparency = 5002;
// The property browser's id of the transparency (display name and range).
constexpr DISPID DISPID_DrawTransparencyBrowse = 5004;
} // namespace kp

struct IKpItemPic : IKpItemProperties {
    // 0 (invisible) to 255 (opaque); an unchanged value answers S_FALSE.
    virtual HRESULT get_DrawTransparency(int32_t* transparency) = 0;
    virtual HRESULT put_DrawTransparency(int32_t transparency) = 0;
    // Loads the picture; E_FAIL when the file could not be opened and the
    // default picture is shown instead.
    virtual HRESULT OpenFileName(const QString& file) = 0;
    virtual HRESULT GetFileName(QString* file) = 0;
    // The item's picture (the item keeps it); null when there is none.
    virtual HRESULT GetGdiplusImage(QImage** image) = 0;
    // The item's picture becomes (a shared copy of) the image; E_FAIL for none.
    virtual HRESULT PutGdiplusImage(QImage* image) = 0;
    // Frames of an animated picture (-1 until counted); a metafile answers 2
    // with S_FALSE.
    virtual HRESULT GetFrameCount(LONG* count) = 0;
    // The colour key's centre as a colour reference (red in the low byte).
    virtual HRESULT SetTransColor(uint32_t color) = 0;
    virtual HRESULT UnsetTransColor() = 0;
    // Non-zero: the next pen press picks the colour key from the canvas.
    virtual HRESULT StartMouseTransColor(int32_t start) = 0;
};
KP_DECLARE_IID(IKpItemPic, "23852936-648F-49F0-BE29-4784B8877100")
