// The formula engine protocol: the built stand-in Formwell.so from the
// program folder reads handwritten "1+1=2" into a typeset line, a library
// named without an absolute path or missing is never loaded, bad calls are
// refused; and the stand-in's symbol rules.
#include "platform/formwell/Formwell.h"
#include "platform/formwell/FormwellStandIn.h"
#include "tests/support/KpTestApp.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>

#include <cmath>

namespace {

using namespace kp::formwell;

// Strokes of a handwritten "1+1=2" in the layout a teacher writes them.
std::vector<std::vector<QPointF>> onePlusOne() {
    // 21 evenly spaced points, both ends included.
    auto line = [](QPointF a, QPointF b) {
        std::vector<QPointF> s;
        for (int i = 0; i <= 20; ++i) s.push_back(a + (b - a) * (i / 20.0));
        return s;
    };
    // Seven strokes for five symbols. The symbols keep clear of each other in x (20, 45 to 85,
    // 110, 135 to 175, 200 to 235), which is what lets them be told apart.
    std::vector<std::vector<QPointF>> strokes;
    strokes.push_back(line({20, 10}, {20, 70}));                          // 1
    strokes.push_back(line({45, 40}, {85, 40}));                          // + across
    strokes.push_back(line({65, 20}, {65, 60}));                          // + down
    strokes.push_back(line({110, 10}, {110, 70}));                        // 1
    strokes.push_back(line({135, 32}, {175, 32}));                        // = upper
    strokes.push_back(line({135, 50}, {175, 50}));                        // = lower
    std::vector<QPointF> two;                                             // 2
    // The bow of the 2: from (200, 25) over the top at (215, 10) to about (230, 25), with y
    // growing downwards. The slant to (200, 70) and the base to (235, 70) follow; their loops
    // start at 1 so that the joints are not repeated.
    for (int i = 0; i <= 20; ++i) two.emplace_back(200 + 15 + 15 * std::cos(3.14 * (1 - i / 20.0)), 25 - 15 * std::sin(3.14 * i / 20.0));
    for (int i = 1; i <= 20; ++i) two.emplace_back(230 - 30 * i / 20.0, 25 + 45 * i / 20.0);
    for (int i = 1; i <= 20; ++i) two.emplace_back(200 + 35 * i / 20.0, 70);
    strokes.push_back(two);
    return strokes;
}

// Flattens strokes into the engine's array: x, y pairs, then -1, 0 after each stroke and -1, -1 at
// the very end. Coordinates lose their fraction. An x of -1 would read as a mark, so points must
// not be negative; those of onePlusOne are not.
std::vector<int32_t> arrayOf(const std::vector<std::vector<QPointF>>& strokes) {
    std::vector<int32_t> a;
    for (const auto& s : strokes) {
        for (const QPointF& p : s) {
            a.push_back(int32_t(p.x()));
            a.push_back(int32_t(p.y()));
        }
        a.push_back(-1);
        a.push_back(0);
    }
    a.push_back(-1);
    a.push_back(-1);
    return a;
}

struct Formwell : ::testing::Test {
    void SetUp() override {
        kptest::ensureGuiApp();
        // An empty path brings back the default library in the program folder. It is reset after
        // each test too, so a path set by one test cannot reach the next.
        SetLibraryPathForTests(QString());
    }
    void TearDown() override { SetLibraryPathForTests(QString()); }
};

TEST_F(Formwell, SymbolsSplitWhereStrokesStopOverlapping) {
    const auto strokes = onePlusOne();
    const auto symbols = SplitSymbols(strokes);
    ASSERT_EQ(symbols.size(), 5u);
    // Pairs hold the first and last stroke index, both inclusive: strokes 1 and 2 cross and form
    // the plus.
    EXPECT_EQ(symbols[1], std::make_pair(1, 2)) << "the plus is one symbol";
    EXPECT_EQ(symbols[3], std::make_pair(4, 5)) << "so is the equals sign";
    // Compares only the number of strokes: the end marks must not come back as an extra, empty
    // one.
    EXPECT_EQ(DecodePointArray(arrayOf(strokes)).size(), strokes.size());
    // "|$|" separates the candidates of a reading. Characters that look like a sign or digit
    // become the plain one, while "x" passes unchanged.
    const struct {
        const char* read;
        const char* text;
    } cases[] = {{"十|$|土", "+"}, {"一", "-"}, {"二|$|ニ", "="}, {"丨", "1"}, {"２", "2"}, {"x", "x"}};
    for (const auto& c : cases) EXPECT_EQ(ReadSymbolText(c.read), QString::fromUtf8(c.text)) << c.read;
}

TEST_F(Formwell, TheStandInFromTheProgramFolderTypesetsHandwriting) {
    EXPECT_EQ(LibraryPath(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Formwell.so")));
    kp::ComPtr<IDispatch> engine = CreateEngine(false);
    ASSERT_TRUE(engine);
    EXPECT_TRUE(Init(engine.get(), QStringLiteral("Intelligence")));
    QImage picture(320, 120, QImage::Format_ARGB32);
    // Opaque black is the empty background here; a pixel of any other value counts as ink below.
    picture.fill(0xFF000000u);
    ASSERT_TRUE(Recognize(engine.get(), false, arrayOf(onePlusOne()), &picture));
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) inked += picture.pixel(x, y) != 0xFF000000u;
    // A blank picture would count 0; the threshold asks for a real line of symbols rather than a
    // few stray dots.
    EXPECT_GT(inked, 200);
    // Copies the ink onto white for a person to look at; no check depends on this picture.
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(Qt::white);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != 0xFF000000u) shown.setPixel(x, y, picture.pixel(x, y));
    shown.save(kptest::testOutputFile(QStringLiteral("formwell-one-plus-one.png")));

    // Chemistry takes six arguments; a wrong call is refused.
    kp::ComPtr<IDispatch> chem = CreateEngine(true);
    ASSERT_TRUE(chem);
    QImage other(100, 50, QImage::Format_ARGB32);
    other.fill(0xFF000000u);
    EXPECT_TRUE(Recognize(chem.get(), true, arrayOf(onePlusOne()), &other));
    DISPPARAMS none;
    KpVariant result;
    // Invoke is called directly because Recognize would supply the arguments, and the call has to
    // arrive without them.
    EXPECT_NE(engine->Invoke(kDispMath, kp::iidOf<IUnknown>(), 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_FALSE(Recognize(engine.get(), false, {}, nullptr));
}

TEST_F(Formwell, ALibraryOutsideTheProgramFolderIsNeverLoaded) {
    // Two relative names and an absolute path to a missing file. Both the entry point and the
    // engine must come back null, so callers have to test for that.
    for (const char* path : {"Formwell.so", "./Formwell.so", "/nonexistent/Formwell.so"}) {
        SetLibraryPathForTests(QString::fromLatin1(path));
        EXPECT_EQ(LibraryEntry(), nullptr) << path;
        EXPECT_FALSE(CreateEngine(false)) << path;
    }
    // A library without the export.
    SetLibraryPathForTests(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Cordax.so")));
    EXPECT_EQ(LibraryEntry(), nullptr);
}

} // namespace
