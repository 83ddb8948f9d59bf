// Reading a text box aloud ("fayin") through the voice layer: a recording
// voice shows what is said and when it stops; the system voice (Qt
// TextToSpeech over speech-dispatcher) is tried where it can be reached.
#include "resources/text/KpItemText.h"
#include "resources/text/KpTextVoice.h"
#include "tests/support/KpTestApp.h"

#include <QFileInfo>
#include <QTextToSpeech>

#include <gtest/gtest.h>

using namespace kp::stowery;

namespace {

// Stands in for a real voice by writing each call into a string list, so a test can compare what
// was said, stopped and destroyed, and in which order. The list belongs to the fixture and must
// outlive every voice, because the destructor writes to it too.
struct RecordingVoice : ITextVoice {
    explicit RecordingVoice(QStringList* log) : log(log) {}
    ~RecordingVoice() override { *log << QStringLiteral("released"); }
    void Say(const QString& text) override { *log << QStringLiteral("say \"%1\"").arg(text); }
    void Stop() override { *log << QStringLiteral("stop"); }
    QStringList* log;
};

// Each voice a box asks for comes from the maker set here, and all of them write to the one log,
// so the entries of an old and a new voice appear in sequence.
struct TextVoice : ::testing::Test {
    QStringList log;
    void SetUp() override {
        kptest::ensureWidgetApp();
        SetTextVoiceMaker([this] { return std::make_unique<RecordingVoice>(&log); });
    }
    // The maker captures this fixture, so it has to go before the fixture does.
    void TearDown() override { SetTextVoiceMaker(nullptr); }
    // Empty text is not put at all, so such a box stays as it was created.
    static kp::ComPtr<CKpItemText> box(const QString& text) {
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        static_cast<IKpPrimitiveItem*>(item.get())->Initialization(10, 10, 200, 40);
        if (!text.isEmpty()) item->PutString(text);
        return item;
    }
};

// Putting "fayin" starts a reading instead of replacing the text. Each mark becomes one comma: in
// "1+1=2?" the plus, equals and question mark give "1,1,2,". An empty box still says an empty
// string.
TEST_F(TextVoice, PunctuationIsSpokenAsAPause) {
    const struct {
        const char* text;
        const char* spoken;
    } cases[] = {{"a.b!", "a,b,"}, {"", ""}, {"no marks", "no marks"}, {"1+1=2?", "1,1,2,"}};
    for (const auto& c : cases) {
        // The box of the previous round logs its stop and release when it goes out of scope, so
        // the log is emptied first.
        log.clear();
        kp::ComPtr<CKpItemText> item = box(QString::fromUtf8(c.text));
        EXPECT_EQ(item->PutString(QStringLiteral("fayin")), S_OK);
        EXPECT_EQ(log, QStringList{QStringLiteral("say \"%1\"").arg(QString::fromUtf8(c.spoken))}) << c.text;
        EXPECT_TRUE(item->Reading());
        EXPECT_EQ(item->EditControl().GetText(), QString::fromUtf8(c.text)) << "the box keeps its text";
    }
    // Full-width Chinese marks turn into the same plain comma.
    EXPECT_EQ(SpokenText(QStringLiteral("你好。世界！")), QStringLiteral("你好,世界,"));
}

TEST_F(TextVoice, ANewReadingStopsTheOldOne) {
    kp::ComPtr<CKpItemText> item = box(QStringLiteral("one"));
    item->PutString(QStringLiteral("fayin"));
    item->PutString(QStringLiteral("fayin"));
    // The old voice is stopped and destroyed before the new one speaks. The box is still alive
    // here, so the second voice has no closing entries yet.
    EXPECT_EQ(log, (QStringList{QStringLiteral("say \"one\""), QStringLiteral("stop"), QStringLiteral("released"),
                                QStringLiteral("say \"one\"")}));
}

TEST_F(TextVoice, LeavingTheBoxStopsTheReadingSelectingOrEditingItDoesNot) {
    const struct {
        StateType state;
        bool stops;
    } states[] = {{StateSelect, false}, {StateEdit, false}, {StateUnselect, true}, {StateStatic, true}};
    for (const auto& s : states) {
        kp::ComPtr<CKpItemText> item = box(QStringLiteral("text"));
        item->PutString(QStringLiteral("fayin"));
        // Drops the "say" entry, leaving only what the state change causes.
        log.clear();
        static_cast<IKpPrimitiveItem*>(item.get())->put_StateType(s.state);
        EXPECT_EQ(item->Reading(), !s.stops) << s.state;
        EXPECT_EQ(log.contains(QStringLiteral("stop")), s.stops) << s.state;
    }
    // The box's end stops it too.
    kp::ComPtr<CKpItemText> item = box(QStringLiteral("text"));
    item->PutString(QStringLiteral("fayin"));
    log.clear();
    // Lets go of the test's reference while the log can still be checked.
    item.reset();
    EXPECT_EQ(log, (QStringList{QStringLiteral("stop"), QStringLiteral("released")}));
}

TEST_F(TextVoice, WithoutAVoiceTheBoxReadsNothing) {
    // An empty pointer from the maker means no voice; the command still succeeds and is not taken
    // as text.
    SetTextVoiceMaker([] { return std::unique_ptr<ITextVoice>(); });
    kp::ComPtr<CKpItemText> item = box(QStringLiteral("text"));
    EXPECT_EQ(item->PutString(QStringLiteral("fayin")), S_OK);
    EXPECT_FALSE(item->Reading());
    EXPECT_EQ(item->EditControl().GetText(), QStringLiteral("text"));
}

// Runs outside the fixture, since it makes the system voice directly and needs no recording maker.
TEST(SystemVoice, SpeaksAndStopsThroughSpeechDispatcher) {
    kptest::ensureWidgetApp();
    if (!QTextToSpeech::availableEngines().contains(QLatin1String("speechd")))
        GTEST_SKIP() << "the speech-dispatcher engine of Qt TextToSpeech is not installed";
    if (!SoundOutputAvailable()) {
        EXPECT_FALSE(MakeSystemVoice()) << "no voice is made without a sound output";
        GTEST_SKIP() << "no sound card or sound server: speech-dispatcher has nothing to speak on";
    }
    std::unique_ptr<ITextVoice> voice = MakeSystemVoice();
    if (!voice) GTEST_SKIP() << "speech-dispatcher could not be reached";
    // Nothing is compared from here on: the test passes once both calls return.
    voice->Say(SpokenText(QStringLiteral("a.b!")));
    voice->Stop();
}

} // namespace
