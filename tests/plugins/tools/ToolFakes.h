// Recording stand-ins for the tools plug-in's surroundings: a main frame and
// presentations that fire their events through real connection points, an
// application that answers them, and tools that write every call into one
// shared log.
#pragma once

#include "interfaces/IKpTools.h"
#include "platform/com/KpConnectionPoint.h"
#include "plugins/tools/shell/KpGizmarkManager.h"
#include "plugins/tools/shell/KpToolsImpl.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/KpPluginSurroundings.h"

#include <QStringList>

namespace tooltest {

using Frame = kptest::PluginFrame;
using Presentation = kptest::PluginPresentation;

// A tool that records its calls as "name: call(arguments)".
class Tool : public kp::ComObject<Tool, kp::gizmark::IKpToolsImpl<Tool, IKpTools>, kp::Via<IDispatch, IKpTools>,
                                  kp::gizmark::IKpToolsNoteClose> {
public:
    static const kp::DispatchTable<Tool>& dispatchTable() {
        static const kp::DispatchTable<Tool> table;
        return table;
    }
    QString name;
    QStringList* log = nullptr;
    void note(const QString& call) {
        if (log) log->append(name + QStringLiteral(": ") + call);
    }
    HRESULT CreateTool(LONG parent, LONG nShow, LONG**) override {
        note(QStringLiteral("CreateTool(%1, %2)").arg(parent).arg(nShow));
        if (!m_window) m_window = new QWidget;
        if (nShow) m_window->show();
        return S_OK;
    }
    HRESULT ShowTool(LONG nShow) override {
        note(QStringLiteral("ShowTool(%1)").arg(nShow));
        return IKpToolsImpl::ShowTool(nShow);
    }
    HRESULT SetResetRange(LONG x, LONG y, LONG w, LONG h) override {
        note(QStringLiteral("SetResetRange(%1, %2, %3, %4)").arg(x).arg(y).arg(w).arg(h));
        return IKpToolsImpl::SetResetRange(x, y, w, h);
    }
    HRESULT SetLocaleID(ULONG lcid) override {
        note(QStringLiteral("SetLocaleID(%1)").arg(lcid));
        return IKpToolsImpl::SetLocaleID(lcid);
    }
    HRESULT put_ToolsState(ToolsStateType s) override {
        note(QStringLiteral("put_ToolsState(%1)").arg(int(s)));
        return IKpToolsImpl::put_ToolsState(s);
    }
    HRESULT get_ToolsState(ToolsStateType* s) override {
        note(QStringLiteral("get_ToolsState"));
        return IKpToolsImpl::get_ToolsState(s);
    }
    HRESULT CloseNote() override {
        note(QStringLiteral("CloseNote"));
        if (!m_window) return S_FALSE;
        delete m_window.data();
        m_state = ToolsState_Hide;
        return S_OK;
    }
    // The tool's own Exit command: hidden with state 1.
    void exit() {
        if (m_window) m_window->hide();
        m_state = ToolsState_Hide;
    }
};

// Every command of the tools made as a recording tool; made counts them.
struct RecordingFactory {
    QStringList log;
    int made = 0;
    QList<kp::ComPtr<Tool>> tools;
    void install(const QStringList& names = kp::gizmark::mainToolCommands()) {
        kp::gizmark::toolFactory().clear();
        for (const QString& name : names)
            kp::gizmark::toolFactory().insert(name, [this, name]() -> kp::ComPtr<IKpTools> {
                kp::ComPtr<Tool> tool = Tool::create();
                tool->name = name;
                tool->log = &log;
                ++made;
                tools.append(tool);
                return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(tool.get()));
            });
    }
    ~RecordingFactory() { kp::gizmark::resetToolFactory(); }
};

} // namespace tooltest
