#include "art/ArtMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

double f(double value, const std::u16string& text, double scale = 1) { return fxyt(value, text.c_str(), scale); }

struct Case {
    double value;
    double scale;
    std::u16string text;
    double expected;
};

TEST(Fxyt, EvaluatesPrecedenceBracketsAndTheEndMarks) {
    const double e = 2.7182818;
    const Case cases[] = {
        {2, 1, u"x*x#$", 4},
        {2, 1, u"x*x$", 2},           // "#" applies the pending product; without it the accumulator stays
        {2, 1, u"1+2*x#$", 5},
        {4, 2, u"x^(2)#$", 8},        // scale * f(value / scale)
        {2, 1, u"$x*x#$", 0},         // a text starting with the end mark
        {3, 1, u"10-2*x-1#$", 3},     // left to right, * before -
        {3, 1, u"12/x/2#$", 2},
        {3, 1, u"2*x+12/x#$", 10},
        {3, 1, u"-x+1#$", -2},        // a leading minus negates what follows
        {3, 1, u"2*-x#$", -6},
        {3, 1, u"-(x+1)*2#$", -8},
        {3, 1, u"(1+x)*(x-1)#$", 8},
        {3, 1, u"[1+x]*{x-1}#$", 8},
        {3, 1, u"((((x))))#$", 3},
        {2, 1, u"12.25+x#$", 14.25},
        {2, 1, u" 1 + 2 * x # $", 5}, // spaces are ignored
        {2, 1, u"t*t#$", 4},          // "t" on its own is the variable
        {0, 1, u"e^(1)#$", e},
        {2, 1, u"e^(x)#$", e * e},
        {2, 1, u"3*x^(2)+1#$", 13},
        {9, 1, u"x^(0.5)#$", 3},
        {2, 1, u"x*x#", 4},           // no end mark: the text ends at its zero
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(fxyt(c.value, c.text.c_str(), c.scale), c.expected, 1e-6) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(fxytLastError(), 0);
    }
}

TEST(Fxyt, KnowsItsFunctionsByLetterAndBracketPlace) {
    const double v = 0.5;
    const Case cases[] = {
        {v, 1, u"sin(x)#$", std::sin(v)},
        {v, 1, u"cos(x)#$", std::cos(v)},
        {v, 1, u"tg(x)#$", std::tan(v)},
        {v, 1, u"tan(x)#$", std::tan(v)},
        {v, 1, u"ctg(x)#$", 1 / std::tan(v)},
        {v, 1, u"cot(x)#$", 1 / std::tan(v)},
        {v, 1, u"sh(x)#$", std::sinh(v)},
        {v, 1, u"ch(x)#$", std::cosh(v)},
        {v, 1, u"th(x)#$", std::tanh(v)},
        {v, 1, u"arcsin(x)#$", std::asin(v)},
        {v, 1, u"arccos(x)#$", std::acos(v)},
        {v, 1, u"arctg(x)#$", std::atan(v)},
        {v, 1, u"ln(x)#$", std::log(v)},
        {v, 1, u"log(x)#$", std::log10(v)},
        {v, 1, u"siq(x)#$", std::sin(v)},       // letters between are not checked
        {v, 1, u"aqqsin(x)#$", std::asin(v)},
        {v, 1, u"2*sin(x+1)*3#$", 6 * std::sin(v + 1)},
        {v, 1, u"sin[x]+cos{x}#$", std::sin(v) + std::cos(v)},
        {v, 1, u"ln(e^(x))#$", v},
        {9, 3, u"3*sin(x/3)#$", 3 * 3 * std::sin(1.0)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(fxyt(c.value, c.text.c_str(), c.scale), c.expected, 1e-6) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(fxytLastError(), 0);
    }
}

TEST(Fxyt, UnreadableTextGivesZeroAndTheErrorFlag) {
    const std::u16string bad[] = {
        u"lg(x)#$",        // no function is named so
        u"sqrt(x)#$",
        u"sxn(x)#$",       // sin needs its "i"
        u"sin x#$",        // a name without its bracket
        u"x^2#$",          // "^" without a bracket
        u"x+y#$",          // unknown letter
        u"(x+1#$",         // bracket left open
        u"x+1)#$",         // closing without opening
        u"(x+1]#$",        // mismatched kinds
        u"[[x]]#$",        // square brackets do not nest in themselves
        u"{1+{x}}#$",
        u"x&1#$",
    };
    for (const auto& t : bad) {
        EXPECT_EQ(f(2, t), 0) << std::string(t.begin(), t.end());
        EXPECT_EQ(fxytLastError(), 1) << std::string(t.begin(), t.end());
    }
    EXPECT_EQ(fxyt(1, nullptr, 1), 0);
    EXPECT_EQ(fxytLastError(), 1);
}

TEST(Fxyt, RoundBracketsNestTwentyDeep) {
    auto nested = [](int depth) {
        std::u16string s(size_t(depth), u'(');
        s += u"x+1";
        s += std::u16string(size_t(depth), u')');
        return s + u"#$";
    };
    EXPECT_EQ(f(1, nested(20)), 2);
    EXPECT_EQ(fxytLastError(), 0);
    EXPECT_EQ(f(1, nested(21)), 0);
    EXPECT_EQ(fxytLastError(), 1);
    // Square and curly brackets each add one level beyond the twenty.
    EXPECT_EQ(f(1, u"[{" + nested(20).substr(0, nested(20).size() - 2) + u"}]#$"), 2);
    EXPECT_EQ(fxytLastError(), 0);
    // A very long run of openings ends without harm.
    EXPECT_EQ(f(1, std::u16string(100000, u'(') + u"$"), 0);
}

TEST(Fxyt, UndefinedArithmeticGivesIeeeValuesWithoutError) {
    EXPECT_TRUE(std::isinf(f(0, u"1/x#$")));
    EXPECT_TRUE(std::isnan(f(0, u"x/x#$")));
    EXPECT_TRUE(std::isnan(f(-1, u"ln(x)#$")));
    EXPECT_TRUE(std::isnan(f(-1, u"log(x)#$")));
    EXPECT_TRUE(std::isinf(f(0, u"ln(x)#$")));
    EXPECT_TRUE(std::isnan(f(2, u"arcsin(x)#$")));
    EXPECT_EQ(fxytLastError(), 0);
    // A zero scale divides the value by zero; the answer is still a number or NaN, never a crash.
    EXPECT_TRUE(std::isnan(f(1, u"x#$", 0)));
}

} // namespace
