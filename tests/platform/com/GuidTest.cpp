/*
 * Checks the text form of GUIDs in both directions. A table of texts drives parseGuid, whose empty
 * optional is the refusal; then one fixed value is followed through parsing, its fields,
 * formatting and the compile-time kp::guid.
 */
#include "platform/com/KpUnknown.h"

#include <gtest/gtest.h>

namespace {

struct GuidCase {
    const char* text;
    bool valid;
};

class GuidParse : public ::testing::TestWithParam<GuidCase> {};

TEST_P(GuidParse, AcceptsOnlyWellFormedTexts) {
    auto g = kp::parseGuid(QString::fromLatin1(GetParam().text));
    EXPECT_EQ(g.has_value(), GetParam().valid) << GetParam().text;
}

// Accepted rows show that braces are optional, letter case is free and outer blanks are ignored.
// The row without its first hyphen carries an extra 0, so it still has 38 characters and a length
// check alone would let it pass.
INSTANTIATE_TEST_SUITE_P(Texts, GuidParse,
                         ::testing::Values(GuidCase{"{1DA14AD6-DB3B-46BC-93A3-A6CD4A575E8D}", true},
                                           GuidCase{"1da14ad6-db3b-46bc-93a3-a6cd4a575e8d", true},
                                           GuidCase{"  {00000000-0000-0000-C000-000000000046} ", true},
                                           GuidCase{"", false},
                                           GuidCase{"{}", false},
                                           GuidCase{"{1DA14AD6-DB3B-46BC-93A3-A6CD4A575E8D", false},
                                           GuidCase{"{1DA14AD6DB3B-46BC-93A3-A6CD4A575E8D0}", false},
                                           GuidCase{"{1DA14AD6-DB3B-46BC-93A3-A6CD4A575E8G}", false},
                                           GuidCase{"{1DA14AD6-DB3B-46BC-93A3-A6CD4A575E8D}}", false},
                                           GuidCase{"{1DA14AD6-DB3B-46BC-93A3-A6CD4A575E}", false}));

TEST(Guid, TextRoundTripAndFieldLayout) {
    const char* text = "{1DA14AD6-DB3B-46BC-93A3-A6CD4A575E8D}";
    auto g = kp::parseGuid(QString::fromLatin1(text));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Data1, 0x1DA14AD6u);
    EXPECT_EQ(g->Data2, 0xDB3Bu);
    EXPECT_EQ(g->Data3, 0x46BCu);
    // Data4 keeps the last eight bytes in text order, 93 A3 A6 CD 4A 57 5E 8D, hence 0x93 first
    // and 0x8D last.
    EXPECT_EQ(g->Data4[0], 0x93);
    EXPECT_EQ(g->Data4[7], 0x8D);
    EXPECT_EQ(kp::formatGuid(*g), QString::fromLatin1(text));
    constexpr GUID fixed = kp::guid("1DA14AD6-DB3B-46BC-93A3-A6CD4A575E8D");
    EXPECT_EQ(fixed, *g);
    EXPECT_EQ(sizeof(GUID), 16u);
    EXPECT_EQ(kp::formatGuid(KP_IID(IUnknown)), QStringLiteral("{00000000-0000-0000-C000-000000000046}"));
}

} // namespace
