// IKpItemFlash: the Flash movie item's own interface.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

class QImage;

struct IKpItemFlash : IKpItemProperties {
    virtual HRESULT OpenFileName(const QString& file) = 0;
    virtual HRESULT GetFileName(QString* file) = 0;
    // The movie's still picture (the item keeps it).
    virtual HRESULT GetGdiplusImage(QImage** image) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Forward() = 0; // the next frame
    virtual HRESULT Back() = 0;    // the previous frame
    virtual HRESULT Stop() = 0;
};

KP_DECLARE_IID(IKpItemFlash, "292CCD79-F625-4D60-9A99-7D48D916DAB8")
