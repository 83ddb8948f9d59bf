// What the presentation takes from the application's configuration: the
// three build options and the data sub-path.
#include "StorageTestKit.h"

#include "tests/support/KpFakeApplication.h"

// These tests feed settings to a presentation and read back what it makes of them, the first three
// through tables of input and expected answer. Switches reach the document through a fake
// application set with put_Application, and the build configuration is loaded from an XML file
// written under a temporary root. The sub-path calculation is a static function and needs no
// document at all. The last test works on the disk instead, checking both the returned path and
// the folder made there.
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
    // Each row gets its own document and application, so a switch set for one row cannot answer
    // for the next.
    for (const auto& c : cases) {
        DocumentFixture f;
        kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
        app->switches[QString::fromLatin1(c.key)] = QString::fromLatin1(c.value);
        ASSERT_EQ(f.ip()->put_Application(app.get()), S_OK);
        VARIANT_BOOL set = 0;
        f.presentation->IsBuildOptionSet(QString::fromLatin1(c.key), &set);
        // VARIANT_TRUE is -1, so the value is compared with 0 first; comparing it directly with a
        // C++ true would fail.
        EXPECT_EQ(set != 0, c.set) << c.key << "=" << c.value;
        // The key is compared without regard to letter case.
        f.presentation->IsBuildOptionSet(QString::fromLatin1(c.key).toLower(), &set);
        EXPECT_EQ(set != 0, c.set) << c.key << " in lower case";
        // The document lets go of the application while the test still holds it; app is declared
        // after f and so is released first.
        f.ip()->put_Application(nullptr);
    }
}

TEST(PresentationSettings, TheDataSubPathIsTheLastTwoFoldersOfTheDataFolder) {
    const struct {
        // "D:\Data\School\Board\" splits into D:, Data, School and Board, and the last two give
        // "School\Board\". "D:\" has a single segment, too few for a pair, so the default comes
        // back. Forward slashes split too, but the result is written with backslashes.
        QString folder, expected;
    } cases[] = {
        {"D:\\Data\\School\\Board\\", "School\\Board\\"},
        {"D:\\Board\\", "D:\\Board\\"},  // the drive counts as a segment
        {"D:\\", "Nuvaroom\\BrevBoard\\"},
        {"", "Nuvaroom\\BrevBoard\\"},
        {"/srv/data/School/Board/", "School\\Board\\"},
        {"C:\\\\a\\\\\\b", "a\\b\\"},  // empty segments are skipped
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKpPresentation::ComputeDataSubPath(c.folder), c.expected) << c.folder.toStdString();
}

TEST(PresentationSettings, TheBuildConfigurationComesFromTheParametersOfTheConfiguration) {
    kptest::TempRoot root;
    const QString configure = root.file("Config/Configure.xml");
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    const struct {
        const char* text;  // null: no file
        HRESULT hr;
        int32_t value;
        bool slideChangePos;
    } cases[] = {
        {"<Configure><ParametersInfo BuildConfig=\"12\" IRRover2SlideChangePos=\"1\"/></Configure>", S_OK, 12, true},
        {"<Configure><ParametersInfo BuildConfig=\"-1\"/></Configure>", E_FAIL, 0, false},
        {"<Configure><ParametersInfo/></Configure>", E_FAIL, 0, false},
        {"<Configure/>", E_FAIL, 0, false},
        {"<Configure><Param", E_FAIL, 0, false},
        {nullptr, E_FAIL, 0, false},
    };
    for (const auto& c : cases) {
        // The rows share one path, so without the removal the row with no file would read the text
        // of the row before it.
        QFile::remove(configure);
        if (c.text) kpstore::writeFile(configure, c.text);
        DocumentFixture f;
        f.ip()->put_Application(app.get());
        // A root window must be set for GetBuildConfig to answer; the document g below leaves out
        // this call.
        f.ip()->put_RootWnd(7);
        f.presentation->LoadParametersInfo(configure);
        KpVariant out;
        EXPECT_EQ(f.ip()->GetBuildConfig(KpVariant(), &out), c.hr) << (c.text ? c.text : "no file");
        // The value counts only on success. An answer that is no integer becomes -99, which no row
        // expects, so it fails the check.
        if (c.hr == S_OK) EXPECT_EQ(out.toInt32().value_or(-99), c.value);
        EXPECT_EQ(f.presentation->irRover2SlideChangePos(), c.slideChangePos) << (c.text ? c.text : "no file");
    }
    // Without a root window there is no answer.
    kpstore::writeFile(configure, "<Configure><ParametersInfo BuildConfig=\"3\"/></Configure>");
    // The file is valid and the application is set, which leaves the missing root window as the
    // reason for E_FAIL.
    DocumentFixture g;
    g.ip()->put_Application(app.get());
    g.presentation->LoadParametersInfo(configure);
    KpVariant out;
    EXPECT_EQ(g.ip()->GetBuildConfig(KpVariant(), &out), E_FAIL);
}

TEST(PresentationSettings, DataSubFoldersAreMadeBelowTheDataFolder) {
    kptest::TempRoot root;
    DocumentFixture f;
    // The folder is given with a trailing backslash, while the expected paths use forward slashes
    // and end in exactly one.
    f.presentation->SetDataFolder(root.file("data\\"));
    EXPECT_EQ(f.presentation->GetDataSubFolder("Users"), root.file("data/Users/"));
    EXPECT_TRUE(QFileInfo(root.file("data/Users")).isDir());
    EXPECT_EQ(f.presentation->GetDataSubFolder(QString()), root.file("data/"));
    // A file already holds the name, so no folder can be made there and the answer is an empty
    // string, not a path.
    kpstore::writeFile(root.file("data/blocked"), "a file, not a folder");
    EXPECT_EQ(f.presentation->GetDataSubFolder("blocked"), QString());
}
