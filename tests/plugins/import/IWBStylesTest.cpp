// The value readers of the whiteboard import: colours, flags, transforms
// and the stroke and fill attributes on a real render property.
#include "plugins/import/iwb/KpIWBStyles.h"

#include "ImportFakes.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

using namespace kp::tiberel;

namespace {

kp::xml::Document doc(const QString& xml) { return kp::xml::Document::fromXml(xml); }

// Results hold alpha, red, green and blue from the top byte down. Text that cannot be read gives
// opaque black, not an error, so a caller cannot tell it from a real black. Names must match in
// case, while "rgb" may be written in capitals.
TEST(IWBStyles, ColourTexts) {
    // Some rows carry less obvious rules. 50% is 127.5 and is cut to 127, or 7F. In "rgba" the
    // first number is the alpha. Eight hex digits keep the last six and become opaque.
    const struct {
        const char* text;
        Argb colour;
    } cases[] = {
        {"rgb(255,0,0)", 0xFFFF0000u},
        {"rgb(100%,50%,0%)", 0xFFFF7F00u},
        {"rgba(128,255,0,0)", 0x80FF0000u},
        {"rgb(1,2)", 0xFF000000u},
        {"RGB(0,0,255)", 0xFF0000FFu},
        {"#00FF00", 0xFF00FF00u},
        {"#336699", 0xFF336699u},
        {"#0F0", 0xFF00FF00u},  // the short form is the colour it names, not the number 240
        {"#12345678", 0xFF345678u},
        {"#", 0xFF000000u},
        {"Red", 0xFFFF0000u},
        {"red", 0xFF000000u},
        {"RED", 0xFF000000u},
        {"Transparent", 0x00FFFFFFu},
        {"DarkSeaGreen", 0xFF8FBC8Fu},  // the colour its name stands for
        {"Grey", 0xFF000000u},
        {"Gray", 0xFF808080u},
        {"YellowGreen", 0xFF9ACD32u},
        {"", 0xFF000000u},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseColor(QString::fromUtf8(c.text)), c.colour) << c.text;
    EXPECT_TRUE(isNone(QStringLiteral("none")));
    // Blanks around the word and its case are ignored.
    EXPECT_TRUE(isNone(QStringLiteral(" None ")));
    EXPECT_FALSE(isNone(QStringLiteral("#000")));
}

TEST(IWBStyles, FlagsAndAttributes) {
    // Off is only "false", "FALSE" or "0". "False" in mixed case and even an empty value count as
    // on.
    const kp::xml::Document d = doc(QStringLiteral("<r a=\"true\" b=\"yes\" c=\"False\" e=\"\" f=\"false\" g=\"FALSE\" h=\"0\"/>"));
    const kp::xml::Element r = d.documentElement();
    // The default passed is the opposite of the expected answer, so the result must come from the
    // attribute itself.
    for (const char* on : {"a", "b", "c", "e"}) EXPECT_TRUE(GetAttrFlag(r, on, false)) << on;
    for (const char* off : {"f", "g", "h"}) EXPECT_FALSE(GetAttrFlag(r, off, true)) << off;
    EXPECT_TRUE(GetAttrFlag(r, "absent", true));
    EXPECT_FALSE(GetAttrFlag(r, "absent", false));
    // An attribute with an empty value is still present.
    EXPECT_TRUE(HasAttr(r, "e"));
    EXPECT_FALSE(HasAttr(r, "absent"));
    EXPECT_FALSE(HasAttr(kp::xml::Element(), "a"));
    // Reading stops at the first character that does not belong to the number, so a unit is
    // ignored.
    EXPECT_EQ(leadingNumber(QStringLiteral("12.5px")), 12.5);
    EXPECT_EQ(leadingNumber(QStringLiteral("px")), 0);
    // Text that reads as no finite number gives the caller's fallback, as does the overflowing
    // 1e999 below.
    EXPECT_EQ(leadingNumber(QStringLiteral("nan"), 7), 7);
    EXPECT_EQ(leadingNumber(QStringLiteral("1e999"), 3), 3);
    EXPECT_EQ(leadingInteger(QStringLiteral("0.5")), 0);
    // Too large a number is held at the largest 32-bit value and does not wrap round.
    EXPECT_EQ(leadingInteger(QStringLiteral("1e30")), 2147483647);
}

TEST(IWBStyles, TransformsComposeAsTheDrawingDoes) {
    // Parses the text and moves one point with the result, so the tests compare places and not
    // matrix entries.
    auto at = [](const char* text, QPointF p, bool* ok = nullptr) { return ParseTransform(QString::fromUtf8(text), ok).map(p); };
    auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6; };
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    EXPECT_TRUE(near(at("rotate(30)", {1, 0}), {c30, s30}));
    // The centre of a rotation must stay where it is.
    EXPECT_TRUE(near(at("rotate(30 50 50)", {50, 50}), {50, 50}));
    EXPECT_TRUE(near(at("rotate(30, 50, 50)", {50, 50}), {50, 50})); // commas and blanks alike
    EXPECT_TRUE(near(at("matrix(1 0 0 1 10 20)", {0, 0}), {10, 20}));
    EXPECT_TRUE(near(at("scale(2)", {1, 1}), {2, 2}));                // one number scales both axes
    EXPECT_TRUE(near(at("scale(2 3)", {1, 1}), {2, 3}));
    // The missing second number counts as 0, unlike in scale, where it repeats the first.
    EXPECT_TRUE(near(at("translate(10)", {1, 1}), {11, 1}));
    // The last function applies first: rotate (1,0) to (0,1), then move it.
    EXPECT_TRUE(near(at("translate(10 20) rotate(90)", {1, 0}), {10, 21}));
    // The same functions in the other order: (1, 0) moves to (11, 20) and then turns to (-20, 11).
    EXPECT_TRUE(near(at("rotate(90) translate(10 20)", {1, 0}), {-20, 11}));
    bool ok = true;
    // A rotation takes one or three numbers. With two it is left out, the point stays put and the
    // flag, true until now, is cleared.
    EXPECT_TRUE(near(at("rotate(1 2)", {3, 4}, &ok), {3, 4}));
    EXPECT_FALSE(ok);
    // Only the unreadable function is dropped; the scale after it still applies.
    EXPECT_TRUE(near(at("translate(nan 1) scale(2)", {1, 1}, &ok), {2, 2}));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(near(at("", {5, 6}, &ok), {5, 6}));
    // Empty text is a valid transform that changes nothing. The flag was false from the call
    // before, so the parser has to set it itself.
    EXPECT_TRUE(ok);
}

struct RenderState {
    ULONG fill = 0, draw = 0;
    int32_t fillAlpha = 0, drawAlpha = 0, dash = 0, start = 0, end = 0;
    float width = 0;
};
// Copies the values out, so the result stays usable after the property is released, as in apply
// below.
RenderState stateOf(IKpRenderProperty* r) {
    RenderState s;
    r->GetFillColor(&s.fill);
    r->GetDrawColor(&s.draw);
    r->GetFillColorTransparency(&s.fillAlpha);
    r->GetDrawColorTransparency(&s.drawAlpha);
    r->GetDashStyle(&s.dash);
    r->GetStartCap(&s.start);
    r->GetEndCap(&s.end);
    r->GetWidth(&s.width);
    return s;
}

TEST(IWBStyles, StrokeAndFillReachTheRenderProperty) {
    kptest::ensureGuiApp();
    // Checked before the next line uses the pointer of such a property without a test.
    ASSERT_TRUE(importtest::newRenderProperty());
    const RenderState defaults = stateOf(importtest::newRenderProperty().get());
    // Each call styles a new property, so no attribute of one check can leak into the next.
    auto apply = [](const QString& attributes, const IWBGroupStyle& group = {}, bool inGroup = false) {
        kp::ComPtr<IKpRenderProperty> r = importtest::newRenderProperty();
        const kp::xml::Document d = doc(QStringLiteral("<e %1/>").arg(attributes));
        ApplyStrokeAndFill(d.documentElement(), r.get(), inGroup, group);
        return stateOf(r.get());
    };
    RenderState s = apply(QStringLiteral("stroke-width=\"0.5\" stroke-opacity=\"0.5\" stroke=\"#FF0000\""));
    EXPECT_FLOAT_EQ(s.width, 0.5f);
    // Half of 255 is 127.5, cut to 127.
    EXPECT_EQ(s.drawAlpha, 127);
    EXPECT_EQ(s.draw & 0xFFFFFFu, 0xFF0000u & 0xFFFFFFu);
    s = apply(QStringLiteral("stroke-linecap=\"round\""));
    // The line cap changes only the end of the line; the start keeps its default.
    EXPECT_EQ(s.end, 2);
    EXPECT_EQ(s.start, defaults.start);
    s = apply(QStringLiteral("stroke-lineshape-start=\"arrow\" stroke-lineshape-end=\"circle\""));
    EXPECT_EQ(s.start, 20);
    EXPECT_EQ(s.end, 18);
    // A dash list needs two numbers, parted by a comma or a blank, to change the style; a single
    // number leaves the default.
    EXPECT_EQ(apply(QStringLiteral("stroke-dasharray=\"5,5\"")).dash, 3);
    EXPECT_EQ(apply(QStringLiteral("stroke-dasharray=\"5 5\"")).dash, 3);
    EXPECT_EQ(apply(QStringLiteral("stroke-dasharray=\"5\"")).dash, defaults.dash);
    EXPECT_EQ(apply(QStringLiteral("fill=\"#336699\" fill-opacity=\"0.5\"")).fillAlpha, 127);
    EXPECT_EQ(apply(QStringLiteral("fill=\"#336699\"")).fill & 0xFFFFFFu, 0x336699u);
    // "none" takes the fill or stroke away instead of painting it black.
    EXPECT_EQ(apply(QStringLiteral("fill=\"none\"")).fillAlpha, 0);
    EXPECT_EQ(apply(QStringLiteral("stroke=\"none\"")).drawAlpha, 0);
    // A width out of range is ignored, not limited to some largest value.
    EXPECT_EQ(apply(QStringLiteral("stroke-width=\"1e30\"")).width, defaults.width);

    // A group's values where the element says nothing; the element's own win.
    const kp::xml::Document g = doc(QStringLiteral("<g fill=\"#00FF00\" stroke-width=\"4\"/>"));
    // Starts from an empty style and lays the group's attributes over it; the nested group below
    // does the same on top of this result.
    const IWBGroupStyle group = IWBGroupStyle().under(g.documentElement());
    EXPECT_EQ(apply(QString(), group, true).fill & 0xFFFFFFu, 0x00FF00u);
    EXPECT_FLOAT_EQ(apply(QString(), group, true).width, 4.f);
    EXPECT_EQ(apply(QStringLiteral("fill=\"#0000FF\""), group, true).fill & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(apply(QString(), group, false).fill, defaults.fill); // outside a group nothing is handed down
    // A nested group keeps what the outer one gave and it does not set.
    const kp::xml::Document inner = doc(QStringLiteral("<g stroke-width=\"2\"/>"));
    const IWBGroupStyle nested = group.under(inner.documentElement());
    // The style keeps the attribute texts as written, so they are compared as text and not as
    // parsed values.
    EXPECT_EQ(nested.fill, QStringLiteral("#00FF00"));
    EXPECT_EQ(nested.strokeWidth, QStringLiteral("2"));
}

} // namespace
