// Language strings: the code of a language number, the choice by country
// and the lookup in lang.dat.
#include "ShellFixture.h"

#include "service/shell/LangInfo.h"

using namespace shelltest;

namespace {

// Follows a language from its number to the text shown. LanguageForCountry picks a number,
// GetLangInfo turns g_nLanguage into a code such as "FRE", and GetLocalStr looks up a text by id
// for that language. The current language and the last text found are kept between calls, so the
// order of calls matters.
class LangInfoTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CheckDefaultCfgFile();
        QFile::copy(QString::fromLocal8Bit(defaultFile()), QString::fromLocal8Bit(userFile()));
    }
};

TEST_F(LangInfoTest, CodeOfTheLanguageNumber) {
    struct {
        int number;
        const char* code;
    } cases[] = {{1, "CHS"}, {2, "ENG"}, {11, "CHT"}, {13, "FRE"}, {17, "ENG"}, {0, "ENG"}};
    // 17 and 0 both end as ENG. The log is searched after the loop and still holds the lines of
    // earlier cases.
    for (const auto& c : cases) {
        g_nLanguage = c.number;
        EXPECT_EQ(GetLangInfo(), 0);
        EXPECT_EQ(CurrentLanguageCode(), QLatin1String(c.code)) << c.number;
    }
    EXPECT_TRUE(guiLog().contains("  g_nLanguage:17 is not support now, will set it to ENG"));
    EXPECT_TRUE(guiLog().contains("current language:[FRE]"));
}

TEST_F(LangInfoTest, LanguageByCountry) {
    struct {
        QLocale::Territory country;
        int language;
    } cases[] = {{QLocale::Taiwan, 11},  {QLocale::HongKong, 11}, {QLocale::China, 1},     {QLocale::Denmark, 17},
                 {QLocale::Germany, 10}, {QLocale::Iran, 15},     {QLocale::SouthKorea, 7}, {QLocale::Syria, 16},
                 {QLocale::Russia, 8},   {QLocale::Thailand, 5},  {QLocale::Brazil, 2}};
    // Denmark gives 17, a number GetLangInfo then replaces by English; Brazil, a country without a
    // choice of its own, gives 2 at once.
    for (const auto& c : cases) EXPECT_EQ(LanguageForCountry(c.country), c.language) << int(c.country);
    EXPECT_TRUE(guiLog().contains("  LocalCountry:Unkown Country will set language to English"));
}

TEST_F(LangInfoTest, LookupByIdAndLanguage) {
    copyFixture("lang.dat");
    g_nLanguage = 2;
    GetLangInfo();
    EXPECT_EQ(GetLocalStr(671), "Warning");
    EXPECT_EQ(GetLocalStr(12), "Left, right and bottom"); // a text with a comma stays one text
    EXPECT_EQ(GetLocalStr(999), "0");                       // unknown id
    // A failed lookup replaces the current string as well.
    EXPECT_EQ(CurrentLocalStr(), "0");
    g_nLanguage = 11;
    GetLangInfo();
    EXPECT_EQ(GetLocalStr(563), "CHT-563");
    EXPECT_EQ(GetLocalStr(12), "0"); // no column for this language

    // Without lang.dat the current string stays as it was.
    GetLocalStr(405);
    // The lookup just before made "CHT-405" the current string, so both calls below return it and
    // not the "0" of an unknown id.
    QFile::remove(cfgDir + "/lang.dat");
    EXPECT_EQ(GetLocalStr(671), "CHT-405");
    EXPECT_EQ(GetLocalStr(563), "CHT-405");
    EXPECT_TRUE(guiLog().contains("/lang.dat) is not exist"));
}

} // namespace
