// IKpVisualizer: the document-camera item ("KpVisualizer"), the live picture
// of a capture device in a rectangle on the slide. Dual: the item properties
// and these members (DISPIDs 0x64 to 0x6d in this order).
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

struct IKpVisualizer : IKpItemProperties {
    // Starts capture; never reports failure (the item is then without capture).
    virtual HRESULT Play() = 0;
    // Stops capture and lets the device go; the last frame stays painted.
    virtual HRESULT Pause() = 0;
    virtual HRESULT StartRecord() = 0;                                  // does nothing
    virtual HRESULT StopRecord(LONG save, const QString& fileName) = 0; // does nothing
    // The next capture device, when there are two or more.
    virtual HRESULT SwitchDevice() = 0;
    // The current frame as a JPEG (".jpg", ".jpeg") or BMP (".bmp") file.
    virtual HRESULT SaveToImageFile(const QString& fileName) = 0;
    virtual HRESULT ZoomOut(float rate) = 0; // does nothing
    virtual HRESULT ZoomIn(float rate) = 0;  // does nothing
    virtual HRESULT ZoomRestore() = 0;       // does nothing
    // Despite its name: the text of the current frame, put in a new text box
    // to the right of the item (the angle is not used).
    virtual HRESULT RotateAngle(float angle) = 0;
};
KP_DECLARE_IID(IKpVisualizer, "375CA5CD-553D-47A9-A138-A51B939A8EBB")

inline constexpr CLSID CLSID_KpVisualizer = kp::guid("4B7B2F1E-F79A-4358-8EE7-1C5A299D16EE");
