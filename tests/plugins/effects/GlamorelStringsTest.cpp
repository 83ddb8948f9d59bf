// The plug-in's texts follow the interface language: a language change
// through the plug-in object reads that language's file, untranslated texts
// stay English, the clip names never change, and bad files leave English.
#include "plugins/effects/GlamorelStrings.h"
#include "plugins/effects/shell/KpEffectManager.h"
#include "platform/win/KpThreadLocale.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace kp::glamorel;

namespace {

bool writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class GlamorelStrings : public ::testing::Test {
protected:
    void SetUp() override {
        before = kp::win::GetThreadLocale();
        ASSERT_TRUE(dir.isValid());
        SetStringsFolder(dir.path());
    }
    void TearDown() override {
        kp::win::SetThreadLocale(before);
        SetStringsFolder(QString());
    }
    LCID before = 0;
    QTemporaryDir dir;
};

} // namespace

TEST_F(GlamorelStrings, ALanguageChangeReadsTheTextsInTheNewLanguage) {
    ASSERT_TRUE(writeFile(dir, u"1031.xml"_qs,
                          "<Strings><String id=\"102\">Interaktive Effekte</String><String id=\"119\">Schnell</String>"
                          "<String id=\"1010\">anders</String><String id=\"230\">anders</String>"
                          "<String id=\"99999\">nie</String><String id=\"abc\">nie</String></Strings>"));
    kp::ComPtr<CKpEffectManager> manager = CKpEffectManager::create();
    manager->OnChangeLanguage(0, 1033);
    EXPECT_EQ(LoadString(102), u"Effects interactive panel"_qs);
    manager->OnChangeLanguage(1033, 0x00010407);
    EXPECT_EQ(StringLanguage(), 1031);
    EXPECT_EQ(LoadString(102), u"Interaktive Effekte"_qs);
    EXPECT_EQ(LoadString(119), u"Schnell"_qs);
    EXPECT_EQ(LoadString(120), u"Medium"_qs);  // not translated: English
    // The same in every language.
    EXPECT_EQ(LoadString(1010), u"Glamorel.UIPanelSetParam"_qs);
    EXPECT_EQ(LoadString(230), u"erase_1_mc"_qs);
    EXPECT_EQ(LoadString(133), u"stripe_4_mc"_qs);
    EXPECT_EQ(LoadString(268), u"stripe_6_mc"_qs);
    EXPECT_TRUE(LoadString(99999).isEmpty());

    // A file changed on disk is read again at the next change to its language.
    ASSERT_TRUE(writeFile(dir, u"1031.xml"_qs, "<Strings><String id=\"102\">Effekte</String></Strings>"));
    EXPECT_EQ(LoadString(102), u"Interaktive Effekte"_qs);
    manager->OnChangeLanguage(1031, 1031);
    EXPECT_EQ(LoadString(102), u"Effekte"_qs);
    EXPECT_EQ(LoadString(119), u"Fast"_qs);

    manager->OnChangeLanguage(1031, 1033);
    EXPECT_EQ(LoadString(102), u"Effects interactive panel"_qs);
    manager->OnChangeLanguage(1033, 0);  // no language: nothing changes
    EXPECT_EQ(StringLanguage(), 1033);
}

TEST_F(GlamorelStrings, MissingOrBrokenFilesLeaveEnglish) {
    ASSERT_TRUE(writeFile(dir, u"1036.xml"_qs, "<Strings><String id=\"102\">pas fini"));
    ASSERT_TRUE(writeFile(dir, u"1040.xml"_qs, QByteArray(2 << 20, ' ')));
    for (int language : {1036, 1040, 1041}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(SwitchStringLanguage(language), 0);
        EXPECT_EQ(LoadString(102), u"Effects interactive panel"_qs);
    }
}

TEST_F(GlamorelStrings, TheShippedGermanTextsAreFound) {
    SetStringsFolder(QString());
    EXPECT_TRUE(StringsFolder().endsWith(u"GlamorelData/Strings"_qs));
    // The test program lies in the program folder; the plug-in's data lies in Plugin/.
    SetStringsFolder(StringsFolder().replace(u"/GlamorelData/"_qs, u"/Plugin/GlamorelData/"_qs));
    EXPECT_GT(SwitchStringLanguage(1031), 0);
    EXPECT_EQ(LoadString(101), u"Folieneffekte"_qs);
}
