// The UI builder over real configuration files in a temporary data root:
// edition folders, Configure.xml settings and hidden commands, users.
#include "FrameTestKit.h"
#include "frame/EditionBuilders.h"
#include "frame/KpCommandNames.h"
#include "frame/ShellwardState.h"
#include "interfaces/IKpRenderProperty.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpScreenInfo.h"
#include "platform/xml/KpXml.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using kp::frame::KpConfigUser;

namespace {

// Fixture for the builder tests. gtest makes a new object for each test, so every case gets its
// own temporary root, with the program folder as a subfolder of it. The shared frame state and the
// program folder setting outlive the fixture, so SetUp puts them into a known condition and
// TearDown takes the folder setting back.
class UIBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash is part of the value: the tests append relative paths such as
        // Image/Texture/TE01.bmp straight to it.
        m_program = m_root.path() + QStringLiteral("/program/");
        QDir().mkpath(m_program);
        kp::frame::setProgramFolder(m_program);
        kp::frame::state().frameWindow = nullptr;
        kp::frame::state().mainFrame = nullptr;
        kptest::FreshFrameState(); // each case makes its builders in its own data root
    }
    // Without this the setting would go on naming a folder of a test that has already ended.
    void TearDown() override { kp::frame::setProgramFolder({}); }

    // Ends in a slash, so an edition folder can be appended directly.
    QString commonData() const { return kp::win::knownFolder(kp::win::KnownFolder::CommonAppData) + u'/'; }

    // Creates the missing parent folders first, so a test can lay down a user's file before any
    // builder has run. It has to return void because ASSERT_TRUE leaves by a plain return; a
    // failed open marks the test as failed, but the calling test carries on after this call.
    static void write(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    static QString readAttribute(const QString& path, const QString& xpath, const QString& name) {
        const kp::xml::Document doc = kp::xml::Document::fromFile(path);
        return doc.documentElement().selectSingleNode(xpath).attributeOr(name, QStringLiteral("<none>"));
    }

    kptest::TempRoot m_root;
    QString m_program;
};

// Builds each edition directly instead of through CreateForMode, so no builder is shared between
// rows and each one works out its own folders. Mode 1, for example, must end in
// EnvironmentPreSchool/ below the common data folder, with Config/Configure.xml under that.
TEST_F(UIBuilderTest, ModesLeadToTheirEditionFolders) {
    struct Case {
        int mode;
        const char* dataBelowCommon; // empty: inside the program folder
        const char* dataBelowProgram;
        bool youngPupil;
    };
    // Each row fills one of the two folder columns and leaves the other null; mode 6 is the row
    // that lies in the program folder. Modes 2, 13 and 15 share a folder, so a data folder does
    // not identify its mode.
    const Case cases[] = {
        {0, "Environment/", nullptr, false},
        {1, "EnvironmentPreSchool/", nullptr, true},
        {2, "Nuvaroom/BrevBoardPro/", nullptr, false},
        {5, "Nuvaroom/LummsBoard/", nullptr, true},
        {6, nullptr, "Calveth/Plentor/", false},
        {7, "Orvane/Spark!Desk/", nullptr, false},
        {8, "Orvane/Marmalo/", nullptr, true},
        {13, "Nuvaroom/BrevBoardPro/", nullptr, false},
        {15, "Nuvaroom/BrevBoardPro/", nullptr, false},
        {16, "Movap/TottBoard/", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<CUIBuilder> b;
        // The class is picked by isYoungPupilMode while the expected answer stands in the table,
        // so a mode sorted into the wrong group fails the isYoungPupil check below.
        if (CUIBuilder::isYoungPupilMode(c.mode))
            b = std::make_unique<CPreschoolEducationBuilder>(CUIBuilder::editionFolderOf(c.mode), c.mode);
        else b = std::make_unique<CMultiSubjectsBuilder>(CUIBuilder::editionFolderOf(c.mode), c.mode);
        const QString expected = c.dataBelowProgram ? m_program + QString::fromUtf8(c.dataBelowProgram)
                                                    : commonData() + QString::fromUtf8(c.dataBelowCommon);
        EXPECT_EQ(b->dataFolder, expected);
        EXPECT_EQ(b->configurePath, expected + QStringLiteral("Config/Configure.xml"));
        EXPECT_EQ(b->isYoungPupil(), c.youngPupil);
        // The test itself made nothing but the bare program folder, so these directories have to
        // come from constructing the builder.
        EXPECT_TRUE(QDir(expected + QStringLiteral("Template/ObjectTemplate")).exists());
        EXPECT_TRUE(QDir(m_program + QStringLiteral("Image/Background/Backgroundflash")).exists());
    }
}

// The data folder is settled when the shared builder is made, whereas the mode in the frame state
// follows each successful call. After modes 0 and 12 the folder still belongs to 0 and the state
// says 12, so code that needs the current mode cannot derive it from the folder.
TEST_F(UIBuilderTest, TheMultiSubjectBuilderIsSharedAndKeepsTheFolderOfTheFirstMode) {
    CUIBuilder* first = CUIBuilder::CreateForMode(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(kp::frame::state().editionKind, kp::frame::editionStandard);
    CUIBuilder* again = CUIBuilder::CreateForMode(12);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->dataFolder, commonData() + QStringLiteral("Environment/"));
    EXPECT_EQ(kp::frame::state().mode, 12);
    // A young-pupil mode gets a different object and also switches editionKind, which the calls
    // for modes 0 and 12 leave at the standard kind.
    CUIBuilder* young = CUIBuilder::CreateForMode(8);
    EXPECT_NE(young, first);
    EXPECT_EQ(kp::frame::state().editionKind, kp::frame::editionYoungPupil);
    // Numbers outside the known modes, here one above and one below, give null, so a caller has to
    // test the result before using it.
    EXPECT_EQ(CUIBuilder::CreateForMode(17), nullptr);
    EXPECT_EQ(CUIBuilder::CreateForMode(-1), nullptr);
}

TEST_F(UIBuilderTest, ModeNamesAreComparedWithCase) {
    // A starting value that differs from both -1 and the 5 expected further down, so an untouched
    // mode can be told from a changed one.
    kp::frame::state().mode = 3;
    CUIBuilder::CreateForModeName(QStringLiteral("MODELUMMBOARD"), QStringLiteral("X"));
    EXPECT_EQ(kp::frame::state().mode, 3);
    EXPECT_EQ(CUIBuilder::modeFromName(QStringLiteral("modelummboard")), -1);
    // The folder passed in wins over the one the mode would have by itself: Edition/Lumm becomes
    // the data folder below the common data, with the closing slash added.
    CUIBuilder* b = CUIBuilder::CreateForModeName(QStringLiteral("modeLummBoard"), QStringLiteral("Edition/Lumm"));
    EXPECT_EQ(kp::frame::state().mode, 5);
    EXPECT_TRUE(b->isYoungPupil());
    EXPECT_EQ(b->dataFolder, commonData() + QStringLiteral("Edition/Lumm/"));
}

// Runs the same HideCommand text through both kinds of builder, because they part ways when the
// text yields no command: the young-pupil one reports -1, the multi-subject one reports 0 and
// falls back to its built-in list.
TEST_F(UIBuilderTest, HiddenCommandsFromTheConfiguration) {
    struct Case {
        const char* hideCommand; // null: no attribute
        // The two state columns are the expected return values of LoadConfiguration.
        int stateYoungPupil;
        int stateMultiSubject;
        QList<int32_t> hiddenYoungPupil;
        bool multiTakesBuiltIn;
    };
    // NULL in capitals means that nothing is hidden, even with a valid name after it. Otherwise
    // the names between semicolons are turned into ids and empty parts are skipped, so the third
    // row gives two ids. Unknown names, lower-case null, an empty text, bare semicolons and a
    // missing attribute all end with no id at all and take the fallback path.
    const Case cases[] = {
        {"NULL", 0, 0, {}, false},
        {"NULL;ID_SYSTEM_SETUP", 0, 0, {}, false},
        {"ID_SYSTEM_SETUP;;IDR_LANG_MANAGER;", 0, 0, {35307, 13027}, false},
        {"ID_NO_SUCH_COMMAND;IDC_NOR_THIS", -1, 0, {}, true},
        {"null", -1, 0, {}, true},
        {"", -1, 0, {}, true},
        {";;", -1, 0, {}, true},
        {nullptr, -1, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hideCommand ? c.hideCommand : "(missing)");
        QByteArray xml = "<Configuration><ParametersInfo LaunchUIState=\"2\" Theme=\"4\"";
        // A null entry leaves the attribute out, while an empty one writes HideCommand="", so both
        // forms are covered.
        if (c.hideCommand) xml += QByteArray(" HideCommand=\"") + c.hideCommand + "\"";
        xml += "/></Configuration>";
        CPreschoolEducationBuilder young(QStringLiteral("Y"), 8);
        write(young.configurePath, xml);
        EXPECT_EQ(young.LoadConfiguration(), c.stateYoungPupil);
        // Checked in the rows that return -1 too: a useless hide list does not keep the other
        // attributes from being read.
        EXPECT_EQ(young.launchUIState, 2);
        EXPECT_EQ(young.theme, 4);
        QSet<int32_t> expected(c.hiddenYoungPupil.begin(), c.hiddenYoungPupil.end());
        EXPECT_EQ(young.configurationHidden, expected);
        // The -1 carries over to the next step: LoadUsers then answers 0. A caller has to look at
        // the result of both calls.
        if (c.stateYoungPupil == -1) EXPECT_EQ(young.LoadUsers(), 0) << "the young-pupil product cannot start";

        // A different edition folder from the young-pupil builder, so the two configuration files
        // stay apart.
        CMultiSubjectsBuilder multi(QStringLiteral("M"), 0);
        write(multi.configurePath, xml);
        EXPECT_EQ(multi.LoadConfiguration(), c.stateMultiSubject);
        if (c.multiTakesBuiltIn) {
            const auto& builtIn = CMultiSubjectsBuilder::builtInHiddenCommands();
            // A change to the built-in list has to change this count as well. The comparison below
            // goes through sets and would not notice an id entered twice.
            EXPECT_EQ(builtIn.size(), 43);
            EXPECT_EQ(multi.configurationHidden, QSet<int32_t>(builtIn.begin(), builtIn.end()));
            EXPECT_TRUE(multi.IsCommandHidden(41731)) << "ids without a name are hidden too";
        } else {
            EXPECT_EQ(multi.configurationHidden, expected);
        }
    }
}

// A configuration that is missing, cut off or holds bad values still loads with 0. The same
// builder is loaded three times, each time from a different state of the file.
TEST_F(UIBuilderTest, MissingOrBrokenConfigurationRunsWithDefaults) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    EXPECT_EQ(b.LoadConfiguration(), 0);
    EXPECT_EQ(b.launchUIState, -1);
    // Cut off in the middle of a tag, so it cannot be parsed as XML.
    write(b.configurePath, "<Configuration><ParametersInfo");
    EXPECT_EQ(b.LoadConfiguration(), 0);
    EXPECT_EQ(b.iconSetName, QStringLiteral("Neutrality"));
    // Good and bad values are mixed in one element to show that each attribute stands alone: the
    // icon set and the launch state keep their defaults while the software name and the version
    // are taken.
    write(b.configurePath, "<Configuration><ParametersInfo HideCommand=\"NULL\" IconSets=\"../../etc\" "
                           "LaunchUIState=\"x\" SoftwareName=\"Board\" OrvaneMode=\"1\"/>"
                           "<VersionInfo CurrentVersion=\"7.1\"/></Configuration>");
    EXPECT_EQ(b.LoadConfiguration(), 0);
    EXPECT_EQ(b.iconSetName, QStringLiteral("Neutrality")) << "an icon set that is a path is refused";
    EXPECT_EQ(b.launchUIState, -1) << "an unparsable number keeps the default";
    EXPECT_EQ(b.softwareName, QStringLiteral("Board"));
    EXPECT_EQ(b.currentVersion, QStringLiteral("7.1"));
    EXPECT_TRUE(b.orvaneMode);
    // Saving carries the value in memory into the existing file. The version in its neighbouring
    // element must come through unchanged, so the save may not rebuild the document from the known
    // fields alone.
    b.launchUIState = 5;
    b.SaveConfiguration();
    EXPECT_EQ(readAttribute(b.configurePath, QStringLiteral("ParametersInfo"), QStringLiteral("LaunchUIState")), u"5");
    EXPECT_EQ(readAttribute(b.configurePath, QStringLiteral("VersionInfo"), QStringLiteral("CurrentVersion")), u"7.1")
        << "the rest of the file stays";
}

// Temp and Temp0 are both taken, so the expected name is one zero longer, Temp00, and not Temp1.
TEST_F(UIBuilderTest, NewUserNamesAvoidExistingOnes) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    write(b.configurePath, "<Configuration><ParametersInfo HideCommand=\"NULL\"/><UsersInfo LaunchUser=\"Temp\">"
                           "<User Name=\"Temp\"/><User Name=\"Temp0\"/></UsersInfo></Configuration>");
    ASSERT_EQ(b.LoadConfiguration(), 0);
    ASSERT_EQ(b.LoadUsers(), 1);
    EXPECT_EQ(b.NewUserName(), QStringLiteral("Temp00"));
    EXPECT_EQ(b.currentUser()->GetName(), QStringLiteral("Temp"));
}

// The users listed at start find their avatars in the portrait folder, and
// so does a user added later.
TEST_F(UIBuilderTest, UsersReadTheirAvatarsInsideThePortraitFolder) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    write(b.configurePath, "<Configuration><ParametersInfo HideCommand=\"NULL\"/><UsersInfo LaunchUser=\"Anna\">"
                           "<User Name=\"Anna\"/></UsersInfo></Configuration>");
    // A user's own settings lie in <name>.Config.xml in the config folder. The file has to be
    // there before LoadUsers, which reads it.
    write(b.configFolder + QStringLiteral("Anna.Config.xml"),
          "<Configuration><UsersInfo Name=\"Anna\" IconFile=\"../elsewhere/owl.png\"/></Configuration>");
    ASSERT_EQ(b.LoadConfiguration(), 0);
    // With an empty folder the comparisons below could match without proving anything.
    ASSERT_FALSE(b.portraitFolder.isEmpty());
    ASSERT_EQ(b.LoadUsers(), 1);
    kp::frame::KpConfigUser* anna = b.FindUser(QStringLiteral("Anna"));
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->portraitFolder, b.portraitFolder);
    // The stored value ../elsewhere/owl.png is cut down to its file name and placed in the
    // portrait folder, so a path in the file cannot lead out of it.
    EXPECT_EQ(anna->iconFile, b.portraitFolder + QStringLiteral("owl.png"));
    // The constructor is given a name and the config folder; the portrait folder is expected once
    // AddUser has accepted the user.
    auto* cleo = new kp::frame::KpConfigUser(QStringLiteral("Cleo"), b.configFolder);
    ASSERT_EQ(b.AddUser(cleo), 1);
    EXPECT_EQ(cleo->portraitFolder, b.portraitFolder);
}

// Ghost is not among the listed users. LoadUsers still succeeds: it adds the two standard users,
// makes Default the current one and corrects LaunchUser on disk, so the next start finds a name
// that exists.
TEST_F(UIBuilderTest, AnUnknownLaunchUserLaunchesDefaultAndIsWrittenBack) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    write(b.configurePath, "<Configuration><ParametersInfo HideCommand=\"NULL\"/><UsersInfo LaunchUser=\"Ghost\">"
                           "<User Name=\"Anna\"/></UsersInfo></Configuration>");
    ASSERT_EQ(b.LoadConfiguration(), 0);
    ASSERT_EQ(b.LoadUsers(), 1);
    ASSERT_NE(b.currentUser(), nullptr);
    EXPECT_EQ(b.currentUser()->GetName(), QStringLiteral("Default"));
    EXPECT_EQ(readAttribute(b.configurePath, QStringLiteral("UsersInfo"), QStringLiteral("LaunchUser")), u"Default");
    QStringList listed;
    for (const kp::xml::Element& e :
         kp::xml::Document::fromFile(b.configurePath).documentElement().selectNodes(QStringLiteral("UsersInfo/User")))
        listed << e.attributeOr(QStringLiteral("Name"), {});
    // The added users go behind those already listed, Restore before Default.
    EXPECT_EQ(listed, (QStringList{u"Anna"_qs, u"Restore"_qs, u"Default"_qs}));
    EXPECT_TRUE(QFile::exists(b.configFolder + QStringLiteral("Default.Config.xml")));
    EXPECT_TRUE(QFile::exists(b.configFolder + QStringLiteral("Restore.Config.xml")));
}

// The Default and Restore users that Configure.xml does not list yet keep
// the settings their files hold (the width presets among them): making the
// users writes their records, never the defaults over those files.
TEST_F(UIBuilderTest, UnlistedDefaultAndRestoreUsersKeepTheSettingsOfTheirFiles) {
    CMultiSubjectsBuilder b(QStringLiteral("W"), 0);
    // Only the two user files are written, no Configure.xml. LoadConfiguration then runs on
    // defaults, and neither user is listed when LoadUsers looks for them.
    for (const char* name : {"Default", "Restore"})
        write(b.configFolder + QString::fromLatin1(name) + QStringLiteral(".Config.xml"),
              QByteArray("<Configuration><UsersInfo Name=\"") + name + "\" WidthThick=\"6\" WidthThin=\"1\"/></Configuration>");
    ASSERT_EQ(b.LoadConfiguration(), 0);
    ASSERT_EQ(b.LoadUsers(), 1);
    ASSERT_NE(b.currentUser(), nullptr);
    EXPECT_EQ(b.currentUser()->GetName(), QStringLiteral("Default"));
    EXPECT_EQ(b.currentUser()->widthThick, 6.f);
    EXPECT_EQ(b.currentUser()->widthThin, 1.f);
    // The checks above read the object in memory. These read the files after LoadUsers, since
    // writing the defaults back would lose the user's widths even though the object had loaded
    // them correctly.
    for (const char* name : {"Default", "Restore"}) {
        const QString file = b.configFolder + QString::fromLatin1(name) + QStringLiteral(".Config.xml");
        EXPECT_EQ(readAttribute(file, QStringLiteral("UsersInfo"), QStringLiteral("WidthThick")), u"6") << name;
        EXPECT_EQ(readAttribute(file, QStringLiteral("UsersInfo"), QStringLiteral("WidthThin")), u"1") << name;
    }
}

// User names become file names, so a name that could form a path must be stopped both when the
// list is read and when a user is added. One bad entry does not fail the whole load: it is skipped
// and LoadUsers still returns 1.
TEST_F(UIBuilderTest, BadAndDuplicateUserNamesAreRefused) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    write(b.configurePath, "<Configuration><ParametersInfo HideCommand=\"NULL\"/><UsersInfo LaunchUser=\"Anna\">"
                           "<User Name=\"Anna\"/><User Name=\"Anna\"/><User Name=\"../../evil\"/>"
                           "<User Name=\"a/b\"/><User Name=\"..\"/><User Name=\".hidden\"/></UsersInfo></Configuration>");
    ASSERT_EQ(b.LoadConfiguration(), 0);
    ASSERT_EQ(b.LoadUsers(), 1);
    QStringList names;
    for (const auto& u : b.users()) names << u->GetName();
    EXPECT_EQ(names, (QStringList{u"Anna"_qs, u"Restore"_qs, u"Default"_qs}));
    // Seen from the Config folder, one step up is the data folder and two steps up the common data
    // folder. Those are the places where a file for the ../../evil entry could turn up.
    EXPECT_FALSE(QFile::exists(b.dataFolder + QStringLiteral("evil.Config.xml")));
    EXPECT_FALSE(QFile::exists(commonData() + QStringLiteral("evil.Config.xml")));

    // AddUser answers 0 for a name already in use, for one with path parts and for one of 65
    // characters.
    EXPECT_EQ(b.AddUser(new KpConfigUser(QStringLiteral("Anna"), b.configFolder)), 0);
    EXPECT_EQ(b.AddUser(new KpConfigUser(QStringLiteral("x\\..\\y"), b.configFolder)), 0);
    EXPECT_EQ(b.AddUser(new KpConfigUser(QString(65, u'n'), b.configFolder)), 0);
    EXPECT_EQ(b.AddUser(new KpConfigUser(QStringLiteral("Ben"), b.configFolder)), 1);
    EXPECT_EQ(b.currentUser()->GetName(), QStringLiteral("Ben")) << "the multi-subject builder switches to a new user";

    // Spaces and non-ASCII letters inside a name are allowed. Refused are an empty name, either
    // kind of slash, two dots in a row anywhere, a dot or space at the start, and a line break.
    const struct {
        const char16_t* name;
        bool valid;
    } table[] = {{u"Default", true}, {u"Frau Müller", true}, {u"", false}, {u"a/b", false}, {u"a\\b", false},
                 {u"..", false}, {u"a..b", false}, {u".x", false}, {u" x", false}, {u"x\ny", false}};
    for (const auto& row : table) EXPECT_EQ(kp::frame::isValidUserName(QString::fromUtf16(row.name)), row.valid)
        << QString::fromUtf16(row.name).toStdString();
}

// Loading the users is enough to replace a clear-text password in the file; nobody has to enter it
// first. The hash alone must then still be able to tell the right password from a wrong one.
TEST_F(UIBuilderTest, ClearTextPasswordsAreRewrittenHashedAndCheckedByHash) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    write(b.configurePath, "<Configuration><ParametersInfo HideCommand=\"NULL\"/><UsersInfo LaunchUser=\"Default\">"
                           "<User Name=\"Anna\"/></UsersInfo></Configuration>");
    write(b.configFolder + QStringLiteral("Anna.Config.xml"),
          "<Configuration><UsersInfo Name=\"Anna\" Password=\"tulip7\" NeedValidate=\"1\" CanChangeConfig=\"1\"/>"
          "<Other keep=\"yes\"/></Configuration>");
    ASSERT_EQ(b.LoadConfiguration(), 0);
    ASSERT_EQ(b.LoadUsers(), 1);
    const QString file = b.configFolder + QStringLiteral("Anna.Config.xml");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read before any prompt is answered, so the rewriting is the work of the loading steps.
    const QByteArray stored = f.readAll();
    EXPECT_FALSE(stored.contains("tulip7")) << stored.constData();
    // Argon2's encoded form begins this way and carries the salt and cost settings along with the
    // hash, so one attribute is enough to check a password later.
    EXPECT_TRUE(stored.contains("PasswordHash=\"$argon2id$")) << stored.constData();
    EXPECT_TRUE(stored.contains("keep=\"yes\""));

    KpConfigUser* anna = b.FindUser(QStringLiteral("Anna"));
    ASSERT_NE(anna, nullptr);
    // Counts the prompts over the three attempts. The total of 3 shows that DeleteUser asks once
    // per call and does not repeat the question after a wrong answer.
    int asked = 0;
    b.passwordPrompt = [&](const KpConfigUser&) -> std::optional<QString> { ++asked; return QStringLiteral("wrong"); };
    EXPECT_EQ(b.DeleteUser(anna), 0);
    // An empty optional stands for a cancelled prompt, which is different from an empty password.
    // Either way the user stays, and so does the pointer used for the next attempt.
    b.passwordPrompt = [&](const KpConfigUser&) -> std::optional<QString> { ++asked; return std::nullopt; };
    EXPECT_EQ(b.DeleteUser(anna), 0) << "cancelled";
    b.passwordPrompt = [&](const KpConfigUser&) -> std::optional<QString> { ++asked; return QStringLiteral("tulip7"); };
    EXPECT_EQ(b.DeleteUser(anna), 1);
    EXPECT_EQ(asked, 3);
    // From here on the checks go by name and by the path saved earlier, not through the pointer to
    // the deleted user.
    EXPECT_EQ(b.FindUser(QStringLiteral("Anna")), nullptr);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(UIBuilderTest, DeletingTheLaunchUserMakesDefaultTheLaunchUser) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    write(b.configurePath, "<Configuration><ParametersInfo HideCommand=\"NULL\"/><UsersInfo LaunchUser=\"Anna\">"
                           "<User Name=\"Anna\"/></UsersInfo></Configuration>");
    ASSERT_EQ(b.LoadConfiguration(), 0);
    ASSERT_EQ(b.LoadUsers(), 1);
    ASSERT_EQ(b.currentUser()->GetName(), QStringLiteral("Anna"));
    // No password prompt is set here: Anna's entry asks for no validation, so the deletion goes
    // through without one. Both the file and the current user must then move on to Default, or the
    // next start would look for a user who is gone.
    EXPECT_EQ(b.DeleteUser(b.currentUser()), 1);
    EXPECT_EQ(readAttribute(b.configurePath, QStringLiteral("UsersInfo"), QStringLiteral("LaunchUser")), u"Default");
    ASSERT_NE(b.currentUser(), nullptr);
    EXPECT_EQ(b.currentUser()->GetName(), QStringLiteral("Default"));
}

// The userInfoDialog callback takes the place of the dialog: it changes the user it is handed and
// returns true for accepted or false for cancelled.
TEST_F(UIBuilderTest, RenamingTheLaunchUserUpdatesTheConfigurationAndFiles) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    write(b.configurePath, "<Configuration><ParametersInfo HideCommand=\"NULL\"/><UsersInfo LaunchUser=\"Anna\">"
                           "<User Name=\"Anna\"/></UsersInfo></Configuration>");
    ASSERT_EQ(b.LoadConfiguration(), 0);
    ASSERT_EQ(b.LoadUsers(), 1);
    b.userInfoDialog = [](KpConfigUser& u) { return u.SetName(QStringLiteral("Anne"), false); };
    // With a null user the current one is edited, here Anna. The new name has to reach three
    // places: LaunchUser, the name of the user's file, and the removal of the old file.
    EXPECT_EQ(b.EditUser(nullptr), 1);
    EXPECT_EQ(readAttribute(b.configurePath, QStringLiteral("UsersInfo"), QStringLiteral("LaunchUser")), u"Anne");
    EXPECT_TRUE(QFile::exists(b.configFolder + QStringLiteral("Anne.Config.xml")));
    EXPECT_FALSE(QFile::exists(b.configFolder + QStringLiteral("Anna.Config.xml")));
    // This callback answers true whatever SetName returned, so the refusal cannot come from the
    // dialog's answer.
    b.userInfoDialog = [](KpConfigUser& u) { u.SetName(QStringLiteral("Default"), false); return true; };
    EXPECT_EQ(b.EditUser(nullptr), 0) << "a name that another user has is refused";
    b.userInfoDialog = [](KpConfigUser&) { return false; };
    EXPECT_EQ(b.AddUser(nullptr), 0) << "cancelled dialog";
    // Anne, Restore and Default: neither the refused rename nor the cancelled addition changed the
    // number of users.
    EXPECT_EQ(b.users().size(), 3u);
}

// The name depends on both the mode and the screen width, so each row sets up its own screen and
// builder.
TEST_F(UIBuilderTest, DiverseInfoIconSizeNames) {
    struct Case {
        int mode;
        int screenWidth;
        const char16_t* name;
    };
    // The rows with widths 1439 and 1440 sit on either side of the switch from 32_32 to 48_48_L.
    // The young-pupil modes 5, 8 and 16 have larger names, 48_48 and 64_64, while mode 0 stays at
    // 32_32 even on a screen 1920 wide.
    const Case cases[] = {{4, 1366, u"32_32"}, {4, 1920, u"48_48_L"}, {11, 1439, u"32_32"}, {15, 1440, u"48_48_L"},
                          {16, 1920, u"64_64"}, {5, 1366, u"48_48"}, {8, 1440, u"64_64"}, {0, 1920, u"32_32"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        kp::win::FixedScreenInfo screens({{QRect(0, 0, c.screenWidth, 900), true}});
        kp::win::setScreenInfo(&screens);
        kp::frame::state().mode = c.mode;
        std::unique_ptr<CUIBuilder> b;
        if (CUIBuilder::isYoungPupilMode(c.mode)) b = std::make_unique<CPreschoolEducationBuilder>(u"Y"_qs, c.mode);
        else b = std::make_unique<CMultiSubjectsBuilder>(u"M"_qs, c.mode);
        QString text;
        EXPECT_TRUE(b->GetDiverseInfo(21, &text));
        EXPECT_EQ(text, QString::fromUtf16(c.name));
        // The screen object lives on the stack of this loop pass and is registered by address, so
        // it must be unregistered before the pass ends. The checks above are EXPECT and not
        // ASSERT, so a failure does not skip this line.
        kp::win::setScreenInfo(nullptr);
    }
}

TEST_F(UIBuilderTest, DiverseInfoFoldersAndModeNames) {
    // LoadUsers is not called, so the builder has no current user. Query 0 fails for that reason,
    // while query 8 still answers with the folder of the Default user.
    CMultiSubjectsBuilder b(QStringLiteral("M"), 3);
    QString text;
    EXPECT_FALSE(b.GetDiverseInfo(0, &text)) << "no current user";
    EXPECT_TRUE(b.GetDiverseInfo(4, &text));
    EXPECT_EQ(text, b.dataFolder);
    EXPECT_TRUE(b.GetDiverseInfo(8, &text));
    EXPECT_EQ(text, b.usersFolder + QStringLiteral("Default/Template/SlideTemplate/"));
    EXPECT_FALSE(b.GetDiverseInfo(18, &text));
    const struct {
        int mode;
        const char16_t* name;
    } names[] = {{3, u"modeBrevBoard Pro"}, {4, u"modeBrevPanel Pro"}, {5, u"modeLummsBoard"}, {9, u"modeDualBoard"},
                 {2, nullptr}};
    for (const auto& n : names) {
        // The builder was made for mode 3 and stays the same throughout, yet the answer changes
        // with each row: query 22 goes by the mode in the frame state.
        kp::frame::state().mode = n.mode;
        // Emptied so that the name from the row before cannot pass for this row's answer.
        text.clear();
        EXPECT_EQ(b.GetDiverseInfo(22, &text), n.name != nullptr) << n.mode;
        if (n.name) EXPECT_EQ(text, QString::fromUtf16(n.name));
    }
    // The frame state is still at mode 2, which has no name for query 22, but query 19 has an
    // answer all the same.
    EXPECT_TRUE(b.GetDiverseInfo(19, &text));
    EXPECT_EQ(text, QStringLiteral("modeMultiSubjects"));
}

// A plain TEST, since GetFileType is called without a builder or any folder. The type follows from
// the ending after the last dot of the file name, whatever its case: dir.png/readme gives 0
// because the dot belongs to the folder, archive.tar.gz is judged by gz alone, and .png counts as
// a picture although nothing stands before the dot.
TEST(FileTypeTest, FilesFallIntoTheResourceGroups) {
    const struct {
        const char16_t* name;
        int32_t type;
    } cases[] = {{u"lesson/Setup.EXE", 256}, {u"clock.swf", 512}, {u"a/b/Photo.JPeG", 768}, {u"x.image", 768},
                 {u"film.mkv", 1024}, {u"song.mid", 1280}, {u"notes.txt", 0}, {u"noextension", 0},
                 {u"dir.png/readme", 0}, {u"archive.tar.gz", 0}, {u".png", 768}};
    for (const auto& c : cases) EXPECT_EQ(CUIManager::GetFileType(QString::fromUtf16(c.name)), c.type)
        << QString::fromUtf16(c.name).toStdString();
}

} // namespace

// A fresh install's Default and Restore users start with the pens the
// program ships (a texture taken beside the program); an older install's
// Default user with an empty tube gets them at the next start, one with pens
// keeps its own.
TEST_F(UIBuilderTest, FreshUsersStartWithTheShippedPens) {
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/Config/Default.Config.xml");
    ASSERT_TRUE(QFile::exists(shipped)) << "the build ships the pens";
    // The shipped file has to lie in the program folder before the first LoadUsers, because that
    // is when new users are given their pens.
    QDir().mkpath(m_program + QStringLiteral("Config"));
    ASSERT_TRUE(QFile::copy(shipped, m_program + QStringLiteral("Config/Default.Config.xml")));
    // Counted from the shipped file, so the test follows when pens are added to it. The lower
    // bound of 5 keeps the later comparisons from passing on an empty set.
    const int pens = int(kp::xml::Document::fromFile(shipped).documentElement().selectNodes(QStringLiteral("UsersInfo/PenTube/Pen")).size());
    ASSERT_GE(pens, 5);
    // Collects the textures that are set. Pens without a render property or with an empty texture
    // are left out, so the expected list of one entry means that exactly one shipped pen has a
    // texture, given as a full path in the program folder.
    const auto texturesOf = [](const KpConfigUser& user) {
        QStringList textures;
        for (int i = 0; i < user.penTube.count(); ++i) {
            QString texture;
            if (IKpRenderProperty* p = user.penTube.GetPen(i)->renderProperty()) p->GetDrawTexture(&texture);
            if (!texture.isEmpty()) textures << texture;
        }
        return textures;
    };
    // Declared outside the block because the path is needed after the first builder is gone, to
    // rewrite the file and to check it again.
    QString defaultFile;
    {
        CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
        ASSERT_EQ(b.LoadConfiguration(), 0);
        ASSERT_EQ(b.LoadUsers(), 1);
        for (const char* name : {"Default", "Restore"}) {
            KpConfigUser* user = b.FindUser(QString::fromLatin1(name));
            ASSERT_NE(user, nullptr) << name;
            EXPECT_EQ(user->penTube.count(), pens) << name;
            EXPECT_EQ(texturesOf(*user), QStringList{m_program + QStringLiteral("Image/Texture/TE01.bmp")}) << name;
        }
        defaultFile = b.FindUser(QStringLiteral("Default"))->configFile();
        // Also checked on disk, as the pens must be in the user's file and not just in the tube in
        // memory.
        EXPECT_EQ(int(kp::xml::Document::fromFile(defaultFile).documentElement().selectNodes(QStringLiteral("UsersInfo/PenTube/Pen")).size()),
                  pens)
            << "written into the Default user's file";
    }
    // An older install: the Default user's file holds an empty tube.
    write(defaultFile, "<Configuration><UsersInfo><PenTube PaletteCustomColor=\"\"/></UsersInfo><CustomColor Color1=\"255\"/></Configuration>");
    {
        // Stands for the next program start, with the state reset as in SetUp. The edition folder
        // is again M, so this builder meets the file with the empty tube written just before.
        kptest::FreshFrameState();
        CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
        ASSERT_EQ(b.LoadConfiguration(), 0);
        ASSERT_EQ(b.LoadUsers(), 1);
        EXPECT_EQ(b.FindUser(QStringLiteral("Default"))->penTube.count(), pens);
        EXPECT_EQ(readAttribute(defaultFile, QStringLiteral("CustomColor"), QStringLiteral("Color1")), u"255")
            << "the page colours of the same file stay";
    }
}
