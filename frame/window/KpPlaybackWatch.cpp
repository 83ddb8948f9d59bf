#include "frame/window/KpPlaybackWatch.h"

#include "interfaces/IKpCommandsRecordingAndPlay.h"

namespace kp::frame {

void KpPlaybackWatch::Enter(PlaybackBarSeam& seam, bool nextCommand) {
    m_playback = true;
    m_placeBar = true;
    seam.enableMainUI(false);
    seam.showBar(true, nextCommand);
}

void KpPlaybackWatch::Tick(PlaybackBarSeam& seam, IKpCommandsRecordingAndPlay* recording, bool hasLesson, const QRect& primary) {
    if (!recording) return;
    int32_t type = 2;
    LONG close = 0;
    if (FAILED(recording->GetPlayBackConsoleType(&type))) return;
    recording->GetCloseDpbFileFlag(&close);
    if (m_placeBar && type != 2 && hasLesson) {
        seam.moveBar(barPlace(primary));
        m_placeBar = false;
    }
    if (type == 0 || type == 1) {
        seam.enableButton(kPlaybackPlay, type == 1);
        seam.enableButton(kPlaybackPause, type == 0);
        seam.enableButton(kPlaybackStop, true);
    } else if (type == 2) {
        if (m_playback) {
            seam.enableMainUI(true);
            if (seam.barVisible()) seam.showBar(false, false);
            m_placeBar = true;
            m_playback = false;
            m_closePending = true;
        } else if (close == 1 && m_closePending) {
            seam.closeRecording();
            m_closePending = false;
        }
    }
}

} // namespace kp::frame
