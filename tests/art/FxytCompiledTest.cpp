// fxyt keeps the texts it has seen recently in a compiled form. These tests
// hold that form, and fxyt itself, to the one-pass reader: the same result
// bits (any NaN equal to any NaN) and the same error flag for every text at
// every value and scale.
#include "art/ArtFxyt.h"
#include "art/ArtMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using kp::art::FxytProgram;
using kp::art::fxytRead;

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 128 ? char(c) : '?';
    return out;
}

bool sameResult(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kValues[] = {0, -0.0, 1, -1, 0.5, 2, 3, 9, -7.25, 1e-300, 1e300, 1000.125, 3.14159265358979,
                          kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
const double kScales[] = {1, 50, -2, 0, 0.001};

// Texts with a known meaning: the cases of the evaluator's own tests and
// the edges of number reading, end marks and nesting.
std::vector<std::u16string> knownTexts() {
    std::vector<std::u16string> t = {
        u"x*x#$", u"x*x$", u"1+2*x#$", u"x^(2)#$", u"$x*x#$", u"10-2*x-1#$", u"12/x/2#$", u"2*x+12/x#$",
        u"-x+1#$", u"2*-x#$", u"-(x+1)*2#$", u"(1+x)*(x-1)#$", u"[1+x]*{x-1}#$", u"((((x))))#$",
        u"12.25+x#$", u" 1 + 2 * x # $", u"t*t#$", u"e^(1)#$", u"e^(x)#$", u"3*x^(2)+1#$", u"x^(0.5)#$",
        u"x*x#", u"sin(x)#$", u"cos(x)#$", u"tg(x)#$", u"tan(x)#$", u"ctg(x)#$", u"cot(x)#$", u"sh(x)#$",
        u"ch(x)#$", u"th(x)#$", u"arcsin(x)#$", u"arccos(x)#$", u"arctg(x)#$", u"ln(x)#$", u"log(x)#$",
        u"siq(x)#$", u"aqqsin(x)#$", u"2*sin(x+1)*3#$", u"sin[x]+cos{x}#$", u"ln(e^(x))#$", u"3*sin(x/3)#$",
        u"lg(x)#$", u"sqrt(x)#$", u"sxn(x)#$", u"sin x#$", u"x^2#$", u"x+y#$", u"(x+1#$", u"x+1)#$",
        u"(x+1]#$", u"[[x]]#$", u"{1+{x}}#$", u"x&1#$", u"1/x#$", u"x/x#$", u"", u"$", u"#", u"#$",
        u"1.5+.5#$",     // the place divisor of the first number carries into ".5"
        u"1 2.3 4#$",    // spaces inside a number
        u"1..5#$", u"..#$", u".#$", u"x.5#$", u"x5#$", u"5x#$", u"2e^(x)#$", u"e2^(x)#$", u"e#$",
        u"x^(2)^(3)#$", u"2^[x]#$", u"2^{x}#$", u"^(x)#$", u"(x)^(2)#$", u"sin(x)^(2)#$", u"--x#$",
        u"-+-x#$", u"x--x#$", u"x-#$", u"x*#$", u"x/#$", u"*x#$", u"x#*2#$", u"x*2#+1#$", u"x#x#$",
        u"sin(x)cos(x)#$", u"(x)(x)#$", u"1(2)#$", u"x(-)#$", u"()#$", u"sin()#$", u"-(-(-x))#$",
        u"1/(x-x)#$", u"ln(0*x)#$", u"x^(-1)#$", u"(-8)^(1/3)#$", u"0^(0)#$", u"e^(1000*x)#$",
        u"123456789012345678901234567890#$", u"0.000000000000000000001#$", u"x*x#$trailing junk&",
        u"x*x#\u00e9$", u"\u0431x#$", u"sin(x)#\0after",
        u"-x-0#$", u"-x-x#$", u"0*-x#$", u"-(x)-0#$", u"-x*x-0#$", // signs of zero
    };
    auto nested = [](int depth, const std::u16string& open, const std::u16string& close) {
        std::u16string s;
        for (int i = 0; i < depth; ++i) s += open;
        s += u"x+1";
        for (int i = 0; i < depth; ++i) s += close;
        return s + u"#$";
    };
    for (int d : {19, 20, 21, 22}) {
        t.push_back(nested(d, u"(", u")"));
        t.push_back(u"[{" + nested(d, u"(", u")") + u"}]#$");
        t.push_back(nested(d, u"sin(", u")"));
        t.push_back(nested(d, u"2^(", u")"));
    }
    t.push_back(std::u16string(300, u'('));
    return t;
}

// Random texts: well-formed expressions of the evaluator's grammar, some of
// them then damaged, and loose strings of its tokens.
class TextMaker {
public:
    explicit TextMaker(unsigned seed) : m_rng(seed) {}

    std::u16string wellFormed() {
        std::u16string s = expr(0);
        if (pick(4) != 0) s += u"#";
        if (pick(5) != 0) s += u"$";
        return s;
    }

    std::u16string damaged() {
        std::u16string s = wellFormed();
        const int edits = 1 + pick(3);
        for (int i = 0; i < edits && !s.empty(); ++i) {
            const size_t at = size_t(pick(int(s.size())));
            switch (pick(3)) {
            case 0: s.erase(at, 1); break;
            case 1: s.insert(at, 1, u"()[]{}#$^+-*/.e xt7&"[pick(20)]); break;
            default: s[at] = u"()[]{}#$^+-*/.e xt7&"[pick(20)]; break;
            }
        }
        return s;
    }

    std::u16string tokens() {
        static const char16_t* const kTokens[] = {
            u"0", u"1", u"2", u"3", u"5", u"9", u".", u"x", u"t", u"e", u"+", u"-", u"*", u"/", u"#", u"$",
            u" ", u"(", u")", u"[", u"]", u"{", u"}", u"^(", u"^[", u"^{", u"^", u"sin(", u"cos(", u"tg(",
            u"tan(", u"ctg(", u"cot(", u"sh(", u"ch(", u"th(", u"arcsin(", u"arccos(", u"arctg(", u"ln(",
            u"log(", u"sin[", u"ch{", u"sin", u"lg(", u"q", u"&", u"y", u"s", u"c", u"a", u"l",
        };
        std::u16string s;
        const int n = 1 + pick(30);
        for (int i = 0; i < n; ++i) s += kTokens[pick(int(std::size(kTokens)))];
        return s;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    std::u16string number() {
        std::u16string s;
        const int digits = 1 + pick(4);
        for (int i = 0; i < digits; ++i) s += char16_t(u'0' + pick(10));
        if (pick(3) == 0) {
            s += u".";
            const int frac = pick(4);
            for (int i = 0; i < frac; ++i) s += char16_t(u'0' + pick(10));
        }
        return s;
    }

    std::u16string factor(int depth) {
        static const char16_t* const kFunctions[] = {u"sin", u"cos", u"tg", u"tan", u"ctg", u"cot", u"sh",
                                                     u"ch", u"th", u"arcsin", u"arccos", u"arctg", u"ln", u"log"};
        std::u16string s;
        if (pick(6) == 0) s += u"-";
        const int kind = depth >= 4 ? pick(3) : pick(9);
        switch (kind) {
        case 0: s += number(); break;
        case 1: s += u"x"; break;
        case 2: s += u"t"; break;
        case 3: s += u"(" + expr(depth + 1) + u")"; break;
        case 4: s += std::u16string(kFunctions[pick(14)]) + u"(" + expr(depth + 1) + u")"; break;
        case 5: s += factor(depth + 1) + u"^(" + expr(depth + 1) + u")"; break;
        case 6: s += u"e^(" + expr(depth + 1) + u")"; break;
        case 7: s += u"[" + expr(4) + u"]"; break; // no square bracket inside
        default: s += u"{" + expr(4) + u"}"; break; // no curly bracket inside
        }
        return s;
    }

    std::u16string expr(int depth) {
        std::u16string s = factor(depth);
        const int more = pick(4);
        for (int i = 0; i < more; ++i) {
            s += u"+-*/"[pick(4)];
            if (pick(8) == 0) s += u" ";
            s += factor(depth);
            if (pick(10) == 0) s += u"#";
        }
        return s;
    }

    std::mt19937 m_rng;
};

std::vector<std::u16string> allTexts() {
    std::vector<std::u16string> t = knownTexts();
    TextMaker maker(20240517u);
    for (int i = 0; i < 1500; ++i) t.push_back(maker.wellFormed());
    for (int i = 0; i < 1500; ++i) t.push_back(maker.damaged());
    for (int i = 0; i < 1500; ++i) t.push_back(maker.tokens());
    return t;
}

// Compares the reader, the compiled form and fxyt (with its per-thread
// store of recent texts) for one text at one value and scale.
void expectSame(const std::u16string& text, double value, double scale, const FxytProgram& program) {
    int readError = -1, runError = -1;
    const double read = fxytRead(value, text.c_str(), scale, readError);
    const double run = program.run(value, scale, runError);
    const double viaFxyt = fxyt(value, text.c_str(), scale);
    const int fxytError = fxytLastError();
    ASSERT_TRUE(sameResult(read, run) && readError == runError && sameResult(read, viaFxyt) && readError == fxytError)
        << "text \"" << narrow(text) << "\" value " << value << " scale " << scale << ": reader " << read << " ("
        << readError << "), compiled " << run << " (" << runError << "), fxyt " << viaFxyt << " (" << fxytError
        << ")";
    ASSERT_EQ(program.readable(), readError == 0) << narrow(text);
}

TEST(FxytCompiled, AgreesWithTheReaderBitForBit) {
    const std::vector<std::u16string> texts = allTexts();
    int readable = 0;
    for (const auto& text : texts) {
        const FxytProgram program = FxytProgram::compile(text.c_str());
        readable += program.readable();
        for (double scale : kScales)
            for (double value : kValues) ASSERT_NO_FATAL_FAILURE(expectSame(text, value, scale, program));
    }
    // The table must hold both kinds in numbers, or it proves little.
    EXPECT_GT(readable, 1500);
    EXPECT_GT(int(texts.size()) - readable, 1000);
}

TEST(FxytCompiled, AgreesWhenManyTextsTakeTurns) {
    // More texts than fxyt keeps, asked for in turn, so that texts are
    // dropped, compiled again and moved to the front all the time.
    const std::vector<std::u16string> all = allTexts();
    std::vector<std::u16string> texts(all.begin() + 40, all.begin() + 60);
    std::vector<FxytProgram> programs;
    for (const auto& t : texts) programs.push_back(FxytProgram::compile(t.c_str()));
    for (int round = 0; round < 3; ++round)
        for (double value : kValues)
            for (size_t i = 0; i < texts.size(); ++i)
                ASSERT_NO_FATAL_FAILURE(expectSame(texts[i], value, 50, programs[i]));
    // Two texts alternating, as two plots drawn side by side.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(fxyt(2, u"x*x#$", 1), 4);
        ASSERT_EQ(fxyt(2, u"x+1#$", 1), 3);
    }
}

TEST(FxytCompiled, FollowsATextChangedInPlace) {
    // A caller that edits its buffer between calls gets the edited text's value.
    char16_t buffer[] = u"x*x#$";
    EXPECT_EQ(fxyt(3, buffer, 1), 9);
    buffer[1] = u'+';
    EXPECT_EQ(fxyt(3, buffer, 1), 6);
    buffer[3] = u'$'; // now "x+x$$": the pending sum is never applied
    EXPECT_EQ(fxyt(3, buffer, 1), 3);
    buffer[1] = u'&';
    EXPECT_EQ(fxyt(3, buffer, 1), 0);
    EXPECT_EQ(fxytLastError(), 1);
    buffer[1] = u'*';
    buffer[3] = u'#';
    EXPECT_EQ(fxyt(3, buffer, 1), 9);
    EXPECT_EQ(fxytLastError(), 0);
    // A text that ends sooner than a kept one of the same beginning.
    EXPECT_EQ(fxyt(3, u"x*x#$", 1), 9);
    EXPECT_EQ(fxyt(3, u"x*x", 1), 3);
    EXPECT_EQ(fxyt(3, u"x*", 1), 3);
    EXPECT_EQ(fxyt(3, u"x*x#", 1), 9);
}

TEST(FxytCompiled, ReadsLongTextsDirectly) {
    // 3,000 terms is longer than fxyt keeps; the answer is the reader's.
    std::u16string sum;
    for (int i = 0; i < 3000; ++i) sum += u"x+";
    sum += u"1#$";
    for (double value : {0.0, 1.0, 2.5}) {
        EXPECT_EQ(fxyt(value, sum.c_str(), 1), 3000 * value + 1);
        EXPECT_EQ(fxytLastError(), 0);
    }
    std::u16string bad = sum;
    bad[5000] = u'&';
    EXPECT_EQ(fxyt(1, bad.c_str(), 1), 0);
    EXPECT_EQ(fxytLastError(), 1);
    EXPECT_EQ(fxyt(1, sum.c_str(), 1), 3001);
    EXPECT_EQ(fxytLastError(), 0);
}

TEST(FxytCompiled, EachThreadKeepsItsOwnTextsAndErrorFlag) {
    const std::vector<std::u16string> all = allTexts();
    auto worker = [&all](size_t first, bool& ok) {
        ok = true;
        for (int round = 0; round < 20 && ok; ++round)
            for (size_t i = first; i < all.size() && ok; i += 7) {
                int error = 0;
                const double want = fxytRead(double(round), all[i].c_str(), 3, error);
                const double got = fxyt(double(round), all[i].c_str(), 3);
                ok = sameResult(want, got) && fxytLastError() == error;
            }
    };
    bool ok[4] = {};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t) threads.emplace_back(worker, t, std::ref(ok[t]));
    for (auto& th : threads) th.join();
    for (bool b : ok) EXPECT_TRUE(b);
}

TEST(FxytCompiled, NullTextIsAnError) {
    const FxytProgram program = FxytProgram::compile(nullptr);
    int error = 0;
    EXPECT_FALSE(program.readable());
    EXPECT_EQ(program.run(1, 1, error), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(fxyt(1, u"x#$", 1), 1);
    EXPECT_EQ(fxyt(1, nullptr, 1), 0);
    EXPECT_EQ(fxytLastError(), 1);
}

} // namespace
