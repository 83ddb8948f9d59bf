// How the shared command handlers (frame/commands/) see the young-pupil
// frame: its presentation, folders, states and devices, its floating item
// toolbars and sliders, and its item context menu.
#pragma once

#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/CommandFrame.h"
#include "frame/commands/FrameScreenRecording.h"
#include "frame/window/KpPreschoolEducationFrame.h"

namespace kp::frame {

// Most calls are passed straight to the frame or answered from state().builder. The builder is
// looked up at every call, so one set or replaced later is seen by the next call, and each of
// those lookups has an answer for when there is none.
class YoungFrameCommands final : public CommandFrame {
public:
    explicit YoungFrameCommands(CPreschoolEducationFrame& frame) : m_frame(frame) {}
    IKpPresentation* currentPresentation() override { return m_frame.currentPresentation(); }
    QWidget* frameWindow() const override { return m_frame.window(); }
    bool multiDocument() const override { return m_frame.multiDocument(); }
    CUIManager& uiManager() override {
        // The result is a reference and cannot be null, so without a builder the base class's
        // manager stands in.
        if (CUIBuilder* builder = state().builder) return *builder;
        return CommandFrame::uiManager();
    }
    // Without a builder the folder getters give a null string; a path built on it would have no
    // folder in front, so callers should check for empty first.
    QString tempFolder() const override { return state().builder ? state().builder->tempFolder : QString(); }
    QString configFolder() const override { return state().builder ? state().builder->configFolder : QString(); }
    QString imageFolder() const override { return state().builder ? state().builder->imageFolder : QString(); }
    KpConfigUser* currentUser() override { return state().builder ? state().builder->currentUser() : nullptr; }
    int32_t uiState() const override { return m_frame.uiStateCommand(); }
    void setUIState(int32_t id) override { m_frame.SetUIState(id, false); }
    // Reads no remembered state: the target is the writing panel whatever was shown before. This
    // applies it through SetUIState, while returnToWritingPanel goes through RequestUIState.
    void returnToRememberedUIState() override { m_frame.SetUIState(ID_UISTATE_WRITE_PANEL, false); }
    void returnToWritingPanel() override { m_frame.RequestUIState(ID_UISTATE_WRITE_PANEL); }
    void sendDeviceCommand(int32_t code, intptr_t value) override { m_frame.sendDeviceCommand(code, value); }
    bool refreshPenState() override { return m_frame.RefreshPenState(); }
    void firePluginNotify(int32_t code, const QString& text) override {
        // With no main-frame object to fire the event, the notification is dropped.
        if (CKpMainFrame* object = state().mainFrame) object->Fire_PluginNotify(code, text);
    }
    void runFrameCommand(int32_t id) override { m_frame.OnFrameCommand(id); }
    QString queryOption(const QString& name) override { return m_frame.QueryFunFromConf(name); }
    void enterRecordingPlayback(bool next) override {
        // The base class's part runs first, then the frame starts the playback; both get the same
        // flag.
        CommandFrame::enterRecordingPlayback(next);
        m_frame.StartItemPlayback(next);
    }
    // The standard frame's screen recorder, its save offered over this frame's window.
    bool startScreenRecorder() override {
        // Passes this object as the command frame, so the recording works through the same
        // interface as the command handlers. Without a builder the program folder is a null
        // string.
        return m_recording.start(*this, state().builder ? state().builder->programFolder : QString());
    }
    void stopScreenRecorder() override {
        m_recording.stop(*this, state().builder ? state().builder->programFolder : QString(), m_frame.window(), {});
    }
    bool screenRecording() const override { return m_recording.recording(); }

    // The item toolbars (KpPreschoolBars.cpp).
    void showItemToolbar(IKpPrimitiveItem* item) override;
    // An empty optional differs from the point (0, 0), which is a valid screen position, so test
    // the optional and not its value.
    std::optional<QPoint> canvasScreenOrigin(IKpPresentation* presentation) override;
    std::optional<QRectF> canvasBoxOnScreen(IKpPresentation* presentation, const QRectF& box) override;
    bool openItemToolBar(int32_t toolbarId) override;
    void placeToolBar(int32_t toolbarId, QPoint screen) override;
    void raiseToolBar(int32_t toolbarId) override;
    bool isToolBarVisible(int32_t toolbarId) const override;
    // The item menu at the cursor: entries greyed as their update says.
    int32_t trackItemMenu(const QList<int32_t>& entries) override;
    void showToolBar(int32_t toolbarId, bool show) override;
    int toolBarControlCount(int32_t toolbarId) const override;
    void removeToolBarControl(int32_t toolbarId, int index) override;
    void setBarSlider(int32_t controlId, int32_t position) override;
    // Here too an empty optional is not the same as a slider standing at position 0.
    std::optional<int32_t> barSlider(int32_t controlId) const override;
    void setBarSliderSelection(int32_t controlId, int32_t start, int32_t end) override;
    std::optional<std::pair<int32_t, int32_t>> barSliderSelection(int32_t controlId) const override;

private:
    // Held by reference and not owned: the frame must outlive this object.
    CPreschoolEducationFrame& m_frame;
    // Start, stop and screenRecording() share this one member, so a recording must be stopped
    // through the same YoungFrameCommands object that started it.
    FrameScreenRecording m_recording;
};

} // namespace kp::frame
