// A frame window for the main-frame object's tests: canvases at screen
// rectangles (each with its presentation, which records the pen messages it
// is handed), docking panes by name, and a record of the window messages
// the object sends or posts.
#pragma once

#include "frame/KpCommandNames.h"
#include "frame/KpFrameWindowSeam.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpObject.h"
#include "tests/support/KpDocumentStubs.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QRect>
#include <QStringList>

#include <memory>
#include <vector>

namespace kptest {

// The widget application the frame's windows need (the offscreen platform).
inline QApplication* ensureWidgetsApp() {
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so all three
    // must be static and not locals of this call.
    static int argc = 1;
    static char arg0[] = "test_frame";
    static char* argv[] = {arg0, nullptr};
    // Qt permits one application object per process, so an instance made by an earlier case is
    // handed out again.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    return new QApplication(argc, argv);
}

class RecordingCanvas : public kp::ComObject<RecordingCanvas, PresentationStub, IKpMessageMgr> {
public:
    QStringList received; // "message:text"
    HRESULT MessageRouting(UINT message, const QString& param) override {
        // The number is written in decimal and the parameter text unchanged, so message 1326 with
        // "0;50;30;512" is kept as "1326:0;50;30;512".
        received << QStringLiteral("%1:%2").arg(message).arg(param);
        return S_OK;
    }
    HRESULT FileOpen(const QString& name) override { received << QStringLiteral("open:") + name; return S_OK; }
    HRESULT FileClose() override { received << QStringLiteral("close"); return S_OK; }
    HRESULT FileNew() override { received << QStringLiteral("new"); return S_OK; }
};

// The frame server's process-wide state as a fresh process has it, for a
// case that must not see what earlier cases of the program left: no
// interface builder kept (they hold the folders of an earlier data root), no
// language or plug-in command id given yet, the standard mode and edition.
struct FreshFrameState {
    FreshFrameState() {
        CUIBuilder::ForgetBuilders();
        kp::frame::forgetLanguageCommandIds();
        kp::frame::restoreShippedCommandTable();
        kp::frame::ShellwardState& s = kp::frame::state();
        s.editionKind = kp::frame::editionStandard;
        // Read from a default-constructed state, so the starting mode stays stated in one place.
        s.mode = kp::frame::ShellwardState{}.mode;
    }
};

// Puts the shipped command table back when a test replaced it.
struct ShippedCommandsBack {
    // Done in the destructor so that it also runs when a failed ASSERT leaves the test early.
    ~ShippedCommandsBack() {
        kp::frame::restoreShippedCommandTable();
    }
};

// A document with a real connection point for its events.
class EventingDocument
    : public kp::ComObject<EventingDocument, PresentationStub, kp::ConnectionPointContainerImpl> {
public:
    // Passing this here works because base classes are constructed before members, so the
    // container already exists when the point is built.
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IPresentationEvents>()};
};

struct TestPane {
    QString title;
    // What the "Enable" action writes and the "Enable" property reads back; an untouched pane
    // answers 3.
    int enable = 3;
    bool hidden = false;
};

class TestFrameWindow : public kp::frame::KpFrameWindow {
public:
    struct Canvas {
        // In screen coordinates; presentationAt searches these rectangles and screenToClient
        // subtracts their top left corner.
        QRect screen;
        intptr_t window;
        kp::ComPtr<RecordingCanvas> presentation;
    };
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        // Tells the two delivery ways apart: false for sendMessage, true for postMessage.
        bool posted;
    };

    explicit TestFrameWindow(kp::frame::FrameWindowKind kind) : m_kind(kind) {}
    kp::frame::FrameWindowKind kind() const override { return m_kind; }
    bool create() override {
        // Tested before the handle is set, so a failed creation leaves handle() at 0.
        if (failCreate) return false;
        m_handle = 0x5000;
        return true;
    }
    intptr_t handle() const override { return m_handle; }

    RecordingCanvas* addCanvas(QRect screen, intptr_t window) {
        // The list owns the presentation and the caller gets a borrowed pointer. It stays good
        // when the vector grows, since only the ComPtr moves and not the object.
        canvases.push_back({screen, window, RecordingCanvas::create()});
        return canvases.back().presentation.get();
    }
    IKpPresentation* presentationAt(QPoint p, intptr_t* window) override {
        // Searched in the order of adding, so the earlier canvas wins where two overlap. On a miss
        // *window is left as it was.
        for (Canvas& c : canvases) {
            if (c.screen.contains(p)) {
                *window = c.window;
                // The caller receives a reference of its own and has to release it, unlike the
                // borrowed pointer of currentPresentation.
                c.presentation->AddRef();
                return c.presentation.get();
            }
        }
        return nullptr;
    }
    QPoint screenToClient(intptr_t window, QPoint p) const override {
        // For a canvas at (100, 50) the screen point (150, 80) becomes (50, 30). Points outside
        // the rectangle are converted too, and an unknown window gives the point back unchanged.
        for (const Canvas& c : canvases)
            if (c.window == window) return p - c.screen.topLeft();
        return p;
    }
    IKpPresentation* currentPresentation() const override {
        return canvases.empty() ? nullptr : canvases.front().presentation.get();
    }
    void forwardPenState(const QString& parameter) override { forwardedPenStates << parameter; }
    intptr_t sendMessage(uint32_t m, uintptr_t w, intptr_t l) override {
        messages.push_back({m, w, l, false});
        return 0;
    }
    bool postMessage(uint32_t m, uintptr_t w, intptr_t l) override {
        messages.push_back({m, w, l, true});
        return true;
    }
    bool hasPane(const QString& name) const override { return panes.contains(name); }
    bool paneAction(const QString& name, const QString& action, const QVariantList& args) override {
        // An action on a missing pane fails and leaves no trace in the actions list.
        if (!panes.contains(name)) return false;
        if (action == u"Rename") {
            // The pane moves with its title and state; a pane that already has the new name is
            // replaced.
            panes.insert(args.value(0).toString(), panes.take(name));
        } else if (action == u"SetTitle") {
            panes[name].title = args.value(0).toString();
        } else if (action == u"Destroy") {
            panes.remove(name);
        } else if (action == u"Enable") {
            panes[name].enable = args.value(0).toInt();
        } else if (action == u"Hide") {
            panes[name].hidden = true;
        }
        // Reached for unknown action names as well. After a rename the entry still carries the old
        // name.
        actions << name + u':' + action;
        return true;
    }
    QVariant paneProperty(const QString& name, const QString& property) const override {
        // The invalid variant marks a missing pane; an unknown property of an existing pane
        // answers false instead.
        if (!panes.contains(name)) return {};
        if (property == u"Title") return panes.value(name).title;
        if (property == u"Enable") return panes.value(name).enable;
        if (property == u"Hidden") return panes.value(name).hidden;
        return false;
    }
    bool saveUIState(const QString& file, const QString&) override {
        savedStates << file;
        return true;
    }
    bool loadUIState(const QString& file, const QString&) override {
        loadedStates << file;
        return true;
    }

    void sendDeviceCommand(int32_t code, intptr_t value) override { deviceCommands << QStringLiteral("%1=%2").arg(code).arg(value); }
    void documentOpened(const QString& path) override { opened << path; }
    // Kept in the list of device commands so that a test can check the order of both kinds
    // together.
    void showFrameBars(bool show) override { deviceCommands << QStringLiteral("bars=%1").arg(show); }
    // Only the pointer is noted, without a reference, so it serves for counting and comparing and
    // not for calls.
    void onSlideActivated(IUnknown* slide) override { activatedSlides << slide; }
    int32_t uiStateCommand() const override { return uiState; }

    bool hasToolBar(int32_t id) const override { return toolbars.contains(id); }
    bool addToolBarButton(int32_t toolbar, int32_t id, const QString& name, const QString& caption,
                          const QString& tab) override {
        // An empty caption or tab leaves an empty field, as in "13107:43802:Gizmo.Ruler::".
        buttons << QStringLiteral("%1:%2:%3:%4:%5").arg(toolbar).arg(id).arg(name, caption, tab);
        return true;
    }

    void frameRequest(const QString& request) override { requests << request; }
    int addPaneTab(TabPane pane, int32_t id, const QString& caption, const QImage&, intptr_t) override {
        // The three answers are -1 for a pane that is not there, 0 for a tab id already present
        // and 1 for a tab added.
        if (pane != TabPane::Resource) return -1; // this frame has no slide pane
        if (resourceTabs.contains(id)) return 0;
        resourceTabs.insert(id, caption);
        return 1;
    }

    // Has to be set before create() runs; the main-frame tests do that in their window factory.
    bool failCreate = false;
    QStringList requests;
    QHash<int32_t, QString> resourceTabs;
    QList<int32_t> toolbars;
    QStringList buttons;
    int32_t uiState = 0;
    QStringList deviceCommands, opened;
    QList<IUnknown*> activatedSlides;
    std::vector<Canvas> canvases;
    std::vector<Message> messages;
    QStringList forwardedPenStates;
    QHash<QString, TestPane> panes;
    QStringList actions;
    QStringList savedStates, loadedStates;

private:
    kp::frame::FrameWindowKind m_kind;
    // Stays 0 until create() succeeds.
    intptr_t m_handle = 0;
};

} // namespace kptest
