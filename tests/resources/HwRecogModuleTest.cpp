// The handwriting recognition module: pen strokes written into a text box
// on the suite's manual clock, read by a scripted engine (for the timing
// rules, languages and failures) and by the built engine (block capitals),
// and the settings read from real files in a temporary folder.
#include "platform/scrivane/SyntheticInk.h"
#include "platform/win/KpClock.h"
#include "resources/text/KpCandidateMenu.h"
#include "resources/text/KpHWRecogModule.h"
#include "resources/text/KpItemText.h"
#include "resources/text/KpRecoEngine.h"
#include "tests/support/KpTestApp.h"

#include <QFile>
#include <QGuiApplication>
#include <QStyleHints>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

bool visible(CKpTInputHWStroke* item) {
    VARIANT_BOOL v = VARIANT_TRUE;
    static_cast<IKpItemProperties*>(item)->get_Visible(&v);
    return v != VARIANT_FALSE;
}

// Answers one result per stroke passed, its text taken from `texts` in order
// of the strokes seen so far; counts the passes.
class ScriptedEngine final : public scrivane::Engine {
public:
    int32_t Initialize() override { return 1; }
    int32_t Recognize(const std::vector<scrivane::Stroke>& strokes, std::vector<scrivane::Result>& results) override {
        ++passes;
        lastPassSize = int(strokes.size());
        if (fail) return 0;
        const int n = int(strokes.size());
        for (int i = 0; i < n; i += group) {
            const int k = consumed + i / group;
            results.push_back({k < int(texts.size()) ? texts[k] : std::string("x"), i, std::min(i + group, n) - 1});
        }
        return 1;
    }
    int32_t Reset() override { return 1; }
    int32_t IsAvailable() override { return 1; }
    int32_t GetEngineType() override { return 2; }
    int32_t SupportsMultipleCharacters() override { return 1; }
    void SetRecoMode(int32_t m) override { mode = m; }
    uint16_t GetRecoLanguage() override { return answerZero ? 0 : language; }
    void SetRecoLanguage(uint16_t l) override { language = l; }
    int32_t GetRecoMode() override { return mode; }
    uint32_t GetRecoRange() override { return range; }
    int32_t GetCandidateCount() override { return 1; }
    void SetRecoRange(uint32_t m) override { range = m; }
    void SetModelPath(int32_t, const char*) override {}

    std::vector<std::string> texts;
    int consumed = 0; // results given in earlier passes
    int group = 1;    // strokes per result
    int passes = 0;
    int lastPassSize = 0;
    bool fail = false;
    bool answerZero = false;
    uint16_t language = 0;
    int32_t mode = -1;
    uint32_t range = 0;
};

class HwRecogModule : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        box = CKpItemText::create();
        static_cast<IKpPrimitiveItem*>(box.get())->Initialization(10, 10, 400, 60);
        engine.texts = {"a|$|o", "b|$|6", "c", "d", "e", "f", "g", "h", "i", "j"};
        module = CHWRecogModueAtl::createWithEngine(&engine);
        module->SetRecognitionLanguage(0x409);
        module->SetTargetTextBox(box.get());
    }
    // A short line stroke (30 high) at x from `top` down, the clock moving `ms` over it.
    void stroke(float x, int ms = 100, float top = 20) {
        ASSERT_EQ(module->PerformLButtonDown(0, x, top), S_OK);
        for (int i = 1; i <= 10; ++i) {
            clock.advanceMilliseconds(uint64_t(ms / 10));
            ASSERT_EQ(module->PerformDrag(0, x, top + 3.0f * float(i)), S_OK);
        }
        ASSERT_EQ(module->PerformLButtonUp(0, x, top + 30), S_OK);
    }
    QString text() { return box->EditControl().GetText(); }

    kp::win::ManualClock clock{5000ull * 1000000ull};
    kp::win::ScopedClock scoped{clock};
    ScriptedEngine engine;
    kp::ComPtr<CKpItemText> box;
    kp::ComPtr<CHWRecogModueAtl> module;
};

} // namespace

TEST_F(HwRecogModule, TwoQuickStrokesWaitForTheDelayThenGoInTogether) {
    stroke(20);
    stroke(40);
    EXPECT_EQ(engine.passes, 0);
    EXPECT_TRUE(module->TimerActive());
    EXPECT_EQ(text(), QString());
    // The timer firing before the delay has passed would be a partial pass of 2 strokes: refused.
    module->OnRecognitionTimer();
    EXPECT_EQ(engine.passes, 0);
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    EXPECT_EQ(engine.passes, 1);
    EXPECT_EQ(engine.lastPassSize, 2);
    EXPECT_EQ(text(), QStringLiteral("a b "));
    EXPECT_EQ(module->FirstUnrecognized(), 2);
    for (const auto& item : module->PendingStrokes()) EXPECT_FALSE(visible(item.get()));
}

TEST_F(HwRecogModule, ALongLineIsReadWhileWritingLeavingTheLastResultOpen) {
    // Two strokes a word, the words two line heights apart; a stroke every 400 ms.
    engine.group = 2;
    const int passesAfter[] = {0, 0, 0, 1, 2};
    const char* textAfter[] = {"", "", "", "", "a b "};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        stroke(20.0f + 20.0f * float(k) + 60.0f * float(k / 2), 100);
        clock.advanceMilliseconds(300);
        // Within a second: no pass; 4 strokes and 2 results: a pass, nothing taken;
        // 5 strokes: all results but the last.
        EXPECT_EQ(engine.passes, passesAfter[k]);
        EXPECT_EQ(text(), QString::fromUtf8(textAfter[k]));
    }
    EXPECT_EQ(engine.lastPassSize, 5);
    EXPECT_EQ(module->FirstUnrecognized(), 4);
    engine.consumed = 2;
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    EXPECT_EQ(engine.lastPassSize, 1);
    EXPECT_EQ(text(), QStringLiteral("a b c "));
}

// Three results over a second are enough for a partial pass. Words read
// from the picture of the line (English) are taken while writing only when
// the writing has moved on from them by a line's height: without ink that
// far left of the last stroke the engine is not even asked, and the line
// waits for the final pass, which reads it whole; characters (Chinese) need
// no gap. A line that runs downhill has its words taken all the same.
TEST_F(HwRecogModule, ThreeResultsOverASecondAreEnoughForAPartialPassOfWordsAWordsGapOn) {
    const struct {
        uint16_t language;
        float third;    // where the third stroke stands (the others at 20 and 40, 30 high)
        float thirdTop; // and its top (the others' is 20)
        int passes;     // while writing
        const char* whileWriting;
        int taken;
        const char* atTheEnd;
    } cases[] = {
        {0x409, 100, 20, 1, "a b ", 2, "a b c "},
        {0x409, 60, 20, 0, "", 0, "a b c "},
        {0x409, 100, 80, 1, "a b ", 2, "a b c "},
        {0x804, 60, 20, 1, "ab", 2, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.third);
        SetUp();
        module->SetRecognitionLanguage(c.language);
        stroke(20, 100);
        stroke(40, 100);
        clock.advanceMilliseconds(1000);
        stroke(c.third, 100, c.thirdTop);
        EXPECT_EQ(engine.passes, c.passes);
        EXPECT_EQ(text(), QString::fromUtf8(c.whileWriting));
        EXPECT_EQ(module->FirstUnrecognized(), c.taken);
        engine.consumed = c.taken;
        clock.advanceMilliseconds(800);
        module->OnRecognitionTimer();
        EXPECT_EQ(text(), QString::fromUtf8(c.atTheEnd));
        engine.passes = 0;
        engine.consumed = 0;
    }
}

TEST_F(HwRecogModule, ChineseNeedsNineStrokesOrThreeResultsAndGoesInWithoutSpaces) {
    module->SetRecognitionLanguage(0x804);
    engine.texts = {"一", "十", "三", "四", "五"};
    for (int i = 0; i < 4; ++i) {
        stroke(20.0f + 20.0f * float(i), 100);
        clock.advanceMilliseconds(300);
    }
    // 4 strokes, 4 results over more than a second: taken without the last.
    EXPECT_EQ(text(), QStringLiteral("一十三"));
    engine.consumed = 3;
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    EXPECT_EQ(text(), QStringLiteral("一十三四"));
}

TEST_F(HwRecogModule, LanguagesPickModeAndRangeAndAnEngineWithoutOneGivesUnitedStatesEnglish) {
    const struct {
        int code;
        int mode;
        uint32_t range;
    } cases[] = {{2821, 1, 0x33F0F}, {2824, 1, 0x3FF0F}, {0x409, 0, 0xF}, {0x804, 0, 0xF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        module->SetRecognitionLanguage(c.code);
        EXPECT_EQ(module->RecognitionMode(), c.mode);
        EXPECT_EQ(module->RecognitionRange(), c.range);
        EXPECT_EQ(engine.mode, c.mode);
        EXPECT_EQ(engine.range, c.range);
        EXPECT_EQ(module->RecognitionLanguage(), c.code);
    }
    engine.answerZero = true;
    module->SetRecognitionLanguage(0x804);
    EXPECT_EQ(module->RecognitionLanguage(), 0x409);
}

TEST_F(HwRecogModule, FontSizeConfiguredOrFollowingTheInk) {
    module->SetRecognitionFontSize(18);
    EXPECT_FLOAT_EQ(module->UnitFontSize(QRectF(0, 0, 100, 40)), 24.5f);
    module->SetRecognitionFontSize(-1);
    EXPECT_FLOAT_EQ(module->UnitFontSize(QRectF(0, 0, 100, 40)), 40.0f);
    EXPECT_FLOAT_EQ(module->UnitFontSize(QRectF(0, 0, 30, 40)), 30.0f);
}

TEST_F(HwRecogModule, RightToLeftPutsTheSpaceFirst) {
    box->SetRightToLeft(true);
    stroke(20);
    stroke(40);
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    EXPECT_EQ(text(), QStringLiteral("a b"));
}

TEST_F(HwRecogModule, AnEngineFailureDropsTheWaitingInkAndKeepsInsertedText) {
    stroke(20);
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    ASSERT_EQ(text(), QStringLiteral("a "));
    engine.fail = true;
    stroke(40);
    stroke(60);
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    EXPECT_TRUE(module->PendingStrokes().empty());
    EXPECT_TRUE(module->WordAlternatives().empty());
    EXPECT_EQ(text(), QStringLiteral("a "));
    // The module goes on working.
    engine.fail = false;
    engine.consumed = 0;
    stroke(80);
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    EXPECT_EQ(text(), QStringLiteral("a a "));
}

TEST_F(HwRecogModule, BadPenSequencesAreRefusedAndTheDoubleClickTimeComesBack) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int before = hints->mouseDoubleClickInterval();
    EXPECT_EQ(module->PerformDrag(0, 1, 1), E_FAIL);
    EXPECT_EQ(module->PerformLButtonUp(0, 1, 1), E_FAIL);
    EXPECT_EQ(module->Revert(0, 1, 1), S_FALSE);
    ASSERT_EQ(module->PerformLButtonDown(0, 20, 20), S_OK);
    EXPECT_EQ(hints->mouseDoubleClickInterval(), 100);
    EXPECT_EQ(module->PerformLButtonDown(0, 30, 30), E_FAIL);
    EXPECT_TRUE(module->PenDown());
    EXPECT_EQ(module->Revert(0, 25, 25), S_OK);
    EXPECT_FALSE(module->PenDown());
    EXPECT_EQ(hints->mouseDoubleClickInterval(), before);
    EXPECT_TRUE(module->PendingStrokes().empty());
    // Clearing the ink in the middle of a stroke puts the pen up.
    ASSERT_EQ(module->PerformLButtonDown(0, 20, 20), S_OK);
    module->ClearPendingStrokes();
    EXPECT_FALSE(module->PenDown());
    EXPECT_EQ(hints->mouseDoubleClickInterval(), before);
    EXPECT_EQ(module->PerformDrag(0, 20, 30), E_FAIL);
    // Without a target box the release is refused, and the pen can go down again after a revert.
    module->SetTargetTextBox(nullptr);
    ASSERT_EQ(module->PerformLButtonDown(0, 20, 20), S_OK);
    EXPECT_EQ(module->PerformLButtonUp(0, 20, 40), E_FAIL);
    EXPECT_EQ(module->Revert(0, 20, 40), S_OK);
    module->SetTargetTextBox(box.get());
    stroke(20);
    EXPECT_EQ(module->PendingStrokes().size(), 1u);
    EXPECT_EQ(hints->mouseDoubleClickInterval(), before);
}

TEST_F(HwRecogModule, ATapOnARecognisedWordLeavesNoInkAndATapElsewhereIsInk) {
    stroke(20);
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    ASSERT_EQ(text(), QStringLiteral("a "));
    const size_t pending = module->PendingStrokes().size();
    // A tap on the word: its alternatives are offered, no ink is left.
    QStringList offered;
    kp::stowery::SetCandidateMenuRunner([&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions()) offered << a->text();
        return 0;
    });
    ASSERT_EQ(module->PerformLButtonDown(0, 14, 20), S_OK);
    ASSERT_EQ(module->PerformLButtonUp(0, 15, 21), S_OK);
    kp::stowery::SetCandidateMenuRunner({});
    EXPECT_EQ(module->PendingStrokes().size(), pending);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_TRUE(offered.join(QLatin1Char(' ')).contains(QLatin1Char('o'))) << offered.join(QLatin1Char(',')).toStdString();
    // A tap far below the text finds no word: it waits as ink.
    ASSERT_EQ(module->PerformLButtonDown(0, 300, 300), S_OK);
    ASSERT_EQ(module->PerformLButtonUp(0, 301, 301), S_OK);
    EXPECT_EQ(module->PendingStrokes().size(), pending + 1);
}

TEST(HwRecogModuleSettings, DelayLanguageAndSizeFromTheUserAndConfigurationFiles) {
    kptest::ensureWidgetApp();
    ScriptedEngine engine;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& xml) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    };
    const struct {
        const char* label;
        QByteArray user;   // empty: no user file
        QByteArray config; // empty: no configuration file
        int delay;
        int language;
        int fontSize;
    } cases[] = {
        {"config time, user 0", "<U><UsersInfo DisTime=\"0\"/></U>",
         "<C><Settings DefaultRecogTime=\"600\"/></C>", 600, 0x409, -1},
        {"no DisTime", "<U><UsersInfo/></U>", "<C><Settings/></C>", 1000, 0x409, -1},
        {"no user file", "", "<C><Settings DefaultRecogTime=\"300\"/></C>", 800, 0x409, -1},
        {"garbage config", "<U><UsersInfo DisTime=\"0\"/></U>", "<C><Sett", 800, 0x409, -1},
        {"garbage user", "<U><Users", "<C><Settings DefaultRecogTime=\"300\"/></C>", 800, 0x409, -1},
        {"DisTime abc", "<U><UsersInfo DisTime=\"abc\"/></U>", "<C><Settings/></C>", 600, 0x409, -1},
        {"DisTime -5", "<U><UsersInfo DisTime=\"-5\"/></U>", "<C><Settings/></C>", 800, 0x409, -1},
        {"current language listed", "<U><UsersInfo/></U>",
         "<C><Settings CurRecogLang=\"2052\" RecogLangList=\"1033;2052\" DefaultRecogLang=\"1033\" "
         "DefaultRecogFontSize=\"18\"/></C>",
         1000, 2052, 18},
        {"current language not listed", "<U><UsersInfo/></U>",
         "<C><Settings CurRecogLang=\"2052\" RecogLangList=\"1033\" DefaultRecogLang=\"1036\"/></C>", 1000, 1036, -1},
        {"user language and size win", "<U><UsersInfo DisLanguage=\"1041\" DisFontSize=\"12\"/></U>",
         "<C><Settings CurRecogLang=\"1033\" RecogLangList=\"1033\" DefaultRecogFontSize=\"18\"/></C>", 1000, 1041, 12},
        {"no language at all", "<U><UsersInfo DisLanguage=\"1041\"/></U>", "<C><Settings/></C>", 1000, 0x409, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(dir.filePath("user.xml"));
        QFile::remove(dir.filePath("ScribletConfig.xml"));
        if (!c.user.isEmpty()) write("user.xml", c.user);
        if (!c.config.isEmpty()) write("ScribletConfig.xml", c.config);
        kp::ComPtr<CHWRecogModueAtl> module = CHWRecogModueAtl::createWithEngine(&engine);
        module->SetRecognitionLanguage(0x409);
        module->LoadRecognitionSettings(dir.filePath("user.xml"), dir.path());
        EXPECT_EQ(module->RecognitionDelay(), c.delay);
        EXPECT_EQ(module->RecognitionLanguage(), c.language);
        EXPECT_EQ(module->FontSize(), c.fontSize);
    }
}

TEST(HwRecogModuleEngine, BlockCapitalsWrittenWithThePenBecomeTheWord) {
    kptest::ensureWidgetApp();
    kp::win::ManualClock clock{5000ull * 1000000ull};
    kp::win::ScopedClock scoped{clock};
    kp::stowery::SetRecoEngineLibrary(QString());
    kp::ComPtr<CKpItemText> box = CKpItemText::create();
    static_cast<IKpPrimitiveItem*>(box.get())->Initialization(10, 10, 600, 60);
    {
        kp::ComPtr<CHWRecogModueAtl> module = CHWRecogModueAtl::create();
        module->SetRecognitionLanguage(0x409);
        module->SetTargetTextBox(box.get());
        module->SetPen(0x1E50C8, 3);
        for (const scrivane::Stroke& s : kptest::ink::BlockWord("HELLO", 60, 60, 120)) {
            ASSERT_EQ(module->PerformLButtonDown(0, s.front().x, s.front().y), S_OK);
            for (size_t i = 1; i + 1 < s.size(); ++i) {
                clock.advanceMilliseconds(10);
                ASSERT_EQ(module->PerformDrag(0, s[i].x, s[i].y), S_OK);
            }
            ASSERT_EQ(module->PerformLButtonUp(0, s.back().x, s.back().y), S_OK);
            clock.advanceMilliseconds(50);
        }
        clock.advanceMilliseconds(800);
        module->OnRecognitionTimer();
        EXPECT_EQ(box->EditControl().GetText().trimmed(), QStringLiteral("HELLO"));
        ASSERT_FALSE(module->WordAlternatives().empty());
        EXPECT_EQ(module->WordAlternatives()[0].word, QStringLiteral("HELLO"));
    }
    EXPECT_EQ(kp::stowery::RecoEngineUseCount(), 0);
}

TEST(HwRecogModuleEngine, TheProcessModuleForgetsABoxThatGoesAway) {
    kptest::ensureWidgetApp();
    kp::stowery::SetRecoEngineLibrary(QString());
    CHWRecogModueAtl* module = kp::stowery::GetHWRecogModule();
    ASSERT_TRUE(module);
    EXPECT_EQ(kp::stowery::GetHWRecogModule(), module);
    {
        kp::ComPtr<CKpItemText> box = CKpItemText::create();
        static_cast<IKpPrimitiveItem*>(box.get())->Initialization(10, 10, 300, 46);
        module->SetTargetTextBox(box.get());
        ASSERT_EQ(module->PerformLButtonDown(0, 20, 20), S_OK);
        ASSERT_EQ(module->PerformDrag(0, 20, 40), S_OK);
        ASSERT_EQ(module->PerformLButtonUp(0, 20, 60), S_OK);
        EXPECT_EQ(module->PendingStrokes().size(), 1u);
    }
    // The waiting ink went with the box; the delay's timer finds nothing to write into.
    EXPECT_EQ(module->TargetTextBox(), nullptr);
    EXPECT_TRUE(module->PendingStrokes().empty());
    module->OnRecognitionTimer();
    kp::stowery::ReleaseHWRecogModule();
    EXPECT_EQ(kp::stowery::RecoEngineUseCount(), 0);
}

namespace {
std::vector<StrokeRecord> records(const std::vector<scrivane::Stroke>& strokes, uint32_t firstColour,
                                  uint32_t otherColour) {
    std::vector<StrokeRecord> out;
    for (const scrivane::Stroke& s : strokes) {
        StrokeRecord r;
        for (const auto& p : s) r.points.push_back(QPointF(p.x, p.y));
        r.colour = out.empty() ? firstColour : otherColour;
        out.push_back(std::move(r));
    }
    return out;
}
} // namespace

TEST_F(HwRecogModule, SlideInkTakesTheFirstWordsColourAndOneSizeForAll) {
    // Three words of two strokes each, the first word's first stroke green.
    engine.group = 2;
    std::vector<scrivane::Stroke> strokes;
    for (int k = 0; k < 6; ++k) strokes.push_back(kptest::ink::Line(20.0f + 30.0f * k, 20, 20.0f + 30.0f * k, 60));
    const std::vector<StrokeRecord> ink = records(strokes, 0xFF00C000u, 0xFFC00000u);
    ASSERT_TRUE(module->RecognizeStrokeRecords(ink, true));
    EXPECT_EQ(text(), QStringLiteral("a b c"));
    EXPECT_EQ(module->RecognizedBoxes().size(), 3u);
    // The first word's box: strokes 0 and 1 (each at least 2 wide), 20 .. 52, 40 high; one character.
    EXPECT_EQ(module->RecognizedBoxes()[0], QRectF(20, 20, 32, 40));
    QTextCursor c(box->EditControl().document());
    for (int pos : {1, 5}) {
        c.setPosition(pos);
        EXPECT_EQ(c.charFormat().foreground().color().rgb() & 0xFFFFFF, 0x00C000u) << pos;
        EXPECT_NEAR(c.charFormat().fontPointSize(), 32.0 * 15.0 / 20.0, 0.05) << pos;
    }
    // An engine failure empties the lists and the box keeps what it had.
    engine.fail = true;
    EXPECT_FALSE(module->RecognizeStrokeRecords(ink, true));
    EXPECT_TRUE(module->RecognizedBoxes().empty());
    EXPECT_TRUE(module->WordAlternatives().empty());
    EXPECT_FALSE(module->RecognizeStrokeRecords({}, true));
}

TEST(HwRecogModuleEngine, SlideInkOfBlockCapitalsIsReadWithLineAlternatives) {
    kptest::ensureWidgetApp();
    kp::stowery::SetRecoEngineLibrary(QString());
    kp::ComPtr<CKpItemText> box = CKpItemText::create();
    static_cast<IKpPrimitiveItem*>(box.get())->Initialization(10, 10, 600, 60);
    kp::ComPtr<CHWRecogModueAtl> module = CHWRecogModueAtl::create();
    module->SetRecognitionLanguage(0x409);
    module->SetTargetTextBox(box.get());
    ASSERT_TRUE(module->RecognizeStrokeRecords(records(kptest::ink::BlockWord("HELLO", 60, 60, 120), 0xFF1E50C8u,
                                                      0xFF000000u),
                                              true));
    EXPECT_EQ(box->EditControl().GetText().trimmed(), QStringLiteral("HELLO"));
    ASSERT_EQ(module->RecognizedBoxes().size(), 1u);
    EXPECT_GT(module->RecognizedBoxes()[0].width(), 300.0);
}

TEST_F(HwRecogModule, ABoxTakingHandwritingAsInputGetsTheTextAsTypedIntoTheFocusedEditor) {
    QTextEdit focused;
    focused.show();
    focused.activateWindow();
    focused.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &focused);
    // "second" attaches the module of the process to the box.
    kp::stowery::SetRecoEngineLibrary(QString());
    ASSERT_EQ(box->PutString(QStringLiteral("second")), S_OK);
    ASSERT_EQ(box->InputMode(), 1);
    CHWRecogModueAtl* process = kp::stowery::GetHWRecogModule();
    ASSERT_TRUE(process);
    EXPECT_EQ(box->RecognitionModule(), process);
    EXPECT_EQ(process->TargetTextBox(), box.get());
    EXPECT_EQ(box->EditControl().m_recognizer, static_cast<kp::stowery::ITextWordAlternatives*>(process));
    kp::stowery::ReleaseHWRecogModule();
    EXPECT_EQ(box->RecognitionModule(), nullptr) << "a module that goes lets go of its box";
    // The scripted module takes the box for the writing.
    module->SetTargetTextBox(box.get());
    stroke(20);
    clock.advanceMilliseconds(800);
    module->OnRecognitionTimer();
    EXPECT_EQ(focused.toPlainText(), QStringLiteral("a "));
    // The box is not moved to the ink in this mode and its own document is not written.
    EXPECT_EQ(text(), QString());
}
