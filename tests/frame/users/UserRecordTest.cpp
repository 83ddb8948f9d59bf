// The user record over real files in a temporary data root: the keys of a
// new user's file, the single-key writers, the display names, the picture
// and background fallbacks, the auto-save option of new users and user
// files that are broken or cannot be written.
#include "frame/EditionBuilders.h"
#include "frame/KpConfigUser.h"
#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "platform/xml/KpXml.h"
#include "tests/frame/users/UserTestKit.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using kp::frame::KpConfigUser;

namespace {

// An unreadable file gives an empty array, the same as an empty file. A check that some text is
// absent therefore needs a file known to exist, as after a save that was asserted.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held and creates its folder when needed. The file is closed at the end of
// the function, so the contents are on disk before the caller loads them.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Gives an element that tests false when the section is absent, which is how the first test
// notices a file without it.
kp::xml::Element usersInfo(const kp::xml::Document& doc) {
    return doc.documentElement().firstChildElement(QStringLiteral("UsersInfo"));
}

// Adds nothing to the ground: these tests build their records directly on the temporary root, and
// only the first one needs a builder.
class UserRecord : public kptest::UserGround {};

// A fresh data folder: the "Default" user's file holds the keys of the new
// user in their order, each with its default; no password text anywhere.
TEST_F(UserRecord, TheDefaultUserOfAFreshDataFolderHoldsEveryKeyWithItsDefault) {
    CMultiSubjectsBuilder b(QStringLiteral("M"), 0);
    ASSERT_EQ(b.LoadConfiguration(), 0);
    // Loading the users of an empty data root is what creates the Default file examined below.
    ASSERT_EQ(b.LoadUsers(), 1);
    const QString file = b.configFolder + QStringLiteral("Default.Config.xml");
    const kp::xml::Document doc = kp::xml::Document::fromFile(file);
    const kp::xml::Element s = usersInfo(doc);
    ASSERT_TRUE(s) << bytesOf(file).constData();
    // Rows stand in the order of the attributes in the file. Colours are written as unsigned
    // decimals: the BackColor value is 0xFFFFFFFF. A key added to the record needs its row at the
    // matching place here.
    const struct {
        const char* key;
        const char* value;
    } table[] = {
        {"Name", "Default"}, {"IconFile", "Smile.png"}, {"InsertList", "1"}, {"CanChangeConfig", "0"},
        {"NeedValidate", "0"}, {"BackUseColor", "0"}, {"BackColor", "4294967295"}, {"AutoSave", "0"},
        {"AutoSaveTime", "10"}, {"BackName", ""}, {"ExternalResource", ""}, {"FavoriteResource", ""},
        {"ShowTime", "0"}, {"ShowPageNUM", "1"}, {"LineWidthRange", "20"}, {"WidthThick", "18"},
        {"WidthMiddle", "10"}, {"WidthThin", "3"}, {"DotEraserScale", "1"}, {"FluorescentScale", "3"},
        {"FluorescentTransparency", "35"}, {"Smoothness", "2"}, {"PenColor", "255"}, {"PenColorTransparency", "255"},
        {"FillColor", "255"}, {"FillColorTransparency", "255"}, {"PenWidth", "5"}, {"Texture", ""},
        {"FillTexture", ""}, {"SelectedFlashItem", "0"}, {"Row_Table", "2"}, {"Col_Table", "2"},
        {"Linewidth_Table", "2"}, {"DisLanguage", "0"}, {"DisTime", "0"}, {"DisFontSize", "0"},
    };
    // Comparing the two whole lists also catches a key the table does not know, which the loop
    // over the rows alone would pass over.
    QStringList order;
    for (const auto& a : s.attributes()) order << a.name;
    QStringList expected;
    for (const auto& row : table) {
        expected << QString::fromLatin1(row.key);
        EXPECT_EQ(s.attributeOr(QString::fromLatin1(row.key), QStringLiteral("<none>")), QString::fromLatin1(row.value))
            << row.key;
    }
    EXPECT_EQ(order, expected) << "the keys stand in the order they are exchanged";
    // The palette belongs to this child element and not to the attributes of the section. The
    // element is written even when there is no Pen in it, and its text is compared to the letter,
    // including the two blanks after semicolons.
    const kp::xml::Element tube = s.firstChildElement(QStringLiteral("PenTube"));
    ASSERT_TRUE(tube);
    EXPECT_FALSE(tube.firstChildElement(QStringLiteral("Pen")));
    EXPECT_EQ(tube.attributeOr(QStringLiteral("PaletteCustomColor"), {}),
              QStringLiteral("0XCCCCCC;0XCCCCCC;0XCCCCCC; 0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;"
                             "0XCCCCCC; 0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC"));
    EXPECT_FALSE(s.attribute(QStringLiteral("Password")));
    EXPECT_FALSE(s.attribute(QStringLiteral("PasswordHash"))) << "no password, no hash";
    // The template of new users is never listed; the default user is always there.
    ASSERT_NE(b.restoreUser(), nullptr);
    // insertList is what keeps the template out of the list, while the Default file above carries
    // InsertList 1.
    EXPECT_FALSE(b.restoreUser()->insertList);
    EXPECT_FALSE(b.FindUser(QStringLiteral("Default"))->canChangeConfig);

    // Every value read back is the one written; a password is only ever its hash.
    KpConfigUser anna(QStringLiteral("Anna"), b.configFolder);
    anna.portraitFolder = b.portraitFolder;
    // The values set here differ from the defaults in the table, so a value that was not read back
    // shows up as its default. This colour also needs the full 32 bits, since 0xFF336699 is beyond
    // the signed range.
    anna.backColor = 0xFF336699;
    anna.penColor = 0x00FF00;
    anna.fillColorTransparency = 17;
    anna.texture = QStringLiteral("TE03.bmp");
    // Two entries, so the separator between them has to survive writing and reading.
    anna.favoriteResource = {QStringLiteral("/a/b"), QStringLiteral("/c")};
    anna.selectedFlashItem = 4;
    anna.rowTable = 7;
    // The contents do not matter, only the path. Saving keeps the bare file name and loading puts
    // the portrait folder before it, so /elsewhere/owl.png comes back as owl.png inside the
    // portrait folder.
    write(m_root.path() + QStringLiteral("/elsewhere/owl.png"), "png");
    anna.iconFile = m_root.path() + QStringLiteral("/elsewhere/owl.png");
    // With false the hash is set in the record; the Save() that follows carries it into the file.
    ASSERT_TRUE(anna.SetPassword(QStringLiteral("tulip7-secret"), false));
    ASSERT_TRUE(anna.Save());
    EXPECT_FALSE(bytesOf(anna.configFile()).contains("tulip7")) << bytesOf(anna.configFile()).constData();
    EXPECT_EQ(usersInfo(kp::xml::Document::fromFile(anna.configFile())).attributeOr(QStringLiteral("IconFile"), {}),
              QStringLiteral("owl.png"));
    KpConfigUser back(QStringLiteral("Anna"), b.configFolder);
    back.portraitFolder = b.portraitFolder;
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.backColor, 0xFF336699u);
    EXPECT_EQ(back.penColor, 0x00FF00u);
    EXPECT_EQ(back.fillColorTransparency, 17);
    EXPECT_EQ(back.texture, QStringLiteral("TE03.bmp"));
    EXPECT_EQ(back.favoriteResource, anna.favoriteResource);
    EXPECT_EQ(back.selectedFlashItem, 4);
    EXPECT_EQ(back.rowTable, 7);
    // Compares the field itself. GetIconFile() would replace a path that names no file with the
    // default picture.
    EXPECT_EQ(back.iconFile, b.portraitFolder + QStringLiteral("owl.png")) << "read inside the portrait folder";
    EXPECT_TRUE(kp::frame::verifyPassword(back.passwordHash(), QStringLiteral("tulip7-secret")));
    // Goes through every file of the folder, so the clear text would be found in a neighbouring
    // file as well. The fragment "tulip7" is unlike anything else written here.
    for (const QString& name : QDir(b.configFolder).entryList(QDir::Files))
        EXPECT_FALSE(bytesOf(b.configFolder + name).contains("tulip7")) << name.toStdString();
}

// Four names have a display name, and they must match letter for letter: "Beginner" is shown as
// "naïve user", "beginner" as itself. Names without one, Restore among them, are shown unchanged.
TEST_F(UserRecord, LevelNamesAreShownByTheirDisplayNamesExactCaseOnly) {
    const struct {
        const char16_t* name;
        const char16_t* shown;
    } table[] = {{u"Default", u"Default user"}, {u"Beginner", u"na\u00efve user"},
                 {u"Intermediate", u"Intermediate user"}, {u"Advanced", u"Advanced user"},
                 {u"beginner", u"beginner"}, {u"DEFAULT", u"DEFAULT"}, {u"Anna", u"Anna"}, {u"Restore", u"Restore"}};
    for (const auto& row : table) {
        KpConfigUser user(QString::fromUtf16(row.name), m_root.path() + u'/');
        EXPECT_EQ(user.GetDisplayName(), QString::fromUtf16(row.shown)) << QString::fromUtf16(row.name).toStdString();
    }
}

// Each single-key writer changes its one key and keeps everything else of
// the file; without a file the result holds that key alone.
TEST_F(UserRecord, EachSingleKeyWriterWritesItsKeyAlone) {
    const QString folder = m_root.path() + QStringLiteral("/Config/");
    QDir().mkpath(folder);
    using Writer = bool (KpConfigUser::*)() const;
    // One row per writer: the member function, its key, a change that moves the value away from
    // its default, and the text expected in the file. Lists are joined with "|;|", and the picture
    // is again reduced to its file name.
    const struct {
        Writer writer;
        const char* key;
        std::function<void(KpConfigUser&)> change;
        const char* written;
    } table[] = {
        {&KpConfigUser::SaveIconFile, "IconFile", [](KpConfigUser& u) { u.iconFile = QStringLiteral("/x/cat.png"); }, "cat.png"},
        {&KpConfigUser::SaveNeedValidate, "NeedValidate", [](KpConfigUser& u) { u.needValidate = true; }, "1"},
        {&KpConfigUser::SaveExternalResource, "ExternalResource",
         [](KpConfigUser& u) { u.externalResource = {QStringLiteral("/p"), QStringLiteral("/q")}; }, "/p|;|/q"},
        {&KpConfigUser::SaveFavoriteResource, "FavoriteResource",
         [](KpConfigUser& u) { u.favoriteResource = {QStringLiteral("/f")}; }, "/f"},
        {&KpConfigUser::SaveLineWidthRange, "LineWidthRange", [](KpConfigUser& u) { u.lineWidthRange = 30.f; }, "30"},
        {&KpConfigUser::SaveWidthThick, "WidthThick", [](KpConfigUser& u) { u.widthThick = 21.5f; }, "21.5"},
        {&KpConfigUser::SaveWidthMiddle, "WidthMiddle", [](KpConfigUser& u) { u.widthMiddle = 11.f; }, "11"},
        {&KpConfigUser::SaveWidthThin, "WidthThin", [](KpConfigUser& u) { u.widthThin = 2.f; }, "2"},
        {&KpConfigUser::SaveFluorescentScale, "FluorescentScale", [](KpConfigUser& u) { u.fluorescentScale = 4.f; }, "4"},
        {&KpConfigUser::SaveFluorescentTransparency, "FluorescentTransparency",
         [](KpConfigUser& u) { u.fluorescentTransparency = 60.f; }, "60"},
        {&KpConfigUser::SaveShowTime, "ShowTime", [](KpConfigUser& u) { u.showTime = true; }, "1"},
        {&KpConfigUser::SaveShowPageNUM, "ShowPageNUM", [](KpConfigUser& u) { u.showPageNum = false; }, "0"},
        {&KpConfigUser::SaveAutoSave, "AutoSave", [](KpConfigUser& u) { u.autoSave = true; }, "1"},
        {&KpConfigUser::SaveAutoSaveTime, "AutoSaveTime", [](KpConfigUser& u) { u.autoSaveTime = 15; }, "15"},
        {&KpConfigUser::SavePenWidth, "PenWidth", [](KpConfigUser& u) { u.penWidth = 7.f; }, "7"},
        {&KpConfigUser::SaveSelectedFlashItem, "SelectedFlashItem", [](KpConfigUser& u) { u.selectedFlashItem = 3; }, "3"},
        {&KpConfigUser::SaveDisLanguage, "DisLanguage", [](KpConfigUser& u) { u.disLanguage = 2052; }, "2052"},
        {&KpConfigUser::SaveDisTime, "DisTime", [](KpConfigUser& u) { u.disTime = 800; }, "800"},
        {&KpConfigUser::SaveDisFontSize, "DisFontSize", [](KpConfigUser& u) { u.disFontSize = -1; }, "-1"},
        {&KpConfigUser::SavePaletteCustomColor, "PaletteCustomColor",
         [](KpConfigUser& u) { u.paletteCustomColor = QStringLiteral("0X112233"); }, "0X112233"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        KpConfigUser user(QStringLiteral("Anna"), folder);
        // Each row starts from a complete file with default values, so nothing of the previous row
        // can make a writer look right.
        QFile::remove(user.configFile());
        ASSERT_TRUE(user.Save());
        // A section of another part of the program that must survive.
        kp::xml::Document doc = kp::xml::Document::fromFile(user.configFile());
        doc.documentElement().appendChildElement(QStringLiteral("ScribletConfig")).setAttribute(QStringLiteral("keep"), QStringLiteral("yes"));
        ASSERT_TRUE(doc.saveFile(user.configFile()).ok());
        const kp::xml::Element before = usersInfo(kp::xml::Document::fromFile(user.configFile()));
        // The state before the writer runs, by key, for the comparison attribute by attribute
        // further down.
        QMap<QString, QString> old;
        for (const auto& a : before.attributes()) old.insert(a.name, a.value);
        const QString oldPalette = before.firstChildElement(QStringLiteral("PenTube")).attributeOr(QStringLiteral("PaletteCustomColor"), {});

        // Every value changes in memory; only the writer's key may reach the file.
        KpConfigUser changed(QStringLiteral("Anna"), folder);
        ASSERT_TRUE(changed.Load());
        // Applies the changes of all rows, not just this one. If a writer saved more than its own
        // key, the other changed values would reach the file and differ from the old ones.
        for (const auto& other : table) other.change(changed);
        const QString file = user.configFile();
        KpConfigUser target(QStringLiteral("Anna"), folder);
        // The writer runs on a copy, so CopyTo() has to carry over every field the table changes;
        // a field it missed would be written with its default and fail the row.
        changed.CopyTo(target);
        // Calls the member function of the row on target through its pointer.
        ASSERT_TRUE((target.*row.writer)());
        const kp::xml::Document after = kp::xml::Document::fromFile(file);
        const kp::xml::Element s = usersInfo(after);
        EXPECT_EQ(after.documentElement().firstChildElement(QStringLiteral("ScribletConfig")).attributeOr(QStringLiteral("keep"), {}),
                  QStringLiteral("yes"));
        const QString palette = s.firstChildElement(QStringLiteral("PenTube")).attributeOr(QStringLiteral("PaletteCustomColor"), {});
        // The palette sits in PenTube, so for this writer the attributes of the section must keep
        // their number, and all of them fall into the comparison with the old values below.
        if (qstrcmp(row.key, "PaletteCustomColor") == 0) {
            EXPECT_EQ(palette, QString::fromLatin1(row.written));
            EXPECT_EQ(s.attributes().size(), old.size());
        } else {
            EXPECT_EQ(palette, oldPalette);
        }
        for (const auto& a : s.attributes()) {
            if (a.name == QLatin1String(row.key)) EXPECT_EQ(a.value, QString::fromLatin1(row.written));
            else EXPECT_EQ(a.value, old.value(a.name, QStringLiteral("<none>"))) << a.name.toStdString();
        }

        // Without a file: that key alone.
        QFile::remove(file);
        // Writing must also work when there is nothing to read first: a missing file is not an
        // error, and the values the record holds for other keys stay out of the new file.
        ASSERT_TRUE((target.*row.writer)());
        const kp::xml::Element alone = usersInfo(kp::xml::Document::fromFile(file));
        if (qstrcmp(row.key, "PaletteCustomColor") == 0) {
            EXPECT_TRUE(alone.attributes().isEmpty());
            EXPECT_EQ(alone.firstChildElement(QStringLiteral("PenTube")).attributeOr(QStringLiteral("PaletteCustomColor"), {}),
                      QString::fromLatin1(row.written));
        } else {
            ASSERT_EQ(alone.attributes().size(), 1);
            EXPECT_EQ(alone.attributes().first().name, QString::fromLatin1(row.key));
        }
        // Leaves no file behind, which the rename after the loop relies on: it expects a file
        // holding the name alone.
        QFile::remove(file);
        QFile::remove(folder + QStringLiteral("Anne.Config.xml"));
    }
    // A new name goes into the file of that name, alone when there is none.
    KpConfigUser renamed(QStringLiteral("Anna"), folder);
    // With true the name is written at once, and into the file that belongs to the new name,
    // Anne.Config.xml.
    ASSERT_TRUE(renamed.SetName(QStringLiteral("Anne"), true));
    const kp::xml::Element named = usersInfo(kp::xml::Document::fromFile(folder + QStringLiteral("Anne.Config.xml")));
    ASSERT_EQ(named.attributes().size(), 1);
    EXPECT_EQ(named.attributeOr(QStringLiteral("Name"), {}), QStringLiteral("Anne"));
    // The password writer writes the hash alone and drops a clear text.
    KpConfigUser user(QStringLiteral("Ben"), folder);
    // Written by hand so that it has a clear-text Password and one unrelated key: the first has to
    // go, ShowTime has to stay.
    write(user.configFile(), "<Configuration><UsersInfo Name=\"Ben\" Password=\"old-clear\" ShowTime=\"1\"/></Configuration>");
    ASSERT_TRUE(user.SetPassword(QStringLiteral("new-secret"), true));
    const QByteArray stored = bytesOf(user.configFile());
    EXPECT_FALSE(stored.contains("old-clear"));
    EXPECT_FALSE(stored.contains("new-secret"));
    EXPECT_TRUE(stored.contains("ShowTime=\"1\""));
    // Looks for the prefix of an encoded Argon2id hash; the rest of the string is left open.
    EXPECT_TRUE(stored.contains("PasswordHash=\"$argon2id$"));
}

// The picture and background fall back to the program's defaults when they
// are not set or name no file; a set file that exists stays.
TEST_F(UserRecord, PictureAndBackgroundFallBackToTheProgramsDefaults) {
    KpConfigUser user(QStringLiteral("Anna"), m_root.path() + QStringLiteral("/Config/"));
    EXPECT_EQ(user.GetIconFile(), m_program + QStringLiteral("Image/Portrait/Smile.png"));
    user.iconFile = m_root.path() + QStringLiteral("/gone.png");
    EXPECT_EQ(user.GetIconFile(), m_program + QStringLiteral("Image/Portrait/Smile.png"));
    // The getter also stores the fallback in the field, so calling it changes the record and a
    // later save would write the default picture's name.
    EXPECT_EQ(user.iconFile, m_program + QStringLiteral("Image/Portrait/Smile.png"));
    const QString owl = m_root.path() + QStringLiteral("/owl.png");
    // One letter is no picture, yet the path is kept: the getters ask whether the file exists, not
    // what it holds. The same file therefore serves as a background below.
    write(owl, "x");
    user.iconFile = owl;
    EXPECT_EQ(user.GetIconFile(), owl);

    EXPECT_EQ(user.GetBackName(), m_program + QStringLiteral("Image/Background/Winter.jpg"));
    user.backName = m_root.path() + QStringLiteral("/missing.jpg");
    EXPECT_EQ(user.GetBackName(), m_program + QStringLiteral("Image/Background/Winter.jpg"));
    user.backName = owl;
    EXPECT_EQ(user.GetBackName(), owl);
}

// New users start with auto-saving as the option says; a copied user keeps
// the source's settings and password but has its own name, files and
// CanChangeConfig 1.
TEST_F(UserRecord, NewUsersFollowTheAutoSaveOptionAndCopiesKeepTheSourcesSettings) {
    const QString folder = m_root.path() + QStringLiteral("/Config/");
    kp::ComPtr<CKpMainFrame> frame = CKpMainFrame::create();
    auto application = kptest::FakeApplication::create();
    ASSERT_EQ(frame->put_Application(application.get()), S_OK);
    // A new record finds the program's options through this global frame, so it must be in place
    // before the records in the loop are made.
    kp::frame::state().mainFrame = frame.get();
    // Only the text "1" turns auto-saving on. A null value stands for an option that is not set at
    // all, as distinct from one set to an empty text.
    const struct {
        const char* value;
        bool autoSave;
    } table[] = {{nullptr, false}, {"1", true}, {"0", false}, {"TRUE", false}, {"", false}};
    for (const auto& row : table) {
        // The option of the previous row is removed first; otherwise the row with the null value
        // would still see one.
        application->switches.clear();
        if (row.value) application->switches.insert(QStringLiteral("BO_Shellward_FirstAutoSaveIsTrue"), QString::fromLatin1(row.value));
        EXPECT_EQ(KpConfigUser(QStringLiteral("Anna"), folder).autoSave, row.autoSave) << (row.value ? row.value : "(none)");
    }
    // The global is a plain pointer that does not keep the frame alive, so it is reset before the
    // local ComPtr lets go. The records below are then made without any option.
    kp::frame::state().mainFrame = nullptr;

    KpConfigUser source(QStringLiteral("Anna"), folder);
    // False here, so that the copy's true cannot have come from the source. The width of 25 and
    // the flag below likewise differ from the defaults of 18 and 0, which proves they were copied.
    source.canChangeConfig = false;
    source.widthThick = 25.f;
    source.backUseColor = true;
    source.favoriteResource = {QStringLiteral("/fav")};
    ASSERT_TRUE(source.SetPassword(QStringLiteral("owl"), false));
    // Name and file paths follow the new name and the folder; the other settings come from the
    // record passed as the third argument.
    KpConfigUser copy(QStringLiteral("Ben"), folder, &source);
    EXPECT_EQ(copy.GetName(), QStringLiteral("Ben"));
    EXPECT_EQ(copy.configFile(), folder + QStringLiteral("Ben.Config.xml"));
    EXPECT_EQ(copy.interfaceFile(), folder + QStringLiteral("Ben.Interface.xml"));
    EXPECT_TRUE(copy.canChangeConfig);
    EXPECT_EQ(copy.widthThick, 25.f);
    EXPECT_TRUE(copy.backUseColor);
    EXPECT_EQ(copy.favoriteResource, source.favoriteResource);
    EXPECT_TRUE(kp::frame::verifyPassword(copy.passwordHash(), QStringLiteral("owl")));
}

// Broken user files: not XML, another root, garbage numbers. Each is told
// in the log; the record keeps what it had, and a changed setting is not
// written over a file it cannot read.
TEST_F(UserRecord, BrokenUserFilesLeaveTheRecordAndAreNotWrittenOverBySingleKeys) {
    const QString folder = m_root.path() + QStringLiteral("/Config/");
    // The first two texts have no usable section and fail to load. The third is well-formed, so
    // loading succeeds, and each value is judged by itself.
    const struct {
        const char* text;
        bool loads;
    } table[] = {
        {"this is no XML <", false},
        {"<Other><UsersInfo WidthThick=\"9\"/></Other>", false},
        {"<Configuration><UsersInfo WidthThick=\"wide\" PenColor=\"-1\" AutoSaveTime=\"1e99\" ShowTime=\"maybe\" "
         "Row_Table=\"4.0\" Smoothness=\"nan\"/></Configuration>",
         true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        KpConfigUser user(QStringLiteral("Anna"), folder);
        write(user.configFile(), row.text);
        EXPECT_EQ(user.Load(), row.loads);
        // "wide", "1e99", "maybe" and "nan" are not taken, and the fields keep the values of a new
        // record: 18, 10, false and 2. The same four checks hold for the files that do not load at
        // all.
        EXPECT_EQ(user.widthThick, 18.f);
        EXPECT_EQ(user.autoSaveTime, 10);
        EXPECT_FALSE(user.showTime);
        EXPECT_EQ(user.smoothness, 2.f);
        if (row.loads) {
            // "-1" read as a signed number has the same 32 bits as 0xFFFFFFFF. In the same spirit
            // "4.0" is accepted for a whole number and gives 4.
            EXPECT_EQ(user.penColor, 0xFFFFFFFFu) << "a colour written signed keeps its bits";
            EXPECT_EQ(user.rowTable, 4);
        } else {
            user.penWidth = 9.f;
            // A single-key writer has to read the file to keep its other keys. When that fails it
            // must give up, or it would replace contents it could not understand with a file of
            // one key.
            EXPECT_FALSE(user.SavePenWidth());
            EXPECT_EQ(bytesOf(user.configFile()), QByteArray(row.text)) << "not written over";
            // A whole save needs nothing from the old file, so it succeeds where the single-key
            // writer refused, and the 9 set in memory arrives.
            EXPECT_TRUE(user.Save()) << "a whole save writes the record anew";
            EXPECT_EQ(usersInfo(kp::xml::Document::fromFile(user.configFile())).attributeOr(QStringLiteral("PenWidth"), {}),
                      QStringLiteral("9"));
        }
    }
}

// A Config folder that cannot be written (read-only; or no folder at all
// but a file, which binds the super-user too): every save answers false and
// no file lands anywhere else.
TEST_F(UserRecord, AConfigFolderThatCannotBeWrittenRefusesEverySave) {
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "a file in the folder's place");
        // For the super-user the mode bits would not stop the save, so this half is skipped; the
        // blocked path still covers that case.
        if (readOnly && ::geteuid() == 0) continue; // the permissions do not bind the super-user
        const QString folder = m_root.path() + (readOnly ? QStringLiteral("/Config/") : QStringLiteral("/Blocked/"));
        if (readOnly) {
            QDir().mkpath(folder);
            ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0555), 0);
        } else {
            // The folder name ends in a slash; without it the path names a file called Blocked.
            // Anything addressed below a file fails for every user.
            write(folder.chopped(1), "a file, no folder");
        }
        KpConfigUser user(QStringLiteral("Anna"), folder);
        // Three ways to the disk: the whole record, a single key and the password hash. Each has
        // to report the failure to its caller.
        EXPECT_FALSE(user.Save());
        EXPECT_FALSE(user.SavePenWidth());
        EXPECT_FALSE(user.SetPassword(QStringLiteral("x"), true));
        // The permissions are put back first, so that no read-only folder stays in the temporary
        // root.
        if (readOnly) {
            ::chmod(folder.toLocal8Bit().constData(), 0755);
            EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
        }
    }
    // Looks for files directly in the root, where a save that fell back to another place might
    // leave one. Blocked is the test's own file and is taken out; if it is not there, removeAll()
    // does nothing.
    QStringList left = QDir(m_root.path()).entryList(QDir::Files);
    left.removeAll(QStringLiteral("Blocked"));
    EXPECT_EQ(left, QStringList());
}

} // namespace
