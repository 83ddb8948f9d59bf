// IKpVisualizerNew: the camera plug-in's camera item ("KpVisualizerNew"), the
// live picture of a video-input device in a rectangle on the slide. Dual:
// the item properties and one member of its own (DISPID 1).
#pragma once

#include "interfaces/IKpItemProperties.h"

struct IKpVisualizerNew : IKpItemProperties {
    // Builds the item's toolbar again in the thread's current language.
    virtual HRESULT ChangeLanguage() = 0;
};
KP_DECLARE_IID(IKpVisualizerNew, "B3992F07-CC25-41ED-8A42-901AAA0CB7C8")

inline constexpr CLSID CLSID_KpVisualizerManager = kp::guid("891BE9CD-FDC9-46CC-9D04-DA6212653B6D");
inline constexpr CLSID CLSID_KpModuleVisualizer = kp::guid("C6D136BD-FAF4-4636-A037-0802ACB95ECB");
inline constexpr CLSID CLSID_KpVisualizerNew = kp::guid("F9A5F504-06CF-466E-A956-86D30F761053");
inline constexpr GUID LIBID_OculaneLib = kp::guid("4A2CBFAD-A238-4AF4-B314-BDE6A4B83DF1");
