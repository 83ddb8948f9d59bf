// IKpApplication: the running application as the document model sees it:
// its main frame, its current presentation, its name and folder, and the
// switches of its configuration ("Configure.xml").
#pragma once

#include "platform/com/KpDispatch.h"

#include <QString>

struct IKpMainFrame;
struct IKpCommandBars;
struct IKpPluginMgr;
struct IKpPresentation;
struct IKpPrimitiveItems;

struct IKpApplication : IDispatch {
    virtual HRESULT get_MainFrame(IKpMainFrame** frame) = 0;
    virtual HRESULT get_CommandBars(IKpCommandBars** bars) = 0;
    virtual HRESULT get_Presentation(IKpPresentation** presentation) = 0;
    virtual HRESULT put_Presentation(IKpPresentation* presentation) = 0;
    virtual HRESULT get_PluginMgr(IKpPluginMgr** manager) = 0;
    virtual HRESULT get_Name(QString* name) = 0;
    virtual HRESULT get_Path(QString* path) = 0;
    virtual HRESULT get_PathName(QString* pathName) = 0;
    virtual HRESULT get_PrimitiveItems(IKpPrimitiveItems** items) = 0;
    virtual HRESULT InitApplication(LONG module) = 0;
    virtual HRESULT AppRun() = 0;
    // The value of a function switch: S_OK when found, S_FALSE when not.
    virtual HRESULT QueryFunFromConf(const QString& key, QString* value) = 0;
};
KP_DECLARE_IID(IKpApplication, "D8641752-10EC-48DC-B7B2-E973021FF456")
