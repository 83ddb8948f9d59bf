// The lesson's sound player: plays a lesson's wave file in step with the
// lesson, through the suite's sound output (platform/sound).
#pragma once

#include "canvas/commands/KpCommandsPlayback.h"
#include "canvas/commands/KpPlaybackTimeline.h"
#include "platform/sound/KpSound.h"

#include <QString>

#include <memory>

namespace kp::sound {

// Plays a lesson's wave file; a file that is missing or not a wave file
// leaves it unrendered and every call silent.
class KpRenderAudio final : public kp::playback::KpPlaybackSound {
public:
    explicit KpRenderAudio(std::unique_ptr<KpAudioOutput> output = nullptr);
    ~KpRenderAudio() override;

    bool Load(const QString& path);
    bool isRendered() const { return m_rendered; }
    const QString& path() const { return m_path; }
    long savedVolume() const { return m_savedVolume; }
    KpAudioOutput* output() const { return m_output.get(); }

    void Run() override;
    void Pause() override;
    // Rewinds to the start and stays paused there.
    void Stop() override;
    void ApplySpeed(float speed) override;
    void SetPosition(int64_t position) override;
    void ClearRender() override;

private:
    std::unique_ptr<KpAudioOutput> m_output;
    QString m_path;
    long m_savedVolume = 1;
    bool m_rendered = false;
};

} // namespace kp::sound
