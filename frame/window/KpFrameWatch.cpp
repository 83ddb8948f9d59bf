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

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

namespace kp::frame {

namespace {

class FramePlaybackBar : public PlaybackBarSeam {
public:
    explicit FramePlaybackBar(CKpMFCMainFrame& frame) : m_frame(frame) {}
    QToolBar* bar(bool create) {
        QWidget* window = m_frame.window();
        if (!window) return nullptr;
        auto* made = window->findChild<QToolBar*>(QStringLiteral("IDR_OWNFILE_PLAYBACK_TOOLBAR"), Qt::FindDirectChildrenOnly);
        if (made || !create) return made;
        made = new QToolBar(QStringLiteral("Playback"), window);
        made->setObjectName(QStringLiteral("IDR_OWNFILE_PLAYBACK_TOOLBAR"));
        made->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        made->setAttribute(Qt::WA_ShowWithoutActivating);
        made->setMovable(false);
        made->setIconSize(QSize(32, 32));
        // The play, pause and stop buttons show the media pictures.
        const struct { int32_t id, picture; } buttons[] = {{kPlaybackPlay, 37699}, {kPlaybackPause, 37700}, {kPlaybackStop, 37701}, {kPlaybackNext, kPlaybackNext}};
        CKpMFCMainFrame* frame = &m_frame;
        for (const auto& b : buttons) {
            const QString name = GetCommandNameById(b.id);
            QAction* action = made->addAction(frameCommandIcon(b.picture, 32), name);
            action->setObjectName(name);
            action->setData(b.id);
            QObject::connect(action, &QAction::triggered, made, [frame, id = b.id] { frame->OnFrameCommand(id); });
        }
        made->adjustSize();
        return made;
    }
    QAction* button(int32_t id) {
        if (QToolBar* b = bar(false))
            for (QAction* a : b->actions())
                if (a->data().toInt() == id) return a;
        return nullptr;
    }
    void showBar(bool show, bool nextCommand) override {
        QToolBar* b = bar(show);
        if (!b) return;
        if (QAction* next = button(kPlaybackNext); next && show) next->setVisible(nextCommand);
        b->setEnabled(true);
        b->adjustSize();
        b->setVisible(show);
    }
    bool barVisible() override {
        QToolBar* b = bar(false);
        return b && b->isVisible();
    }
    void moveBar(QPoint at) override {
        if (QToolBar* b = bar(false)) b->move(at);
    }
    void enableButton(int32_t id, bool enabled) override {
        if (QAction* a = button(id)) a->setEnabled(enabled);
    }
    void enableMainUI(bool enabled) override {
        if (CUIBuilder* builder = state().builder) builder->EnableMainUI(enabled);
    }
    void closeRecording() override { m_frame.OnFrameCommand(cmd::ID_KP_FILE_CLOSE); }

private:
    CKpMFCMainFrame& m_frame;
};

} // namespace

QToolBar* CKpMFCMainFrame::playbackToolBar() const {
    return m_window ? m_window->findChild<QToolBar*>(QStringLiteral("IDR_OWNFILE_PLAYBACK_TOOLBAR"), Qt::FindDirectChildrenOnly) : nullptr;
}

void CKpMFCMainFrame::ShowRecordPlaybackToolbar(bool nextCommand) {
    FramePlaybackBar seam(*this);
    m_playbackWatch.Enter(seam, nextCommand);
    setPlaybackMode(true);
}

void CKpMFCMainFrame::UpdatePlaybackToolbar() {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpCommandsRecordingAndPlay> recording;
    if (p && FAILED(p->GetRecordingAndPlayInterface(recording.put()))) recording = nullptr;
    if (!recording) return;
    FramePlaybackBar seam(*this);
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
