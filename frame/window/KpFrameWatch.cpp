// The standard frame's recording playback bar (13023) and what its 200 ms
// tick watches for the tool tray and the playback.
#include "frame/KpCommandNames.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpPlaybackWatch.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpPresentation.h"
#include "platform/win/KpScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

namespace kp::frame {

namespace {

// The standard frame's bar: its buttons run as frame commands, the finished recording closes as File > Close.
PlaybackToolBar playbackBarOf(CKpMFCMainFrame& frame) {
    CKpMFCMainFrame* f = &frame;
    return PlaybackToolBar(
        frame.window(), [f](int32_t id) { f->OnFrameCommand(id); },
        [](bool enabled) { if (CUIBuilder* builder = state().builder) builder->EnableMainUI(enabled); },
        [f] { f->OnFrameCommand(cmd::ID_KP_FILE_CLOSE); });
}

} // namespace

QToolBar* CKpMFCMainFrame::playbackToolBar() const {
    return PlaybackToolBar::barOf(m_window, false);
}

void CKpMFCMainFrame::ShowRecordPlaybackToolbar(bool nextCommand) {
    PlaybackToolBar seam = playbackBarOf(*this);
    m_playbackWatch.Enter(seam, nextCommand);
    setPlaybackMode(true);
}

void CKpMFCMainFrame::UpdatePlaybackToolbar() {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpCommandsRecordingAndPlay> recording;
    if (p && FAILED(p->GetRecordingAndPlayInterface(recording.put()))) recording = nullptr;
    if (!recording) return;
    PlaybackToolBar seam = playbackBarOf(*this);
    QScreen* screen = QGuiApplication::primaryScreen();
    m_playbackWatch.Tick(seam, recording.get(), p != nullptr, screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    setPlaybackMode(m_playbackWatch.playback());
}

void CKpMFCMainFrame::KeepTrayInFront() {
    // Shown over the desktop, the tray stays above every other window.
    QWidget* tray = trayWindow();
    if (!tray || !tray->isVisible()) return;
    tray->raise();
}

} // namespace kp::frame
