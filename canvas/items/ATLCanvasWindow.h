// The canvas window control: the object behind "Slatewell.ATLCanvasWindow",
// on which a document is shown and written. It makes its own presentation;
// its widget (made when the host first asks for it) paints the active slide
// and hands the user's input to the presentation's module list.
#pragma once

#include "canvas/input/KpModules.h"
#include "interfaces/IATLCanvasWindow.h"
#include "platform/com/KpObject.h"

#include <QPointer>

inline constexpr CLSID CLSID_ATLCanvasWindow = kp::guid("0B58B73A-718E-4942-A8D6-627FA63827C7");

class CKpCanvasWidget;
class CThumbnailBoard;
class QTimer;
class CKpPresentation;

class CATLCanvasWindow : public kp::ComObject<CATLCanvasWindow, IATLCanvasWindow> {
public:
    CATLCanvasWindow();
    ~CATLCanvasWindow() override;

    HRESULT get_Presentation(IKpPresentation** presentation) override;
    HRESULT get_CanvasWidget(QWidget** widget) override;
    HRESULT put_CanvasWnd(LONG window) override;
    HRESULT get_ThumbnailWidget(QWidget** widget) override;

    // Makes the presentation's module list with these makers (the default
    // loads the tools from the servers in the program folder); S_FALSE when
    // the presentation already has one.
    HRESULT UseModules(CKpModules::ModuleLoader loader = {}, CKpModules::RenderPropertyMaker maker = {});

    CKpPresentation* presentation() const { return m_presentation.get(); }
    CKpModules* modules() const { return m_modules.get(); }
    CKpCanvasWidget* canvas();

private:
    kp::ComPtr<CKpPresentation> m_presentation;
    kp::ComPtr<CKpModules> m_modules;
    QPointer<CKpCanvasWidget> m_widget;
    QPointer<CThumbnailBoard> m_thumbnails;
    QPointer<QTimer> m_thumbnailTimer; // restarted by every canvas paint
    QPointer<QObject> m_paintWatch;
};
