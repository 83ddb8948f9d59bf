// A frame for the command routines that keeps every call it receives.
#pragma once

#include "frame/commands/FrameCommandHost.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace kptest {

// Can be called repeatedly: an application that already exists is kept, since Qt allows only one
// at a time.
inline void ensureApplication() {
    if (!QApplication::instance()) {
        // Static because QApplication keeps references to argc and argv, which must live as long
        // as it does.
        static int argc = 1;
        static char name[] = "test_frame_commands";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Some overrides write to the log, others only store their value in a field. A test that checks
// calls alone will miss the stored ones, such as the status bar or toolbar controls.
struct RecordingHost : kp::frame::FrameCommandHost {
    QStringList calls;                  // in order
    QHash<QString, uint32_t> buttons;   // plug-in buttons and their UIEState flags
    QSet<QString> attachedPanes;
    QSet<QString> panes;                // panes that exist
    QHash<QString, int> paneOptions;
    QHash<int32_t, bool> toolbarControls;
    QSet<int32_t> hidden;
    // Set before the call to choose which host requests succeed; a refused request is not logged.
    bool docking = true, tabs = true, subjectTree = true, document = false;
    bool aid = false, aidFlag = false;
    bool statusBar = true;
    // A marker address with no object behind it: compare it, but never dereference it.
    IKpPresentation* aidPresentation = reinterpret_cast<IKpPresentation*>(0x1000);

    void firePluginNotify(int32_t code, const QString& text) override {
        calls << QStringLiteral("notify %1 %2").arg(code).arg(text);
    }
    void fireSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* p) override {
        // Logs whether the aid marker came through, for example "switch 0 ID_TOOL_RULER aid".
        calls << QStringLiteral("switch %1 %2%3").arg(code).arg(text, p == aidPresentation ? " aid" : " other");
    }
    void enablePluginCommand(const QString& name, bool enable) override {
        calls << QStringLiteral("enable %1 %2").arg(name).arg(enable);
    }
    // Writes isAid in both outcomes, so the pointer must not be null.
    IKpPresentation* targetPresentation(bool* isAid) override {
        *isAid = aid;
        return aid ? aidPresentation : nullptr;
    }
    bool aidTargetFlag() const override { return aidFlag; }
    void setAidTargetFlag(bool raised) override { aidFlag = raised; }
    bool refreshPenState() override {
        if (document) calls << QStringLiteral("pen state");
        return document;
    }
    // For an unknown name the flags stay untouched, so read them only after a true return.
    bool pluginButtonState(const QString& name, uint32_t* flags) override {
        if (!buttons.contains(name)) return false;
        *flags = buttons.value(name);
        return true;
    }
    bool isCommandHidden(int32_t id) const override { return hidden.contains(id); }
    bool hasDockingPanes() const override { return docking; }
    bool isAttachedPaneWindow(const QString& name) const override { return attachedPanes.contains(name); }
    void placeSidePanel(int32_t id) override { calls << QStringLiteral("panel %1").arg(id); }
    bool selectResourceTab(int32_t data) override {
        if (tabs) calls << QStringLiteral("tab %1").arg(data);
        return tabs;
    }
    bool selectSubjectTool(const QString& command) override {
        if (subjectTree) calls << QStringLiteral("subject %1").arg(command);
        return subjectTree;
    }
    // An unknown pane is refused and leaves no entry in paneOptions.
    bool setPaneEnableOption(const QString& pane, int option) override {
        if (!panes.contains(pane)) return false;
        paneOptions[pane] = option;
        return true;
    }
    // Keeps only the last state for each id, not the order of the changes.
    void setMainToolbarControlVisible(int32_t id, bool visible) override { toolbarControls[id] = visible; }
    void setSubjectMenuVisible(bool visible) override { calls << QStringLiteral("subject menu %1").arg(visible); }
    void setStatusBarVisible(bool visible) override { statusBar = visible; }
};

} // namespace kptest
