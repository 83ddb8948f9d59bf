// The desktop tools plug-in's object, the one GetPlugin hands out: it follows
// the main frame's and the current presentation's events, opens the desktop
// tools when the frame announces their commands by bare name (the clock, the
// dictionary, the loupe, the lock screen, the expanded screen), keeps every
// tool it opened and shows it again on its next command, and keeps the
// loupe's screen picture fresh after the canvas has changed.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPluginCommands.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpTools.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "interfaces/KpPluginEventSinks.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

inline constexpr CLSID CLSID_TrambleManager = kp::guid("F43D74CA-44B0-4AE7-8A37-183F93A29713");

// What the loupe offers the plug-in object beside IKpTools: a new screen
// picture, taken only while the loupe is shown.
struct IKpToolsRefresh : IUnknown {
    virtual HRESULT RefreshScreen() = 0;
};
KP_DECLARE_IID(IKpToolsRefresh, "3E9A51C4-7D20-4B8E-A6F1-52C0D9B7E413")

namespace kp::tramble {

// The five command names, exactly as the frame sends them.
inline const QString kClockCommand = QStringLiteral("ID_TOOL_CLOCK_TIMER");
inline const QString kDictionaryCommand = QStringLiteral("ID_LEXICON");
inline const QString kLoupeCommand = QStringLiteral("ID_TOOL_ZOOMIN");
inline const QString kLockScreenCommand = QStringLiteral("ID_TOOL_LOCKSCREEN");
inline const QString kExpandCommand = QStringLiteral("EXPAND");
const QStringList& toolCommands();

// Where the tools come from, by command name: a maker answers a new tool
// (null when it cannot be made). Only the tools this plug-in carries are in
// the table; tests put their own in place.
using ToolMaker = std::function<kp::ComPtr<IKpTools>()>;
QMap<QString, ToolMaker>& toolFactory();
void resetToolFactory();

// The loupe's refreshes after a change of presentation, a project change
// and the end of a slide show, in milliseconds.
inline constexpr int kRefreshAfterPresentationMs = 300;
inline constexpr int kRefreshAfterProjectMs = 200;
inline constexpr int kRefreshAfterShowMs = 100;

// The main toolbar's button of the expanded screen: its command name
// ("EXPAND"), caption, state and pictures.
class CTrambleExpandProxy
    : public kp::ComObject<CTrambleExpandProxy, kp::DispatchImpl<CTrambleExpandProxy, IKpUIElmentProxy>,
                           kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    CTrambleExpandProxy();
    static const kp::DispatchTable<CTrambleExpandProxy>& dispatchTable();
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override;

private:
    QImage m_small, m_large;
};

struct ToolRecord {
    QString command;
    kp::ComPtr<IKpTools> tool;
};

class CTrambleManager
    : public kp::ComObject<CTrambleManager, kp::DispatchImpl<CTrambleManager, IKpPlugin>, IKpPluginCommands> {
public:
    CTrambleManager();
    ~CTrambleManager() override;
    static const kp::DispatchTable<CTrambleManager>& dispatchTable();

    // IKpPlugin
    HRESULT OnConnection(IKpApplication* application) override;
    HRESULT OnDisConnection() override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_GUID(QString* guid) override;
    HRESULT get_Description(QString* description) override;
    // IKpPluginCommands: the commands whose tool this plug-in can make.
    HRESULT AnswersCommand(const QString& name, VARIANT_BOOL* answers) override;

    // Frame and presentation events.
    void OnChangeLanguage(int32_t current);
    void OnPluginNotify(int32_t code, const QString& text);
    void OnChangeActivePresentation(const QString& type);
    void OnProjectChanged(int32_t state);
    void OnSlideChanged(const QString& type);
    void OnPresentationEvent(const QString& type);

    const QList<ToolRecord>& tools() const { return m_tools; }
    IKpTools* loupe() const { return m_loupe.get(); }
    DWORD frameCookie() const { return m_sinks.frame->cookie(); }
    DWORD presentationCookie() const { return m_sinks.presentation->cookie(); }

private:
    void route(const QString& command);
    void refreshLoupe();
    void refreshLoupeAfter(int ms);
    kp::ComPtr<IKpMainFrame> mainFrame() const;
    kp::ComPtr<IKpPresentation> presentation() const;

    QList<ToolRecord> m_tools;
    kp::ComPtr<IKpTools> m_loupe;
    bool m_connected = false;
    // The pending delayed refreshes; they go with the object.
    QList<QPointer<QTimer>> m_refreshes;
    kp::ComPtr<CTrambleExpandProxy> m_expandButton;
    // Last, so that it goes first: no event reaches a half-gone object.
    kp::KpPluginEventSinks m_sinks;
};

// Module-wide values: the application (set by OnConnection, cleared by
// OnDisConnection) and the one plug-in object.
kp::ComPtr<IKpApplication>& moduleApplication();
kp::ComPtr<IKpPlugin>& pluginInstance();

// The language of the plug-in's own texts (English, 1033, until set).
uint16_t trambleLanguage();
void setTrambleLanguage(uint16_t language);

} // namespace kp::tramble
