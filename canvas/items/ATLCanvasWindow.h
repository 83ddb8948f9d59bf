// The canvas window control: the object behind "Slatewell.ATLCanvasWindow",
// on which a document is shown and written.
#pragma once

#include "interfaces/IATLCanvasWindow.h"
#include "platform/com/KpObject.h"

inline constexpr CLSID CLSID_ATLCanvasWindow = kp::guid("0B58B73A-718E-4942-A8D6-627FA63827C7");

class CATLCanvasWindow : public kp::ComObject<CATLCanvasWindow, IATLCanvasWindow> {
public:
    CATLCanvasWindow();
    ~CATLCanvasWindow() override;
};
