// The tools plug-in's object, the one GetPlugin hands out: it follows the
// main frame's and the current presentation's events, turns the frame's tool
// commands (their bare names, "ID_TOOL_RULER") into tool objects that it
// makes, shows and keeps, opens a second set of instruments on the aid
// presentation when the frame asks, and passes language changes on.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPluginCommands.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpTools.h"
#include "interfaces/KpPluginEventSinks.h"
#include "plugins/tools/shell/KpToolEventSink.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace kp::gizmark {

// The eleven commands of the main presentation and the six of the aid one.
const QStringList& mainToolCommands();
const QStringList& aidToolCommands();
inline const QString kNoteCommand = QStringLiteral("ID_TOOL_WRITINGPANEL");

// Where the tools come from, by command name: a maker answers a new tool
// (null when it cannot be made). Tests put their own table in place.
using ToolMaker = std::function<kp::ComPtr<IKpTools>()>;
QMap<QString, ToolMaker>& toolFactory();
// Puts back the table of the tools this plug-in carries.
void resetToolFactory();

// The screen rectangle of a window known by its 32-bit handle (empty when
// unknown): by default the top-level widget of that native window.
using WindowRectLookup = std::function<QRect(LONG window)>;
WindowRectLookup& windowRectLookup();
// The widget of a 32-bit window handle: the one the process's window table
// holds under it (a canvas widget, the frame window), else the widget of
// that native window; null for 0.
QWidget* findWindowWidget(LONG window);

struct ToolRecord {
    QString command;
    kp::ComPtr<IKpTools> tool;
};

class CKpGizmarkManager
    : public kp::ComObject<CKpGizmarkManager, kp::DispatchImpl<CKpGizmarkManager, IKpPlugin>, IKpPluginCommands> {
public:
    CKpGizmarkManager();
    ~CKpGizmarkManager() override;
    static const kp::DispatchTable<CKpGizmarkManager>& dispatchTable();

    // IKpPlugin
    HRESULT OnConnection(IKpApplication* application) override;
    HRESULT OnDisConnection() override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_GUID(QString* guid) override;
    HRESULT get_Description(QString* description) override;
    // IKpPluginCommands: a command of the tools whose tool this plug-in can make.
    HRESULT AnswersCommand(const QString& name, VARIANT_BOOL* answers) override;

    // Frame events.
    void OnChangeLanguage(int32_t previous, int32_t current);
    void OnPluginNotify(int32_t code, const QString& text);
    void OnChangeActivePresentation(const QString& type);
    void OnProjectChanged(int32_t code);
    void OnShowAidTools(int32_t show, const QString& name);
    void OnSwitchPluginModule(int32_t code, const QString& text);

    const QList<ToolRecord>& tools() const { return m_tools; }
    const QList<ToolRecord>& aidTools() const { return m_aidTools; }
    const QList<kp::ComPtr<IKpTools>>& notes() const { return m_notes; }
    DWORD frameCookie() const { return m_sinks.frame->cookie(); }
    DWORD presentationCookie() const { return m_sinks.presentation->cookie(); }

private:
    void dispatchMain(const QString& command);
    void dispatchAid(const QString& command);
    kp::ComPtr<IKpMainFrame> mainFrame() const;
    kp::ComPtr<IKpPresentation> presentation() const;
    void onFrameEvent(DISPID id, const DISPPARAMS* params);

    QList<ToolRecord> m_tools;
    QList<ToolRecord> m_aidTools;
    QList<kp::ComPtr<IKpTools>> m_notes;
    bool m_connected = false;
    // Last, so that it goes first: no event reaches a half-gone manager.
    kp::KpPluginEventSinks m_sinks;
};

// Module-wide values: the application (set by OnConnection, cleared by
// OnDisConnection; the tools read it), the one plug-in object, the latest note.
kp::ComPtr<IKpApplication>& moduleApplication();
kp::ComPtr<IKpPlugin>& pluginInstance();
kp::ComPtr<IKpTools>& latestNote();

} // namespace kp::gizmark
