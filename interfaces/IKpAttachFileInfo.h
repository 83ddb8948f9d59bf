// IKpAttachFileInfo: the disk files an item, an action or a command refers
// to, so that documents and network peers can carry them along.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpAttachFileInfo : IUnknown {
    virtual HRESULT GetAttachFileCount(int32_t* count) = 0;
    // A copy of the full path of file `index`.
    virtual HRESULT GetAttachFile(int32_t index, QString* path) = 0;
    // Answered with S_OK and nothing else everywhere.
    virtual HRESULT QueryAttachFile(int32_t index, const QString& param, LONG flag) = 0;
    // The file now lives at folder followed by fileName.
    virtual HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) = 0;
};
KP_DECLARE_IID(IKpAttachFileInfo, "528341B9-827B-4A0F-891D-6B3F8AD8B066")
