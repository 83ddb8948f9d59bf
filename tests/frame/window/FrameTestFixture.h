// A standard frame over real documents for the frame-window tests: a
// temporary data root with the multi-subject edition's folders, the real
// main-frame object as the frame's event source, and a sink that records
// the events the frame fires ("FileOpen|/path" for file operations,
// "plugin:1:text" for plug-in notices).
#pragma once

#include "frame/EditionBuilders.h"
#include "frame/KpMainFrame.h"
#include "frame/KpPenTube.h"
#include "frame/ShellwardState.h"
#include "frame/window/KpMFCMainFrame.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "tests/frame/window/FrameWindowTestKit.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpRenderProperty.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/SecondBoardCanvas.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace kptest {

// A user pen of a kind with its width and colour (ARGB).
inline std::unique_ptr<kp::frame::KpPen> penOf(const QString& type, float width, uint32_t argb) {
    auto pen = std::make_unique<kp::frame::KpPen>();
    if (IKpRenderProperty* p = pen->renderProperty()) {
        p->SetWidth(width);
        p->SetDrawColor(argb);
    }
    pen->SetType(type);
    return pen;
}

class FrameEventRecorder
    : public kp::ComObject<FrameEventRecorder, kp::DispatchImpl<FrameEventRecorder, _IMainFrameWindowEvents>,
                           kp::Via<IDispatch, _IMainFrameWindowEvents>> {
public:
    static const kp::DispatchTable<FrameEventRecorder>& dispatchTable() {
        static const kp::DispatchTable<FrameEventRecorder> t;
        return t;
    }
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        QStringList args;
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) {
            KpVariant converted;
            args << (SUCCEEDED(params->rgvarg[i - 1].changeType(VT_BSTR, &converted)) ? converted.bstr() : QString());
        }
        namespace ev = kp::mainframe_events;
        if (id == ev::FileOperateEvent && args.size() == 3) {
            fileEvents << args[0] + u'|' + args[1];
            netIds << args[2];
        } else if (id == ev::ApplicationClosed) {
            ++closed;
        } else if (id == ev::PaneNotify && args.size() == 2) {
            // The second value is the address of the pane's name, valid during the call.
            const auto* name = reinterpret_cast<const QString*>(static_cast<intptr_t>(args[1].toLongLong()));
            panes << args[0] + u':' + (name ? *name : QString());
        } else if (id == ev::PluginNotify && args.size() == 2) {
            plugin << QStringLiteral("plugin:%1:%2").arg(args[0], args[1]);
        } else if (id == ev::ChangeActivePresentation && args.size() == 1) {
            active << args[0];
        } else if (id == ev::ChangeLanguage && args.size() == 2) {
            languages << args[0] + u',' + args[1];
        } else if (id == ev::UIModeChanged && args.size() == 1) {
            modes << args[0].toInt();
        } else if (id == ev::ShowMainFrame && args.size() == 1) {
            shows << args[0].toInt();
        } else if (id == ev::SwitchPluginModule && args.size() == 3) {
            switched << QStringLiteral("switch:%1:%2").arg(args[0], args[1]);
        }
        return S_OK;
    }
    QStringList fileEvents, netIds, plugin, panes; // panes: "code:name"
    QStringList switched; // "switch:code:text" of SwitchPluginModule
    QStringList languages; // "previous,current" of ChangeLanguage
    QStringList active;   // the texts of ChangeActivePresentation ("Before", "After", ...)
    int closed = 0; // application-closed events
    QList<int> modes; // the state indexes of UIModeChanged
    QList<int> shows; // the values of ShowMainFrame
};

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        frameWindowApp();
        kp::frame::setProgramFolder(m_root.path() + QStringLiteral("/program/"));
        m_builder = std::make_unique<CMultiSubjectsBuilder>(QStringLiteral("M"), 0);
        kp::frame::state().builder = m_builder.get();
        m_object = CKpMainFrame::create();
        kp::frame::state().mainFrame = m_object.get();
        m_events = FrameEventRecorder::create();
        DWORD cookie = 0;
        m_object->events.Advise(static_cast<IDispatch*>(m_events.get()), &cookie);
    }
    void TearDown() override {
        kp::frame::state().frameWindow = nullptr;
        m_frame.reset();
        kp::frame::state().mainFrame = nullptr;
        kp::frame::state().builder = nullptr;
        m_object = nullptr;
        m_builder.reset();
        kp::frame::setProgramFolder({});
    }
    kp::frame::CKpMFCMainFrame* makeFrame(bool multiFile = false) {
        kp::frame::state().frameWindow = nullptr;
        m_frame = std::make_unique<kp::frame::CKpMFCMainFrame>();
        m_frame->setMultiFile(multiFile);
        EXPECT_TRUE(m_frame->create());
        kp::frame::state().frameWindow = m_frame.get();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        return m_frame.get();
    }
    // The program's built plug-ins connected over an application whose
    // presentation is the lesson; null when the plug-ins do not start.
    kp::ComPtr<kptest::FakeApplication> connectBuiltPlugins(IKpPresentation* lesson) {
        auto app = kptest::FakeApplication::create();
        app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
        app->keepsPresentation = true;
        app->current = kp::ComPtr<IKpPresentation>(lesson);
        IKpPluginMgr* manager = m_object->pluginManager();
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Plugin"); // beside the program
        if (!manager || manager->Init(6, app.get(), pluginMsgRegisterAll, folder) != S_OK) return {};
        return app;
    }
    QString dataFolder() const { return m_builder->dataFolder; }
    QString file(const QString& name) const { return m_root.file(name); }

    TempRoot m_root;
    std::unique_ptr<CUIBuilder> m_builder;
    kp::ComPtr<CKpMainFrame> m_object;
    kp::ComPtr<FrameEventRecorder> m_events;
    std::unique_ptr<kp::frame::CKpMFCMainFrame> m_frame;
};

} // namespace kptest
