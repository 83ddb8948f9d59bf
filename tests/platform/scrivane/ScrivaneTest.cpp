// The recognition engine: how it cuts ink into characters and gives strokes
// to words, and the built Scrivane.so reading synthetic ink with the
// installed zinnia and Tesseract models.
#include "platform/scrivane/ScrivaneEngine.h"
#include "platform/scrivane/SyntheticInk.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <limits>

using namespace kptest::ink;

namespace {

// Tests ink recognition in two layers. The rule tests call the functions that group strokes,
// assign them to words, join candidates and draw ink directly; the library tests load the built
// module and drive an engine made by its exports. The fixture brings up the one Qt application,
// then the library, then a fresh engine for each test. Language and model paths are state of that
// engine and must be set before Recognize. Each result holds its candidates in one text, separated
// by |$|, and an inclusive range of stroke indexes.
QGuiApplication& app() {
    // QGuiApplication keeps references to argc and argv, so these must live as long as it does,
    // hence static.
    static int argc = 1;
    static char name[] = "test_scrivane";
    static char* argv[] = {name, nullptr};
    // Made on the first call and never deleted, since a process may have only one application
    // object.
    static QGuiApplication* a = new QGuiApplication(argc, argv);
    return *a;
}

// The pointers stay null when the module does not load or lacks an export; SetUp checks all three
// before using them.
struct Library {
    scrivane::CreateEngineFn create = nullptr;
    scrivane::DestroyEngineFn destroy = nullptr;
    scrivane::GetDefaultEngineTypeFn defaultType = nullptr;
};

Library library() {
    Library lib;
    HMODULE m = kp::win::loadLibrary(QDir(kp::win::programFolder()).filePath(QStringLiteral("Scrivane.so")));
    if (!m) return lib;
    lib.create = reinterpret_cast<scrivane::CreateEngineFn>(kp::win::getProcAddress(m, "CreateEngine"));
    lib.destroy = reinterpret_cast<scrivane::DestroyEngineFn>(kp::win::getProcAddress(m, "DestroyEngine"));
    lib.defaultType = reinterpret_cast<scrivane::GetDefaultEngineTypeFn>(kp::win::getProcAddress(m, "GetDefaultEngineType"));
    return lib;
}

// One engine from the built library for each test.
class ScrivaneLibrary : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // the engine for null.
    void SetUp() override {
        app();
        lib = library();
        ASSERT_TRUE(lib.create && lib.destroy && lib.defaultType) << "Scrivane.so or its exports are missing";
        engine = lib.create(0);
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        // The engine goes back to the module that allocated it instead of being deleted here.
        if (engine) lib.destroy(engine);
    }
    // Sets the language, then recognises. A language the engine refuses leaves the former one in
    // force, so the ink would be read with that. `ok` receives Recognize's return value if it is
    // given.
    std::vector<scrivane::Result> read(uint16_t language, const std::vector<Stroke>& strokes, int32_t* ok = nullptr) {
        engine->SetRecoLanguage(language);
        std::vector<scrivane::Result> results;
        const int32_t r = engine->Recognize(strokes, results);
        if (ok) *ok = r;
        return results;
    }
    // The text before the first separator: "cat|$|cut" gives "cat". Without a separator find
    // returns npos and substr keeps the whole text.
    static std::string best(const scrivane::Result& r) { return r.text.substr(0, r.text.find("|$|")); }

    Library lib;
    scrivane::Engine* engine = nullptr;
};

} // namespace

TEST(ScrivaneRules, StrokesGroupIntoCharactersByHorizontalGaps) {
    struct Case {
        const char* what;
        std::vector<Stroke> strokes;
        // First and last stroke index of each character, both included.
        std::vector<std::pair<int, int>> groups;
    };
    // A character drawn at 0 with size 100 covers x from 5 to 95. Its neighbour at 140 starts at
    // 145, a gap of 50, and splits off; the three verticals are 35 apart and stay together. In the
    // last case the gap is only 10, so the split has to come from the width: together the two
    // would be 190 wide and 90 high.
    const std::vector<Case> cases = {
        {"one character", ChineseTen(0, 0, 100), {{0, 1}}},
        {"two side by side", Joined(ChineseTen(0, 0, 100), ChineseTen(140, 0, 100)), {{0, 1}, {2, 3}}},
        {"three close verticals stay one (like a river)",
         {Line(10, 0, 10, 100), Line(45, 10, 45, 90), Line(80, 0, 80, 100)}, {{0, 2}}},
        {"one then ten", Joined(ChineseOne(0, 0, 100), ChineseTen(150, 0, 100)), {{0, 0}, {1, 2}}},
        {"touching characters split where one grows too wide",
         Joined(ChineseTen(0, 0, 100), ChineseTen(100, 0, 100)), {{0, 1}, {2, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(scrivane::GroupStrokesIntoCharacters(c.strokes), c.groups) << c.what;
    EXPECT_TRUE(scrivane::GroupStrokesIntoCharacters({}).empty());
}

TEST(ScrivaneRules, StrokesGoToTheWordsThatCoverThem) {
    const std::vector<Stroke> strokes = {Line(0, 0, 0, 50), Line(20, 0, 20, 50), Line(100, 0, 100, 50),
                                         Line(400, 0, 400, 50)};
    // Two words; the last stroke lies right of both and goes to the nearer.
    const auto ranges = scrivane::AssignStrokesToWords(strokes, {{-5.0, 25.0}, {90.0, 120.0}});
    // The stroke at 400 is 280 from the second word's right edge and 375 from the first's, so the
    // second word takes it.
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}));
    // Ranges come in the order of the words given, not from left to right. The stroke at 100 lies
    // in neither word; it is 75 from the word ending at 25 and 200 from the one starting at 300,
    // which gives {0, 2}.
    EXPECT_EQ(scrivane::AssignStrokesToWords(strokes, {{300.0, 1100.0}, {-5.0, 25.0}}),
              (std::vector<std::pair<int, int>>{{3, 3}, {0, 2}}));
    // Empty and repeated candidates are dropped, the first occurrence keeping its place. So is one
    // that contains the separator, as a reader would split it in two.
    EXPECT_EQ(scrivane::JoinCandidates({"cat", "", "cut", "cat", "c|$|t", "cot"}), "cat|$|cut|$|cot");
}

TEST(ScrivaneRules, InkPictureHoldsTheStrokesAtLineHeight) {
    const scrivane::InkPicture p = scrivane::DrawInk(BlockWord("L", 100, 200, 80), 40);
    ASSERT_FALSE(p.image.isNull());
    // The L is 80 high and is drawn for a line height of 40, hence 40 / 80 = 0.5.
    EXPECT_NEAR(p.scale, 0.5, 1e-3);
    // The corner of the L maps to dark pixels.
    const QPointF corner((100 - p.origin.x()) * p.scale, (280 - p.origin.y()) * p.scale);
    EXPECT_LT(qGray(p.image.pixel(corner.toPoint())), 128);
    // The L's own top left corner is inked, so a white first pixel shows that the picture leaves a
    // margin around the ink.
    EXPECT_EQ(qGray(p.image.pixel(0, 0)), 255);
    EXPECT_TRUE(scrivane::DrawInk({}).image.isNull());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Coordinates that are not numbers or are absurdly far out give a null image, just as no ink
    // does.
    EXPECT_TRUE(scrivane::DrawInk({{{nan, nan, 0}}, {{1e30f, 1e30f, 0}}}).image.isNull());
}

TEST_F(ScrivaneLibrary, ExportsDescribeAnEngineOfTypeTwo) {
    EXPECT_EQ(lib.defaultType(), 2);
    EXPECT_EQ(engine->GetEngineType(), 2);
    // The language of a new engine before anyone sets one.
    EXPECT_EQ(engine->GetRecoLanguage(), 0x409);
    engine->SetRecoLanguage(0x412);  // no model reads Korean: the language stays
    EXPECT_EQ(engine->GetRecoLanguage(), 0x409);
    engine->SetRecoLanguage(0x804);
    EXPECT_EQ(engine->GetRecoLanguage(), 0x804);
    EXPECT_EQ(engine->IsAvailable(), 1);
}

TEST_F(ScrivaneLibrary, ZinniaReadsSimpleChineseCharactersFirst) {
    struct Case {
        uint16_t language;
        std::vector<Stroke> strokes;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0x804, ChineseOne(0, 0, 120), "\xe4\xb8\x80"},   // 一
        {0x804, ChineseTen(0, 0, 120), "\xe5\x8d\x81"},   // 十
        {0x411, ChineseOne(50, 50, 80), "\xe4\xb8\x80"},  // the Japanese model has the kanji too
        {0x411, ChineseTen(50, 50, 80), "\xe5\x8d\x81"},
    };
    for (const Case& c : cases) {
        int32_t ok = 0;
        const auto results = read(c.language, c.strokes, &ok);
        EXPECT_EQ(ok, 1);
        // Fatal, because results[0] is read below.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(best(results[0]), c.expected) << results[0].text;
        EXPECT_EQ(results[0].firstStroke, 0);
        EXPECT_EQ(results[0].lastStroke, int(c.strokes.size()) - 1);
        EXPECT_NE(results[0].text.find("|$|"), std::string::npos) << "alternatives follow the best candidate";
    }
}

TEST_F(ScrivaneLibrary, TwoCharactersSideBySideGiveTwoResults) {
    // The first character is stroke 0 and the second strokes 1 and 2, with a gap of 50 between
    // them, so the ranges must be 0 to 0 and 1 to 2.
    const auto results = read(0x804, Joined(ChineseOne(0, 0, 100), ChineseTen(140, 0, 100)));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(best(results[0]), "\xe4\xb8\x80");
    EXPECT_EQ(results[0].firstStroke, 0);
    EXPECT_EQ(results[0].lastStroke, 0);
    EXPECT_EQ(best(results[1]), "\xe5\x8d\x81");
    EXPECT_EQ(results[1].firstStroke, 1);
    EXPECT_EQ(results[1].lastStroke, 2);
}

TEST_F(ScrivaneLibrary, TesseractReadsNeatBlockCapitals) {
    const std::vector<Stroke> strokes = BlockWord("HELLO", 40, 60, 60);
    int32_t ok = 0;
    const auto results = read(0x409, strokes, &ok);
    EXPECT_EQ(ok, 1);
    // The letters stand 21 apart, yet one result is expected: Latin ink is reported by word, not
    // by character.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(best(results[0]), "HELLO") << results[0].text;
    EXPECT_NE(results[0].text.find("|$|"), std::string::npos) << "alternatives from the character choices";
    EXPECT_EQ(results[0].firstStroke, 0);
    // HELLO takes 3 + 4 + 2 + 2 + 1 = 12 strokes, so the range is 0 to 11.
    EXPECT_EQ(results[0].lastStroke, int(strokes.size()) - 1);
}

TEST_F(ScrivaneLibrary, TwoWordsGetTheirOwnStrokes) {
    const std::vector<Stroke> first = BlockWord("HELLO", 0, 0, 60);
    // Each letter advances by 57, so HELLO ends at 4 * 57 + 36 = 264 and THE starts 66 further on,
    // against 21 between letters. Its 9 strokes follow the first 12 and get indexes 12 to 20.
    const std::vector<Stroke> strokes = Joined(first, BlockWord("THE", 330, 0, 60));
    const auto results = read(0x409, strokes);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(best(results[0]), "HELLO") << results[0].text;
    EXPECT_EQ(best(results[1]), "THE") << results[1].text;
    EXPECT_EQ(results[0].lastStroke, int(first.size()) - 1);
    EXPECT_EQ(results[1].firstStroke, int(first.size()));
    EXPECT_EQ(results[1].lastStroke, int(strokes.size()) - 1);
}

TEST_F(ScrivaneLibrary, MissingOrCorruptModelsMakeTheEngineUnavailable) {
    kptest::TempRoot dir;
    const QString corrupt = dir.file(QStringLiteral("corrupt.model"));
    QFile f(corrupt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    // For the Latin model the path is a folder in which Tesseract looks for eng.traineddata, so
    // the junk file carries that name and the case passes the folder itself.
    QFile t(dir.file(QStringLiteral("eng.traineddata")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(QByteArray(4096, '\x01'));
    t.close();
    const QByteArray missing = dir.file(QStringLiteral("none.model")).toLocal8Bit();
    struct Case {
        int32_t kind;
        QByteArray path;
        uint16_t language;
    };
    const std::vector<Case> cases = {
        {scrivane::ModelChinese, missing, 0x804},
        {scrivane::ModelChinese, corrupt.toLocal8Bit(), 0x804},
        {scrivane::ModelJapanese, missing, 0x411},
        {scrivane::ModelLatin, dir.file(QStringLiteral("nowhere")).toLocal8Bit(), 0x409},
        {scrivane::ModelLatin, dir.path().toLocal8Bit(), 0x409},
    };
    for (const Case& c : cases) {
        engine->SetModelPath(c.kind, c.path.constData());
        engine->SetRecoLanguage(c.language);
        EXPECT_EQ(engine->IsAvailable(), 0) << c.path.constData();
        std::vector<scrivane::Result> results;
        // An engine without a usable model must return 0 and add no result, even for ink that is
        // otherwise readable.
        EXPECT_EQ(engine->Recognize(ChineseTen(0, 0, 100), results), 0);
        EXPECT_TRUE(results.empty());
        engine->SetModelPath(c.kind, "");
        // Also makes sure that the next case starts from a working engine, as all cases share this
        // one.
        EXPECT_EQ(engine->IsAvailable(), 1) << "the installed model again";
    }
}

TEST_F(ScrivaneLibrary, BadInkGivesNoBrokenResult) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // From nothing at all, through an empty stroke, a single point and a pen that never moves, to
    // values that are not finite or far out of range. The last ink puts a bad stroke before a good
    // character, so indexes must still refer to the strokes as passed in.
    const std::vector<std::vector<Stroke>> inks = {
        {},
        {{}},
        {{{5, 5, 0}}},
        {{{5, 5, 0}, {5, 5, 10}, {5, 5, 20}}},
        {{{nan, nan, 0}, {nan, 1, 0}}},
        {{{1e30f, 1e30f, 0}, {-1e30f, 2, 0}}},
        Joined({{{nan, nan, 0}}}, ChineseTen(0, 0, 100)),
    };
    // One language for each recogniser: zinnia for 0x804 and Tesseract for 0x409.
    for (uint16_t language : {uint16_t(0x804), uint16_t(0x409)}) {
        for (size_t i = 0; i < inks.size(); ++i) {
            std::vector<scrivane::Result> results;
            read(language, inks[i]);
            // The same ink a second time on the same engine, now keeping the results for the
            // checks.
            engine->Recognize(inks[i], results);
            // Having no results is accepted; whatever is returned must have text and a valid
            // stroke range. For ink without strokes no range can pass, so there any result fails.
            for (const auto& r : results) {
                EXPECT_FALSE(r.text.empty());
                EXPECT_GE(r.firstStroke, 0);
                EXPECT_LE(r.firstStroke, r.lastStroke);
                EXPECT_LT(r.lastStroke, int(inks[i].size()));
            }
        }
    }
}
