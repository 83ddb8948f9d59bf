// The configuration key table drives reading, saving, the default file and
// the log alike: every key given a value of its own in the user's file comes
// back in memory, in the saved file and in the log line by line, and every
// field of the settings starts at its key's absent value.
#include "ShellFixture.h"

#include "service/device/DeviceHost.h"
#include "service/shell/ConfigTable.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServiceStart.h"

#include <QSettings>

using namespace shelltest;

namespace {

// Checks that one table, returned by ConfigKeys(), agrees with the code that reads, saves and logs
// the settings. Each test writes a user file, lets ReadCfgValue fill the global settings, then
// walks the table and compares the entry's field in memory with the file and the log. The flags in
// an entry's uses decide which comparisons apply to it. The settings are globals shared by all
// tests of the process, so they are put back after each test.
class ConfigTableTest : public ShellTest {
protected:
    // The default file has to exist before SetConfigDirPath sets up the user's folder from it.
    // cfgDir then follows the folder the code chose.
    void SetUp() override {
        ShellTest::SetUp();
        CheckDefaultCfgFile();
        ASSERT_EQ(SetConfigDirPath(), 0);
        cfgDir = QString::fromLocal8Bit(g_szConfigPath);
    }
    // The first test leaves numbers from 700 up in these globals; without the reset a later test
    // could read them as its own result.
    void TearDown() override {
        ServerConfig = SERVERCONFIGINFO{};
        g_stIRParam = IRPARAMINFO{};
        g_strForceKey = {1, 0, 0, 0, 0, 0, 0, 0};
        ShellTest::TearDown();
    }
    // Gives the "group/key" form that QSettings and the getters take, for example "COMMON/PHD".
    static QByteArray keyOf(const ConfigKey& k) { return QByteArray(k.group) + "/" + k.key; }
    // A value of its own for each entry: numbers from 700 up, texts "t<n>".
    static int numberFor(int index) { return 700 + index; }
    static QByteArray textFor(int index) { return "t" + QByteArray::number(index); }
    // Follows atomicNumber unchecked when number is null, so callers must first rule out text
    // entries and entries without a field.
    static int inMemory(const ConfigKey& k) { return k.number ? *k.number : k.atomicNumber->load(); }
};

} // namespace

TEST_F(ConfigTableTest, EveryKeyIsReadSavedAndLoggedAsItsEntrySays) {
    const std::span<const ConfigKey> keys = ConfigKeys();
    // An empty or shortened table would let the loops below pass without checking much.
    ASSERT_GT(keys.size(), 60u);
    {
        // The block ends the life of the QSettings object, whose destructor writes the file;
        // ReadCfgValue must not run before that.
        QSettings s(QString::fromLocal8Bit(userFile()), QSettings::IniFormat);
        // A user file naming another version is replaced by the defaults, and the values set here
        // would be lost.
        s.setValue("COMMON/version", DriverVersionText());
        for (size_t i = 0; i < keys.size(); ++i) {
            const QString key = QString::fromLatin1(keyOf(keys[i]));
            if (keys[i].kind == ConfigKind::Text)
                s.setValue(key, QString::fromLatin1(textFor(int(i))));
            else
                s.setValue(key, numberFor(int(i)));
        }
    }
    ASSERT_EQ(ReadCfgValue(), 0);
    // Taken before the save, so that only lines written up to the end of reading can satisfy the
    // log checks.
    const QByteArray log = guiLog();
    SaveConfigToFile();
    const QByteArray user = userFile();
    for (size_t i = 0; i < keys.size(); ++i) {
        const ConfigKey& k = keys[i];
        SCOPED_TRACE(keyOf(k).toStdString());
        const bool hasField = k.number || k.atomicNumber || k.text;
        if (!hasField)
            continue;
        // needconnect is 1 after reading whatever number the file gives, so it is left out here
        // and checked after the loop.
        const bool read = (k.uses & CFG_READ) && keyOf(k) != "COMMON/needconnect";
        if (k.kind == ConfigKind::Text) {
            const QByteArray v = QByteArray(k.text);
            EXPECT_EQ(v, read ? textFor(int(i)) : QByteArray());
            if (k.uses & CFG_LOG) {
                // The colon before and the line break after the value make the match exact: a
                // logged "t12" does not pass for "t1".
                EXPECT_TRUE(log.contains("      " + QByteArray(k.key) + ":" + v + "\n"));
            }
            if (k.uses & CFG_SAVE) {
                EXPECT_EQ(GetConfigString(keyOf(k).constData(), user.constData()).toLatin1(), v);
            }
            continue;
        }
        const int v = inMemory(k);
        if (read) {
            EXPECT_EQ(v, numberFor(int(i)));
        }
        // Log and saved file are compared with memory, not with the number written at first. This
        // also holds for needconnect, where the file held a number from 700 up and memory holds 1.
        if (k.uses & CFG_LOG) {
            EXPECT_TRUE(log.contains("      " + QByteArray(k.key) + ":" + QByteArray::number(v) + "\n"));
        }
        if (k.uses & CFG_SAVE) {
            EXPECT_EQ(GetConfigValue(keyOf(k).constData(), user.constData()), v);
        }
    }
    // The scan always runs at start, whatever the file says.
    EXPECT_EQ(ServerConfig.needconnect, 1);
    // Nothing of the mail password reaches the log.
    EXPECT_FALSE(log.contains("sendpwd"));
}

TEST_F(ConfigTableTest, AbsentKeysTakeTheTablesValueAndTheDefaultFileItsOwn) {
    writeFile(QString::fromLocal8Bit(userFile()), "[COMMON]\nversion=" + DriverVersionText().toLatin1() + "\n");
    ASSERT_EQ(ReadCfgValue(), 0);
    const QByteArray def = defaultFile();
    for (const ConfigKey& k : ConfigKeys()) {
        SCOPED_TRACE(keyOf(k).toStdString());
        if (k.uses & CFG_DEFAULT_FILE) {
            // An entry carries two values: fileDefault goes into a new default file, def stands in
            // for an absent key. COMMON/PHD has 4 and 3.
            if (k.kind == ConfigKind::Number && !(k.uses & CFG_FILE_CURRENT)) {
                EXPECT_EQ(GetConfigValue(keyOf(k).constData(), def.constData()), k.fileDefault);
            }
        } else {
            EXPECT_EQ(GetConfigValue(keyOf(k).constData(), def.constData()), KP_CFG_ABSENT);
        }
        // What passes here must have a number field, because inMemory does not check its pointers.
        if (k.kind != ConfigKind::Number || !(k.uses & CFG_READ) || keyOf(k) == "COMMON/portable")
            continue;
        EXPECT_EQ(inMemory(k), k.def);
    }
}

TEST_F(ConfigTableTest, FreshSettingsAndDeviceConfigurationStartAtTheAbsentValues) {
    // Fields of the settings in memory, found through the table's pointers.
    const SERVERCONFIGINFO fresh{};
    const IRPARAMINFO freshIR{};
    const char* base = reinterpret_cast<const char*>(&ServerConfig);
    const char* irBase = reinterpret_cast<const char*>(&g_stIRParam);
    int checked = 0;
    for (const ConfigKey& k : ConfigKeys()) {
        if (!k.number)
            continue;
        const char* p = reinterpret_cast<const char*>(k.number);
        SCOPED_TRACE(keyOf(k).toStdString());
        // The table points into the global structure. The distance from its start finds the same
        // field in the fresh one, so no field has to be named here.
        if (p >= base && p < base + sizeof(SERVERCONFIGINFO)) {
            EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&fresh) + (p - base)), k.def);
            ++checked;
        } else if (p >= irBase && p < irBase + sizeof(IRPARAMINFO)) {
            EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&freshIR) + (p - irBase)), k.def);
            ++checked;
        }
    }
    // Entries pointing outside both structures are passed over silently; the count shows that
    // enough were compared.
    EXPECT_GE(checked, 45);
    EXPECT_EQ(ConfigDefault("COMMON/socketport"), 9000);
    EXPECT_EQ(ConfigDefault("COMMON/PHD"), 3);
    // An unknown key gives 0, and the lookup needs group and key in full: neither a longer group
    // nor a shortened key matches.
    EXPECT_EQ(ConfigDefault("COMMON/nosuchkey"), 0);
    EXPECT_EQ(FindConfigKey("COMMONX/PHD"), nullptr);
    EXPECT_EQ(FindConfigKey("COMMON/PH"), nullptr);

    // The device layer's configuration starts as the settings published
    // from a fresh start would leave it.
    const kp::device::DeviceConfig dev{};
    EXPECT_EQ(dev.totalConnect, fresh.totalconnect);
    EXPECT_EQ(dev.dual, fresh.DUAL);
    EXPECT_EQ(dev.manufacture, fresh.manufacture);
    EXPECT_EQ(dev.supportZelk, fresh.supportzelk);
    EXPECT_EQ(dev.oemBoard, fresh.oemboard);
    EXPECT_EQ(dev.hotkeyFlag, ConfigDefault("HOTKEYSET/hotkeyflag"));
    EXPECT_EQ(dev.hotkeyFlag, 1);
}

TEST_F(ConfigTableTest, TheSocketPortComesFromItsKeyAndABadValueFallsBackToTheDefault) {
    const struct {
        const char* line;
        int port;
    } cases[] = {{"", 9000}, {"socketport=9123\n", 9123}, {"socketport=0\n", 9000},
                 {"socketport=70000\n", 9000}, {"socketport=-5\n", 9000}, {"socketport=1\n", 1}};
    // Port 1 is accepted, while 0, -5 and 70000, which is above 65535, give 9000. Neighbouring
    // cases differ in length, which QSettings needs to notice a file rewritten within the same
    // millisecond.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeFile(QString::fromLocal8Bit(userFile()),
                  "[COMMON]\nversion=" + DriverVersionText().toLatin1() + "\n" + c.line);
        ASSERT_EQ(ReadCfgValue(), 0);
        EXPECT_EQ(ConfiguredSocketPort(), c.port);
    }
}
