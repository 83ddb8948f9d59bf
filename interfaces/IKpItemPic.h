// IKpItemPic: the picture item's own interface, as the item list's picture
// factories and the page import use it: the picture comes from a file or
// from an image in memory.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

class QImage;

struct IKpItemPic : IKpItemProperties {
    virtual HRESULT OpenFileName(const QString& file) = 0;
    // The item takes a copy of the image; the caller keeps its own.
    virtual HRESULT PutGdiplusImage(QImage* image) = 0;
};
KP_DECLARE_IID(IKpItemPic, "A4D80637-88E2-4DEB-954A-B9A3D74E02A4")
