/*
 * Picks the voice that reads text boxes aloud and prepares text for it. MakeTextVoice asks an
 * installed maker first and otherwise builds the system voice, which needs a sound output, an
 * installed engine and an engine free of errors, checked in that order; a null result means
 * silence. The maker sits in one process-wide slot shared by SetTextVoiceMaker and MakeTextVoice.
 */
#include "resources/text/KpTextVoice.h"

#include "resources/KpStoweryHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

namespace kp::stowery {

namespace {

TextVoiceMaker& maker() {
    static TextVoiceMaker m;
    return m;
}

// Owns its engine, which must not be null, since each method and the destructor use it without a
// check.
class SystemVoice : public ITextVoice {
public:
    explicit SystemVoice(std::unique_ptr<QTextToSpeech> speech) : m_speech(std::move(speech)) {}
    ~SystemVoice() override { m_speech->stop(); }
    void Say(const QString& text) override { m_speech->say(text); }
    void Stop() override { m_speech->stop(); }

private:
    std::unique_ptr<QTextToSpeech> m_speech;
};

} // namespace

void SetTextVoiceMaker(TextVoiceMaker m) { maker() = std::move(m); }

std::unique_ptr<ITextVoice> MakeTextVoice() {
    // An installed maker has the last word: when it returns null, the system voice is not tried.
    if (maker()) return maker()();
    return MakeSystemVoice();
}

bool SoundOutputAvailable() {
    // A sound card, or a sound server of the session (PulseAudio, PipeWire).
    if (!QDir(QStringLiteral("/dev/snd")).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) return true;
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && (QFileInfo::exists(runtime + QStringLiteral("/pulse/native")) ||
                                  QFileInfo::exists(runtime + QStringLiteral("/pipewire-0")));
}

std::unique_ptr<ITextVoice> MakeSystemVoice() {
    // Without any sound output the speech service has nothing to speak on
    // (and may not answer): the box is not read aloud.
    if (!SoundOutputAvailable()) {
        qCInfo(lcStowery) << "no sound output: the text box is not read aloud";
        return nullptr;
    }
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) {
        qCWarning(lcStowery) << "no speech engine is installed: the text box is not read aloud";
        return nullptr;
    }
    auto speech = std::make_unique<QTextToSpeech>(engines.contains(QLatin1String("speechd")) ? QStringLiteral("speechd")
                                                                                             : engines.front());
    if (speech->state() == QTextToSpeech::Error) {
        qCWarning(lcStowery) << "the speech engine cannot be used: the text box is not read aloud";
        return nullptr;
    }
    // The first voice of Chinese (China); the engine's default without one.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QLocale& locale : speech->availableLocales()) {
        if (locale.language() != chinese.language() || locale.territory() != chinese.territory()) continue;
        // availableVoices lists the voices of the current locale, so setLocale has to come first.
        speech->setLocale(locale);
        const QList<QVoice> voices = speech->availableVoices();
        if (!voices.isEmpty()) speech->setVoice(voices.front());
        // Only the first matching locale counts, even when it lists no voice.
        break;
    }
    speech->setRate(kReadingRate);
    return std::make_unique<SystemVoice>(std::move(speech));
}

QString SpokenText(const QString& text) {
    QString spoken = text;
    // Replacing in place keeps the length: "Hi! 3+4" becomes "Hi, 3,4". Characters stored as
    // surrogate pairs, such as many emoji, match neither test and stay.
    for (QChar& c : spoken)
        if (c.isPunct() || c.isSymbol()) c = QLatin1Char(',');
    return spoken;
}

} // namespace kp::stowery
