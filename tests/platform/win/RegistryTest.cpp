/*
 * Checks the registry kept in hive files and the scripts that register servers in it.
 * updateRegistry() runs a callback on a hive and stores the result, readRegistry() gives a later
 * reader what is in the file, and a RegistryHive can also be loaded, changed and saved by hand.
 * runRegistryScript() adds or removes a tree of keys through the same files. Each test builds a
 * TempRoot first, so that the hives lie in a folder of its own.
 */
#include "platform/win/KpRegistrar.h"
#include "platform/win/KpRegistry.h"

#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kp::win;

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed assertion returns from this helper but not from the test that called it. On return
    // f is destroyed and closed, which writes out its buffer before the hive is loaded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(Registry, ValuesSurviveInTheHiveFileForALaterReader) {
    kptest::TempRoot root;
    const QString key = "Software\\Classes\\CLSID\\{0B58B73A-718E-4942-A8D6-627FA63827C7}";
    // Characters that a line-based text file with quoted strings has to escape, plus one beyond
    // ASCII, to show that the value comes back unchanged.
    const QString tricky = "quote \" back\\slash\nnew line \xC3\xA4 \t tab \x01";
    // The callback's result tells whether the changes succeeded; the chain stops at the first call
    // that fails.
    ASSERT_TRUE(updateRegistry(Hive::CurrentUser, [&](RegistryHive& h) {
        return h.setString(key, "", "ATLCanvasWindow Class") && h.setString(key, "Tricky", tricky) &&
               h.setDword(key, "Flags", 0xDEADBEEF) && h.createKey(key + "\\Empty");
    }));
    EXPECT_TRUE(QFile::exists(root.path() + "/Registry/HKEY_CURRENT_USER.reg"));
    EXPECT_FALSE(QFile::exists(root.path() + "/Registry/HKEY_LOCAL_MACHINE.reg"));
    // No temporary files left beside the hive.
    const QStringList files = QDir(root.path() + "/Registry").entryList(QDir::Files);
    for (const QString& f : files) EXPECT_TRUE(f.endsWith(".reg") || f.endsWith(".lock")) << f.toStdString();

    RegistryHive later = readRegistry(Hive::CurrentUser);
    // An empty value name addresses the key's default value, written as @ in the file.
    EXPECT_EQ(later.string(key, ""), QString("ATLCanvasWindow Class"));
    EXPECT_EQ(later.string(key, "tricky"), tricky); // names compare without case
    EXPECT_EQ(later.dword(key.toLower(), "FLAGS"), 0xDEADBEEFu);
    EXPECT_FALSE(later.string(key, "Flags")); // a DWORD is no string
    EXPECT_TRUE(later.keyExists(key + "\\empty"));
    // The lookup ignores case, but the name comes back as it was spelled when created.
    EXPECT_EQ(later.subKeyNames("software\\classes\\clsid"),
              QStringList{"{0B58B73A-718E-4942-A8D6-627FA63827C7}"});
    // The default value, Tricky and Flags; Empty is a subkey and does not count.
    EXPECT_EQ(later.valueNames(key).size(), 3);
    // Two reads of an unchanged file serialize to the same text.
    EXPECT_EQ(later.serialize(), readRegistry(Hive::CurrentUser).serialize());
    // Other hives are separate.
    EXPECT_FALSE(readRegistry(Hive::LocalMachine).keyExists("Software"));
}

TEST(Registry, KeyTreesAreCreatedAndDeletedWhole) {
    kptest::TempRoot root;
    RegistryHive h(Hive::LocalMachine);
    // Creating the deepest key creates A and A\B on the way, which the next calls rely on.
    ASSERT_TRUE(h.createKey("A\\B\\C"));
    h.setString("A\\B", "v", "1");
    h.setString("A\\X", "v", "2");
    EXPECT_TRUE(h.keyExists("a\\b\\c"));
    // Takes B with its value and its subkey C, and leaves the sibling A\X alone.
    EXPECT_TRUE(h.deleteKeyTree("A\\b"));
    EXPECT_FALSE(h.keyExists("A\\B\\C"));
    EXPECT_FALSE(h.value("A\\B", "v"));
    EXPECT_EQ(h.string("A\\X", "v"), QString("2"));
    EXPECT_FALSE(h.deleteKeyTree("A\\B"));
    // An empty path would mean the whole hive, so it is refused.
    EXPECT_FALSE(h.deleteKeyTree(""));
    EXPECT_TRUE(h.deleteValue("A\\X", "V"));
    // Removing the last value leaves the key itself in place.
    EXPECT_TRUE(h.isKeyEmpty("A\\X"));
    // A line break in a name would split the key's line in the file.
    EXPECT_FALSE(h.createKey("bad\nname"));
    ASSERT_TRUE(h.save());
    // A second object has to load the file, so this shows what save() wrote and not what h holds
    // in memory.
    RegistryHive again(Hive::LocalMachine);
    ASSERT_TRUE(again.load());
    EXPECT_TRUE(again.keyExists("A\\X"));
    EXPECT_FALSE(again.keyExists("A\\B"));
}

TEST(Registry, DamagedLinesAreSkippedAndTheRestIsRead) {
    kptest::TempRoot root;
    // Under [Good] two values are well formed, "a" and the default one, 0x2a = 42. The others fail
    // on a missing quote, nine digits, digits that are not hexadecimal, an unknown type, a wrong
    // escape or text after the closing quote.
    writeFile(hiveFilePath(Hive::ClassesRoot),
              "; comment\r\n"
              "\"orphan\"=sz:\"before any key\"\n"
              "[Good]\r\n"
              "\"a\"=sz:\"ok\"\n"
              "\"b\"=sz:\"unterminated\n"
              "\"c\"=dword:123456789\n"     // too many digits
              "\"d\"=dword:zz\n"
              "\"e\"=binary:00\n"
              "\"f\"=sz:\"bad escape \\q\"\n"
              "\"g\"=sz:\"ok\" trailing\n"
              "garbage line\n"
              "@=dword:0000002a\n"
              "[Good\\Sub]\n");
    RegistryHive h(Hive::ClassesRoot);
    ASSERT_TRUE(h.load());
    EXPECT_EQ(h.string("Good", "a"), QString("ok"));
    EXPECT_EQ(h.dword("Good", ""), 42u);
    EXPECT_EQ(h.valueNames("Good").size(), 2);
    EXPECT_TRUE(h.keyExists("Good\\Sub"));
    // parse() returns the number of lines it skipped: here the wrong escape and the dword without
    // digits, while [K] is accepted.
    EXPECT_EQ(h.parse("[K]\n\"x\"=sz:\"\\x\"\n\"y\"=dword:\n"), 2);
}

TEST(Registrar, RegisterAndUnregisterLeaveSharedKeysAndOtherServersAlone) {
    kptest::TempRoot root;
    using R = RegistryKeyScript::Removal;
    // Srv.Thing and {1} belong to the server and go with it. CLSID is shared with other servers,
    // hence NoRemove: the script passes through it to reach {1} but must not delete it.
    RegistryScript script{Hive::ClassesRoot,
        {{"Srv.Thing", R::ForceRemove, {{"", RegistryValue::string("Thing")}}, {{"CLSID", R::Normal, {{"", RegistryValue::string("{1}")}}, {}}}},
         {"CLSID", R::NoRemove, {}, {{"{1}", R::ForceRemove, {{"", RegistryValue::string("Thing")}},
                                      {{"InprocServer32", R::Normal, {{"", RegistryValue::string("/p/Srv.so")}, {"ThreadingModel", RegistryValue::string("Apartment")}}, {}}}}}}}};
    // What the script finds in place: another server's class below the shared key, and an old
    // subkey below the one it will replace.
    ASSERT_TRUE(updateRegistry(Hive::ClassesRoot, [](RegistryHive& h) {
        h.setString("CLSID\\{2}", "", "other server");
        h.setString("Srv.Thing\\Stale", "", "left from an older version");
        return true;
    }));
    ASSERT_EQ(runRegistryScript(script, true), S_OK);
    RegistryHive h = readRegistry(Hive::ClassesRoot);
    EXPECT_EQ(h.string("CLSID\\{1}\\InprocServer32", "ThreadingModel"), QString("Apartment"));
    EXPECT_EQ(h.string("Srv.Thing\\CLSID", ""), QString("{1}"));
    EXPECT_FALSE(h.keyExists("Srv.Thing\\Stale")); // ForceRemove replaced the key

    ASSERT_EQ(runRegistryScript(script, false), S_OK);
    h = readRegistry(Hive::ClassesRoot);
    EXPECT_FALSE(h.keyExists("Srv.Thing"));
    EXPECT_FALSE(h.keyExists("CLSID\\{1}"));
    EXPECT_EQ(h.string("CLSID\\{2}", ""), QString("other server"));
    // Unregistering what is not there is no error.
    EXPECT_EQ(runRegistryScript(script, false), S_OK);
}

TEST(Registrar, PerUserRegistrationGoesBelowTheUsersClasses) {
    kptest::TempRoot root;
    RegistryScript script{Hive::ClassesRoot, {{"Srv.Thing", RegistryKeyScript::Removal::ForceRemove, {{"", RegistryValue::string("x")}}, {}}}};
    {
        ScopedPerUserRegistration perUser(true);
        // Just the classes hive is redirected; LocalMachine stays its own target even in per-user
        // mode.
        EXPECT_EQ(registrationTarget(Hive::ClassesRoot).first, Hive::CurrentUser);
        EXPECT_EQ(registrationTarget(Hive::LocalMachine).first, Hive::LocalMachine);
        ASSERT_EQ(runRegistryScript(script, true), S_OK);
    }
    EXPECT_FALSE(perUserRegistration());
    EXPECT_EQ(readRegistry(Hive::CurrentUser).string("Software\\Classes\\Srv.Thing", ""), QString("x"));
    // Reading is not redirected, so the classes hive shows that nothing was written there.
    EXPECT_FALSE(readRegistry(Hive::ClassesRoot).keyExists("Srv.Thing"));
}

TEST(Registry, AnUnreadableHiveIsReportedNotReplaced) {
    kptest::TempRoot root;
    writeFile(hiveFilePath(Hive::CurrentUser), "[Keep]\n\"v\"=sz:\"1\"\n");
    // Write permission stays, so a careless update could still overwrite the file it was unable to
    // read.
    QFile::setPermissions(hiveFilePath(Hive::CurrentUser), QFileDevice::WriteOwner);
    if (QFile(hiveFilePath(Hive::CurrentUser)).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    // The callback by itself would succeed; the update fails because the old content cannot be
    // read, and saving without it would lose Keep.
    EXPECT_FALSE(updateRegistry(Hive::CurrentUser, [](RegistryHive& h) { return h.setString("New", "", "x"); }));
    QFile::setPermissions(hiveFilePath(Hive::CurrentUser), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(readRegistry(Hive::CurrentUser).keyExists("Keep"));
}
