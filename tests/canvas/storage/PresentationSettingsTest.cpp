// What the presentation takes from the application's configuration: the
// three build options and the data sub-path.
#include "StorageTestKit.h"

#include "tests/support/KpFakeApplication.h"

TEST(PresentationSettings, BuildOptionsComeFromTheApplicationsSwitches) {
    const struct {
        const char* key;
        const char* value;
        bool set;
    } cases[] = {
        {"BO_Twinpane", "1", true},
        {"BO_Twinpane", "TRUE", true},
        {"BO_Twinpane", "true", true},
        {"BO_Twinpane", "0", false},
        {"BO_Twinpane", "yes", false},
        {"BO_Slatewell_UseSlideRangeSet", "1", true},
        {"BO_Slatewell_RoverStart_CaptureAllItemImages", "True", true},
        {"BO_SomethingElse", "1", false},  // not a build option of the document model
    };
    for (const auto& c : cases) {
        DocumentFixture f;
        kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
        app->switches[QString::fromLatin1(c.key)] = QString::fromLatin1(c.value);
        ASSERT_EQ(f.ip()->put_Application(app.get()), S_OK);
        VARIANT_BOOL set = 0;
        f.presentation->IsBuildOptionSet(QString::fromLatin1(c.key), &set);
        EXPECT_EQ(set != 0, c.set) << c.key << "=" << c.value;
        // The key is compared without regard to letter case.
        f.presentation->IsBuildOptionSet(QString::fromLatin1(c.key).toLower(), &set);
        EXPECT_EQ(set != 0, c.set) << c.key << " in lower case";
        f.ip()->put_Application(nullptr);
    }
}

TEST(PresentationSettings, TheDataSubPathIsTheLastTwoPiecesOfTheDataFolder) {
    const struct {
        QString folder, expected;
    } cases[] = {
        {"D:\\Data\\School\\Board\\", "School\\Board\\"},
        {"D:\\Board\\", "D:\\Board\\"},  // the drive counts as a piece
        {"D:\\", "Nuvaroom\\BrevBoard\\"},
        {"", "Nuvaroom\\BrevBoard\\"},
        {"/srv/data/School/Board/", "School\\Board\\"},
        {"C:\\\\a\\\\\\b", "a\\b\\"},  // empty pieces are skipped
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKpPresentation::ComputeDataSubPath(c.folder), c.expected) << c.folder.toStdString();
}
