/*
 * Checks that a wave file can be read, then drives an audio output with it. Load has to succeed
 * first: it sets m_rendered, which the playback calls test before they touch m_output, so without
 * a loaded file they do nothing. A new Load and the destructor both release the earlier sound
 * through ClearRender.
 */
#include "canvas/commands/KpSound.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcKpSoundPlayer, "kp.commands.sound")

namespace kp::sound {

// --- the player ---------------------------------------------------------------------------

KpRenderAudio::KpRenderAudio(std::unique_ptr<KpAudioOutput> output) : m_output(std::move(output)) {}

KpRenderAudio::~KpRenderAudio() { ClearRender(); }

bool KpRenderAudio::Load(const QString& path) {
    ClearRender();
    m_path = path;
    {
        // Only a wave file that reads whole is given to the device.
        KpSoundFile check(path, nullptr);
        if (check.mode() != KpSoundFile::modeReading) {
            qCInfo(lcKpSoundPlayer).noquote() << "the lesson plays without sound:" << path;
            return false;
        }
    }
    if (!m_output) m_output = CreateDeviceOutput();
    if (!m_output || !m_output->Load(path)) return false;
    m_rendered = true;
    // Read after loading so that ApplySpeed can bring this volume back when the speed returns to
    // 1.
    m_savedVolume = m_output->Volume();
    return true;
}

void KpRenderAudio::Run() {
    if (m_rendered) m_output->Run();
}

void KpRenderAudio::Pause() {
    if (m_rendered) m_output->Pause();
}

void KpRenderAudio::Stop() {
    if (!m_rendered) return;
    m_output->Stop();
    m_output->SetPosition(0);
    m_output->Pause();
}

void KpRenderAudio::ApplySpeed(float speed) {
    if (!m_rendered || speed <= 0.0f) return;
    // The saved volume applies at normal speed only; any other speed sets -10000. The rate is the
    // inverse of the speed, so 0.5 plays at rate 2.0 and 2.0 at rate 0.5, which is why zero and
    // negative speeds are refused above.
    m_output->SetVolume(std::fabs(speed - 1.0f) <= 1e-6f ? m_savedVolume : -10000);
    m_output->SetRate(1.0 / double(speed));
}

void KpRenderAudio::SetPosition(int64_t position) {
    if (m_rendered) m_output->SetPosition(std::max<int64_t>(position, 0));
}

void KpRenderAudio::ClearRender() {
    if (m_output && m_rendered) m_output->Release();
    qCDebug(lcKpSoundPlayer) << "sound released; it had" << (m_rendered ? "rendered" : "not rendered");
    m_rendered = false;
}

} // namespace kp::sound
