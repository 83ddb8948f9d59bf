/*
 * Turns polled state into showing, placing and enabling floating bars. The two watchers hold only
 * flags from tick to tick and act through the seam they are handed; PlaybackToolBar is such a
 * seam, built on a real toolbar. Enter opens a playback, and Tick later notices that it stopped
 * and undoes what Enter did. The Office watcher follows the reported window type in the same way,
 * and its flags make one-time steps such as placing a bar happen once per appearance.
 */
#include "frame/window/KpPlaybackWatch.h"

#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpOfficeDocOperating.h"

#include <QAction>
#include <QToolBar>

namespace kp::frame {

QToolBar* PlaybackToolBar::barOf(QWidget* window, bool create, const std::function<void(int32_t)>& run) {
    if (!window) return nullptr;
    // The bar is a window of its own but still a child of `window`, so a direct-child search by
    // name finds it and no pointer has to be kept.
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
    for (const auto& b : buttons) {
        const QString name = GetCommandNameById(b.id);
        QString text, tip;
        // Without a command string the command's name serves as the button text.
        if (!LoadCommandString(&text, &tip, b.id)) text = name;
        QAction* action = made->addAction(frameCommandIcon(b.picture, 32), text);
        if (!tip.isEmpty()) action->setToolTip(tip);
        action->setObjectName(name);
        action->setData(b.id);
        // Each action keeps its own copy of `run` from the moment the bar is made; passing another
        // one for an existing bar changes nothing.
        QObject::connect(action, &QAction::triggered, made, [run, id = b.id] { if (run) run(id); });
    }
    made->adjustSize();
    return made;
}

QAction* PlaybackToolBar::button(int32_t id) {
    if (QToolBar* b = barOf(m_window, false))
        for (QAction* a : b->actions())
            if (a->data().toInt() == id) return a;
    return nullptr;
}

void PlaybackToolBar::showBar(bool show, bool nextCommand) {
    // Passing `show` as the create flag means that hiding never makes a bar.
    QToolBar* b = barOf(m_window, show, m_run);
    if (!b) return;
    if (QAction* next = button(kPlaybackNext); next && show) next->setVisible(nextCommand);
    b->setEnabled(true);
    // Sized after the next button was shown or hidden, so the bar fits the buttons it has now.
    b->adjustSize();
    b->setVisible(show);
}

bool PlaybackToolBar::barVisible() {
    QToolBar* b = barOf(m_window, false);
    return b && b->isVisible();
}

void PlaybackToolBar::moveBar(QPoint at) {
    if (QToolBar* b = barOf(m_window, false)) b->move(at);
}

void PlaybackToolBar::enableButton(int32_t id, bool enabled) {
    if (QAction* a = button(id)) a->setEnabled(enabled);
}

void KpPlaybackWatch::Enter(PlaybackBarSeam& seam, bool nextCommand) {
    m_playback = true;
    m_placeBar = true;
    seam.enableMainUI(false);
    // Comes after the interface is disabled; PlaybackToolBar's showBar enables the bar itself
    // again.
    seam.showBar(true, nextCommand);
}

void KpPlaybackWatch::Tick(PlaybackBarSeam& seam, IKpCommandsRecordingAndPlay* recording, bool hasLesson, const QRect& primary) {
    if (!recording) return;
    int32_t type = 2;
    LONG close = 0;
    if (FAILED(recording->GetPlayBackConsoleType(&type))) return;
    recording->GetCloseDpbFileFlag(&close);
    // Waits for a lesson and a running or paused playback, then moves the bar once, so the user
    // can drag it afterwards. On a 1920 by 1080 screen at the origin it lands at (1720, 930).
    if (m_placeBar && type != 2 && hasLesson) {
        seam.moveBar(barPlace(primary));
        m_placeBar = false;
    }
    if (type == 0 || type == 1) {
        // Type 0 offers pause and type 1 offers play, so just one of the two is enabled.
        seam.enableButton(kPlaybackPlay, type == 1);
        seam.enableButton(kPlaybackPause, type == 0);
        seam.enableButton(kPlaybackStop, true);
    } else if (type == 2) {
        if (m_playback) {
            seam.enableMainUI(true);
            if (seam.barVisible()) seam.showBar(false, false);
            m_placeBar = true;
            m_playback = false;
            // Arms the close for a later tick; the else below keeps it out of this one, and
            // clearing the flag there closes a recording only once.
            m_closePending = true;
        } else if (close == 1 && m_closePending) {
            seam.closeRecording();
            m_closePending = false;
        }
    }
}

void KpOfficeBarsWatch::HideBars(OfficeBarsSeam& seam) {
    // Bars already hidden are skipped, so calling this on each tick is harmless.
    for (int32_t bar : {kSlideShowBar, kEmbedBar})
        if (seam.barVisible(bar)) seam.showBar(bar, false);
}

void KpOfficeBarsWatch::slideCommands(OfficeBarsSeam& seam, bool enabled) {
    // At the start nothing is turned off, so a request to enable returns here without touching the
    // commands.
    if (enabled == !m_slideCommandsOff) return;
    m_slideCommandsOff = !enabled;
    for (int32_t id : {kNewTransparentSlide, kDeleteSlide}) seam.enableCommand(id, enabled);
}

void KpOfficeBarsWatch::Tick(OfficeBarsSeam& seam, IKpOfficeDocOperating* office, const OfficeTick& tick) {
    if (tick.playback) {
        // The flags stay as they are, so after the playback the bars return where they were and a
        // slide show in progress is still remembered.
        HideBars(seam);
        return;
    }
    // The frame put away in the desktop state watches nothing.
    if (!tick.frameVisible && tick.desktop) return;
    if (!office) return;
    // No Office window lies under a canvas that is not shown; the document
    // is not asked (asking turns the board's input over to the mouse).
    if (!tick.canvasShown) {
        HideBars(seam);
        return;
    }
    int32_t type = 0;
    LONG shown = 0;
    // On failure the bars stay as the last tick left them.
    if (FAILED(office->OfficeToolbarShow(&type, &shown))) return;
    if (shown) {
        const bool show = type == 3;
        const int32_t bar = show ? kSlideShowBar : kEmbedBar, other = show ? kEmbedBar : kSlideShowBar;
        // Each embed tick sets this again, so the next slide-show bar gets the nudge below.
        if (!show) m_reposition = true;
        seam.showBar(bar, true);
        if (show) seam.showButton(bar, kOfficeMouseMode, tick.orvane);
        if (seam.barVisible(other)) seam.showBar(other, false);
        // One flag serves both bars: whichever appears first with a lesson is placed, at (1520,
        // 930) on a 1920 by 1080 screen.
        if (m_placeBar && tick.hasLesson) {
            seam.moveBar(bar, barPlace(tick.primary));
            m_placeBar = false;
        } else if (show && m_reposition) {
            // Laid out again after the embed bar: nudged and put back.
            m_reposition = false;
            const QPoint at = seam.barPlace(bar);
            seam.moveBar(bar, at - QPoint(1, 1));
            seam.moveBar(bar, at);
        }
        if (show) {
            m_inSlideShow = true;
            for (int32_t id : {kPptPrevious, kPptNext, kPptEnd, kOfficeMouseMode}) seam.enableCommand(id, true);
            slideCommands(seam, false);
        } else {
            for (int32_t id : {kPptPrevious, kPptNext, kPptEnd, kOfficeMouseMode}) seam.enableCommand(id, false);
            slideCommands(seam, true);
        }
        seam.enableCommand(kDocEmbed, seam.transparentSlide());
        return;
    }
    HideBars(seam);
    slideCommands(seam, true);
    // A slide show reported as type 3 but not shown has not ended yet; the flag stays until a tick
    // with nothing shown gives another type. Mouse mode is restored before the tray comes to the
    // front.
    if (type != 3 && m_inSlideShow) {
        if (seam.desktopAnnotating()) seam.returnToMouseMode();
        m_inSlideShow = false;
        seam.trayToFront();
    }
    // No Office window is shown now, so the next bar to appear is placed afresh.
    m_placeBar = true;
}

} // namespace kp::frame
