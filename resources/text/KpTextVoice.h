// The voice text boxes read aloud with. A box asks for a voice when it starts
// reading and lets it go when it stops; the voice speaks asynchronously, so
// no worker waits for it. The system voice is Qt TextToSpeech (through
// speech-dispatcher): the first voice of Chinese (China) when one is
// installed, else the engine's default, a little slower than normal. Tests
// install a maker of their own so that nothing needs sound.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kp::stowery {

class ITextVoice {
public:
    virtual ~ITextVoice() = default;
    // Starts speaking and returns at once.
    virtual void Say(const QString& text) = 0;
    // Ends the speech at once, queued speech included.
    virtual void Stop() = 0;
};

using TextVoiceMaker = std::function<std::unique_ptr<ITextVoice>()>;
// The maker of the voices boxes read with; null restores the system voice.
void SetTextVoiceMaker(TextVoiceMaker maker);
// A voice from the installed maker; null when none can be had (no speech
// engine): the box then reads nothing.
std::unique_ptr<ITextVoice> MakeTextVoice();
// A sound card or a session sound server is there to speak on.
bool SoundOutputAvailable();
// The system voice; null without a sound output or a speech engine.
std::unique_ptr<ITextVoice> MakeSystemVoice();

// The text as it is spoken: every punctuation mark (and symbol) becomes a
// comma, which the voice reads as a pause.
QString SpokenText(const QString& text);

// The speaking rate of the system voice, in Qt's -1 .. 1 (the reading rate
// -2 of a -10 .. 10 scale).
constexpr double kReadingRate = -0.2;

} // namespace kp::stowery
