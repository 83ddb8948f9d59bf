// IKpItemVideo: the video and audio item's own interface, as the item
// list's media factories use it.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

enum KpMediaType : int32_t {
    KpMediaType_Video = 1,
    KpMediaType_Audio = 2,
};

struct IKpItemVideo : IKpItemProperties {
    virtual HRESULT SetType(KpMediaType type) = 0;
    // A negative result when the file cannot be opened.
    virtual HRESULT OpenFileName(const QString& file) = 0;
    virtual HRESULT Stop() = 0;
    // Whether the item shows the name of its file.
    virtual HRESULT put_ShowFilename(VARIANT_BOOL show) = 0;
};
KP_DECLARE_IID(IKpItemVideo, "7B01AE9C-420F-4DEB-83C6-61E9C4E5EF8A")
